#include "foundation/ljufnger_ini.h"

#include "foundation/ljufnger_dialeto.h"
#include "foundation/ljuupsql.h"
#include "platform/data/connection.h"
#include "platform/data/query.h"
#include "platform/data/unitofwork.h"
#include "platform/exception.h"
#include "platform/folders.h"

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QIODevice>
#include <QLockFile>
#include <QSaveFile>
#include <QString>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QStringList>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>

// ---------------------------------------------------------------------------------------
// IniFile
// ---------------------------------------------------------------------------------------
namespace {

bool isSectionLine(const QString &line, QString *name = nullptr)
{
    const QString t = line.trimmed();
    if (!t.startsWith(QLatin1Char('[')))
        return false;
    const int close = t.indexOf(QLatin1Char(']'));
    if (close < 0)
        return false;
    if (name)
        *name = t.mid(1, close - 1).trimmed();
    return true;
}

bool isCommentOrBlank(const QString &line)
{
    const QString t = line.trimmed();
    return t.isEmpty() || t.startsWith(QLatin1Char(';'));
}

// The key of a "key=value" line (empty when the line has none).
QString keyOf(const QString &line)
{
    if (isCommentOrBlank(line))
        return QString();
    const int eq = line.indexOf(QLatin1Char('='));
    return eq < 0 ? QString() : line.left(eq).trimmed();
}

QString valueOf(const QString &line)
{
    return line.mid(line.indexOf(QLatin1Char('=')) + 1).trimmed();
}

// Names are compared without regard to case or surrounding spaces, as the file's lines are read.
bool sameName(const QString &a, const QString &b)
{
    return a.trimmed().compare(b.trimmed(), Qt::CaseInsensitive) == 0;
}

// Lines [begin, end) of the first occurrence of the section, the header excluded; begin is
// -1 when the section does not exist.
struct Range {
    int header = -1;
    int begin = -1;
    int end = -1;
};

Range findSection(const QStringList &lines, const QString &section, int from = 0)
{
    Range r;
    for (int i = from; i < lines.size(); ++i) {
        QString name;
        if (!isSectionLine(lines.at(i), &name))
            continue;
        if (r.header >= 0) {
            r.end = i;
            return r;
        }
        if (sameName(name, section)) {
            r.header = i;
            r.begin = i + 1;
        }
    }
    if (r.header >= 0)
        r.end = int(lines.size());
    return r;
}

// ---- The file's bytes and its text
//
// Decided from the file's bytes each time it is read:
// - a UTF-16 byte order mark names the encoding (LE or BE); the file is read in it and
//   written back in it with the same mark;
// - any other file is read line by line: a line that is valid UTF-8 is UTF-8, any other line
//   is Windows-1252 (a file this program wrote with one line another program added in the
//   old code page keeps every line right); the file is written back as UTF-8, so each line
//   reads the same after any write; a UTF-8 byte order mark is kept.
// A line ends at LF, CR LF or a lone CR; the file is written back with the end its first line
// has (LF for a new file).

enum class Encoding { Utf8, Utf16LE, Utf16BE };

struct FileForm {
    Encoding encoding = Encoding::Utf8;
    bool bom = false;
    QString eol = QStringLiteral("\n");
};

const QByteArray kBomUtf8("\xEF\xBB\xBF");
const QByteArray kBomUtf16LE("\xFF\xFE");
const QByteArray kBomUtf16BE("\xFE\xFF");

// Windows-1252 bytes 0x80..0x9F; the five the code page leaves undefined read as the character
// of their own value, so no byte is lost.
constexpr char16_t kWindows1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

QString fromWindows1252(const QByteArray &bytes)
{
    QString text(bytes.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const auto b = std::uint8_t(bytes.at(i));
        text[i] = QChar(b >= 0x80 && b <= 0x9F ? kWindows1252High[b - 0x80] : char16_t(b));
    }
    return text;
}

QString decodeFile(const QByteArray &bytes, FileForm *form)
{
    const auto decode = [](QStringDecoder::Encoding e, const QByteArray &body, bool *ok) {
        // UTF-8 is read line by line: a sequence cut short at a line's end is an error, not
        // held for more bytes
        QStringDecoder decoder(e, e == QStringDecoder::Utf8
                                      ? QStringDecoder::Flag::ConvertInitialBom | QStringDecoder::Flag::Stateless
                                      : QStringDecoder::Flag::ConvertInitialBom);
        const QString text = decoder(body);
        *ok = !decoder.hasError();
        return text;
    };
    bool ok = true;
    QString text;
    if (bytes.startsWith(kBomUtf16LE) || bytes.startsWith(kBomUtf16BE)) {
        const bool le = bytes.startsWith(kBomUtf16LE);
        form->encoding = le ? Encoding::Utf16LE : Encoding::Utf16BE;
        form->bom = true;
        text = decode(le ? QStringDecoder::Utf16LE : QStringDecoder::Utf16BE, bytes.mid(2), &ok);
        if (ok)
            return text;
        // Not UTF-16 after all: the bytes are read by the rule for unmarked files.
        form->bom = false;
    }
    const bool bom = bytes.startsWith(kBomUtf8);
    const QByteArray body = bom ? bytes.mid(kBomUtf8.size()) : bytes;
    form->bom = bom;
    form->encoding = Encoding::Utf8;
    text = decode(QStringDecoder::Utf8, body, &ok);
    if (ok)
        return text;
    // Line by line; the line ends (LF and CR, the same byte in both encodings) stay as they are.
    text.clear();
    qsizetype start = 0;
    while (start < body.size()) {
        qsizetype end = start;
        while (end < body.size() && body.at(end) != '\n' && body.at(end) != '\r')
            ++end;
        const QByteArray line = body.mid(start, end - start);
        const QString asUtf8 = decode(QStringDecoder::Utf8, line, &ok);
        text += ok ? asUtf8 : fromWindows1252(line);
        while (end < body.size() && (body.at(end) == '\n' || body.at(end) == '\r'))
            text += QLatin1Char(body.at(end++));
        start = end;
    }
    return text;
}

QByteArray encodeFile(const QString &text, const FileForm &form)
{
    switch (form.encoding) {
    case Encoding::Utf16LE:
    case Encoding::Utf16BE: {
        const bool le = form.encoding == Encoding::Utf16LE;
        QStringEncoder encoder(le ? QStringEncoder::Utf16LE : QStringEncoder::Utf16BE);
        return (le ? kBomUtf16LE : kBomUtf16BE) + QByteArray(encoder(text));
    }
    case Encoding::Utf8:
        break;
    }
    return (form.bom ? kBomUtf8 : QByteArray()) + text.toUtf8();
}

// The lines of the text (a last empty line after the final end dropped) and the end of its
// first line.
QStringList splitLines(const QString &text, QString *eol)
{
    QStringList lines;
    qsizetype start = 0;
    bool first = true;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c != QLatin1Char('\n') && c != QLatin1Char('\r'))
            continue;
        lines << text.mid(start, i - start);
        const bool crlf = c == QLatin1Char('\r') && i + 1 < text.size() && text.at(i + 1) == QLatin1Char('\n');
        if (first && eol)
            *eol = crlf ? QStringLiteral("\r\n") : QString(c);
        first = false;
        if (crlf)
            ++i;
        start = i + 1;
    }
    if (start < text.size())
        lines << text.mid(start);
    return lines;
}

