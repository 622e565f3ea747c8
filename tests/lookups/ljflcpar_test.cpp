// The partner lookup driven as a caller and a user work it, offscreen, on the demo partners: a
// typed key taken without a window, the dialog on a blank part, Esc and OK, what each search
// filter narrows to, the messages that stop a search, the saved boxes and the status picture.
#include "foundation/ljufnger_dialeto.h"
#include "foundation/ljufnger_ini.h"
#include "lookups/ljdlcpar.h"
#include "lookups/ljflcpar.h"
#include "lookups/ljlocalizadores.h"
#include "lookups/localizador_teste.h"
#include "platform/answerer.h"
#include "platform/data/connection.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/widgets/dbgrid.h"
#include "platform/widgets/imagelist.h"
#include "shell/ljfprinc_sessao.h"
#include "support/answerer_script.h"
#include "support/arquivos.h"
#include "support/screenshot.h"
#include "support/testdb.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QDateEdit>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QList>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QString>
#include <QStringList>
#include <QTest>
#include <gtest/gtest.h>
#include <functional>

using namespace Qt::StringLiterals;

namespace {


// The keys (filcli + codcli) of the result's rows, in grid order.
QStringList Chaves(Query &q)
{
    // A query that was never opened or was closed gives an empty list, the same as a search that
    // found nothing. Callers that must tell the two apart check Active() or the messages as well.
    QStringList chaves;
    if (!q.Active())
        return chaves;
    // Walking the rows moves the query's current row, which is also the row the dialog would
    // choose, so the position is kept and put back at the end.
    const int atual = q.RecNo();
    for (q.First(); !q.Eof(); q.Next())
        chaves << q.FieldByName(u"FILCLI"_s).AsString() + q.FieldByName(u"CODCLI"_s).AsString();
    // Only a positive row number is a row to go back to; an empty result has none.
    if (atual > 0)
        q.SetRecNo(atual);
    return chaves;
}

// The same keys sorted (the order of names depends on the database's collation).
QStringList Ordenadas(Query &q)
{
    // Sorting is by plain text on branch plus padded code, so "001   201" comes before "001   202"
    // and "002   201" after both. Expected lists have to be sorted the same way or written in that
    // order.
    QStringList chaves = Chaves(q);
    chaves.sort();
    return chaves;
}

}  // namespace

// Fixture for the partner lookup: each test gets a fresh data module and dialog, while the demo
// database is created once and shared by the whole suite. A test that changes rows or tables must
// therefore undo it, or SetUp must reset it. The callback given to AoMostrar plays the user while
// the dialog shows, and mostrado tells how often it showed.
class AchaParTest : public LocalizadorTeste<TfrmAchaPar> {
protected:
    static void SetUpTestSuite()
    {
        CriaSuite(u"acha_par"_s, {"db/demo/070_loja_demo.sql", "db/demo/120_parceiros.sql"});
    }
    void SetUp() override
    {
        DefineTipoBanco(1);
        // The user's nickname is part of the section names under which the dialog saves its boxes,
        // as in "_frmAchaParTESTEgb_TipPar". The sections erased here and in the tests must carry
        // the same name.
        UsuarioApelido = u"TESTE"_s;
        IniFile ini(ArquivoIni());
        // Boxes and dates saved by an earlier test would come back when the dialog shows and
        // narrow this test's searches, so the saved sections go before a dialog exists.
        for (const QString &g : {u"gb_TipPar"_s, u"gb_Outros"_s, u"gb_Periodo"_s})
            ini.EraseSection(u"_frmAchaParTESTE"_s + g);
        // The joined-name test leaves this setting at 'T' in the shared database, so it is put
        // back to 'F' for each test.
        suite->Exec(u"UPDATE tt_cfg SET une_nome_sobrenome = 'F'"_s);
        dm = new TdmAchaPar(suite->Db());
        form = new TfrmAchaPar;
        form->resize(1100, 560);
    }
    void TearDown() override
    {
        // The callbacks capture this and often locals of the test body, which has ended by now, so
        // the runner is taken away before the dialog is deleted.
        SetModalRunner(nullptr);
        // The dialog goes before the data module whose query it shows, the reverse of the order in
        // SetUp.
        delete form;
        delete dm;
        DefineTipoBanco(0);
    }

    // Sets the text directly, without key events, so whatever the edit filters at the keyboard is
    // not exercised. Tests about typing use QTest::keyClicks instead.
    void Digita(const char *edit, const QString &texto) { W<QLineEdit>(edit)->setText(texto); }
    void Marca(const char *caixa, bool on = true) { W<QCheckBox>(caixa)->setChecked(on); }

    ScriptedAnswerer respostas;
    // Owns qrDin_Parceiro, the result the dialog fills. It outlives the dialog's showing, which is
    // how the tests read the chosen row after the call has returned.
    TdmAchaPar *dm = nullptr;
};

