// The load manifest screen driven as a dispatcher works it, offscreen, on the real server: new
// manifests numbered from the sequence, a manifest opened by its typed number or through the
// search, the driver and carrier lookups, the plate and freight checks, reopening within 48
// hours of the closing, the read-only cancelled manifest, undo, and the question on closing.
#include "foundation/ljufnger_dialeto.h"
#include "lookups/ljdlcpar.h"
#include "lookups/ljflcpar.h"
#include "platform/answerer.h"
#include "platform/data/connection.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/exception.h"
#include "platform/widgets/dbcontrols.h"
#include "platform/widgets/dbgrid.h"
#include "shell/ljddomin.h"
#include "shell/ljfprinc_sessao.h"
#include "shipping/ljdlcrom.h"
#include "shipping/ljdroman.h"
#include "shipping/ljflcrom.h"
#include "shipping/ljfroman.h"
#include "shipping/romaneio_teste.h"
#include "support/answerer_script.h"
#include "support/arquivos.h"
#include "support/screenshot.h"
#include "support/teclado_x.h"
#include "support/testdb.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QDialog>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QString>
#include <QStringList>
#include <QTabWidget>
#include <QTest>
#include <QTextCursor>
#include <QToolButton>
#include <QWidget>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

// Drives the real screen against one database shared by the whole suite, while data modules,
// dialogs and window are built anew for each test. Tests act through the boxes and keys with W,
// Digita, Tecla and AbreNumero, read the header record with Campo, and ask the server with Valor
// what was really written. Messages and questions go to respostas, so an answer has to be queued
// before the action that asks for it. Since the data outlives each test, the seeded manifests are
// left as they were, and saving is done only on manifests the test inserts itself.
class RomaneioTelaTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // Built once for the suite and owned by the fixture until TearDownTestSuite, so rows
        // inserted by one test are still there for the next.
        suite = SuiteRomaneios(u"romaneio_tela"_s);
    }
    static void TearDownTestSuite()
    {
        delete suite;
        suite = nullptr;
    }
    void SetUp() override
    {
        // Process-wide session state, set before the data modules and the screen exist. The user
        // code is padded to six characters because that is how CODUSU holds it: branch and user
        // read back as "001     2" on a new manifest.
        DefineTipoBanco(1);
        FilialTrabalho = u"001"_s;
        UsuarioFilial = u"001"_s;
        UsuarioCodigo = u"     2"_s;
        UsuarioApelido = u"GERENTE"_s;
        // The data modules and the partner dialog come before Abre, because the screen's
        // constructor takes no arguments and already opens its tables.
        dmPar = new TdmAchaPar(suite->Db());
        par = new TfrmAchaPar;
        dm = new TdmRomaneio(suite->Geral());
        Abre();
    }
    void TearDown() override
    {
        // Runners installed by the tests capture the test's local variables by reference, and
        // those are gone by now. The runner is removed first so that nothing below can call it.
        SetModalRunner(nullptr);
        // Windows go before the data modules they work on. Pointers a test never filled are null,
        // which delete accepts.
        delete tela;
        delete acha;
        delete dmAcha;
        delete dm;
        delete par;
        delete dmPar;
        // The database type is global to the process, so it is put back for suites that run after
        // this one.
        DefineTipoBanco(0);
    }
    void Abre()
    {
        tela = new TfrmRomaneio;
        // The fixture owns the window. If closing it deleted it, the visibility check after
        // close() and the delete in TearDown would use a dead pointer.
        tela->setAttribute(Qt::WA_DeleteOnClose, false);
        tela->resize(1100, 640);
        tela->show();
    }

    // Finds a control of the current screen by object name and type at any depth. A wrong name or
    // type records a failure and still returns null, so a caller that uses the pointer directly
    // depends on both being right.
    template <typename T>
    T *W(const char *nome) const
    {
        T *w = tela->findChild<T *>(QString::fromLatin1(nome));
        EXPECT_TRUE(w) << nome;
        return w;
    }
    // Qt also reports a control as disabled when a parent is, so a box can read as off merely
    // because the page around it is.
    bool Ativo(const char *nome) const { return W<QWidget>(nome)->isEnabled(); }
    // Sends the key where a user's would go, to the focused control, and falls back to the window
    // when the application has no focus widget.
    void Tecla(Qt::Key tecla) { QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : tela, tecla); }
    // Types into a box and leaves it.
    void Digita(const char *edit, const QString &texto)
    {
        auto *e = W<QLineEdit>(edit);
        e->setFocus();
        e->selectAll();
        // Removes the selected text, so typing an empty string leaves the box empty instead of
        // keeping its old content.
        QTest::keyClick(e, Qt::Key_Backspace);
        QTest::keyClicks(e, texto);
        // Emitted by hand because focus stays in the box. The screen's reaction runs inside this
        // call, so callers can check its result at once and can also check where the screen put
        // the focus.
        Q_EMIT e->editingFinished();
    }
    // Opens a manifest of branch 001 (or another) by its typed number.
    void AbreNumero(const QString &numero, const QString &filial = u"001"_s)
    {
        // The branch is chosen first because finishing the number is what opens the manifest, and
        // the same number means something else in another branch: 1 exists in 001 but not in 002.
        DefineValorComboDominio(W<QComboBox>("EditFilial"), filial);
        Digita("EditCodigo", numero);
    }
    QString Campo(const char *nome) const
    {
        // Reads the record and not the box, so values come in stored form: a freight the box shows
        // as "150,50" is "150.5" here, and codes keep their leading blanks.
        return dm->qrRomaneio->FieldByName(QString::fromLatin1(nome)).AsString();
    }
    // Drops whatever the screen holds and goes back to choosing.
    void Desfaz()
    {
        // The question comes up only when something changed, so Yes is queued only then.
        if (tela->TemAlteracoes())
            respostas.Queue(mb::IDYES);
        W<QPushButton>("BtnDesfaz")->click();
        // Also forgets the texts recorded so far. Messages a test wants to check must be read
        // before Desfaz.
        respostas.Clear();
    }

    static inline DatabaseSuite *suite = nullptr;
    ScriptedAnswerer respostas;
    TdmAchaPar *dmPar = nullptr;
    TfrmAchaPar *par = nullptr;
    TdmRomaneio *dm = nullptr;
    // Both stay null except in the search test, which creates them itself.
    TdmAchaRomaneio *dmAcha = nullptr;
    TfrmAchaRomaneio *acha = nullptr;
    TfrmRomaneio *tela = nullptr;
};

