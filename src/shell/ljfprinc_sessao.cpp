/*
 * Keeps the program-wide session values as plain globals and moves them through their life:
 * InicializaSessao resets them and loads the station's defaults, and FinalizaSessao saves the logo
 * name and empties the texts. The login's connection data sits apart, in two statics reached only
 * through the functions here, so that private connections can ask for it. UsoGeral hands out one
 * shared scratch query, from the main window when it exists and otherwise from here.
 */
#include "shell/ljfprinc_sessao.h"

#include "foundation/ljufnger_ini.h"
#include "platform/data/query.h"
#include "platform/folders.h"
#include "shell/ljfprinc.h"

#include <QBitArray>
#include <QDate>
#include <QLocale>
#include <QSettings>
#include <QString>
#include <QStringList>
#include <memory>

using namespace Qt::StringLiterals;

QString UsuarioCodigo;
QString UsuarioApelido;
QString UsuarioFilial;
QString UsuarioSenha;
QString UsuarioFilialAtiva;
QString FilialTrabalho;
QString FilialInstalacao;
QBitArray PermissoesSessao(NumeroPermissoes, false);
quint8 TipoBancoLogin = 0;
QString UltimoTipoBanco = u"0"_s;
QString ServidorLogin;
QString AliasLogin;
QString ServidorInformado;
QString ServidorConexao;
QString BancoConexao;
QString PastaConsultasBI;
QDate DataInicialPeriodo;
QDate DataFinalPeriodo;
bool LoginPendente = true;
bool SessaoAberta = false;
bool LoginIniciado = false;
QStringList ArquivosTemporarios;
QString ArquivoLogo = u"Lojaraw.bmp"_s;
QString PedidoRelatorio;
bool PedidoDescarteManual = false;
qint64 RetornoCartaCorrecao = 0;

namespace {
ConnectionParams &parametrosLogin()
{
    // Built on the first call, so it is ready whatever order the program's static objects are
    // initialised in.
    static ConnectionParams params;
    return params;
}
bool &parametrosDefinidos()
{
    // Tells recorded login data apart from the empty ConnectionParams that parametrosLogin()
    // starts with.
    static bool definidos = false;
    return definidos;
}
} // namespace

void InicializaSessao()
{
    const IniFile ini(ArquivoIni());
    UsuarioCodigo.clear();
    UsuarioApelido = ini.ReadString(kSecaoGeral, kChaveUltimoUsuario, QString());
    UsuarioFilial.clear();
    UsuarioSenha.clear();
    UsuarioFilialAtiva.clear();
    FilialTrabalho.clear();
    FilialInstalacao.clear();
    PermissoesSessao = QBitArray(NumeroPermissoes, false);
    TipoBancoLogin = 0;
    UltimoTipoBanco = ini.ReadString(kSecaoGeral, kChaveUltimoTipoBanco, u"0"_s);
    ServidorLogin = ini.ReadString(kSecaoGeral, kChaveUltimoServidor, QString());
    AliasLogin.clear();
    ServidorInformado.clear();
    ServidorConexao.clear();
    BancoConexao.clear();
    PastaConsultasBI.clear();
    DataInicialPeriodo = QDate();
    DataFinalPeriodo = QDate();
    LoginPendente = true;
    SessaoAberta = false;
    LoginIniciado = false;
    ArquivosTemporarios.clear();
    ArquivoLogo = ini.ReadString(kSecaoGeral, kChaveImagemLogo, u"Lojaraw.bmp"_s);
    PedidoRelatorio.clear();
    PedidoDescarteManual = false;
    RetornoCartaCorrecao = 0;
    // Forgets the recorded login, so ParametrosConexaoLogin falls back to the shared database
    // again.
    parametrosLogin() = ConnectionParams();
    parametrosDefinidos() = false;
}

void FinalizaSessao()
{
    // Has to come before the clears below, or an empty logo name would be saved.
    IniFile(ArquivoIni()).WriteString(kSecaoGeral, kChaveImagemLogo, ArquivoLogo);
    UsuarioFilialAtiva.clear();
    FilialInstalacao.clear();
    UltimoTipoBanco.clear();
    ServidorLogin.clear();
    AliasLogin.clear();
    ServidorInformado.clear();
    ServidorConexao.clear();
    BancoConexao.clear();
    PastaConsultasBI.clear();
    ArquivoLogo.clear();
    PedidoRelatorio.clear();
}

bool TemPermissao(int numero)
{
    // Permission 1 is bit 0 and permission 1000 is bit 999. The range test runs first, so number 0
    // or one past the array gives false and never reaches testBit.
    return numero >= 1 && numero <= PermissoesSessao.size() && PermissoesSessao.testBit(numero - 1);
}

void DefineParametrosConexaoLogin(const ConnectionParams &params)
{
    parametrosLogin() = params;
    parametrosDefinidos() = true;
}

ConnectionParams ParametrosConexaoLogin()
{
    if (parametrosDefinidos())
        return parametrosLogin();
    // Find may give null when no shared connection exists yet; the caller then gets empty
    // parameters.
    if (Connection *geral = Connection::Find(kSharedDatabaseName))
        return geral->Params();
    return ConnectionParams();
}

QString ArquivoConfiguracao()
{
    const QString definido = qEnvironmentVariable("LOJARA_CONFIG");
    if (!definido.isEmpty())
        return definido;
    return UserDataFolder() + u"lojara.conf"_s;
}

std::unique_ptr<QSettings> ConfiguracaoPrograma()
{
    return std::make_unique<QSettings>(ArquivoConfiguracao(), QSettings::IniFormat);
}

Query &UsoGeral()
{
    if (frmMenu)
        return frmMenu->UsoGeral();
    // One query for the whole program, bound to the shared database of the moment (tests and a
    // new login may create that connection again).
    static Query *query = nullptr;
    Connection &geral = SharedDatabase();
    if (!query)
        query = new Query(&geral);
    else if (query->GetConnection() != &geral) {
        // The query is closed before it changes connection, so no result of the old one stays
        // open.
        query->Close();
        query->SetConnection(&geral);
    }
    return *query;
}
