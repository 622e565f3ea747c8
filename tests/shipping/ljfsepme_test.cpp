// The picking screen driven as a picker works it, offscreen, on the real server: the two menu
// items and their modes, the masks of the document keys, every refusal of a load, the delivery
// items of a first opening, packed and picked documents, the count columns, footer sums and
// colours of both modes, the product panel, the "Somente Em Aberto" filter kept per user and
// the help link.
#include "separacao_fixture.h"
#include "shell/ambiente_shell.h"

#include "foundation/ljucaminhos.h"
#include "foundation/ljufnger_ini.h"
#include "platform/answerer.h"
#include "platform/data/connection.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/sysutils.h"
#include "platform/widgets/dbgrid.h"
#include "platform/widgets/maskedit.h"
#include "shell/ljfprinc.h"
#include "shell/ljfprinc_menus.h"
#include "shell/ljfprinc_sessao.h"
#include "shipping/ljdsepme.h"
#include "shipping/ljfsepleg.h"
#include "shipping/ljfsepme.h"
#include "shipping/shipping_forms.h"
#include "support/answerer_script.h"
#include "support/screenshot.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QBitArray>
#include <QColor>
#include <QDesktopServices>
#include <QDir>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QList>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QObject>
#include <QPalette>
#include <QPointer>
#include <QStackedWidget>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QUrl>
#include <QVariant>
#include <QWidget>
#include <gtest/gtest.h>
#include <memory>

using namespace Qt::StringLiterals;
using separacao::ItensPedido;
using separacao::Soma;
using separacao::Valor;

namespace {

// Records the addresses the screen asks the desktop to open.
class Navegador : public QObject {
    Q_OBJECT
public:
    // Qt calls the slot by its name, "abre", so it must stay a slot taking one QUrl. While this
    // object lives, each https address passed to QDesktopServices::openUrl comes here and no
    // browser starts; other schemes are not caught.
    Navegador() { QDesktopServices::setUrlHandler(u"https"_s, this, "abre"); }
    // Qt keeps a pointer to the handler object, so the registration has to end with it; otherwise
    // the next https address would be sent to a destroyed object.
    ~Navegador() override { QDesktopServices::unsetUrlHandler(u"https"_s); }
    QList<QUrl> abertos;
public Q_SLOTS:
    void abre(const QUrl &url) { abertos.append(url); }
};

}  // namespace

// Fixture that gives each test the same loaded documents, a known picker and one open transaction.
// A test sets the rights, opens the screen with Abre, types a key and calls a load, then reads the
// widgets, the session globals and the tables. The database is shared by the whole suite, so a
// test may write freely only inside the transaction that SetUp opens and TearDown rolls back.
class SeparacaoTelaTest : public ::testing::Test {
protected:
    // Runs once, before the first test and outside the per-test transactions, so the documents
    // loaded here outlast every rollback.
    static void SetUpTestSuite()
    {
        suite = new DatabaseSuite(u"separacao_tela"_s);
        separacao::CarregaDocumentos(*suite);
    }
    static void TearDownTestSuite()
    {
        delete suite;
        suite = nullptr;
    }
    // The session values are globals shared by the whole process, so each test sets them again
    // instead of inheriting what the previous one left. Tests that need another user or right
    // change them before opening the screen.
    void SetUp() override
    {
        InicializaSessao();
        FilialTrabalho = u"001"_s;
        UsuarioFilial = u"001"_s;
        UsuarioCodigo = u"     7"_s;
        UsuarioApelido = u"SEPARADOR"_s;
        SeparacaoParcial = false;
        ConferenciaRevelada = false;
        dmSeparacaoMer = new TdmSeparacaoMer(suite->Geral());
        // each test's writes are rolled back at its end; the screen's own units are savepoints
        suite->Geral().StartTransaction();
    }
    // The screen goes before the data module it works with, and both go before the rollback, so
    // nothing of theirs is left over the discarded rows. A test that never calls Abre leaves tela
    // null, and deleting null does nothing. The path mappings are reset because the picture test
    // points one at a temporary folder that no longer exists by now.
    void TearDown() override
    {
        delete tela;
        delete dmSeparacaoMer;
        delete frmSepLeg;
        suite->Geral().Rollback();
        SetPathMappings({});
    }

    static void Permissao176(bool tem)
    {
        // Rights are numbered from 1 and bits from 0, so right 176 is bit 175 and right 83 is bit
        // 82. Everything else is off, which leaves 176 as the only difference between the two
        // calls. It must be set before the screen opens or loads, as those steps read it.
        PermissoesSessao = QBitArray(1000, false);
        PermissoesSessao.setBit(83 - 1);
        PermissoesSessao.setBit(176 - 1, tem);
    }
    // The screen in a mode (0 picking, 1 checking), shown.
    void Abre(int modo)
    {
        // Also serves to reopen: a test may call it several times to start again without a
        // document. The recorded dialogs are cleared after the opening, so what respostas shows
        // later comes from the test's own actions.
        separacao::AbreTelaSeparacao(tela, modo);
        respostas.Clear();
    }
    template <typename T = QWidget>
    T *W(const char *nome) const
    {
        return separacao::WidgetSeparacao<T>(tela, nome);
    }
    MaskEdit *Entrada() const { return W<MaskEdit>("edEntrada"); }
    // The kind's key typed into the entry as the buttons leave it.
    void Digita(Qt::Key tipo, const QString &chave)
    {
        // The function key chooses the kind and its mask, and only then can the characters be
        // taken by that mask. Nothing is loaded yet: the test goes on with Enter or calls the load
        // itself.
        QTest::keyClick(Entrada(), tipo);
        QTest::keyClicks(Entrada(), chave);
    }
    // The message panel: its title and first text.
    QString Titulo() const { return W<QGroupBox>("gbProduto")->title(); }
    // The same label carries the alert text and the description of the current product, so a test
    // reads Titulo as well to know which of the two it is seeing.
    QString Mensagem() const { return W<QLabel>("lbDESMAT")->text(); }
    QString Detalhe() const { return W<QLabel>("lbESPMAT")->text(); }
    // A column is seen when it is in the grid's list and its field is visible.
    static bool Vista(DBGrid *grade, const QString &campo)
    {
        // The index is negative when the column is not in the list, and the short circuit then
        // keeps it from reaching isColumnHidden.
        const int i = grade->ColumnIndex(campo);
        return i >= 0 && !grade->isColumnHidden(i);
    }
    void CarregaPedido(const QString &numero)
    {
        // The key is the branch 001, the type O and the number, so "90000001" is typed as
        // "001O90000001". The load is called directly and not by Enter, because Enter first asks
        // the picker to identify himself.
        Digita(Qt::Key_F8, u"001O"_s + numero);
        tela->CarregaPedido();
    }

