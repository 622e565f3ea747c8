// The logistics filter driven as a user works it, offscreen: the text each criterion adds to
// the three filters and the summary, the checks gathered in one warning, the inputs
// normalised on leaving them, the document kind's groups, and Cancel.
#include "criterios_tela.h"
#include "logistica_teste.h"

#include "logistics/ljdfilog.h"
#include "logistics/ljffilog.h"
#include "lookups/ljdlcpar.h"
#include "lookups/ljflcpar.h"
#include "shell/ljddomin.h"
#include "support/screenshot.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QDateEdit>
#include <QDialog>
#include <QGroupBox>
#include <QLineEdit>
#include <QString>
#include <QStringList>
#include <QTabWidget>
#include <QTest>
#include <QWidget>
#include <functional>

using namespace Qt::StringLiterals;

class FiltroLogisticaTest : public ::testing::Test, protected logistica::CriteriosTela {
protected:
    static void SetUpTestSuite() { suite = logistica::NovaLoja(u"logistica_filtro"_s); }
    static void TearDownTestSuite()
    {
        delete suite;
        suite = nullptr;
    }
    // The data module is created before the form and outlives it, as TearDown deletes them in the
    // opposite order.
    void SetUp() override
    {
        dm = new TdmFiltroLogistica;
        form = new TfrmFiltroLogistica;
        // the lists of the first showing
        Mostra([] {}, false);
    }
    void TearDown() override
    {
        delete form;
        delete dm;
    }

    QWidget *Tela() const override { return form; }
    // The kind is found by its item data, not by its label. The change handler is called by hand
    // because setCurrentIndex() emits no change signal when the index is already the current one.
    void Tipo(const QString &tipo)
    {
        auto *c = W<QComboBox>("cb_Tip");
        c->setCurrentIndex(c->findData(tipo));
        form->cb_TipChange();
    }
    // Notes only, the note 1/001 of branch 001 with that number.
    void NotaFiscal(const QString &numero)
    {
        // The kind comes first: the NF group is disabled while both kinds are selected.
        Tipo(u"N"_s);
        Marca("ck_Doc");
        Escolhe("cb_FilDoc", u"001"_s);
        Digita("ed_SerDoc", u"1"_s);
        Digita("ed_EcfDoc", u"001"_s);
        Digita("ed_NumDoc", numero);
    }
    // The form keeps its ticks and codes from one showing to the next, so a test that needs a
    // blank form calls this first. The kind goes back to "A", both kinds, which adds no condition
    // by itself.
    void Limpa()
    {
        for (QCheckBox *c : form->findChildren<QCheckBox *>())
            c->setChecked(false);
        Tipo(u"A"_s);
    }
    // Shows the dialog: the test works it, then presses OK (or Cancel); the filter text.
    QString Mostra(const std::function<void()> &acao, bool ok = true)
    {
        // The runner takes the place of the blocking modal loop, and what it returns is the
        // dialog's result. The lambda captures acao and ok by reference, which holds because
        // SelecionaFiltros() is called before Mostra() returns.
        SetModalRunner([&](QDialog &d) {
            // The result is reset first, so an accepted result from an earlier showing cannot pass
            // for this one when the keys do not close the dialog.
            d.setResult(QDialog::Rejected);
            d.show();
            acao();
            if (ok)
                QTest::keyClick(W<QWidget>("bt_Ok"), Qt::Key_F12);
            else
                QTest::keyClick(W<QWidget>("pc_Filtros"), Qt::Key_Escape);
            // A refused OK leaves the dialog visible, so it is hidden here whatever the outcome.
            d.hide();
            return d.result();
        });
        // Starting from a non-empty text proves that an empty answer was written by the form and
        // not merely left untouched.
        QString filtro = u"lixo"_s;
        form->SelecionaFiltros(filtro);
        return filtro;
    }

