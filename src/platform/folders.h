// The folders of the program on this machine: the program's own folder, a private
// temporary folder per user (the system temporary folder is shared by every user, and
// callers delete files there by mask) and a per-user data folder for the files that
// would otherwise be kept beside the program (the program folder is read-only here).
// Every folder is returned with its trailing "/".
#pragma once
#include <QString>

// The folder of the running program file.
QString ProgramFolder();
// The name of the running program file, without its folder ("lojara").
QString ProgramFileName();
// The file name with its last extension replaced ("a.exe", ".log" -> "a.log"; "a" -> "a.log").
QString ChangeFileExtension(const QString &fileName, const QString &extension);

// The user's private temporary folder below the system temporary folder, created with
// owner-only access when missing. Empty when it cannot be created or belongs to another user.
QString UserTemporaryFolder();
// The user's data folder (created when missing); empty when it cannot be created.
QString UserDataFolder();

// Replace the two per-user folders (tests); an empty path restores the default.
void SetUserTemporaryFolder(const QString &path);
void SetUserDataFolder(const QString &path);
