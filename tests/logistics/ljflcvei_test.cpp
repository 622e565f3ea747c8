// The vehicle search driven as the load distribution and a user work it, offscreen: which
// vehicles each criterion finds, the two orders, the checks, the search and result states,
// the ticks returned in grid order, an empty selection, Esc, and the carrier typed by code.
#include "logistica_teste.h"

#include "logistics/ljdlcvei.h"
#include "logistics/ljflcvei.h"
#include "lookups/ljdlcpar.h"
#include "lookups/ljflcpar.h"
#include "lookups/localizador_teste.h"
#include "platform/widgets/dbgrid.h"
#include "shell/ljddomin.h"
#include "support/screenshot.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QModelIndex>
#include <QPushButton>
#include <QString>
#include <QStringList>
#include <QTest>
#include <QWidget>
#include <functional>

using namespace Qt::StringLiterals;

// Works the vehicle search through its own widgets and handlers and checks the result query, the
// recorded messages and the plates it returns. A new data module and form are made for each test,
// on a store database shared by the suite. SelecionaVeiculos shows the form; the callback given to
// AoMostrar then plays the user, and the default one from SetUp does nothing, so that show ends as
// cancelled and the test may go on calling handlers directly. Marca, Digita, Ordem and Tica act on
// the form, while Placas reads the rows found.
class LocalizaVeiculoTest : public LocalizadorTeste<TfrmLocalizaVeiculo> {
protected:
    // Runs once for the suite, so the tests share the store's rows and the plate lists expected
    // below hold only while no test changes them.
    static void SetUpTestSuite() { suite = logistica::NovaLoja(u"logistica_veiculos"_s); }
    void SetUp() override
    {
        dm = new TdmLocalizaVeiculo;
        form = new TfrmLocalizaVeiculo;
        // Tica clicks at a cell's place in the viewport, so the grid needs room to show the tick
        // column and the rows.
        form->resize(1100, 520);
        soForm = true;
        // a show without an answer of the test is cancelled (it fills the carrier's branches)
        AoMostrar([](QDialog &) {});
    }
    void TearDown() override
    {
        // The form goes before the data module, the reverse of their creation, because its grid
        // works on the module's query.
        delete form;
        delete dm;
        // The callback captures objects of this test, so it must not outlive them.
        SetModalRunner(nullptr);
    }

    // Clicks only when the state differs, so asking twice for the same state changes nothing. A
    // click emits the clicked signal as a user's would, which setChecked does not.
    void Marca(const char *caixa, bool marcada = true)
    {
        auto *c = W<QCheckBox>(caixa);
        if (c->isChecked() != marcada)
            c->click();
    }
    // The text goes in key by key after the old one is cleared, so the input's own key handling
    // runs, as it would not with setText.
    void Digita(const char *edicao, const QString &texto)
    {
        auto *e = W<QLineEdit>(edicao);
        e->clear();
        QTest::keyClicks(e, texto);
    }
    void Ordem(const QString &texto) { W<QComboBox>("cb_Ordem")->setCurrentText(texto); }
    // Gives an empty list for a closed query as well as for one without rows. The walk moves the
    // current row, so it ends by going back to the first.
    QStringList Placas() const
    {
        QStringList placas;
        Query &q = *dmLocalizaVeiculo->qr_Vei;
        if (!q.Active())
            return placas;
        for (q.First(); !q.Eof(); q.Next())
            placas << q.FieldByName(u"PLACAS"_s).AsString();
        q.First();
        return placas;
    }
    // Ticks the rows of those plates with a click on their tick cell.
    void Tica(const QStringList &placas)
    {
        DBGrid *grade = W<DBGrid>("gd_Vei");
        Query &q = *dmLocalizaVeiculo->qr_Vei;
        for (const QString &placa : placas) {
            // Locate makes the row current, and CurrentLine then gives its line in the grid. A
            // failed ASSERT leaves only this helper, not the test that called it.
            ASSERT_TRUE(q.Locate(u"PLACAS"_s, placa));
            const QModelIndex celula = grade->model()->index(grade->CurrentLine(), grade->ColumnIndex(u"virtual"_s));
            QTest::mouseClick(grade->viewport(), Qt::LeftButton, {}, grade->visualRect(celula).center());
        }
    }

