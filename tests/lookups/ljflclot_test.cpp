// The lot lookup offscreen on the demo lots: the number search without a window (one lot, a
// lot kept on the mapped size, the preferred supplier, inactive or missing lots blanking every
// argument), the dialog locked on the item (no lot with the number, several lots, cancel
// blanking all), the natural key, the checks, inactive lots only when allowed, the sort orders
// holding on the outer select and the filters saved as "S"/"N".
#include "foundation/ljufnger_dialeto.h"
#include "foundation/ljufnger_ini.h"
#include "lookups/ljdlclot.h"
#include "lookups/ljdlcpar.h"
#include "lookups/ljflclot.h"
#include "lookups/ljflcpar.h"
#include "lookups/ljlocalizadores.h"
#include "lookups/localizador_teste.h"
#include "platform/answerer.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/widgets/dbgrid.h"
#include "shell/ljfprinc_sessao.h"
#include "support/answerer_script.h"
#include "support/arquivos.h"
#include "support/screenshot.h"
#include "support/testdb.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QDateEdit>
#include <QLineEdit>
#include <QList>
#include <QPushButton>
#include <QString>
#include <QStringList>
#include <QTest>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// The arguments of a number search.
struct Lote {
    // Field order carries meaning twice: camiseta, further down, fills the struct by position, and
    // Tudo lists the fields in the same order for the expected strings. A field added or moved has
    // to be carried into both, and into kBranco.
    QString codfil, sequen, filfor, codfor, nomfor, ultnom, filmat, codmat, numlot, codcor, codtam, flgpon;
    // Joins without trimming, so one comparison covers the twelve arguments and their padding too:
    // "    5" and "5" count as different. Null and empty strings join alike, so a blanked argument
    // may be either.
    QString Tudo() const
    {
        return QStringList{codfil, sequen, filfor, codfor, nomfor, ultnom, filmat, codmat, numlot, codcor, codtam, flgpon}
            .join(u'|');
    }
};

// Fills the item's key and the lot number and leaves the supplier fields null, so a case that
// wants a supplier sets it afterwards. Codes are written at their padded width, as in "    5".
Lote Meias(const QString &numlot, const QString &codtam = u"32"_s)
{
    Lote l;
    l.filmat = u"001"_s;
    l.codmat = u"    5"_s;
    l.codcor = u"100"_s;
    l.codtam = codtam;
    l.numlot = numlot;
    return l;
}

// Twelve empty fields joined by eleven bars: what Tudo gives when the search has blanked every
// argument, the item's key included.
const QString kBranco = u"|||||||||||"_s;

}  // namespace

// Builds the lot dialog and its data module afresh for each test over a database set up once per
// suite. Tests pass a callback to AoMostrar, which runs while the dialog shows; the mostrado
// counter then tells whether a window came up at all.
class AchaLotTest : public LocalizadorTeste<TfrmAchaLot> {
protected:
    static void SetUpTestSuite()
    {
        // The sequences, lot numbers and supplier names expected below are written against the
        // rows these scripts load, so a change to the demo data has to be matched here.
        CriaSuite(u"acha_lot"_s, {"db/demo/070_loja_demo.sql", "db/demo/120_parceiros.sql",
                                  "db/demo/122_classificacoes_similares_lotes.sql",
                                  "db/demo/140_davs_notas_lotes.sql"});
    }
    void SetUp() override
    {
        soForm = true;
        DefineTipoBanco(1);
        UsuarioApelido = u"LOTETESTE"_s;
        // Erased before the form is created, so no test starts from filters that an earlier one
        // saved; the sort test counts on the balance box being unticked for this reason. TearDown
        // erases the section again.
        IniFile(ArquivoIni()).EraseSection(TfrmAchaLot::SecaoFiltros());
        // the grade-item lookup belongs to another dialog: here every typed reference is a hit
        LocalizadoresPrograma().LocalizaGrade = [](QString &ref, bool) { return !ref.trimmed().isEmpty(); };
        // Each data module is created before its form, and TearDown deletes in the reverse order,
        // so a form never outlives the module made for it.
        dmPar = new TdmAchaPar(suite->Db());
        par = new TfrmAchaPar;
        dm = new TdmAchaLot(suite->Db());
        form = new TfrmAchaLot;
    }
    void TearDown() override
    {
        // Reset ahead of the deletes, so that no runner left from the test can reach the dialog
        // once it is gone.
        SetModalRunner(nullptr);
        LocalizadoresPrograma().LocalizaGrade = nullptr;
        delete form;
        delete dm;
        delete par;
        delete dmPar;
        IniFile(ArquivoIni()).EraseSection(TfrmAchaLot::SecaoFiltros());
        DefineTipoBanco(0);
    }
    // Hands over the fields of l by reference, so l holds the result afterwards. The abre flag
    // decides what happens when no lot has the number: false fails without a window, true reports
    // it and opens the dialog. Several lots that the supplier does not settle open it even with
    // false.
    bool Numero(Lote &l, bool abre)
    {
        return form->LocalizaLotePonta(l.codfil, l.sequen, l.filfor, l.codfor, l.nomfor, l.ultnom, l.filmat, l.codmat,
                                       l.numlot, l.codcor, l.codtam, l.flgpon, abre);
    }
    // The rows of the result as "codfor refpro numlot", in the result's order.
    QStringList Linhas()
    {
        QStringList s;
        Query &q = dm->qrDin_Lote();
        if (!q.Active())
            return s;
        // The walk moves the very query that the dialog works on, so the current row is remembered
        // and put back. Without that, a choice made after a call to Linhas would fall on another
        // row.
        const int marca = q.RecNo();
        for (q.First(); !q.Eof(); q.Next())
            s << q.FieldByName(u"CODFOR"_s).AsString().trimmed() + u" "_s + q.FieldByName(u"REFPRO"_s).AsString() +
                     u" "_s + q.FieldByName(u"NUMLOT"_s).AsString();
        q.SetRecNo(marca);
        return s;
    }
    // Chooses a row as a user would: the sequence, padded to ten characters, is located and F12
    // pressed on the grid. When the row is missing it returns false without pressing the key, so
    // the caller has to check the result.
    bool Escolhe(const QString &sequen)
    {
        Query &q = dm->qrDin_Lote();
        if (!q.Locate(u"SEQUEN"_s, sequen))
            return false;
        form->Grade()->setFocus();
        QTest::keyClick(form->Grade(), Qt::Key_F12);
        return true;
    }

