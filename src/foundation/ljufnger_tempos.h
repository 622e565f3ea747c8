// How long the program's database connections wait, from the settings file (section GERAL):
//   TempoEsperaBloqueio   seconds a statement waits for a record another station holds
//                         before the user reads the lock message (default 5)
//   TempoTransacaoOciosa  seconds a shared connection may stay inside a transaction without
//                         work before the server ends its session (default 600)
// 0 waits without limit; a missing, negative or unreadable value keeps the default.
#pragma once
#include "platform/data/connection.h"
#include <QSettings>
#include <QString>

class IniFile;
class QSettings;

inline const QString kChaveTempoEsperaBloqueio = QStringLiteral("TempoEsperaBloqueio");
inline const QString kChaveTempoTransacaoOciosa = QStringLiteral("TempoTransacaoOciosa");

// Sets the waits of the parameters from the settings file, before the connection opens.
void LeTemposEsperaBanco(const IniFile &ini, ConnectionParams &params);

// How long the program waits on the server, from the program's configuration (lojara.conf,
// group "BancoDados"), each in seconds:
//   TempoInstrucao        one statement of the window (default 30)
//   TempoInstrucaoLonga   one statement of a report or batch routine run off the window
//                         (default 600)
//   KeepaliveOcioso, KeepaliveIntervalo, KeepaliveTentativas
//                         TCP keepalives: idle time before the first probe, time between
//                         probes, probes unanswered before the connection is dropped
//                         (defaults 30, 10, 3)
//   TempoSemConfirmacaoTcp  how long data sent may stay unacknowledged before the connection
//                         is dropped (default 30)
// 0 waits without limit (or leaves the system's own value); a missing, negative or unreadable
// value keeps the default.
inline const QString kGrupoBancoDados = QStringLiteral("BancoDados");
void LeLimitesBanco(QSettings &configuracao, ConnectionParams &params);
