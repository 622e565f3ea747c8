// "Impressão de Conteúdo de Cargas" driven as the dispatcher works it, offscreen, on the loads
// of loja_impcar.h: the checks before a search, the search and result modes with their keys,
// the inputs normalised on leaving them and looked up, the link of the delivery items to their
// manifests before the search (committed, or reported and passed over), both reports printed
// through the viewer and read back from their PDF files, the layout menus of the two kinds,
// and the load-content screen kept for its name.
#include "criterios_tela.h"
#include "impcar_teste.h"

#include "logistics/ljdconca.h"
#include "logistics/ljfconca.h"
#include "logistics/ljfimpcar.h"
#include "logistics/ljrimpcar.h"
#include "logistics/logistics_forms.h"
#include "lookups/ljdlcpar.h"
#include "lookups/ljflcpar.h"
#include "platform/report/template.h"
#include "platform/widgets/dbgrid.h"
#include "shell/ambiente_shell.h"
#include "shell/ljddomin.h"
#include "shell/ljfprinc.h"
#include "shell/ljfrelat.h"
#include "shell/rbpopmen.h"
#include "shipping/ljdlcrom.h"
#include "shipping/ljflcrom.h"
#include "support/outrasessao.h"
#include "support/print.h"
#include "support/screenshot.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialog>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFileDialog>
#include <QGroupBox>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QObject>
#include <QPalette>
#include <QPointer>
#include <QPushButton>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QTest>
#include <QToolButton>
#include <QWidget>
#include <functional>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Finds the PDF entry in the Extensoes table, whose index is what the viewer's Exporta takes. Only
// the first ten entries are searched, and -1 means that none of them is for that device.
int ItemPdf()
{
    for (int i = 0; i < 10; ++i)
        if (QLatin1String(Extensoes[i].dispositivo) == "PDFFile"_L1)
            return i;
    return -1;
}

} // namespace

// Fixture that gives each test a new menu and a new search screen over one database shared by the
// whole suite. Modal dialogs end up in the runner set by SetUp, which answers them in place of a
// user, so a test drives the screen with keys and then reads the messages, the dialog names and
// the exported PDF.
class TelaImpcarTest : public ::testing::Test, protected logistica::CriteriosTela {
protected:
    // The loads are created once for all the tests, so a row changed by one test is seen by those
    // after it. A test that alters data has to leave it as it found it.
    static void SetUpTestSuite() { suite = impcar::NovaLojaCargas(u"impcar_tela"_s); }
    static void TearDownTestSuite()
    {
        delete suite;
        suite = nullptr;
    }
    void SetUp() override
    {
        DefineTipoBanco(1);
        FilialTrabalho = u"001"_s;
        rb = ambiente.Pasta() + u"RB"_s;
        QDir().mkpath(rb);
        // The layout root kept in the database is pointed at the RB folder made here. The layout
        // menus look below it, in CONCAR for the check list and FECCAR for the closing.
        suite->Exec(u"UPDATE tt_cfg SET rbpath = '%1'"_s.arg(rb));
        // frmMenu is a global, so the value it had is kept and put back by TearDown once the
        // test's own menu is gone.
        anterior = frmMenu;
        menu = std::make_unique<TfrmMenu>();
        frmMenu = menu.get();
        menu->DefineEncerramento([] {});
        // Answers a modal dialog without waiting for anyone, and the value returned is the
        // dialog's result. The name is noted first, so a test can tell which dialogs came up even
        // when they were answered at once.
        SetModalRunner([this](QDialog &d) {
            dialogos << d.objectName();
            if (auto *v = qobject_cast<TFRMRELATORIOS *>(&d)) {
                ++relatorios;
                // With no path in pdf the report is only counted. With one, the viewer exports
                // before it is closed, and the file dialog branch below answers with that same
                // path.
                if (!pdf.isEmpty())
                    v->Exporta(ItemPdf());
                return int(QDialog::Rejected);
            }
            if (auto *salvar = qobject_cast<QFileDialog *>(&d)) {
                salvar->selectFile(pdf);
                return int(QDialog::Accepted);
            }
            // Rejected is set before showing, so a dialog that the aoMostrar hook leaves alone, or
            // that has no hook, counts as cancelled. A hook that accepts the dialog changes the
            // result returned after hiding.
            d.setResult(QDialog::Rejected);
            d.show();
            if (aoMostrar)
                aoMostrar(d);
            d.hide();
            return d.result();
        });
        tela = new TfrmIMPCAR;
        tela->resize(1100, 720);
        tela->show();
    }
    void TearDown() override
    {
        // Esc in the search mode makes the screen delete itself, and the QPointer is then null,
        // which delete accepts. A screen still alive goes before the menu, and the runner is
        // removed last because its lambda holds this fixture.
        delete tela.data();
        menu.reset();
        frmMenu = anterior;
        SetModalRunner(nullptr);
    }

