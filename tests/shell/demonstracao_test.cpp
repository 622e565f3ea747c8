// The demo installation the run command prepares (scripts/demo.sh), on a cluster of the test's
// own: a quiet start that prints progress lines only, every user of the README's table logging
// in with the README's password straight to the main window (no forced password change), and
// the shipped layouts installed where the program looks for them.
#include "support/paths.h"
#include "foundation/ljucaminhos.h"
#include "foundation/ljufnger_ini.h"
#include "foundation/ljufnger_dialeto.h"
#include "platform/answerer.h"
#include "platform/data/connection.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/folders.h"
#include "shell/ljddb.h"
#include "shell/ljfdummy.h"
#include "shell/ljfprinc.h"
#include "shell/ljfprinc_sessao.h"
#include "shell/ljfsenha.h"
#include "shell/ljinicio.h"
#include "shipping/ljdetqpr.h"
#include "support/answerer_script.h"
#include "support/arquivos.h"

#include <QApplication>
#include <algorithm>
#include <QByteArray>
#include <QComboBox>
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDialog>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileDevice>
#include <QFileInfo>
#include <QHostAddress>
#include <QIODevice>
#include <QLineEdit>
#include <QList>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QRegularExpressionMatch>
#include <QString>
#include <QStringList>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// A user of the README's table "Users and passwords".
struct UsuarioReadme {
    QString usuario, senha, quem;
    bool recusado() const { return quem.contains(u"refused"_s); }
    // The branch the user is bound to ("bound to branch 002"), else the head office.
    QString filial() const
    {
        const QRegularExpressionMatch m = QRegularExpression(u"branch (\\d{3})"_s).match(quem);
        return m.hasMatch() ? m.captured(1) : u"001"_s;
    }
};

QList<UsuarioReadme> UsuariosDoReadme()
{
    QList<UsuarioReadme> usuarios;
    const QString readme = LeArquivoProjeto(u"README.md"_s);
    const qsizetype inicio = readme.indexOf(u"## Users and passwords"_s);
    const qsizetype fim = readme.indexOf(u"\n## "_s, inicio + 1);
    static const QRegularExpression linha(uR"(^\| `([A-Z]+)` \| `([^`]+)` \| (.*) \|$)"_s,
                                          QRegularExpression::MultilineOption);
    for (auto it = linha.globalMatch(readme.mid(inicio, fim - inicio)); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        usuarios.append({m.captured(1), m.captured(2), m.captured(3)});
    }
    return usuarios;
}

QByteArray Digesto(const QString &arquivo)
{
    QFile f(arquivo);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha1);
}

} // namespace

class Demonstracao : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // the cluster belongs to "postgres" when the tests run as root: it must reach the folder,
        // so it is made in the system's temporary folder, not in the checkout's (which may be
        // under a home folder only root may enter)
        pasta = new QTemporaryDir(u"/tmp/lj-demonstracao-XXXXXX"_s);
        QFile::setPermissions(pasta->path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                                                 | QFileDevice::ReadGroup | QFileDevice::ExeGroup
                                                 | QFileDevice::ReadOther | QFileDevice::ExeOther);
        QTcpServer sonda;
        sonda.listen(QHostAddress::LocalHost);
        porta = sonda.serverPort();
        sonda.close();
        QProcess demo;
        QProcessEnvironment ambiente = QProcessEnvironment::systemEnvironment();
        ambiente.insert(u"LOJARA_CONFIG"_s, Configuracao());
        demo.setProcessEnvironment(ambiente);
        demo.start(u"bash"_s, {testpaths::SourceDir() + QStringLiteral("/scripts/demo.sh"), Dados(), QString::number(porta)});
        demo.waitForFinished(-1);
        saida = QString::fromUtf8(demo.readAllStandardOutput());
        erros = QString::fromUtf8(demo.readAllStandardError());
        codigo = demo.exitStatus() == QProcess::NormalExit ? demo.exitCode() : -1;
    }
    static void TearDownTestSuite()
    {
        QProcess::execute(u"bash"_s, {testpaths::SourceDir() + QStringLiteral("/scripts/pgcluster.sh"), u"stop"_s,
                                      Dados() + u"/pgdata"_s});
        delete pasta;
        pasta = nullptr;
    }
    static QString Dados() { return pasta->path(); }
    static QString Configuracao() { return pasta->filePath(u"lojara.conf"_s); }

    static inline QTemporaryDir *pasta = nullptr;
    static inline int porta = 0;
    static inline QString saida, erros;
    static inline int codigo = -1;
};

