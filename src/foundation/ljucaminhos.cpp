#include "foundation/ljucaminhos.h"

#include <QList>
#include <QMutex>
#include <QMutexLocker>
#include <QPair>
#include <QRegularExpression>
#include <QRegularExpressionMatch>
#include <QSettings>
#include <QString>
#include <map>

using namespace Qt::StringLiterals;

namespace {

QMutex mappingsLock;
QList<QPair<QString, QString>> mappings;

QString withSlashes(QString path)
{
    path.replace(u'\\', u'/');
    return path;
}

// The prefix without its trailing separators ("F:\RB\" -> "F:/RB"); a bare root stays "/".
QString normalisedPrefix(const QString &prefix)
{
    QString p = withSlashes(prefix);
    while (p.size() > 1 && p.endsWith(u'/'))
        p.chop(1);
    return p;
}

} // namespace

QString MapStoredPath(const QString &storedPath)
{
    const QString path = withSlashes(storedPath);
    QList<QPair<QString, QString>> table;
    {
        QMutexLocker locker(&mappingsLock);
        table = mappings;
    }
    qsizetype bestLength = -1;
    QString result = path;
    for (const auto &[stored, local] : table) {
        const QString prefix = normalisedPrefix(stored);
        if (prefix.isEmpty() || prefix.size() <= bestLength)
            continue;
        if (!path.startsWith(prefix, Qt::CaseInsensitive))
            continue;
        if (path.size() > prefix.size() && path.at(prefix.size()) != u'/' && !prefix.endsWith(u'/'))
            continue;   // "F:/RB" is no prefix of "F:/RBX"
        QString rest = path.mid(prefix.size());
        QString target = withSlashes(local);
        if (target.endsWith(u'/') && rest.startsWith(u'/'))
            rest.remove(0, 1);
        else if (!target.endsWith(u'/') && !rest.isEmpty() && !rest.startsWith(u'/'))
            rest.prepend(u'/');
        result = target + rest;
        bestLength = prefix.size();
    }
    return result;
}

void SetPathMappings(const QList<QPair<QString, QString>> &table)
{
    QMutexLocker locker(&mappingsLock);
    mappings = table;
}

QList<QPair<QString, QString>> PathMappings()
{
    QMutexLocker locker(&mappingsLock);
    return mappings;
}

QList<QPair<QString, QString>> ReadPathMappings(QSettings &settings)
{
    static const QRegularExpression origem(u"^Origem(\\d+)$"_s, QRegularExpression::CaseInsensitiveOption);
    settings.beginGroup(u"Caminhos"_s);
    std::map<int, QPair<QString, QString>> porNumero;
    for (const QString &chave : settings.childKeys()) {
        const QRegularExpressionMatch m = origem.match(chave);
        if (!m.hasMatch())
            continue;
        const int n = m.captured(1).toInt();
        const QString de = settings.value(chave).toString().trimmed();
        const QString para = settings.value(u"Destino"_s + m.captured(1)).toString().trimmed();
        if (!de.isEmpty() && !para.isEmpty())
            porNumero[n] = {de, para};
    }
    settings.endGroup();
    QList<QPair<QString, QString>> tabela;
    for (const auto &[n, par] : porNumero)
        tabela.append(par);
    return tabela;
}
