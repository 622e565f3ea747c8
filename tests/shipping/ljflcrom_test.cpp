// The manifest search offscreen on fixture manifests: an existing key taken without a window,
// the checks in their order, each filter alone and combined (typed texts bound, never pasted),
// the question before a search with nothing ticked, the filters locked while a result shows,
// Cancel and Esc, and the filters kept between uses.
#include "foundation/ljufnger_dialeto.h"
#include "lookups/ljdlcpar.h"
#include "lookups/ljflcpar.h"
#include "lookups/ljlocalizadores.h"
#include "lookups/localizador_teste.h"
#include "platform/answerer.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/widgets/dbgrid.h"
#include "platform/widgets/maskedit.h"
#include "shell/ljddomin.h"
#include "shipping/ljdlcrom.h"
#include "shipping/ljflcrom.h"
#include "shipping/romaneio_teste.h"
#include "platform/data/databasewait.h"
#include "platform/widgets/waitnotice.h"
#include "support/answerer_script.h"
#include "support/loopbackproxy.h"
#include "support/screenshot.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCursor>
#include <QDate>
#include <QDateEdit>
#include <QDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QObject>
#include <QPushButton>
#include <QScopeGuard>
#include <QStatusBar>
#include <QString>
#include <QStringList>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>
#include <functional>

using namespace Qt::StringLiterals;

// Drives the manifest search dialog through its own widgets against a fixture database and
// compares the rows, messages and enabled states that come back. One database serves the whole
// suite, while SetUp builds new forms and data modules for each test. The usual path is Prepara to
// fill the lists, Limpa and the small setters to state the filters, Pesquisar to search, then
// Achados for the rows and respostas for the messages. A handler given to AoMostrar plays the user
// while a dialog is open, so it must be installed before the call that opens it. TearDown restores
// the program-wide settings, but a test that adds rows or reroutes the connection must undo that
// itself.
class AchaRomaneioTest : public LocalizadorTeste<TfrmAchaRomaneio> {
protected:
    static void SetUpTestSuite()
    {
        suite = SuiteRomaneios(u"acha_romaneio"_s);
    }
    void SetUp() override
    {
        soForm = true;
        // These two settings are global to the program, not to the fixture: TearDown sets the bank
        // type back to 0 and empties the lookup table again, so a stub installed by one test does
        // not reach the next.
        DefineTipoBanco(1);
        LocalizadoresPrograma() = Localizadores{};
        dmPar = new TdmAchaPar(suite->Db());
        par = new TfrmAchaPar;
        dm = new TdmAchaRomaneio(suite->Geral());
        form = new TfrmAchaRomaneio;
    }
    void TearDown() override
    {
        // The runner goes first, before the forms it could be handed are deleted. The objects then
        // go in the reverse order of their creation, each form before the data module made ahead
        // of it.
        SetModalRunner(nullptr);
        LocalizadoresPrograma() = Localizadores{};
        delete form;
        delete dm;
        delete par;
        delete dmPar;
        DefineTipoBanco(0);
    }