TEST_F(Demonstracao, APrimeiraPartidaMostraSoOsPassos)
{
    ASSERT_EQ(codigo, 0) << saida.toStdString() << erros.toStdString();
    EXPECT_TRUE(erros.isEmpty()) << erros.toStdString();
    // one line per step, none of the tables the demo's statements return
    const QStringList linhas = saida.split(u'\n', Qt::SkipEmptyParts);
    EXPECT_LE(linhas.size(), 6) << saida.toStdString();
    for (const QString &linha : linhas) {
        EXPECT_FALSE(linha.contains(u"---"_s) || linha.contains(u" row"_s) || linha.contains(u'|')
                     || linha.trimmed().isEmpty())
            << linha.toStdString();
        EXPECT_TRUE(linha.endsWith(u'.')) << linha.toStdString();
    }

    // the shipped layouts are where the demo's report folder is, each as shipped
    const QString fonte = testpaths::SourceDir() + QStringLiteral("/reports");
    int modelos = 0;
    for (QDirIterator it(fonte, QDir::Files, QDirIterator::Subdirectories); it.hasNext();) {
        const QString arquivo = it.next();
        const QString instalado = Dados() + u"/arquivos/RB/"_s + QDir(fonte).relativeFilePath(arquivo);
        EXPECT_EQ(Digesto(instalado), Digesto(arquivo)) << instalado.toStdString();
        ++modelos;
    }
    EXPECT_GE(modelos, 8);
}

TEST_F(Demonstracao, CadaUsuarioDoReadmeEntraComASenhaDoReadmeSemTrocaLa)
{
    ASSERT_EQ(codigo, 0) << saida.toStdString() << erros.toStdString();
    QList<UsuarioReadme> usuarios = UsuariosDoReadme();
    ASSERT_GE(usuarios.size(), 12);
    // the refused user last: the others each log in as a user switch after the one before
    std::stable_partition(usuarios.begin(), usuarios.end(), [](const UsuarioReadme &u) { return !u.recusado(); });

    // the station: its own folders, the installation's configuration (alias, pass phrases,
    // the demo's folders)
    QTemporaryDir estacao;
    SetUserTemporaryFolder(estacao.filePath(u"tmp"_s));
    SetUserDataFolder(estacao.filePath(u"dados"_s));
    const QByteArray configAnterior = qgetenv("LOJARA_CONFIG");
    qputenv("LOJARA_CONFIG", Configuracao().toLocal8Bit());
    CarregaFrasesAssinatura();
    CarregaMapeamentoPastas();
    InicializaSessao();
    {
        TdmGeral dm;
        TfrmMenu *anterior = frmMenu;
        auto menu = std::make_unique<TfrmMenu>();
        frmMenu = menu.get();
        TDUMMY dummy;
        menu->DefineEncerramento([] {});
        TfrmSenha login;
        login.DefineArgumentos({u"lojara"_s});

        QStringList janelas;
        UsuarioReadme atual;
        SetModalRunner([&](QDialog &d) {
            janelas << d.objectName();
            if (&d != &login) {
                d.reject();
                return int(QDialog::Rejected);
            }
            if (janelas.count(u"frmSenha"_s) > 1) {
                login.btnSaiClick();   // back at the login after a forced change: the user leaves
                return int(QDialog::Rejected);
            }
            login.show();
            QApplication::processEvents();
            const auto digita = [&](const char *nome, const QString &texto) {
                QLineEdit *campo = login.findChild<QLineEdit *>(QLatin1String(nome));
                campo->clear();
                QTest::keyClicks(campo, texto);
            };
            digita("edtUsuario", atual.usuario);
            digita("edtSenha", atual.senha);
            digita("edtLojara", atual.senha);
            login.findChild<QComboBox *>(u"EditFilial"_s)->setEditText(atual.filial());
            login.btnOKClick();
            login.hide();
            return SessaoAberta ? int(QDialog::Accepted) : int(QDialog::Rejected);
        });

        bool primeiro = true;
        for (const UsuarioReadme &u : usuarios) {
            SCOPED_TRACE(u.usuario.toStdString());
            ScriptedAnswerer respostas;
            janelas.clear();
            atual = u;
            if (primeiro)
                menu->ExecutaLogin();
            else
                menu->TrocadeUsuarioClick();
            primeiro = false;
            if (u.recusado()) {
                EXPECT_FALSE(SessaoAberta);
                EXPECT_EQ(respostas.Texts(), QStringList{u"Usuário inativo não pode acessar o Lojara Delivery."_s});
                continue;
            }
            EXPECT_TRUE(respostas.Texts().isEmpty()) << respostas.Texts().join(u" | "_s).toStdString();
            EXPECT_EQ(janelas, QStringList{u"frmSenha"_s});   // no "Alteração de Senha"
            EXPECT_TRUE(SessaoAberta);
            EXPECT_EQ(UsuarioApelido, u.usuario);
            EXPECT_EQ(FilialTrabalho, u.filial());
            if (u.usuario == u"GERENTE"_s) {
                // the demo's label layout is found where the store keeps it
                EXPECT_TRUE(QFileInfo::exists(ArquivoLayoutEtiqueta(u"1"_s)));
            }
        }
        SetModalRunner(nullptr);
        menu.reset();
        frmMenu = anterior;
    }
    SetPathMappings({});
    if (configAnterior.isEmpty())
        qunsetenv("LOJARA_CONFIG");
    else
        qputenv("LOJARA_CONFIG", configAnterior);
    SetUserTemporaryFolder(QString());
    SetUserDataFolder(QString());
}

