#include "platform/data/field.h"
#include "platform/data/query.h"

Field::Field(Query *owner, int index, const QString &name, FieldType type, int size, bool calculated)
    : owner_(owner), index_(index), name_(name), type_(type), size_(size), calculated_(calculated)
{
}

QVariant Field::Value() const { return owner_->fieldValue(index_); }
void Field::SetValue(const QVariant &value) { owner_->setFieldValue(index_, value); }
QVariant Field::OldValue() const { return owner_->fieldOldValue(index_); }
QVariant Field::NewValue() const { return owner_->fieldNewValue(index_); }

bool Field::NewValueAssigned() const
{
    const Query::Row *r = owner_->activeRow();
    return r && index_ < r->touched.size() && r->touched.testBit(index_);
}

bool Field::IsNull() const
{
    const QVariant v = Value();
    return !v.isValid() || v.isNull();
}

bool Field::IsNumeric() const
{
    switch (type_) {
    case FieldType::SmallInt: case FieldType::Integer: case FieldType::LargeInt:
    case FieldType::Float: case FieldType::BCD:
        return true;
    default:
        return false;
    }
}

QString Field::AsString() const
{
    const QVariant v = Value();
    if (!v.isValid() || v.isNull())
        return QString();
    switch (v.typeId()) {
    case QMetaType::QDateTime: {
        const QDateTime dt = v.toDateTime();
        return dt.time() == QTime(0, 0) ? dt.toString(QStringLiteral("dd/MM/yyyy"))
                                        : dt.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
    }
    case QMetaType::QDate:
        return v.toDate().toString(QStringLiteral("dd/MM/yyyy"));
    case QMetaType::Bool:
        return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case QMetaType::Double:
        return QString::number(v.toDouble(), 'g', 15);
    default:
        return v.toString();
    }
}

int Field::AsInteger() const
{
    const QVariant v = Value();
    if (v.typeId() == QMetaType::QString) {
        const QString s = v.toString().trimmed();
        bool ok = false;
        const int i = s.toInt(&ok);
        return ok ? i : int(s.toDouble());
    }
    return v.toInt();
}

qint64 Field::AsLargeInt() const
{
    const QVariant v = Value();
    if (v.typeId() == QMetaType::QString) {
        const QString s = v.toString().trimmed();
        bool ok = false;
        const qint64 i = s.toLongLong(&ok);
        return ok ? i : qint64(s.toDouble());
    }
    return v.toLongLong();
}

double Field::AsFloat() const
{
    const QVariant v = Value();
    if (v.typeId() == QMetaType::QString)
        return v.toString().trimmed().replace(QLatin1Char(','), QLatin1Char('.')).toDouble();
    return v.toDouble();
}

bool Field::AsBoolean() const
{
    const QVariant v = Value();
    if (v.typeId() == QMetaType::QString) {
        const QString s = v.toString().trimmed().toUpper();
        return s == QLatin1String("T") || s == QLatin1String("TRUE") || s == QLatin1String("S")
               || s == QLatin1String("1");
    }
    return v.toBool();
}

QDateTime Field::AsDateTime() const
{
    const QVariant v = Value();
    if (v.typeId() == QMetaType::QDate)
        return QDateTime(v.toDate(), QTime(0, 0));
    return v.toDateTime();
}

QDate Field::AsDate() const { return AsDateTime().date(); }
