// What the program knows about the logged-in user, the work branch and the database while it
// runs: the program-wide session values the login fills and every screen reads, and the main
// window's scratch query on the shared database.
#pragma once
#include <QDate>
#include <QString>
#include <QStringList>

class Query;

extern QString UsuarioCodigo;       // TT_USU.CODUSU of the logged user; empty before a login
extern QString UsuarioApelido;      // TT_USU.APEUSU, the login nickname
extern QString UsuarioFilial;       // TT_USU.FILUSU
extern QString UsuarioSenha;        // the database password as typed at the login
extern QString UsuarioFilialAtiva;  // TT_USU.FILATV (empty when null)
extern QString FilialTrabalho;      // the work branch chosen at the login (TD_FIL.CODFIL)
extern QString FilialInstalacao;    // TT_IDF.CODLOJ
extern quint8 TipoBancoLogin;       // 0 Oracle, 1 PostgreSQL
extern QString UltimoTipoBanco;     // "0" or "1"
extern QString ServidorLogin;       // server (Oracle) or alias (PostgreSQL) of the login, upper case
extern QString AliasLogin;
extern QString ServidorInformado;
extern QString ServidorConexao;     // server of the session connection
extern QString BancoConexao;        // database of the session connection
extern QString PastaConsultasBI;
extern QDate DataInicialPeriodo;    // shared default period of the filters
extern QDate DataFinalPeriodo;
extern bool LoginPendente;
extern bool SessaoAberta;
extern bool LoginIniciado;
extern QStringList ArquivosTemporarios;

// The main window's scratch query (frmMenu.UsoGeral) on the shared database "Geral": callers
// close it, set its text, open or execute it, read and close.
Query &UsoGeral();