    // The manifests of the result ("branch/number", trimmed), in the result's order.
    QStringList Achados() const
    {
        // An inactive query gives an empty list, the same as a search that found nothing, so
        // callers tell the two apart by the messages or by Active(). The walk leaves the query at
        // its end: anything that depends on the current row must be read before this call or after
        // a new First().
        QStringList chaves;
        Query *q = dm->qu_DinAchaRom;
        if (!q->Active())
            return chaves;
        for (q->First(); !q->Eof(); q->Next())
            chaves << q->FieldByName(u"CODFIL"_s).AsString() + u'/' + q->FieldByName(u"SEQUEN"_s).AsString().trimmed();
        return chaves;
    }
    void Marca(const char *caixa, bool on = true) { W<QCheckBox>(caixa)->setChecked(on); }
    void Escolhe(const char *combo, const QString &valor) { DefineValorComboDominio(W<QComboBox>(combo), valor); }
    // Gives null when the named box is not a MaskEdit. Callers use the result directly, so the
    // name must belong to a masked box.
    MaskEdit *Mascara(const char *nome) const { return dynamic_cast<MaskEdit *>(W<QLineEdit>(nome)); }
    void Data(const char *caixa, const QDate &data) { W<QDateEdit>(caixa)->setDate(data); }
    // Leaves exactly the given rows ticked, counted from zero: {0, 2} ticks the first and third,
    // and an empty list unticks them all. The rows must exist, since item() gives null past the
    // end.
    void Situacoes(std::initializer_list<int> linhas)
    {
        auto *lista = W<QListWidget>("lb_Situacao");
        for (int i = 0; i < lista->count(); ++i)
            lista->item(i)->setCheckState(Qt::Unchecked);
        for (int i : linhas)
            lista->item(i)->setCheckState(Qt::Checked);
    }
    // Every filter off and empty.
    void Limpa()
    {
        // Cancel is enabled only while a result shows, and the filters are locked then, so the
        // result is dropped before the boxes are reset.
        if (form->btCancelar()->isEnabled())
            form->Cancelar();
        for (QCheckBox *c : form->findChildren<QCheckBox *>())
            c->setChecked(false);
        // findChildren goes through all levels, so it also reaches the line edits inside other
        // widgets, such as the editor of a QDateEdit. Masked boxes are emptied through DefineTexto
        // instead of clear().
        for (QLineEdit *e : form->findChildren<QLineEdit *>()) {
            if (auto *m = dynamic_cast<MaskEdit *>(e))
                m->DefineTexto(QString());
            else
                e->clear();
        }
        for (QComboBox *c : form->findChildren<QComboBox *>())
            c->setCurrentIndex(-1);
        // The minimum date stands for a blank day here: after this reset the checks report a
        // missing start, and a blank end of the sale period is filled with today.
        for (QDateEdit *d : form->findChildren<QDateEdit *>())
            d->setDate(d->minimumDate());
        Situacoes({});
    }
    // Fills the lists as the dialog does when shown.
    void Prepara()
    {
        // The handler does nothing, so the dialog opens for the empty key, fills its lists and
        // ends without a choice. The counter goes back to zero afterwards so that this opening is
        // not counted by the test.
        AoMostrar([](QDialog &) {});
        QString f, s;
        form->LocalizaRomaneio(f, s);
        mostrado = 0;
    }

    ScriptedAnswerer respostas;
    TdmAchaPar *dmPar = nullptr;
    TfrmAchaPar *par = nullptr;
    TdmAchaRomaneio *dm = nullptr;
};

// An exact stored key returns true with no dialog. Anything else opens it, and since the handler
// chooses nothing, the call returns false and must leave both strings as they came.
TEST_F(AchaRomaneioTest, AnExistingKeyIsTakenWithoutTheDialog)
{
    AoMostrar([](QDialog &) {});
    struct Caso {
        const char *nota;
        QString codfil, sequen;
        bool direto;
    };
    // The stored number is right-aligned in ten characters, so "1" alone does not match although
    // manifest 1 exists. Number 1 under branch 002 fails too, because the key is the pair. The
    // quoted text must be compared as a plain value; if it were pasted into the SQL, its OR would
    // make the condition true.
    const Caso casos[] = {
        {"branch and number as stored", u"001"_s, u"         1"_s, true},
        {"another branch", u"002"_s, u"         3"_s, true},
        {"a number not padded", u"001"_s, u"1"_s, false},
        {"a number of another branch", u"002"_s, u"         1"_s, false},
        {"no branch", QString(), u"         1"_s, false},
        {"blank key", u"   "_s, u"          "_s, false},
        {"a quote in the number", u"001"_s, u"1' OR '1'='1"_s, false},
    };
    for (const Caso &c : casos) {
        mostrado = 0;
        QString f = c.codfil, s = c.sequen;
        EXPECT_EQ(form->LocalizaRomaneio(f, s), c.direto) << c.nota;
        EXPECT_EQ(mostrado, c.direto ? 0 : 1) << c.nota;
        EXPECT_EQ(f + s, c.codfil + c.sequen) << c.nota;   // unchanged either way
    }

    // in the dialog: OK takes the current row's key
    AoMostrar([this](QDialog &) {
        Marca("ck_Placas");
        W<QLineEdit>("ed_Placas")->setText(u"XYZ9876"_s);
        // F4 in a filter box runs the search and F12 in the grid accepts the current row, closing
        // the dialog. The accepted key comes back in its stored form, "001" followed by the number
        // padded to ten characters.
        QTest::keyClick(W<QLineEdit>("ed_Placas"), Qt::Key_F4);
        QTest::keyClick(form->Grade(), Qt::Key_F12);
    });
    QString f, s;
    ASSERT_TRUE(form->LocalizaRomaneio(f, s));
    EXPECT_EQ(f + s, u"001         2"_s);
}