    // Static because gtest builds a new fixture object for each test while the database has to
    // survive them all.
    static DatabaseSuite *suite;
    AmbienteShell ambiente;
    // Answers the message boxes in place of a person, taking the queued replies in order and
    // recording what was shown. A test must queue the reply before the action that raises the box.
    ScriptedAnswerer respostas;
    // Null until the first Abre. The menu test leaves it null, since there the main window creates
    // the screens.
    TfrmSeparacaoMer *tela = nullptr;
};
DatabaseSuite *SeparacaoTelaTest::suite = nullptr;

// ---------------------------------------------------------------- opening and keys

TEST_F(SeparacaoTelaTest, TheMenuItemsOpenTheirModeAndTheOtherModeReplacesTheScreenWhenConfirmed)
{
    // The main window opens the shipping screens through this registration, so it comes before any
    // menu item is used. This test goes through the real menu and not through Abre.
    RegisterShippingForms();
    // Every right is granted so that neither menu item is held back when AplicaPermissoes runs
    // below.
    PermissoesSessao = QBitArray(1000, true);
    LoginPendente = false;
    auto janela = std::make_unique<TfrmMenu>();
    janela->DefineEncerramento([] {});
    janela->resize(1300, 800);
    janela->show();
    janela->Menus()->AplicaLayout();
    janela->Menus()->AplicaPermissoes();
    // Searches the open child windows anew at each call, because a mode change destroys one screen
    // and creates another. The cast gives null for windows of other types, which are passed over.
    const auto aberta = [&]() -> TfrmSeparacaoMer * {
        for (QMdiSubWindow *sub : janela->AreaTrabalho()->subWindowList())
            if (auto *t = qobject_cast<TfrmSeparacaoMer *>(sub->widget()))
                return t;
        return nullptr;
    };
    const auto separacao = [&] { janela->findChild<QToolButton *>(u"btSeparacao"_s)->click(); };
    const auto conferencia = [&] { janela->findChild<QAction *>(u"ConfernciadeMercadorias1"_s)->trigger(); };

    separacao();
    // A QPointer turns null when its object is destroyed. That is how the test later proves that
    // the first screen was really deleted and not just hidden behind the second.
    QPointer<TfrmSeparacaoMer> primeira = aberta();
    ASSERT_TRUE(primeira);
    EXPECT_EQ(primeira->windowTitle(), u"Separação de Mercadorias"_s);
    EXPECT_FALSE(primeira->EhConferencia());
    EXPECT_FALSE(primeira->findChild<QWidget *>(u"tbConferir"_s)->isVisibleTo(primeira));
    EXPECT_TRUE(primeira->findChild<QWidget *>(u"pnFiltro"_s)->isVisibleTo(primeira));
    separacao();   // the same mode again only brings it to the front
    EXPECT_EQ(aberta(), primeira.data());
    EXPECT_TRUE(respostas.Shown().isEmpty());

    // The reply is queued first because the box is raised, and has to be answered, inside the
    // trigger call. Cancel must leave the very same screen object open.
    respostas.Queue(mb::IDCANCEL);
    conferencia();
    ASSERT_EQ(respostas.Texts(),
              QStringList{u"Existe uma tela de Separação ativa no momento. Fechar e abrir a tela de Conferência de Mercadorias?"_s});
    EXPECT_EQ(respostas.Shown().at(0).caption, u"Aviso."_s);
    EXPECT_EQ(aberta(), primeira.data());

    // Without this the refused question would still be in the record, and the count of one below
    // would be two.
    respostas.Clear();
    respostas.Queue(mb::IDOK);
    conferencia();
    EXPECT_EQ(respostas.Shown().size(), 1);
    EXPECT_TRUE(primeira.isNull());
    TfrmSeparacaoMer *segunda = aberta();
    ASSERT_NE(segunda, nullptr);
    EXPECT_EQ(segunda->windowTitle(), u"Conferência de Mercadorias"_s);
    EXPECT_TRUE(segunda->EhConferencia());
    EXPECT_TRUE(segunda->findChild<QWidget *>(u"tbConferir"_s)->isVisibleTo(segunda));
    EXPECT_FALSE(segunda->findChild<QWidget *>(u"pnFiltro"_s)->isVisibleTo(segunda));

    respostas.Clear();
    // The same exchange in the other direction, whose question names the two modes the other way
    // round.
    respostas.Queue(mb::IDOK);
    separacao();
    EXPECT_EQ(respostas.Texts(),
              QStringList{u"Existe uma tela de Conferência ativa no momento. Fechar e abrir a tela de Separação de Mercadorias?"_s});
    ASSERT_NE(aberta(), nullptr);
    EXPECT_FALSE(aberta()->EhConferencia());
}

TEST_F(SeparacaoTelaTest, EachKeyMaskTakesItsKeyInUpperCaseWithoutItsLiterals)
{
    Permissao176(false);
    Abre(0);
    struct Caso {
        Qt::Key tecla;
        const char *botao;
        const char *digitado;
        const char *texto;     // what the loading reads
        const char *mostrado;  // what the picker sees
    };
    // Each row pairs what the loads read with what is painted. In "0011 0019001" the parts are
    // 001, "1 ", 001 and 9001; the mask shows them as "N001 1 /001-9001__", adding the letter, the
    // slash and the dash and filling the two unused places with underscores. None of those signs
    // may reach the text read. The lower case "o" comes out as "O".
    const Caso casos[] = {
        {Qt::Key_F7, "btNotaFiscal", "0011 0019001", "0011 0019001", "N001 1 /001-9001__"},
        {Qt::Key_F8, "btPedido", "001o90000001", "001O90000001", "P001 O/90000001"},
        {Qt::Key_F8, "btPedido", "001o12", "001O12", "P001 O/12______"},
        {Qt::Key_F9, "btReposicao", "0019100x", "0019100", "R001 9100____"},   // letters refused in the number
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.digitado);
        // the key works wherever the focus is; a character typed elsewhere goes to the entry
        W<DBGrid>("gd_ItemVolumeNota")->setFocus();
        // The key goes to the grid, not to the entry, to prove that the screen handles it wherever
        // the focus is.
        QTest::keyClick(W<DBGrid>("gd_ItemVolumeNota"), c.tecla);
        EXPECT_TRUE(W<QAbstractButton>(c.botao)->isChecked());
        // Only the first character is typed into the grid. If it were not passed on, the entry
        // would lack it and both texts below would differ.
        QTest::keyClicks(W<DBGrid>("gd_ItemVolumeNota"), QString::fromLatin1(c.digitado).left(1));
        QTest::keyClicks(Entrada(), QString::fromLatin1(c.digitado).mid(1));
        EXPECT_EQ(tela->TextoEntrada(), QString::fromLatin1(c.texto));
        EXPECT_EQ(Entrada()->displayText(), QString::fromLatin1(c.mostrado));
    }
    // F11 takes a password instead, wherever the focus is: no mask, masked with "*"
    QTest::keyClick(W<DBGrid>("gd_ItemVolumeNota"), Qt::Key_F11);
    // The last row of the table left the screen waiting for a restock key, so F11 must also clear
    // that flag as it sets its own.
    EXPECT_TRUE(ModoSenha);
    EXPECT_FALSE(AguardaReposicao);
    EXPECT_TRUE(Entrada()->EditMask().isEmpty());
    EXPECT_EQ(Entrada()->echoMode(), QLineEdit::Password);
    // another kind clears the entry and the marks
    QTest::keyClick(Entrada(), Qt::Key_F7);
    // Leaving the password mode has to undo all of it, the flag and the masked echo, or the next
    // document key would be typed unseen.
    EXPECT_FALSE(ModoSenha);
    EXPECT_EQ(Entrada()->echoMode(), QLineEdit::Normal);
    EXPECT_TRUE(tela->TextoEntrada().isEmpty());
    EXPECT_FALSE(W<QAbstractButton>("btReposicao")->isChecked());
    EXPECT_TRUE(AguardaNota);
    EXPECT_FALSE(AguardaReposicao);
}

