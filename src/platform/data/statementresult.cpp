#include "platform/data/statementresult.h"
#include "platform/data/pgoids.h"

#include <QDateTime>
#include <cmath>
#include <cstdlib>
#include <libpq-fe.h>

using namespace Qt::StringLiterals;

namespace {
using namespace pgoid;
constexpr int kVarHeader = 4;

QMetaType metaTypeOf(int oid)
{
    switch (oid) {
    case kOidBool: return QMetaType(QMetaType::Bool);
    case kOidInt8: return QMetaType(QMetaType::LongLong);
    case kOidInt2: case kOidInt4: case kOidVoid: case kOidRegproc: case kOidXid: case kOidCid:
        return QMetaType(QMetaType::Int);
    case kOidNumeric: case kOidFloat4: case kOidFloat8: return QMetaType(QMetaType::Double);
    case kOidAbstime: case kOidReltime: case kOidDate: return QMetaType(QMetaType::QDate);
    case kOidTime: case kOidTimetz: return QMetaType(QMetaType::QTime);
    case kOidTimestamp: case kOidTimestamptz: return QMetaType(QMetaType::QDateTime);
    case kOidBytea: return QMetaType(QMetaType::QByteArray);
    default: return QMetaType(QMetaType::QString);
    }
}
} // namespace

void StatementResult::Deleter::operator()(pg_result *r) const { PQclear(r); }

StatementResult::StatementResult(pg_result *result) : result_(result) {}
StatementResult::~StatementResult() = default;

bool StatementResult::ReturnsRows() const { return result_ && PQresultStatus(result_.get()) == PGRES_TUPLES_OK; }

int StatementResult::RowsAffected() const
{
    if (!result_)
        return -1;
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
    case kOidTimestamp: case kOidTimestamptz: break;
    case kOidNumeric:
        if (mod != -1)
            len = mod >> 16;
        break;
    case kOidBit: case kOidVarbit: len = mod; break;
    default:
        if (len == -1 && mod >= kVarHeader)
            len = mod - kVarHeader;
    }
    return len;
}

int StatementResult::RowCount() const { return ReturnsRows() ? PQntuples(result_.get()) : 0; }
bool StatementResult::IsNull(int row, int column) const { return PQgetisnull(result_.get(), row, column); }

QVariant StatementResult::Value(int row, int column) const
{
    const int oid = ColumnTypeOid(column);
    const QMetaType type = metaTypeOf(oid);
    if (PQgetisnull(result_.get(), row, column))
        return QVariant(type, nullptr);
    const char *val = PQgetvalue(result_.get(), row, column);
    const QByteArray raw = QByteArray::fromRawData(val, qstrlen(val));
    switch (type.id()) {
    case QMetaType::Bool:
        return QVariant(val[0] == 't');
    case QMetaType::QString:
        return QString::fromUtf8(raw);
    case QMetaType::LongLong:
        if (val[0] == '-')
            return raw.toLongLong();
        return raw.toULongLong();
    case QMetaType::Int:
        return std::atoi(val);
    case QMetaType::Double: {
        // numeric stays exact text, as the connections ask for high precision
        if (oid == kOidNumeric)
            return QString::fromLatin1(raw);
        bool ok = false;
        double d = raw.toDouble(&ok);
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
    case QMetaType::QDate:
        return QDate::fromString(QString::fromLatin1(raw), Qt::ISODate);
    case QMetaType::QTime:
        return QTime::fromString(QString::fromLatin1(raw), Qt::ISODate);
    case QMetaType::QDateTime:
        return QDateTime::fromString(QString::fromLatin1(raw), Qt::ISODate);
    case QMetaType::QByteArray: {
        size_t len = 0;
        unsigned char *data = PQunescapeBytea(reinterpret_cast<const unsigned char *>(val), &len);
        QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(len));
        PQfreemem(data);
        return bytes;
    }
    default:
        return QVariant();
    }
}
