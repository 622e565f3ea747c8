/*
 * Runs the program from start to end: it makes sure one instance runs per name and folder, creates
 * the start-up objects, shows the main form and tears everything down again. The first instance
 * holds a lock file and listens on a local socket; a later one asks it over that socket to come
 * forward and then ends. A fixed table drives creation, and the created objects are kept in one
 * list in that order, which lookup by name, error hooking and release all share. Exceptions
 * leaving an event handler are caught in the application's notify and reported, so the event loop
 * goes on.
 */
#include "shell/ljinicio.h"

#include "foundation/ljfmsger.h"
#include "foundation/ljucaminhos.h"
#include "foundation/ljufuncoesimpressora.h"
#include "foundation/ljusegurdll.h"
#include "foundation/ljuversao.h"
#include "platform/answerer.h"
#include "platform/data/connection.h"
#include "platform/data/query.h"
#include "platform/exception.h"
#include "platform/folders.h"
#include "platform/sysutils.h"
#include "shell/ljddb.h"
#include "shell/ljfabricaformularios.h"
#include "shell/ljfaltsen.h"
#include "shell/ljfckaut.h"
#include "shell/ljfdummy.h"
#include "shell/ljfesper.h"
#include "shell/ljfprinc.h"
#include "shell/ljfprinc_sessao.h"
#include "shell/ljfsenha.h"
#include "shell/ljfreeml.h"
#include "shell/ljsubstitutos.h"

#include <QApplication>
#include <QByteArray>
#include <QEvent>
#include <QList>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QObject>
#include <QPointer>
#include <QSettings>
#include <QString>
#include <QTimer>
#include <QWidget>

#include <unistd.h>
#include <functional>
#include <memory>

using namespace Qt::StringLiterals;

// ---------------------------------------------------------------- single instance

namespace {
const QByteArray kPedidoAtivar = "ATIVAR\n";
const QByteArray kRespostaAtivada = "OK\n";

QString caminhoSocket(const QString &pasta, const QString &nome) { return pasta + nome + u".sock"_s; }
} // namespace

TInstanciaUnica::TInstanciaUnica(const QString &nome, const QString &pasta) : nome_(nome)
{
    // The folder must end in a slash because the lock and socket paths are made by plain
    // concatenation: "/tmp/a" with name "x" gives "/tmp/a/x.lock" and "/tmp/a/x.sock".
    QString local = pasta.isEmpty() ? UserTemporaryFolder() : pasta;
    if (!local.isEmpty() && !local.endsWith(u'/'))
        local += u'/';
    pasta_ = local;
}

TInstanciaUnica::~TInstanciaUnica()
{
    // The server closes here, before the lock member is destroyed, so the next holder of the lock
    // cannot have its new socket file removed by this closing.
    delete servidor_;
}

// The user id keeps users of one machine apart: user 1000 gets a name ending in "-1000" and does
// not block user 1001.
QString TInstanciaUnica::NomePadrao() { return NomeSistema + u"-"_s + QString::number(getuid()); }

TInstanciaUnica::Resultado TInstanciaUnica::Inicia()
{
    trava_ = std::make_unique<QLockFile>(pasta_ + nome_ + u".lock"_s);
    // a lock left by a process that ended is taken over; a live holder keeps it for its whole run
    trava_->setStaleLockTime(0);
    // Does not wait: either the lock is free now or another instance is taken to be running. On
    // success the lock stays held as long as this object lives.
    if (trava_->tryLock(0))
        return Primeira;
    // Dropping the lock object also makes a later Atende on this instance do nothing.
    trava_.reset();

    QLocalSocket socket;
    socket.connectToServer(caminhoSocket(pasta_, nome_));
    // Fails while the first instance holds the lock but has not reached Atende yet, that is, while
    // it is still creating its objects; the caller then gets OutraNaoResponde.
    if (!socket.waitForConnected(3000))
        return OutraNaoResponde;
    socket.write(kPedidoAtivar);
    socket.flush();
    QByteArray resposta;
    // The reply may arrive in pieces, so reading goes on until a newline; the 10 seconds apply to
    // each wait, not to the whole exchange. A timeout or a closed connection leaves the reply
    // incomplete, and the exact comparison below then fails.
    while (!resposta.contains('\n') && socket.waitForReadyRead(10000))
        resposta += socket.readAll();
    return resposta == kRespostaAtivada ? OutraAtivada : OutraNaoResponde;
}