    QWidget *Tela() const override { return tela; }
    // Chooses the report kind by the item's data, not its text: S is the check list and F the
    // closing. An unknown value would leave the combo with nothing selected, as findData returns
    // -1.
    void Tipo(const QString &tipo)
    {
        auto *c = W<QComboBox>("cb_tiprel");
        c->setCurrentIndex(c->findData(tipo));
    }
    // Keys go to the filter pages unless another widget is named. On this screen F4 searches, F8
    // prints, and Esc goes back from a result or closes the search.
    void Tecla(Qt::Key tecla, const char *em = "pc_Filtros") { QTest::keyClick(W<QWidget>(em), tecla); }
    // The loads of one kind sold by the store's seller.
    void PesquisaDoVendedor(const QString &tipo)
    {
        Tipo(tipo);
        Marca("ck_Ven");
        Escolhe("cb_FilVen", u"001"_s);
        Escolhe("cb_ApeVen", u"VENDEDOR1"_s);
        Tecla(Qt::Key_F4);
        // An ASSERT in a helper leaves only the helper. When the search fails the test is marked
        // as failed but its body goes on, so the messages shown by the screen are added here to
        // explain what follows.
        ASSERT_FALSE(tela->ModoPesquisa()) << respostas.Texts().join(u"|"_s).toStdString();
    }
    // Clicks the print mark of the loads given (short codes).
    void MarcaNaGrade(const QStringList &cargas)
    {
        auto *grade = W<DBGrid>("gd_carga");
        Query &q = *tela->Dados().qr_carga;
        // The print mark is the VIRTUAL column, located by its field name so that the helper does
        // not depend on the order of the grid's columns.
        const int coluna = grade->ColumnIndex(AjustaNomeBanco(u"VIRTUAL"_s));
        for (int linha = 0; linha < q.RecordCount(); ++linha) {
            // Records count from 1 and model rows from 0, so the row at index 0 is record 1. The
            // query is moved to the record to read its code before its cell is clicked.
            q.SetRecNo(linha + 1);
            if (!cargas.contains(q.FieldByName(u"NUMCAR"_s).AsString().trimmed()))
                continue;
            const QRect celula = grade->visualRect(grade->model()->index(linha, coluna));
            // An item view receives its mouse events in the viewport, and visualRect gives
            // coordinates of that same widget, so the click is sent there and not to the grid.
            QTest::mouseClick(grade->viewport(), Qt::LeftButton, {}, celula.center());
        }
        // Catches a code that is not in the list and a click that missed its cell. It compares the
        // total marked, so the helper expects to start with nothing marked.
        EXPECT_EQ(tela->Dados().QuantidadeMarcadas(), cargas.size());
    }
    // Prints with F8, the viewer exporting to PDF; the text of the file, kept as name.
    QString ImprimePdf(const QString &nome, const std::function<void()> &imprime = {})
    {
        // The path must be set before printing, because the modal runner reads it while the viewer
        // is open.
        pdf = ambiente.Pasta() + nome + u".pdf"_s;
        // A file left by an earlier print is removed, so a valid PDF below can only come from this
        // one.
        QFile::remove(pdf);
        const int antes = relatorios;
        if (imprime)
            imprime();
        else
            Tecla(Qt::Key_F8);
        // Exactly one viewer must have opened: none means that the print was refused, two that it
        // ran twice.
        EXPECT_EQ(relatorios, antes + 1);
        PrintedPdf lido(pdf);
        EXPECT_TRUE(lido.Valid()) << pdf.toStdString();
        KeepPrint(pdf, nome);
        // An unreadable file gives an empty text, so the caller's searches for expected texts fail
        // as well instead of reading something stale.
        return lido.Valid() ? lido.Text() : QString();
    }
    static void EsperaTextos(const QString &texto, const QStringList &esperados)
    {
        for (const QString &e : esperados)
            EXPECT_TRUE(texto.contains(e)) << e.toStdString() << "\n---\n" << texto.toStdString();
    }