// Numbers come from a sequence and are not given back, hence 1002 after 1001 is abandoned. The
// expected 1001 holds only while nothing earlier in the suite has drawn a number;
// PlateAndFreightChecks draws one through BtnNovo, so this test has to run before it.
TEST_F(RomaneioTelaTest, NovoTakesTheNextNumbersAndStartsTheManifest)
{
    EXPECT_FALSE(tela->Editando());
    EXPECT_FALSE(Ativo("PageControl"));
    // Taken from the server so that a different clock on the client cannot matter. The format
    // drops the fraction of a second, which keeps this lower bound at or before a DATOPE set
    // within the same second.
    const QDateTime antes =
        QDateTime::fromString(Valor(suite->Geral(), u"SELECT to_char(agora(), 'YYYY-MM-DD\"T\"HH24:MI:SS')"_s), Qt::ISODate);
    QTest::keyClick(W<QLineEdit>("EditCodigo"), Qt::Key_F10);
    EXPECT_EQ(W<QLineEdit>("EditCodigo")->text(), u"      1001"_s);   // shown as stored
    EXPECT_EQ(ValorComboDominio(W<QComboBox>("EditFilial")), u"001"_s);
    ASSERT_EQ(dm->qrRomaneio->State(), DataSetState::Insert);
    EXPECT_EQ(Campo("CODFIL"), u"001"_s);
    EXPECT_EQ(Campo("SEQUEN"), u"      1001"_s);
    EXPECT_EQ(Campo("FILUSU") + Campo("CODUSU"), u"001     2"_s);
    EXPECT_EQ(Campo("NOVO"), u"T"_s);
    // the creation time is the server's
    EXPECT_GE(dm->qrRomaneio->FieldByName(u"DATOPE"_s).AsDateTime(), antes);
    EXPECT_LT(dm->qrRomaneio->FieldByName(u"DATOPE"_s).AsDateTime(), antes.addSecs(60));
    EXPECT_EQ(W<QLineEdit>("DBAPEUSU")->text(), u"GERENTE"_s);
    // the first line is started, blank, the grid open for typing
    EXPECT_EQ(dm->qrItem->RecordCount(), 1);
    EXPECT_TRUE(dm->qrItem->FieldByName(u"FILVEN"_s).IsNull());
    EXPECT_FALSE(W<DBGrid>("gdItens")->ReadOnly());
    // the editing state of an open manifest
    EXPECT_TRUE(tela->Editando());
    // Choosing and editing exclude each other: the controls that pick a manifest go off while one
    // is open, and the editing ones come on.
    for (const char *desligado : {"BtnBusca", "BtnNovo", "EditFilial", "EditCodigo", "cbOrdem", "BtnReabrir"})
        EXPECT_FALSE(Ativo(desligado)) << desligado;
    for (const char *ligado : {"BtnDesfaz", "OkBtn", "BtnGrupo", "PageControl", "DBFILMOT", "DBVeiculo", "BtnInclui"})
        EXPECT_TRUE(Ativo(ligado)) << ligado;
    // Asks the window for its own focus child, which Qt keeps even when the window is not the
    // active one.
    EXPECT_EQ(tela->focusWidget(), W<QWidget>("DBFILMOT"));

    // Esc drops the new manifest after the question; the next one takes the next number
    respostas.Queue(mb::IDYES);
    Tecla(Qt::Key_Escape);
    EXPECT_EQ(respostas.Texts(), QStringList{u"Foram alterados dados do romaneio. Deseja abandonar as alterações?"_s});
    EXPECT_FALSE(tela->Editando());
    QTest::keyClick(W<QLineEdit>("EditCodigo"), Qt::Key_F10);
    EXPECT_EQ(W<QLineEdit>("EditCodigo")->text(), u"      1002"_s);
    EXPECT_EQ(Campo("SEQUEN"), u"      1002"_s);
    Desfaz();
    // Abandoning a new manifest leaves no row behind; only its number is used up.
    EXPECT_EQ(Valor(suite->Geral(), u"SELECT count(*) FROM tt_rom WHERE sequen IN ('      1001', '      1002')"_s),
              u"0"_s);
}