// Each case must give a single error message, leave the query closed and keep the search button
// on. Comparing the whole list of messages also proves that the checks stop at the first failure.
TEST_F(AchaRomaneioTest, ChecksRefuseInTheirOrder)
{
    Prepara();
    struct Caso {
        const char *nota;
        std::function<void()> prepara;
        QString mensagem;
    };
    const Caso casos[] = {
        {"driver without branch and code", [&] { Marca("ck_Motorista"); },
         u"Preencha corretamente os dados do motorista!"_s},
        {"the driver comes before the plate", [&] { Marca("ck_Motorista"); Marca("ck_Placas"); },
         u"Preencha corretamente os dados do motorista!"_s},
        {"carrier without branch and code", [&] { Marca("ck_Transportadora"); },
         u"Preencha corretamente os dados da transportadora!"_s},
        {"a plate out of form", [&] { Marca("ck_Placas"); W<QLineEdit>("ed_Placas")->setText(u"AB1234"_s); },
         u"Placa fora do formato nacional: 3 letras e 4 dígitos"_s},
        {"an empty plate", [&] { Marca("ck_Placas"); }, u"Placa fora do formato nacional: 3 letras e 4 dígitos"_s},
        {"an empty observation", [&] { Marca("ck_Observacao"); W<QLineEdit>("ed_Observacao")->setText(u"  "_s); },
         u"Preencha o campo de observação."_s},
        {"no user", [&] { Marca("ck_Usuario"); }, u"Selecione um usuário."_s},
        {"updated without a start", [&] { Marca("ck_Atualizado"); },
         u"Selecione a data inicial para o campo atualizado!"_s},
        {"updated backwards",
         [&] {
             Marca("ck_Atualizado");
             // The start is one day after the end, the smallest reversed range, so a comparison
             // that is off by a day would let it through.
             Data("dt_AtuIni", QDate(2026, 2, 10));
             Data("dt_AtuFim", QDate(2026, 2, 9));
         },
         u"Data inicial do campo atualizado não pode ser maior que a final!"_s},
        {"created without a start", [&] { Marca("ck_Criado"); }, u"Selecione a data inicial do campo criado!"_s},
        {"created backwards",
         [&] {
             Marca("ck_Criado");
             Data("dt_CriIni", QDate(2026, 2, 10));
             Data("dt_CriFim", QDate(2026, 2, 9));
         },
         u"Data inicial do campo criado não pode ser maior que a final!"_s},
        {"an empty line observation", [&] { Marca("ck_ObsItem"); }, u"Preencha o campo de observação do ítem."_s},
        {"no situation", [&] { Marca("ck_Situacao"); }, u"Selecione ao menos uma situação."_s},
        {"customer without branch and code", [&] { Marca("ck_Cliente"); },
         u"Preencha corretamente os dados do cliente!"_s},
        {"sale day without a start", [&] { Marca("ck_DataVenda"); }, u"Selecione a data inicial do campo venda!"_s},
        {"sale day backwards",
         [&] {
             Marca("ck_DataVenda");
             Data("dt_VenIni", QDate(2026, 2, 10));
             Data("dt_VenFim", QDate(2026, 2, 9));
         },
         u"Data inicial do campo venda não pode ser maior que a final!"_s},
        {"product without branch and reference", [&] { Marca("ck_Produto"); },
         u"Preencha corretamente os dados do produto."_s},
        {"the first page's checks come before the second's",
         [&] {
             // The product is ticked first, yet the message is about the created date: the order
             // comes from the checks, not from the order of ticking.
             Marca("ck_Produto");
             Marca("ck_Criado");
         },
         u"Selecione a data inicial do campo criado!"_s},
    };
    for (const Caso &c : casos) {
        // Without this reset, the ticks of earlier cases would stay on and their messages could
        // come ahead of the one expected here.
        Limpa();
        c.prepara();
        respostas.Clear();
        form->Pesquisar();
        EXPECT_EQ(respostas.Texts(), QStringList{c.mensagem}) << c.nota;
        // The mask 0xF0 keeps only the icon bits of the message box flags, so the buttons do not
        // matter to the comparison. value(0) gives a default entry when nothing was shown, which
        // fails the check instead of reading past the end.
        EXPECT_EQ(respostas.Shown().value(0).flags & 0xF0, mb::ICONERROR) << c.nota;
        EXPECT_FALSE(dm->qu_DinAchaRom->Active()) << c.nota;
        EXPECT_TRUE(form->btPesquisar()->isEnabled()) << c.nota;
    }
}