    static DatabaseSuite *suite;
    AmbienteShell ambiente;
    ScriptedAnswerer respostas;
    TfrmMenu *anterior = nullptr;
    std::unique_ptr<TfrmMenu> menu;
    // A QPointer and not an owning pointer, since the screen may delete itself during a test and
    // this is how the test notices.
    QPointer<TfrmIMPCAR> tela;
    QString rb, pdf;
    QStringList dialogos;
    int relatorios = 0;
    std::function<void(QDialog &)> aoMostrar;
};
DatabaseSuite *TelaImpcarTest::suite = nullptr;

TEST_F(TelaImpcarTest, TheChecksBeforeASearch)
{
    EXPECT_EQ(tela->windowTitle(), u"Impressão de Conteúdo de Cargas"_s);
    auto *tipos = W<QComboBox>("cb_tiprel");
    ASSERT_EQ(tipos->count(), 2);
    EXPECT_EQ(tipos->itemText(1), u"Fechamento de Carga "_s);
    EXPECT_EQ(tipos->currentIndex(), -1);
    struct Caso {
        const char *oque;
        std::function<void()> prepara;
        QString mensagem;
    };
    // The cases run in this order on one screen and their inputs add up. The first needs the kind
    // still unselected, and the others keep whatever was entered before them.
    const Caso casos[] = {
        {"no report kind", [] {}, u"Deve-se selecionar o tipo de relatório!"_s},
        // neither the report kind nor the document kind count as a filter
        {"only the report kind", [&] { Tipo(u"S"_s); }, u"Deve-se selecionar ao menos um filtro!"_s},
        {"several failures in one box",
         [&] {
             // Three filters are wrong at once: 1.000 has a point, the plate is ticked but empty,
             // and the driver has a branch but no code. They share one box, in this order, each
             // message ending in a line break, while the single messages above have none.
             Tipo(u"S"_s);
             Marca("ck_ValCar");
             Digita("ed_ValCarIni", u"1.000"_s);
             Digita("ed_ValCarFim", u"2000"_s);
             Marca("ck_Placa");
             Marca("ck_Mot");
             Escolhe("cb_FilMot", u"001"_s);
         },
         u"Informe valores numéricos para a carga (não utilize pontos)!\n\rInforme a placa!\n\r"
         u"Informe o código do motorista!\n\r"_s},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.oque);
        // Cleared for each case, so that the count of one box below speaks of this search alone.
        respostas.Clear();
        c.prepara();
        Tecla(Qt::Key_F4);
        ASSERT_EQ(respostas.Shown().size(), 1);
        EXPECT_EQ(respostas.Shown()[0].text, c.mensagem);
        EXPECT_EQ(respostas.Shown()[0].caption, u"Aviso"_s);
        EXPECT_TRUE(tela->ModoPesquisa());
        // The list query was never opened, so a failed check stops the search before it reads any
        // load.
        EXPECT_FALSE(tela->Dados().qr_carga->Active());
    }
}

