// The station's settings file and its per-user copy in the database (TT_INI).
//
// The settings file is a text file of sections ("[NAME]") and "key=value" lines. IniFile
// reads and writes it line by line: the order of sections and lines, repeated sections,
// blank lines and comments stay as written. Every operation reads the file from disk and
// every write rewrites it at once, so each reader sees the last write (a write leaving the
// file's lines as they are rewrites nothing); between BeginUpdate and EndUpdate the writes
// of one IniFile are gathered and the file is rewritten once, at EndUpdate.
// The file is UTF-8 as this program writes it; a line that is not valid UTF-8 is read as
// Windows-1252 (and written back as UTF-8); a byte order mark is read and written back.
// A line ends at LF, CR LF or a lone CR.
// Every program of the station changes the file under its lock (IniFileLock): a write reads the
// file again under it, so a write another program made meanwhile is kept; the file is replaced
// whole, so a reader never finds it cut short.
#pragma once
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class Connection;

// While it lives, no other program (and no other thread) changes the settings file: the lock file
// beside it ("<file>.lock") is held. Taken again by the thread that holds it, it costs nothing.
// Waits for another holder up to 30 seconds, then raises in Portuguese naming the file; a lock
// file left by a program that ended is taken over.
class IniFileLock {
public:
    explicit IniFileLock(const QString &fileName);
    ~IniFileLock();
    IniFileLock(const IniFileLock &) = delete;
    IniFileLock &operator=(const IniFileLock &) = delete;

private:
    QString lockFile_;
};

class IniFile {
public:
    explicit IniFile(const QString &fileName);
    ~IniFile();
    IniFile(const IniFile &) = delete;
    IniFile &operator=(const IniFile &) = delete;

    const QString &FileName() const { return fileName_; }

    // The value of the key in the first section of that name (names compared without regard
    // to case or surrounding spaces); the default when either is missing.
    QString ReadString(const QString &section, const QString &key, const QString &def) const;
    int ReadInteger(const QString &section, const QString &key, int def) const;
    bool ReadBool(const QString &section, const QString &key, bool def) const;
    // Sets the key where ReadString reads it: in the first section of that name (in place, or
    // after the section's last line), else in a new section at the end of the file; then
    // writes the file. Raises, leaving the file as it was, for a value with a line break, a
    // key with "=", ";", "[", "]" or a line break, or a section with "]" or a line break.
    void WriteString(const QString &section, const QString &key, const QString &value);
    void WriteInteger(const QString &section, const QString &key, int value);
    void WriteBool(const QString &section, const QString &key, bool value);

    bool SectionExists(const QString &section) const;
    bool ValueExists(const QString &section, const QString &key) const;
    // The names of all sections, in file order (a repeated section appears once per occurrence).
    QStringList ReadSections() const;
    // The keys of the first section of that name.
    QStringList ReadSection(const QString &section) const;
    // The "key=value" lines of the first section of that name, as written.
    QStringList ReadSectionValues(const QString &section) const;
    // Removes the first section of that name with its lines.
    void EraseSection(const QString &section);
    void DeleteKey(const QString &section, const QString &key);
    // Writes are on disk at once; kept for callers that flush.
    void UpdateFile() {}

    // The file as lines (empty when it does not exist) and its replacement by lines.
    QStringList ReadLines() const;
    void WriteLines(const QStringList &lines);

    // The writes that follow, read back by this object as they are made, reach the file at
    // EndUpdate, in one rewrite; left without EndUpdate (a write refused, say), none does. The
    // file's lock is held from BeginUpdate to EndUpdate (or to the object's end).
    void BeginUpdate();
    void EndUpdate();

private:
    // Applies the change to the file's lines and writes them, under the file's lock (nothing is
    // written, and no lock taken, when the change leaves the lines as they are).
    void modify(const std::function<void(QStringList &)> &change);
    void writeFile(const QStringList &lines);

    QString fileName_;
    std::optional<QStringList> pending_;
    std::unique_ptr<IniFileLock> updateLock_;
};

// The settings file: the user's temporary folder and the program file's name with ".INI".
// When a file of that name sits in the program folder and none exists yet in the temporary
// folder, it is copied there first (an existing temporary copy is never replaced).
QString ArquivoIni();
// The same rule for given folders and program file name (folders end with "/").
QString SettingsFilePath(const QString &programFolder, const QString &temporaryFolder,
                         const QString &programFileName);

// Rewrites the settings file with only the kept sections, GERAL first and IMP second, each as
// one section line followed by the key=value lines of every occurrence of the section.
void MantemSecoesLocais(bool manterGeral, bool manterImp);
void MantemSecoesLocais(const QString &arquivo, bool manterGeral, bool manterImp);

// The line with every occurrence of the old nickname (compared in upper case) replaced by the
// new one, except occurrences whose neighbours on both sides are letters A-Z or digits.
QString SubstituiNomeUsuario(const QString &linha, const QString &apelidoAntigo,
                             const QString &apelidoNovo);

// End of a session: for a user who keeps his settings in the database (TT_USU.CFGINI 'T')
// and has no template user, every section of the file but GERAL and IMP is stored in
// TT_INI.REGINI and then removed from the file. The database copy is written and committed
// on the shared database (in the transaction the caller opened, or in one of its own) before
// the file is cut down; on any error the transaction is rolled back, the file stays whole and
// the result is "Erro: " and the message. An empty result is success. Never raises.
// Two closings of one user (two stations, or two programs on one station) never collide: each
// takes a lock of the user first, so the second waits for the first to commit and then finds the
// row the first created. The file is read, stored and cut down under its lock. A file cut
// down (marked in GERAL) holds only what was written since the cut: its values are set over the
// stored copy key by key, and every other stored line stays, so a closing after another one on
// the same file never empties or shortens the stored copy.
QString GravaIniBanco(const QString &arquivoIni, const QString &apelido, const QString &filusu,
                      const QString &codusu, const QString &modulo);
// The same on the given connection (a station's own).
QString GravaIniBanco(Connection &db, const QString &arquivoIni, const QString &apelido, const QString &filusu,
                      const QString &codusu, const QString &modulo);

// Login: loads the stored sections of the user (or of his template user, with the template's
// nickname replaced by the user's) into the settings file, keeping its GERAL and IMP
// sections (the mark of a cut-down file taken out). Result: empty, or "Erro: " and the
// message. Never raises.
QString CarregaIniBanco(IniFile &arquivoIni, const QString &apelido, const QString &filusu,
                        const QString &codusu, const QString &modulo);