// Every case passes a full key to one entry. A key that exists in that role returns true with no
// window and its single row open; any other key shows the dialog once, and the callback that does
// nothing leaves it cancelled. Partner 204, for instance, is found as supplier and as carrier,
// while customer 201 is not found as supplier.
TEST_F(AchaParTest, AnExistingKeyIsTakenWithoutAWindowAndLeavesItsRowOpen)
{
    AoMostrar([](QDialog &) {});
    struct Caso {
        const char *nota;
        std::function<bool(QString &, QString &)> entrada;
        QString filcli, codcli;
        bool achou;
        QString nomcli;
    };
    const Caso casos[] = {
        {"supplier", [&](QString &f, QString &c) { return form->LocalizaFornecedor(f, c); }, u"001"_s, u"   204"_s, true,
         u"TRANSPORTES RAPIDO LTDA"_s},
        {"carrier", [&](QString &f, QString &c) { return form->LocalizaTransportadora(f, c); }, u"001"_s, u"   204"_s,
         true, u"TRANSPORTES RAPIDO LTDA"_s},
        {"driver", [&](QString &f, QString &c) { return form->LocalizaMotorista(f, c); }, u"001"_s, u"   205"_s, true,
         u"CARLOS MOTORISTA"_s},
        {"indicator", [&](QString &f, QString &c) { return form->LocalizaIndicador(f, c); }, u"001"_s, u"   206"_s,
         true, u"ANA INDICADORA"_s},
        {"partner with an apostrophe", [&](QString &f, QString &c) { return form->LocalizaParceiro(f, c); }, u"001"_s,
         u"   202"_s, true, u"JOANA D'AVILA"_s},
        {"the same code in another branch", [&](QString &f, QString &c) { return form->LocalizaParceiro(f, c); },
         u"002"_s, u"   201"_s, true, u"BRUNO CLIENTE DA FILIAL DOIS"_s},
        // a customer is no supplier: the dialog opens (and is cancelled)
        {"customer as supplier", [&](QString &f, QString &c) { return form->LocalizaFornecedor(f, c); }, u"001"_s,
         u"   201"_s, false, QString()},
        // codes compare as stored: the unpadded code is another key
        {"unpadded code", [&](QString &f, QString &c) { return form->LocalizaParceiro(f, c); }, u"001"_s, u"201"_s,
         false, QString()},
        {"quote in the typed key", [&](QString &f, QString &c) { return form->LocalizaParceiro(f, c); }, u"001"_s,
         u"'; x"_s, false, QString()},
    };
    for (const Caso &c : casos) {
        // Zeroed for each case, as a hit expects no showing and a miss exactly one.
        mostrado = 0;
        // The entries take the key by reference, so they get copies. Comparing these with the case
        // afterwards proves that neither a hit nor a cancelled dialog alters the caller's values.
        QString f = c.filcli, k = c.codcli;
        EXPECT_EQ(c.entrada(f, k), c.achou) << c.nota;
        EXPECT_EQ(f, c.filcli) << c.nota;
        EXPECT_EQ(k, c.codcli) << c.nota;
        EXPECT_EQ(mostrado, c.achou ? 0 : 1) << c.nota;
        // Also asked after a miss, to show that an earlier choice does not linger: "002   201" is
        // a hit, and the very next case, which is cancelled, must give an empty key.
        QString pf, pk;
        form->ObtemPKParceiro(pf, pk);
        if (c.achou) {
            Query &q = dm->qrDin_Parceiro();
            ASSERT_TRUE(q.Active()) << c.nota;
            EXPECT_EQ(q.RecordCount(), 1) << c.nota;
            EXPECT_EQ(q.FieldByName(u"NOMCLI"_s).AsString(), c.nomcli) << c.nota;
            EXPECT_TRUE(q.FindField(u"ULTNOM"_s)) << c.nota;
            EXPECT_EQ(pf + pk, c.filcli + c.codcli) << c.nota;   // the direct hit is the choice
        } else {
            EXPECT_EQ(pf + pk, QString()) << c.nota;
        }
    }
    // Partner 207 is a supplier but no carrier, so the same key must give different answers by
    // role.
    EXPECT_TRUE(form->ExisteFornecedor(u"001"_s, u"   207"_s));
    EXPECT_FALSE(form->ExisteTransportadora(u"001"_s, u"   207"_s));
    EXPECT_TRUE(form->ExisteMotorista(u"001"_s, u"   205"_s));
    // The last role asked for was the driver, so the title and the button's hint are the driver's.
    EXPECT_EQ(form->windowTitle(), u"Pesquisa Motorista"_s);
    EXPECT_EQ(form->btOK()->toolTip(), u"Escolhe o motorista. Via teclado use F12"_s);
}

// Partner 207 has the types F, N and X, which lets one key cover the three paths: no type given, a
// type it has, and a type it lacks.
TEST_F(AchaParTest, SupplierProviderGivesTheTypedOrTheLowestType)
{
    AoMostrar([](QDialog &) {});
    QString f = u"001"_s, c = u"   207"_s, t;
    EXPECT_TRUE(form->LocalizaFornecedorProvedor(f, c, t));
    // An empty type accepts any of the partner's types, and a direct hit leaves it empty. Only the
    // choice made in the dialog further down fills it in.
    EXPECT_EQ(t, QString());
    EXPECT_EQ(mostrado, 0);
    t = u"X"_s;
    EXPECT_TRUE(form->LocalizaFornecedorProvedor(f, c, t));
    EXPECT_EQ(dm->qrDin_Parceiro().FieldByName(u"TIPPAR"_s).AsString(), u"X"_s);
    t = u"T"_s;   // 207 is no carrier: the dialog, where the user picks 207 by name
    AoMostrar([this](QDialog &) {
        // F4 searches and F12 takes the current row, so the name must bring 207 up as the first
        // row.
        Digita("edNomeInicia", u"SERVICOS"_s);
        QTest::keyClick(W<QLineEdit>("edNomeInicia"), Qt::Key_F4);
        QTest::keyClick(form->Grade(), Qt::Key_F12);
    });
    EXPECT_TRUE(form->LocalizaFornecedorProvedor(f, c, t));
    EXPECT_EQ(f + c, u"001   207"_s);
    EXPECT_EQ(t, u"F"_s);   // lowest of F, N, X
    EXPECT_EQ(form->windowTitle(), u"Pesquisa Fornecedor/Provedor"_s);
}