TEST_F(RomaneioTelaTest, TypedNumberOpensItsManifestAndAnUnknownOneIsRefused)
{
    // A manifest is identified by branch and number together, so the cases vary both. Blanks
    // around the number are ignored, and a quote in it must end in the ordinary "not found"
    // message, not in an SQL error.
    struct Caso {
        const char *nota;
        QString filial, numero;
        bool existe;
    };
    const Caso casos[] = {
        {"number without blanks", u"001"_s, u"1"_s, true},
        {"number with blanks around it", u"001"_s, u" 1 "_s, true},
        {"the number of another branch", u"002"_s, u"3"_s, true},
        {"a number that does not exist", u"001"_s, u"999"_s, false},
        {"a number of another branch only", u"002"_s, u"1"_s, false},
        {"a quote in the number", u"001"_s, u"1'"_s, false},
    };
    for (const Caso &c : casos) {
        respostas.Clear();
        AbreNumero(c.numero, c.filial);
        if (c.existe) {
            EXPECT_TRUE(respostas.Texts().isEmpty()) << c.nota;
            EXPECT_TRUE(tela->Editando()) << c.nota;
            // Trimmed on both sides because SEQUEN is stored right-aligned in ten characters while
            // the case holds the number as typed.
            EXPECT_EQ(Campo("SEQUEN").trimmed(), c.numero.trimmed()) << c.nota;
            EXPECT_EQ(Campo("CODFIL"), c.filial) << c.nota;
            Desfaz();
        } else {
            EXPECT_EQ(respostas.Texts(), QStringList{u"Código não existe!"_s}) << c.nota;
            // A refused number is cleared from the box, and the screen stays in the choosing
            // state.
            EXPECT_EQ(W<QLineEdit>("EditCodigo")->text(), QString()) << c.nota;
            EXPECT_FALSE(tela->Editando()) << c.nota;
        }
    }

    // what the manifest shows: names, observation as text, freight with two decimals, lines
    AbreNumero(u"1"_s);
    EXPECT_EQ(W<QLineEdit>("DBNOMMOT")->text(), u"CARLOS MOTORISTA"_s);
    EXPECT_EQ(W<QLineEdit>("DBNOMTRA")->text(), u"CARLAO"_s);
    EXPECT_EQ(W<QLineEdit>("DBNOMTRANSP")->text(), u"TRANSPORTES RAPIDO LTDA"_s);
    EXPECT_EQ(W<QLineEdit>("DBAPEUSU")->text(), u"GERENTE"_s);
    EXPECT_EQ(W<QLineEdit>("DBVLRFRE")->text(), u"150,50"_s);
    EXPECT_EQ(W<QPlainTextEdit>("DBOBSERV")->toPlainText(), u"ENTREGA NA RUA D'AVILA"_s);
    EXPECT_EQ(dm->qrItem->RecordCount(), 2);
    // A stored manifest opens with its lines read only, unlike a new one, whose grid is open for
    // typing.
    EXPECT_TRUE(W<DBGrid>("gdItens")->ReadOnly());
    EXPECT_EQ(dm->qrRomaneio->State(), DataSetState::Browse);   // opening changes nothing
    Desfaz();
    EXPECT_TRUE(respostas.Texts().isEmpty());
}

TEST_F(RomaneioTelaTest, DriverAndCarrierComeFromTheirLookups)
{
    // The partner dialog, when it opens, picks the partner whose name starts with the text.
    QString nomeNoDialogo;
    int dialogos = 0;
    // Stands in for running a dialog modally. Openings are counted even when the dialog is
    // cancelled at once, which lets the cases prove that a code found directly opens none.
    SetModalRunner([&](QDialog &d) {
        ++dialogos;
        // Preset to Rejected so that only a real choice in the grid can turn the result into an
        // acceptance.
        d.setResult(QDialog::Rejected);
        if (nomeNoDialogo.isEmpty())
            return d.result();
        d.show();
        auto *nome = d.findChild<QLineEdit *>(u"edNomeInicia"_s);
        nome->setText(nomeNoDialogo);
        // F4 runs the search by the start of the name, then F12 in the grid takes the row found.
        QTest::keyClick(nome, Qt::Key_F4);
        QTest::keyClick(d.findChild<QWidget *>(u"GridParceiros"_s), Qt::Key_F12);
        d.hide();
        return d.result();
    });
    struct Caso {
        const char *nota;
        bool motorista;
        QString codigo;   // typed into the code box; empty: the lookup button
        QString nomeNoDialogo;
        int dialogos;
        // The key is branch and code joined. A code that is found is padded to six characters, so
        // typing 205 gives "001   205"; one that is not found stays as typed, which gives
        // "001204".
        QString chave, tipo, nome, sobrenome;
    };
    const Caso casos[] = {
        {"driver typed", true, u"205"_s, QString(), 0, u"001   205"_s, u"O"_s, u"CARLOS MOTORISTA"_s, u"PEREIRA"_s},
        {"driver from the dialog", true, QString(), u"PAULO"_s, 1, u"001   211"_s, u"O"_s, u"PAULO CONDUTOR"_s,
         u"ALVES"_s},
        {"carrier typed", false, u"210"_s, QString(), 0, u"001   210"_s, u"T"_s, u"LOGISTICA VELOZ LTDA"_s,
         u"VELOZ"_s},
        {"carrier from the dialog", false, QString(), u"TRANSPORTES"_s, 1, u"001   204"_s, u"T"_s,
         u"TRANSPORTES RAPIDO LTDA"_s, u"RAPIDO"_s},
        // a code of no driver opens the dialog; cancelled, the box keeps what was typed and no
        // driver is taken
        {"a carrier's code as driver", true, u"204"_s, QString(), 1, u"001204"_s, QString(), QString(), QString()},
    };
    for (const Caso &c : casos) {
        AbreNumero(u"3"_s, u"002"_s);   // neither driver nor its role letter yet
        ASSERT_TRUE(tela->Editando()) << c.nota;
        dialogos = 0;
        nomeNoDialogo = c.nomeNoDialogo;
        const char *filial = c.motorista ? "DBFILMOT" : "DBFILTRA";
        const char *codigo = c.motorista ? "DBCODMOT" : "DBCODTRA";
        if (c.codigo.isEmpty()) {
            W<QToolButton>(c.motorista ? "btMotorista" : "btTransportadora")->click();
        } else {
            // The code is looked up within its branch, so the branch has to be in place before
            // Digita finishes the code box.
            W<DBComboBox>(filial)->SetValue(u"001"_s);
            Digita(codigo, c.codigo);
        }
        EXPECT_EQ(dialogos, c.dialogos) << c.nota;
        if (c.motorista) {
            EXPECT_EQ(Campo("FILMOT") + Campo("CODMOT"), c.chave) << c.nota;
            EXPECT_EQ(Campo("TIPMOT"), c.tipo) << c.nota;
            EXPECT_EQ(W<QLineEdit>("DBNOMMOT")->text(), c.nome) << c.nota;
            EXPECT_EQ(W<QLineEdit>("DBULTMOT")->text(), c.sobrenome) << c.nota;
        } else {
            EXPECT_EQ(Campo("FILTRA") + Campo("CODTRA"), c.chave) << c.nota;
            EXPECT_EQ(Campo("TIPTRA"), c.tipo) << c.nota;
            EXPECT_EQ(W<QLineEdit>("DBNOMTRANSP")->text(), c.nome) << c.nota;
            EXPECT_EQ(W<QLineEdit>("DBULTTRANSP")->text(), c.sobrenome) << c.nota;
        }
        Desfaz();
    }
    // nothing was written
    EXPECT_EQ(Valor(suite->Geral(), u"SELECT coalesce(codmot, '-') || coalesce(tipmot, '-') || codtra FROM tt_rom "
                                    u"WHERE codfil = '002' AND sequen = '         3'"_s),
              u"--   204"_s);
}

