// Folders kept in the database the Windows way ("F:\LOJA\RB\", "\\SERVIDOR\RB\") turned into
// folders of this machine. A table of prefixes maps such folders to local ones; what no prefix
// covers keeps its text with "\" turned into "/".
#pragma once
#include <QList>
#include <QPair>
#include <QSettings>
#include <QString>

class QSettings;

// The stored folder as a folder of this machine. The longest matching prefix of the table
// (compared without regard to case, "\" and "/" alike, ending at a separator or at the end)
// is replaced by its local folder; every "\" of the result becomes "/". A mapped path is
// returned clean ("." and ".." resolved, a trailing separator kept); one that climbs out of its
// local folder raises Exception naming the stored value. What no prefix covers is not checked.
QString MapStoredPath(const QString &storedPath);
// The same for a place that only shows a file (a picture): the trimmed stored value mapped, or an
// empty text for an empty or refused one, the refusal written to the message log.
QString MapStoredPathOrEmpty(const QString &storedPath);

// The prefix table: stored prefix -> local folder. Replaces the whole table.
void SetPathMappings(const QList<QPair<QString, QString>> &mappings);
QList<QPair<QString, QString>> PathMappings();

// The prefix table of the program's configuration, group "Caminhos": each "OrigemN" (a stored
// folder, written with "/" or "\") goes to "DestinoN" (a folder of this machine), N from 1 on,
// in the order of N; a pair missing either half, or with an empty one, is left out.
QList<QPair<QString, QString>> ReadPathMappings(QSettings &settings);