TEST_F(AchaParTest, EscCancelsLeavingTheCallersValuesAndNoChoice)
{
    AoMostrar([this](QDialog &) {
        Digita("edNomeInicia", u"JOSE"_s);
        QTest::keyClick(W<QLineEdit>("edNomeInicia"), Qt::Key_F4);
        // Inside a lambda a failed ASSERT leaves only the lambda; the checks after
        // LocalizaParceiro still run.
        ASSERT_EQ(Ordenadas(dm->qrDin_Parceiro()), (QStringList{u"001   201"_s, u"001   203"_s}));
        QTest::keyClick(form->Grade(), Qt::Key_Down);   // visits the second row
        QString pf, pk;
        form->ObtemPKParceiro(pf, pk);
        // While the dialog is open the key follows the current row. Index 1 is the second row in
        // grid order, so the unsorted list is needed here.
        EXPECT_EQ(pf + pk, Chaves(dm->qrDin_Parceiro()).value(1));
        QTest::keyClick(form->Grade(), Qt::Key_Escape);
    });
    // A code of blanks counts as no key, so the dialog opens at once. After Esc the caller must
    // get back the very same two blanks, not an empty string.
    QString f = u"001"_s, c = u"  "_s;
    EXPECT_FALSE(form->LocalizaParceiro(f, c));
    EXPECT_EQ(mostrado, 1);
    EXPECT_EQ(f, u"001"_s);
    EXPECT_EQ(c, u"  "_s);
    QString pf, pk;
    form->ObtemPKParceiro(pf, pk);
    // Esc drops the choice even though moving through the grid had already set one.
    EXPECT_EQ(pf + pk, QString());
}

TEST_F(AchaParTest, OkTakesTheCurrentRowAndLeavesItOpen)
{
    AoMostrar([this](QDialog &) {
        QTest::keyClick(W<QLineEdit>("edNomeInicia"), Qt::Key_F12);   // nothing searched yet: OK disabled
        Digita("edNomeContem", u"DA"_s);
        // The question comes up while F4 is being handled, so the answer has to be queued before
        // the key is sent.
        respostas.Queue(mb::IDYES);   // two letters ask first
        QTest::keyClick(W<QLineEdit>("edNomeContem"), Qt::Key_F4);
        QTest::keyClick(form->Grade(), Qt::Key_Down);
        QTest::keyClick(form->Grade(), Qt::Key_Return);
    });
    QString f, c;
    ASSERT_TRUE(form->LocalizaParceiro(f, c));
    Query &q = dm->qrDin_Parceiro();
    // Compared with the open row and not with a fixed key, because which partner stands second
    // depends on the database's collation.
    EXPECT_EQ(f + c, q.FieldByName(u"FILCLI"_s).AsString() + q.FieldByName(u"CODCLI"_s).AsString());
    EXPECT_EQ(q.RecNo(), 2);
    EXPECT_FALSE(q.FieldByName(u"NOMCLI"_s).AsString().isEmpty());
}

// Left and Right on the result grid scroll it sideways by one column; the row stays.
TEST_F(AchaParTest, LeftAndRightScrollTheResultByOneColumn)
{
    // Starting values that no correct run leaves behind, so the checks at the end fail if the
    // callback stops early or never runs.
    int passos[2] = {-1, -1};
    int linha = 0;
    AoMostrar([&](QDialog &) {
        auto *nome = W<QLineEdit>("edNomeContem");
        nome->setFocus();
        QTest::keyClicks(nome, u"DA"_s);
        respostas.Queue(mb::IDYES);   // two letters ask first
        QTest::keyClick(nome, Qt::Key_F4);
        DBGrid *grade = form->Grade();
        QTest::keyClick(grade, Qt::Key_Down);
        QScrollBar *barra = grade->horizontalScrollBar();
        ASSERT_GT(barra->maximum(), 0);   // more columns than the grid shows
        // Both steps are measured from this position: Right must give 1 and Left, coming back, 0.
        const int antes = barra->value();
        QTest::keyClick(grade, Qt::Key_Right);
        passos[0] = barra->value() - antes;
        QTest::keyClick(grade, Qt::Key_Left);
        passos[1] = barra->value() - antes;
        linha = dm->qrDin_Parceiro().RecNo();
    });
    // Narrowed before the dialog is shown, so that the columns do not fit and the scroll bar has a
    // range. The callback above runs only later, inside LocalizaParceiro.
    form->resize(600, 480);
    QString f, c;
    form->LocalizaParceiro(f, c);
    EXPECT_EQ(passos[0], 1);
    EXPECT_EQ(passos[1], 0);
    EXPECT_EQ(linha, 2);
}