// Runs each case from cleared filters and compares the exact list of manifests, so both a missing
// row and an extra one fail. A case that expects no rows must produce the message that nothing
// matched.
TEST_F(AchaRomaneioTest, EachFilterAloneAndCombined)
{
    Prepara();
    // the grade lookup of the product box: a reference it knows is taken as it is
    LocalizadoresPrograma().LocalizaGrade = [](QString &ref, bool) {
        // Spaces around the reference are ignored but case is not, and ref is left as it came. Any
        // other reference, such as NADA, counts as unknown.
        return ref.trimmed() == u"BON300"_s || ref.trimmed() == u"CAM100-BR-G"_s;
    };
    const QDate hoje = QDate::currentDate();
    struct Caso {
        const char *nota;
        std::function<void()> prepara;
        QStringList achados;
    };
    // With no condition the fixture yields 001/1, 001/2, 001/4 and 002/3, and the expected lists
    // keep that order of branch, then number. The driver case with only a branch shows this: it
    // passes the check that refuses both fields empty, but adds no condition, so all four return.
    // Partner codes are typed both bare ("205") and padded ("   204"), and both must match.
    const Caso casos[] = {
        {"driver", [&] { Marca("ck_Motorista"); Escolhe("cb_FilMot", u"001"_s); W<QLineEdit>("ed_CodMot")->setText(u"205"_s); },
         {u"001/1"_s, u"001/4"_s}},
        {"driver with a branch and no code: no condition",
         [&] { Marca("ck_Motorista"); Escolhe("cb_FilMot", u"002"_s); },
         {u"001/1"_s, u"001/2"_s, u"001/4"_s, u"002/3"_s}},
        {"carrier", [&] { Marca("ck_Transportadora"); Escolhe("cb_FilTra", u"001"_s); W<QLineEdit>("ed_CodTra")->setText(u"   204"_s); },
         {u"001/1"_s, u"002/3"_s}},
        {"plate", [&] { Marca("ck_Placas"); W<QLineEdit>("ed_Placas")->setText(u"XYZ9876"_s); }, {u"001/2"_s}},
        {"observation with an apostrophe",
         [&] { Marca("ck_Observacao"); W<QLineEdit>("ed_Observacao")->setText(u"d'avila"_s); }, {u"001/1"_s}},
        {"user by nickname",
         [&] { Marca("ck_Usuario"); Escolhe("cb_FilUsu", u"001"_s); Escolhe("cb_ApeUsu", u"VENDEDOR"_s); },
         {u"001/2"_s, u"001/4"_s}},
        {"created",
         [&] { Marca("ck_Criado"); Data("dt_CriIni", QDate(2026, 2, 14)); Data("dt_CriFim", QDate(2026, 2, 21)); },
         {u"001/2"_s, u"002/3"_s}},
        {"updated, the end left blank", [&] { Marca("ck_Atualizado"); Data("dt_AtuIni", QDate(2026, 2, 16)); },
         {u"001/2"_s}},
        {"sale branch", [&] { Marca("ck_Venda"); Escolhe("cb_FilVen", u"002"_s); }, {u"001/2"_s}},
        {"an eight-digit note number by its first six",
         [&] { Marca("ck_Venda"); Mascara("ed_NumVen")->DefineTexto(u"12345678"_s); }, {u"001/2"_s}},
        {"series, ECF and number",
         [&] {
             // The three fields narrow the same sale together, and the search may still return
             // more than one manifest. The masked boxes are filled through DefineTexto, the others
             // through setText.
             Marca("ck_Venda");
             W<QLineEdit>("ed_SerVen")->setText(u"1"_s);
             Mascara("ed_EcfVen")->DefineTexto(u"001"_s);
             Mascara("ed_NumVen")->DefineTexto(u"5002"_s);
         },
         {u"001/1"_s, u"001/2"_s}},
        {"line observation with an apostrophe",
         [&] { Marca("ck_ObsItem"); W<QLineEdit>("ed_ObsItem")->setText(u"D'AGUA"_s); }, {u"001/1"_s}},
        {"line observation: a typed underscore is no wildcard",
         [&] { Marca("ck_ObsItem"); W<QLineEdit>("ed_ObsItem")->setText(u"D_AGUA"_s); }, {}},
        {"open lines, never marked ones included", [&] { Marca("ck_Situacao"); Situacoes({0}); },
         {u"001/1"_s, u"001/2"_s}},
        {"delivered lines", [&] { Marca("ck_Situacao"); Situacoes({1}); }, {u"001/1"_s, u"002/3"_s}},
        {"cancelled lines", [&] { Marca("ck_Situacao"); Situacoes({2}); }, {u"001/2"_s, u"001/4"_s}},
        {"open or cancelled", [&] { Marca("ck_Situacao"); Situacoes({0, 2}); },
         {u"001/1"_s, u"001/2"_s, u"001/4"_s}},
        {"customer", [&] { Marca("ck_Cliente"); Escolhe("cb_FilCli", u"001"_s); W<QLineEdit>("ed_CodCli")->setText(u"101"_s); },
         {u"001/2"_s}},
        {"sale day", [&] { Marca("ck_DataVenda"); Data("dt_VenIni", QDate(2026, 2, 19)); Data("dt_VenFim", QDate(2026, 2, 21)); },
         {u"001/4"_s, u"002/3"_s}},
        {"product of a grade item", [&] { Marca("ck_Produto"); W<QLineEdit>("ed_RefPro")->setText(u"BON300"_s); },
         {u"001/2"_s}},
        {"another grade item of the same product finds every grade item's sales",
         [&] { Marca("ck_Produto"); W<QLineEdit>("ed_RefPro")->setText(u"CAM100-BR-G"_s); },
         {u"001/1"_s, u"001/4"_s, u"002/3"_s}},
        {"a reference no grade item has", [&] { Marca("ck_Produto"); W<QLineEdit>("ed_RefPro")->setText(u"NADA"_s); },
         {}},
        {"driver and delivered lines",
         [&] {
             // Filters combine with AND: the driver alone gives 001/1 and 001/4, delivered lines
             // alone give 001/1 and 002/3, so only 001/1 is left.
             Marca("ck_Motorista");
             Escolhe("cb_FilMot", u"001"_s);
             W<QLineEdit>("ed_CodMot")->setText(u"   205"_s);
             Marca("ck_Situacao");
             Situacoes({1});
         },
         {u"001/1"_s}},
        {"carrier and sale day to today",
         [&] {
             // The carrier alone gives 001/1 and 002/3, and the start of 19 February drops 001/1.
             // The end is left blank on purpose, for the check on today's date after the loop.
             Marca("ck_Transportadora");
             Escolhe("cb_FilTra", u"001"_s);
             W<QLineEdit>("ed_CodTra")->setText(u"204"_s);
             Marca("ck_DataVenda");
             Data("dt_VenIni", QDate(2026, 2, 19));
         },
         {u"002/3"_s}},
    };
    for (const Caso &c : casos) {
        Limpa();
        c.prepara();
        respostas.Clear();
        form->Pesquisar();
        // a fresh result offers its first row
        const QString escolhido = form->FilialEscolhida() + u'/' + form->NumeroEscolhido().trimmed();
        // The chosen key was read before this line because Achados moves the query to its end.
        EXPECT_EQ(Achados(), c.achados) << c.nota;
        if (c.achados.isEmpty()) {
            EXPECT_EQ(respostas.Texts(), QStringList{u"Nenhum registro satisfaz a condição"_s}) << c.nota;
            // A search that finds nothing must not lock the dialog as a result does: the grid
            // stays off and the search button stays on, so the user can change the filters and try
            // again.
            EXPECT_FALSE(form->Grade()->isEnabled()) << c.nota;
            EXPECT_TRUE(form->btPesquisar()->isEnabled()) << c.nota;
        } else {
            EXPECT_TRUE(respostas.Texts().isEmpty()) << c.nota << respostas.Texts().join(u" | "_s).toStdString();
            EXPECT_EQ(escolhido, c.achados.first()) << c.nota;
        }
    }
    // Reads what the last case of the list left in the box, since no Limpa has run in between.
    // That case must stay last, or another one with a blank sale end must take its place.
    EXPECT_EQ(W<QDateEdit>("dt_VenFim")->date(), hoje);   // a blank end became today

    // the product box's lookup puts the chosen reference in the box and its branch beside it
    Limpa();
    Marca("ck_Produto");
    // setText does not emit editingFinished, so the signal is sent by hand to start the lookup.
    // The stub does not change the reference, so the upper case expected below has to come from
    // the code under test.
    W<QLineEdit>("ed_RefPro")->setText(u"bon300"_s);
    Q_EMIT W<QLineEdit>("ed_RefPro")->editingFinished();
    EXPECT_EQ(W<QLineEdit>("ed_RefPro")->text(), u"BON300"_s);
    EXPECT_EQ(ValorComboDominio(W<QComboBox>("cb_FilPro")), u"001"_s);
    EXPECT_EQ(dm->qu_Grade->FieldByName(u"CODMAT"_s).AsString(), u"    3"_s);
}