TEST_F(TelaImpcarTest, SearchAndResultModesWithTheirKeys)
{
    // search mode: the filters open, the result's buttons locked
    for (const char *b : {"bt_Cancelar", "bt_Imprimir", "bt_MarcaTodos", "bt_DesmarcaTodos", "bt_InverteSelecao"})
        EXPECT_FALSE(W<QWidget>(b)->isEnabled()) << b;
    Tipo(u"S"_s);
    Marca("ck_Placa");
    Digita("ed_Placa", u"abc1d23"_s);
    // The plate was typed in lower case and is held in capitals, the form in which the loads carry
    // it.
    EXPECT_EQ(W<QLineEdit>("ed_Placa")->text(), u"ABC1D23"_s);
    // Enter moves on and does nothing else
    W<QLineEdit>("ed_Placa")->setFocus();
    Tecla(Qt::Key_Return, "ed_Placa");
    EXPECT_NE(tela->focusWidget(), W<QWidget>("ed_Placa"));
    EXPECT_TRUE(tela->ModoPesquisa());

    Tecla(Qt::Key_F4);
    ASSERT_FALSE(tela->ModoPesquisa()) << respostas.Texts().join(u"|"_s).toStdString();
    // Cargas lists the loads as branch/number, so the plate filter alone narrows the list to load
    // 1 of branch 001.
    EXPECT_EQ(impcar::Cargas(*tela->Dados().qr_carga), QStringList{u"001/1"_s});
    for (const char *w : {"cb_tiprel", "ck_Placa", "ed_Placa", "cb_Tip", "bt_Pesquisar"})
        EXPECT_FALSE(W<QWidget>(w)->isEnabled()) << w;
    // A locked input takes the button colour as its background, which shows the user that it
    // cannot be edited.
    EXPECT_EQ(W<QWidget>("ed_Placa")->palette().color(QPalette::Base),
              QApplication::palette().color(QPalette::Button));
    for (const char *b : {"bt_Cancelar", "bt_Imprimir", "bt_MarcaTodos"})
        EXPECT_TRUE(W<QWidget>(b)->isEnabled()) << b;
    // the print button's drop-down is the check list's layout menu
    EXPECT_EQ(W<QToolButton>("bt_Imprimir")->menu(), tela->pp_conf());
    // F4 does nothing while a result shows; nothing marked prints nothing
    Tecla(Qt::Key_F4);
    // Emptied after the second F4, so the text compared below is the one given by F8.
    respostas.Clear();
    Tecla(Qt::Key_F8);
    EXPECT_EQ(respostas.Texts(), QStringList{u"Selecione pelo menos um item"_s});
    EXPECT_EQ(relatorios, 0);
    SalvaTela(tela, u"frmIMPCAR"_s);

    // Esc: back to the search with the filters as they were
    Tecla(Qt::Key_Escape);
    EXPECT_TRUE(tela->ModoPesquisa());
    EXPECT_FALSE(tela->Dados().qr_carga->Active());
    EXPECT_TRUE(W<QWidget>("ed_Placa")->isEnabled());
    EXPECT_EQ(W<QLineEdit>("ed_Placa")->text(), u"ABC1D23"_s);
    EXPECT_TRUE(W<QWidget>("cb_tiprel")->isEnabled());

    // a search that finds nothing stays in the search mode
    respostas.Clear();
    // The plate filter is still ticked from the first search, and no load of the closing kind has
    // that plate, so the result is empty.
    Tipo(u"F"_s);
    Tecla(Qt::Key_F4);
    EXPECT_EQ(respostas.Texts(), QStringList{u"Não existem dados para esta busca!"_s});
    EXPECT_TRUE(tela->ModoPesquisa());
    EXPECT_FALSE(tela->Dados().qr_carga->Active());
    EXPECT_FALSE(W<QWidget>("bt_Imprimir")->isEnabled());
    // The drop-down follows the chosen kind even though the search found nothing and the button
    // stays locked.
    EXPECT_EQ(W<QToolButton>("bt_Imprimir")->menu(), tela->pp_fec());

    // Esc in the search mode closes the screen
    Tecla(Qt::Key_Escape);
    // Deferred deletions normally wait for the event loop, which does not run here. Sending them
    // by hand lets the next line see the screen already gone.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(tela.isNull());
}