// Covers what happens to the value as well as the message, because a refusal does not always empty
// the field: a plate of the wrong form is dropped, while one belonging to another carrier is
// reported and kept.
TEST_F(RomaneioTelaTest, PlateAndFreightChecks)
{
    struct Caso {
        const char *nota;
        QString numero;   // the manifest (empty: a new one, without carrier)
        const char *caixa;
        QString digitado;
        QString mensagem;
        QString placa, frete;   // PLACAS and VLRFRE afterwards
    };
    // Each case starts from the stored values, since the one before was undone; manifest 1 has
    // plate ABC1234 and freight 150.5. So typing -5 leaves the plate alone and empties the
    // freight, and typing 12,5 gives 12.5.
    const Caso casos[] = {
        {"a plate before any carrier", QString(), "DBVeiculo", u"ABC1234"_s,
         u"Os dados da transportadora deve ser informado"_s, u"ABC1234"_s, QString()},
        {"a plate out of form", u"1"_s, "DBVeiculo", u"AB12"_s, u"Placa Inválida."_s, QString(), u"150.5"_s},
        {"a vehicle of another carrier", u"1"_s, "DBVeiculo", u"XYZ9876"_s,
         u"Veículo não cadastrado na Transportadora."_s, u"XYZ9876"_s, u"150.5"_s},
        {"the carrier's vehicle typed in lower case", u"1"_s, "DBVeiculo", u"abc1234"_s, QString(), u"ABC1234"_s,
         u"150.5"_s},
        {"a negative freight", u"1"_s, "DBVLRFRE", u"-5"_s, u"Valor do Frete não pode ser negativo."_s,
         u"ABC1234"_s, QString()},
        {"a freight with decimals", u"1"_s, "DBVLRFRE", u"12,5"_s, QString(), u"ABC1234"_s, u"12.5"_s},
    };
    for (const Caso &c : casos) {
        if (c.numero.isEmpty())
            W<QPushButton>("BtnNovo")->click();
        else
            AbreNumero(c.numero);
        ASSERT_TRUE(tela->Editando()) << c.nota;
        // Cleared after opening, so that only messages caused by the typed value are compared.
        respostas.Clear();
        Digita(c.caixa, c.digitado);
        EXPECT_EQ(respostas.Texts(), c.mensagem.isEmpty() ? QStringList() : QStringList{c.mensagem}) << c.nota;
        EXPECT_EQ(Campo("PLACAS"), c.placa) << c.nota;
        // A null freight is mapped to the empty string, so an empty expectation means null and a
        // stored zero would fail.
        EXPECT_EQ(dm->qrRomaneio->FieldByName(u"VLRFRE"_s).IsNull() ? QString() : Campo("VLRFRE"), c.frete) << c.nota;
        // Both refusals of the plate itself must return the focus to its box. The case without a
        // carrier makes no claim about focus.
        if (c.mensagem == u"Placa Inválida."_s || c.mensagem.startsWith(u"Veículo"_s))
            EXPECT_EQ(tela->focusWidget(), W<QWidget>("DBVeiculo")) << c.nota;
        Desfaz();
    }
}

