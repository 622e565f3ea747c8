// The program's start-up: one instance per user, the start-up objects in their order, the
// lookups' grid layouts under the station's last user, the dataset error routing, the login
// at the first activation and the handler of exceptions that reach the event loop.
#include "shell/ljinicio.h"

#include "ambiente_shell.h"
#include "documents/documents_forms.h"
#include "foundation/ljfmsger.h"
#include "foundation/ljusegurdll.h"
#include "foundation/ljuversao.h"
#include "platform/data/query.h"
#include "platform/exception.h"
#include "platform/widgets/dbgrid.h"
#include "shell/ljddb.h"
#include "shell/ljfabricaformularios.h"
#include "shell/ljfdummy.h"
#include "shell/ljfesper.h"
#include "shell/ljfprinc.h"
#include "shell/ljfprinc_sessao.h"
#include "shell/ljsubstitutos.h"
#include "logistics/logistics_forms.h"
#include "shipping/shipping_forms.h"
#include "support/answerer_script.h"
#include "support/screenshot.h"
#include "support/testdb.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QEventLoop>
#include <QFile>
#include <QLabel>
#include <QList>
#include <QMdiArea>
#include <QObject>
#include <QPointer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QVBoxLayout>
#include <QWidget>
#include <gtest/gtest.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

const char *const kFilho = "LJ_INSTANCIA_FILHO";

QString nomeResultado(TInstanciaUnica::Resultado r)
{
    switch (r) {
    case TInstanciaUnica::Primeira: return u"Primeira"_s;
    case TInstanciaUnica::OutraAtivada: return u"OutraAtivada"_s;
    case TInstanciaUnica::OutraNaoResponde: return u"OutraNaoResponde"_s;
    }
    return QString();
}

// A lookup dialog with one grid, standing in for a real lookup in the start-up table.
QWidget *lookupComGrade(QWidget *parent)
{
    auto *dialogo = new QDialog(parent);
    dialogo->setObjectName(u"frmAchaPro"_s);
    dialogo->setProperty("Classe", u"TfrmAchaPro"_s);
    auto *grade = new DBGrid(dialogo);
    grade->setObjectName(u"grdPesquisa"_s);
    (new QVBoxLayout(dialogo))->addWidget(grade);
    return dialogo;
}

} // namespace

// ---------------------------------------------------------------- single instance

// Run by the test below in a second process: a start of the program while the first runs.
TEST(InstanciaUnicaFilho, SegundoInicio)
{
    const QString dados = qEnvironmentVariable(kFilho);
    if (dados.isEmpty())
        GTEST_SKIP() << "only as the second process of SegundoInicioTrazOPrimeiroEEncerra";
    const QStringList partes = dados.split(u'|');
    TInstanciaUnica segunda(partes.at(0), partes.at(1));
    printf("RESULTADO=%s\n", qPrintable(nomeResultado(segunda.Inicia())));
    fflush(stdout);
    // an instance that crashes: the process ends without releasing anything
    if (partes.value(2) == u"queda"_s)
        _exit(0);
}

namespace {
// Runs a start of the program as another process while this one keeps answering.
QString outroInicio(const QString &nome, const QString &pasta, const QString &modo = QString())
{
    QProcess processo;
    QProcessEnvironment ambiente = QProcessEnvironment::systemEnvironment();
    ambiente.insert(QString::fromLatin1(kFilho), nome + u"|"_s + pasta + u"|"_s + modo);
    processo.setProcessEnvironment(ambiente);
    QEventLoop laco;
    QObject::connect(&processo, &QProcess::finished, &laco, &QEventLoop::quit);
    QObject::connect(&processo, &QProcess::errorOccurred, &laco, &QEventLoop::quit);
    processo.start(QCoreApplication::applicationFilePath(), {u"--gtest_filter=InstanciaUnicaFilho.*"_s});
    laco.exec();
    EXPECT_EQ(processo.exitCode(), 0);
    return QString::fromLocal8Bit(processo.readAllStandardOutput());
}
} // namespace