// The form of the file as it is on disk (the defaults for a file that does not exist yet).
FileForm formOfFile(const QString &fileName, QStringList *lines = nullptr)
{
    FileForm form;
    QFile f(fileName);
    if (!f.exists())
        return form;
    if (!f.open(QIODevice::ReadOnly))
        throw Exception(QStringLiteral("Não foi possível ler o arquivo %1").arg(fileName));
    const QStringList read = splitLines(decodeFile(f.readAll(), &form), &form.eol);
    if (lines)
        *lines = read;
    return form;
}

// Names and values a "key=value" line can hold. Each refused case raises before the file is
// touched, so no other key ever changes:
// - an empty key is refused (a line "=value" has no key to read back);
// - a value with a line break is refused (it would become a line of its own, or a section);
// - a key with "=", ";", "[", "]" or a line break is refused (it would split elsewhere, read
//   as a comment or as a section line);
// - a section with "]" or a line break is refused (the name ends at the first "]"); "=", ";"
//   and "[" in a section name are stored as they are and read back unchanged.
bool hasLineBreak(const QString &s)
{
    return s.contains(QLatin1Char('\n')) || s.contains(QLatin1Char('\r'));
}

void checkEntry(const QString &section, const QString &key, const QString &value)
{
    if (key.trimmed().isEmpty())
        throw Exception(QStringLiteral("A chave do arquivo de configuração não pode ser vazia."));
    if (hasLineBreak(section) || section.contains(QLatin1Char(']')))
        throw Exception(QStringLiteral("O nome de seção \"%1\" não pode ser gravado no arquivo de configuração: "
                                       "ele não pode conter \"]\" nem quebra de linha.")
                            .arg(section));
    if (hasLineBreak(key) || key.contains(QLatin1Char('=')) || key.contains(QLatin1Char(';'))
        || key.contains(QLatin1Char('[')) || key.contains(QLatin1Char(']')))
        throw Exception(QStringLiteral("A chave \"%1\" não pode ser gravada no arquivo de configuração: "
                                       "ela não pode conter \"=\", \";\", \"[\", \"]\" nem quebra de linha.")
                            .arg(key));
    if (hasLineBreak(value))
        throw Exception(QStringLiteral("O valor da chave \"%1\" não pode ser gravado no arquivo de configuração: "
                                       "ele não pode conter quebra de linha.")
                            .arg(key));
}

