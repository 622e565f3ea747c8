// The DAV lookup offscreen on the demo DAVs: the default search (open and given-up DAVs of
// today, every type, none in a block, only those for the search), the block overriding the
// period, states and item states with "Exceto Situação", approvals, a customer typed as 784,
// the items of the current DAV, the result left open on the chosen DAV, and Timer1 searching
// again only while "Em Aprovação" is asked for.
#include "foundation/ljufnger_dialeto.h"
#include "lookups/ljdlcord.h"
#include "lookups/ljdlcpar.h"
#include "lookups/ljflcord.h"
#include "lookups/ljflcpar.h"
#include "lookups/ljlocalizadores.h"
#include "lookups/localizador_teste.h"
#include "platform/answerer.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/widgets/dbgrid.h"
#include "shell/ljddomin.h"
#include "support/answerer_script.h"
#include "support/arquivos.h"
#include "support/screenshot.h"
#include "support/testdb.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDate>
#include <QDateTimeEdit>
#include <QDialog>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QString>
#include <QStringList>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include <functional>

using namespace Qt::StringLiterals;

class AchaOrdTest : public LocalizadorTeste<TfrmAchaOrd> {
protected:
    static void SetUpTestSuite()
    {
        CriaSuite(u"acha_ord"_s, {"db/demo/070_loja_demo.sql", "db/demo/120_usuarios_filiais.sql",
                                  "db/demo/120_parceiros.sql", "db/demo/140_davs_notas_lotes.sql"});
    }
    void SetUp() override
    {
        soForm = true;
        DefineTipoBanco(1);
        dmPar = new TdmAchaPar(suite->Db());
        par = new TfrmAchaPar;
        dm = new TdmAchaOrd(suite->Geral());
        form = new TfrmAchaOrd;
    }
    void TearDown() override
    {
        SetModalRunner(nullptr);
        delete form;
        delete dm;
        delete par;
        delete dmPar;
        DefineTipoBanco(0);
    }
    // The DAVs of the result as "branch/type/number" (number without its zeros), sorted.
    QStringList Davs()
    {
        QStringList s;
        Query &q = dm->qrDin_Pes();
        if (!q.Active())
            return s;
        const int marca = q.RecNo();
        for (q.First(); !q.Eof(); q.Next())
            s << q.FieldByName(u"CODFIL"_s).AsString() + u"/"_s + q.FieldByName(u"TIPPED"_s).AsString() + u"/"_s +
                     QString::number(q.FieldByName(u"NUMPED"_s).AsString().toInt());
        q.SetRecNo(marca);
        s.sort();
        return s;
    }
    void Escolhe(const char *combo, const QString &valor) { DefineValorComboDominio(W<QComboBox>(combo), valor); }

    ScriptedAnswerer respostas;
    TdmAchaPar *dmPar = nullptr;
    TfrmAchaPar *par = nullptr;
    TdmAchaOrd *dm = nullptr;
};

