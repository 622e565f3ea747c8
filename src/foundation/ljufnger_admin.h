// Checks and connection helpers around the shared database, most of them run by the login:
// one login per user and machine (Oracle), the server version, invalid objects and disabled
// triggers with their repair, optimizer statistics (Oracle), the third connection to the
// same database and the server address and database name of a connection. Their messages
// use the platform's message dialog.
#pragma once
#include <QString>

class Connection;

struct TParametrosConexao {
    QString Servidor;     // the server's address, or its host name for the loop-back address
    QString BancoDados;   // Oracle service names or the PostgreSQL database name
};

// The PostgreSQL major version this program runs on.
extern const QString VersaoPostgreSQLSuportada;   // "15"

// True (refuse the login) when the user has live sessions of this program on more than one
// machine, or when they cannot be counted. Oracle only: false on PostgreSQL.
bool UsuarioJaConectado(const QString &usuario);
// The server is of the supported version; otherwise the error "Versão de banco
// incompatível: <v>" LF "Esperada versão: <supported>" and false. True on Oracle.
bool VersaoBancoCompativel();
// The server's major version as the check compares it ("15", or "9.5" before version 10);
// empty (after the message "Erro ao verificar versão do PostgreSQL.") when it cannot be read.
QString VersaoBancoServidor();
// True when the database has no invalid objects (Oracle) or disabled triggers (PostgreSQL);
// with repair allowed the user may have them repaired.
bool VerificaObjetosInvalidos(bool permiteCorrecao);
// The statement that lists the repair commands of invalid objects on Oracle.
QString SQLObjetosInvalidosOracle();
// True when the optimizer statistics are current (Oracle; true on PostgreSQL).
bool VerificaEstatisticas(bool exibeMensagens);

// Opens the third connection with the shared database's parameters, starting a transaction
// when none is active; with registraAcesso the connection's access row is written on it
// (RegistraAcesso with the user and computer names, the program's version and name, the
// signature flag 'T' and the session's dialect); then the transaction is committed.
// Connection and statement errors propagate.
void ConectaSQLDirect(Connection &conexao, const QString &bancoRemoto, bool registraAcesso);

// The server address (host name for 127.0.0.1) and database name of the named connection.
void GetConnDatabase(const QString &nomeBanco, TParametrosConexao &parametros);