// ---------------------------------------------------------------- one clock for program and server

namespace {

// The demo cluster's port, for the program the test below starts.
constexpr char kRelogioFilho[] = "LJ_RELOGIO_FILHO";

// "Now" on the demo's server, to the second.
QDateTime AgoraNoServidor(Connection &banco)
{
    Query q(&banco);
    q.SQL() << u"SELECT Agora() AS AGORA FROM DUAL"_s;
    q.Open();
    return q.FieldByName(u"AGORA"_s).AsDateTime();
}

QDateTime AoSegundo(const QDateTime &d) { return d.addMSecs(-d.time().msec()); }

} // namespace

// Run by the test below in the process it starts the way the run command starts the program: the
// main window's status bar shows, and the data layer writes, the station's clock; both fall
// between two readings of the server's clock.
TEST(RelogioFilho, OQueAEstacaoMostraEGravaCaiEntreDuasLeiturasDoServidor)
{
    const QString porta = qEnvironmentVariable(kRelogioFilho);
    if (porta.isEmpty())
        GTEST_SKIP() << "only as the program OProgramaIniciadoComoOComandoDeExecucaoTemORelogioDoBanco starts";
    ConnectionParams parametros;
    parametros.host = u"127.0.0.1"_s;
    parametros.port = porta.toInt();
    parametros.database = u"lojara"_s;
    parametros.user = u"GERENTE"_s;
    parametros.password = u"gestor2024"_s;
    Connection banco(u"relogio"_s);
    banco.Open(parametros);

    // shown: the status bar's date of a main window created between the two readings
    InicializaSessao();
    LoginPendente = false;
    const QDateTime antes = AgoraNoServidor(banco);
    TfrmMenu menu;
    menu.DefineEncerramento([] {});
    const QDateTime mostrada = QDateTime::fromString(menu.TextoPainelStatus(pnDate), u"dd/MM/yyyy hh:mm:ss"_s);
    const QDateTime depois = AgoraNoServidor(banco);
    ASSERT_TRUE(mostrada.isValid()) << menu.TextoPainelStatus(pnDate).toStdString();
    EXPECT_LE(antes, mostrada) << mostrada.toString().toStdString() << " / server " << antes.toString().toStdString();
    EXPECT_LE(mostrada, depois) << mostrada.toString().toStdString() << " / server " << depois.toString().toStdString();

    // written: the station's clock bound as the program binds a moment it writes (a count's
    // closing moment), read back as the server stored it
    const QDateTime antesGravar = AgoraNoServidor(banco);
    Query q(&banco);
    q.SQL() << u"SELECT CAST(:ESTACAO AS TIMESTAMP) AS GRAVADA FROM DUAL"_s;
    q.ParamByName(u"ESTACAO"_s).SetAsDateTime(QDateTime::currentDateTime());
    q.Open();
    const QDateTime gravada = AoSegundo(q.FieldByName(u"GRAVADA"_s).AsDateTime());
    const QDateTime depoisGravar = AgoraNoServidor(banco);
    EXPECT_LE(antesGravar, gravada) << gravada.toString().toStdString();
    EXPECT_LE(gravada, depoisGravar) << gravada.toString().toStdString();
}

// The program started as the run command starts it (scripts/launch.sh), on a machine whose zone
// is unlike the cluster's: what it shows and writes from its own clock agrees with the server's.
TEST_F(Demonstracao, OProgramaIniciadoComoOComandoDeExecucaoTemORelogioDoBanco)
{
    ASSERT_EQ(codigo, 0) << saida.toStdString() << erros.toStdString();
    QProcess programa;
    QProcessEnvironment ambiente = QProcessEnvironment::systemEnvironment();
    // the machine nine hours east of Greenwich, twelve from the cluster's São Paulo
    ambiente.insert(u"TZ"_s, u"Asia/Tokyo"_s);
    ambiente.insert(QString::fromLatin1(kRelogioFilho), QString::number(porta));
    programa.setProcessEnvironment(ambiente);
    programa.start(u"bash"_s, {testpaths::SourceDir() + u"/scripts/launch.sh"_s, Dados(), QString::number(porta),
                               QCoreApplication::applicationFilePath(), u"--gtest_filter=RelogioFilho.*"_s});
    programa.waitForFinished(-1);
    const QString relato = QString::fromUtf8(programa.readAllStandardOutput() + programa.readAllStandardError());
    EXPECT_EQ(programa.exitStatus(), QProcess::NormalExit) << relato.toStdString();
    EXPECT_EQ(programa.exitCode(), 0) << relato.toStdString();
    EXPECT_TRUE(relato.contains(u"[  PASSED  ] 1 test."_s)) << relato.toStdString();
}