TEST_F(TelaImpcarTest, InputsNormalisedOnLeavingThemAndLookedUp)
{
    // The partner and manifest lookups exist before the first code is typed and until the last one
    // is checked. Each form is created after its data module and deleted before it.
    auto *dmPar = new TdmAchaPar(suite->Db());
    auto *par = new TfrmAchaPar;
    auto *dmRom = new TdmAchaRomaneio;
    auto *rom = new TfrmAchaRomaneio;
    struct Decimal {
        const char *digitado, *fica;
    };
    Marca("ck_PesCar");
    // Leaving the field completes the value to two decimals: 10 and 10, both become 10,00 and 10,5
    // becomes 10,50. An empty field stays empty and does not turn into zero.
    for (const Decimal &d : {Decimal{"10", "10,00"}, Decimal{"10,", "10,00"}, Decimal{"10,5", "10,50"},
                             Decimal{"10,25", "10,25"}, Decimal{"", ""}}) {
        Digita("ed_PesCarIni", QString::fromLatin1(d.digitado));
        EXPECT_EQ(W<QLineEdit>("ed_PesCarIni")->text(), QString::fromLatin1(d.fica)) << d.digitado;
    }
    // unticking clears and greys
    Marca("ck_PesCar", false);
    EXPECT_EQ(W<QLineEdit>("ed_PesCarIni")->text(), QString());
    EXPECT_FALSE(W<QLineEdit>("ed_PesCarIni")->isEnabled());
    EXPECT_EQ(W<QWidget>("ed_PesCarIni")->palette().color(QPalette::Base),
              QApplication::palette().color(QPalette::Button));

    // the document kind: DAVs allow the DAV group, notes the note and nature groups
    auto tipoDocumento = [&](const QString &t) {
        auto *c = W<QComboBox>("cb_Tip");
        c->setCurrentIndex(c->findData(t));
        // QComboBox emits activated only for a choice made by the user, so the helper calls the
        // change handler itself after setting the index.
        tela->cb_TipChange();
    };
    // With no document kind chosen yet, the three groups that depend on it are all closed.
    for (const char *g : {"gb_Orc", "gb_Doc", "gb_Nat"})
        EXPECT_FALSE(W<QGroupBox>(g)->isEnabled()) << g;
    tipoDocumento(u"O"_s);
    Marca("ck_Orc");
    Digita("cb_CodOrc", u"7"_s);
    EXPECT_EQ(W<QLineEdit>("cb_CodOrc")->text(), u"7"_s);   // zeros only with the branch chosen
    Escolhe("cb_FilOrc", u"001"_s);
    Digita("cb_CodOrc", u"7"_s);
    // With the branch set, the DAV number is filled with zeros on the left to eight digits.
    EXPECT_EQ(W<QLineEdit>("cb_CodOrc")->text(), u"00000007"_s);
    tipoDocumento(u"N"_s);
    // Going from DAVs to notes unticks the DAV filter, so a filter of a group that is now closed
    // cannot stay in the search.
    EXPECT_FALSE(W<QCheckBox>("ck_Orc")->isChecked());
    Marca("ck_Doc");
    Digita("ed_NumDoc", u"123"_s);
    // Note numbers are filled with blanks, not zeros, to six characters.
    EXPECT_EQ(W<QLineEdit>("ed_NumDoc")->text(), u"   123"_s);
    Marca("ck_Nat");
    // This kind unticks both note filters and empties the number typed, just as the change to
    // notes did with the DAV.
    tipoDocumento(u"A"_s);
    EXPECT_FALSE(W<QCheckBox>("ck_Doc")->isChecked());
    EXPECT_FALSE(W<QCheckBox>("ck_Nat")->isChecked());
    EXPECT_EQ(W<QLineEdit>("ed_NumDoc")->text(), QString());

    // partner codes padded and looked up, their names shown
    Marca("ck_Par");
    Escolhe("cb_FilPar", u"001"_s);
    Digita("cb_CodPar", u"101"_s);
    // Partner codes are padded with blanks to six characters, and the name appears without any
    // dialog being answered by hand.
    EXPECT_EQ(W<QLineEdit>("cb_CodPar")->text(), u"   101"_s);
    EXPECT_EQ(W<QLineEdit>("ed_Nompar")->text(), u"MARIA"_s);
    Marca("ck_Mot");
    Escolhe("cb_FilMot", u"001"_s);
    Digita("cb_CodMot", u"202"_s);
    EXPECT_EQ(W<QLineEdit>("ed_NomMot")->text(), u"PEDRO"_s);

    // the load number padded to 10: a load that exists is taken at once, another opens the
    // manifest search
    Marca("ck_CodCar");
    Escolhe("cb_FilCar", u"001"_s);
    // Only the dialogs opened by the load number matter from here on, so the earlier names are
    // dropped.
    dialogos.clear();
    Digita("cb_CodCar", u"2"_s);
    EXPECT_EQ(W<QLineEdit>("cb_CodCar")->text(), impcar::kCarga2);
    EXPECT_TRUE(dialogos.isEmpty());
    Digita("cb_CodCar", u"99"_s);
    EXPECT_EQ(dialogos, QStringList{u"frmAchaRomaneio"_s});
    // The runner cancelled the search dialog, and the code typed stays in the field, padded to ten
    // characters, with no message.
    EXPECT_EQ(W<QLineEdit>("cb_CodCar")->text(), u"        99"_s);
    EXPECT_TRUE(respostas.Texts().isEmpty()) << respostas.Texts().join(u"|"_s).toStdString();

    delete rom;
    delete dmRom;
    delete par;
    delete dmPar;
}

