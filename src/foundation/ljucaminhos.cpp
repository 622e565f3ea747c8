/*
 * Translates stored Windows-style folders into local ones through a table of prefixes shared by
 * the whole program. ReadPathMappings builds a table from the settings and returns it; it takes
 * effect only once passed to SetPathMappings. MapStoredPath then works on its own copy, and
 * MapStoredPathOrEmpty turns its exception into a log entry and an empty text. The mutex guards
 * the shared table in each access.
 */
#include "foundation/ljucaminhos.h"
#include "foundation/ljufnger_mensagem.h"
#include "platform/exception.h"

#include <QDir>
#include <QFileInfo>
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

// The path inside the folder (or the folder itself), both taken as absolute and clean.
bool insideFolder(const QString &path, const QString &folder)
{
    const QString p = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    const QString f = QDir::cleanPath(QDir(folder).absolutePath());
    // The separator is added before comparing so that "/srv/rb2" does not count as inside
    // "/srv/rb"; a root folder already ends in one.
    return p == f || p.startsWith(f.endsWith(u'/') ? f : f + u'/');
}

} // namespace

QString MapStoredPath(const QString &storedPath)
{
    const QString path = withSlashes(storedPath);
    QList<QPair<QString, QString>> table;
    {
        QMutexLocker locker(&mappingsLock);
        // Copied under the lock, so the matching below cannot see a table replaced halfway.
        table = mappings;
    }
    qsizetype bestLength = -1;
    QString result = path, folder;
    for (const auto &[stored, local] : table) {
        const QString prefix = normalisedPrefix(stored);
        // Prefixes of equal length keep the earlier entry; an empty one would match every path and
        // is skipped.
        if (prefix.isEmpty() || prefix.size() <= bestLength)
            continue;
        if (!path.startsWith(prefix, Qt::CaseInsensitive))
            continue;
        if (path.size() > prefix.size() && path.at(prefix.size()) != u'/' && !prefix.endsWith(u'/'))
            continue;   // "F:/RB" is no prefix of "F:/RBX"
        // Exactly one separator must join the halves. "F:/LOJA/RB/x.pdf" with prefix "F:/LOJA/RB"
        // leaves "/x.pdf", which "/srv/rb" takes as it is and "/srv/rb/" takes without its slash.
        // Only a prefix of "/" leaves a rest with no leading slash.
        QString rest = path.mid(prefix.size());
        QString target = withSlashes(local);
        if (target.endsWith(u'/') && rest.startsWith(u'/'))
            rest.remove(0, 1);
        else if (!target.endsWith(u'/') && !rest.isEmpty() && !rest.startsWith(u'/'))
            rest.prepend(u'/');
        result = target + rest;
        folder = target;
        bestLength = prefix.size();
    }
    if (bestLength < 0)
        return result;
    // "..", "." and doubled separators resolved; what climbs out of the local folder is refused
    QString limpo = QDir::cleanPath(result);
    if (!insideFolder(limpo, folder))
        throw Exception(u"O caminho gravado \"%1\" sai da pasta para a qual está mapeado (%2) e não pode ser "
                        u"usado."_s.arg(storedPath, folder));
    // cleanPath drops a trailing separator, which callers appending a file name may rely on.
    if (result.endsWith(u'/') && !limpo.endsWith(u'/'))
        limpo += u'/';
    return limpo;
}

QString MapStoredPathOrEmpty(const QString &storedPath)
{
    if (storedPath.trimmed().isEmpty())
        return QString();
    try {
        return MapStoredPath(storedPath.trimmed());
    } catch (const Exception &e) {
        GravaLogErro(e.Message(), u"Caminho recusado"_s, QString());
        return QString();
    }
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
    // Sorted by number, as the keys' text order would put "Origem10" before "Origem2".
    std::map<int, QPair<QString, QString>> porNumero;
    for (const QString &chave : settings.childKeys()) {
        const QRegularExpressionMatch m = origem.match(chave);
        if (!m.hasMatch())
            continue;
        const int n = m.captured(1).toInt();
        const QString de = settings.value(chave).toString().trimmed();
        // Uses the digits as written, so "Origem01" pairs with "Destino01", not "Destino1".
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