    static DatabaseSuite *suite;
    logistica::Estacao estacao;
    // Keeps the messages the form shows, so a test can check that there were none, or read the
    // caption and text of one.
    ScriptedAnswerer respostas;
    TdmFiltroLogistica *dm = nullptr;
    TfrmFiltroLogistica *form = nullptr;
};
DatabaseSuite *FiltroLogisticaTest::suite = nullptr;

// The text has four parts, each closed by a semicolon: items, load, documents and summary. In "
// FILIVE IS NULL ; VISIVEL = 'T' ;; Somente Orçamentos ;" the documents part is the empty one
// between the two adjacent semicolons. The comparison is exact, so blanks and the order of the
// conditions count too.
TEST_F(FiltroLogisticaTest, EachCriterionWritesItsConditionAndSummary)
{
    struct Caso {
        const char *oque;
        std::function<void()> criterios;
        QString filtro;
    };
    const Caso casos[] = {
        {"nothing ticked, both kinds: no filter, as Cancel", [] {}, QString()},
        // the load part holds the visible-load condition whenever the item part is not empty
        {"DAVs only", [&] { Tipo(u"O"_s); }, u" FILIVE IS NULL ; VISIVEL = 'T' ;; Somente Orçamentos ;"_s},
        {"notes only", [&] { Tipo(u"N"_s); }, u" FILPED IS NULL ; VISIVEL = 'T' ;; Somente Notas ;"_s},
        {"DAV number padded with zeros",
         [&] {
             // The number is padded to eight digits in the filter and in the summary: 15 becomes
             // 00000015.
             Tipo(u"O"_s);
             Marca("ck_Orc");
             Escolhe("cb_FilOrc", u"001"_s);
             Digita("cb_CodOrc", u"15"_s);
         },
         u" FILIVE IS NULL AND FILPED = '001' AND TIPPED = 'O' AND NUMPED = '00000015' AND FILPED IS NOT NULL ;"
         u" VISIVEL = 'T' ;; Somente Orçamentos - Orçamento: 001-O/00000015 ;"_s},
        {"NF number 123 as three blanks and 123", [&] { NotaFiscal(u"123"_s); },
         u" FILPED IS NULL AND FILIVE = '001' AND CODSER = '1' AND NUMECF = '001' AND NUMNOT = '   123' AND FILIVE IS "
         u"NOT NULL ; VISIVEL = 'T' ;; Somente Notas - NF: 1/001-123 ;"_s},
        {"NF number of 7 digits as typed", [&] { NotaFiscal(u"1234567"_s); },
         u" FILPED IS NULL AND FILIVE = '001' AND CODSER = '1' AND NUMECF = '001' AND NUMNOT = '1234567' AND FILIVE IS "
         u"NOT NULL ; VISIVEL = 'T' ;; Somente Notas - NF: 1/001-1234567 ;"_s},
        {"city SAO: begins with",
         [&] {
             // The blanks typed around the name are dropped, and the asterisk is added to the
             // filter constant only, not to the summary.
             Marca("ck_Cidade");
             Digita("ed_Cidade", u" SAO "_s);
         },
         u" NOMCID = 'SAO*' ; VISIVEL = 'T' ;; Cidade: SAO ;"_s},
        {"a quote doubled inside its constant, a semicolon kept out of the filters",
         [&] {
             // Semicolons separate the parts of the result, so one inside a constant would shift
             // the parts after it. The summary still shows the text as typed.
             Marca("ck_Cidade");
             Digita("ed_Cidade", u"D'OE;STE"_s);
         },
         u" NOMCID = 'D''OESTE*' ; VISIVEL = 'T' ;; Cidade: D'OE;STE ;"_s},
        {"region unquoted, item state only and except",
         [&] {
             // The region is ticked first but comes out last in both filter and summary: the order
             // is the form's own, not that of the ticks. The filter takes the code 2, the summary
             // its label NORTE.
             Marca("ck_Regiao");
             Escolhe("cb_Regiao", u"2"_s);
             Marca("ck_flgivo");
             Escolhe("cb_flgivo", u"P"_s);
             Marca("ck_flgivo_exceto");
             Escolhe("cb_flgivo_exceto", u"D"_s);
         },
         u"   FLGEST = 'P'   AND   FLGEST <> 'D'   AND CODREG = 2 ; VISIVEL = 'T' ;;"
         u" Sit. dos itens: Separado - Exceto sit. itens: Devolver - Região: NORTE ;"_s},
        {"document value, period and weight: items and documents",
         [&] {
             // Value and period go to the items part, weight to the documents part. The period
             // uses strict comparisons one day outside each end, so 01/05 to 31/05 becomes after
             // 30/04 and before 01/06, with both typed days included.
             Marca("ck_ValDoc");
             Digita("ed_ValDocIni", u"10"_s);
             Digita("ed_ValDocFim", u"1500,5"_s);
             Marca("ck_Per");
             W<QDateEdit>("ed_PerIni")->setDate(QDate(2024, 5, 1));
             W<QDateEdit>("ed_PerFim")->setDate(QDate(2024, 5, 31));
             Marca("ck_PesDoc");
             Digita("ed_PesDocIni", u"0"_s);
             Digita("ed_PesDocFim", u"100,"_s);
         },
         u" VLRNOT >= '10,00' AND VLRNOT <= '1500,50' AND DATDOC > '30/04/2024' AND DATDOC < '01/06/2024' ;"
         u" VISIVEL = 'T' ; PESBRU >= '0,00' AND PESBRU <= '100,00' ; Valor doc.: de 10,00 até 1500,50 - Data doc.: de"
         u" 01/05/2024 até 31/05/2024 - Valor Peso doc.: de 0,00 até 100,00 ;"_s},
        {"load criteria only: no visible-load condition",
         [&] {
             // With the items part empty the text opens with a semicolon. The dates widen by a day
             // at each end, as for documents, but a load without DATOPE also matches. The plate is
             // turned to upper case.
             Marca("ck_FlgCar");
             W<QComboBox>("cb_FlgCar")->setCurrentIndex(1);
             Marca("ck_DatCri");
             W<QDateEdit>("cb_DatCriIni")->setDate(QDate(2024, 5, 1));
             W<QDateEdit>("cb_DatCriFim")->setDate(QDate(2024, 5, 2));
             Marca("ck_Placa");
             Digita("ed_Placa", u"abc1d23"_s);
         },
         u"; (DATOPE > '30/04/2024' OR DATOPE IS NULL) AND (DATOPE < '03/05/2024' OR DATOPE IS NULL) AND FLGEST = 'F'"
         u" AND PLACAS = 'ABC1D23' ;; Data da carga: de 01/05/2024 até 02/05/2024 - Sit. da Carga: Fechado - Placa:"
         u" ABC1D23 ;"_s},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.oque);
        // Limpa() runs inside the action because one form serves all the cases, and the ticks of
        // the case before would otherwise join this filter.
        const QString filtro = Mostra([&] {
            Limpa();
            c.criterios();
        });
        EXPECT_EQ(filtro, c.filtro);
        EXPECT_TRUE(respostas.Texts().isEmpty()) << respostas.Texts().join(u"|"_s).toStdString();
    }
}