void TInstanciaUnica::Atende()
{
    // Only the lock holder may listen, and only once. Holding the lock is also what justifies
    // removing the socket file below: no live instance of that name can own it.
    if (!trava_ || servidor_)
        return;
    const QString caminho = caminhoSocket(pasta_, nome_);
    QLocalServer::removeServer(caminho);   // a socket left by a process that ended
    servidor_ = new QLocalServer;
    // Must be set before listen, which applies the access restriction when it creates the socket.
    servidor_->setSocketOptions(QLocalServer::UserAccessOption);
    // If listening fails the program still runs, but later instances get no answer; servidor_
    // stays set, so another call does not retry.
    if (!servidor_->listen(caminho))
        return;
    QObject::connect(servidor_, &QLocalServer::newConnection, servidor_, [this] { atende(); });
}

void TInstanciaUnica::atende()
{
    // One newConnection signal may stand for several waiting clients, so the queue is emptied.
    // Each socket deletes itself once disconnected.
    while (QLocalSocket *socket = servidor_->nextPendingConnection()) {
        QObject::connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        QObject::connect(socket, &QLocalSocket::readyRead, socket, [this, socket] {
            // A partial line stays buffered until the next readyRead brings the rest.
            if (!socket->canReadLine())
                return;
            if (socket->readLine() == kPedidoAtivar) {
                // Activation runs before the reply, so a client that reads "OK" knows the window
                // was already asked to come forward. Any other request is disconnected without a
                // reply.
                if (ativa_)
                    ativa_();
                socket->write(kRespostaAtivada);
                socket->flush();
            }
            socket->disconnectFromServer();
        });
    }
}

QString MensagemInstanciaSemResposta()
{
    return u"Não foi possível carregar o "_s + TituloSistema + u"."_s + u"\r\n"_s
           + u"Feche um ou mais aplicativos e tente novamente."_s;
}

void MostraErroInstancia()
{
    ShowMessageBox(MensagemInstanciaSemResposta(), TituloSistema, mb::OK + mb::ICONERROR);
}

// ---------------------------------------------------------------- start-up table