// ---------------------------------------------------------------- loading

TEST_F(SeparacaoTelaTest, EveryRefusedRequestIsAnAlertAndLoadsNothing)
{
    Permissao176(false);
    Abre(0);
    // One refused request: the kind, the key, the way it is asked for and the alert expected in
    // the panel.
    struct Caso {
        const char *descricao;
        Qt::Key tipo;
        const char *chave;   // typed; "=" first: put in as a scanner sends it
        bool enter;          // the request by Enter, else the load called
        const char *aviso;
    };
    // Enter and the direct load check different things, so one document can give two texts:
    // 90000002 is "não está aberto" by Enter but "já foi faturado" when loaded. By Enter the state
    // of the document comes first and the picker second, as 90000003 and 90000001 show. The keys
    // with an apostrophe have full length and so pass the length check; the plain not-found alert
    // shows that the quote is taken as part of the value.
    const Caso casos[] = {
        {"DAV not open, refused before the picker is asked for", Qt::Key_F8, "001O90000003", true, "Pedido não está aberto."},
        {"invoiced DAV by Enter", Qt::Key_F8, "001O90000002", true, "Pedido não está aberto."},
        {"open DAV: the picker must identify", Qt::Key_F8, "001O90000001", true, "Informe o usuário!"},
        {"invoiced DAV", Qt::Key_F8, "001O90000002", false, "Este Pedido já foi faturado!"},
        {"cancelled DAV", Qt::Key_F8, "001O90000003", false, "Este Pedido já foi cancelado!"},
        {"unknown DAV", Qt::Key_F8, "001O99999999", false, "Pedido Não Encontrado"},
        {"short DAV key", Qt::Key_F8, "001O1", false, "Dados do Pedido inválidos"},
        {"DAV key with an apostrophe", Qt::Key_F8, "0'1O90000001", false, "Pedido Não Encontrado"},
        {"short note key", Qt::Key_F7, "0011 001", false, "Dados da NF inválidos"},
        {"unknown note", Qt::Key_F7, "0011 0019999", false, "NF não encontrada!"},
        {"note number not an integer", Qt::Key_F7, "=0011 001   1 2", false, "Número da NF inválido!"},
        {"note key with an apostrophe", Qt::Key_F7, "0011'0019001", false, "NF não encontrada!"},
        {"short restock key", Qt::Key_F9, "001", false, "Dados do Pedido de Reposição inválidos"},
        {"unknown restock order", Qt::Key_F9, "0019999", false, "Pedido de Reposição não encontrado!"},
        {"restock number not an integer: the search's message", Qt::Key_F9, "=001   1 2", false,
         "Pedido de Reposição não encontrado!"},
        {"an order of a real supplier is no restock order", Qt::Key_F9, "00115", false,
         "Pedido de Reposição não encontrado!"},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.descricao);
        const QString chave = QString::fromLatin1(c.chave);
        // The kind key is still pressed first so that the right mask is in place. The rest is put
        // in whole, because these numbers have a space in the middle, as in "   1 2".
        if (chave.startsWith(u'=')) {
            QTest::keyClick(Entrada(), c.tipo);
            Entrada()->DefineTexto(chave.mid(1));
        } else {
            Digita(c.tipo, chave);
        }
        if (c.enter) {
            QTest::keyClick(Entrada(), Qt::Key_Return);
            EXPECT_TRUE(tela->TextoEntrada().isEmpty());   // the entry is ready for the next
        } else if (c.tipo == Qt::Key_F7) {
            tela->CarregaNota();
        } else if (c.tipo == Qt::Key_F8) {
            tela->CarregaPedido();
        } else {
            tela->CarregaReposicao();
        }
        EXPECT_EQ(Titulo(), u"Mensagem de Alerta"_s);
        EXPECT_EQ(Mensagem(), QString::fromUtf8(c.aviso));
        EXPECT_EQ(W<QLabel>("lbDESMAT")->palette().color(QPalette::WindowText), QColor(Qt::red));
        // A refusal must leave no document, no line and the kind buttons enabled. The loop depends
        // on it, since the screen is not reopened between cases.
        EXPECT_FALSE(tela->TemDocumento());
        EXPECT_EQ(tela->LinhasAtuais()->RecordCount(), 0);
        EXPECT_TRUE(W<QAbstractButton>("btPedido")->isEnabled());
    }
    // The refusals appear only in the panel; none of them may raise a box that the picker would
    // have to dismiss.
    EXPECT_TRUE(respostas.Shown().isEmpty());
    // a plain message is blue
    tela->ExibeAviso(u"Leitura registrada"_s, QString(), false);
    // The third argument of ExibeAviso makes the difference between alert and message, in the
    // title as well as in the colour.
    EXPECT_EQ(Titulo(), u"Mensagem"_s);
    EXPECT_EQ(W<QLabel>("lbDESMAT")->palette().color(QPalette::WindowText), QColor(Qt::blue));

    // a second document while one is loaded: the first stays
    CarregaPedido(u"90000001"_s);
    ASSERT_TRUE(tela->TemDocumento());
    for (const auto &[tipo, chave, aviso] :
         {std::tuple{Qt::Key_F7, u"0011 0019001"_s, u"Primeiro salve a NF/Pedido!"_s},
          std::tuple{Qt::Key_F8, u"001O90000005"_s, u"Primeiro salve a NF/Pedido!"_s},
          std::tuple{Qt::Key_F9, u"0019100"_s, u"Primeiro salve o Pedido de Reposição!"_s}}) {
        // the document buttons are off; the entry is put in as a scanner would
        Entrada()->SetEditMask(tipo == Qt::Key_F7 ? kMascaraNota : tipo == Qt::Key_F8 ? kMascaraPedido : kMascaraReposicao);
        // Digita cannot be used here, since the kind keys are off while a document is loaded. The
        // mask is set by hand just above so that the load reads a well-formed key and is refused
        // for the loaded document alone.
        Entrada()->DefineTexto(chave);
        if (tipo == Qt::Key_F7)
            tela->CarregaNota();
        else if (tipo == Qt::Key_F8)
            tela->CarregaPedido();
        else
            tela->CarregaReposicao();
        EXPECT_EQ(Mensagem(), aviso);
        // The refusal must not touch what is loaded: the kind stays Pedido and its two lines
        // remain, even when the request was for a note or a restock order.
        EXPECT_EQ(tela->Documento(), TipoDocumento::Pedido);
        EXPECT_EQ(tela->LinhasAtuais()->RecordCount(), 2);
    }
}