// Covers the two ways to fill a partner: typing a code and leaving the box, which pads "205" to "
// 205" and shows the name, and choosing from the partner dialog, which also sets the branch.
TEST_F(AchaRomaneioTest, PartnerBoxesLookUpAndShowTheName)
{
    Prepara();
    Marca("ck_Motorista");
    Escolhe("cb_FilMot", u"001"_s);
    W<QLineEdit>("ed_CodMot")->setText(u"205"_s);
    Q_EMIT W<QLineEdit>("ed_CodMot")->editingFinished();
    EXPECT_EQ(W<QLineEdit>("ed_CodMot")->text(), u"   205"_s);
    EXPECT_EQ(W<QLineEdit>("ed_NomMot")->text(), u"CARLOS MOTORISTA"_s);
    // the customer through the dialog
    soForm = false;
    AoMostrar([this](QDialog &d) {
        // The handler may be given a dialog other than the partner one, and the keys below are
        // meant only for par.
        if (&d != par)
            return;
        d.findChild<QLineEdit *>(u"edNomeInicia"_s)->setText(u"CONFEC"_s);
        QTest::keyClick(d.findChild<QLineEdit *>(u"edNomeInicia"_s), Qt::Key_F4);
        QTest::keyClick(par->Grade(), Qt::Key_F12);
    });
    Marca("ck_Cliente");
    // The partner dialog opens, is driven by the handler and closes within this click, so the
    // boxes can be checked right after it.
    W<QToolButton>("bt_Cli")->click();
    EXPECT_EQ(ValorComboDominio(W<QComboBox>("cb_FilCli")) + W<QLineEdit>("ed_CodCli")->text(), u"001   101"_s);
    EXPECT_EQ(W<QLineEdit>("ed_NomCli")->text(), u"CONFECÇÕES ARAPUÃ LTDA"_s);
}

