/*
 * Holds one libpq result and gives out its cells as Qt values. A column's type oid goes through
 * metaTypeOf, whose answer describes the column, types a NULL cell and picks the conversion
 * FromText makes of the text. Numeric is the exception: its column is described as double but its
 * value comes out as a string. Row and column numbers go to libpq as given, so callers keep them
 * within RowCount and ColumnCount.
 */
#include "platform/data/statementresult.h"
#include "platform/data/pgoids.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QMetaType>
#include <QString>
#include <QTime>
#include <QVariant>
#include <cmath>
#include <cstdlib>
#include <libpq-fe.h>

using namespace Qt::StringLiterals;

namespace {
// PostgreSQL adds 4 to the length or precision it packs in a type modifier: varchar(20) arrives as
// 24.
constexpr int kVarHeader = 4;

QMetaType metaTypeOf(int oid)
{
    switch (oid) {
    case pgoid::kOidBool: return QMetaType::fromType<bool>();
    case pgoid::kOidInt8: return QMetaType::fromType<qlonglong>();
    case pgoid::kOidInt2: case pgoid::kOidInt4: case pgoid::kOidVoid: case pgoid::kOidRegproc: case pgoid::kOidXid: case pgoid::kOidCid:
        return QMetaType::fromType<int>();
    case pgoid::kOidNumeric: case pgoid::kOidFloat4: case pgoid::kOidFloat8: return QMetaType::fromType<double>();
    case pgoid::kOidAbstime: case pgoid::kOidReltime: case pgoid::kOidDate: return QMetaType::fromType<QDate>();
    case pgoid::kOidTime: case pgoid::kOidTimetz: return QMetaType::fromType<QTime>();
    case pgoid::kOidTimestamp: case pgoid::kOidTimestamptz: return QMetaType::fromType<QDateTime>();
    case pgoid::kOidBytea: return QMetaType::fromType<QByteArray>();
    default: return QMetaType::fromType<QString>();
    }
}

// The number written by `count` digits at `text` (-1 when one is not a digit).
int digits(const char *text, int count)
{
    int n = 0;
    for (int i = 0; i < count; ++i) {
        if (text[i] < '0' || text[i] > '9')
            return -1;
        n = n * 10 + (text[i] - '0');
    }
    return n;
}

// The date of the server's plain "YYYY-MM-DD" text; an invalid date for any other text.
QDate plainDate(const char *text, size_t length)
{
    // The length is tested first, so the positions read stay inside the text; in "2024-03-09" the
    // digits start at 0, 5 and 8.
    if (length != 10 || text[4] != '-' || text[7] != '-')
        return {};
    const int y = digits(text, 4), m = digits(text + 5, 2), d = digits(text + 8, 2);
    // A year below 1 covers both 0000 and the -1 of a bad digit; a month 13 passes this test, but
    // the QDate made of it is invalid.
    return y < 1 || m < 0 || d < 0 ? QDate() : QDate(y, m, d);
}

// The time of the server's plain "HH:MM:SS" text; an invalid time for any other text.
QTime plainTime(const char *text, size_t length)
{
    if (length != 8 || text[2] != ':' || text[5] != ':')
        return {};
    const int h = digits(text, 2), m = digits(text + 3, 2), s = digits(text + 6, 2);
    // 24:00:00 passes this test, but QTime(24, 0, 0) is invalid, so FromText goes on to the ISO
    // reading.
    return h < 0 || m < 0 || s < 0 ? QTime() : QTime(h, m, s);
}
} // namespace

void StatementResult::Deleter::operator()(pg_result *r) const { PQclear(r); }

StatementResult::StatementResult(pg_result *result) : result_(result) {}
StatementResult::~StatementResult() = default;

// A SELECT that finds no rows still has this status; a plain UPDATE does not.
bool StatementResult::ReturnsRows() const { return result_ && PQresultStatus(result_.get()) == PGRES_TUPLES_OK; }

int StatementResult::RowsAffected() const
{
    if (!result_)
        return -1;
    // PQcmdTuples gives "3" for "INSERT 0 3" and an empty text for a command without a count,
    // which atoi reads as 0.
    return std::atoi(PQcmdTuples(result_.get()));
}

QString StatementResult::CommandTag() const
{
    return result_ ? QString::fromUtf8(PQcmdStatus(result_.get())) : QString();
}

int StatementResult::ColumnCount() const { return result_ ? PQnfields(result_.get()) : 0; }
QString StatementResult::ColumnName(int column) const { return QString::fromUtf8(PQfname(result_.get(), column)); }
int StatementResult::ColumnTypeOid(int column) const { return int(PQftype(result_.get(), column)); }
QMetaType StatementResult::ColumnMetaType(int column) const { return metaTypeOf(ColumnTypeOid(column)); }