TEST_F(SeparacaoTelaTest, TheFirstOpeningOfADavCreatesItsDeliveryItemsAndShowsItsGoods)
{
    // Without right 176 the partial picking stays off, which the check after the load confirms;
    // the second half grants the right to see it turn on.
    Permissao176(false);
    Abre(0);
    CarregaPedido(u"90000001"_s);
    ASSERT_TRUE(tela->TemDocumento());
    EXPECT_EQ(Titulo(), u"Produto"_s);
    // one row per item of a grade item, of the work branch and the logged user, open
    EXPECT_EQ(ItensPedido(suite->Geral(), u"90000001"_s),
              (QStringList{u"1:001:A::001:7"_s, u"2:001:A::001:7"_s, u"3:001:A::001:7"_s}));
    // Tells that this very load created the rows. The cancel button below depends on it, and the
    // last part of the test checks that it is false when nothing had to be created.
    EXPECT_TRUE(ItensCriados);
    EXPECT_FALSE(SeparacaoParcial);
    // the goods only: the service is no line
    DBGrid *grade = W<DBGrid>("gd_ItemVolumePed");
    EXPECT_TRUE(grade->isVisible());
    EXPECT_TRUE(grade->isEnabled());
    // Three delivery items but two lines: item 3 is the service, which gets its row in the table
    // and is left out of the grid.
    EXPECT_EQ(grade->DataSet()->RecordCount(), 2);
    EXPECT_EQ(W<QLabel>("lbTipoDocumento")->text(), u"Pedido:"_s);
    EXPECT_EQ(W<QLabel>("lbDocumento")->text(), u"001 O/90000001"_s);
    EXPECT_EQ(W<QLabel>("lbCliente")->text(), u"JOSE DA SILVA SILVA"_s);
    // items created by this load cannot be cancelled; nothing is pending
    EXPECT_TRUE(W<QAbstractButton>("btOK")->isEnabled());
    EXPECT_TRUE(W<QAbstractButton>("btReconta")->isEnabled());
    EXPECT_FALSE(W<QAbstractButton>("btCancela")->isEnabled());
    EXPECT_FALSE(W<QAbstractButton>("btPedido")->isEnabled());
    // Zero means that no question is waiting for OK; a document already picked gives 1 instead.
    EXPECT_EQ(tela->PendenciaAtual(), 0);

    // the DAV changes: the jeans leave, a cap comes in; the shirt was picked meanwhile
    suite->Exec(u"UPDATE tt_ivo SET contem = 1 WHERE numped = '90000001' AND numite = 1;"
                "DELETE FROM tt_ior WHERE codfil = '001' AND tipped = 'O' AND numped = '90000001' AND numite = 2;"
                "INSERT INTO tt_ior (codfil, tipped, numped, numite, filmat, codmat, codcor, codtam, qtdite, vlrite, flgest)"
                " VALUES ('001', 'O', '90000001', 5, '001', '    3', 100, 100, 1, 15.00, 'A')"_s);
    // The user changes too, so that the rows show who created each one: only those made by the
    // second load may carry user 8.
    Permissao176(true);
    UsuarioCodigo = u"     8"_s;
    Abre(0);
    CarregaPedido(u"90000001"_s);
    ASSERT_TRUE(tela->TemDocumento());
    // The parts are item, branch, state, picked count, user branch and user. Item 1 keeps its
    // count of 1 and user 7, item 2 is gone with its DAV item, item 3 is untouched and item 5 is
    // new under user 8. A reopening therefore adds and drops only the differences and never resets
    // work already done.
    EXPECT_EQ(ItensPedido(suite->Geral(), u"90000001"_s),
              (QStringList{u"1:001:A:1:001:7"_s, u"3:001:A::001:7"_s, u"5:001:A::001:8"_s}));
    EXPECT_TRUE(SeparacaoParcial);   // the partial-picking right of the user, again for a DAV
    // The shirt and the cap; the service is still not a line.
    EXPECT_EQ(tela->LinhasAtuais()->RecordCount(), 2);

    // a DAV whose items all have delivery items is not created again
    Abre(0);
    CarregaPedido(u"90000005"_s);
    ASSERT_TRUE(tela->TemDocumento());
    EXPECT_FALSE(ItensCriados);
}

