// MD5 digests (RFC 1321) of texts and byte buffers, and their upper-case hexadecimal form,
// in which password digests are stored and compared.
#pragma once
#include <QByteArray>
#include <QString>
#include <array>
#include <cstddef>

using TMD5Digest = std::array<unsigned char, 16>;

// The digest of count bytes at data.
TMD5Digest MD5Buffer(const void *data, std::size_t count);

// The digest of the text's bytes in the single-byte code page (one byte per character, no
// terminator, no trimming), so digests of accented passwords match the stored ones.
TMD5Digest MD5Texto(const QString &texto);

// 32 characters: each byte of the digest, in order, as two upper-case hexadecimal digits.
QString DigestParaHex(const TMD5Digest &digest);

// The text in the single-byte code page of the stored data (Windows-1252: Latin-1 plus the
// printable characters of 0x80..0x9F); a character the code page lacks becomes '?'.
QByteArray SingleByteText(const QString &text);