// The manifest typed through on a real X server: its number typed after a click opens it; the
// driver's code typed over the one it has finds the other driver; "abc" typed as the freight is
// refused in Portuguese naming the field, the freight before kept.
TEST_F(RomaneioTelaTest, ManifestTypedOnTheXServer)
{
    if (!teclado_x::NoServidorX())
        GTEST_SKIP() << "precisa de um servidor X (scripts/xserver_test.sh)";
    // Real key events go to the window that holds the focus on the server, so the screen must be
    // active before anything is typed.
    ASSERT_TRUE(teclado_x::Ativa(tela));
    respostas.Clear();
    auto *numero = W<QLineEdit>("EditCodigo");
    ASSERT_TRUE(teclado_x::Clica(numero));
    // Events from the X server arrive later, not within the call that sends them, so each effect
    // is waited for before it is checked.
    ASSERT_TRUE(teclado_x::Espera([&] { return numero->hasFocus(); }));
    ASSERT_TRUE(teclado_x::Digita(u"1"_s));
    ASSERT_TRUE(teclado_x::Teclas({u"Return"_s}));
    ASSERT_TRUE(teclado_x::Espera([&] { return tela->Editando(); })) << respostas.Texts().join(u'|').toStdString();
    EXPECT_EQ(Campo("SEQUEN").trimmed(), u"1"_s);
    EXPECT_EQ(W<QLineEdit>("DBNOMTRANSP")->text(), u"TRANSPORTES RAPIDO LTDA"_s);

    // Replaces a box's content the way a user does: click, select all, type, Tab. The steps stop
    // at the first that fails. The last wait also accepts a message, because a refused value may
    // keep the focus in the box.
    const auto digita = [&](const char *nome, const QString &texto) {
        auto *e = W<QLineEdit>(nome);
        return teclado_x::Clica(e) && teclado_x::Espera([&] { return e->hasFocus(); })
               && teclado_x::Teclas({u"ctrl+a"_s}) && teclado_x::Digita(texto) && teclado_x::Teclas({u"Tab"_s})
               && teclado_x::Espera([&] { return !e->hasFocus() || !respostas.Texts().isEmpty(); });
    };
    ASSERT_TRUE(digita("DBCODMOT", u"211"_s));
    EXPECT_TRUE(teclado_x::Espera([&] { return W<QLineEdit>("DBNOMMOT")->text() == u"PAULO CONDUTOR"_s; }))
        << W<QLineEdit>("DBNOMMOT")->text().toStdString();
    EXPECT_EQ(Campo("FILMOT") + Campo("CODMOT"), u"001   211"_s);
    EXPECT_TRUE(respostas.Texts().isEmpty()) << respostas.Texts().join(u'|').toStdString();

    ASSERT_TRUE(digita("DBVLRFRE", u"abc"_s));
    ASSERT_TRUE(teclado_x::Espera([&] { return !respostas.Texts().isEmpty(); }));
    EXPECT_EQ(respostas.Texts(), QStringList{u"\"abc\" não é um número válido para \"Valor do Frete\". Informe o número com a "
                                             "vírgula antes dos decimais, como 1234,56."_s});
    EXPECT_EQ(Campo("VLRFRE"), u"150.5"_s);
    SalvaTela(tela, u"romaneio_servidor_x"_s);
    Desfaz();
}

// The 48 hours count from the closing message in the log, or from the creation when there is none.
// The limit is tested an hour to either side, at 47 and 49.
TEST_F(RomaneioTelaTest, ReopeningWithin48HoursOfTheClosing)
{
    // Manifests closed by an update of their state, as the distribution closes them, their
    // closing message moved back; and closed ones without any closing message.
    struct Caso {
        const char *nota;
        QString numero;
        bool mensagem;   // closed by an update (else inserted closed, counting from its creation)
        int horas;       // how long ago it was closed (or created)
        bool permitido;
    };
    const Caso casos[] = {
        {"closed 47 hours ago", u"40"_s, true, 47, true},
        {"closed 49 hours ago", u"41"_s, true, 49, false},
        {"no closing message, created 47 hours ago", u"42"_s, false, 47, true},
        {"no closing message, created 49 hours ago", u"43"_s, false, 49, false},
    };
    for (const Caso &c : casos) {
        // Pads to the stored width of ten: "40" becomes eight blanks followed by 40.
        const QString sequen = c.numero.rightJustified(10, u' ');
        if (c.mensagem) {
            // Created 200 hours ago on purpose: manifest 40 may be reopened only if its closing
            // message, 47 hours old, is what counts and not its creation. The update to 'F' comes
            // before the change to tl_rom because it produces the message being moved back. The %
            // after STATUS: is left alone by arg(), as no digit follows it.
            suite->Exec(u"INSERT INTO tt_rom (codfil, sequen, datope, flgest) VALUES ('001', '%1', agora() - interval '200 hours', 'A');"
                        u"UPDATE tt_rom SET flgest = 'F' WHERE codfil = '001' AND sequen = '%1';"
                        u"UPDATE tl_rom SET datope = agora() - interval '%2 hours' WHERE seqrom = '%1' AND msglog LIKE 'STATUS:%'"_s
                            .arg(sequen)
                            .arg(c.horas));
        } else {
            // Inserted already closed, so no change of state is logged and DATOPE is the only time
            // to count from.
            suite->Exec(u"INSERT INTO tt_rom (codfil, sequen, datope, flgest) VALUES ('001', '%1', agora() - interval '%2 hours', 'F')"_s
                            .arg(sequen)
                            .arg(c.horas));
        }
        AbreNumero(c.numero);
        ASSERT_TRUE(tela->Editando()) << c.nota;
        EXPECT_TRUE(Ativo("BtnReabrir")) << c.nota;   // closed manifests open editable
        EXPECT_TRUE(Ativo("OkBtn")) << c.nota;
        respostas.Clear();
        // Queued for the refused cases too. They show only the refusal, which proves the time is
        // checked before the question is asked.
        respostas.Queue(mb::IDYES);
        Tecla(Qt::Key_F7);
        if (c.permitido) {
            EXPECT_EQ(respostas.Texts(), QStringList{u"Deseja reabrir o romaneio?"_s}) << c.nota;
            EXPECT_EQ(respostas.Shown().value(0).caption, u"Reabertura de Romaneio"_s) << c.nota;
            EXPECT_EQ(Campo("FLGEST"), u"A"_s) << c.nota;
            EXPECT_FALSE(Ativo("BtnReabrir")) << c.nota;
        } else {
            EXPECT_EQ(respostas.Texts(),
                      QStringList{u"Não é permitido reabrir um romaneio fechado há mais de 48 horas!"_s})
                << c.nota;
            EXPECT_EQ(Campo("FLGEST"), u"F"_s) << c.nota;
        }
        // the reopening waits for the save
        EXPECT_EQ(Valor(suite->Geral(), u"SELECT flgest FROM tt_rom WHERE sequen = '%1'"_s.arg(sequen)), u"F"_s)
            << c.nota;
        // Undoing also drops the reopening, so manifest 40 is still closed when it is opened again
        // after the loop.
        Desfaz();
    }

    // answered No: nothing changes
    AbreNumero(u"40"_s);
    respostas.Queue(mb::IDNO);
    W<QPushButton>("BtnReabrir")->click();
    EXPECT_EQ(Campo("FLGEST"), u"F"_s);
    EXPECT_TRUE(Ativo("BtnReabrir"));
    Desfaz();
}