// Item 1 is inserted before the trigger refuses item 2, so the test catches a creation that keeps
// its first rows. The screen undoes its own unit back to a savepoint, and the query at the end
// would fail if the surrounding transaction had been left aborted. PostgreSQL also rolls back the
// function and the trigger, so TearDown removes them.
TEST_F(SeparacaoTelaTest, AFailedCreationOfDeliveryItemsIsRolledBackAndTold)
{
    // the server refuses the second item's row
    suite->Exec(u"CREATE FUNCTION recusa_item() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN"
                " IF NEW.numite = 2 THEN RAISE EXCEPTION 'item recusado pelo servidor'; END IF; RETURN NEW; END $$;"
                "CREATE TRIGGER tg_recusa_item BEFORE INSERT ON tt_ivo FOR EACH ROW EXECUTE FUNCTION recusa_item()"_s);
    Permissao176(false);
    Abre(0);
    CarregaPedido(u"90000001"_s);
    // Unlike a refused key, a server error is told in a box, and once only.
    ASSERT_EQ(respostas.Shown().size(), 1);
    EXPECT_EQ(respostas.Shown().at(0).text, u"Não foi possível completar a Transação. Erro: item recusado pelo servidor"_s);
    EXPECT_EQ(respostas.Shown().at(0).caption, u"Erro"_s);
    EXPECT_EQ(respostas.Shown().at(0).flags, mb::OK + mb::ICONWARNING);
    EXPECT_TRUE(ItensPedido(suite->Geral(), u"90000001"_s).isEmpty());   // nothing half-written
    EXPECT_FALSE(tela->TemDocumento());
    EXPECT_EQ(tela->LinhasAtuais()->RecordCount(), 0);
    // the shared database is usable afterwards
    EXPECT_EQ(Valor(suite->Geral(), u"SELECT count(*) FROM tt_orc WHERE numped = '90000001'"_s).toInt(), 1);
}

TEST_F(SeparacaoTelaTest, APackedDocumentIsRefusedAndAPickedOneAsksForARedo)
{
    Permissao176(true);
    Abre(0);
    // Takes the state of the three tables that a picking could change, so that two moments can be
    // compared as plain text.
    const auto somas = [&] {
        return QStringList{Soma(suite->Geral(), u"tt_ivo"_s), Soma(suite->Geral(), u"tt_vol"_s),
                           Soma(suite->Geral(), u"tt_rom"_s)};
    };
    // Taken before the first load; the checks below compare against this same starting point.
    const QStringList antes = somas();
    Digita(Qt::Key_F7, u"0011 0019002"_s);
    tela->CarregaNota();
    EXPECT_EQ(Mensagem(), u"Esta NF já foi encaixotada!"_s);
    EXPECT_FALSE(tela->TemDocumento());
    CarregaPedido(u"90000004"_s);   // picked ('E') and packed
    EXPECT_EQ(Mensagem(), u"Este pedido já foi encaixotado!"_s);
    EXPECT_FALSE(tela->TemDocumento());
    EXPECT_EQ(somas(), antes);   // rows, volumes and loads as they were

    for (const bool filtro : {false, true}) {
        SCOPED_TRACE(filtro ? "with \"Somente Em Aberto\"" : "without the filter");
        Abre(0);
        // F10 toggles and the screen may open with the filter already on, so it is pressed only
        // when the state differs from the one wanted.
        if (W<QAbstractButton>("btFiltrar")->isChecked() != filtro)
            QTest::keyClick(Entrada(), Qt::Key_F10);
        Digita(Qt::Key_F7, u"0011 0019003"_s);   // picked whole
        tela->CarregaNota();
        ASSERT_TRUE(tela->TemDocumento());
        // One means that the redo question is waiting, and OK then answers it.
        EXPECT_EQ(tela->PendenciaAtual(), 1);
        EXPECT_FALSE(ItensCriados);   // a complete note keeps its delivery items
        EXPECT_EQ(Soma(suite->Geral(), u"tt_ivo"_s), antes.at(0));
        // The only line is complete, so the filter hides it and the grid is empty. The document is
        // loaded all the same and the question has to appear in both runs.
        EXPECT_EQ(tela->LinhasAtuais()->RecordCount(), filtro ? 0 : 1);
        EXPECT_EQ(Titulo(), u"Mensagem de Alerta"_s);
        EXPECT_EQ(Mensagem(), u"Esta NF já foi separada!"_s);
        EXPECT_EQ(Detalhe(), u"Confirma refazer a separação?"_s);
        // With the question open only OK has a meaning, so recount and cancel stay off until it is
        // answered.
        EXPECT_FALSE(W<QAbstractButton>("btReconta")->isEnabled());
        EXPECT_FALSE(W<QAbstractButton>("btCancela")->isEnabled());
        EXPECT_TRUE(W<QAbstractButton>("btOK")->isEnabled());   // OK confirms the redo
        EXPECT_EQ(W<QLabel>("lbDocumento")->text(), u"001 1/001-9003"_s);
    }
    // the picked DAV and, in goods checking, no question
    Abre(0);
    CarregaPedido(u"90000005"_s);
    // The alert of a DAV has its own wording, different from that of the note above.
    EXPECT_EQ(Mensagem(), u"Esta NF/Pedido já foi separada!"_s);
    EXPECT_EQ(tela->PendenciaAtual(), 1);
    // The same note as in the loop, now in checking mode, where a picked document is the normal
    // starting point and no redo is proposed.
    Abre(1);
    Digita(Qt::Key_F7, u"0011 0019003"_s);
    tela->CarregaNota();
    ASSERT_TRUE(tela->TemDocumento());
    EXPECT_EQ(tela->PendenciaAtual(), 0);
    EXPECT_EQ(Titulo(), u"Produto"_s);
}

