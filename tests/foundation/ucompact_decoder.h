// A reader of the ".cpt" archives, written from the format alone, so the writer's output is
// proven by restoring every file and not only by comparing bytes.
#pragma once
#include <QByteArray>
#include <QString>
#include <cstdint>
#include <vector>

struct DecodedEntry {
    std::uint8_t method = 0;
    std::uint32_t storedSize = 0;
    std::uint32_t sourceSize = 0;
    std::uint32_t dateTime = 0;
    std::uint32_t fileCount = 0;
    std::uint32_t crc = 0;
    QByteArray name;   // without its terminating zero
    QByteArray data;   // the restored file
};

struct DecodedArchive {
    bool ok = false;
    QString error;     // why the archive is not well formed
    std::vector<DecodedEntry> entries;
};

// Checks every fixed field, restores each entry (method 1 or 0), checks that the stored size
// is consumed exactly and that the CRC-32 of the restored bytes is the header's.
DecodedArchive DecodeArchive(const QByteArray &archive);

// The reflected CRC-32 of ZIP and zlib, computed bit by bit.
std::uint32_t ReferenceCrc32(const QByteArray &bytes);