const QList<EntradaInicio> &TabelaInicio()
{
    // Built once, at the first call. Table order is creation order, with TfrmMenu first and the
    // lookups last because CriaObjetosInicio builds those through frmMenu. The number beside each
    // class is its subsystem. Numbering runs on across both lists: 1 to 79 for the first, 80 to 98
    // for the lookups.
    static const QList<EntradaInicio> tabela = [] {
        const std::pair<const char *, int> formularios[] = {
            {"TfrmMenu", 2}, {"TdmDominio", 2}, {"TdmVolume", 4}, {"TdmPedCompra", 10}, {"TdmAchaGra", 3},
            {"TdmAchaPar", 3}, {"TdmAchaRef", 3}, {"TdmAchaPed", 10}, {"TdmAchaCom", 3}, {"TDmhispro", 7},
            {"TdmRecProduto", 10}, {"TDmsugcom", 10}, {"TdmAchaPro", 3}, {"TdmAchaRecProduto", 10},
            {"TdmProduto", 9}, {"TdmSalEst", 7}, {"TdmAchaSimilar", 3}, {"TDmHisMov", 7}, {"TdmAchaInv", 7},
            {"TdmAcaoProd", 7}, {"TdmSeparacaoMer", 4}, {"TdmRelacaoEmails", 2}, {"TdmBuscaProdRef", 3},
            {"TdmRomaneio", 4}, {"TdmGrupoNf", 4}, {"TdmAchaRomaneio", 4}, {"TdmCTMontagem", 4},
            {"TdmAchaVen", 4}, {"TdmInventario", 7}, {"TdmEtiquetasProd", 4}, {"Tdmlccla", 3},
            {"TdmVisualisaLctosFinanceiros", 5}, {"TDUMMY", 2}, {"TrelHisMov", 7}, {"TfrmRelacaoEmails", 2},
            {"TfrmBuscaPedidos", 10}, {"TfrmSenha", 2}, {"TfrmMsgDBError", 1}, {"TFrmBuscaProdRef", 3},
            {"TfrmGrupoNf", 4}, {"TfrmAcaoPro", 7}, {"TfrmAutoriza", 2}, {"TfrmColetor", 7},
            {"TdmLocalizaNF", 3}, {"TfrmLocalizaNF", 3}, {"TfrmImpLan", 7}, {"TfrmSepLeg", 4},
            {"TfrmAlterarSenha", 2}, {"TdmAlterarSenha", 2}, {"TfrmVisualisaLctosFinanceiros", 5},
            {"TdmInventarioAberto", 7}, {"TdmFmcPre", 8}, {"TdmDigitacaoAtacado", 10},
            {"TdmDuplicaProduto", 9}, {"TdmReplicaGrade", 9}, {"TDMGeraDistribuicaoEstoque", 10},
            {"TdmLogisticaEntrega", 6}, {"TdmConteudoCarga", 6}, {"TdmLocalizaVeiculo", 6},
            {"TfrmFiltroLogistica", 6}, {"TdmFiltroLogistica", 6}, {"TdmAchaOrd", 3}, {"TDmConsultaNota", 5},
            {"TdmChequesPagos", 5}, {"TdmIMPCAR", 6}, {"TfrmParcela", 10}, {"TdmEfetivaEntregaFutura", 6},
            {"TfrmAtualizaFinanc", 5}, {"TfrmMensagemConfirmacao", 6}, {"TdmGeral", 2},
            {"TfrmConexaoSemBde", 2}, {"TdmHistoricoOrcamento", 5}, {"TdmLote", 7}, {"TdmAchaLot", 3},
            {"TdmNCM", 9}, {"TdmAtualizaIFC", 8}, {"TfrmAtualizaIFC", 8}, {"TfrmVisualizaRomaneio", 6},
            {"TfrmEditorHTML", 9},
        };
        const std::pair<const char *, int> lookups[] = {
            {"TfrmLocalizaVeiculo", 6}, {"Tfrmlccla", 3}, {"TFrmAchaSimilar", 3}, {"TfrmAchaGra", 3},
            {"TfrmAchaRef", 3}, {"TfrmAchaPar", 3}, {"TfrmAchaCom", 3}, {"TfrmAchaPed", 10},
            {"TfrmAchaPro", 3}, {"TfrmAchaRecProduto", 10}, {"TfrmAchaInv", 7}, {"TFrmsugcom", 10},
            {"TfrmAchaRomaneio", 4}, {"TfrmAchaVen", 4}, {"TfrmDigitacaoAtacado", 10},
            {"TfrmDuplicaProduto", 9}, {"TfrmReplicaGrade", 9}, {"TfrmAchaOrd", 3}, {"TfrmAchaLot", 3},
        };
        QList<EntradaInicio> t;
        int numero = 0;
        for (const auto &[classe, subsistema] : formularios)
            t.append({++numero, QString::fromLatin1(classe), subsistema, false});
        for (const auto &[classe, subsistema] : lookups)
            t.append({++numero, QString::fromLatin1(classe), subsistema, true});
        return t;
    }();
    return tabela;
}

QString InstanciaDaClasse(const QString &classe)
{
    // Drops a single leading capital T: "TfrmSenha" becomes "frmSenha" and "TDUMMY" becomes
    // "DUMMY". The result is both the factory key and the default object name.
    return classe.startsWith(u'T') ? classe.mid(1) : classe;
}

namespace {
// Start-up objects in creation order. The guarded pointers turn null when an object is deleted
// elsewhere, so readers must test each entry.
QList<QPointer<QObject>> &objetos()
{
    static QList<QPointer<QObject>> lista;
    return lista;
}
// The session connection object exists before the data modules that use it are created.
std::unique_ptr<Connection> &conexaoSessaoInicio()
{
    static std::unique_ptr<Connection> conexao;
    return conexao;
}
} // namespace

const QList<QPointer<QObject>> &ObjetosAplicacao() { return objetos(); }