// Sets the key's line where ReadString reads it: in the first occurrence of the section (in
// place, or after the section's last line), else in a new section at the end.
void setLine(QStringList &lines, const QString &section, const QString &key, const QString &line)
{
    const Range r = findSection(lines, section);
    if (r.header >= 0) {
        for (int i = r.begin; i < r.end; ++i) {
            if (sameName(keyOf(lines.at(i)), key)) {
                lines[i] = line;
                return;
            }
        }
        int at = r.end;
        while (at > r.begin && lines.at(at - 1).trimmed().isEmpty())
            --at;
        lines.insert(at, line);
    } else {
        lines << QLatin1Char('[') + section.trimmed() + QLatin1Char(']') << line;
    }
}

} // namespace

// ---- The lock of a settings file
//
// A lock file beside the settings file ("lojara.INI.lock"), which every program of the station
// takes around its read-modify-write of the file. A thread that holds it already (a closing that
// reads, stores and cuts the file down) takes it again at no cost. A lock file left by a program
// that ended without removing it is taken over; one held by a living program is waited for, as
// long as that program takes, up to the limit below.
namespace {

constexpr int kIniLockWaitMs = 30000;

struct HeldIniLock {
    std::unique_ptr<QLockFile> lock;
    int depth = 0;
};

// The settings files whose lock this thread holds, by the lock file's name.
std::map<QString, HeldIniLock> &heldIniLocks()
{
    thread_local std::map<QString, HeldIniLock> held;
    return held;
}

QString iniLockFileName(const QString &fileName)
{
    return QFileInfo(fileName).absoluteFilePath() + QStringLiteral(".lock");
}

} // namespace

IniFileLock::IniFileLock(const QString &fileName) : lockFile_(iniLockFileName(fileName))
{
    HeldIniLock &held = heldIniLocks()[lockFile_];
    if (held.depth == 0) {
        auto lock = std::make_unique<QLockFile>(lockFile_);
        // held as long as its program needs it: only a program that ended leaves it stale
        lock->setStaleLockTime(0);
        if (!lock->tryLock(kIniLockWaitMs)) {
            heldIniLocks().erase(lockFile_);
            throw Exception(lock->error() == QLockFile::LockFailedError
                                ? QStringLiteral("O arquivo de configuração %1 continua em uso por outro programa "
                                                 "depois de %2 segundos; tente de novo.")
                                      .arg(fileName)
                                      .arg(kIniLockWaitMs / 1000)
                                : QStringLiteral("Não foi possível reservar o arquivo de configuração %1 para "
                                                 "gravação (sem acesso à pasta %2).")
                                      .arg(fileName, QFileInfo(lockFile_).absolutePath()));
        }
        held.lock = std::move(lock);
    }
    ++held.depth;
}

IniFileLock::~IniFileLock()
{
    auto it = heldIniLocks().find(lockFile_);
    if (it == heldIniLocks().end() || --it->second.depth > 0)
        return;
    it->second.lock->unlock();
    heldIniLocks().erase(it);
}

IniFile::IniFile(const QString &fileName) : fileName_(fileName) {}

IniFile::~IniFile() = default;

QStringList IniFile::ReadLines() const
{
    if (pending_)
        return *pending_;
    QStringList lines;
    formOfFile(fileName_, &lines);
    return lines;
}

void IniFile::BeginUpdate()
{
    if (pending_)
        return;
    // no other program writes the file until EndUpdate, so what it holds meanwhile is kept
    updateLock_ = std::make_unique<IniFileLock>(fileName_);
    pending_ = ReadLines();
}

void IniFile::EndUpdate()
{
    if (!pending_)
        return;
    const QStringList lines = *pending_;
    pending_.reset();
    const std::unique_ptr<IniFileLock> lock = std::move(updateLock_);
    writeFile(lines);
}

