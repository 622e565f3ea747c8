/*
 * Walks an archive from its first byte to its last, checks the fixed fields and rebuilds the data
 * of its entries. Reader turns bytes into little-endian numbers and moves the position that error
 * messages report; it does no bounds checks, so has() must come before the reads. Method 1 data
 * goes through decodePredictor, method 0 data is taken as stored, and ReferenceCrc32 then judges
 * the result. The first failed check ends the decoding with ok still false.
 */
#include "ucompact_decoder.h"

#include <vector>
#include <QByteArray>
#include <QString>

namespace {
struct Reader {
    const QByteArray &bytes;
    qint64 pos = 0;

    bool has(qint64 n) const { return pos + n <= bytes.size(); }
    std::uint8_t u8() { return std::uint8_t(bytes[pos++]); }
    std::uint32_t u16() { std::uint32_t v = u8(); return v | (std::uint32_t(u8()) << 8); }
    std::uint32_t u32() { std::uint32_t v = u16(); return v | (u16() << 16); }
};

bool decodePredictor(const QByteArray &stored, std::uint32_t size, QByteArray &out, QString &error)
{
    std::vector<std::uint8_t> table(32768, 0x20);
    std::uint8_t p1 = 0, p2 = 0;
    qint64 in = 0;
    out.clear();
    out.reserve(size);
    while (std::uint32_t(out.size()) < size) {
        if (in >= stored.size()) {
            error = QStringLiteral("dados truncados (flag)");
            return false;
        }
        const std::uint8_t flags = std::uint8_t(stored[in++]);
        for (int k = 0; k < 8 && std::uint32_t(out.size()) < size; ++k) {
            // p2 is shifted by 7, so its low bit overlaps the high bit of p1 and the largest index
            // is 32767, the last slot of the table.
            const unsigned index = (unsigned(p2) << 7) ^ p1;
            std::uint8_t c;
            if (flags & (1u << k)) {
                // A set bit means the table already holds the byte, so nothing is stored for it
                // and the slot needs no update. As the table starts filled with blanks, eight
                // blanks are restored from the flag byte FF alone.
                c = table[index];
            } else {
                if (in >= stored.size()) {
                    error = QStringLiteral("dados truncados (literal)");
                    return false;
                }
                c = std::uint8_t(stored[in++]);
                table[index] = c;
            }
            out.append(char(c));
            p2 = p1;
            p1 = c;
        }
    }
    if (in != stored.size()) {
        error = QStringLiteral("sobram %1 bytes nos dados").arg(stored.size() - in);
        return false;
    }
    return true;
}
} // namespace

std::uint32_t ReferenceCrc32(const QByteArray &bytes)
{
    std::uint32_t crc = 0xFFFFFFFFu;
    for (char ch : bytes) {
        crc ^= std::uint8_t(ch);
        // The subtraction gives a mask of all ones when the low bit is 1 and zero otherwise, which
        // applies the polynomial without a branch.
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

DecodedArchive DecodeArchive(const QByteArray &archive)
{
    DecodedArchive result;
    Reader r{archive};
    auto fail = [&](const QString &why) {
        result.error = QStringLiteral("byte %1: %2").arg(r.pos).arg(why);
        return result;
    };
    if (!r.has(6) || r.u32() != 0xFF44444Eu || r.u16() != 0)
        return fail(QStringLiteral("cabeçalho do arquivo"));
    while (r.pos < archive.size()) {
        DecodedEntry e;
        // The 32 bytes run up to the name length inclusive: 9 checked below, 1 for the method, 20
        // for five numbers and 2 for the length.
        if (!r.has(32))
            return fail(QStringLiteral("cabeçalho da entrada truncado"));
        if (r.u32() != 0x4C46AAFFu || r.u16() != 0 || r.u16() != 0 || r.u8() != 119)
            return fail(QStringLiteral("assinatura da entrada"));
        e.method = r.u8();
        e.storedSize = r.u32();
        e.sourceSize = r.u32();
        e.dateTime = r.u32();
        e.fileCount = r.u32();
        e.crc = r.u32();
        const std::uint32_t l = r.u16();
        // l counts the terminating zero, so 0 is invalid; 19 is the size of the fixed fields after
        // the name.
        if (l == 0 || !r.has(qint64(l) + 19))
            return fail(QStringLiteral("nome"));
        e.name = archive.mid(r.pos, l - 1);
        r.pos += l - 1;
        if (r.u8() != 0 || e.name.contains('\0'))
            return fail(QStringLiteral("terminador do nome"));
        // The length is given because the literal holds zeros, and the literal is split so that
        // the hex escapes do not swallow the digits after them.
        if (archive.mid(r.pos, 19) != QByteArray("\x0B" "5830172946\0" "\x04" "002\0\0\0", 19))
            return fail(QStringLiteral("campos fixos após o nome"));
        r.pos += 19;
        if (!r.has(e.storedSize))
            return fail(QStringLiteral("dados truncados"));
        const QByteArray stored = archive.mid(r.pos, e.storedSize);
        r.pos += e.storedSize;
        QString error;
        if (e.method == 1) {
            if (!decodePredictor(stored, e.sourceSize, e.data, error))
                return fail(error);
        } else if (e.method == 0) {
            if (e.storedSize != e.sourceSize)
                return fail(QStringLiteral("tamanhos do método 0"));
            e.data = stored;
        } else {
            return fail(QStringLiteral("método %1").arg(e.method));
        }
        if (ReferenceCrc32(e.data) != e.crc)
            return fail(QStringLiteral("CRC"));
        result.entries.push_back(std::move(e));
    }
    result.ok = true;
    return result;
}
