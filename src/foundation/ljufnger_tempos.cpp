#include "foundation/ljufnger_tempos.h"
#include "foundation/ljufnger_ini.h"

#include <limits>

namespace {
int millisecondsOf(const IniFile &ini, const QString &key, int defaultMs)
{
    const int seconds = ini.ReadInteger(QStringLiteral("GERAL"), key, -1);
    if (seconds < 0)
        return defaultMs;
    return seconds > std::numeric_limits<int>::max() / 1000 ? std::numeric_limits<int>::max() : seconds * 1000;
}
} // namespace

void LeTemposEsperaBanco(const IniFile &ini, ConnectionParams &params)
{
    params.lockTimeoutMs = millisecondsOf(ini, kChaveTempoEsperaBloqueio, ConnectionParams::kDefaultLockTimeoutMs);
    params.idleInTransactionTimeoutMs =
        millisecondsOf(ini, kChaveTempoTransacaoOciosa, ConnectionParams::kDefaultIdleInTransactionTimeoutMs);
}