TEST_F(FiltroLogisticaTest, EveryFailedCheckInOneWarningAndTheDialogStays)
{
    // Counts the runs of the action. Without it, a dialog that never opened would skip all the
    // checks inside the lambda and the test would still pass.
    int mostrado = 0;
    const QString filtro = Mostra([&] {
        Limpa();
        ++mostrado;
        Marca("ck_Filial");
        Marca("ck_PesDoc");                 // blank start: its message and the numbers' message
        Digita("ed_PesDocFim", u"10"_s);
        Marca("ck_ValCar");                 // a thousands point fails the number test
        Digita("ed_ValCarIni", u"1.000,00"_s);
        Digita("ed_ValCarFim", u"2000"_s);
        Marca("ck_VolCar");                 // end below start
        Digita("ed_VolCarIni", u"5"_s);
        Digita("ed_VolCarFim", u"4"_s);
        Marca("ck_DatCri");                 // no dates
        Marca("ck_Mot");
        // This first OK must be refused. Mostra() presses OK again after the action ends.
        QTest::keyClick(W<QWidget>("bt_Ok"), Qt::Key_F12);
        EXPECT_TRUE(form->isVisible());
        // A failure here leaves only the lambda, not the test, and it guards the indexing of
        // Shown()[0] below.
        ASSERT_EQ(respostas.Shown().size(), 1);
        EXPECT_EQ(respostas.Shown()[0].caption, u"Aviso"_s);
        EXPECT_EQ(respostas.Shown()[0].text, form->Validacao());
        const QStringList linhas = form->Validacao().split(u"\n\r"_s, Qt::SkipEmptyParts);
        // The messages follow the form's order, not the ticks': the volume was ticked after the
        // load value but is reported before it. Weight, creation date and driver give two lines
        // each, which makes nine from six ticks.
        EXPECT_EQ(linhas, (QStringList{
                              u"Informe a filial!"_s,
                              u"Informe o valor inicial do peso do documento!"_s,
                              u"Informe valores numéricos para o peso do documento (não utilize pontos)!"_s,
                              u"O valor inicial do volume deve ser menor ou igual ao final!"_s,
                              u"Informe valores numéricos para a carga (não utilize pontos)!"_s,
                              u"Informe a data de criação inicial!"_s,
                              u"Informe a data de criação final!"_s,
                              u"Informe a filial do motorista!"_s,
                              u"Informe o código do motorista!"_s,
                          }));
        // With nothing ticked, the OK pressed by Mostra() passes the checks and yields the empty
        // filter expected below.
        Limpa();
    });
    EXPECT_EQ(mostrado, 1);
    EXPECT_TRUE(filtro.isEmpty());
}

