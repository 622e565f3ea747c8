// The local time zone named once: the same local times as the system's default zone.
#include "platform/localtime.h"

#include <QByteArray>
#include <QDateTime>
#include <QFileInfo>
#include <QList>
#include <QScopeGuard>
#include <QString>
#include <QStringList>
#include <gtest/gtest.h>
#include <ctime>

TEST(LocalTime, NamingTheSystemZoneFileKeepsTheLocalTimes)
{
    if (!QFileInfo::exists(QStringLiteral("/etc/localtime")))
        GTEST_SKIP() << "sem /etc/localtime";
    // qgetenv gives an empty array both for an unset TZ and for an empty one, so this flag is what
    // lets the guard restore the right state.
    const bool tinha = qEnvironmentVariableIsSet("TZ");
    const QByteArray antes = qgetenv("TZ");
    const auto restaura = qScopeGuard([&] {
        if (tinha)
            qputenv("TZ", antes);
        else
            qunsetenv("TZ");
        tzset();
    });
    // No offset in the texts, so each is parsed as local time; January and July would expose a
    // zone with the wrong seasonal offset.
    const QStringList textos{QStringLiteral("2024-01-15T08:30:00"), QStringLiteral("2024-07-15T23:59:59"),
                             QStringLiteral("1999-10-10T00:00:00")};
    auto instantes = [&] {
        QList<qint64> out;
        for (const QString &t : textos)
            out << QDateTime::fromString(t, Qt::ISODate).toMSecsSinceEpoch();
        return out;
    };

    // The reference instants are taken with TZ unset, which makes the C library use the system
    // default zone.
    qunsetenv("TZ");
    tzset();
    const QList<qint64> padrao = instantes();
    UseSystemTimeZoneFile();
    EXPECT_EQ(qgetenv("TZ"), QByteArray(":/etc/localtime"));
    EXPECT_EQ(instantes(), padrao);

    // a zone the user chose stays, UTC ("") included
    for (const QByteArray &escolhido : {QByteArray("America/Manaus"), QByteArray()}) {
        qputenv("TZ", escolhido);
        UseSystemTimeZoneFile();
        // For the empty case the comparison below would also pass if TZ had been removed; this
        // check tells the two apart.
        EXPECT_TRUE(qEnvironmentVariableIsSet("TZ"));
        EXPECT_EQ(qgetenv("TZ"), escolhido);
    }
}
