// What the program knows about the logged-in user, the work branch and the database while it
// runs: the program-wide session values the login fills and every screen reads, their start
// values from the station's section "GERAL" of the settings file, the login's connection data
// for private connections, and the program's private configuration (aliases, pass phrases).
#pragma once
#include "foundation/ljusessao.h"
#include "platform/data/connection.h"

#include <QBitArray>
#include <QDate>
#include <QSettings>
#include <QString>
#include <QStringList>
#include <memory>

class Query;
class QSettings;

extern QString UsuarioCodigo;       // TT_USU.CODUSU of the logged user; empty before a login
extern QString UsuarioApelido;      // TT_USU.APEUSU; before a login the station's last user
extern QString UsuarioFilial;       // TT_USU.FILUSU
extern QString UsuarioSenha;        // the database password as typed at the login
extern QString UsuarioFilialAtiva;  // TT_USU.FILATV (empty when null)
extern QString FilialTrabalho;      // the work branch chosen at the login (TD_FIL.CODFIL)
extern QString FilialInstalacao;    // TT_IDF.CODLOJ
extern QBitArray PermissoesSessao;  // entry N-1 grants permission N; all off until a login
extern quint8 TipoBancoLogin;       // 0 Oracle, 1 PostgreSQL
extern QString UltimoTipoBanco;     // "0" or "1" ("ULTIMO_TIPO_BANCO", default "0")
extern QString ServidorLogin;       // server (Oracle) or alias (PostgreSQL), upper case ("ULTIMO_SERVIDOR")
extern QString AliasLogin;
extern QString ServidorInformado;
extern QString ServidorConexao;     // server of the session connection
extern QString BancoConexao;        // database of the session connection
extern QString PastaConsultasBI;
extern QDate DataInicialPeriodo;    // shared default period of the filters
extern QDate DataFinalPeriodo;
extern bool LoginPendente;          // the login loop runs while it is set
extern bool SessaoAberta;           // a user is logged in
extern bool LoginIniciado;          // the login's OK started (cleared when the access registration fails)
extern QStringList ArquivosTemporarios;
extern QString ArquivoLogo;         // background picture ("IMAGEM_LOGO", default "Lojaraw.bmp")
extern QString PedidoRelatorio;     // kept here for the purchase order
extern bool PedidoDescarteManual;
extern qint64 RetornoCartaCorrecao; // the branch middleware's session id between correction-letter calls

// Keys of the station's section of the settings file.
inline const QString kSecaoGeral = QStringLiteral("GERAL");
inline const QString kChaveUltimoUsuario = QStringLiteral("ULTIMO_USUARIO");
inline const QString kChaveUltimoServidor = QStringLiteral("ULTIMO_SERVIDOR");
inline const QString kChaveUltimoTipoBanco = QStringLiteral("ULTIMO_TIPO_BANCO");
inline const QString kChaveImagemLogo = QStringLiteral("IMAGEM_LOGO");

// Sets every session value to its start value and reads "IMAGEM_LOGO", "ULTIMO_USUARIO",
// "ULTIMO_SERVIDOR" and "ULTIMO_TIPO_BANCO" from section "GERAL" of the settings file
// (ArquivoIni). Runs once before any window exists; tests call it again for a clean state.
void InicializaSessao();
// The end of the program: writes ArquivoLogo back as "IMAGEM_LOGO" and clears the texts.
void FinalizaSessao();

// True when the logged user holds permission N (1..1000).
bool TemPermissao(int numero);

// The connection data of the login (server, port, database, user, password), for the
// connections a part of the program opens for itself (the SQLDirect connection, workers).
// The login records them; before that, the shared database's parameters are returned.
void DefineParametrosConexaoLogin(const ConnectionParams &params);
ConnectionParams ParametrosConexaoLogin();

// The program's private configuration file (QSettings, INI format): the database aliases,
// the record-signing pass phrases (group "Assinatura"), the maker's web address. Its path is
// $LOJARA_CONFIG, else "lojara.conf" in the user's data folder.
QString ArquivoConfiguracao();
std::unique_ptr<QSettings> ConfiguracaoPrograma();

// The main window's scratch query (frmMenu.UsoGeral) on the shared database "Geral": callers
// close it, set its text, open or execute it, read and close. Before the main window exists a
// query of the program serves.
Query &UsoGeral();