TEST_F(AchaOrdTest, SearchConditions)
{
    const QStringList hoje{u"001/O/101"_s, u"001/O/102"_s, u"001/O/105"_s, u"001/O/109"_s, u"001/P/301"_s,
                           u"001/P/302"_s, u"001/P/305"_s, u"001/S/201"_s, u"001/S/202"_s, u"001/S/205"_s,
                           u"002/O/101"_s};
    struct Caso {
        const char *nota;
        std::function<void()> filtros;
        QStringList davs;
    };
    const Caso casos[] = {
        // open and given-up DAVs of today of the three types; not the sold or concluded ones,
        // not the one in a block, not the one of yesterday, not the one with COMAND 'T'
        {"default dates, nothing else", [] {}, hoje},
        {"a block number overrides the period",
         [&] {
             W<QLineEdit>("ed_NumBlo")->setText(u"1234"_s);
             W<QDateTimeEdit>("dtde")->setDate(QDate(2020, 1, 1));
             W<QDateTimeEdit>("dtate")->setDate(QDate(2020, 1, 2));
         },
         {u"001/O/106"_s}},
        {"sold",
         [&] {
             W<QCheckBox>("ck_Situacao")->setChecked(true);
             Escolhe("cb_Situacao", u"E"_s);
         },
         {u"001/O/103"_s, u"001/P/303"_s, u"001/S/203"_s}},
        {"an item open",
         [&] {
             W<QCheckBox>("ckSituacaoItem")->setChecked(true);
             Escolhe("CBSituacaoItem", u"A"_s);
         },
         {u"001/O/101"_s, u"001/P/301"_s}},
        {"an item in another state than open",
         [&] {
             W<QCheckBox>("ckSituacaoItem")->setChecked(true);
             Escolhe("CBSituacaoItem", u"A"_s);
             W<QComboBox>("CBExcetoSituacao")->setCurrentIndex(1);
         },
         {u"001/O/101"_s, u"001/S/201"_s}},
        {"branch 002",
         [&] {
             W<QCheckBox>("chfilial")->setChecked(true);
             Escolhe("cbFilial", u"002"_s);
         },
         {u"002/O/101"_s}},
        {"credit approved, the no-delivery type left out",
         [&] {
             W<QCheckBox>("chAprov")->setChecked(true);
             Escolhe("cbAprova", u"A"_s);
             EXPECT_TRUE(W<QCheckBox>("ck_TipoEntrega")->isChecked());
             W<QCheckBox>("ck_TipoEntrega")->setChecked(false);
         },
         {u"001/O/101"_s, u"001/O/102"_s, u"001/P/301"_s, u"001/P/302"_s, u"001/P/305"_s, u"001/S/201"_s,
          u"001/S/202"_s, u"002/O/101"_s}},
        {"credit approved with the no-delivery type",
         [&] {
             W<QCheckBox>("chAprov")->setChecked(true);
             Escolhe("cbAprova", u"A"_s);
         },
         {u"001/O/101"_s, u"001/O/102"_s, u"001/P/301"_s, u"001/P/302"_s, u"001/P/305"_s, u"001/S/201"_s,
          u"001/S/202"_s, u"001/S/205"_s, u"002/O/101"_s}},
        {"rejected for a reason",
         [&] {
             W<QCheckBox>("chAprov")->setChecked(true);
             Escolhe("cbAprova", u"R"_s);
             QComboBox *motivo = W<QComboBox>("lcDescAprova");
             EXPECT_FALSE(motivo->isHidden());
             EXPECT_EQ(motivo->count(), 2);
             motivo->setCurrentIndex(motivo->findData(u"3"_s));
         },
         {u"001/O/109"_s}},
        {"rejected for a reason no DAV has",
         [&] {
             W<QCheckBox>("chAprov")->setChecked(true);
             Escolhe("cbAprova", u"R"_s);
             QComboBox *motivo = W<QComboBox>("lcDescAprova");
             motivo->setCurrentIndex(motivo->findData(u"4"_s));
         },
         {}},
        {"customer approval rejected",
         [&] {
             W<QCheckBox>("chAprCli")->setChecked(true);
             Escolhe("cbAprCli", u"2"_s);
         },
         {u"001/O/109"_s}},
        {"reservation", [&] { W<QLineEdit>("ed_NumRes")->setText(u"R-77"_s); }, {u"001/O/109"_s}},
        {"an apostrophe in the reservation", [&] { W<QLineEdit>("ed_NumRes")->setText(u"R'77"_s); }, {}},
        {"an apostrophe in the block", [&] { W<QLineEdit>("ed_NumBlo")->setText(u"12'4"_s); }, {}},
    };
    for (const Caso &c : casos) {
        delete form;
        form = new TfrmAchaOrd;
        QStringList achados;
        AoMostrar([&] {
            c.filtros();
            respostas.Clear();
            form->btPesquisar()->click();
            achados = Davs();
            if (c.davs.isEmpty())
                EXPECT_EQ(respostas.Texts(), QStringList{u"Nenhum Pedido satisfaz a condição de pesquisa!"_s}) << c.nota;
            else
                EXPECT_TRUE(respostas.Texts().isEmpty()) << c.nota << respostas.Texts().join(u'|').toStdString();
        });
        form->ShowModal();
        EXPECT_EQ(achados, c.davs) << c.nota;
    }
}

TEST_F(AchaOrdTest, InvertedPeriodAndOkWithoutResult)
{
    AoMostrar([this] {
        W<QDateTimeEdit>("dtde")->setDate(QDate::currentDate().addDays(1));
        form->btPesquisar()->click();
        form->btOK()->click();
        EXPECT_TRUE(form->isVisible());
    });
    EXPECT_EQ(form->ShowModal(), QDialog::Rejected);
    EXPECT_EQ(respostas.Texts(), (QStringList{u"Data inicial maior que data final."_s, u"Nenhum pedido foi selecionado!"_s}));
    EXPECT_EQ(respostas.Shown().at(0).caption, u"Aviso"_s);
    EXPECT_EQ(respostas.Shown().at(1).caption, u"Erro"_s);
}