TEST(InstanciaUnica, SegundoInicioTrazOPrimeiroEEncerra)
{
    AmbienteShell ambiente;
    const QString nome = u"LojaraTeste-%1"_s.arg(QCoreApplication::applicationPid());
    TInstanciaUnica primeira(nome, ambiente.Pasta());
    ASSERT_EQ(primeira.Inicia(), TInstanciaUnica::Primeira);

    QWidget janela;
    janela.setWindowTitle(u"primeira"_s);
    janela.showMinimized();
    int pedidos = 0;
    primeira.DefineAtivacao([&] {
        ++pedidos;
        janela.setWindowState(janela.windowState() & ~Qt::WindowMinimized);
        janela.raise();
    });
    primeira.Atende();

    // the second start is another process of the same user
    const QString saida = outroInicio(nome, ambiente.Pasta());
    EXPECT_TRUE(saida.contains(u"RESULTADO=OutraAtivada"_s)) << qPrintable(saida);
    EXPECT_EQ(pedidos, 1);
    EXPECT_FALSE(janela.windowState() & Qt::WindowMinimized);
}

TEST(InstanciaUnica, PrimeiroQueNaoRespondeDaAMensagemDeErro)
{
    AmbienteShell ambiente;
    ScriptedAnswerer respostas;
    const QString nome = u"LojaraMudo-%1"_s.arg(QCoreApplication::applicationPid());
    {
        // the first instance holds the lock but is still building its windows (not answering yet)
        TInstanciaUnica primeira(nome, ambiente.Pasta());
        ASSERT_EQ(primeira.Inicia(), TInstanciaUnica::Primeira);
        TInstanciaUnica segunda(nome, ambiente.Pasta());
        EXPECT_EQ(segunda.Inicia(), TInstanciaUnica::OutraNaoResponde);
        MostraErroInstancia();
        ASSERT_EQ(respostas.Shown().size(), 1);
        EXPECT_EQ(respostas.Shown().at(0).text,
                  u"Não foi possível carregar o Lojara Delivery.\r\nFeche um ou mais aplicativos e tente novamente."_s);
        EXPECT_EQ(respostas.Shown().at(0).caption, TituloSistema);
        EXPECT_EQ(respostas.Shown().at(0).flags, mb::OK + mb::ICONERROR);
    }
    // once the first has ended, the next start is the only one again
    TInstanciaUnica depois(nome, ambiente.Pasta());
    EXPECT_EQ(depois.Inicia(), TInstanciaUnica::Primeira);
}

TEST(InstanciaUnica, InstanciaQueCaiuNaoImpedeONovoInicio)
{
    AmbienteShell ambiente;
    const QString nome = u"LojaraQueda-%1"_s.arg(QCoreApplication::applicationPid());
    // another process starts as the only instance and crashes, leaving its lock file behind
    EXPECT_TRUE(outroInicio(nome, ambiente.Pasta(), u"queda"_s).contains(u"RESULTADO=Primeira"_s));
    ASSERT_TRUE(QFile::exists(ambiente.Pasta() + nome + u".lock"_s));
    TInstanciaUnica nova(nome, ambiente.Pasta());
    EXPECT_EQ(nova.Inicia(), TInstanciaUnica::Primeira);
}

TEST(InstanciaUnica, UmaInstanciaPorUsuario)
{
    // the key carries the program and the user, so another user's instance never blocks this one
    EXPECT_EQ(TInstanciaUnica::NomePadrao(), NomeSistema + u"-"_s + QString::number(getuid()));
}

// ---------------------------------------------------------------- start-up objects