TEST_F(SeparacaoTelaTest, ADocumentOnItsWayIsNotPickedAgain)
{
    Permissao176(true);
    // DAV 90000006 picked and on load 001/55, invoiced into note 9005; note 9006 and restock
    // order 9101 picked and on that load, in no volume
    suite->Exec(uR"(
INSERT INTO tt_orc (codfil, tipped, numped, flgest, filcli, codcli, ped_em)
VALUES ('001', 'O', '90000006', 'E', '001', '   201', localtimestamp(0));
INSERT INTO tt_ven (codfil, sequen, numecf, codser, numnot, dathor, flgest, filcli, codcli) VALUES
  ('001', '      9005', '001', '1 ', '  9005', localtimestamp(0), 'A', '001', '   201'),
  ('001', '      9006', '001', '1 ', '  9006', localtimestamp(0), 'A', '001', '   201');
INSERT INTO tt_ive (codfil, sequen, numite, filmat, codmat, codcor, codtam, qtdmov, vlrmov) VALUES
  ('001', '      9005', 1, '001', '    1', 1, 11, 1, 39.90),
  ('001', '      9006', 1, '001', '    1', 1, 11, 1, 39.90);
INSERT INTO tt_ior (codfil, tipped, numped, numite, filmat, codmat, codcor, codtam, qtdite, vlrite, flgest,
                    filive, seqive, numive)
VALUES ('001', 'O', '90000006', 1, '001', '    1', 1, 11, 1, 39.90, 'E', '001', '      9005', 1);
INSERT INTO tt_ped (codfil, numped, flgest, filfor, codfor, datped)
VALUES ('001', '    9101', 'A', '001', '     0', localtimestamp(0));
INSERT INTO tt_ipe (codfil, numped, numite, filmat, codmat, codcor, codtam, qtdite, vlruni)
VALUES ('001', '    9101', 1, '001', '    1', 2, 13, 1, 18.50);
INSERT INTO tt_rom (codfil, sequen) VALUES ('001', '        55');
INSERT INTO tt_ivo (filvol, filped, tipped, numped, numite, filive, seqive, numive, filipe, numipe, iteipe, contem,
                    flgest, filrom, seqrom, filusu, codusu) VALUES
  ('001', '001', 'O', '90000006', 1, NULL, NULL, NULL, NULL, NULL, NULL, 1, 'E', '001', '        55', '001', '     1'),
  ('001', NULL, NULL, NULL, NULL, '001', '      9006', 1, NULL, NULL, NULL, 1, 'E', '001', '        55', '001', '     1'),
  ('001', NULL, NULL, NULL, NULL, NULL, NULL, NULL, '001', '    9101', 1, 1, 'E', '001', '        55', '001', '     1');
)"_s);
    // One document that must not be picked again, with the two texts of the alert: the reason and
    // its consequence.
    struct Caso {
        const char *descricao;
        Qt::Key tipo;
        QString chave;
        QString mensagem, detalhe;
    };
    // Note 9005 has no delivery item of its own. Its item is reached through the tt_ior row that
    // ties item 1 of DAV 90000006 to sequence 9005, and the tt_ivo row is kept under the DAV. Note
    // 9006 and order 9101 are found directly by their own keys. The load shown as 001/55 is filrom
    // and seqrom without the leading blanks.
    const Caso casos[] = {
        {"a note whose goods went under the DAV it was invoiced from", Qt::Key_F7, u"0011 0019005"_s,
         u"Esta NF já foi separada no Pedido 001 O/90000006!"_s, u"Não pode ser separada de novo."_s},
        {"a picked note on a load", Qt::Key_F7, u"0011 0019006"_s, u"Esta NF já está na carga 001/55!"_s,
         u"A separação não pode ser refeita."_s},
        {"a picked restock order on a load", Qt::Key_F9, u"0019101"_s,
         u"Este Pedido de Reposição já está na carga 001/55!"_s, u"A separação não pode ser refeita."_s},
    };
    // Taken after the inserts above, so any difference found later was made by a load.
    const QString antes = Soma(suite->Geral(), u"tt_ivo"_s);
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.descricao);
        Abre(0);
        Digita(c.tipo, c.chave);
        if (c.tipo == Qt::Key_F7)
            tela->CarregaNota();
        else
            tela->CarregaReposicao();
        EXPECT_FALSE(tela->TemDocumento());
        EXPECT_EQ(Titulo(), u"Mensagem de Alerta"_s);
        EXPECT_EQ(Mensagem(), c.mensagem);
        EXPECT_EQ(Detalhe(), c.detalhe);
        EXPECT_EQ(Soma(suite->Geral(), u"tt_ivo"_s), antes);   // no delivery item made, dropped or changed
        EXPECT_TRUE(respostas.Shown().isEmpty());
    }
    // goods checking asks for no redo: the note on the load is checked
    Abre(1);
    Digita(Qt::Key_F7, u"0011 0019006"_s);
    tela->CarregaNota();
    // The load that blocks a new picking does not block checking, and opening the note there
    // writes nothing either.
    EXPECT_TRUE(tela->TemDocumento());
    EXPECT_EQ(Soma(suite->Geral(), u"tt_ivo"_s), antes);
}

// ---------------------------------------------------------------- lines

TEST(SeparacaoCores, TheColourOfALineTellsHowFarItIs)
{
    using namespace CorSeparacao;
    // An invalid QVariant stands for a null column, which must count as nothing picked, missing or
    // checked.
    const QVariant nulo;
    struct Caso {
        const char *descricao;
        QVariant contem, qtdfal, conferido;
        bool conferencia, revelada, primeiroOK;
        QColor texto, fundo;
    };
    // The quantity is 2 in every case. Picked and missing are added, so 1.5 and 0.5 complete the
    // line, and 1.99999 becomes 2.0000 after rounding. With 3 the line is past complete: olive
    // text and an invalid colour, meaning no background of its own. In checking, red needs the
    // counts revealed and green also needs the first OK; a line with nothing picked stays white
    // whatever was checked.
    const Caso casos[] = {
        {"picking, nothing yet", nulo, nulo, nulo, false, false, false, Navy, Branco},
        {"picking, nothing yet, missing 0", nulo, 0, nulo, false, false, false, Navy, Branco},
        {"picking, part", 1, nulo, nulo, false, false, false, Olive, AmareloInfo},
        {"picking, part missing only", nulo, 1, nulo, false, false, false, Olive, AmareloInfo},
        {"picking, complete", u"2.0000"_s, nulo, nulo, false, false, false, Preto, VerdeDinheiro},
        {"picking, picked and missing make it", 1.5, 0.5, nulo, false, false, false, Preto, VerdeDinheiro},
        {"picking, equal after rounding to 4", 1.99999, nulo, nulo, false, false, false, Preto, VerdeDinheiro},
        {"picking, above the quantity", 3, nulo, nulo, false, false, false, Olive, QColor()},
        {"checking, nothing picked", nulo, nulo, 1, true, true, true, Preto, Branco},
        {"checking, before the first OK", 2, nulo, 1, true, false, false, Preto, Creme},
        {"checking, revealed, differs", 2, nulo, 1, true, true, true, Vermelho, Creme},
        {"checking, revealed, not checked", 2, nulo, nulo, true, true, true, Vermelho, Creme},
        {"checking, after the first OK, agrees", 2, nulo, 2, true, true, true, Preto, VerdeDinheiro},
        {"checking, after Atualizar alone, agrees", 2, nulo, 2, true, true, false, Preto, Creme},
    };
    for (const Caso &c : casos) {
        QColor texto, fundo;
        // The braces hold picked, missing, checked and the quantity, in that order. Both colours
        // start invalid, so a background left unset compares equal to QColor().
        CoresLinha({c.contem, c.qtdfal, c.conferido, 2}, c.conferencia, c.revelada, c.primeiroOK, texto, fundo);
        EXPECT_EQ(texto, c.texto) << c.descricao;
        EXPECT_EQ(fundo, c.fundo) << c.descricao;
    }
}