    // Collects the messages put up in place of showing them. Texts pile up until Clear is called,
    // so a test that compares them exactly must clear between its phases.
    ScriptedAnswerer respostas;
    TdmAchaPar *dmPar = nullptr;
    TfrmAchaPar *par = nullptr;
    TdmAchaLot *dm = nullptr;
};

TEST_F(AchaLotTest, NumberSearchWithoutWindow)
{
    struct Caso {
        const char *nota;
        Lote entrada;
        bool abre;
        bool achou;
        QString saida;   // every argument after the call
    };
    // Takes the Lote by value and returns the changed copy. The supplier needs both its branch and
    // its code.
    auto preferindo = [](Lote l, const QString &codfor) {
        l.filfor = u"001"_s;
        l.codfor = codfor;
        return l;
    };
    // Lot 9103 is found for size 32 and for size 31, and codtam comes back as it was given. M-1
    // belongs to two suppliers, so only the code 207 lets the search settle on 9102 without
    // asking.
    const Caso casos[] = {
        {"one lot, kept on the unit for the box of 12", Meias(u"M-2"_s), false, true,
         u"001|      9103|001|   204|TRANSPORTES RAPIDO LTDA|RAPIDO|001|    5|M-2|100|32|F"_s},
        {"the unit itself", Meias(u"M-2"_s, u"31"_s), false, true,
         u"001|      9103|001|   204|TRANSPORTES RAPIDO LTDA|RAPIDO|001|    5|M-2|100|31|F"_s},
        {"two lots with the number: the preferred supplier's", preferindo(Meias(u"M-1"_s), u"   207"_s), false, true,
         u"001|      9102|001|   207|SERVICOS TECNICOS PRESTA|PRESTA|001|    5|M-1|100|32|T"_s},
        {"only an inactive lot has the number", Meias(u"M-9"_s), false, false, kBranco},
        {"no lot has the number", Meias(u"NADA"_s), false, false, kBranco},
        {"an apostrophe in the number", Meias(u"M'1"_s), false, false, kBranco},
    };
    // The callback does nothing; it is there so that a window opened by mistake would be counted
    // in mostrado, which must still be zero after the loop.
    AoMostrar([] {});
    for (const Caso &c : casos) {
        // Works on a copy, because the search overwrites its arguments and the table is const.
        Lote l = c.entrada;
        EXPECT_EQ(Numero(l, c.abre), c.achou) << c.nota;
        EXPECT_EQ(l.Tudo(), c.saida) << c.nota;
    }
    EXPECT_EQ(mostrado, 0);
    EXPECT_TRUE(respostas.Texts().isEmpty());
}

