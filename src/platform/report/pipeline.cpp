/*
 * Moves a report's cursor over a query or over rows in memory, and turns the values read there
 * into printed text. The query versions test for a missing or closed query before they move or
 * read a row, so a report over one runs no rows. FormatValue is the common end of the text path:
 * the base DisplayText feeds it the value just read, while the query version prefers the field's
 * own display text when no format is given.
 */
#include "platform/report/pipeline.h"

#include "platform/data/query.h"
#include "platform/exception.h"
#include "platform/sysutils.h"

#include <QDate>
#include <QDateTime>
#include <QMetaType>
#include <QString>
#include <QStringList>
#include <QTime>
#include <QVariant>

namespace report {

bool Pipeline::HasField(const QString &field) const
{
    return FieldNames().contains(field, Qt::CaseInsensitive);
}

QString Pipeline::DisplayText(const QString &field, const QString &displayFormat) const
{
    return FormatValue(Value(field), displayFormat);
}

// Judges by the type of the current row's value, so without a row the answer is no even for a
// number column; QueryPipeline overrides this to ask the field instead.
bool Pipeline::IsNumeric(const QString &field) const
{
    switch (Value(field).typeId()) {
    case QMetaType::Int: case QMetaType::UInt: case QMetaType::LongLong: case QMetaType::ULongLong:
    case QMetaType::Double: case QMetaType::Float: case QMetaType::Short: case QMetaType::UShort:
        return true;
    default:
        return false;
    }
}

namespace {

bool isDateLike(const QVariant &v)
{
    const int t = v.typeId();
    return t == QMetaType::QDate || t == QMetaType::QDateTime || t == QMetaType::QTime;
}

bool isNumber(const QVariant &v)
{
    switch (v.typeId()) {
    case QMetaType::Int: case QMetaType::UInt: case QMetaType::LongLong: case QMetaType::ULongLong:
    case QMetaType::Double: case QMetaType::Float: case QMetaType::Short: case QMetaType::UShort:
        return true;
    default:
        return false;
    }
}

// A date mask of the display formats ("dd/mm/yyyy hh:nn:ss", "mm" a month unless it follows
// an hour) as a Qt date-time format.
QString qtDateFormat(const QString &mask)
{
    // "dd/mm/yyyy hh:mm" becomes "dd/MM/yyyy hh:mm": the first run of m comes before an hour and
    // means months, the second follows hh and means minutes.
    QString out;
    bool afterHour = false;
    for (int i = 0; i < mask.size();) {
        const QChar c = mask.at(i).toLower();
        int n = 1;
        while (i + n < mask.size() && mask.at(i + n).toLower() == c)
            ++n;
        if (c == QLatin1Char('m')) {
            out += QString(n, afterHour ? QLatin1Char('m') : QLatin1Char('M'));
            // The flag is used up by one run of m, so in "hh:mm dd/mm" the last mm is a month
            // again.
            afterHour = false;
        } else if (c == QLatin1Char('n')) {
            out += QString(n, QLatin1Char('m'));
        } else if (c == QLatin1Char('h')) {
            out += QString(n, QLatin1Char('h'));
            afterHour = true;
        } else if (c == QLatin1Char('d') || c == QLatin1Char('y') || c == QLatin1Char('s')) {
            out += QString(n, c);
        } else if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            // A quoted literal is copied in single quotes, which is how Qt marks literal text;
            // without a closing quote it runs to the end of the mask.
            const int end = mask.indexOf(mask.at(i), i + 1);
            const QString lit = mask.mid(i + 1, (end < 0 ? mask.size() : end) - i - 1);
            out += QLatin1Char('\'') + lit + QLatin1Char('\'');
            i = end < 0 ? mask.size() : end + 1;
            continue;
        } else {
            // Any other letter is quoted, since Qt would read some of them (such as z or t) as
            // format codes of its own.
            if (c.isLetter())
                out += QLatin1Char('\'') + QString(n, mask.at(i)) + QLatin1Char('\'');
            else
                out += QString(n, mask.at(i));
        }
        i += n;
    }
    return out;
}

} // namespace