    logistica::Estacao estacao;
    ScriptedAnswerer respostas;
    TdmLocalizaVeiculo *dm = nullptr;
};

TEST_F(LocalizaVeiculoTest, EachCriterionFindsActiveVehiclesWithTypeAndColour)
{
    struct Caso {
        const char *oque;
        std::function<void()> criterios;
        QStringList placas;   // ordered by plate
    };
    const Caso casos[] = {
        // ABC8Y88 has no type row, ABD5F67 is not in use
        {"placa ABC: begins with ABC", [&] { Marca("ck_Placa"); Digita("ed_Placa", u"ABC"_s); },
         {u"ABC1D23"_s, u"ABC2E34"_s, u"ABC9Z99"_s}},
        {"placa typed in lower case", [&] { Marca("ck_Placa"); Digita("ed_Placa", u"abc2"_s); }, {u"ABC2E34"_s}},
        {"make VW: only the one in use with a type", [&] { Marca("ck_Marca"); Digita("ed_Marca", u"V"_s); }, {}},
        {"make MER", [&] { Marca("ck_Marca"); Digita("ed_Marca", u"MER"_s); }, {u"ABC1D23"_s}},
        {"model D", [&] { Marca("ck_Modelo"); Digita("ed_Modelo", u"D"_s); }, {u"ABC2E34"_s}},
        {"carrier 001/205",
         [&] {
             Marca("ck_Transportadora");
             DefineValorComboDominio(W<QComboBox>("cb_FilTransp"), u"001"_s);
             // The exit handler is not called here, so the code is set already padded to six
             // characters: three blanks and 205.
             W<QLineEdit>("cb_CodTransp")->setText(u"   205"_s);
         },
         {u"ABC1D23"_s, u"ABC2E34"_s, u"XYZ9K88"_s}},
        {"a quote typed into the plate is a character like any other",
         [&] { Marca("ck_Placa"); Digita("ed_Placa", u"A'B"_s); }, {}},
    };
    // One show, cancelled at once, is enough for all the cases; the handlers are then called on
    // the form without an open dialog.
    form->SelecionaVeiculos();
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.oque);
        // Criteria ticked by the case before would narrow this one, so all four are taken off
        // first.
        for (const char *caixa : {"ck_Placa", "ck_Transportadora", "ck_Marca", "ck_Modelo"})
            Marca(caixa, false);
        respostas.Clear();
        // The lists are compared position by position, so the order is fixed before each search.
        Ordem(u"Placa"_s);
        c.criterios();
        form->bt_PesquisarClick();
        EXPECT_EQ(Placas(), c.placas);
        // The result state is entered only with at least one vehicle; an empty search stays in the
        // search state and shows the message checked below.
        EXPECT_EQ(form->EmResultado(), !c.placas.isEmpty());
        if (c.placas.isEmpty())
            EXPECT_EQ(respostas.Texts(), QStringList{u"Nenhum veículo satisfaz a condição!"_s});
        form->bt_CancelarClick();
    }
    // typed texts never reach the statement
    Marca("ck_Placa");
    Digita("ed_Placa", u"A'B"_s);
    form->bt_PesquisarClick();
    // The plate is a criterion of this search, yet its text is absent from the statement, so the
    // quote in it cannot end a literal there.
    EXPECT_FALSE(form->TextoPesquisa().contains(u"A'B"_s));
}