TEST_F(TelaImpcarTest, TheManifestLinksAreCommittedBeforeTheListOpensAndAFailureIsPassedOver)
{
    // the missing item of note 12 is on load 1 only through its manifest line
    suite->Exec(u"UPDATE tt_ivo SET filrom = NULL, seqrom = NULL WHERE sequen = '       115'"_s);
    QString vistoDeOutraSessao;
    // BeforeOpen runs when the list is about to be read. A second session sees only committed
    // data, so finding 001/1 at that moment proves that the links were committed first and not
    // merely written in the screen's own transaction.
    tela->Dados().qr_carga->BeforeOpen = [&](Query &) {
        testdb::OutraSessao outra(suite->Name(), [](Connection &c) {
            return logistica::Valor(c, u"SELECT filrom || '/' || trim(seqrom) FROM tt_ivo WHERE sequen = '       115'"_s);
        });
        vistoDeOutraSessao = outra.Resultado();
    };
    PesquisaDoVendedor(u"S"_s);
    EXPECT_EQ(vistoDeOutraSessao, u"001/1"_s);
    EXPECT_TRUE(respostas.Texts().isEmpty());
    EXPECT_FALSE(suite->Geral().InTransaction());
    // The hook holds a reference to a local variable and would run again in the second search, so
    // it is removed once its answer is checked.
    tela->Dados().qr_carga->BeforeOpen = nullptr;
    Tecla(Qt::Key_Escape);

    // a routine that fails: rolled back, reported, and the search goes on
    suite->Exec(u"ALTER FUNCTION vincula_romaneio() RENAME TO vincula_romaneio_guardada;"
                "CREATE FUNCTION vincula_romaneio() RETURNS void LANGUAGE plpgsql AS $$ BEGIN"
                "  UPDATE tt_ivo SET filrom = NULL WHERE sequen = '       111';"
                "  RAISE EXCEPTION 'falha de teste'; END $$;"_s);
    respostas.Clear();
    // Esc kept the filters, so F4 repeats the same seller search, this time with the failing
    // routine.
    Tecla(Qt::Key_F4);
    // The real routine comes back before anything is checked. The ASSERT below may leave the test
    // early, and the tests that follow use the same database.
    suite->Exec(u"DROP FUNCTION vincula_romaneio(); ALTER FUNCTION vincula_romaneio_guardada() RENAME TO vincula_romaneio;"_s);
    ASSERT_EQ(respostas.Shown().size(), 1);
    EXPECT_EQ(respostas.Shown()[0].text, u"Erro ao executar função VINCULA_ROMANEIO!"_s);
    EXPECT_EQ(respostas.Shown()[0].caption, u"Erro"_s);
    EXPECT_FALSE(tela->ModoPesquisa());
    // All three loads of the seller are still listed, so the failed link costs only the message.
    EXPECT_EQ(impcar::Cargas(*tela->Dados().qr_carga), (QStringList{u"001/1"_s, u"001/2"_s, u"001/3"_s}));
    EXPECT_EQ(logistica::Valor(suite->Geral(), u"SELECT seqrom FROM tt_ivo WHERE sequen = '       111'"_s), impcar::kCarga1);
    // The failed call must not leave its transaction open, or later statements on this connection
    // would run inside it.
    EXPECT_FALSE(suite->Geral().InTransaction());
}

TEST_F(TelaImpcarTest, TheCheckListOfTwoMarkedLoadsReadBackFromItsPdf)
{
    PesquisaDoVendedor(u"S"_s);
    MarcaNaGrade({u"001/1"_s, u"001/2"_s});
    const QString texto = ImprimePdf(u"impcar_conferencia"_s);
    // The file dialog of the export passes through the same runner, so the names are filtered to
    // count the viewer alone.
    EXPECT_EQ(dialogos.filter(u"FRMRELATORIOS"_s).size(), 1);
    EsperaTextos(texto, {
                            u"Conferência de Carga"_s, u"LOJA MATRIZ LTDA"_s, u"Data:"_s, u"Folha:"_s,
                            // the loads
                            u"ABC1D23"_s, u"CARLOS"_s, u"XYZ9K88"_s,
                            // the addresses with the seller, the documents with their customers
                            u"RUA A, 10 - SE - SAO PAULO/SP - CEP 01001"_s,
                            u"AV B, 200 - AP 3 - CENTRO - SANTA BARBARA D'OESTE/SP - CEP 13450-000"_s,
                            u"NF CF/002-124[2]"_s, u"Ped - 001/1"_s, u"NF 1/001-123"_s, u"NF 1/001-125"_s,
                            u"MARIA"_s, u"JOAO"_s, u"5/2/24 10:30"_s, u"5/4/24 9:00"_s,
                            // lines and the document totals with the DAV's observation
                            u"MESA JANTAR"_s, u"SOFA 3 LUGARES"_s, u"AZUL"_s, u"37,50"_s, u"300,00"_s,
                            u"Observação:"_s, u"Entregar de manha"_s,
                            // page totals: 12.5 + 37.5 + 40 + 25 kg, 100 + 300 + 150 + 200
                            u"115,00"_s, u"750,00"_s,
                        });
    // The observation must print as plain text, without the markup of rich text.
    EXPECT_FALSE(texto.contains(u"rtf1"_s));
    // One heading for each marked load: two plates and two drivers, and the next check puts load 1
    // before load 2.
    EXPECT_EQ(texto.count(u"Placa:"_s), 2);
    EXPECT_EQ(texto.count(u"Motorista:"_s), 2);
    EXPECT_LT(texto.indexOf(u"ABC1D23"_s), texto.indexOf(u"XYZ9K88"_s));
    // each document's footer is its own: the note before the DAV has no observation
    const qsizetype nota = texto.indexOf(u"NF CF/002-124[2]"_s), dav = texto.indexOf(u"Ped - 001/1"_s);
    // The text between the two documents is cut out below, which makes sense only if the note
    // comes first, so a wrong order stops the test here.
    ASSERT_LT(nota, dav);
    EXPECT_FALSE(texto.mid(nota, dav - nota).contains(u"Entregar"_s)) << texto.mid(nota, dav - nota).toStdString();
    // the report data stays open until Cancel
    EXPECT_TRUE(tela->Dados().qr_con->Active());
    Tecla(Qt::Key_Escape);
    EXPECT_FALSE(tela->Dados().qr_con->Active());
}

