// Files of the project folder read by tests (db scripts, layouts), by their path relative to it.
#pragma once
#include "support/paths.h"
#include <QFile>
#include <QIODevice>
#include <QString>
#include <gtest/gtest.h>

inline QString LeArquivoProjeto(const QString &relativo)
{
    QFile f(testpaths::SourceDir() + QStringLiteral("/") + relativo);
    if (!f.open(QIODevice::ReadOnly))
        ADD_FAILURE() << "sem " << relativo.toStdString();
    return QString::fromUtf8(f.readAll());
}
