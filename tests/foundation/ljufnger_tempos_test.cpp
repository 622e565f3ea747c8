// The database waits read from the settings file.
#include "foundation/ljufnger_ini.h"
#include "foundation/ljufnger_tempos.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

TEST(TemposEsperaBanco, ReadFromSectionGeralWithDefaults)
{
    struct Case {
        const char *file;
        int lockMs, idleMs;
    };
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
        QFile::remove(path);
        if (*c.file) {
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(c.file);
        }
        ConnectionParams p;
        p.lockTimeoutMs = p.idleInTransactionTimeoutMs = -7;
        LeTemposEsperaBanco(IniFile(path), p);
        EXPECT_EQ(p.lockTimeoutMs, c.lockMs) << c.file;
        EXPECT_EQ(p.idleInTransactionTimeoutMs, c.idleMs) << c.file;
    }
}