// Editing and reopening are separate matters: closed and delivered manifests can be edited and
// also offer reopening, an open one has nothing to reopen, and a cancelled one allows neither. The
// button depends on the state alone; the 48 hours are checked when it is used.
TEST_F(RomaneioTelaTest, EachStateOpensWithItsControls)
{
    const char *edicao[] = {"OkBtn",      "BtnGrupo",  "DBFILMOT",  "DBCODMOT",  "btMotorista", "DBFILTRA",
                            "DBCODTRA",   "DBVLRFRE",  "DBVeiculo", "DBOBSERV",  "BtnInclui",   "BtnExclui",
                            "BtnAtiva",   "BtnMarca",  "dtEntrega", "BtnAplicar"};
    struct Caso {
        QString filial, numero;
        bool editavel, reabrir;
    };
    const Caso casos[] = {
        {u"001"_s, u"1"_s, true, false},   // open
        {u"001"_s, u"2"_s, true, true},    // closed
        {u"002"_s, u"3"_s, true, true},    // delivered
        {u"001"_s, u"4"_s, false, false},  // cancelled: read only
    };
    for (const Caso &c : casos) {
        AbreNumero(c.numero, c.filial);
        ASSERT_TRUE(tela->Editando()) << c.numero.toStdString();
        EXPECT_TRUE(Ativo("BtnDesfaz")) << c.numero.toStdString();
        EXPECT_EQ(Ativo("BtnReabrir"), c.reabrir) << c.numero.toStdString();
        for (const char *controle : edicao)
            EXPECT_EQ(Ativo(controle), c.editavel) << controle << " " << c.numero.toStdString();
        // closing the cancelled manifest asks nothing
        respostas.Clear();
        // No answer is queued, because leaving a manifest that was only looked at must not ask
        // anything, whatever its state.
        Tecla(Qt::Key_Escape);
        EXPECT_TRUE(respostas.Texts().isEmpty()) << c.numero.toStdString();
        EXPECT_FALSE(tela->Editando());
        EXPECT_TRUE(Ativo("BtnBusca"));
        EXPECT_FALSE(Ativo("PageControl"));
    }
}

// Changes the driver, the plate and the observation, then checks both the reopened screen and the
// table, so that neither a leftover in memory nor a write to the server goes unnoticed.
TEST_F(RomaneioTelaTest, UndoLeavesNothingOfTheChanges)
{
    AbreNumero(u"1"_s);
    // Calls the screen's own confirmation with the padded code, which fills in the driver without
    // going through a dialog.
    tela->ConfirmaMot(u"001"_s, u"   211"_s);
    // This vehicle belongs to another carrier, so a message is recorded here; it is cleared before
    // the question on leaving is checked.
    Digita("DBVeiculo", u"XYZ9876"_s);
    W<QPlainTextEdit>("DBOBSERV")->setPlainText(u"OUTRA OBSERVAÇÃO\nSEGUNDA LINHA"_s);
    EXPECT_TRUE(Campo("OBSERV").startsWith(u"{\\rtf1"_s));
    ASSERT_EQ(W<QLineEdit>("DBNOMMOT")->text(), u"PAULO CONDUTOR"_s);

    // No keeps editing with the changes
    respostas.Clear();
    respostas.Queue(mb::IDNO);
    Tecla(Qt::Key_Escape);
    EXPECT_EQ(respostas.Shown().value(0).caption, u"Abandono de alteração"_s);
    EXPECT_TRUE(tela->Editando());
    EXPECT_EQ(Campo("CODMOT"), u"   211"_s);

    Desfaz();
    EXPECT_FALSE(tela->Editando());
    AbreNumero(u"1"_s);
    EXPECT_EQ(Campo("CODMOT"), u"   205"_s);
    EXPECT_EQ(Campo("PLACAS"), u"ABC1234"_s);
    EXPECT_EQ(W<QLineEdit>("DBNOMMOT")->text(), u"CARLOS MOTORISTA"_s);
    EXPECT_EQ(W<QPlainTextEdit>("DBOBSERV")->toPlainText(), u"ENTREGA NA RUA D'AVILA"_s);
    EXPECT_EQ(Valor(suite->Geral(), u"SELECT codmot || placas FROM tt_rom WHERE codfil = '001' AND sequen = '         1'"_s),
              u"   205ABC1234"_s);
    Desfaz();
}

