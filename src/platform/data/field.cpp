#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/exception.h"
#include "platform/sysutils.h"

#include <QDate>
#include <QDateTime>
#include <QMetaType>
#include <QScopeGuard>
#include <QString>
#include <QTime>
#include <QVariant>

#include <cfloat>
#include <cmath>

using namespace Qt::StringLiterals;

Field::Field(Query *owner, int index, const QString &name, FieldType type, int size, bool calculated)
    : owner_(owner), index_(index), name_(name), type_(type), size_(size), calculated_(calculated)
{
}

QVariant Field::Value() const { return owner_->fieldValue(index_); }
void Field::SetValue(const QVariant &value)
{
    checkRange(value);
    owner_->setFieldValue(index_, value);
}

void Field::SetValueOverReadOnly(const QVariant &value)
{
    const bool readOnly = readOnly_;
    readOnly_ = false;
    const auto restore = qScopeGuard([this, readOnly] { readOnly_ = readOnly; });
    SetValue(value);
}

void Field::checkRange(const QVariant &value) const
{
    if (!IsNumeric() || (minValue_ == 0 && maxValue_ == 0) || !value.isValid() || value.isNull())
        return;
    bool ok = true;
    const double number = value.typeId() == QMetaType::QString
                              ? value.toString().trimmed().replace(u',', u'.').toDouble(&ok)
                              : value.toDouble(&ok);
    if (!ok)
        return;   // not a number: the server refuses it
    // A bound computed in binary may lie an ulp off the decimal it stands for.
    const auto beyond = [](double v, double bound) {
        return std::fabs(v - bound) > std::fabs(bound) * 4 * DBL_EPSILON;
    };
    if ((number > maxValue_ && beyond(number, maxValue_)) || (number < minValue_ && beyond(number, minValue_)))
        throw EDatabaseError(Format(u"%g is not a valid value for field '%s'. The allowed range is %g to %g."_s,
                                    {number, DisplayLabel(), minValue_, maxValue_}));
}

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
        return dt.time() == QTime(0, 0) ? dt.toString(u"dd/MM/yyyy"_s)
                                        : dt.toString(u"dd/MM/yyyy HH:mm:ss"_s);
    }
    case QMetaType::QDate:
        return v.toDate().toString(u"dd/MM/yyyy"_s);
    case QMetaType::Bool:
        return v.toBool() ? u"True"_s : u"False"_s;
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
        return v.toString().trimmed().replace(u',', u'.').toDouble();
    return v.toDouble();
}

bool Field::AsBoolean() const
{
    const QVariant v = Value();
    if (v.typeId() == QMetaType::QString) {
        const QString s = v.toString().trimmed().toUpper();
        return s == "T"_L1 || s == "TRUE"_L1 || s == "S"_L1 || s == "1"_L1;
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

QString Field::DisplayText(const QVariant &value) const
{
    if (!value.isValid() || value.isNull())
        return QString();
    const FormatSettingsData &fs = FormatSettings();
    switch (type_) {
    case FieldType::Date:
        return value.toDate().toString(fs.ShortDateFormat);
    case FieldType::DateTime: {
        const QDateTime dt = value.toDateTime();
        if (dt.time() == QTime(0, 0))
            return dt.date().toString(fs.ShortDateFormat);
        return dt.toString(fs.ShortDateFormat + u' ' + fs.LongTimeFormat);
    }
    case FieldType::Float:
    case FieldType::BCD:
    case FieldType::SmallInt:
    case FieldType::Integer:
    case FieldType::LargeInt:
        if (!displayFormat_.isEmpty())
            return FormatFloat(displayFormat_, value);
        if (type_ == FieldType::Float || type_ == FieldType::BCD)
            return value.toString().replace(u'.', fs.DecimalSeparator);
        return value.toString();
    case FieldType::String:
    case FieldType::FixedChar:
        return editMask_.isEmpty() ? value.toString() : FormatMaskText(editMask_, value.toString());
    default:
        return value.toString();
    }
}
