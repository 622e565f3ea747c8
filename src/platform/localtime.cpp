/*
 * Names the system's zone file in TZ, then has tzset load it at once.
 */
#include "platform/localtime.h"

#include <QFileInfo>
#include <QString>
#include <QtGlobal>
#include <ctime>

void UseSystemTimeZoneFile()
{
    if (qEnvironmentVariableIsSet("TZ") || !QFileInfo::exists(QStringLiteral("/etc/localtime")))
        return;
    qputenv("TZ", ":/etc/localtime");
    tzset();
}
