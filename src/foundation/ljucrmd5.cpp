/*
 * Computes MD5 digests through OpenSSL and writes them as hexadecimal text. A text is first
 * reduced to one byte per character by SingleByteText, since the digest depends on the exact
 * bytes.
 */
#include "foundation/ljucrmd5.h"
#include "platform/exception.h"

#include <openssl/evp.h>
#include <QByteArray>
#include <QString>

namespace {
// Characters of Windows-1252 at 0x80..0x9F (0 where the code page has none).
constexpr char16_t kCp1252High[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
    0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

char toCp1252(char16_t c)
{
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
        return char(c);
    for (int i = 0; i < 32; ++i)
        if (kCp1252High[i] != 0 && kCp1252High[i] == c)
            return char(0x80 + i);
    return '?';
}
} // namespace

QByteArray SingleByteText(const QString &text)
{
    QByteArray bytes;
    bytes.reserve(text.size());
    for (QChar c : text)
        bytes.append(toCp1252(c.unicode()));
    return bytes;
}

TMD5Digest MD5Buffer(const void *data, std::size_t count)
{
    TMD5Digest digest{};
    unsigned int length = 0;
    static const unsigned char empty = 0;
    // A null pointer is replaced by a valid address, which suits only a count of 0.
    if (EVP_Digest(data ? data : &empty, count, digest.data(), &length, EVP_md5(), nullptr) != 1
        || length != digest.size())
        throw Exception(QStringLiteral("Falha ao calcular o resumo MD5."));
    return digest;
}

TMD5Digest MD5Texto(const QString &texto)
{
    const QByteArray bytes = SingleByteText(texto);
    return MD5Buffer(bytes.constData(), std::size_t(bytes.size()));
}

QString DigestParaHex(const TMD5Digest &digest)
{
    static const char digits[] = "0123456789ABCDEF";
    QString hex;
    hex.reserve(32);
    for (unsigned char b : digest) {
        // High half first: 0x3F becomes "3F".
        hex.append(QLatin1Char(digits[b >> 4]));
        hex.append(QLatin1Char(digits[b & 0x0F]));
    }
    return hex;
}