TEST_F(RomaneioTelaTest, ObservationIsWrittenBackAsRichText)
{
    AbreNumero(u"1"_s);
    // Braces and the backslash are part of RTF's own syntax, and accents and line breaks need
    // encoding as well, so this text comes back intact only if the screen escapes them properly.
    const QString texto = u"ENTREGAR À TARDE {PORTÃO 2}\nLIGAR ANTES \\ CONFIRMAR"_s;
    W<QPlainTextEdit>("DBOBSERV")->setPlainText(texto);
    const QString rtf = Campo("OBSERV");
    EXPECT_TRUE(rtf.startsWith(u"{\\rtf1"_s));
    // the stored text reads back as typed through the server's converter
    Query q(&suite->Geral());
    q.SQL().SetText(u"SELECT rtf2txt(:RTF) AS TEXTO"_s);
    q.ParamByName(u"RTF"_s).SetAsString(rtf);
    q.Open();
    // Line ends are brought to a single form and outer blanks dropped, so only the text itself is
    // compared.
    EXPECT_EQ(q.FieldByName(u"TEXTO"_s).AsString().trimmed().replace(u"\r\n"_s, u"\n"_s), texto);
    W<QPlainTextEdit>("DBOBSERV")->clear();
    // An emptied observation is stored as null, not as an RTF document without text.
    EXPECT_TRUE(dm->qrRomaneio->FieldByName(u"OBSERV"_s).IsNull());
    Desfaz();
}

// Covers the three answers to the question on closing, a close without changes, and a save that is
// refused. When the save fails the window must stay open with the changes in it, just as with
// Cancel.
TEST_F(RomaneioTelaTest, ClosingWithChangesAsksAndSavesThroughTheSave)
{
    // a stored manifest without notes: driver only, as the load distribution makes them
    suite->Exec(u"INSERT INTO tt_rom (codfil, sequen, filmot, codmot, tipmot, filusu, codusu, datope) VALUES "
                u"('001', '        60', '001', '   205', 'O', '001', '     2', '2026-03-01 08:00:00')"_s);
    struct Caso {
        const char *nota;
        QString motorista;   // the driver chosen (empty: no change)
        bool placaAlheia;    // with a carrier and a plate of another carrier: the save refuses
        // Zero means no question is expected, and then no answer is queued.
        int resposta;
        bool fecha;
        QStringList mensagens;
    };
    const QString pergunta = u"Foram alterados dados do romaneio. Deseja gravar as alterações antes de sair da tela?"_s;
    // The order matters. The third case saves driver 211, so the last two choose 205 in order to
    // differ from the stored row and count as a change. The refused save before it must leave
    // nothing, which is why the final check finds 211 and no carrier.
    const Caso casos[] = {
        {"no changes: no question", QString(), false, 0, true, {}},
        {"Yes and a refused save", u"   211"_s, true, mb::IDYES, false,
         {pergunta, u"Veículo não cadastrado na Transportadora"_s}},
        {"Yes and the save", u"   211"_s, false, mb::IDYES, true, {pergunta}},
        {"No", u"   205"_s, false, mb::IDNO, true, {pergunta}},
        {"Cancel", u"   205"_s, false, mb::IDCANCEL, false, {pergunta}},
    };
    for (const Caso &c : casos) {
        AbreNumero(u"60"_s);
        ASSERT_TRUE(tela->Editando()) << c.nota;
        if (!c.motorista.isEmpty())   // a header in edit, nothing posted yet
            tela->ConfirmaMot(u"001"_s, c.motorista);
        if (c.placaAlheia) {
            tela->ConfirmaTra(u"001"_s, u"   204"_s);
            // Set on the field, not typed, so the check made on leaving the plate box does not run
            // and the refusal has to come from the save.
            dm->qrRomaneio->FieldByName(u"PLACAS"_s).SetAsString(u"XYZ9876"_s);
        }
        respostas.Clear();
        if (c.resposta)
            respostas.Queue(c.resposta);
        tela->close();
        EXPECT_EQ(respostas.Texts(), c.mensagens) << c.nota;
        EXPECT_EQ(tela->isVisible(), !c.fecha) << c.nota;
        if (c.fecha) {
            EXPECT_FALSE(dm->qrRomaneio->Active()) << c.nota;   // closing closes the queries
            // The closed screen has closed its queries, so the next case needs a new one.
            delete tela;
            Abre();
        } else {
            EXPECT_EQ(Campo("CODMOT"), c.motorista) << c.nota;   // the changes stay
            Desfaz();
        }
    }
    // only the save answered Yes was written
    EXPECT_EQ(Valor(suite->Geral(), u"SELECT codmot || coalesce(codtra, '-') FROM tt_rom "
                                    u"WHERE codfil = '001' AND sequen = '        60'"_s),
              u"   211-"_s);
}