QObject *LocalizaObjetoAplicacao(const QString &nome)
{
    // Ignores case, skips entries already deleted and returns the earliest created match.
    for (const QPointer<QObject> &objeto : objetos())
        if (objeto && objeto->objectName().compare(nome, Qt::CaseInsensitive) == 0)
            return objeto;
    return nullptr;
}

void LiberaObjetosAplicacao()
{
    // The open windows go first: their destructors still reach the data modules below.
    if (frmMenu && frmMenu->AreaTrabalho())
        for (QMdiSubWindow *janela : frmMenu->AreaTrabalho()->subWindowList())
            delete janela;
    // Releases in reverse creation order, so later objects go before those they may rely on and
    // the main form goes last. Each entry leaves the list before its deletion, so a search by name
    // from its destructor no longer finds it; deleting an entry that is already null does nothing.
    QList<QPointer<QObject>> &lista = objetos();
    while (!lista.isEmpty()) {
        QPointer<QObject> objeto = lista.takeLast();
        delete objeto.data();
    }
    // The connection outlives the objects above. It is released only if it was created here and is
    // still the one registered under the session name.
    if (conexaoSessaoInicio() && Connection::Find(kSessionConnectionName) == conexaoSessaoInicio().get())
        conexaoSessaoInicio().reset();
}

void CriaObjetosInicio(bool existeImpressora, const std::function<void(const EntradaInicio &, QObject *)> &aoCriar)
{
    // A connection already registered under that name is used as it is and stays with its owner.
    if (!Connection::Find(kSessionConnectionName))
        conexaoSessaoInicio() = std::make_unique<Connection>(kSessionConnectionName);
    for (const EntradaInicio &entrada : TabelaInicio()) {
        // The report is left out when there is no default printer, so the object list can be one
        // shorter than the table.
        if (entrada.classe == u"TrelHisMov"_s && !existeImpressora)
            continue;
        const QString instancia = InstanciaDaClasse(entrada.classe);
        QObject *objeto = nullptr;
        // Three sources in order: the main form for lookups, the factory for registered names, and
        // a substitute when neither gave an object. A lookup goes to the factory only while
        // frmMenu is null.
        if (entrada.lookup && frmMenu)
            objeto = frmMenu->CriaFormGrid(entrada.classe);
        else if (ObjetoRegistrado(instancia))
            objeto = CriaObjeto(instancia);
        if (!objeto)
            objeto = CriaSubstituto(entrada.classe);
        // A name set by the object itself is kept; LocalizaObjetoAplicacao searches by this name.
        if (objeto->objectName().isEmpty())
            objeto->setObjectName(instancia);
        objetos().append(objeto);
        // Called after the object joins the list, so the callback can already find it by name.
        if (aoCriar)
            aoCriar(entrada, objeto);
    }
}

void LigaErrosObjetosInicio()
{
    TfrmMsgDBError *erros = TfrmMsgDBError::Instancia();
    if (!erros)
        return;
    for (const QPointer<QObject> &objeto : objetos()) {
        if (!objeto)
            continue;
        // Covers queries at any depth below the object, but only those existing now; queries added
        // later are not hooked. LigaErrosTelaAberta does the same for one screen, passing false
        // instead of true.
        for (Query *dataSet : objeto->findChildren<Query *>())
            erros->LigaDataSet(*dataSet, true);
    }
}

void LigaErrosTelaAberta(QObject *tela)
{
    TfrmMsgDBError *erros = TfrmMsgDBError::Instancia();
    if (!erros || !tela)
        return;
    for (Query *dataSet : tela->findChildren<Query *>())
        erros->LigaDataSet(*dataSet, false);
}

// ---------------------------------------------------------------- registration

namespace {
// The domain lists are read through free functions; the start-up object stands for them.
class TdmDominioInstancia : public QObject {
public:
    explicit TdmDominioInstancia(QObject *parent) : QObject(parent)
    {
        setObjectName(u"dmDominio"_s);
        setProperty("Classe", u"TdmDominio"_s);
    }
};
} // namespace

