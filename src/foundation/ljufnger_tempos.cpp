/*
 * Fills the waits of ConnectionParams from two sources: the lock and idle-transaction waits from
 * an IniFile, the statement, TCP and keepalive limits from a QSettings. The readers give -1 for a
 * key that is missing or unreadable, and a negative number keeps the default of ConnectionParams,
 * so a bad entry does not stop the load. Zero passes through unchanged.
 */
#include "foundation/ljufnger_tempos.h"
#include "foundation/ljufnger_ini.h"

#include <QSettings>
#include <QString>
#include <limits>

namespace {
int milliseconds(int seconds, int defaultMs)
{
    if (seconds < 0)
        return defaultMs;
    // Past 2147483 seconds the product would overflow an int, so 2147484 gives the largest int
    // instead of wrapping to a negative wait.
    return seconds > std::numeric_limits<int>::max() / 1000 ? std::numeric_limits<int>::max() : seconds * 1000;
}

int millisecondsOf(const IniFile &ini, const QString &key, int defaultMs)
{
    return milliseconds(ini.ReadInteger(QStringLiteral("GERAL"), key, -1), defaultMs);
}

// Seconds of a key of group BancoDados; -1 when missing or unreadable.
int secondsOf(QSettings &configuracao, const QString &key)
{
    bool ok = false;
    // Read as text and trimmed so that blanks around the number do matter no more; a missing key
    // gives an empty text, which toInt refuses.
    const int seconds = configuracao.value(kGrupoBancoDados + QLatin1Char('/') + key).toString().trimmed().toInt(&ok);
    return ok ? seconds : -1;
}
} // namespace

void LeTemposEsperaBanco(const IniFile &ini, ConnectionParams &params)
{
    params.lockTimeoutMs = millisecondsOf(ini, kChaveTempoEsperaBloqueio, ConnectionParams::kDefaultLockTimeoutMs);
    params.idleInTransactionTimeoutMs =
        millisecondsOf(ini, kChaveTempoTransacaoOciosa, ConnectionParams::kDefaultIdleInTransactionTimeoutMs);
}

void LeLimitesBanco(QSettings &configuracao, ConnectionParams &params)
{
    params.statementTimeoutMs =
        milliseconds(secondsOf(configuracao, QStringLiteral("TempoInstrucao")), ConnectionParams::kDefaultStatementTimeoutMs);
    params.longStatementTimeoutMs = milliseconds(secondsOf(configuracao, QStringLiteral("TempoInstrucaoLonga")),
                                                 ConnectionParams::kDefaultLongStatementTimeoutMs);
    params.tcpUserTimeoutMs = milliseconds(secondsOf(configuracao, QStringLiteral("TempoSemConfirmacaoTcp")),
                                           ConnectionParams::kDefaultTcpUserTimeoutMs);
    // The keepalive settings stay as written, without the factor 1000: two are in seconds and the
    // third is a count of probes.
    const auto seconds = [&](const char *key, int def) {
        const int value = secondsOf(configuracao, QLatin1String(key));
        return value < 0 ? def : value;
    };
    params.keepalivesIdleS = seconds("KeepaliveOcioso", ConnectionParams::kDefaultKeepalivesIdleS);
    params.keepalivesIntervalS = seconds("KeepaliveIntervalo", ConnectionParams::kDefaultKeepalivesIntervalS);
    params.keepalivesCount = seconds("KeepaliveTentativas", ConnectionParams::kDefaultKeepalivesCount);
}
