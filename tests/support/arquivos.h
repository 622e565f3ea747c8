// Files of the project folder read by tests (db scripts, layouts), by their path relative to it.
#pragma once
#include <QFile>
#include <QString>
#include <gtest/gtest.h>

inline QString LeArquivoProjeto(const QString &relativo)
{
    QFile f(QStringLiteral(LJ_SOURCE_DIR "/") + relativo);
    if (!f.open(QIODevice::ReadOnly))
        ADD_FAILURE() << "sem " << relativo.toStdString();
    return QString::fromUtf8(f.readAll());
}