TEST(TabelaInicio, SetentaENoveObjetosEDezenoveLookupsEmOrdem)
{
    const QList<EntradaInicio> &tabela = TabelaInicio();
    ASSERT_EQ(tabela.size(), 98);
    for (int i = 0; i < tabela.size(); ++i) {
        EXPECT_EQ(tabela.at(i).numero, i + 1);
        EXPECT_EQ(tabela.at(i).lookup, i >= 79) << qPrintable(tabela.at(i).classe);
    }
    // the fixed points of the order
    EXPECT_EQ(tabela.at(0).classe, u"TfrmMenu"_s);
    EXPECT_EQ(tabela.at(33).classe, u"TrelHisMov"_s);
    EXPECT_EQ(tabela.at(36).classe, u"TfrmSenha"_s);
    EXPECT_EQ(tabela.at(37).classe, u"TfrmMsgDBError"_s);
    EXPECT_EQ(tabela.at(69).classe, u"TdmGeral"_s);
    EXPECT_EQ(tabela.at(70).classe, u"TfrmConexaoSemBde"_s);
    EXPECT_EQ(tabela.at(76).classe, u"TfrmAtualizaIFC"_s);
    EXPECT_EQ(tabela.at(77).classe, u"TfrmVisualizaRomaneio"_s);
    EXPECT_EQ(tabela.at(78).classe, u"TfrmEditorHTML"_s);
    EXPECT_EQ(tabela.at(79).classe, u"TfrmLocalizaVeiculo"_s);
    EXPECT_EQ(tabela.at(97).classe, u"TfrmAchaLot"_s);
    EXPECT_EQ(InstanciaDaClasse(u"TDUMMY"_s), u"DUMMY"_s);
    EXPECT_EQ(InstanciaDaClasse(u"TFrmsugcom"_s), u"Frmsugcom"_s);
}

class InicioTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        suite = new DatabaseSuite(u"inicio"_s);
        RegistraFormulariosShell();
        RegisterShippingForms();
        RegisterLogisticsForms();
        RegisterDocumentsForms();
        RegistraFormulario(u"frmAchaPro"_s, lookupComGrade);
    }
    static void TearDownTestSuite() { delete suite; suite = nullptr; }
    void TearDown() override { LiberaObjetosAplicacao(); }
    static DatabaseSuite *suite;
    AmbienteShell ambiente;
};
DatabaseSuite *InicioTest::suite = nullptr;

TEST_F(InicioTest, ObjetosCriadosNaOrdemDaTabelaComAsClassesReais)
{
    for (const bool impressora : {false, true}) {
        SCOPED_TRACE(impressora ? "com impressora padrão" : "sem impressora padrão");
        QStringList criados;
        CriaObjetosInicio(impressora, [&](const EntradaInicio &entrada, QObject *objeto) {
            criados << entrada.classe;
            EXPECT_EQ(NomeClasseObjeto(objeto), entrada.classe);
            EXPECT_EQ(objeto->objectName().toLower(), InstanciaDaClasse(entrada.classe).toLower());
        });
        QStringList esperados;
        for (const EntradaInicio &entrada : TabelaInicio())
            if (impressora || entrada.classe != u"TrelHisMov"_s)
                esperados << entrada.classe;
        EXPECT_EQ(criados, esperados);

        // the classes built so far are created for real, the rest are stand-ins
        for (const QString &real : {u"frmMenu"_s, u"dmDominio"_s, u"dmEtiquetasProd"_s, u"DUMMY"_s,
                                    u"frmMsgDBError"_s, u"dmGeral"_s, u"dmRelacaoEmails"_s, u"frmRelacaoEmails"_s,
                                    u"frmAutoriza"_s, u"frmAlterarSenha"_s, u"dmAlterarSenha"_s, u"dmVolume"_s})
            EXPECT_FALSE(EhSubstituto(LocalizaObjetoAplicacao(real))) << qPrintable(real);
        // (classes no subsystem builds yet: whichever suites ran before in this program, and
        // whatever they registered, these stay stand-ins)
        for (const QString &substituto : {u"dmChequesPagos"_s, u"frmAtualizaFinanc"_s})
            EXPECT_TRUE(EhSubstituto(LocalizaObjetoAplicacao(substituto))) << qPrintable(substituto);
        // the first object is the main window, and the global names reach the real objects
        EXPECT_EQ(ObjetosAplicacao().first().data(), frmMenu);
        EXPECT_EQ(LocalizaObjetoAplicacao(u"dmGeral"_s), dmGeral);
        EXPECT_EQ(LocalizaObjetoAplicacao(u"DUMMY"_s), DUMMY);
        EXPECT_EQ(LocalizaObjetoAplicacao(u"frmMsgDBError"_s), TfrmMsgDBError::Instancia());
        EXPECT_EQ(&dmGeral->Db(), &suite->Db());
        EXPECT_EQ(&frmMenu->DBGeral(), &suite->Geral());
        LiberaObjetosAplicacao();
        EXPECT_EQ(frmMenu, nullptr);
        EXPECT_EQ(dmGeral, nullptr);
    }
}