TEST_F(AchaRomaneioTest, NothingTickedAsksBeforeListingEveryManifest)
{
    Prepara();
    Limpa();
    // The answer is queued before the search because Pesquisar asks its question and waits for the
    // reply inside the call. Answering no must leave the query closed.
    respostas.Queue(mb::IDNO);
    form->Pesquisar();
    EXPECT_EQ(respostas.Texts(), QStringList{u"Essa pesquisa fará uma busca demorada. Deseja continuar?"_s});
    EXPECT_EQ(respostas.Shown().value(0).caption, u"Aviso"_s);
    EXPECT_FALSE(dm->qu_DinAchaRom->Active());
    respostas.Clear();
    respostas.Queue(mb::IDYES);
    form->Pesquisar();
    EXPECT_EQ(Achados(), (QStringList{u"001/1"_s, u"001/2"_s, u"001/4"_s, u"002/3"_s}));
    // the observation shows as text, the freight with two decimals
    Query *q = dm->qu_DinAchaRom;
    // Achados left the query past the last row, so it goes back to 001/1 before the fields are
    // read.
    q->First();
    EXPECT_EQ(q->FieldByName(u"TXTOBS"_s).AsString().trimmed(), u"ENTREGA NA RUA D'AVILA"_s);
    EXPECT_EQ(q->FieldByName(u"VLRFRE"_s).DisplayText(), u"150,50"_s);
    SalvaTela(form, u"frmAchaRomaneio"_s);
}