QString FormatValue(const QVariant &value, const QString &displayFormat)
{
    if (!value.isValid() || value.isNull() || IsZeroDate(value))
        return QString();
    if (isDateLike(value)) {
        const QString fmt = displayFormat.isEmpty() ? QString() : qtDateFormat(displayFormat);
        if (value.typeId() == QMetaType::QDate)
            return value.toDate().toString(fmt.isEmpty() ? FormatSettings().ShortDateFormat : fmt);
        if (value.typeId() == QMetaType::QTime)
            return value.toTime().toString(fmt.isEmpty() ? FormatSettings().LongTimeFormat : fmt);
        const QDateTime dt = value.toDateTime();
        if (!fmt.isEmpty())
            return dt.toString(fmt);
        // At midnight exactly, a date-time with no format prints as a date alone.
        if (dt.time() == QTime(0, 0))
            return dt.date().toString(FormatSettings().ShortDateFormat);
        return dt.toString(FormatSettings().ShortDateFormat + QLatin1Char(' ') + FormatSettings().LongTimeFormat);
    }
    if (!displayFormat.isEmpty()) {
        bool numeric = isNumber(value);
        if (!numeric && value.typeId() == QMetaType::QString) {
            bool ok = false;
            value.toString().toDouble(&ok);
            numeric = ok;
        }
        if (numeric)
            return FormatFloat(displayFormat, value);
    }
    if (value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Float) {
        // Fifteen significant digits hide binary rounding: 0.1 + 0.2 prints as 0.3, not
        // 0.30000000000000004.
        QString s = QString::number(value.toDouble(), 'g', 15);
        s.replace(QLatin1Char('.'), FormatSettings().DecimalSeparator);
        return s;
    }
    return value.toString();
}

QStringList QueryPipeline::FieldNames() const
{
    // Empty while closed, which makes FieldsKnown false and puts field checks off until the query
    // is open.
    if (!query_ || !query_->Active())
        return {};
    return query_->FieldNames();
}

void QueryPipeline::First()
{
    if (query_ && query_->Active())
        query_->First();
}

void QueryPipeline::Next()
{
    if (query_ && query_->Active())
        query_->Next();
}

bool QueryPipeline::Eof() const
{
    return !query_ || !query_->Active() || query_->Eof();
}

int QueryPipeline::Position() const
{
    // -1 on an empty query or past the last row; SetPosition ignores it, so handing such a
    // position back leaves the cursor where it is.
    return query_ && query_->Active() && !query_->IsEmpty() && !query_->Eof() ? query_->RecNo() : -1;
}

void QueryPipeline::SetPosition(int position)
{
    if (query_ && query_->Active() && position > 0)
        query_->SetRecNo(position);
}

int QueryPipeline::RecordCount() const
{
    return query_ && query_->Active() ? query_->RecordCount() : 0;
}

QVariant QueryPipeline::Value(const QString &field) const
{
    if (!query_ || !query_->Active() || query_->IsEmpty())
        return QVariant();
    Field *f = query_->FindField(field);
    if (!f)
        throw Exception(QStringLiteral("Campo \"%1\" não existe no pipeline \"%2\".").arg(field, Name()));
    return f->Value();
}

QString QueryPipeline::DisplayText(const QString &field, const QString &displayFormat) const
{
    if (!query_ || !query_->Active() || query_->IsEmpty())
        return QString();
    Field *f = query_->FindField(field);
    if (!f)
        throw Exception(QStringLiteral("Campo \"%1\" não existe no pipeline \"%2\".").arg(field, Name()));
    if (displayFormat.isEmpty() && !IsZeroDate(f->Value()))
        return f->DisplayText();
    return FormatValue(f->Value(), displayFormat);
}

bool QueryPipeline::IsNumeric(const QString &field) const
{
    Field *f = query_ ? query_->FindField(field) : nullptr;
    return f && f->IsNumeric();
}

QVariant MemoryPipeline::Value(const QString &field) const
{
    // The name is looked up before the row, so an unknown field throws even past the end. A row
    // with fewer values than there are columns reads as null in the missing ones.
    int i = -1;
    for (int k = 0; k < fields_.size() && i < 0; ++k)
        if (fields_.at(k).compare(field, Qt::CaseInsensitive) == 0)
            i = k;
    if (i < 0)
        throw Exception(QStringLiteral("Campo \"%1\" não existe no pipeline \"%2\".").arg(field, Name()));
    if (Eof())
        return QVariant();
    const QVariantList &row = rows_.at(cursor_);
    return i < row.size() ? row.at(i) : QVariant();
}

} // namespace report