TEST_F(AchaLotTest, NumberSearchDialogLockedOnTheItem)
{
    // several lots and a supplier without one: the supplier is dropped and the dialog lists
    // the item's lots with the number; cancel blanks every argument
    AoMostrar([this] {
        EXPECT_EQ(W<QLineEdit>("cdRefPro")->text(), u"MEI500-UN"_s);   // the lot item's reference
        EXPECT_FALSE(W<QCheckBox>("ckRefPro")->isEnabled());
        EXPECT_FALSE(W<QLineEdit>("cdRefPro")->isEnabled());
        EXPECT_TRUE(W<QCheckBox>("ckLote")->isChecked());
        // Supplier 999 has no such lot, so keeping it as a filter would leave the list empty; both
        // suppliers' M-1 lots show that it was dropped.
        EXPECT_EQ(Linhas(), (QStringList{u"204 MEI500-UN M-1"_s, u"207 MEI500-UN M-1"_s}));
        W<QComboBox>("dbOrdenar")->setCurrentIndex(0);
        SalvaTela(form, u"frmAchaLot"_s);
    });
    Lote l = Meias(u"M-1"_s);
    l.filfor = u"001"_s;
    l.codfor = u"   999"_s;
    // The callback returns without choosing a row, which ends the dialog as a cancel.
    EXPECT_FALSE(Numero(l, false));
    EXPECT_EQ(mostrado, 1);
    EXPECT_EQ(l.Tudo(), kBranco);

    // no lot with the number and the flag: "Lote não cadastrado." and every lot of the item
    AoMostrar([this] {
        // The text is already there when the callback runs, so the message comes before the
        // window. It is also the only one, although nothing was cleared since the first call,
        // which therefore put up none.
        EXPECT_EQ(respostas.Texts(), QStringList{u"Lote não cadastrado."_s});
        // The number filter is switched off, since ZZZ would match nothing; the item alone then
        // gives its three lots.
        EXPECT_FALSE(W<QCheckBox>("ckLote")->isChecked());
        EXPECT_EQ(Linhas(), (QStringList{u"204 MEI500-UN M-1"_s, u"204 MEI500-UN M-2"_s, u"207 MEI500-UN M-1"_s}));
        EXPECT_TRUE(Escolhe(u"      9103"_s));
    });
    l = Meias(u"ZZZ"_s);
    EXPECT_TRUE(Numero(l, true));
    // The number typed, ZZZ, is replaced by that of the chosen lot, M-2, and the supplier fields
    // are filled from it.
    EXPECT_EQ(l.Tudo(), u"001|      9103|001|   204|TRANSPORTES RAPIDO LTDA|RAPIDO|001|    5|M-2|100|32|F"_s);

    // an item without lots
    respostas.Clear();
    AoMostrar([this] {
        EXPECT_EQ(respostas.Texts(), (QStringList{u"Lote não cadastrado."_s,
                                                  u"Não há nenhum lote cadastrado para esse produto."_s}));
        EXPECT_EQ(W<QLineEdit>("cdRefPro")->text(), u"CAM100-PT-M"_s);
        form->btOK()->click();   // nothing to choose
        EXPECT_TRUE(form->isVisible());
    });
    // Filled by position: item 1, lot X, colour 1, size 12, with the supplier fields and flag
    // null.
    Lote camiseta{QString(), QString(), QString(), QString(), QString(), QString(), u"001"_s, u"    1"_s, u"X"_s,
                  u"1"_s, u"12"_s, QString()};
    EXPECT_FALSE(Numero(camiseta, true));
    EXPECT_EQ(camiseta.Tudo(), kBranco);
}