// The first use searches, cancels the result with one Esc and leaves with a second. The second use
// must find the same tick and text still there, which works because both run on the same form
// object.
TEST_F(AchaRomaneioTest, FiltersLockWhileAResultShowsAndStayBetweenUses)
{
    Prepara();
    Limpa();
    AoMostrar([this](QDialog &) {
        Marca("ck_Placas");
        W<QLineEdit>("ed_Placas")->setText(u"ABC1234"_s);
        QTest::keyClick(W<QLineEdit>("ed_Placas"), Qt::Key_F4);
        // ASSERT_EQ returns only from this lambda, not from the test, so a failure here skips the
        // remaining steps of the handler while LocalizaRomaneio goes on.
        ASSERT_EQ(Achados(), QStringList{u"001/1"_s});
        // locked: ticks and pages off, OK and Cancel on, search off
        for (QCheckBox *c : form->findChildren<QCheckBox *>())
            EXPECT_FALSE(c->isEnabled()) << c->objectName().toStdString();
        // Disabling the tab widget also disables every box on its pages, whatever each one's own
        // state.
        EXPECT_FALSE(form->findChild<QTabWidget *>()->isEnabled());
        EXPECT_FALSE(form->btPesquisar()->isEnabled());
        EXPECT_TRUE(form->btOK()->isEnabled());
        EXPECT_TRUE(form->btCancelar()->isEnabled());
        // Esc cancels the result first: the ticked group's boxes come back, the others stay off
        QTest::keyClick(form->Grade(), Qt::Key_Escape);
        EXPECT_FALSE(dm->qu_DinAchaRom->Active());
        EXPECT_TRUE(W<QCheckBox>("ck_Motorista")->isEnabled());
        EXPECT_TRUE(W<QLineEdit>("ed_Placas")->isEnabled());
        // Unlocking must not simply enable everything: the driver's code box stays off because its
        // group is not ticked, while the plate box, whose tick is on, comes back.
        EXPECT_FALSE(W<QLineEdit>("ed_CodMot")->isEnabled());
        EXPECT_TRUE(form->btPesquisar()->isEnabled());
        EXPECT_FALSE(form->btOK()->isEnabled());
        EXPECT_FALSE(form->btCancelar()->isEnabled());
        EXPECT_TRUE(form->isVisible());
        // a second Esc leaves the dialog
        QTest::keyClick(W<QLineEdit>("ed_Placas"), Qt::Key_Escape);
    });
    QString f, s;
    EXPECT_FALSE(form->LocalizaRomaneio(f, s));
    // Prepara set the counter back to zero, so the 1 is this opening alone. Leaving with Esc
    // returns false because no row was taken.
    EXPECT_EQ(mostrado, 1);

    // the next use finds the filters as they were
    AoMostrar([this](QDialog &) {
        EXPECT_TRUE(W<QCheckBox>("ck_Placas")->isChecked());
        EXPECT_EQ(W<QLineEdit>("ed_Placas")->text(), u"ABC1234"_s);
        // Only the filters survive between uses. The result was cancelled, so the search has to
        // run again before Return in the grid can take its row.
        form->Pesquisar();
        QTest::keyClick(form->Grade(), Qt::Key_Return);
    });
    ASSERT_TRUE(form->LocalizaRomaneio(f, s));
    EXPECT_EQ(f + s, u"001         1"_s);
}

// The search must match the visible text whether the note is stored rich or plain, and must treat
// typed wildcard characters literally. The seven extra manifests, 90 to 96, are removed at the
// end.
TEST_F(AchaRomaneioTest, TheObservationIsSearchedInTheWordsTheUserSees)
{
    // rich texts with their accents written as the rich-text editor writes them, and a plain one
    suite->Exec(uR"(INSERT INTO tt_rom (codfil, sequen, observ, datope) VALUES
        ('001', '        90', '{\rtf1\ansi\ansicpg1252\deff0{\fonttbl{\f0\fnil Arial;}}\f0\fs20 Entregar pela manh\''e3'
                              || ' no port\''e3o dos fundos\par}', '2026-03-01 08:00:00'),
        ('001', '        91', '{\rtf1\ansi\uc1 ENTREGA PELA MANH\u195?\par}', '2026-03-02 08:00:00'),
        ('001', '        92', 'PORTÃO AZUL', '2026-03-03 08:00:00'),
        ('001', '        93', 'COBRAR 10% NA ENTREGA', '2026-03-04 08:00:00'),
        ('001', '        94', 'COBRAR 10 REAIS NA ENTREGA', '2026-03-05 08:00:00'),
        ('001', '        95', 'PORTA_2 LATERAL', '2026-03-06 08:00:00'),
        ('001', '        96', 'PORTAO2 LATERAL', '2026-03-07 08:00:00'))"_s);
    Prepara();
    // typed as the user types, one key after the other; the box keeps upper case
    const auto digita = [&](const QString &texto) {
        // Sending each character as a key event runs the box's own input handling, which setText
        // would bypass. The key is Key_unknown because the text argument carries the character,
        // accents included.
        auto *e = W<QLineEdit>("ed_Observacao");
        e->clear();
        for (const QChar c : texto)
            QTest::sendKeyEvent(QTest::Click, e, Qt::Key_unknown, QString(c), Qt::NoModifier);
    };
    struct Caso {
        const char *nota;
        QString digitado;
        QStringList achados;
    };
    const Caso casos[] = {
        {"an accent the rich text writes as a code", u"manhã"_s, {u"001/90"_s, u"001/91"_s}},
        {"rich and plain texts alike", u"Portão"_s, {u"001/90"_s, u"001/92"_s}},
        {"two words of one text", u"PORTÃO DOS"_s, {u"001/90"_s}},
        {"the rich text's own codes are not words", u"fonttbl"_s, {}},
        {"a typed percent sign is that sign", u"10%"_s, {u"001/93"_s}},
        {"a typed underscore is that character", u"porta_2"_s, {u"001/95"_s}},
    };
    for (const Caso &c : casos) {
        Limpa();
        Marca("ck_Observacao");
        digita(c.digitado);
        EXPECT_EQ(W<QLineEdit>("ed_Observacao")->text(), c.digitado.toUpper()) << c.nota;
        respostas.Clear();
        form->Pesquisar();
        EXPECT_EQ(Achados(), c.achados) << c.nota;
        if (c.achados.isEmpty())
            EXPECT_EQ(respostas.Texts(), QStringList{u"Nenhum registro satisfaz a condição"_s}) << c.nota;
    }
    Limpa();
    // The database is shared by the suite, so rows left behind would turn up in tests that expect
    // only the four fixture manifests, such as the one that lists them all.
    suite->Exec(u"DELETE FROM tt_rom WHERE sequen IN ('        90', '        91', '        92', '        93', "
                "'        94', '        95', '        96')"_s);
}