void IniFile::modify(const std::function<void(QStringList &)> &change)
{
    if (pending_) {
        change(*pending_);
        return;
    }
    QStringList lines = ReadLines();
    const QStringList before = lines;
    change(lines);
    if (lines == before)
        return;   // nothing to write: no lock either
    // Read again under the lock: a write another program made since is kept.
    IniFileLock lock(fileName_);
    lines = ReadLines();
    change(lines);
    writeFile(lines);
}

void IniFile::WriteLines(const QStringList &lines)
{
    if (pending_) {
        *pending_ = lines;
        return;
    }
    if (QFile::exists(fileName_) && ReadLines() == lines)
        return;
    IniFileLock lock(fileName_);
    writeFile(lines);
}

void IniFile::writeFile(const QStringList &lines)
{
    QStringList stored;
    const FileForm form = formOfFile(fileName_, &stored);
    // a file that already holds these lines is left as it is: the program writes far more
    // often than a value changes (each grid writes its layout as it is laid out), and every
    // rewrite waits for the disk
    if (stored == lines && QFile::exists(fileName_))
        return;
    QString text;
    for (const QString &l : lines)
        text += l + form.eol;
    const QByteArray bytes = encodeFile(text, form);
    // written whole beside it and then put in its place: a reader never finds it cut short
    QSaveFile f(fileName_);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.commit())
        throw Exception(QStringLiteral("Não foi possível gravar o arquivo %1").arg(fileName_));
}

QString IniFile::ReadString(const QString &section, const QString &key, const QString &def) const
{
    const QStringList lines = ReadLines();
    const Range r = findSection(lines, section);
    for (int i = r.begin; i >= 0 && i < r.end; ++i) {
        if (!key.trimmed().isEmpty() && sameName(keyOf(lines.at(i)), key))
            return valueOf(lines.at(i));
    }
    return def;
}

int IniFile::ReadInteger(const QString &section, const QString &key, int def) const
{
    const QString s = ReadString(section, key, QString());
    bool ok = false;
    const int v = s.toInt(&ok);
    return ok ? v : def;
}

bool IniFile::ReadBool(const QString &section, const QString &key, bool def) const
{
    return ReadInteger(section, key, def ? 1 : 0) != 0;
}

void IniFile::WriteString(const QString &section, const QString &key, const QString &value)
{
    checkEntry(section, key, value);
    const QString line = key.trimmed() + QLatin1Char('=') + value;
    modify([&](QStringList &lines) { setLine(lines, section, key, line); });
}

void IniFile::WriteInteger(const QString &section, const QString &key, int value)
{
    WriteString(section, key, QString::number(value));
}