TEST_F(InicioTest, GradesDosLookupsComASecaoDoUltimoUsuarioDaEstacao)
{
    AmbienteShell::Geral(u"ULTIMO_USUARIO"_s, u"MARIA"_s);
    // a layout the last user left for the lookup's grid
    IniFile(ArquivoIni()).WriteString(u"_frmAchaProgrdPesquisaMARIA"_s, u"marcador"_s, u"1"_s);
    InicializaSessao();
    ASSERT_EQ(UsuarioApelido, u"MARIA"_s);

    CriaObjetosInicio(false);
    auto *lookup = qobject_cast<QWidget *>(LocalizaObjetoAplicacao(u"frmAchaPro"_s));
    ASSERT_NE(lookup, nullptr);
    auto *grade = lookup->findChild<DBGrid *>(u"grdPesquisa"_s);
    ASSERT_NE(grade, nullptr);
    EXPECT_TRUE(grade->KeepsLayout());
    EXPECT_EQ(grade->LayoutSection(), u"_frmAchaProgrdPesquisaMARIA"_s);

    // another user logs in: the start-up lookups keep the sections they got
    UsuarioApelido = u"JOSE"_s;
    EXPECT_EQ(grade->LayoutSection(), u"_frmAchaProgrdPesquisaMARIA"_s);
    InicializaSessao();
}

TEST_F(InicioTest, DataSetsDoInicioComOsGanchosDeErroETelasPosterioresSoComOdeAtualizacao)
{
    ScriptedAnswerer respostas;
    CriaObjetosInicio(false);
    LigaErrosObjetosInicio();

    int dataSets = 0;
    QStringList donos;
    for (const QPointer<QObject> &objeto : ObjetosAplicacao()) {
        for (Query *q : objeto->findChildren<Query *>()) {
            ++dataSets;
            donos << objeto->objectName();
            EXPECT_TRUE(q->OnPostError && q->OnDeleteError && q->OnUpdateError)
                << qPrintable(objeto->objectName() + u"."_s + q->objectName());
        }
    }
    // the main window's, the session connection's, the image holder's, the error form's and the
    // label data module's datasets are among them
    for (const QString &dono : {u"frmMenu"_s, u"dmGeral"_s, u"DUMMY"_s, u"frmMsgDBError"_s, u"dmEtiquetasProd"_s})
        EXPECT_TRUE(donos.contains(dono)) << qPrintable(dono);
    EXPECT_GE(dataSets, 10);

    // a post error of a start-up dataset reaches the error form, which shows it
    Query &uso = frmMenu->UsoGeral();
    UpdateAction acao = UpdateAction::Fail;
    uso.OnPostError(uso, EDatabaseError(u"valor inválido para a coluna"_s), acao);
    ASSERT_EQ(respostas.Shown().size(), 1);
    EXPECT_EQ(respostas.Shown().at(0).text, u"valor inválido para a coluna"_s);

    // a screen opened later: only its update error goes to the error form
    QWidget tela;
    auto *q = new Query(&suite->Geral(), &tela);
    LigaErrosTelaAberta(&tela);
    EXPECT_TRUE(bool(q->OnUpdateError));
    EXPECT_FALSE(bool(q->OnPostError));
    EXPECT_FALSE(bool(q->OnDeleteError));
}