// The search is one statement per shape with the typed values bound: a name with a quote is
// searched as typed, and searching again with other names runs the statement prepared first.
TEST_F(AchaParTest, SearchesOfOneShapeRunOnePreparedStatement)
{
    QList<int> achados;
    // Created before the first search, so that the counts read from it below cover the three
    // searches.
    const testdb::PreparedRuns preparadas(suite->Db());
    AoMostrar([&](QDialog &) {
        for (const QString &nome : {u"JOSE"_s, u"JOANA D'AV"_s, u"CARLOS"_s}) {
            // The three names are typed one after the other in the same open dialog, clearing the
            // edit with real keys each time as a user would.
            auto *e = W<QLineEdit>("edNomeInicia");
            e->setFocus();
            e->selectAll();
            QTest::keyClick(e, Qt::Key_Delete);
            QTest::keyClicks(e, nome);
            QTest::keyClick(e, Qt::Key_F4);
            // A closed query counts as 0, so a search that failed on the quote in JOANA D'AV would
            // show up in the list of 2, 1 and 1.
            achados << (dm->qrDin_Parceiro().Active() ? dm->qrDin_Parceiro().RecordCount() : 0);
        }
    });
    form->PreparaPesquisa(QString(), QString(), u"TV_PAR"_s);
    form->MostraPesquisa();
    EXPECT_EQ(achados, (QList<int>{2, 1, 1}));
    const testdb::PreparedRuns::Use uso = preparadas.Since(u"%TV_PES%"_s);
    // One statement and three runs: the names differ but the filter used is the same, so the text
    // must not change between searches.
    EXPECT_EQ(uso.statements, 1);
    EXPECT_EQ(uso.runs, 3);
    Query q(&suite->Db());
    // In SQL the doubled quote stands for a single one, so the pattern looks for 'JO, the way a
    // literal made from JOSE or JOANA would begin if a name were put into the text.
    q.SQL() << u"SELECT count(*) AS N FROM pg_prepared_statements WHERE statement LIKE '%TV_PES%' AND statement LIKE '%''JO%'"_s;
    q.Open();
    EXPECT_EQ(q.FieldByName(u"N"_s).AsInteger(), 0);   // the typed value is bound, never part of the text
}