// A code typed as 784 is looked up as "   784"; the DAV chosen stays the current row of the
// result for the caller, and the program's entry returns its key and closes the result.
TEST_F(AchaOrdTest, CustomerTypedAs784AndTheChosenDav)
{
    AoMostrar([this] {
        W<QCheckBox>("chCliente")->setChecked(true);
        Escolhe("cbfilcli", u"001"_s);
        QLineEdit *codigo = W<QLineEdit>("cdcliente");
        codigo->setText(u"784"_s);
        Q_EMIT codigo->editingFinished();
        EXPECT_EQ(codigo->text(), u"   784"_s);
        EXPECT_EQ(W<QLineEdit>("ednome")->text(), u"MARCOS DE OLIVEIRA"_s);
        EXPECT_EQ(W<QLineEdit>("edsobrenome")->text(), u"OLIVEIRA"_s);
        form->btPesquisar()->click();
        EXPECT_EQ(Davs(), QStringList{u"001/P/305"_s});
        SalvaTela(form, u"frmAchaOrd"_s);
        QTest::keyClick(form->Grade(), Qt::Key_F12);
    });
    ASSERT_EQ(form->ShowModal(), QDialog::Accepted);
    Query &q = dm->qrDin_Pes();
    ASSERT_TRUE(q.Active());
    EXPECT_EQ(q.FieldByName(u"NUMPED"_s).AsString(), u"00000305"_s);
    EXPECT_EQ(q.FieldByName(u"NOMCLI"_s).AsString(), u"MARCOS DE OLIVEIRA OLIVEIRA"_s);
    EXPECT_FALSE(form->Timer1()->isActive());   // stopped when the dialog closed

    QString codfil, numped;
    ASSERT_TRUE(LocalizaOrcamento(codfil, numped));
    EXPECT_EQ(codfil + numped, u"00100000305"_s);
    EXPECT_FALSE(q.Active());

    // a code that is no customer clears the filter
    AoMostrar([this] {
        QLineEdit *codigo = W<QLineEdit>("cdcliente");
        codigo->setText(u"999"_s);
        Q_EMIT codigo->editingFinished();
        EXPECT_TRUE(codigo->text().isEmpty());
        EXPECT_TRUE(W<QLineEdit>("ednome")->text().isEmpty());
        EXPECT_EQ(W<QComboBox>("cbfilcli")->currentIndex(), -1);
    });
    form->ShowModal();   // the partner dialog opened for the unknown code is cancelled
}

TEST_F(AchaOrdTest, ItemsOfTheCurrentDavAndPictures)
{
    AoMostrar([this] {
        form->btPesquisar()->click();
        Query &q = dm->qrDin_Pes();
        Query &itens = dm->qr_Item();
        ASSERT_TRUE(q.Locate(u"NUMPED;TIPPED;CODFIL"_s, {u"00000101"_s, u"O"_s, u"001"_s}));
        ASSERT_TRUE(itens.Active());
        QStringList nomes;
        for (itens.First(); !itens.Eof(); itens.Next())
            nomes << itens.FieldByName(u"NUMITE"_s).AsString() + u" "_s + itens.FieldByName(u"FLGEST"_s).AsString() +
                         u" "_s + itens.FieldByName(u"NOMPRO"_s).AsString();
        EXPECT_EQ(nomes, (QStringList{u"1 A CAMISETA BÁSICA MALHA 100% ALGODÃO"_s, u"2 C BONÉ ABA CURVA AJUSTÁVEL"_s,
                                      u"3 A CAIXA PRESENTE PAPEL KRAFT COM LAÇO"_s}));
        ASSERT_TRUE(q.Locate(u"NUMPED;TIPPED"_s, {u"00000201"_s, u"S"_s}));
        EXPECT_EQ(itens.RecordCount(), 1);
        EXPECT_EQ(itens.FieldByName(u"FLGEST"_s).AsString(), u"E"_s);
        EXPECT_EQ(form->Grade()->ColumnIndex(u"PLACAS"_s), -1);   // USA_PLACA_ORCAMENTO 'F'
        EXPECT_TRUE(W<QGroupBox>("gbVeiculo")->isHidden());
        QTest::keyClick(W<DBGrid>("gd_Itens"), Qt::Key_Return);   // Enter on the items grid chooses
    });
    EXPECT_EQ(form->ShowModal(), QDialog::Accepted);
    EXPECT_EQ(dm->qrDin_Pes().FieldByName(u"NUMPED"_s).AsString(), u"00000201"_s);

    struct Caso {
        const char *flgest, *flgbon;
        int pedido, item;
    };
    const Caso casos[] = {{"C", "F", 9, 9},   {"O", "F", 50, 50}, {"A", "F", 24, 24}, {"A", "T", 106, 106},
                          {"T", "F", 91, 23}, {"E", "F", 55, 55}, {"R", "F", 91, 52}, {"X", "F", 91, 91}};
    for (const Caso &c : casos) {
        EXPECT_EQ(TfrmAchaOrd::FiguraPedido(QString::fromLatin1(c.flgest), QString::fromLatin1(c.flgbon)), c.pedido) << c.flgest;
        EXPECT_EQ(TfrmAchaOrd::FiguraItem(QString::fromLatin1(c.flgest), QString::fromLatin1(c.flgbon)), c.item) << c.flgest;
    }
}

