// The database waits read from the settings file and the program's configuration.
#include "foundation/ljufnger_ini.h"
#include "foundation/ljufnger_tempos.h"

#include <QFile>
#include <QIODevice>
#include <QSettings>
#include <QString>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// Checks how LeTemposEsperaBanco, reading an IniFile, and LeLimitesBanco, reading a QSettings in
// INI format, fill the wait fields of ConnectionParams. Each test walks a table of file texts,
// writes one to a temporary directory, calls the reader and compares the fields it filled. Waits
// are written in seconds and expected in milliseconds, except the keepalive times, which stay in
// seconds. A missing, negative or non-numeric value gives the default, while zero is kept as it
// is.
TEST(TemposEsperaBanco, ReadFromSectionGeralWithDefaults)
{
    struct Case {
        const char *file;
        int lockMs, idleMs;
    };
    // 12 seconds become 12000 ms. 99999999 seconds would be 99999999000 ms, more than an int
    // holds, so the largest int is expected.
    const Case cases[] = {
        {"", 5000, 600000},                                                          // no file
        {"[GERAL]\nTempoEsperaBloqueio=12\nTempoTransacaoOciosa=30\n", 12000, 30000},
        {"[geral]\ntempoesperabloqueio=0\n", 0, 600000},                            // 0: no limit
        {"[GERAL]\nTempoEsperaBloqueio=-1\nTempoTransacaoOciosa=abc\n", 5000, 600000},   // unreadable: default
        {"[OUTRA]\nTempoEsperaBloqueio=9\n[GERAL]\n", 5000, 600000},                // another section
        {"[GERAL]\nTempoEsperaBloqueio=99999999\n", 2147483647, 600000},            // capped, not wrapped
    };
    QTemporaryDir dir;
    for (const Case &c : cases) {
        const QString path = dir.filePath(QStringLiteral("lojara.ini"));
        // The cases share one path, so an empty text means no file wherever it stands in the
        // table.
        QFile::remove(path);
        if (*c.file) {
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(c.file);
        }
        ConnectionParams p;
        // No case expects -7, so a field the reader leaves untouched fails the comparison.
        p.lockTimeoutMs = p.idleInTransactionTimeoutMs = -7;
        LeTemposEsperaBanco(IniFile(path), p);
        EXPECT_EQ(p.lockTimeoutMs, c.lockMs) << c.file;
        EXPECT_EQ(p.idleInTransactionTimeoutMs, c.idleMs) << c.file;
    }
}

TEST(TemposEsperaBanco, StatementAndNetworkLimitsReadFromTheProgramsConfiguration)
{
    struct Case {
        const char *file;
        int statementMs, longMs, idleS, intervalS, probes, tcpMs;
    };
    const Case cases[] = {
        {"", 30000, 600000, 30, 10, 3, 30000},   // nothing configured: the defaults
        {"[BancoDados]\nTempoInstrucao=45\nTempoInstrucaoLonga=1800\nKeepaliveOcioso=60\nKeepaliveIntervalo=5\n"
         "KeepaliveTentativas=4\nTempoSemConfirmacaoTcp=20\n",
         45000, 1800000, 60, 5, 4, 20000},
        {"[BancoDados]\nTempoInstrucao=0\nTempoSemConfirmacaoTcp=0\n", 0, 600000, 30, 10, 3, 0},   // 0: no limit
        {"[BancoDados]\nTempoInstrucao=-5\nTempoInstrucaoLonga=muito\n", 30000, 600000, 30, 10, 3, 30000},
        {"[Outro]\nTempoInstrucao=9\n", 30000, 600000, 30, 10, 3, 30000},   // another group
    };
    QTemporaryDir dir;
    for (const Case &c : cases) {
        const QString path = dir.filePath(QStringLiteral("lojara.conf"));
        QFile::remove(path);
        {
            // The inner block destroys the QFile, which flushes and closes it before QSettings
            // opens the same path. Unlike the test above, an empty text still leaves an empty file
            // here.
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(c.file);
        }
        QSettings configuracao(path, QSettings::IniFormat);
        ConnectionParams p;
        p.statementTimeoutMs = p.longStatementTimeoutMs = p.keepalivesIdleS = p.keepalivesIntervalS = p.keepalivesCount =
            p.tcpUserTimeoutMs = -7;
        LeLimitesBanco(configuracao, p);
        EXPECT_EQ(p.statementTimeoutMs, c.statementMs) << c.file;
        EXPECT_EQ(p.longStatementTimeoutMs, c.longMs) << c.file;
        EXPECT_EQ(p.keepalivesIdleS, c.idleS) << c.file;
        EXPECT_EQ(p.keepalivesIntervalS, c.intervalS) << c.file;
        EXPECT_EQ(p.keepalivesCount, c.probes) << c.file;
        EXPECT_EQ(p.tcpUserTimeoutMs, c.tcpMs) << c.file;
    }
}