// Each case opens a new dialog on the named view, fills in its filters and compares the keys
// found, whatever their order. Several cases share JOSE, which alone finds 201 and 203, so that an
// added filter is seen to remove one of them.
TEST_F(AchaParTest, EachFilterNarrowsTheSearch)
{
    const QDate marco(2026, 3, 1);
    struct Caso {
        const char *nota;
        QString visao;
        std::function<void()> filtros;
        QStringList chaves;
    };
    const Caso casos[] = {
        {"name starts with; the spouse row stays out", u"TV_PAR"_s, [&] { Digita("edNomeInicia", u"JOSE"_s); },
         {u"001   203"_s, u"001   201"_s}},
        {"name with an apostrophe", u"TV_PAR"_s, [&] { Digita("edNomeInicia", u"JOANA D'A"_s); }, {u"001   202"_s}},
        {"contains with an apostrophe", u"TV_PAR"_s, [&] { Digita("edNomeContem", u"D'AVILA"_s); }, {u"001   202"_s}},
        {"the user's % kept", u"TV_PAR"_s, [&] { Digita("edNomeInicia", u"JO%DAMA"_s); }, {u"001   203"_s}},
        {"surname", u"TV_PAR"_s, [&] { Digita("edSobreInicia", u"SIL"_s); }, {u"001   201"_s}},
        {"treatment name", u"TV_PAR"_s, [&] { Digita("edNomeTratContem", u"CARL"_s); }, {u"001   205"_s}},
        {"document through the address", u"TV_PAR"_s, [&] { Digita("edDocPar", u"444.555"_s); }, {u"001   205"_s}},
        {"phone of the partner row", u"TV_PAR"_s, [&] { Digita("ed_fone", u"33334444"_s); }, {u"001   201"_s}},
        {"mobile of the partner row", u"TV_PAR"_s, [&] { Digita("ed_fone", u"98888"_s); }, {u"001   202"_s}},
        {"phone of an address", u"TV_PAR"_s, [&] { Digita("ed_fone", u"77778888"_s); }, {u"001   205"_s}},
        {"fax of an address", u"TV_PAR"_s, [&] { Digita("ed_fone", u"77779999"_s); }, {u"001   205"_s}},
        {"credit file mobile", u"TV_PAR"_s, [&] { Digita("ed_fone", u"12341234"_s); }, {u"001   206"_s}},
        {"contact phone", u"TV_PAR"_s, [&] { Digita("ed_fone", u"55556666"_s); }, {u"001   204"_s}},
        {"external code", u"TV_PAR"_s, [&] { Digita("ed_codext", u"EXT-20"_s); }, {u"001   202"_s, u"001   201"_s}},
        {"plate", u"TV_PAR"_s, [&] { Digita("ed_placa", u"ABC1D23"_s); }, {u"001   205"_s}},
        {"plate with a quote finds nothing", u"TV_PAR"_s, [&] { Digita("ed_placa", u"AB'1"_s); }, {}},
        {"active only", u"TV_PAR"_s,
         [&] {
             // JOSE alone would give 201 and 203; the status choice must leave only the active
             // 201, and the next case only 203.
             Digita("edNomeInicia", u"JOSE"_s);
             W<QRadioButton>("rbAtivos")->setChecked(true);
         },
         {u"001   201"_s}},
        {"deactivated only", u"TV_PAR"_s,
         [&] {
             Digita("edNomeInicia", u"JOSE"_s);
             W<QRadioButton>("rbDesativados")->setChecked(true);
         },
         {u"001   203"_s}},
        {"prospects", u"TV_PAR"_s,
         [&] {
             Digita("edNomeInicia", u"JOSE"_s);
             Marca("ch_Prospect");
         },
         {u"001   203"_s}},
        {"spouse shown", u"TV_PAR"_s,
         [&] {
             // MARIA is found only as the spouse of a partner, and the key returned is the
             // partner's, 201. Without the box the same name finds nothing.
             Digita("edNomeInicia", u"MARIA"_s);
             Marca("ch_Conjuge");
         },
         {u"001   201"_s}},
        {"spouse hidden", u"TV_PAR"_s, [&] { Digita("edNomeInicia", u"MARIA"_s); }, {}},
        {"contact shown", u"TV_PAR"_s,
         [&] {
             Digita("edNomeInicia", u"PAULO"_s);
             Marca("ch_Contato");
         },
         {u"001   204"_s}},
        {"type box on partners", u"TV_PAR"_s, [&] { Marca("ch_Motor"); }, {u"001   205"_s}},
        {"two type boxes", u"TV_PAR"_s,
         [&] {
             // Type boxes add up: the driver box alone gives 205, and with the second box 202
             // joins it.
             Marca("ch_Motor");
             Marca("ch_Repres");
         },
         {u"001   205"_s, u"001   202"_s}},
        {"type box ignored on suppliers", u"TV_FOR"_s,
         [&] {
             // On partners the driver box alone gives only 205, so finding 204 here shows that the
             // box has no effect on the supplier view.
             Digita("edNomeInicia", u"TRANS"_s);
             Marca("ch_Motor");
         },
         {u"001   204"_s}},
        {"customers: partners with sales", u"TV_PAR"_s, [&] { Marca("ch_Cliente"); }, {u"001   201"_s}},
        {"customers in the period", u"TV_PAR"_s,
         [&] {
             Marca("ch_Cliente");
             W<QDateEdit>("edInicial")->setDate(marco);
             // The last day of the month: 1 March plus one month is 1 April, less one day is 31
             // March 2026.
             W<QDateEdit>("edFinal")->setDate(marco.addMonths(1).addDays(-1));
         },
         {u"001   201"_s}},
        {"customers outside the period", u"TV_PAR"_s,
         [&] {
             Marca("ch_Cliente");
             // From 1 April to 1 May 2026, just after the period in which 201 was found, so the
             // same partner must drop out.
             W<QDateEdit>("edInicial")->setDate(marco.addMonths(1));
             W<QDateEdit>("edFinal")->setDate(marco.addMonths(2));
         },
         {}},
        {"category", u"TV_PAR"_s,
         [&] {
             Marca("ck_categ1");
             auto *cb = W<QComboBox>("cb_categ1");
             // Picked by stored value, not by the text shown. A value missing from the list would
             // give index -1 and leave nothing selected.
             cb->setCurrentIndex(cb->findData(u"1"_s));
         },
         {u"001   203"_s, u"001   201"_s}},
        {"two categories", u"TV_PAR"_s,
         [&] {
             Marca("ck_categ1");
             auto *cb = W<QComboBox>("cb_categ1");
             cb->setCurrentIndex(cb->findData(u"1"_s));
             // Categories narrow each other, unlike the type boxes: the first alone gives 201 and
             // 203, both together only 203.
             Marca("ck_categ2");
             auto *cb2 = W<QComboBox>("cb_categ2");
             cb2->setCurrentIndex(cb2->findData(u"2"_s));
         },
         {u"001   203"_s}},
    };
    for (const Caso &c : casos) {
        delete form;
        form = new TfrmAchaPar;
        // Empty keys and the view's name set up the search; this must come before MostraPesquisa,
        // which shows the dialog and runs the callback.
        form->PreparaPesquisa(QString(), QString(), c.visao);
        AoMostrar([&](QDialog &) {
            c.filtros();
            respostas.Clear();
            form->Pesquisar();
        });
        form->MostraPesquisa();
        const bool vazio = c.chaves.isEmpty();
        QStringList esperadas = c.chaves;
        esperadas.sort();
        EXPECT_EQ(Ordenadas(dm->qrDin_Parceiro()), esperadas) << c.nota << "\n" << form->TextoPesquisa().toStdString();
        const QStringList erros = respostas.Texts();
        // An empty list alone could also mean that the query never opened, so the cases expecting
        // nothing also need the message that no partner matched.
        if (vazio) {
            EXPECT_TRUE(erros.contains(u"Nenhum parceiro satisfaz a condição"_s) ||
                        erros.contains(u"Nenhum fornecedor satisfaz a condição"_s))
                << c.nota;
        }
        for (const auto *caixa : form->findChildren<QCheckBox *>())
            const_cast<QCheckBox *>(caixa)->setChecked(false);   // nothing saved for the next case
        // Closing the dialog writes its ticked boxes to the file, so unticking them afterwards is
        // not enough; a saved ch_Motor would narrow the next case.
        IniFile ini(ArquivoIni());
        for (const QString &g : {u"gb_TipPar"_s, u"gb_Outros"_s, u"gb_Periodo"_s})
            ini.EraseSection(u"_frmAchaParTESTE"_s + g);
    }
}