TEST_F(InicioTest, InicioMostraOLoginESairEncerraOPrograma)
{
    QStringList modais;
    SetModalRunner([&](QDialog &dialogo) {
        modais << dialogo.objectName();
        return int(QDialog::Rejected);   // the user leaves the login
    });
    const int codigo = ExecutaPrograma();
    EXPECT_EQ(codigo, 0);
    EXPECT_EQ(modais, QStringList{u"frmSenha"_s});
    EXPECT_FALSE(SessaoAberta);
    EXPECT_FALSE(LoginPendente);
    EXPECT_EQ(frmMenu, nullptr);   // the start-up objects are gone with the program
    EXPECT_TRUE(ObjetosAplicacao().isEmpty());
}

TEST_F(InicioTest, LoginAceitoDeixaAJanelaPrincipalAberta)
{
    int vezes = 0;
    bool janelaVisivel = false;
    SetModalRunner([&](QDialog &dialogo) {
        ++vezes;
        // what the login leaves behind for a user who got in
        SessaoAberta = true;
        UsuarioApelido = u"MARIA"_s;
        FilialTrabalho = u"001"_s;
        frmMenu->DefinePainelStatus(pnFil, u"001"_s, u"Unidade 001 (Loja Centro)"_s);
        frmMenu->DefinePainelStatus(pnUsuario, UsuarioApelido, u"Usuário"_s);
        frmMenu->DefinePainelStatus(pnEmpresa, u"Loja Centro"_s, u"Nome da Filial"_s);
        frmMenu->DefinePainelStatus(pnVersao, u"Versão: "_s + TagVersao, u"Versão do Sistema"_s);
        QMetaObject::invokeMethod(
            qApp,
            [&] {
                janelaVisivel = frmMenu->isVisible();
                SalvaTela(frmMenu, u"frmMenu_apos_login"_s);
                frmMenu->close();
                QCoreApplication::exit(0);
            },
            Qt::QueuedConnection);
        return int(QDialog::Accepted);
    });
    EXPECT_EQ(ExecutaPrograma(), 0);
    EXPECT_EQ(vezes, 1);
    EXPECT_TRUE(janelaVisivel);
    EXPECT_FALSE(LoginPendente);
    InicializaSessao();
}

// ---------------------------------------------------------------- exceptions and pass phrases

TEST_F(InicioTest, ExcecaoQueChegaAoLacoDeEventosVaiParaOFormularioDeErro)
{
    ScriptedAnswerer respostas;
    TfrmMsgDBError erros;
    erros.FormCreate();
    const bool resultado = ExecutaProtegido([]() -> bool { throw Exception(u"Falha ao gravar o arquivo."_s); });
    EXPECT_FALSE(resultado);
    ASSERT_EQ(respostas.Shown().size(), 1);
    EXPECT_EQ(respostas.Shown().at(0).text, u"Falha ao gravar o arquivo."_s);
    // a handler that returns normally keeps its answer
    EXPECT_TRUE(ExecutaProtegido([] { return true; }));
}

TEST_F(InicioTest, FrasesDeAssinaturaLidasDaConfiguracao)
{
    for (int i = 0; i < 9; ++i)
        ambiente.Configura(u"Assinatura/Chave%1"_s.arg(i), u"frase de teste %1"_s.arg(i));
    SetSigningPassPhrases({});
    CarregaFrasesAssinatura();
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(CurrentSigningPassPhrases().phrases.at(i), u"frase de teste %1"_s.arg(i));
    SetSigningPassPhrases({});
}

TEST(Espera, TituloEVersaoSobreAImagemDoProduto)
{
    TfrmEspera espera;
    EXPECT_EQ(espera.size(), QSize(502, 235));
    EXPECT_TRUE(espera.windowFlags() & Qt::FramelessWindowHint);
    // "&" doubled so that the label shows it instead of taking it as a shortcut marker
    EXPECT_EQ(espera.lb_Titulo()->text(), QString(TituloModulo).replace(u"&"_s, u"&&"_s));
    EXPECT_EQ(espera.lb_Versao()->text(), TagVersao);
    auto *imagem = espera.findChild<QLabel *>(u"Image1"_s);
    ASSERT_NE(imagem, nullptr);
    EXPECT_EQ(imagem->pixmap().size(), QSize(500, 235));
    // the picture lies behind the labels
    EXPECT_EQ(espera.children().indexOf(imagem), 0);
}
