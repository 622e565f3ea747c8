// Feeds arbitrary settings files to IniFile and writes one key into each: any crash, a file
// that does not read back as it read before a rewrite, a written key that does not read back,
// any other key that changes, a section lost, or a refused write that touched the file is a
// failure.
//
// Input: the first byte splits the rest into the file's bytes and the write, whose text is
// "section\x01key\x01value" (UTF-8).
#include "foundation/ljufnger_ini.h"
#include "platform/exception.h"

#include <QFile>
#include <QHash>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

[[noreturn]] void failure(const char *why)
{
    std::fprintf(stderr, "fuzz_ini: %s\n", why);
    std::abort();
}

QByteArray readFile(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        failure("file not readable");
    return f.readAll();
}

void writeFile(const QString &path, const QByteArray &content)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(content) != content.size())
        std::abort();
}

QString norm(const QString &name) { return name.trimmed().toUpper(); }

// Every key of the first occurrence of every section, as ReadString reads it.
QHash<QString, QString> values(const IniFile &ini)
{
    QHash<QString, QString> out;
    for (const QString &section : ini.ReadSections()) {
        for (const QString &key : ini.ReadSection(section)) {
            const QString id = norm(section) + QChar(1) + norm(key);
            if (!out.contains(id))
                out.insert(id, ini.ReadString(section, key, QStringLiteral("\x02")));
        }
    }
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    static QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("fuzz.INI"));
    const QByteArray input(reinterpret_cast<const char *>(data), qsizetype(size));
    QByteArray file, write;
    if (!input.isEmpty()) {
        const QByteArray rest = input.mid(1);
        const qsizetype cut = rest.isEmpty() ? 0 : qsizetype(std::uint8_t(input[0])) * rest.size() / 255;
        file = rest.left(cut);
        write = rest.mid(cut);
    }
    const QStringList parts = QString::fromUtf8(write).split(QChar(1));
    const QString section = parts.value(0), key = parts.value(1), value = parts.value(2);

    // Read, rewritten as read, read again: the same lines.
    writeFile(path, file);
    IniFile ini(path);
    const QStringList lines = ini.ReadLines();
    ini.WriteLines(lines);
    if (ini.ReadLines() != lines)
        failure("lines differ after a rewrite");

    writeFile(path, file);
    const QHash<QString, QString> before = values(ini);
    const QStringList sections = ini.ReadSections();
    bool sectionExisted = false;
    for (const QString &s : sections)
        sectionExisted = sectionExisted || norm(s) == norm(section);
    try {
        ini.WriteString(section, key, value);
    } catch (const Exception &) {
        if (readFile(path) != file)
            failure("a refused write changed the file");
        return 0;
    }
    if (ini.ReadString(section, key, QStringLiteral("\x02")) != value.trimmed())
        failure("written value does not read back");
    QHash<QString, QString> after = values(ini);
    after.remove(norm(section) + QChar(1) + norm(key));
    QHash<QString, QString> expected = before;
    expected.remove(norm(section) + QChar(1) + norm(key));
    if (after != expected)
        failure("another key changed");
    QStringList expectedSections = sections;
    if (!sectionExisted)
        expectedSections << section.trimmed();
    if (ini.ReadSections() != expectedSections)
        failure("sections changed");
    return 0;
}