// The sort chosen orders the rows (the ORDER BY stands on the outer select) and is saved with
// the other filters as "S"/"N"; the next show loads it.
TEST_F(AchaLotTest, SortOrdersHoldAndFiltersAreSaved)
{
    QList<QStringList> ordens;
    AoMostrar([&] {
        // The text still matters to the check before the search: with the field empty and no box
        // ticked the dialog refuses to search, as the last test here shows.
        W<QLineEdit>("cdRefPro")->setText(u"qualquer"_s);   // typed, box unticked: no filter
        for (int i : {0, 1, 2}) {
            W<QComboBox>("dbOrdenar")->setCurrentIndex(i);
            form->btPesquisar()->click();
            ordens << Linhas();
        }
        // The loop ended on index 2. Going back to 1 makes the saved value differ both from the
        // first entry and from the last one tried.
        W<QComboBox>("dbOrdenar")->setCurrentIndex(1);
        form->btPesquisar()->click();
        EXPECT_TRUE(Escolhe(u"      9003"_s));
    });
    QString codfil, filfor, codfor, refpro, numlot;
    ASSERT_TRUE(form->SelecionaLote(codfil, filfor, codfor, refpro, numlot));
    EXPECT_EQ(QStringList({codfil, filfor, codfor, refpro, numlot}).join(u'|'), u"001|001|   207|CAM100-PT-P|L-N"_s);
    ASSERT_EQ(ordens.size(), 3);
    // active lots of any balance (no saved filters: the balance box unticked)
    EXPECT_EQ(ordens[0], (QStringList{u"204 CAM100-PT-P L-A"_s, u"204 CAM100-PT-P L-Z"_s, u"204 MEI500-UN M-1"_s,
                                      u"204 MEI500-UN M-2"_s, u"207 CAM100-PT-P L-N"_s, u"207 MEI500-UN M-1"_s}));
    // Turns "204 CAM100-PT-P L-A" into "CAM100-PT-P 204". The lot number is left out, so the order
    // of lots sharing reference and supplier is not tested.
    auto refFornecedor = [](const QStringList &linhas) {
        QStringList s;
        for (const QString &l : linhas)
            s << l.section(u' ', 1, 1) + u" "_s + l.section(u' ', 0, 0);
        return s;
    };
    EXPECT_EQ(refFornecedor(ordens[1]), (QStringList{u"CAM100-PT-P 204"_s, u"CAM100-PT-P 204"_s, u"CAM100-PT-P 207"_s,
                                                     u"MEI500-UN 204"_s, u"MEI500-UN 204"_s, u"MEI500-UN 207"_s}));
    EXPECT_EQ(ordens[2], ordens[0]);

    IniFile ini(ArquivoIni());
    const QString secao = TfrmAchaLot::SecaoFiltros();
    EXPECT_EQ(ini.ReadString(secao, u"dbOrdenar"_s, QString()), u"1"_s);
    EXPECT_EQ(ini.ReadString(secao, u"ck_SomenteSaldoPositivo"_s, QString()), u"N"_s);
    EXPECT_EQ(ini.ReadString(secao, u"ckRefPro"_s, QString()), u"N"_s);
    // A date left unset is saved as day zero of the Delphi date type.
    EXPECT_EQ(ini.ReadString(secao, u"edInicial"_s, QString()), u"30/12/1899"_s);

    // saved ticked: loaded ticked, with the saved order
    ini.WriteString(secao, u"ck_SomenteSaldoPositivo"_s, u"S"_s);
    // Saved as ticked on purpose: the caller's permission must win over the stored filter.
    ini.WriteString(secao, u"ck_LotesInativos"_s, u"S"_s);
    AoMostrar([this] {
        EXPECT_EQ(W<QComboBox>("dbOrdenar")->currentIndex(), 1);
        EXPECT_TRUE(W<QCheckBox>("ck_SomenteSaldoPositivo")->isChecked());
        EXPECT_FALSE(W<QCheckBox>("ck_LotesInativos")->isChecked());   // not allowed by the caller
        EXPECT_FALSE(W<QCheckBox>("ck_LotesInativos")->isEnabled());
        W<QLineEdit>("cdRefPro")->setText(u"qualquer"_s);
        W<QComboBox>("dbOrdenar")->setCurrentIndex(0);
        form->btPesquisar()->click();
        // Compared with the first list of ordens, L-Z and L-N are gone: the balance filter dropped
        // them.
        EXPECT_EQ(Linhas(), (QStringList{u"204 CAM100-PT-P L-A"_s, u"204 MEI500-UN M-1"_s, u"204 MEI500-UN M-2"_s,
                                         u"207 MEI500-UN M-1"_s}));
    });
    // The previous call left a complete key, which would be answered without a window; blanking
    // one part makes the dialog open.
    codfil.clear();
    EXPECT_FALSE(form->SelecionaLote(codfil, filfor, codfor, refpro, numlot));
}