// A server that answers nothing: the search waits up to its limit and ends with the lost-connection
// message; from the first second on the wait cursor shows, and the seconds waited on the main
// window's status line, both gone when the wait ends.
TEST_F(AchaRomaneioTest, ASearchWaitingOnASilentServerShowsThatItWaits)
{
    using Mode = testdb::LoopbackProxy::Mode;
    QMainWindow principal;
    principal.setStatusBar(new QStatusBar);
    principal.show();
    QStringList vistos;
    // The cursor is read at the moment the message changes, so each entry records whether the wait
    // cursor was already up when its text appeared.
    QObject::connect(principal.statusBar(), &QStatusBar::messageChanged, &principal, [&](const QString &texto) {
        const QCursor *cursor = QApplication::overrideCursor();
        vistos << texto + (cursor && cursor->shape() == Qt::WaitCursor ? u" [ampulheta]"_s : QString());
    });
    // as the program starts
    SetDatabaseWaitNotice(ShowDatabaseWait);
    testdb::LoopbackProxy proxy(testdb::cluster().port);
    ConnectionParams p = proxy.Params(testdb::params(suite->Name()));
    // With a limit of 2.5 seconds the notice has time for 1 s and 2 s but not for 3 s. The
    // clearing of the status line adds one more entry, which is why at least three are expected.
    p.statementTimeoutMs = 2500;
    Connection &geral = suite->Geral();
    // The connection object is closed and reopened in place, through the proxy, because the data
    // module was built on this same object and must keep using it.
    geral.Close();
    geral.Open(p);
    // Runs on every way out, a failed ASSERT included, so later tests get a direct connection
    // again. The proxy forwards again before Close, which might otherwise have to talk through a
    // frozen line. Being declared after the proxy, the guard runs while the proxy still exists.
    const auto direta = qScopeGuard([&] {
        SetDatabaseWaitNotice(nullptr);
        proxy.SetMode(Mode::Forward);
        geral.Close();
        geral.Open(testdb::params(suite->Name()));
    });
    Prepara();
    Marca("ck_Observacao");
    W<QLineEdit>("ed_Observacao")->setText(u"FRAGIL"_s);
    // Frozen only now, because Prepara needs answers from the server to fill the lists.
    proxy.SetMode(Mode::Freeze);
    QString mensagem;
    try {
        form->Pesquisar();
    } catch (const Exception &e) {
        // If the search ends without throwing, the text stays empty and the comparison below
        // fails, so a missing exception is noticed too.
        mensagem = e.Message();
    }
    EXPECT_EQ(mensagem, kConnectionLostMessage);
    // Stops here when there are too few entries, since at() and last() below need them to exist.
    ASSERT_GE(vistos.size(), 3) << vistos.join(u'|').toStdString();
    EXPECT_EQ(vistos.at(0), u"Aguardando a resposta do banco de dados… 1 s [ampulheta]"_s);
    EXPECT_EQ(vistos.at(1), u"Aguardando a resposta do banco de dados… 2 s [ampulheta]"_s);
    EXPECT_EQ(vistos.last(), QString());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}