int StatementResult::ColumnLength(int column) const
{
    const int oid = ColumnTypeOid(column);
    int len = PQfsize(result_.get(), column);
    const int mod = PQfmod(result_.get(), column);
    switch (oid) {
    case pgoid::kOidTimestamp: case pgoid::kOidTimestamptz: break;
    case pgoid::kOidNumeric:
        // numeric(10,2) arrives as ((10 << 16) | 2) + 4 = 655366; the shift gives 10, as the added
        // 4 stays in the low half.
        if (mod != -1)
            len = mod >> 16;
        break;
    // The modifier of the bit types is the length itself, with no 4 added; it is -1 when none was
    // declared.
    case pgoid::kOidBit: case pgoid::kOidVarbit: len = mod; break;
    default:
        // varchar(20) has size -1 and modifier 24, which gives 20; text has modifier -1 and keeps
        // -1.
        if (len == -1 && mod >= kVarHeader)
            len = mod - kVarHeader;
    }
    return len;
}

int StatementResult::ColumnScale(int column) const
{
    if (ColumnTypeOid(column) != pgoid::kOidNumeric)
        return -1;
    const int mod = PQfmod(result_.get(), column);
    // For numeric(10,2), 655366 - 4 = 655362, whose low 16 bits are 2.
    return mod < kVarHeader ? -1 : (mod - kVarHeader) & 0xffff;
}

int StatementResult::RowCount() const { return ReturnsRows() ? PQntuples(result_.get()) : 0; }
bool StatementResult::IsNull(int row, int column) const { return PQgetisnull(result_.get(), row, column); }

const char *StatementResult::Text(int row, int column) const { return PQgetvalue(result_.get(), row, column); }
int StatementResult::TextLength(int row, int column) const { return PQgetlength(result_.get(), row, column); }

QVariant StatementResult::Value(int row, int column) const
{
    const int oid = ColumnTypeOid(column);
    // libpq gives an empty text for NULL, so NULL is told apart first; the variant is null but
    // keeps the column's type.
    if (PQgetisnull(result_.get(), row, column))
        return QVariant(metaTypeOf(oid), nullptr);
    return FromText(oid, PQgetvalue(result_.get(), row, column), PQgetlength(result_.get(), row, column));
}

QVariant StatementResult::FromText(int oid, const char *val, int length)
{
    const QMetaType type = metaTypeOf(oid);
    // No copy is made here: raw reads the caller's bytes, so what is returned below must own its
    // data.
    const QByteArray raw = QByteArray::fromRawData(val, length);
    switch (type.id()) {
    case QMetaType::Bool:
        return QVariant(val[0] == 't');
    case QMetaType::QString:
        return QString::fromUtf8(raw);
    case QMetaType::LongLong:
        // toULongLong refuses a minus sign, so negatives take the signed reading; the others come
        // out as unsigned variants.
        if (val[0] == '-')
            return raw.toLongLong();
        return raw.toULongLong();
    case QMetaType::Int:
        return std::atoi(val);
    case QMetaType::Double: {
        // numeric stays exact text, as the connections ask for high precision
        if (oid == pgoid::kOidNumeric)
            return QString::fromLatin1(raw);
        bool ok = false;
        double d = raw.toDouble(&ok);
        // The words for NaN and the infinities are matched whatever their case; any other text
        // that is no number gives an invalid variant.
        if (!ok) {
            if (qstricmp(val, "NaN") == 0)
                d = std::nan("");
            else if (qstricmp(val, "Infinity") == 0)
                d = HUGE_VAL;
            else if (qstricmp(val, "-Infinity") == 0)
                d = -HUGE_VAL;
            else
                return QVariant();
        }
        return d;
    }
    // The server's plain texts are read directly; any other (a fraction of a second, an
    // offset, a year beyond 9999 or before Christ, 24:00) goes to Qt's ISO reading.
    case QMetaType::QDate:
        if (const QDate d = plainDate(val, size_t(raw.size())); d.isValid())
            return d;
        return QDate::fromString(QString::fromLatin1(raw), Qt::ISODate);
    case QMetaType::QTime:
        return QTime::fromString(QString::fromLatin1(raw), Qt::ISODate);
    case QMetaType::QDateTime:
        // A timestamptz carries an offset, so it is left to the ISO reading. The 19 is 10 for the
        // date, 1 for the space and 8 for the time, which starts at 11.
        if (oid == pgoid::kOidTimestamp && raw.size() == 19 && val[10] == ' ') {
            const QDate d = plainDate(val, 10);
            const QTime t = plainTime(val + 11, 8);
            if (d.isValid() && t.isValid())
                return QDateTime(d, t);
        }
        return QDateTime::fromString(QString::fromLatin1(raw), Qt::ISODate);
    case QMetaType::QByteArray: {
        size_t len = 0;
        // PQunescapeBytea allocates its own buffer, so the bytes are copied into the array before
        // PQfreemem releases it. It reads up to the NUL, not to length.
        unsigned char *data = PQunescapeBytea(reinterpret_cast<const unsigned char *>(val), &len);
        QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(len));
        PQfreemem(data);
        return bytes;
    }
    default:
        return QVariant();
    }
}