TEST_F(AchaParTest, JoinedNameModeSearchesNameAndSurnameTogether)
{
    // Changed after SetUp has already built the dialog, so the test also relies on the setting
    // being read later than that.
    suite->Exec(u"UPDATE tt_cfg SET une_nome_sobrenome = 'T'"_s);
    struct Caso {
        const char *edit;
        QString texto;
        QStringList chaves;
    };
    // The typed text may run past the end of the name into the surname, with one blank between
    // them. "AVILA D'AV" starts inside the name JOANA D'AVILA and ends inside the surname, so
    // neither field alone would match it.
    const Caso casos[] = {
        {"edNomeInicia", u"JOSE DA SILVA SIL"_s, {u"001   201"_s}},
        {"edNomeInicia", u"JOSE DA"_s, {u"001   203"_s, u"001   201"_s}},
        {"edNomeContem", u"AVILA D'AV"_s, {u"001   202"_s}},
    };
    for (const Caso &c : casos) {
        AoMostrar([&](QDialog &) {
            // The same dialog serves all the cases, so both edits are emptied first; otherwise the
            // text of the previous case would still count as a filter.
            Digita("edNomeInicia", QString());
            Digita("edNomeContem", QString());
            Digita(c.edit, c.texto);
            form->Pesquisar();
        });
        form->PreparaPesquisa(QString(), QString(), u"TV_PAR"_s);
        form->MostraPesquisa();
        QStringList esperadas = c.chaves;
        esperadas.sort();
        EXPECT_EQ(Ordenadas(dm->qrDin_Parceiro()), esperadas) << c.texto.toStdString();
    }
    // The SQL itself must join the two columns with a blank, which shows that the matches came
    // from the joined form.
    EXPECT_TRUE(form->TextoPesquisa().contains(u"||' '||"_s));
}

// Each case gives the first message expected, or none, and whether a search ran. The open query is
// the proof of a search, so it has to be closed before each case.
TEST_F(AchaParTest, MessagesThatStopASearch)
{
    struct Caso {
        const char *nota;
        std::function<void()> filtros;
        QString mensagem;
        int resposta;
        bool pesquisou;
    };
    const QDate d(2026, 3, 10);
    const Caso casos[] = {
        {"no condition", [] {}, u"Preencha pelo menos uma das condições para localizar o parceiro"_s, 0, false},
        {"two letters ask, No stops", [&] { Digita("edNomeInicia", u"JO"_s); },
         u"Esta pesquisa fará uma busca demorada. Confirma mesmo assim?"_s, mb::IDNO, false},
        {"two letters ask, Yes searches", [&] { Digita("edNomeInicia", u"JO"_s); },
         u"Esta pesquisa fará uma busca demorada. Confirma mesmo assim?"_s, mb::IDYES, true},
        {"three letters do not ask", [&] { Digita("edNomeInicia", u"JOS"_s); }, QString(), 0, true},
        {"a document alone does not ask", [&] { Digita("edDocPar", u"444"_s); }, QString(), 0, true},
        {"spouse box asks even with a long name",
         [&] {
             // JOSE has four letters and would not ask by itself, so the question here comes from
             // the spouse box.
             Digita("edNomeInicia", u"JOSE"_s);
             Marca("ch_Conjuge");
         },
         u"Esta pesquisa fará uma busca demorada. Confirma mesmo assim?"_s, mb::IDNO, false},
        {"inverted period",
         [&] {
             Marca("ch_Cliente");
             W<QDateEdit>("edInicial")->setDate(d);
             W<QDateEdit>("edFinal")->setDate(d.addDays(-1));
         },
         u"Data final deve ser maior que a inicial."_s, 0, false},
        {"inverted period without Cliente is ignored",
         [&] {
             // The same inverted dates as in the case before, but without the Cliente box the
             // period plays no part and the search must run without a message.
             Digita("edNomeInicia", u"JOSE"_s);
             W<QDateEdit>("edInicial")->setDate(d);
             W<QDateEdit>("edFinal")->setDate(d.addDays(-1));
         },
         QString(), 0, true},
        {"category without a value", [&] { Marca("ck_categ2"); }, u"Selecione uma categoria"_s, 0, false},
    };
    for (const Caso &c : casos) {
        delete form;
        form = new TfrmAchaPar;
        // The data module is kept from case to case, so a result left open by the previous one
        // would look like a search of this one.
        dm->qrDin_Parceiro().Close();
        form->PreparaPesquisa(QString(), QString(), u"TV_PAR"_s);
        AoMostrar([&](QDialog &) {
            c.filtros();
            respostas.Clear();
            // Zero means that the case expects no question, so no answer is left waiting in the
            // queue.
            if (c.resposta)
                respostas.Queue(c.resposta);
            form->Pesquisar();
        });
        form->MostraPesquisa();
        const QStringList vistos = respostas.Texts();
        if (c.mensagem.isEmpty())
            EXPECT_TRUE(vistos.isEmpty()) << c.nota << ": " << vistos.join(u'|').toStdString();
        else
            EXPECT_EQ(vistos.value(0), c.mensagem) << c.nota;
        EXPECT_EQ(dm->qrDin_Parceiro().Active(), c.pesquisou) << c.nota;
        for (auto *caixa : form->findChildren<QCheckBox *>())
            caixa->setChecked(false);
        IniFile ini(ArquivoIni());
        for (const QString &g : {u"gb_TipPar"_s, u"gb_Outros"_s, u"gb_Periodo"_s})
            ini.EraseSection(u"_frmAchaParTESTE"_s + g);
    }
}