TEST_F(LocalizaVeiculoTest, OrderedByCarrierTheOtherOwnersComeLast)
{
    form->SelecionaVeiculos();
    Marca("ck_Placa");
    Digita("ed_Placa", u"ABC"_s);
    Ordem(u"Transportadora"_s);
    form->bt_PesquisarClick();
    ASSERT_TRUE(form->EmResultado());
    Query &q = *dmLocalizaVeiculo->qr_Vei;
    QStringList transportadoras;
    // Each row becomes carrier, bar, state name, so a row with both empty reads as a single bar.
    for (q.First(); !q.Eof(); q.Next())
        transportadoras << q.FieldByName(u"NOMTRA"_s).AsString() + u"|"_s + q.FieldByName(u"NOMEST"_s).AsString();
    // the vehicle of a partner who is no carrier (and has no state) shows an empty carrier, last
    EXPECT_EQ(transportadoras, (QStringList{u"TRANSPORTES|SAO PAULO"_s, u"TRANSPORTES|SAO PAULO"_s, u"|"_s}));
    // Tells which vehicle is behind that last row, which the carrier texts alone do not show.
    EXPECT_EQ(Placas().last(), u"ABC9Z99"_s);
}

// The criteria are left blank in growing and shrinking sets to find the order of the checks: the
// carrier's comes before make and model, the plate's before the carrier's. Each list holds one
// message, so a failed check ends the search at once.
TEST_F(LocalizaVeiculoTest, ChecksStopAtTheFirstBlankCriterion)
{
    Marca("ck_Transportadora");
    Marca("ck_Marca");
    Marca("ck_Modelo");
    form->bt_PesquisarClick();
    EXPECT_EQ(respostas.Texts(), QStringList{u"Informe a transportadora!"_s});
    EXPECT_EQ(respostas.Shown().first().caption, u"Aviso"_s);
    EXPECT_FALSE(form->EmResultado());
    Marca("ck_Placa");
    respostas.Clear();
    form->bt_PesquisarClick();
    EXPECT_EQ(respostas.Texts(), QStringList{u"Informe a placa!"_s});
    Marca("ck_Placa", false);
    Marca("ck_Transportadora", false);
    // With the make filled in, its check passes and the blank model is the first to fail.
    Digita("ed_Marca", u"FORD"_s);
    respostas.Clear();
    form->bt_PesquisarClick();
    EXPECT_EQ(respostas.Texts(), QStringList{u"Informe o modelo!"_s});
}

TEST_F(LocalizaVeiculoTest, SearchAndResultStatesAndTheTicksReturnedInGridOrder)
{
    std::optional<QStringList> devolvidas;
    // This body runs later, inside SelecionaVeiculos. An ASSERT that fails in it leaves only the
    // callback, and the checks after the call still run.
    AoMostrar([&] {
        // search state: the criteria on, the result off; a tick paints its input
        EXPECT_TRUE(W<QWidget>("bt_Pesquisar")->isEnabled());
        EXPECT_FALSE(W<QWidget>("bt_Ok")->isEnabled());
        EXPECT_FALSE(W<QWidget>("bt_Cancelar")->isEnabled());
        EXPECT_FALSE(W<QWidget>("gd_Vei")->isEnabled());
        EXPECT_FALSE(W<QWidget>("ed_Placa")->isEnabled());
        Marca("ck_Placa");
        EXPECT_TRUE(W<QWidget>("ed_Placa")->isEnabled());
        Digita("ed_Placa", u"A"_s);
        Marca("ck_Placa", false);   // no criterion: every vehicle in use
        EXPECT_FALSE(W<QWidget>("ed_Placa")->isEnabled());
        // The text outlives its tick, and the search ignores it all the same: DEF4G56, which does
        // not begin with A, can be ticked further down.
        EXPECT_EQ(W<QLineEdit>("ed_Placa")->text(), u"A"_s);
        Ordem(u"Placa"_s);
        QTest::keyClick(W<QWidget>("cb_Ordem"), Qt::Key_F4);
        ASSERT_TRUE(form->EmResultado());
        EXPECT_FALSE(W<QWidget>("ed_Placa")->isEnabled());
        EXPECT_FALSE(W<QWidget>("ck_Placa")->isEnabled());
        EXPECT_TRUE(W<QWidget>("bt_Ok")->isEnabled());
        EXPECT_TRUE(W<QWidget>("bt_MarcaTodos")->isVisible());

        // OK without a tick: the warning, and the dialog stays
        QTest::keyClick(W<QWidget>("gd_Vei"), Qt::Key_F12);
        EXPECT_EQ(respostas.Texts(), QStringList{u"Nenhum item selecionado!"_s});
        EXPECT_TRUE(form->isVisible());
        // marks: all, none, inverted, then three ticked by hand
        form->MarcaTodos();
        // Inverting after marking all leaves no row ticked. A row missed by either step would turn
        // up among the plates returned.
        form->InverteSelecao();
        Tica({u"ABC9Z99"_s, u"ABC1D23"_s, u"DEF4G56"_s});
        SalvaTela(form, u"frmLocalizaVeiculo"_s);
        QTest::keyClick(W<QWidget>("gd_Vei"), Qt::Key_Return);
    });
    devolvidas = form->SelecionaVeiculos();
    ASSERT_TRUE(devolvidas.has_value());
    // Ticked as ABC9Z99, ABC1D23, DEF4G56, they come back in the order of the grid, here by plate.
    EXPECT_EQ(*devolvidas, (QStringList{u"ABC1D23"_s, u"ABC9Z99"_s, u"DEF4G56"_s}));
    // One show in all: the warning for an empty selection kept the same dialog open.
    EXPECT_EQ(mostrado, 1);
}

