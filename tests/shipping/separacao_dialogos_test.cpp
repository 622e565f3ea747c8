// The picking screen's dialogs: the colour legend of each mode, the station's label settings
// (kept in the settings file, printing without a format counting as off) and the choice of the
// printer the session prints to.
#include "shell/ambiente_shell.h"

#include "foundation/ljufnger_ini.h"
#include "platform/answerer.h"
#include "platform/report/output.h"
#include "shell/ljddomin.h"
#include "shell/ljfprinc_sessao.h"
#include "shipping/ljdsepme.h"
#include "shipping/ljfcfgsm.h"
#include "shipping/ljfselim.h"
#include "shipping/ljfsepleg.h"
#include "shipping/ljfsepme.h"
#include "support/answerer_script.h"
#include "support/screenshot.h"
#include "support/testdb.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QPalette>
#include <QPrinterInfo>
#include <QStackedWidget>
#include <QString>
#include <QStringList>
#include <QTest>
#include <gtest/gtest.h>
#include <functional>

using namespace Qt::StringLiterals;

// ---------------------------------------------------------------- legend

TEST(LegendaSeparacao, EachModeHasItsPageAndColours)
{
    TfrmSepLeg legenda;
    EXPECT_EQ(legenda.windowTitle(), u"Legendas da Separação de Mercadorias"_s);
    auto *paginas = legenda.findChild<QStackedWidget *>(u"pcLegenda"_s);
    // Looks a label up by its object name and returns one colour of its palette: WindowText is the
    // text colour, Window the background. A name that matches no label would dereference null
    // here, so the names must match the form's.
    const auto cor = [&](const char *rotulo, QPalette::ColorRole papel) {
        return legenda.findChild<QLabel *>(QString::fromLatin1(rotulo))->palette().color(papel);
    };
    for (const bool conferencia : {false, true}) {
        // The flag is set before show() because the page is expected to follow it at each showing.
        // The same dialog serves both passes, so the second also proves that the page left by the
        // first is replaced.
        ModoLegenda = conferencia;
        legenda.show();
        EXPECT_EQ(paginas->currentWidget()->objectName(), conferencia ? u"Conferencia"_s : u"Default"_s);
        SalvaTela(&legenda, conferencia ? u"legenda_conferencia"_s : u"legenda_separacao"_s);
        QTest::keyClick(&legenda, Qt::Key_Escape);
        EXPECT_FALSE(legenda.isVisible());
    }
    // The colours are read once, after both passes: findChild also reaches the labels of the page
    // that is not current, and of a hidden dialog.
    EXPECT_EQ(cor("lbContemNulo", QPalette::WindowText), CorSeparacao::Navy);
    EXPECT_EQ(cor("lbContemMenor", QPalette::WindowText), CorSeparacao::Olive);
    EXPECT_EQ(cor("lbParcialmenteSeparado", QPalette::Window), CorSeparacao::AmareloInfo);
    EXPECT_EQ(cor("lbSeparado", QPalette::Window), CorSeparacao::VerdeDinheiro);
    EXPECT_EQ(cor("lbConferidoComErros", QPalette::WindowText), CorSeparacao::Vermelho);
    EXPECT_EQ(cor("lbNaoConferido", QPalette::Window), CorSeparacao::Creme);
    EXPECT_EQ(cor("lbConferido", QPalette::Window), CorSeparacao::VerdeDinheiro);
    // Escape closed the dialog in the loop; this last showing covers the other way out, the OK
    // button.
    legenda.show();
    legenda.findChild<QAbstractButton *>(u"btOK"_s)->click();
    EXPECT_FALSE(legenda.isVisible());
}

// ---------------------------------------------------------------- label settings, printer

class DialogosSeparacaoTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // One database serves all the tests of the suite. Two of its three label formats have
        // etiati 'T' and one has 'F', which is why the settings combo is expected to hold 2
        // entries.
        suite = new DatabaseSuite(u"separacao_dialogos"_s);
        suite->Exec(u"INSERT INTO td_eti (codtab, deseti, etiati) VALUES (7, 'GÔNDOLA', 'T'), (8, 'PRATELEIRA', 'T'),"
                    " (9, 'ANTIGA', 'F')"_s);
    }
    static void TearDownTestSuite()
    {
        delete suite;
        suite = nullptr;
    }
    void SetUp() override
    {
        InicializaSessao();
        UsuarioApelido = u"SEPARADOR"_s;
        FilialTrabalho = u"001"_s;
        // The data module works on the suite's connection and has to exist before Abre() creates a
        // screen.
        dmSeparacaoMer = new TdmSeparacaoMer(suite->Geral());
    }
    void TearDown() override
    {
        // The screen goes before the data module, the reverse of the order they were made in. In a
        // test that never called Abre() the pointer is still null, and deleting it does nothing.
        delete tela;
        delete dmSeparacaoMer;
        // The printer source and the current printer outlive the fixture, so both are reset here;
        // otherwise the next test would start with this one's printers.
        DefineFonteImpressoras(nullptr);
        report::SetCurrentPrinter(QString());
    }
    void Abre()
    {
        delete tela;
        tela = new TfrmSeparacaoMer;
        // The fixture owns the screen and deletes it in Abre() and TearDown(). If closing also
        // deleted it, tela would dangle and be deleted a second time.
        tela->setAttribute(Qt::WA_DeleteOnClose, false);
        tela->DefineModo(0);
        tela->show();
    }
    // Runs the label settings from the screen's button, working the dialog as the function says.
    void Configura(const std::function<void(TfrmCfgSeparacaoMer &)> &usuario)
    {
        // The runner stands in for the modal loop: the click below opens the dialog, and this
        // function works it and returns its result before the click returns. It holds references
        // to this call's locals, so it must be removed before Configura ends.
        SetModalRunner([&](QDialog &d) {
            // The cast to a reference throws std::bad_cast if the button opens some other dialog,
            // so the test fails instead of working the wrong one.
            auto &dialogo = dynamic_cast<TfrmCfgSeparacaoMer &>(d);
            dialogo.show();
            usuario(dialogo);
            SalvaTela(&dialogo, u"configuracoes_impressao"_s);
            // Ends a dialog that the callback left open, as the one that only reads the format
            // combo does.
            d.close();
            return d.result();
        });
        tela->findChild<QAbstractButton *>(u"btConfigurar"_s)->click();
        SetModalRunner(nullptr);
    }
    static QCheckBox *Caixa(QDialog &d) { return d.findChild<QCheckBox *>(u"ckImprimeEtiqueta"_s); }
    static QComboBox *Formatos(QDialog &d) { return d.findChild<QComboBox *>(u"cbFormatoEtiqueta"_s); }
    // Opens the settings file anew on each call, so it sees what is stored and not what a screen
    // remembers. The default "?" tells a missing format key from one stored empty; a missing print
    // key reads as false.
    static ConfigEtiqueta Gravada()
    {
        const IniFile ini(ArquivoIni());
        return {ini.ReadBool(u"Config"_s, u"CFG_SM_IMPRIME"_s, false), ini.ReadString(u"Config"_s, u"CFG_SM_FORMATO"_s, u"?"_s)};
    }

    static DatabaseSuite *suite;
    AmbienteShell ambiente;
    // Records the messages shown, in order, and gives the queued answers. As a member it is
    // destroyed after TearDown(), so it is still there while the screen is deleted.
    ScriptedAnswerer respostas;
    TfrmSeparacaoMer *tela = nullptr;
};
DatabaseSuite *DialogosSeparacaoTest::suite = nullptr;