TEST_F(SeparacaoTelaTest, CountColumnsFooterSumsAndColoursFollowTheModeAndTheRight)
{
    // DAV 90000001 loaded, then the shirt picked whole (2 of 2) and the jeans 0.5 of the 1
    // delivered, checked 0.5
    const auto carregaContado = [this] {
        // The load has to come first because it creates the delivery items; before it the updates
        // below would find no row to change.
        CarregaPedido(u"90000001"_s);
        // Inside a lambda a failed ASSERT leaves only the lambda, so the caller carries on after
        // the failure is recorded.
        ASSERT_TRUE(tela->TemDocumento());
        suite->Exec(u"UPDATE tt_ivo SET contem = 2 WHERE numped = '90000001' AND numite = 1;"
                    "UPDATE tt_ivo SET contem = 0.5, conferido = 0.5 WHERE numped = '90000001' AND numite = 2"_s);
        // The counts were written directly to the table, so the open query still holds the old
        // ones until it is read again.
        tela->LinhasAtuais()->Refresh();
    };
    struct Caso {
        const char *descricao;
        bool direito176;
        int modo;
        bool contem, conferido;
    };
    // The right decides only in picking. In checking the picked count is hidden with or without
    // it, so that the person checking counts without knowing the result of the picking.
    const Caso casos[] = {
        {"picking with the partial-picking right", true, 0, true, false},
        {"blind picking", false, 0, false, false},
        {"goods checking", true, 1, false, true},
        {"goods checking without the right", false, 1, false, true},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.descricao);
        // Drops the delivery items and counts of the previous case, so each one opens the DAV for
        // the first time. A new transaction must follow at once, both to contain this case's
        // writes and because the next rollback expects one.
        suite->Geral().Rollback();
        suite->Geral().StartTransaction();
        Permissao176(c.direito176);
        Abre(c.modo);
        carregaContado();
        DBGrid *grade = W<DBGrid>("gd_ItemVolumePed");
        EXPECT_EQ(Vista(grade, u"CONTEM"_s), c.contem);
        EXPECT_EQ(Vista(grade, u"QTDFAL"_s), c.contem);
        EXPECT_EQ(Vista(grade, u"CONFERIDO"_s), c.conferido);
        // the picked value and the details tell the count: seen only where the count is
        EXPECT_EQ(Vista(grade, u"VLRSEP"_s), c.contem);
        EXPECT_EQ(W<QLabel>("lbCONTEM")->isVisibleTo(tela), c.contem);
        if (c.contem || c.conferido) {
            // the count columns come after the quantity
            EXPECT_EQ(grade->ColumnIndex(c.contem ? u"CONTEM"_s : u"CONFERIDO"_s), 6);
        }

        // sums of the lines shown
        EXPECT_EQ(grade->FooterValue(u"QTDITE"_s), FormatFloat(u"#,##0.0000"_s, 3.0));
        // The shirt gives 2 and the jeans 0.5. The sum is checked in every case, also in those
        // where the column is hidden, so the footer value does not depend on the column being
        // seen.
        EXPECT_EQ(grade->FooterValue(u"CONTEM"_s), FormatFloat(u"#,##0.0000"_s, 2.5));
        // The shirt is worth 79.80 and the jeans 62.00, together 141.80.
        EXPECT_EQ(grade->FooterValue(u"VLRTOT"_s), FormatFloat(u"#,##0.00"_s, 141.80));
        // The shirt counts in full, 79.80, and half of the jeans is 31.00, which makes 110.80.
        EXPECT_EQ(grade->FooterValue(u"VLRSEP"_s), FormatFloat(u"#,##0.00"_s, 110.80));

        const int camisa = 0, calca = 1;   // open lines first, by item
        const int coluna = grade->ColumnIndex(u"DESMAT"_s);
        const GridCellColors completa = grade->CellColors(camisa, coluna, false);
        const GridCellColors parcial = grade->CellColors(calca, coluna, false);
        if (c.modo == 0) {
            // The shirt has 2 of 2 and so is complete; the jeans, with 0.5 of 1, are the partial
            // line.
            EXPECT_EQ(completa.background, CorSeparacao::VerdeDinheiro);
            EXPECT_EQ(completa.foreground, CorSeparacao::Preto);
            EXPECT_EQ(parcial.background, CorSeparacao::AmareloInfo);
            EXPECT_EQ(parcial.foreground, CorSeparacao::Olive);
        } else {
            // cream until the first OK of the checking reveals the counts
            EXPECT_EQ(completa.background, CorSeparacao::Creme);
            // The jeans were checked at 0.5, equal to what was picked, and still get no green:
            // before the first OK the colour must not give the result away.
            EXPECT_EQ(parcial.background, CorSeparacao::Creme);
            EXPECT_EQ(completa.foreground, CorSeparacao::Preto);
        }
        // A picture of each mode is enough, so the runs without the right save none and do not
        // overwrite these.
        if (c.modo == 0 && c.direito176)
            SalvaTela(tela, u"separacao_mercadorias"_s);
        if (c.modo == 1 && c.direito176)
            SalvaTela(tela, u"conferencia_mercadorias"_s);
    }

    // "Somente Em Aberto": the complete shirt leaves the grid and the sums
    suite->Geral().Rollback();
    // The loop left its last case in checking mode and without the right, so the filter part
    // starts from a clean transaction and a new picking screen.
    suite->Geral().StartTransaction();
    Permissao176(true);
    Abre(0);
    carregaContado();
    QTest::keyClick(Entrada(), Qt::Key_F10);
    EXPECT_TRUE(W<QAbstractButton>("btFiltrar")->isChecked());
    DBGrid *grade = W<DBGrid>("gd_ItemVolumePed");
    ASSERT_EQ(grade->DataSet()->RecordCount(), 1);
    // Only the jeans are left: quantity 1 and value 62.00. The sums follow the lines that pass the
    // filter and not the whole document.
    EXPECT_EQ(grade->FooterValue(u"QTDITE"_s), FormatFloat(u"#,##0.0000"_s, 1.0));
    EXPECT_EQ(grade->FooterValue(u"VLRTOT"_s), FormatFloat(u"#,##0.00"_s, 62.0));
    // The second press brings the shirt back, so the line was filtered out and not lost.
    QTest::keyClick(Entrada(), Qt::Key_F10);
    EXPECT_EQ(grade->DataSet()->RecordCount(), 2);
}