TEST_F(LocalizaVeiculoTest, EscInTheResultGoesBackToTheSearchAndASecondEscCloses)
{
    AoMostrar([&] {
        Marca("ck_Placa");
        Digita("ed_Placa", u"XYZ"_s);
        form->bt_PesquisarClick();
        ASSERT_TRUE(form->EmResultado());
        Tica({u"XYZ9K88"_s});
        QTest::keyClick(W<QWidget>("gd_Vei"), Qt::Key_Escape);
        EXPECT_FALSE(form->EmResultado());
        EXPECT_TRUE(form->isVisible());
        EXPECT_FALSE(dmLocalizaVeiculo->qr_Vei->Active());
        EXPECT_TRUE(W<QWidget>("ed_Placa")->isEnabled());   // the tick still holds its input
        QTest::keyClick(W<QWidget>("ed_Placa"), Qt::Key_Escape);
    });
    // No value means closed without a choice, although a plate had been ticked before the first
    // Esc.
    EXPECT_FALSE(form->SelecionaVeiculos().has_value());
    EXPECT_EQ(mostrado, 1);
}

TEST_F(LocalizaVeiculoTest, ACarrierCodeIsPaddedLookedUpAndNamed)
{
    // The exit handler opens the partner search for a code that is no carrier, so that form and
    // its data module must exist by then.
    auto *dmPar = new TdmAchaPar(suite->Db());
    auto *acha = new TfrmAchaPar;
    form->SelecionaVeiculos();
    Marca("ck_Transportadora");
    DefineValorComboDominio(W<QComboBox>("cb_FilTransp"), u"001"_s);
    W<QLineEdit>("cb_CodTransp")->setText(u"205"_s);
    // Setting the text moves no focus, so the exit handler is called by hand; it pads 205 to six
    // characters and then looks up the name.
    form->cb_CodTranspExit();
    EXPECT_EQ(W<QLineEdit>("cb_CodTransp")->text(), u"   205"_s);
    EXPECT_EQ(W<QLineEdit>("ed_RazTransp")->text(), u"TRANSPORTES"_s);
    // a code that is no carrier opens the partner search, which is cancelled: no name
    W<QLineEdit>("cb_CodTransp")->setText(u"101"_s);
    // The next dialog is the partner search and not this form, so the restriction to the form is
    // lifted before the callback is replaced.
    soForm = false;
    AoMostrar([](QDialog &d) { d.reject(); });
    form->cb_CodTranspExit();
    EXPECT_EQ(W<QLineEdit>("cb_CodTransp")->text(), u"   101"_s);
    // The name found for 205 is cleared, while the rejected code stays in its input, padded.
    EXPECT_EQ(W<QLineEdit>("ed_RazTransp")->text(), QString());
    delete acha;
    delete dmPar;
}