TEST_F(DialogosSeparacaoTest, LabelSettingsAreKeptAndPrintingWithoutAFormatCountsAsOff)
{
    // a station without a settings file starts with printing off, and the file is written
    ASSERT_FALSE(QFile::exists(ArquivoIni()));
    Abre();
    EXPECT_TRUE(QFile::exists(ArquivoIni()));
    EXPECT_EQ(Gravada().imprime, false);
    EXPECT_EQ(Gravada().formato, QString());
    EXPECT_FALSE(tela->findChild<QAbstractButton *>(u"btImpressao"_s)->isEnabled());

    // ticked without a format: OK warns and keeps the dialog open; Esc keeps it as shown and warns once
    Configura([&](TfrmCfgSeparacaoMer &d) {
        EXPECT_EQ(d.windowTitle(), u"Configurações de Impressão"_s);
        EXPECT_EQ(Formatos(d)->count(), 2);   // the active formats
        Caixa(d)->setChecked(true);
        d.findChild<QAbstractButton *>(u"btOK"_s)->click();
        EXPECT_TRUE(d.isVisible());
        QTest::keyClick(&d, Qt::Key_Escape);
        EXPECT_FALSE(d.isVisible());
    });
    EXPECT_TRUE(tela->isVisible());   // Esc closed the dialog, not the screen
    // OK's warning comes first and Esc's second. This is an ASSERT because the lines below index
    // both entries.
    ASSERT_EQ(respostas.Shown().size(), 2);
    EXPECT_EQ(respostas.Shown().at(0).text, u"Você deve selecionar um formato de Etiqueta"_s);
    EXPECT_EQ(respostas.Shown().at(0).caption, u"Aviso"_s);
    EXPECT_EQ(respostas.Shown().at(0).flags, mb::OK + mb::ICONERROR);
    EXPECT_EQ(respostas.Shown().at(1).text, u"Nenhum formato de etiqueta foi selecionado: as etiquetas não serão impressas."_s);
    // The tick is stored as true even with no format, yet the screen reports printing as off: the
    // effective state needs both values, not the stored flag alone.
    EXPECT_EQ(Gravada().imprime, true);
    EXPECT_EQ(Gravada().formato, QString());
    EXPECT_FALSE(tela->ImprimeEtiquetaLigada());
    EXPECT_FALSE(tela->findChild<QAbstractButton *>(u"btImpressao"_s)->isEnabled());

    // with a format: stored, printing on, the printer button offered
    respostas.Clear();
    Configura([&](TfrmCfgSeparacaoMer &d) {
        // The tick comes back from the previous run of the dialog, the one left by Esc.
        EXPECT_TRUE(Caixa(d)->isChecked());
        // The combo is set by the format's code, not its description: "8" is PRATELEIRA, and the
        // same code is what the file then holds.
        DefineValorComboDominio(Formatos(d), u"8"_s);
        d.findChild<QAbstractButton *>(u"btOK"_s)->click();
        EXPECT_FALSE(d.isVisible());
    });
    EXPECT_TRUE(respostas.Shown().isEmpty());
    EXPECT_EQ(Gravada().formato, u"8"_s);
    EXPECT_TRUE(tela->ImprimeEtiquetaLigada());
    EXPECT_EQ(tela->FormatoEtiquetaAtual(), u"8"_s);
    auto *impressao = tela->findChild<QAbstractButton *>(u"btImpressao"_s);
    ASSERT_TRUE(impressao->isEnabled());
    impressao->click();
    // This is the screen's own state, switched on by the click above, not the free function of the
    // same name that opens the printer choice.
    EXPECT_TRUE(tela->EscolheImpressora());

    // the next screen of the station starts with them
    Abre();
    // Abre() deleted the earlier screen, so these values must have outlived it.
    EXPECT_TRUE(tela->ImprimeEtiquetaLigada());
    EXPECT_EQ(tela->FormatoEtiquetaAtual(), u"8"_s);
    Configura([&](TfrmCfgSeparacaoMer &d) { EXPECT_EQ(ValorComboDominio(Formatos(d)), u"8"_s); });
}