TEST_F(RomaneioTelaTest, OkSavesAndEnterMovesOn)
{
    // This test really saves, so it works on a manifest of its own. It has no observation, which
    // lets the typed text be compared whole.
    suite->Exec(u"INSERT INTO tt_rom (codfil, sequen, filmot, codmot, tipmot, filusu, codusu, datope) VALUES "
                u"('001', '        61', '001', '   205', 'O', '001', '     2', '2026-03-01 08:00:00')"_s);
    AbreNumero(u"61"_s);
    // Enter moves to the next box, but types a line break in the observation
    W<QWidget>("DBVLRFRE")->setFocus();
    // Enter acts like Tab in single-line boxes, but the observation has to keep it for its own
    // line breaks.
    QTest::keyClick(W<QWidget>("DBVLRFRE"), Qt::Key_Return);
    EXPECT_NE(tela->focusWidget(), W<QWidget>("DBVLRFRE"));
    auto *obs = W<QPlainTextEdit>("DBOBSERV");
    obs->setFocus();
    obs->moveCursor(QTextCursor::End);
    QTest::keyClicks(obs, u"CARGA"_s);
    QTest::keyClick(obs, Qt::Key_Return);
    QTest::keyClicks(obs, u"LEVE"_s);
    EXPECT_EQ(obs->toPlainText(), u"CARGA\nLEVE"_s);

    // F12 saves and returns the screen to choosing
    respostas.Clear();
    // Pressed inside the observation, so the text just typed must reach the record before the save
    // even though the focus never left the box.
    QTest::keyClick(obs, Qt::Key_F12);
    EXPECT_TRUE(respostas.Texts().isEmpty()) << respostas.Texts().join(u'|').toStdString();
    EXPECT_FALSE(tela->Editando());
    for (const char *desligado : {"OkBtn", "BtnDesfaz", "BtnReabrir", "BtnGrupo", "PageControl"})
        EXPECT_FALSE(Ativo(desligado)) << desligado;
    for (const char *ligado : {"BtnBusca", "BtnNovo", "EditCodigo"})
        EXPECT_TRUE(Ativo(ligado)) << ligado;
    // The converter's carriage returns are removed so that the line break compares as a plain line
    // feed.
    EXPECT_EQ(Valor(suite->Geral(), u"SELECT replace(rtf2txt(observ), chr(13), '') FROM tt_rom "
                                    u"WHERE codfil = '001' AND sequen = '        61'"_s).trimmed(),
              u"CARGA\nLEVE"_s);
}

// The same runner serves both searches: it holds escolhe by reference, so changing the flag
// between the two presses of F4 turns a cancelled search into a chosen one.
TEST_F(RomaneioTelaTest, SearchOpensTheChosenManifestAsTypingDoes)
{
    dmAcha = new TdmAchaRomaneio(suite->Geral());
    acha = new TfrmAchaRomaneio;
    bool escolhe = true;
    SetModalRunner([&](QDialog &d) {
        // Any other dialog is turned away. The cast is needed because a lambda's return statements
        // must agree on one type, and d.result() is an int.
        if (&d != acha)
            return int(QDialog::Rejected);
        d.setResult(QDialog::Rejected);
        d.show();
        if (escolhe) {
            // Filters by plate XYZ9876, which leads to manifest 2 of branch 001, the one expected
            // below.
            d.findChild<QCheckBox *>(u"ck_Placas"_s)->setChecked(true);
            d.findChild<QLineEdit *>(u"ed_Placas"_s)->setText(u"XYZ9876"_s);
            acha->Pesquisar();
            QTest::keyClick(acha->Grade(), Qt::Key_F12);
        } else {
            QTest::keyClick(acha->Grade(), Qt::Key_Escape);
        }
        d.hide();
        return d.result();
    });
    // cancelled: still choosing, the search still offered
    escolhe = false;
    QTest::keyClick(W<QLineEdit>("EditCodigo"), Qt::Key_F4);
    EXPECT_FALSE(tela->Editando());
    EXPECT_TRUE(Ativo("BtnBusca"));

    escolhe = true;
    QTest::keyClick(W<QLineEdit>("EditCodigo"), Qt::Key_F4);
    ASSERT_TRUE(tela->Editando());
    EXPECT_EQ(Campo("CODFIL") + Campo("SEQUEN"), u"001         2"_s);
    EXPECT_EQ(W<QLineEdit>("EditCodigo")->text(), u"         2"_s);
    // the same state as the number typed: "Grupo NF" on, the lines read only
    EXPECT_TRUE(Ativo("BtnGrupo"));
    EXPECT_TRUE(W<DBGrid>("gdItens")->ReadOnly());
    EXPECT_FALSE(Ativo("BtnBusca"));
    Desfaz();
}

TEST_F(RomaneioTelaTest, TablesThatCannotBeOpenedCloseTheScreen)
{
    // The screen from SetUp goes first, and the pointer is nulled because TearDown would otherwise
    // delete it again if the test stopped early.
    delete tela;
    tela = nullptr;
    // With the table of the lines out of reach, the constructor fails while opening its queries.
    suite->Exec(u"ALTER TABLE tt_iro RENAME TO tt_iro_fora"_s);
    respostas.Clear();
    EXPECT_THROW(new TfrmRomaneio, EAbort);
    // Renamed back before any ASSERT, since a failed one leaves the test at once and the shared
    // database would stay without the table for the tests that follow.
    suite->Exec(u"ALTER TABLE tt_iro_fora RENAME TO tt_iro"_s);
    ASSERT_EQ(respostas.Texts().size(), 1);
    EXPECT_TRUE(respostas.Texts().first().startsWith(u"Falha na abertura da tabela."_s));
    EXPECT_TRUE(respostas.Texts().first().contains(u"tt_iro"_s)) << respostas.Texts().first().toStdString();
    // The failed constructor must not leave the global pointer aimed at an object that no longer
    // exists.
    EXPECT_EQ(frmRomaneio, nullptr);
    // With the table back the screen has to open again, which shows that the failure left nothing
    // behind that blocks it.
    Abre();
}

// Compares nothing: it saves a picture of the first page and of the second, for someone to look
// at.
TEST_F(RomaneioTelaTest, Screenshot)
{
    AbreNumero(u"1"_s);
    SalvaTela(tela, u"frmRomaneio"_s);
    W<QTabWidget>("PageControl")->setCurrentIndex(1);
    SalvaTela(tela, u"frmRomaneio_notas"_s);
    Desfaz();
}