void IniFile::WriteBool(const QString &section, const QString &key, bool value)
{
    WriteString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

bool IniFile::SectionExists(const QString &section) const
{
    return findSection(ReadLines(), section).header >= 0;
}

bool IniFile::ValueExists(const QString &section, const QString &key) const
{
    return ReadSection(section).contains(key, Qt::CaseInsensitive);
}

QStringList IniFile::ReadSections() const
{
    QStringList out;
    for (const QString &l : ReadLines()) {
        QString name;
        if (isSectionLine(l, &name))
            out << name;
    }
    return out;
}

QStringList IniFile::ReadSection(const QString &section) const
{
    QStringList out;
    for (const QString &l : ReadSectionValues(section)) {
        const QString k = keyOf(l);
        if (!k.isEmpty())
            out << k;
    }
    return out;
}

QStringList IniFile::ReadSectionValues(const QString &section) const
{
    const QStringList lines = ReadLines();
    const Range r = findSection(lines, section);
    QStringList out;
    for (int i = r.begin; i >= 0 && i < r.end; ++i) {
        if (!isCommentOrBlank(lines.at(i)))
            out << lines.at(i);
    }
    return out;
}

void IniFile::EraseSection(const QString &section)
{
    modify([&](QStringList &lines) {
        const Range r = findSection(lines, section);
        if (r.header >= 0)
            lines.erase(lines.begin() + r.header, lines.begin() + r.end);
    });
}

void IniFile::DeleteKey(const QString &section, const QString &key)
{
    modify([&](QStringList &lines) {
        const Range r = findSection(lines, section);
        for (int i = r.begin; i >= 0 && i < r.end; ++i) {
            if (sameName(keyOf(lines.at(i)), key)) {
                lines.removeAt(i);
                return;
            }
        }
    });
}

// ---------------------------------------------------------------------------------------
// The settings file and its local sections
// ---------------------------------------------------------------------------------------
namespace {

const QString kGeral = QStringLiteral("GERAL");
const QString kImp = QStringLiteral("IMP");
// The key of GERAL that marks a file cut down by a session's end: its other sections are in
// TT_INI, and those the file holds were written since.
const QString kCortado = QStringLiteral("SECOES_NO_BANCO");

bool blank(const QString &s) { return s.trimmed().isEmpty(); }

// The file's lines split into the station's own sections and the rest.
struct LocalSplit {
    QStringList geral;   // "[GERAL]" and the key=value lines of every GERAL section
    QStringList imp;     // the same for IMP
    QStringList rest;    // every other line, in file order
};

LocalSplit splitLocal(const QStringList &lines)
{
    LocalSplit out;
    QStringList *current = nullptr;   // the station section the line belongs to, or none
    for (const QString &l : lines) {
        QString name;
        if (isSectionLine(l, &name)) {
            if (sameName(name, kGeral))
                current = &out.geral;
            else if (sameName(name, kImp))
                current = &out.imp;
            else
                current = nullptr;
            if (current) {
                if (current->isEmpty())
                    *current << QLatin1Char('[') + (current == &out.geral ? kGeral : kImp) + QLatin1Char(']');
                continue;
            }
        }
        if (!current)
            out.rest << l;
        else if (!isCommentOrBlank(l))
            *current << l;
    }
    return out;
}

bool isCutMark(const QString &line) { return sameName(keyOf(line), kCortado); }

// The file's GERAL lines without the mark of a cut-down file.
QStringList geralSemMarca(const QStringList &geral)
{
    QStringList out;
    for (const QString &l : geral)
        if (!isCutMark(l))
            out << l;
    return out;
}

bool marcadoCortado(const QStringList &geral) { return std::any_of(geral.begin(), geral.end(), isCutMark); }

// What a session's end leaves in the file: GERAL with the mark of the cut, then IMP.
QStringList cutDown(const LocalSplit &parts)
{
    QStringList geral = geralSemMarca(parts.geral);
    if (geral.isEmpty())
        geral << QLatin1Char('[') + kGeral + QLatin1Char(']');
    geral << kCortado + QStringLiteral("=1");
    return geral + parts.imp;
}

// The stored lines with the values written since a cut: each key=value line written under a
// section is set where ReadString reads it in the stored lines (its section's first occurrence,
// a new section at the end when the stored lines have none); every stored line not written over
// stays. Blank lines, comments and lines before any section of what was written count for
// nothing.
QStringList mergeWritten(const QStringList &stored, const QStringList &written)
{
    QStringList out = stored;
    QString section;
    bool inSection = false;
    for (const QString &l : written) {
        QString name;
        if (isSectionLine(l, &name)) {
            section = name;
            inSection = true;
            continue;
        }
        const QString key = keyOf(l);
        if (inSection && !key.isEmpty())
            setLine(out, section, key, l);
    }
    return out;
}

// The stored text: every line followed by a carriage return, single quotes as double quotes.
QString storedText(const QStringList &lines)
{
    QString text;
    for (const QString &l : lines)
        text += l + QLatin1Char('\r');
    text.replace(QLatin1Char('\''), QLatin1Char('"'));
    return text;
}

// The lines of a stored text: double quotes back to single quotes, split at CR, LF or CR LF.
QStringList storedLines(const QString &stored)
{
    QString text = stored;
    text.replace(QLatin1Char('"'), QLatin1Char('\''));
    QStringList out;
    QString line;
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
            out << line;
            line.clear();
            if (c == QLatin1Char('\r') && i + 1 < text.size() && text.at(i + 1) == QLatin1Char('\n'))
                ++i;
        } else {
            line += c;
        }
    }
    if (!line.isEmpty())
        out << line;
    return out;
}

struct UserRow {
    QString filini, codini, cfgini;
};

UserRow readUser(Connection &db, const QString &apelido, const QString &filusu, const QString &codusu)
{
    Query q(&db);
    q.SQL() << QStringLiteral("SELECT USU.FILUSU,USU.CODUSU,USU.APEUSU,USU.FILINI,USU.CODINI,USU.CFGINI")
            << QStringLiteral("  FROM TT_USU USU LEFT OUTER JOIN TT_INI INI ON USU.FILUSU = INI.FILUSU AND USU.CODUSU = INI.CODUSU")
            << QStringLiteral(" WHERE USU.APEUSU = CAST(:APEUSU AS VARCHAR)")
            << QStringLiteral("   AND USU.FILUSU = CAST(:FILUSU AS VARCHAR)")
            << QStringLiteral("   AND USU.CODUSU = CAST(:CODUSU AS VARCHAR)");
    q.ParamByName(QStringLiteral("APEUSU")).SetAsString(apelido);
    q.ParamByName(QStringLiteral("FILUSU")).SetAsString(filusu);
    q.ParamByName(QStringLiteral("CODUSU")).SetAsString(codusu);
    q.Open();
    if (q.IsEmpty())
        throw Exception(QStringLiteral("Usuário %1 não encontrado.").arg(apelido));
    return {q.FieldByName(QStringLiteral("FILINI")).AsString(), q.FieldByName(QStringLiteral("CODINI")).AsString(),
            q.FieldByName(QStringLiteral("CFGINI")).AsString().trimmed()};
}

