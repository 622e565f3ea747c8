/*
 * Works out the folders and file names the program uses. The two user folders are checked, and
 * made when missing, at each call, and an empty string tells the caller that the folder cannot be
 * used. A folder returned ends with a slash, so a file name can be added straight to it. An
 * override given to the setters comes before the default place.
 */
#include "platform/folders.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QString>
#include <unistd.h>

namespace {

QString g_temporaryOverride;
QString g_dataOverride;

QString withSlash(const QString &path)
{
    return path.endsWith(QLatin1Char('/')) ? path : path + QLatin1Char('/');
}

// Creates the folder when missing; an existing one must be a folder we can write to.
QString ensureFolder(const QString &path)
{
    if (path.isEmpty())
        return QString();
    QFileInfo info(path);
    if (!info.exists() && !QDir().mkpath(path))
        return QString();
    // QFileInfo caches what it read, so without this a folder just made could still look missing.
    info.refresh();
    if (!info.isDir() || !info.isWritable())
        return QString();
    return withSlash(QDir::cleanPath(info.absoluteFilePath()));
}

} // namespace

QString ProgramFolder()
{
    const QString dir = QCoreApplication::applicationDirPath();
    return withSlash(dir.isEmpty() ? QDir::currentPath() : dir);
}

QString ProgramFileName()
{
    const QString file = QCoreApplication::applicationFilePath();
    const QString name = QFileInfo(file).fileName();
    return name.isEmpty() ? QStringLiteral("lojara") : name;
}

QString ChangeFileExtension(const QString &fileName, const QString &extension)
{
    const int dot = fileName.lastIndexOf(QLatin1Char('.'));
    const int slash = fileName.lastIndexOf(QLatin1Char('/'));
    // The dot must lie in the file name and not open it: "/a.b/file" and "/a/.profile" get the
    // extension added, while "/a/x.txt" with ".pdf" becomes "/a/x.pdf".
    if (dot > 0 && dot > slash + 1)
        return fileName.left(dot) + extension;
    return fileName + extension;
}

QString UserTemporaryFolder()
{
    if (!g_temporaryOverride.isEmpty())
        return ensureFolder(g_temporaryOverride);
    const uint uid = ::getuid();
    const QString path = QDir::tempPath() + QStringLiteral("/lojara-") + QString::number(uid);
    QFileInfo info(path);
    if (!info.exists()) {
        if (!QDir().mkdir(path))
            return QString();
        info.refresh();
    }
    // A folder of that name made by someone else is not ours to use.
    if (!info.isDir() || info.isSymLink() || info.ownerId() != uid)
        return QString();
    // Qt reports the current user's rights beside the owner's, so both sets are needed for the
    // comparison to match mode 0700.
    const QFile::Permissions ownerOnly = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner
                                         | QFile::ReadUser | QFile::WriteUser | QFile::ExeUser;
    if (info.permissions() != ownerOnly && !QFile::setPermissions(path, ownerOnly))
        return QString();
    return withSlash(path);
}

QString UserDataFolder()
{
    if (!g_dataOverride.isEmpty())
        return ensureFolder(g_dataOverride);
    QString path = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
    if (path.isEmpty())
        path = QDir::homePath() + QStringLiteral("/.local/share/lojara");
    return ensureFolder(path);
}

// The path is kept unchecked until the folder is asked for; an empty one brings back the default.
void SetUserTemporaryFolder(const QString &path) { g_temporaryOverride = path; }
void SetUserDataFolder(const QString &path) { g_dataOverride = path; }