TEST_F(AchaParTest, TypedKeysAreFilteredInThePhoneAndExternalCode)
{
    auto *fone = W<QLineEdit>("ed_fone");
    // Sent key by key because the filter works on typing: the letter and the hyphen are dropped
    // and the digits close up to 1198.
    QTest::keyClicks(fone, u"11a9-8"_s);
    EXPECT_EQ(fone->text(), u"1198"_s);
    auto *ext = W<QLineEdit>("ed_codext");
    QTest::keyClicks(ext, u"AB'C"_s);
    EXPECT_EQ(ext->text(), u"ABC"_s);
}

// Saves through one dialog and reads back through a new one, with the ini file checked in between.
// Esc is used on purpose: the boxes are saved even when the search is cancelled.
TEST_F(AchaParTest, TickedBoxesAndDatesComeBackAfterARestart)
{
    const QDate d(2026, 2, 3);
    AoMostrar([&](QDialog &) {
        Marca("ch_Cliente");
        Marca("ch_Produtor");
        Marca("ch_Contato");
        W<QDateEdit>("edInicial")->setDate(d);
        QTest::keyClick(W<QLineEdit>("edNomeInicia"), Qt::Key_Escape);
    });
    QString f, c;
    EXPECT_FALSE(form->LocalizaParceiro(f, c));
    IniFile ini(ArquivoIni());
    // A ticked box is stored as the text True and a date as day/month/year, so 3 February 2026
    // reads 03/02/2026.
    EXPECT_EQ(ini.ReadString(u"_frmAchaParTESTEgb_TipPar"_s, u"ch_Cliente"_s, QString()), u"True"_s);
    EXPECT_FALSE(ini.ValueExists(u"_frmAchaParTESTEgb_TipPar"_s, u"ch_Fornece"_s));   // unticked: not written
    EXPECT_EQ(ini.ReadString(u"_frmAchaParTESTEgb_Periodo"_s, u"edInicial"_s, QString()), u"03/02/2026"_s);
    EXPECT_FALSE(ini.ValueExists(u"_frmAchaParTESTEgb_Periodo"_s, u"edFinal"_s));     // empty date

    delete form;   // a new session
    form = new TfrmAchaPar;
    // Ticked before the dialog shows and absent from the file, so finding it still ticked below
    // proves that loading only adds ticks.
    Marca("ch_Fornece");   // loading never unticks
    // The checks sit in the callback and would pass unnoticed if the dialog never showed; this
    // flag catches that.
    bool visto = false;
    AoMostrar([&](QDialog &) {
        visto = true;
        EXPECT_TRUE(W<QCheckBox>("ch_Cliente")->isChecked());
        EXPECT_TRUE(W<QCheckBox>("ch_Produtor")->isChecked());
        EXPECT_TRUE(W<QCheckBox>("ch_Contato")->isChecked());
        EXPECT_TRUE(W<QCheckBox>("ch_Fornece")->isChecked());
        EXPECT_FALSE(W<QCheckBox>("ch_Motor")->isChecked());
        EXPECT_EQ(W<QDateEdit>("edInicial")->date(), d);
        EXPECT_TRUE(W<QDateEdit>("edInicial")->isEnabled());
    });
    EXPECT_FALSE(form->LocalizaParceiro(f, c));
    EXPECT_TRUE(visto);
}

TEST_F(AchaParTest, ADialogShowingIsNotReentered)
{
    // Starts as true, so the test fails unless the inner call really runs and returns false.
    bool dentro = true;
    AoMostrar([&](QDialog &) {
        // If the inner call did open a window, this callback would run again and call itself
        // without end; stopping at the second showing turns that into a failed count.
        if (mostrado > 1)
            return;
        QString f, c;
        dentro = form->LocalizaFornecedor(f, c);
    });
    QString f, c;
    EXPECT_FALSE(form->LocalizaParceiro(f, c));
    EXPECT_FALSE(dentro);
    EXPECT_EQ(mostrado, 1);
}