// The user's own TT_INI row (none or one).
void openUserSettings(Query &q, const QString &apelido, const QString &filusu, const QString &codusu,
                      const QString &modulo)
{
    q.SQL().Clear();
    q.SQL() << QStringLiteral("SELECT INI.FILUSU,INI.CODUSU,INI.MODULO,INI.REGINI")
            << QStringLiteral("  FROM TT_INI INI LEFT OUTER JOIN TT_USU USU ON USU.FILUSU = INI.FILUSU AND USU.CODUSU = INI.CODUSU")
            << QStringLiteral(" WHERE USU.APEUSU = CAST(:APEUSU AS VARCHAR)")
            << QStringLiteral("   AND USU.FILUSU = CAST(:FILUSU AS VARCHAR)")
            << QStringLiteral("   AND USU.CODUSU = CAST(:CODUSU AS VARCHAR)")
            << QStringLiteral("   AND INI.MODULO = CAST(:MODULO AS VARCHAR)");
    q.ParamByName(QStringLiteral("APEUSU")).SetAsString(apelido);
    q.ParamByName(QStringLiteral("FILUSU")).SetAsString(filusu);
    q.ParamByName(QStringLiteral("CODUSU")).SetAsString(codusu);
    q.ParamByName(QStringLiteral("MODULO")).SetAsString(modulo);
    q.Open();
}

void setUpdateStatements(TLOJARAUpdateSQL &upd, bool modifyWithText)
{
    upd.SetInsertSQL({QStringLiteral("insert into TT_INI   (FILUSU, CODUSU, MODULO, REGINI) "), QStringLiteral("values "),
                      QStringLiteral("  (:FILUSU, :CODUSU, :MODULO, :REGINI)")});
    if (modifyWithText)
        upd.SetModifySQL({QStringLiteral("update TT_INI set FILUSU = :FILUSU, CODUSU = :CODUSU, MODULO = :MODULO, REGINI = :REGINI"),
                          QStringLiteral(" where FILUSU = :OLD_FILUSU and CODUSU = :OLD_CODUSU and MODULO = :OLD_MODULO")});
    else
        upd.SetModifySQL({QStringLiteral("update TT_INI set FILUSU = :FILUSU, CODUSU = :CODUSU, MODULO = :MODULO"),
                          QStringLiteral(" where FILUSU = :OLD_FILUSU and CODUSU = :OLD_CODUSU and MODULO = :OLD_MODULO")});
    upd.SetDeleteSQL({QStringLiteral("delete from TT_INI"),
                      QStringLiteral(" where FILUSU = :OLD_FILUSU and CODUSU = :OLD_CODUSU and MODULO = :OLD_MODULO")});
}

// Holds a lock of the user until the transaction ends: one session's end of a user at a time reads
// and writes the user's TT_INI row (its creation included). On PostgreSQL a lock of the user's key
// that asks no right on TT_USU (a user may store his settings without the right to change users);
// on Oracle the user's TT_USU row.
void lockUser(Connection &db, const QString &filusu, const QString &codusu)
{
    Query q(&db);
    if (TipoBanco() == 1)
        q.SQL() << QStringLiteral("SELECT CAST(pg_advisory_xact_lock(hashtext('TT_INI'),")
                << QStringLiteral("       hashtext(CAST(:FILUSU AS VARCHAR) || '|' || CAST(:CODUSU AS VARCHAR))) AS VARCHAR) AS TRAVA");
    else
        q.SQL() << QStringLiteral("SELECT USU.FILUSU FROM TT_USU USU")
                << QStringLiteral(" WHERE USU.FILUSU = :FILUSU AND USU.CODUSU = :CODUSU FOR UPDATE");
    q.ParamByName(QStringLiteral("FILUSU")).SetAsString(filusu);
    q.ParamByName(QStringLiteral("CODUSU")).SetAsString(codusu);
    q.Open();
}