TEST_F(FiltroLogisticaTest, InputsNormalisedOnLeavingThem)
{
    Mostra(
        [&] {
            Limpa();
            Marca("ck_PesCar");
            struct Caso {
                const char *digitado, *fica;
            };
            // Amounts are completed to two decimals with a comma: "10," gains two zeros and "10,5"
            // one. An empty input stays empty rather than becoming 0,00.
            const Caso casos[] = {{"10", "10,00"}, {"10,", "10,00"}, {"10,5", "10,50"}, {"10,25", "10,25"}, {"", ""}};
            for (const Caso &c : casos) {
                Digita("ed_PesCarIni", QString::fromLatin1(c.digitado));
                EXPECT_EQ(W<QLineEdit>("ed_PesCarIni")->text(), QString::fromLatin1(c.fica)) << c.digitado;
            }
            // the DAV number takes its zeros only with its branch chosen
            Tipo(u"O"_s);
            Marca("ck_Orc");
            Digita("cb_CodOrc", u"7"_s);
            EXPECT_EQ(W<QLineEdit>("cb_CodOrc")->text(), u"7"_s);
            Escolhe("cb_FilOrc", u"001"_s);
            // The number is typed again because the padding is checked on leaving the input, this
            // time with the branch set.
            Digita("cb_CodOrc", u"7"_s);
            EXPECT_EQ(W<QLineEdit>("cb_CodOrc")->text(), u"00000007"_s);
            // unticking clears and greys the inputs
            Marca("ck_PesCar", false);
            EXPECT_EQ(W<QLineEdit>("ed_PesCarIni")->text(), QString());
            EXPECT_FALSE(W<QLineEdit>("ed_PesCarIni")->isEnabled());
        },
        false);
}