TEST_F(SeparacaoTelaTest, TheProductPanelShowsTheCurrentLineAndItsPictureWhenTheFileExists)
{
    // Lives until the end of the test body, so the picture can be read during all the checks; the
    // mapping that points here is reset in TearDown.
    QTemporaryDir fotos;
    QImage figura(40, 30, QImage::Format_RGB32);
    figura.fill(Qt::darkCyan);
    ASSERT_TRUE(figura.save(fotos.filePath(u"CAMISETA.PNG"_s)));
    // The products store their pictures under a Windows folder, and this mapping sends F:\FOTOS to
    // the temporary one. Only CAMISETA.PNG is written there, so CALCA.PNG resolves to a file that
    // does not exist.
    SetPathMappings({{u"F:\\FOTOS"_s, fotos.path()}});
    suite->Exec(u"UPDATE tt_pro SET nomimg = 'F:\\FOTOS\\CAMISETA.PNG' WHERE codmat = '    1';"
                "UPDATE tt_pro SET nomimg = 'F:\\FOTOS\\CALCA.PNG' WHERE codmat = '    2';"
                // locations stored without the literals of the configured mask
                "UPDATE tt_cfg SET mask_locali = '!L-99-99;0;_';"
                "UPDATE tt_gra SET locali = 'A0102' WHERE refpro = 'CAM100-PT-P'"_s);
    Permissao176(true);
    Abre(0);
    CarregaPedido(u"90000001"_s);
    Query *linhas = tela->LinhasAtuais();
    // Moving the current record is enough: the panel follows the query, and no call to refresh it
    // is made here. The row is found by its reference and not by its position.
    ASSERT_TRUE(linhas->Locate(u"REFPRO"_s, u"CAM100-PT-P"_s));
    EXPECT_EQ(Titulo(), u"Produto"_s);
    EXPECT_EQ(Mensagem(), u"CAMISETA BÁSICA"_s);
    EXPECT_EQ(Detalhe(), u"MALHA 100% ALGODÃO"_s);
    EXPECT_EQ(W<QLabel>("lbITEDIV")->text(), u"PRETO"_s);
    EXPECT_EQ(W<QLabel>("lbITESUB")->text(), u"P"_s);
    // Stored as A0102 and shown as A-01-02: the dashes come from the configured mask, and the grid
    // below must format the value in the same way.
    EXPECT_EQ(W<QLabel>("lbLOCALI")->text(), u"A-01-02"_s);
    DBGrid *grade = W<DBGrid>("gd_ItemVolumePed");
    // RecNo counts from 1 and the grid rows from 0, hence the subtraction.
    EXPECT_EQ(grade->CellText(linhas->RecNo() - 1, grade->ColumnIndex(u"LOCALI"_s)), u"A-01-02"_s);
    // The expected text is made from the field itself, so the test checks the format of the stock
    // and does not depend on its amount.
    EXPECT_EQ(W<QLabel>("lbQTDEST")->text(),
              FormatFloat(u"#,####0.0000"_s, linhas->FieldByName(u"QTDEST"_s).Value()));
    EXPECT_FALSE(W<QLabel>("imgProduto")->pixmap().isNull());
    EXPECT_TRUE(W<QGroupBox>("gbDetalhes")->isVisibleTo(tela));
    EXPECT_EQ(W<QLabel>("lbPRODUTOR")->text(), u"ARAPUÃ"_s);
    EXPECT_EQ(W<QLabel>("lbMARCA")->text(), u"ARAPUÃ BÁSICOS"_s);
    EXPECT_EQ(linhas->FieldByName(u"CONTEM"_s).DisplayLabel(), u"Contém"_s);
    EXPECT_EQ(linhas->FieldByName(u"CONTEM"_s).DisplayWidth(), 7);

    ASSERT_TRUE(linhas->Locate(u"REFPRO"_s, u"CAL200-AZ-M"_s));   // its picture is not there
    EXPECT_EQ(Mensagem(), u"CALÇA JEANS"_s);
    // The picture of the shirt was on show just before, so an empty label proves that it is
    // removed and not left beside the wrong product.
    EXPECT_TRUE(W<QLabel>("imgProduto")->pixmap().isNull());
}

// ---------------------------------------------------------------- settings, help

TEST_F(SeparacaoTelaTest, TheFilterIsKeptPerUserInPickingOnly)
{
    Permissao176(false);
    Abre(0);
    EXPECT_FALSE(W<QAbstractButton>("btFiltrar")->isChecked());
    QTest::keyClick(Entrada(), Qt::Key_F10);
    // The setting is read from the file only after the screen has closed, and the next Abre must
    // then find it there.
    tela->close();
    // The section is the user's nickname, SEPARADOR, followed by SEPARACAOMERCADORIAS. The default
    // is false, so a missing key would fail the check.
    EXPECT_TRUE(IniFile(ArquivoIni()).ReadBool(u"SEPARADORSEPARACAOMERCADORIAS"_s, u"btFiltrar"_s, false));
    Abre(0);
    EXPECT_TRUE(W<QAbstractButton>("btFiltrar")->isChecked());
    // The button and the data module keep the filter separately; a button restored without its
    // filter would show every line while looking pressed.
    EXPECT_TRUE(dmSeparacaoMer->FiltroEmAberto());

    // goods checking shows every line and leaves the setting alone
    Abre(1);
    // The saved setting is true at this point, so checking must ignore it on opening and also
    // ignore F10, which has no button to act on here.
    EXPECT_FALSE(W<QWidget>("pnFiltro")->isVisibleTo(tela));
    EXPECT_FALSE(dmSeparacaoMer->FiltroEmAberto());
    QTest::keyClick(Entrada(), Qt::Key_F10);
    EXPECT_FALSE(dmSeparacaoMer->FiltroEmAberto());
    tela->close();
    // Had checking stored its own state on closing, the value would now be false and the picker
    // would lose the choice made in picking.
    EXPECT_TRUE(IniFile(ArquivoIni()).ReadBool(u"SEPARADORSEPARACAOMERCADORIAS"_s, u"btFiltrar"_s, false));

    // another picker has a setting of his own
    UsuarioApelido = u"OUTRO"_s;
    // The nickname was changed before the opening, so another section is looked up; it has no
    // value yet and the filter starts off.
    Abre(0);
    EXPECT_FALSE(W<QAbstractButton>("btFiltrar")->isChecked());
}

TEST_F(SeparacaoTelaTest, TheHelpLinkOpensTheConfiguredPage)
{
    // The address is configured and the handler registered before the screen opens, so the click
    // finds both in place.
    ambiente.Configura(u"Ajuda/SeparacaoMercadorias"_s, u"https://ajuda.example/separacao"_s);
    Navegador navegador;
    Abre(0);
    QTest::mouseClick(W<QLabel>("lbAjuda"), Qt::LeftButton);
    // Comparing the whole list also proves that one click opens the page once, with the address
    // unchanged.
    EXPECT_EQ(navegador.abertos, QList<QUrl>{QUrl(u"https://ajuda.example/separacao"_s)});
    EXPECT_EQ(W<QLabel>("lbAjuda")->text(), u"Ajuda Lojara Wiki"_s);
}

#include "ljfsepme_test.moc"