TEST_F(TelaImpcarTest, TheClosingOfTwoDeliveredLoadsReadBackFromItsPdf)
{
    PesquisaDoVendedor(u"F"_s);
    // Marks the whole result by its button instead of clicking cells, so the report covers every
    // load the closing search found.
    W<QToolButton>("bt_MarcaTodos")->click();
    const QString texto = ImprimePdf(u"impcar_fechamento"_s);
    EsperaTextos(texto, {
                            u"ABC8Y88"_s, u"QWE1R23"_s, u"PEDRO"_s, u"NF 1/001-130"_s, u"NF 1/001-132"_s,
                            u"Subir pela escada"_s, u"SOFA 3 LUGARES"_s,
                            // 40 + 25 + 12.5 kg and 400 + 200 + 100 delivered
                            u"77,50"_s, u"700,00"_s,
                        });
    // the note on the cancelled manifest line does not print
    EXPECT_FALSE(texto.contains(u"NF 1/001-131"_s));
    EXPECT_EQ(texto.count(u"Placa:"_s), 2);
}

TEST_F(TelaImpcarTest, LayoutMenusOfTheKindsWithTheirFilesAndTheBuiltInLayout)
{
    // a layout saved in the check list's folder: its title changed
    {
        // The layout is taken from the report form itself and saved with a new title, so the two
        // layouts can be told apart in the printed text. It is written before the menu is filled,
        // or it would not be listed.
        TdmIMPCAR dados;
        TfrmRIMPCAR form(dados);
        form.rp_conf.FindElement(u"lbTitulo"_s)->text = u"Conferência da Expedição"_s;
        QDir().mkpath(rb + u"/CONCAR"_s);
        report::SaveTemplate(form.rp_conf, rb + u"/CONCAR/EXPEDICAO.RTM"_s);
    }
    PesquisaDoVendedor(u"S"_s);
    W<QToolButton>("bt_MarcaTodos")->click();
    TRBPopupMenu *conf = tela->pp_conf();
    EXPECT_EQ(conf->RBIniVar(), u"CONCAR"_s);
    EXPECT_EQ(tela->pp_fec()->RBIniVar(), u"FECCAR"_s);
    // The signal is sent by hand in place of opening the menu on screen, so that its entries are
    // up to date when they are read below.
    Q_EMIT conf->aboutToShow();
    QStringList itens;
    TRBMenuItem *arquivo = nullptr;
    QAction *padrao = nullptr;
    for (QAction *a : conf->actions()) {
        if (a->isSeparator())
            continue;
        itens << a->text();
        // Entries that stand for a file are TRBMenuItem objects, while the built-in layout is an
        // ordinary action. That difference is how the two are told apart.
        if (auto *item = qobject_cast<TRBMenuItem *>(a))
            arquivo = item;
        else
            padrao = a;
    }
    // The built-in layout comes first, and the file is listed by its name without the extension.
    EXPECT_EQ(itens, (QStringList{u"Padrão"_s, u"EXPEDICAO"_s}));
    // Both pointers are used below, so a missing entry has to end the test here.
    ASSERT_TRUE(arquivo && padrao);

    // the file chosen prints; "Padrão" after it prints the built-in layout again
    QString texto = ImprimePdf(u"impcar_layout_arquivo"_s, [&] { arquivo->trigger(); });
    EXPECT_TRUE(texto.contains(u"Conferência da Expedição"_s));
    texto = ImprimePdf(u"impcar_layout_padrao"_s, [&] { padrao->trigger(); });
    EXPECT_TRUE(texto.contains(u"Conferência de Carga"_s));
    EXPECT_FALSE(texto.contains(u"Conferência da Expedição"_s));

    // the closing's menu has its own folder
    EXPECT_EQ(QDir::cleanPath(tela->pp_fec()->PastaDaEntrada(TRBPopupMenu::Raiz)), QDir::cleanPath(rb + u"/FECCAR"_s));
}