// Writes REGINI of the user's row, inserting the row when missing; with cortado, the text holds
// what a cut-down file held, joined with the stored copy (mergeWritten).
void storeSettings(Connection &db, const QString &apelido, const QString &filusu, const QString &codusu,
                   const QString &modulo, const QStringList &linhas, bool cortado)
{
    Query q(&db);
    openUserSettings(q, apelido, filusu, codusu, modulo);
    QString regini = storedText(linhas);
    if (cortado && !q.IsEmpty())
        regini = storedText(mergeWritten(storedLines(q.FieldByName(QStringLiteral("REGINI")).AsString()), linhas));
    TLOJARAUpdateSQL upd;
    const bool postgres = TipoBanco() == 1;
    setUpdateStatements(upd, !postgres);
    q.SetUpdateObject(&upd);
    const bool exists = !q.IsEmpty();
    if (postgres) {
        if (!exists) {
            q.Insert();
            q.FieldByName(QStringLiteral("FILUSU")).SetAsString(filusu);
            q.FieldByName(QStringLiteral("CODUSU")).SetAsString(codusu);
            q.FieldByName(QStringLiteral("MODULO")).SetAsString(modulo);
            q.Post();
        }
        Query u(&db);
        u.SQL() << QStringLiteral("update tt_ini set regini = :REGINI")
                << QStringLiteral(" where filusu = :FILUSU           ")
                << QStringLiteral("   and codusu = :CODUSU           ")
                << QStringLiteral("   and modulo = :MODULO           ");
        u.ParamByName(QStringLiteral("REGINI")).SetAsString(regini);
        u.ParamByName(QStringLiteral("FILUSU")).SetAsString(filusu);
        u.ParamByName(QStringLiteral("CODUSU")).SetAsString(codusu);
        u.ParamByName(QStringLiteral("MODULO")).SetAsString(modulo);
        u.ExecSQL();
    } else {
        if (exists)
            q.Edit();
        else
            q.Insert();
        q.FieldByName(QStringLiteral("FILUSU")).SetAsString(filusu);
        q.FieldByName(QStringLiteral("CODUSU")).SetAsString(codusu);
        q.FieldByName(QStringLiteral("MODULO")).SetAsString(modulo);
        q.FieldByName(QStringLiteral("REGINI")).SetAsString(regini);
        q.Post();
    }
}

QString errorResult(const QString &message) { return QStringLiteral("Erro: ") + message; }

} // namespace

QString SettingsFilePath(const QString &programFolder, const QString &temporaryFolder,
                         const QString &programFileName)
{
    const QString name = ChangeFileExtension(programFileName, QStringLiteral(".INI"));
    const QString target = temporaryFolder + name;
    const QString seed = programFolder + name;
    if (QFileInfo::exists(seed) && !QFileInfo::exists(target))
        QFile::copy(seed, target);
    return target;
}

QString ArquivoIni()
{
    return SettingsFilePath(ProgramFolder(), UserTemporaryFolder(), ProgramFileName());
}

void MantemSecoesLocais(const QString &arquivo, bool manterGeral, bool manterImp)
{
    IniFile ini(arquivo);
    const LocalSplit parts = splitLocal(ini.ReadLines());
    QStringList lines;
    if (manterGeral)
        lines << parts.geral;
    if (manterImp)
        lines << parts.imp;
    ini.WriteLines(lines);
}

void MantemSecoesLocais(bool manterGeral, bool manterImp)
{
    MantemSecoesLocais(ArquivoIni(), manterGeral, manterImp);
}

QString SubstituiNomeUsuario(const QString &linha, const QString &apelidoAntigo, const QString &apelidoNovo)
{
    if (apelidoAntigo.isEmpty())
        return linha;
    // Upper case one character at a time, so positions in the copy are those of the line.
    auto upper = [](const QString &s) {
        QString u = s;
        for (QChar &c : u)
            c = c.toUpper();
        return u;
    };
    auto alnum = [](QChar c) {
        const ushort u = c.unicode();
        return (u >= '0' && u <= '9') || (u >= 'A' && u <= 'Z');
    };
    const QString copia = upper(linha);
    const QString procurado = upper(apelidoAntigo);
    QString out;
    int from = 0;
    for (;;) {
        const int at = copia.indexOf(procurado, from);
        if (at < 0)
            break;
        const int after = at + int(procurado.size());
        const bool blockedBefore = at > 0 && alnum(copia.at(at - 1));
        const bool blockedAfter = after < copia.size() && alnum(copia.at(after));
        out += linha.mid(from, at - from);
        out += blockedBefore && blockedAfter ? linha.mid(at, procurado.size()) : apelidoNovo;
        from = after;
    }
    out += linha.mid(from);
    return out;
}