void RegistraFormulariosShell()
{
    // Start-up entries whose names are not registered before CriaObjetosInicio runs get a
    // substitute instead, so registration has to come first.
    RegistraFormulario(u"frmMenu"_s, [](QWidget *parent) { return new TfrmMenu(parent); });
    RegistraObjeto(u"dmDominio"_s, [](QObject *owner) { return new TdmDominioInstancia(owner); });
    RegistraObjeto(u"DUMMY"_s, [](QObject *owner) { return new TDUMMY(owner); });
    RegistraObjeto(u"dmGeral"_s, [](QObject *owner) { return new TdmGeral(owner); });
    RegistraFormulario(u"frmMsgDBError"_s, [](QWidget *parent) {
        // FormCreate is run here, so the factory hands the form out already prepared.
        auto *form = new TfrmMsgDBError(parent);
        form->FormCreate();
        return form;
    });
    RegistraFormulariosLogin();
    RegistraFormulariosRelacaoEmails();
    RegistraFormularioAutoriza();
    RegistraFormulariosAlterarSenha();
}

void CarregaFrasesAssinatura()
{
    auto configuracao = ConfiguracaoPrograma();
    SetSigningPassPhrases(ReadSigningPassPhrases(*configuracao));
}

void CarregaMapeamentoPastas()
{
    auto configuracao = ConfiguracaoPrograma();
    SetPathMappings(ReadPathMappings(*configuracao));
}

// ---------------------------------------------------------------- exceptions

bool ExecutaProtegido(const std::function<bool()> &tratamento)
{
    // Reports whatever the handler throws and returns false, which notify passes on to Qt as
    // "event not handled". Anything not derived from std::exception is reported with a generic
    // text.
    try {
        return tratamento();
    } catch (const std::exception &erro) {
        TfrmMsgDBError::TrataExcecaoAplicacao(erro);
    } catch (...) {
        TfrmMsgDBError::TrataExcecaoAplicacao(Exception(u"Erro desconhecido."_s));
    }
    return false;
}

// QApplication keeps the reference to argc and the argv pointer, so both must outlive this object.
TAplicacao::TAplicacao(int &argc, char **argv) : QApplication(argc, argv) {}

bool TAplicacao::notify(QObject *receiver, QEvent *event)
{
    // Qt does not support exceptions passing through its event loop, so each delivery is guarded
    // here, including those in nested loops such as modal dialogs.
    return ExecutaProtegido([&] { return QApplication::notify(receiver, event); });
}

// ---------------------------------------------------------------- main block

int ExecutaPrograma()
{
    InicializaSessao();
    FormatSettings().ShortDateFormat = u"dd/MM/yyyy"_s;
    CarregaFrasesAssinatura();
    CarregaMapeamentoPastas();
    DefineTemaIcones();

    // Checked before the costly object creation. The variable lives until the function returns, so
    // the lock is held through the release of the objects and the end of the session too.
    TInstanciaUnica instancia;
    switch (instancia.Inicia()) {
    case TInstanciaUnica::OutraAtivada:
        return 0;
    case TInstanciaUnica::OutraNaoResponde:
        MostraErroInstancia();
        return 0;
    case TInstanciaUnica::Primeira:
        break;
    }

    auto espera = std::make_unique<TfrmEspera>();
    espera->show();
    // No event loop is running yet, so the waiting window is painted at once instead of staying
    // blank during the creation below.
    espera->repaint();
    const bool existeImpressora = TFuncoesImpressora::ExisteImpressoraPadrao();

    RegistraTelasSubstitutas();
    CriaObjetosInicio(existeImpressora);
    LigaErrosObjetosInicio();
    // The action is set before Atende starts listening, and both come after the objects exist.
    // Requests are answered once events are processed, so a client that connects just before exec
    // simply waits a little.
    instancia.DefineAtivacao([] {
        if (frmMenu)
            frmMenu->TrazParaFrente();
    });
    instancia.Atende();
    espera.reset();

    int codigo = 0;
    // Without a main form there is nothing to run: the loop is skipped, cleanup still happens and
    // the exit code stays 0.
    if (frmMenu) {
        frmMenu->showMaximized();
        // the first activation logs in; a platform that activates no window still gets it
        QTimer::singleShot(0, frmMenu, &TfrmMenu::FormActivate);
        codigo = QApplication::exec();
    }
    // The objects go while the application object and the session still exist; FinalizaSessao must
    // come after them.
    LiberaObjetosAplicacao();
    FinalizaSessao();
    return codigo;
}