TEST_F(AchaLotTest, NaturalKeyChecksInactiveLotsAndBalances)
{
    // Marker values: a failed lookup must leave both outputs untouched, so they still read "xy"
    // after the two misses, one with a blank supplier and one with an apostrophe in the number.
    QString c = u"x"_s, s = u"y"_s;
    EXPECT_FALSE(form->ObtemChaveLote(u"001"_s, u"001"_s, u" "_s, u"CAM100-PT-P"_s, u"L-X"_s, c, s));
    EXPECT_FALSE(form->ObtemChaveLote(u"001"_s, u"001"_s, u"   204"_s, u"CAM100-PT-P"_s, u"L'X"_s, c, s));
    EXPECT_EQ(c + s, u"xy"_s);
    ASSERT_TRUE(form->ObtemChaveLote(u"001"_s, u"001"_s, u"   204"_s, u"CAM100-PT-P"_s, u"L-X"_s, c, s));
    EXPECT_EQ(c + s, u"001      9004"_s);   // an inactive lot too

    AoMostrar([] {});
    // A complete key naming one lot is confirmed without a window, even though L-X is inactive and
    // PermiteLoteInativo has not been set yet.
    QString codfil = u"001"_s, filfor = u"001"_s, codfor = u"   204"_s, refpro = u"CAM100-PT-P"_s, numlot = u"L-X"_s;
    EXPECT_TRUE(form->SelecionaLote(codfil, filfor, codfor, refpro, numlot));
    EXPECT_EQ(mostrado, 0);

    form->PermiteLoteInativo = true;
    AoMostrar([this] {
        // Clears first, so the list returned holds only the messages of this click.
        auto pesquisa = [this] {
            respostas.Clear();
            form->btPesquisar()->click();
            return respostas.Texts();
        };
        EXPECT_EQ(pesquisa(), QStringList{u"Preencha pelo menos uma das condições ao lado antes de iniciar a pesquisa"_s});
        W<QCheckBox>("ckRefPro")->setChecked(true);
        W<QLineEdit>("cdRefPro")->setText(u"CAM100-PT-P"_s);
        W<QCheckBox>("ckValidade")->click();
        EXPECT_EQ(pesquisa(), QStringList{u"Informe a data inicial e final para o filtro!"_s});
        W<QDateEdit>("edInicial")->setDate(QDate(2027, 12, 31));
        W<QDateEdit>("edFinal")->setDate(QDate(2027, 1, 1));
        EXPECT_EQ(pesquisa(), QStringList{u"Data inicial não pode ser maior que a data final"_s});
        // The range starts on the very day L-A is valid, so finding it shows that the first date
        // is included.
        W<QDateEdit>("edInicial")->setDate(QDate(2027, 6, 30));
        W<QDateEdit>("edFinal")->setDate(QDate(2027, 12, 31));
        EXPECT_TRUE(pesquisa().isEmpty());
        EXPECT_EQ(Linhas(), QStringList{u"204 CAM100-PT-P L-A"_s});   // valid on 30/06/2027
        W<QCheckBox>("ckValidade")->click();

        EXPECT_TRUE(W<QCheckBox>("ck_LotesInativos")->isEnabled());
        W<QCheckBox>("ck_LotesInativos")->setChecked(true);
        EXPECT_TRUE(pesquisa().isEmpty());
        // L-X joins the active lots once the box is ticked; the other three are the ones the sort
        // test lists for this reference.
        EXPECT_EQ(Linhas(), (QStringList{u"204 CAM100-PT-P L-A"_s, u"204 CAM100-PT-P L-X"_s, u"204 CAM100-PT-P L-Z"_s,
                                         u"207 CAM100-PT-P L-N"_s}));
        DBGrid *g = form->Grade();
        const int col = g->ColumnIndex(AjustaNomeBanco(u"LOTATI"_s));
        ASSERT_GE(col, 0);
        EXPECT_EQ(TfrmAchaLot::FiguraLote(u"F"_s), 9);
        EXPECT_EQ(TfrmAchaLot::FiguraLote(u"T"_s), 50);
        EXPECT_EQ(TfrmAchaLot::FiguraLote(u"X"_s), -1);

        // the balances of the current lot: branches and sub-stocks with a balance
        ASSERT_TRUE(dm->qrDin_Lote().Locate(u"SEQUEN"_s, u"      9001"_s));
        Query &saldo = dm->qr_SaldoLote();
        ASSERT_TRUE(saldo.Active());
        QStringList saldos;
        for (saldo.First(); !saldo.Eof(); saldo.Next())
            saldos << saldo.FieldByName(u"CODFIL"_s).AsString() + u" "_s + saldo.FieldByName(u"DESMUL"_s).AsString();
        EXPECT_EQ(saldos, (QStringList{u"001 MOSTRUÁRIO"_s, u"002 AVARIAS"_s}));

        W<QCheckBox>("ckLote")->setChecked(true);
        // The apostrophe must be searched as plain text, giving the no-result message and not a
        // broken statement.
        W<QLineEdit>("edNumLot")->setText(u"L'A"_s);
        EXPECT_EQ(pesquisa(), QStringList{u"Nenhum lote satifaz a condição."_s});
    });
    codfil.clear();
    EXPECT_FALSE(form->SelecionaLote(codfil, filfor, codfor, refpro, numlot));
    EXPECT_EQ(codfil, QString());   // cancel leaves the values as they were
    EXPECT_EQ(numlot, u"L-X"_s);
}