QString GravaIniBanco(const QString &arquivoIni, const QString &apelido, const QString &filusu,
                      const QString &codusu, const QString &modulo)
{
    try {
        return GravaIniBanco(SharedDatabase(), arquivoIni, apelido, filusu, codusu, modulo);
    } catch (const Exception &e) {
        return errorResult(e.Message());
    }
}

QString GravaIniBanco(Connection &db, const QString &arquivoIni, const QString &apelido, const QString &filusu,
                      const QString &codusu, const QString &modulo)
{
    try {
        const UserRow user = readUser(db, apelido, filusu, codusu);
        if (user.cfgini != QLatin1String("T"))
            return QString();
        if (!blank(user.filini) || !blank(user.codini)) {
            // A template user's own settings are not stored.
            IniFileLock trava(arquivoIni);
            IniFile ini(arquivoIni);
            ini.WriteLines(cutDown(splitLocal(ini.ReadLines())));
            return QString();
        }
        // A transaction the caller left open is this unit's: it is committed with the copy,
        // or rolled back on an error.
        UnitOfWork unit(db, UnitOfWork::WhenOpen::TakeOver);
        lockUser(db, filusu, codusu);
        IniFileLock trava(arquivoIni);
        IniFile ini(arquivoIni);
        const LocalSplit parts = splitLocal(ini.ReadLines());
        storeSettings(db, apelido, filusu, codusu, modulo, parts.rest, marcadoCortado(parts.geral));
        unit.Commit();
        // Only now, with the copy safe in the database, the file keeps the station's sections.
        ini.WriteLines(cutDown(parts));
        return QString();
    } catch (const Exception &e) {
        return errorResult(e.Message());
    } catch (const std::exception &e) {
        return errorResult(QString::fromLocal8Bit(e.what()));
    }
}

QString CarregaIniBanco(IniFile &arquivoIni, const QString &apelido, const QString &filusu,
                        const QString &codusu, const QString &modulo)
{
    try {
        Connection &db = SharedDatabase();
        const UserRow user = readUser(db, apelido, filusu, codusu);
        IniFileLock trava(arquivoIni.FileName());
        if (!blank(user.filini) && !blank(user.codini)) {
            Query t(&db);
            t.SQL() << QStringLiteral("SELECT INI.FILUSU,INI.CODUSU,INI.MODULO,INI.REGINI,USU.APEUSU")
                    << QStringLiteral("  FROM TT_INI INI LEFT OUTER JOIN TT_USU USU ON USU.FILUSU = INI.FILUSU AND USU.CODUSU = INI.CODUSU")
                    << QStringLiteral(" WHERE USU.FILUSU = CAST(:FILINI AS VARCHAR)")
                    << QStringLiteral("   AND USU.CODUSU = CAST(:CODINI AS VARCHAR)")
                    << QStringLiteral("   AND INI.MODULO = CAST(:MODULO AS VARCHAR)");
            t.ParamByName(QStringLiteral("FILINI")).SetAsString(user.filini);
            t.ParamByName(QStringLiteral("CODINI")).SetAsString(user.codini);
            t.ParamByName(QStringLiteral("MODULO")).SetAsString(modulo);
            t.Open();
            const QString texto = t.IsEmpty() ? QString() : t.FieldByName(QStringLiteral("REGINI")).AsString();
            const QString apelidoModelo = t.IsEmpty() ? QString() : t.FieldByName(QStringLiteral("APEUSU")).AsString();
            const LocalSplit parts = splitLocal(arquivoIni.ReadLines());
            QStringList lines = storedLines(texto);
            for (int i = int(lines.size()) - 1; i >= 0; --i)
                lines[i] = SubstituiNomeUsuario(lines.at(i), apelidoModelo, apelido);
            arquivoIni.WriteLines(lines + geralSemMarca(parts.geral) + parts.imp);
        } else if (user.cfgini == QLatin1String("T")) {
            Query q(&db);
            openUserSettings(q, apelido, filusu, codusu, modulo);
            const QString texto = q.IsEmpty() ? QString() : q.FieldByName(QStringLiteral("REGINI")).AsString();
            const LocalSplit parts = splitLocal(arquivoIni.ReadLines());
            if (texto.isEmpty())
                arquivoIni.WriteLines(geralSemMarca(parts.geral) + parts.imp);
            else
                arquivoIni.WriteLines(storedLines(texto) + geralSemMarca(parts.geral) + parts.imp);
        }
        arquivoIni.UpdateFile();
        return QString();
    } catch (const Exception &e) {
        return errorResult(e.Message());
    } catch (const std::exception &e) {
        return errorResult(QString::fromLocal8Bit(e.what()));
    }
}