TEST_F(DialogosSeparacaoTest, ThePrinterChoicePreselectsTheCurrentPrinterAndMakesTheChosenOneCurrent)
{
    // A fixed list replaces the machine's printers, so the numbering is known. The first name has
    // a hyphen of its own, to check that taking the "1 - " off the item's text does not cut the
    // name too.
    DefineFonteImpressoras([] { return QStringList{u"Laser-Sala 2"_s, u"Termica Balcao"_s, u"Jato"_s}; });
    // Opens the printer choice and lets the callback work it. Unlike Configura it doesn't close
    // the dialog, so the callback has to, here with Enter.
    const auto escolhe = [](const std::function<void(QListWidget &)> &usuario) {
        SetModalRunner([&](QDialog &d) {
            d.show();
            auto *lista = d.findChild<QListWidget *>(u"lbImpressoras"_s);
            usuario(*lista);
            SalvaTela(&d, u"selecao_impressora"_s);
            return d.result();
        });
        EscolheImpressora(nullptr);
        SetModalRunner(nullptr);
    };
    // Returns the texts of all the ticked items, so one comparison checks both which item is
    // ticked and that no other is.
    const auto marcados = [](QListWidget &lista) {
        QStringList m;
        for (int i = 0; i < lista.count(); ++i)
            if (lista.item(i)->checkState() == Qt::Checked)
                m << lista.item(i)->text();
        return m;
    };

    report::SetCurrentPrinter(u"Termica Balcao"_s);
    escolhe([&](QListWidget &lista) {
        // Inside a lambda a failed ASSERT leaves only the callback; the checks after escolhe()
        // still run.
        ASSERT_EQ(lista.count(), 3);
        EXPECT_EQ(lista.item(0)->text(), u"1 - Laser-Sala 2"_s);
        EXPECT_EQ(lista.currentItem()->text(), u"2 - Termica Balcao"_s);
        EXPECT_EQ(marcados(lista), QStringList{u"2 - Termica Balcao"_s});
        // a click ticks one item only; Enter closes; the name keeps its "-"
        QTest::mouseClick(lista.viewport(), Qt::LeftButton, {}, lista.visualItemRect(lista.item(0)).center());
        EXPECT_EQ(marcados(lista), QStringList{u"1 - Laser-Sala 2"_s});
        QTest::keyClick(&lista, Qt::Key_Return);
    });
    EXPECT_EQ(report::CurrentPrinter(), u"Laser-Sala 2"_s);
    EXPECT_EQ(ImpressoraPadrao(), u"Laser-Sala 2"_s);

    // a current printer that is not installed any more: the first is preselected; the list's
    // own search moves by the typed number
    report::SetCurrentPrinter(u"Removida"_s);
    escolhe([&](QListWidget &lista) {
        EXPECT_EQ(lista.currentItem()->text(), u"1 - Laser-Sala 2"_s);
        // The items start with their number, so typing "3" moves to "3 - Jato", and Enter then
        // makes "Jato" current.
        QTest::keyClicks(&lista, u"3"_s);
        QTest::keyClick(&lista, Qt::Key_Return);
    });
    EXPECT_EQ(report::CurrentPrinter(), u"Jato"_s);

    // a name of no installed printer changes nothing
    DefineImpressoraPadrao(u"Outra"_s);
    EXPECT_EQ(report::CurrentPrinter(), u"Jato"_s);
    // The text for no default printer can be expected only on a machine that has none, so
    // elsewhere this check is skipped.
    if (QPrinterInfo::defaultPrinterName().isEmpty()) {
        report::SetCurrentPrinter(QString());
        EXPECT_EQ(ImpressoraPadrao(), u"Nenhuma impressora Padrão foi detectada"_s);
    }
}

TEST_F(DialogosSeparacaoTest, F1ShowsTheLegendOfTheScreensMode)
{
    for (const int modo : {0, 1}) {
        Abre();
        // Replaces the mode 0 that Abre() has just set.
        tela->DefineModo(modo);
        QString pagina;
        SetModalRunner([&](QDialog &d) {
            d.show();
            // Copied out while the dialog is open. If F1 opened no dialog, pagina would stay empty
            // and match neither page name.
            pagina = d.findChild<QStackedWidget *>(u"pcLegenda"_s)->currentWidget()->objectName();
            d.hide();
            return int(QDialog::Accepted);
        });
        QTest::keyClick(tela, Qt::Key_F1);
        SetModalRunner(nullptr);
        EXPECT_EQ(pagina, modo == 0 ? u"Default"_s : u"Conferencia"_s);
    }
    // Neither Abre() nor TearDown() deletes this global legend, so the test does it once both
    // modes are checked.
    delete frmSepLeg;
}
