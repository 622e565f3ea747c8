// How long the program's database connections wait, from the settings file (section GERAL):
//   TempoEsperaBloqueio   seconds a statement waits for a record another station holds
//                         before the user reads the lock message (default 5)
//   TempoTransacaoOciosa  seconds a shared connection may stay inside a transaction without
//                         work before the server ends its session (default 600)
// 0 waits without limit; a missing, negative or unreadable value keeps the default.
#pragma once
#include "platform/data/connection.h"

class IniFile;

inline const QString kChaveTempoEsperaBloqueio = QStringLiteral("TempoEsperaBloqueio");
inline const QString kChaveTempoTransacaoOciosa = QStringLiteral("TempoTransacaoOciosa");

// Sets the waits of the parameters from the settings file, before the connection opens.
void LeTemposEsperaBanco(const IniFile &ini, ConnectionParams &params);