// Timer1 is driven by calling its tick: it reopens the result only while "Em Aprovação" is
// asked for, so DAVs reaching that state appear; otherwise the tick stops it.
TEST_F(AchaOrdTest, TimerSearchesAgainOnlyWhileUnderApproval)
{
    EXPECT_TRUE(form->Timer1()->isActive());
    EXPECT_EQ(form->Timer1()->interval(), 10000);
    form->Timer1Timer();   // first tick, approval box unticked: stops
    EXPECT_FALSE(form->Timer1()->isActive());
    EXPECT_EQ(form->Repesquisas(), 0);

    AoMostrar([this] {
        W<QCheckBox>("chAprov")->setChecked(true);
        Escolhe("cbAprova", u"E"_s);
        EXPECT_FALSE(W<QCheckBox>("ck_TipoEntrega")->isChecked());
        EXPECT_TRUE(W<QComboBox>("lcDescAprova")->isHidden());
        form->btPesquisar()->click();
        EXPECT_EQ(Davs(), QStringList{u"001/O/105"_s});
        EXPECT_TRUE(form->Timer1()->isActive());

        suite->Exec(u"INSERT INTO tt_orc (codfil, tipped, numped, flgest, filcli, codcli, filven, codven, ped_em, "
                    "vlrtot, tipent, aprcli, aprova, predav, flgbon, comand) VALUES ('001', 'S', '00000210', 'A', "
                    "'001', '   201', '001', '     3', localtimestamp(0), 10, '1', 'A', 'E', 'D', 'F', 'F')"_s);
        form->Timer1Timer();
        EXPECT_EQ(form->Repesquisas(), 1);
        EXPECT_EQ(Davs(), (QStringList{u"001/O/105"_s, u"001/S/210"_s}));
        EXPECT_TRUE(form->Timer1()->isActive());

        // an empty first result: every tick reopens it until a DAV reaches the state
        W<QCheckBox>("ck_Situacao")->setChecked(true);
        Escolhe("cb_Situacao", u"C"_s);
        respostas.Clear();
        form->btPesquisar()->click();
        EXPECT_EQ(respostas.Texts(), QStringList{u"Nenhum Pedido satisfaz a condição de pesquisa!"_s});
        form->Timer1Timer();
        EXPECT_EQ(form->Repesquisas(), 2);
        EXPECT_TRUE(Davs().isEmpty());
        suite->Exec(u"UPDATE tt_orc SET flgest = 'C' WHERE numped = '00000210'"_s);
        form->Timer1Timer();
        EXPECT_EQ(Davs(), QStringList{u"001/S/210"_s});

        // another kind: the next tick stops the timer without searching
        Escolhe("cbAprova", u"A"_s);
        form->Timer1Timer();
        EXPECT_EQ(form->Repesquisas(), 3);
        EXPECT_FALSE(form->Timer1()->isActive());
    });
    form->ShowModal();
    suite->Exec(u"DELETE FROM tt_orc WHERE numped = '00000210'"_s);

    // the interval is the timer's own: a zero interval ticks on the next pass of the event loop
    form->Timer1()->setInterval(0);
    form->Timer1()->start();
    QCoreApplication::processEvents();
    EXPECT_FALSE(form->Timer1()->isActive());   // ticked: the approval kind is no longer "E"
}
