// Codes of new records, keys, the server's clock, month arithmetic and scratch files.
#pragma once
#include <QDate>
#include <QDateTime>
#include <QString>

class Connection;
class Query;

// The next code of a table from its counter in TT_COD (one per branch and table), written
// into the caller's record.
//   usaTransacaoPropria  each attempt runs in its own transaction on the dataset's connection
//                        (-1 at once when that connection already has one open); the taken-
//                        code check then reopens the caller's dataset, a query on the target
//                        table with parameters named like the branch and code columns, and the
//                        caller writes the code itself.
//   tabela               the table's code ("PRO" for TT_PRO); descricao names the code in the
//                        failure message ("Produto").
//   dataSet              the caller's dataset; without the own-transaction flag it is in
//                        insert or edit state and receives the padded code, SIGNAT 2 (when it
//                        has the field) and the branch.
//   campoFilial/campoCodigo, filial, tamanho  the target table's branch and code columns, the
//                        branch value and the code's width (blank-padded on the left).
//   tabelaFisica         the target table's name; empty for "TT_" + tabela.
// The counter is moved by an update that only succeeds while it still holds the value read,
// so two connections never get the same code: a lost race is retried, at most five
// attempts in all. A lost session (EConnectionLost) or a counter held by another station
// beyond the lock wait (ELockTimeout) ends the attempts at once with its message. A counter behind the table is repaired from the table's largest code.
// Result: the new code, or a value below 1 when no code could be had (with the error box
// when mostraErro is set).
double GeraProximoCodigo(bool usaTransacaoPropria, const QString &tabela, const QString &descricao,
                         Query &dataSet, const QString &campoFilial, const QString &campoCodigo,
                         const QString &filial, int tamanho, bool mostraErro,
                         const QString &tabelaFisica = QString());

// A new key from the database function ProximoCodigo for the table and complement (empty:
// none), on the connection or, without one, on the session's shared database. Every caller
// passes the kind 5. Database errors reach the caller.
QString ProximoSQUID(const QString &tabela, const QString &complemento, Connection *conexao, int tipo);

// The server's date and time; the workstation's when the server cannot be asked.
QDateTime DataHoraServidor();

// coluna BETWEEN <first day 00:00:00> AND <last day 23:59:59>, as PeriodoSQL writes it.
QString FiltroPeriodo(const QString &coluna, const QDate &inicio, const QDate &fim);

// Month helpers; the time of day is kept.
QDateTime PrimeiroDiaMes(const QDateTime &data);
QDateTime UltimoDiaMes(const QDateTime &data);
// The same day of the previous month, or its last day when that month is shorter.
QDateTime MesAnterior(const QDateTime &data);

// A new empty file "$<number>.DB" in the user's temporary folder; its full path, or an empty
// text after the message "Não foi possível criar a tabela Temporária!".
QString CriaArquivoTemporario();
// The same in the given folder (the current folder when empty).
QString CreateTemporaryFileIn(const QString &folder);
