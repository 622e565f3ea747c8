// Files of the project folder read by tests (db scripts, layouts), by their path relative to it.
#pragma once
#include "support/paths.h"
#include <QDir>
#include <QFile>
#include <QIODevice>
#include <QString>
#include <QStringList>
#include <gtest/gtest.h>

inline QString LeArquivoProjeto(const QString &relativo)
{
    QFile f(testpaths::SourceDir() + QStringLiteral("/") + relativo);
    if (!f.open(QIODevice::ReadOnly))
        ADD_FAILURE() << "sem " << relativo.toStdString();
    return QString::fromUtf8(f.readAll());
}

// The files of a folder of the project matching a pattern ("*.sql"), in name order, each by its
// path relative to the project folder (as LeArquivoProjeto takes it).
inline QStringList ArquivosProjeto(const QString &pasta, const QString &padrao)
{
    QStringList out;
    const QDir dir(testpaths::SourceDir() + u'/' + pasta);
    for (const QString &nome : dir.entryList({padrao}, QDir::Files, QDir::Name))
        out << pasta + u'/' + nome;
    return out;
}