TEST_F(AchaParTest, StatusPictureAndScreenshot)
{
    AoMostrar([&](QDialog &) {
        // All statuses are asked for, so that active and deactivated partners both appear in the
        // grid.
        W<QRadioButton>("rbTodos")->setChecked(true);
        Digita("edNomeInicia", u"JOSE"_s);
        form->Pesquisar();
        DBGrid *g = form->Grade();
        // The column may be named in lower or upper case, so both spellings are tried before
        // giving up.
        const int col = g->ColumnIndex(u"signat"_s) >= 0 ? g->ColumnIndex(u"signat"_s) : g->ColumnIndex(u"SIGNAT"_s);
        ASSERT_GE(col, 0);
        // Compared as images, since equality there looks at the pixels. The value -3 must give the
        // inactive picture and 2 the active one.
        EXPECT_EQ(g->ColumnPicture(col, -3).toImage(), SharedImages::Picture(SharedImages::Inactive, 16).toImage());
        EXPECT_EQ(g->ColumnPicture(col, 2).toImage(), SharedImages::Picture(SharedImages::Active, 16).toImage());
        Digita("edNomeInicia", u"J"_s);
        // A single letter asks for confirmation too, so a Yes is queued for the wider search that
        // fills the screenshot.
        respostas.Queue(mb::IDYES);
        form->Pesquisar();
        EXPECT_GE(dm->qrDin_Parceiro().RecordCount(), 3);
        SalvaTela(form, u"pesquisa_parceiros"_s);
    });
    QString f, c;
    form->LocalizaParceiro(f, c);
    EXPECT_EQ(mostrado, 1);
}

// The free functions that the rest of the program calls must behave like the dialog's own entries:
// 204 is taken directly, and 101 as producer opens the window, so the count ends at one for the
// two calls.
TEST_F(AchaParTest, TheProgramsSupplierEntryIsThisDialog)
{
    AoMostrar([](QDialog &) {});
    QString f = u"001"_s, c = u"   204"_s;
    EXPECT_TRUE(LocalizaFornecedor(f, c));
    f = u"001"_s;
    c = u"   101"_s;   // a brand owner of the demo store without the producer role
    EXPECT_FALSE(LocalizaProdutor(f, c));
    EXPECT_EQ(mostrado, 1);
}

TEST_F(AchaParTest, FiltersThatCannotBePreparedStopTheCallWithoutAWindow)
{
    AoMostrar([](QDialog &) {});
    // With this table out of reach the filters cannot be loaded. The empty code would normally
    // open the dialog, so a count of zero shows that the call stopped before it.
    suite->Exec(u"ALTER TABLE td_ct1 RENAME TO td_ct1_fora"_s);
    QString f = u"001"_s, c;
    const bool achou = form->LocalizaParceiro(f, c);
    // Put back straight after the call and before the checks, as the later tests use the same
    // database.
    suite->Exec(u"ALTER TABLE td_ct1_fora RENAME TO td_ct1"_s);
    EXPECT_FALSE(achou);
    EXPECT_EQ(mostrado, 0);
    EXPECT_EQ(respostas.Texts(), QStringList{u"Não foi possível preparar os filtros"_s});
}

// A name of hundreds of partners: the first page of rows comes at once, in the search's order,
// and the rest when the grid reaches the last row read.
TEST_F(AchaParTest, ANameOfManyPartnersShowsItsFirstPageAtOnceAndTheRestAsTheGridReachesIt)
{
    Connection &db = suite->Db();
    db.StartTransaction();   // the suite's partners as they were for the other tests
    // The number in the name is padded with zeros to three digits, so the order by name is also
    // the order by number: HELENA 002 comes before HELENA 010. The code is padded with blanks to
    // six, as the other partners' codes are.
    db.ExecuteDirect(u"INSERT INTO tt_cli (filcli, codcli, nomcli, ultnom, signat, pp_flg)"
                     " SELECT '009', lpad(n::text, 6), 'HELENA ' || lpad(n::text, 3, '0'), 'SILVA', 2, 'F'"
                     " FROM generate_series(1, 350) n"_s);
    QStringList esperadas;
    // Builds the keys as the INSERT does: for 7 the branch 009 is followed by five blanks and the
    // digit.
    for (int n = 1; n <= 350; ++n)
        esperadas << u"009"_s + QString::number(n).rightJustified(6, u' ');
    QList<int> lidas;
    QStringList vistas;
    AoMostrar([&](QDialog &) {
        auto *e = W<QLineEdit>("edNomeInicia");
        e->setFocus();
        QTest::keyClicks(e, u"HELENA"_s);
        QTest::keyClick(e, Qt::Key_F4);
        // Counts the rows read at first and after each of two moves to the end: 300, then the
        // remaining 50 for 350, then nothing more.
        lidas = LinhasAoRolar(dm->qrDin_Parceiro(), 2);
        // Taken in grid order and not sorted, because the test must also show that the second page
        // continues the order of the first.
        vistas = Chaves(dm->qrDin_Parceiro());
    });
    form->PreparaPesquisa(QString(), QString(), u"TV_PAR"_s);
    form->MostraPesquisa();
    // Undone before the checks, which use only the lists copied in the callback. The search could
    // see the uncommitted rows because the data module works on this same connection.
    db.Rollback();
    EXPECT_EQ(lidas, (QList<int>{300, 350, 350}));
    EXPECT_EQ(vistas, esperadas);
    EXPECT_TRUE(respostas.Shown().isEmpty()) << respostas.Texts().join(u'|').toStdString();
}