TEST_F(FiltroLogisticaTest, ThePartnerCodeIsPaddedLookedUpAndNamed)
{
    // The lookup's data module and form must exist before the dialog is worked and stay alive
    // through both showings, since the second one reads the names again.
    auto *dmPar = new TdmAchaPar(suite->Db());
    auto *acha = new TfrmAchaPar;
    Mostra(
        [&] {
            Limpa();
            Marca("ck_Par");
            Escolhe("cb_FilPar", u"001"_s);
            Digita("cb_CodPar", u"101"_s);
            // Partner codes are padded with blanks to six characters, unlike the DAV number, which
            // takes zeros.
            EXPECT_EQ(W<QLineEdit>("cb_CodPar")->text(), u"   101"_s);
            EXPECT_EQ(W<QLineEdit>("ed_Nompar")->text(), u"MARIA"_s);
            Marca("ck_Mot");
            Escolhe("cb_FilMot", u"001"_s);
            Digita("cb_CodMot", u"201"_s);
            EXPECT_EQ(W<QLineEdit>("ed_NomMot")->text(), u"CARLOS"_s);
        },
        false);
    // the ticks and codes stay for the next call, and the names are read again
    const QString filtro = Mostra([&] {
        EXPECT_EQ(W<QLineEdit>("ed_Nompar")->text(), u"MARIA"_s);
        SalvaTela(form, u"frmFiltroLogistica"_s);
    });
    // The client goes to the items part and the driver to the load part, where the visible-load
    // condition follows it. The summary shows the codes without their padding.
    EXPECT_EQ(filtro, u" FILCLI = '001' AND CODCLI = '   101' ; FILMOT = '001' AND CODMOT = '   201' AND VISIVEL = 'T' ;;"
                      u" Cliente: 001/101 - Motorista: 001/201 ;"_s);
    delete acha;
    delete dmPar;
}

TEST_F(FiltroLogisticaTest, TheDocumentKindAllowsItsGroups)
{
    Mostra(
        [&] {
            Limpa();
            // both kinds: neither DAV, NF nor nature
            for (const char *g : {"gb_Orc", "gb_Doc", "gb_Nat"})
                EXPECT_FALSE(W<QGroupBox>(g)->isEnabled()) << g;
            Tipo(u"N"_s);
            EXPECT_TRUE(W<QGroupBox>("gb_Doc")->isEnabled());
            EXPECT_TRUE(W<QGroupBox>("gb_Nat")->isEnabled());
            EXPECT_FALSE(W<QGroupBox>("gb_Orc")->isEnabled());
            Marca("ck_Doc");
            Digita("ed_SerDoc", u"1"_s);
            Marca("ck_Nat");
            // back to both kinds: the NF and nature boxes are cleared
            Tipo(u"A"_s);
            // Changing the kind must clear the boxes as well as disable the groups, or a hidden NF
            // criterion could still reach the filter.
            EXPECT_FALSE(W<QCheckBox>("ck_Doc")->isChecked());
            EXPECT_FALSE(W<QCheckBox>("ck_Nat")->isChecked());
            EXPECT_EQ(W<QLineEdit>("ed_SerDoc")->text(), QString());
            EXPECT_FALSE(W<QGroupBox>("gb_Doc")->isEnabled());
            Tipo(u"O"_s);
            EXPECT_TRUE(W<QGroupBox>("gb_Orc")->isEnabled());
            EXPECT_FALSE(W<QGroupBox>("gb_Doc")->isEnabled());
            // a tab change focuses its first control
            W<QTabWidget>("pc_Filtros")->setCurrentIndex(3);
            // QWidget::focusWidget() gives the form's own focus child even when its window is not
            // the active one, so the check does not depend on window activation offscreen.
            EXPECT_EQ(form->focusWidget(), W<QWidget>("ck_Placa"));
        },
        false);
    // Cancel returns nothing, even with a criterion ticked
    EXPECT_EQ(Mostra(
                  [&] {
                      // Mostra() starts from a non-empty text, so the empty result shows that
                      // Cancel clears the argument.
                      Marca("ck_Placa");
                      Digita("ed_Placa", u"ABC"_s);
                  },
                  false),
              QString());
}