TEST_F(TelaImpcarTest, LoadsWithoutAPlateAndNotesOfOneAddressPrintApart)
{
    // loads 5 and 9 have no plate; load 9 carries two notes of JOAO (one of an item of
    // quantity 0) and a DAV
    suite->Exec(u"INSERT INTO tt_rom (codfil, sequen, filmot, codmot, tipmot, placas, flgest, datope) VALUES"
                "  ('001', '         9', '001', '   202', 'O', NULL, 'A', localtimestamp(0));"
                "UPDATE tt_ivo SET filrom = '001', seqrom = '         5', contem = 2, flgest = 'P' WHERE sequen = '       101';"
                "UPDATE tt_ivo SET filrom = '001', seqrom = '         9', contem = 1, flgest = 'P'"
                "  WHERE sequen IN ('       114', '       116');"
                "INSERT INTO tt_ivo (filvol, sequen, filive, seqive, numive, flgest, contem, filrom, seqrom) VALUES"
                "  ('001', '       122', '001', '        17', 1, 'P', 1, '001', '         9');"_s);
    // The destructor puts the shared rows back however the test ends. The item added and the links
    // go first and load 9 last, so no item is left pointing at a load that no longer exists.
    struct Desfaz {
        DatabaseSuite *s;
        ~Desfaz()
        {
            s->Exec(u"DELETE FROM tt_ivo WHERE sequen = '       122';"
                    "UPDATE tt_ivo SET filrom = NULL, seqrom = NULL, contem = NULL, flgest = 'A'"
                    "  WHERE sequen IN ('       101', '       114', '       116');"
                    "DELETE FROM tt_rom WHERE sequen = '         9';"_s);
        }
    } desfaz{suite};
    PesquisaDoVendedor(u"S"_s);
    MarcaNaGrade({u"001/5"_s, u"001/9"_s});
    const QString texto = ImprimePdf(u"impcar_sem_placa"_s);
    // Two headings are expected although both plates are empty, so the break between loads cannot
    // rest on the plate.
    EXPECT_EQ(texto.count(u"Carga:"_s), 2) << texto.toStdString();
    EsperaTextos(texto, {u"NF 1/001-123"_s, u"NF 1/001-132"_s, u"Ped - 001/2"_s});
}

TEST_F(TelaImpcarTest, TheLoadContentScreenOpensByNameWithItsEmptyList)
{
    // The screen is opened by its name, so the names have to be registered before AbreTela is
    // called. The name is given in lower case and still finds the form.
    RegisterLogisticsForms();
    TdmConteudoCarga dados;
    menu->resize(1000, 700);
    menu->show();
    menu->AbreTela(u"frmconteudocarga"_s);
    ASSERT_NE(frmConteudoCarga, nullptr);
    // Watches the screen, so that the end of the test can tell whether closing the window really
    // deleted it.
    QPointer<TfrmConteudoCarga> conteudo = frmConteudoCarga;
    EXPECT_NE(qobject_cast<QMdiSubWindow *>(conteudo->parentWidget()), nullptr);
    EXPECT_EQ(conteudo->windowTitle(), u"Conteúda de Carga"_s);
    // This reference is read again after the screen is deleted, so the query has to outlive the
    // screen.
    Query &lista = *conteudo->Dados().qr_Imprimir;
    ASSERT_TRUE(lista.Active());
    EXPECT_TRUE(lista.IsEmpty());
    EXPECT_EQ(lista.FieldNames(), (QStringList{u"Imprimir"_s, u"Nº Carga"_s, u"Placa"_s, u"Motorista"_s, u"Volume"_s,
                                              u"Peso"_s}));
    // its buttons do nothing
    for (QPushButton *b : conteudo->findChildren<QPushButton *>())
        b->click();
    EXPECT_TRUE(respostas.Texts().isEmpty());
    SalvaTela(conteudo, u"frmConteudoCarga"_s);
    // The screen sits inside an MDI subwindow, and it is that window that is closed. The deletion
    // is then carried out by hand, as no event loop is running.
    conteudo->parentWidget()->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(conteudo.isNull());
    // Closing the screen also closes its list, so no open query is left behind.
    EXPECT_FALSE(lista.Active());
}
