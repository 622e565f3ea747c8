/*
 * Turns texts typed the Brazilian way into values a column can hold, and turns held values back
 * into numbers, dates and display text. Typed text enters through TextValue, where readNumber or
 * readDate parses it and the field's limits are checked; SetTypedText then hands the result to
 * SetValue. A Field stores no value itself: reads and writes go to the owning Query by column
 * index, so what comes back depends on the row the query is on. Limits are checked before the
 * write, so a text or number refused here leaves the row untouched.
 */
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

#include <QRegularExpression>

#include <cfloat>
#include <algorithm>
#include <cmath>
#include <limits>

using namespace Qt::StringLiterals;

// ---------------------------------------------------------------- refusals

namespace {

// A bound as a refusal says it: a whole number with all its digits, else as Format's %g.
QString boundText(double bound)
{
    // The size test comes before the cast, since casting a double beyond qint64 is undefined.
    // 2147483647 comes out with all its digits, where %g would give 2.14748e+09; 0.5 and
    // infinities go to Format.
    if (std::isfinite(bound) && std::floor(bound) == bound && std::fabs(bound) < 1e15)
        return QString::number(qint64(bound));
    return Format(u"%g"_s, {bound});
}

// A double as a whole number towards zero, the type's nearest end beyond its range, 0 for NaN.
qint64 saturated(double value)
{
    // NaN compares false with everything, so it would slip past both range tests below and reach
    // the cast, whose result is then undefined.
    if (std::isnan(value))
        return 0;
    // The largest qint64, 2^63 - 1, has no exact double; the nearest one is 2^63 itself. Testing
    // with >= against 2^63 therefore catches the first double that no longer fits.
    if (value >= 9223372036854775808.0)   // 2^63
        return std::numeric_limits<qint64>::max();
    if (value <= -9223372036854775808.0)
        return std::numeric_limits<qint64>::min();
    return qint64(value);
}

} // namespace

// The base gets an empty message because the real one is built in the body from the members. text_
// keeps the text as given; only the local copy is trimmed and shortened for the message.
EFieldValueError::EFieldValueError(Rule rule, const QString &fieldName, const QString &title, const QString &text,
                                   double minValue, double maxValue, int limit)
    : EDatabaseError(QString()), rule_(rule), fieldName_(fieldName), title_(title.isEmpty() ? fieldName : title),
      text_(text), min_(minValue), max_(maxValue), limit_(limit)
{
    // the text as typed, on one line and not too long to read in a message box
    QString typed = text_.trimmed();
    typed.replace(u'\r', u' ').replace(u'\n', u' ').replace(u'\t', u' ');
    // 37 characters plus the three dots keep the quoted text within 40.
    if (typed.size() > 40)
        typed = typed.left(37) + u"..."_s;
    const QString quoted = u'"' + typed + u'"';
    const QString field = u'"' + title_ + u'"';
    QString message;
    // Each rule reads only its own extras: Decimals and IntegerDigits use limit_, OutOfRange uses
    // min_ and max_. The other rules ignore them, which is why callers may leave them at 0.
    switch (rule_) {
    case Rule::NotNumber:
        message = quoted + u" não é um número válido para "_s + field
                  + u". Informe o número com a vírgula antes dos decimais, como 1234,56."_s;
        break;
    case Rule::NotWholeNumber:
        message = quoted + u" não é um número válido para "_s + field + u". Informe um número inteiro, como 30."_s;
        break;
    case Rule::NotInteger:
        message = quoted + u" não é válido para "_s + field + u": o campo aceita só números inteiros."_s;
        break;
    case Rule::Decimals:
        message = quoted + u" tem mais casas decimais do que "_s + field + u" aceita (até "_s
                  + QString::number(limit_) + u")."_s;
        break;
    case Rule::IntegerDigits:
        message = quoted + u" tem mais dígitos antes da vírgula do que "_s + field + u" aceita (até "_s
                  + QString::number(limit_) + u")."_s;
        break;
    case Rule::OutOfRange:
        message = Format(u"%s não é um valor válido para o campo %s. O intervalo válido é de %s até %s."_s,
                         {typed, field, boundText(min_), boundText(max_)});
        break;
    case Rule::NotDate:
        message = quoted + u" não é uma data válida para "_s + field + u". Informe a data como dd/mm/aaaa."_s;
        break;
    case Rule::OneLine:
        message = field + u" aceita uma linha só: o texto tem uma quebra de linha ou uma tabulação."_s;
        break;
    }
    SetMessage(message);
}

// The title is woven into the finished message, so a new error is built from the same parts
// instead of editing the text. A blank title keeps the present one.
EFieldValueError EFieldValueError::Titled(const QString &title) const
{
    return EFieldValueError(rule_, fieldName_, title.trimmed().isEmpty() ? title_ : title.trimmed(), text_, min_, max_,
                            limit_);
}

namespace {

// A number typed the Brazilian way as text with a decimal point ("-1234.5"), its digits before
// and after the separator counted; false when the text is no number.
bool readNumber(const QString &typed, QString &number, int &integerDigits, int &decimals)
{
    QString t = typed.trimmed();
    QString sign;
    if (t.startsWith(u'-') || t.startsWith(u'+')) {
        // A plus sign is accepted and dropped. Only one sign is taken off, so "--5" leaves "-5",
        // which the pattern of digits and separators then refuses.
        sign = t.startsWith(u'-') ? u"-"_s : QString();
        t = t.mid(1);
    }
    static const QRegularExpression allowed(u"^[0-9.,]+$"_s);
    // thousands grouped by points: a first group of one to three digits that is not a zero
    // ("0.250" is a fraction, never 250)
    static const QRegularExpression grouped(u"^[1-9][0-9]{0,2}(\\.[0-9]{3})+$"_s);
    // This refuses letters, inner blanks, exponents and a second comma at once. What remains holds
    // digits, points and at most one comma, and the branches below rely on that.
    if (t.isEmpty() || !allowed.match(t).hasMatch() || t.count(u',') > 1)
        return false;
    QString whole, fraction;
    if (const qsizetype comma = t.indexOf(u','); comma >= 0) {
        whole = t.left(comma);
        fraction = t.mid(comma + 1);
        // With a comma present, points may only group thousands before it, so "1,234.5" is
        // refused.
        if (fraction.contains(u'.'))
            return false;
        // "1.234,5" passes the grouping test and its whole part becomes "1234"; "12.34,5" fails,
        // because 34 is no group of three.
        if (whole.contains(u'.')) {
            if (!grouped.match(whole).hasMatch())
                return false;
            whole.remove(u'.');
        }
    } else if (t.contains(u'.')) {
        // Without a comma the grouping reading is tried first: "1.234" is 1234. "1234.567" does
        // not fit it and has one point, so it is read as a fraction, while "1.2.3" fits neither
        // and is refused.
        if (grouped.match(t).hasMatch()) {
            whole = QString(t).remove(u'.');
        } else if (t.count(u'.') == 1) {
            const qsizetype point = t.indexOf(u'.');
            whole = t.left(point);
            fraction = t.mid(point + 1);
        } else {
            return false;
        }
    } else {
        whole = t;
    }
    // A separator alone is no number. One side may be missing, though: ",5" becomes "0.5" and "5,"
    // becomes "5".
    if (whole.isEmpty() && fraction.isEmpty())
        return false;
    // Leading zeros go before the digits are counted, so "007" counts as one digit. The loop
    // leaves the last character, which keeps a plain "0".
    while (whole.size() > 1 && whole.startsWith(u'0'))
        whole = whole.mid(1);
    if (whole.isEmpty())
        whole = u"0"_s;
    // A whole part of zero counts as no integer digit: "0,5" has 0 integer digits and 1 decimal.
    integerDigits = whole == u"0"_s ? 0 : int(whole.size());
    // The decimals are counted as typed, before the trailing zeros are cut: "1,500" gives decimals
    // 3 and number "1.5". TextValue looks at both counts.
    decimals = int(fraction.size());
    while (fraction.endsWith(u'0'))
        fraction.chop(1);
    // The sign is dropped for zero, so "-0,00" gives "0" and no negative zero reaches the value.
    const bool zero = whole == u"0"_s && fraction.isEmpty();
    number = (zero ? QString() : sign) + whole + (fraction.isEmpty() ? QString() : u'.' + fraction);
    return true;
}

// Reads a date with an optional time, as day/month/year or as year-month-day. The time pointer
// decides what is accepted: when null, a text with a time is refused; otherwise a missing time
// gives midnight. An invalid QDate means refusal.
QDate readDate(const QString &text, QTime *time)
{
    static const QRegularExpression form(
        u"^(\\d{1,2})/(\\d{1,2})/(\\d{2}|\\d{4})(?:\\s+(\\d{1,2}):(\\d{2})(?::(\\d{2}))?)?$"_s);
    static const QRegularExpression iso(u"^(\\d{4})-(\\d{2})-(\\d{2})(?:[ T](\\d{2}):(\\d{2})(?::(\\d{2}))?)?$"_s);
    int d = 0, m = 0, y = 0, timeAt = 0;
    QRegularExpressionMatch match = form.match(text);
    if (match.hasMatch()) {
        d = match.captured(1).toInt();
        m = match.captured(2).toInt();
        y = match.captured(3).toInt();
        // The length of the typed year decides, not its value: "24" becomes 2024 and "99" becomes
        // 2099, but "0024" stays the year 24.
        if (match.captured(3).size() == 2)
            y += 2000;
        // Both patterns put hour, minute and second in groups 4 to 6, so the code below serves
        // either one. A change to the groups of one pattern must keep that.
        timeAt = 4;
    } else if (match = iso.match(text); match.hasMatch()) {
        y = match.captured(1).toInt();
        m = match.captured(2).toInt();
        d = match.captured(3).toInt();
        timeAt = 4;
    } else {
        return QDate();
    }
    const QDate date(y, m, d);
    // The patterns check only the shape; this catches days such as 31/02/2024.
    if (!date.isValid())
        return QDate();
    if (time) {
        *time = QTime(0, 0);
        // Seconds left out are captured as an empty text, which toInt turns into 0. An hour such
        // as 25 passes the pattern and is stopped by the isValid test.
        if (!match.captured(timeAt).isEmpty()) {
            *time = QTime(match.captured(timeAt).toInt(), match.captured(timeAt + 1).toInt(),
                          match.captured(timeAt + 2).toInt());
            if (!time->isValid())
                return QDate();
        }
    } else if (!match.captured(timeAt).isEmpty()) {
        return QDate();
    }
    return date;
}

} // namespace

Field::Field(Query *owner, int index, const QString &name, FieldType type, int size, bool calculated)
    : owner_(owner), index_(index), name_(name), type_(type), size_(size), calculated_(calculated)
{
}

QVariant Field::Value() const { return owner_->fieldValue(index_); }
void Field::SetValue(const QVariant &value)
{
    // The check must precede the write: when it throws, the query has not been touched.
    checkRange(value);
    owner_->setFieldValue(index_, value);
}

void Field::SetValueOverReadOnly(const QVariant &value)
{
    const bool readOnly = readOnly_;
    readOnly_ = false;
    // The guard puts the mark back when the scope ends, also when SetValue throws. Until then
    // whoever reads ReadOnly() sees a writable field.
    const auto restore = qScopeGuard([this, readOnly] { readOnly_ = readOnly; });
    SetValue(value);
}

QString Field::ReadNumber(const QString &typed, bool *ok)
{
    QString number;
    int integerDigits = 0, decimals = 0;
    const bool read = readNumber(typed, number, integerDigits, decimals);
    // A caller may pass null for ok and tell a refusal by the empty text, since a number read
    // successfully has at least one digit.
    if (ok)
        *ok = read;
    return read ? number : QString();
}

QString Field::OneLineText(const QString &text, const QString &fieldName, const QString &title)
{
    QString t = text;
    // The pair is tested first so that a Windows line break goes as one. Only one break is
    // dropped: "abc\n\n" still holds one and is refused below.
    if (t.endsWith(u"\r\n"_s))
        t.chop(2);
    else if (t.endsWith(u'\n') || t.endsWith(u'\r'))
        t.chop(1);
    if (t.contains(u'\n') || t.contains(u'\r') || t.contains(u'\t'))
        throw EFieldValueError(EFieldValueError::Rule::OneLine, fieldName, title, text);
    return t;
}

QVariant Field::TextValue(const QString &typed, const QString &titleGiven) const
{
    const QString title = titleGiven.trimmed().isEmpty() ? DisplayLabel() : titleGiven.trimmed();
    // Memo and blob texts leave before the one-line rule, with line breaks and tabs intact.
    if (type_ == FieldType::Memo || type_ == FieldType::Blob)
        return typed;
    const QString text = OneLineText(typed, name_, title);
    if (IsNumeric()) {
        // Blank must be handled before readNumber, which would refuse it; the invalid variant
        // stands for NULL.
        if (text.trimmed().isEmpty())
            return QVariant();
        const bool integer = type_ == FieldType::SmallInt || type_ == FieldType::Integer || type_ == FieldType::LargeInt;
        QString number;
        int integerDigits = 0, decimals = 0;
        if (!readNumber(text, number, integerDigits, decimals))
            throw EFieldValueError(integer ? EFieldValueError::Rule::NotWholeNumber : EFieldValueError::Rule::NotNumber,
                                   name_, title, text);
        // readNumber has already cut trailing zeros, so "5,00" is accepted as 5 and only a true
        // fraction such as "5,5" is refused here.
        if (integer && number.contains(u'.'))
            throw EFieldValueError(EFieldValueError::Rule::NotInteger, name_, title, text);
        const int decimalLimit = DecimalsTaken();
        // Extra zeros do not count against the limit. With a limit of 2, "1,500" has 3 typed
        // decimals but only "5" left after the point, so it passes; "1,505" is refused.
        if (!integer && decimalLimit >= 0 && decimals > decimalLimit && number.section(u'.', 1).size() > decimalLimit)
            throw EFieldValueError(EFieldValueError::Rule::Decimals, name_, title, text, 0, 0, decimalLimit);
        // The parsed number is what gets compared, while the typed text is passed along so the
        // refusal quotes it.
        checkRange(number, title, text.trimmed());
        // Here size_ is the total number of digits: with size 5 and 2 decimals, 3 digits may stand
        // before the comma and "1234" is refused. The test is skipped when the decimals are
        // unknown or the size does not exceed them.
        if (type_ == FieldType::BCD && decimals_ >= 0 && size_ > decimals_ && integerDigits > size_ - decimals_)
            throw EFieldValueError(EFieldValueError::Rule::IntegerDigits, name_, title, text, 0, 0, size_ - decimals_);
        if (type_ == FieldType::SmallInt || type_ == FieldType::Integer) {
            // what the column's type holds, whatever the digits
            const double low = type_ == FieldType::SmallInt ? -32768.0 : -2147483648.0;
            const double high = type_ == FieldType::SmallInt ? 32767.0 : 2147483647.0;
            bool read = false;
            // A number of more than 18 digits is not converted at all; read stays false, so it is
            // refused as out of range like any other value too large for the type.
            const qint64 value = integerDigits > 18 ? 0 : number.toLongLong(&read);
            if (!read || value < qint64(low) || value > qint64(high))
                throw EFieldValueError(EFieldValueError::Rule::OutOfRange, name_, title, text.trimmed(), low, high);
        } else if (type_ == FieldType::LargeInt && integerDigits > 18) {
            // Any number of 18 digits fits in 64 bits, while 19 digits may not, so the digit count
            // alone is enough here.
            throw EFieldValueError(EFieldValueError::Rule::IntegerDigits, name_, title, text, 0, 0, 18);
        } else if (type_ == FieldType::Float && !std::isfinite(number.toDouble())) {
            // An overflowing text converts to infinity, which this turns into a refusal. The limit
            // it names is the largest power of ten a double holds.
            throw EFieldValueError(EFieldValueError::Rule::IntegerDigits, name_, title, text, 0, 0,
                                   std::numeric_limits<double>::max_exponent10);
        }
        // The value stays text for every numeric type, so a decimal such as 0.1 is not rounded to
        // binary on its way to the query.
        return number;
    }
    if (IsDate()) {
        const QString t = text.trimmed();
        if (t.isEmpty())
            return QVariant();
        QTime time;
        // A pure date field passes null for the time, which makes readDate refuse "31/12/2024
        // 10:30".
        const QDate date = readDate(t, type_ == FieldType::Date ? nullptr : &time);
        if (!date.isValid() || !InCalendar(date))
            throw EFieldValueError(EFieldValueError::Rule::NotDate, name_, title, text);
        if (type_ == FieldType::Date)
            return date;
        return QDateTime(date, time);
    }
    // The text keeps its leading and trailing blanks; only the single final line break has gone.
    return text;
}

QVariant Field::TypedNumber(const QString &text, const QString &title, FieldType type, double minValue,
                            double maxValue, int decimals)
{
    // A temporary field without an owner is enough, because TextValue reads only the field's own
    // properties. Value, SetValue and other calls that go through owner_ must not be used on it.
    // With size 0 the integer digit limit does not apply.
    Field place(nullptr, 0, title, type, 0, false);
    place.SetMinValue(minValue);
    place.SetMaxValue(maxValue);
    place.SetDecimals(decimals);
    return place.TextValue(text, title);
}

bool Field::InCalendar(const QDate &date)
{
    return date.isValid() && date >= FirstCalendarDay() && date <= LastCalendarDay();
}

void Field::SetTypedText(const QString &text, const QString &title)
{
    // TextValue already names the field by the title. SetValue checks the bounds again without
    // one, so a refusal raised during the write is rethrown under the title.
    const QVariant value = TextValue(text, title);
    try {
        SetValue(value);
    } catch (const EFieldValueError &e) {
        throw e.Titled(title);
    }
}

int Field::DecimalsTaken() const
{
    // The column's own decimals win over the display format unless decimalsAsShown_ asks for both.
    // Without a format the column's count is returned, -1 included.
    if (displayFormat_.isEmpty() || (decimals_ >= 0 && !decimalsAsShown_))
        return decimals_;
    // the places after the point of the format's first section
    const QString section = displayFormat_.section(u';', 0, 0);
    const qsizetype point = section.indexOf(u'.');
    if (point < 0)
        return 0;
    int places = 0;
    // Optional and fixed places count alike, so "#,##0.00" and "0.0#" both give 2. Other
    // characters, such as a percent sign, are skipped.
    for (qsizetype i = point + 1; i < section.size(); ++i)
        if (section.at(i) == u'0' || section.at(i) == u'#')
            ++places;
    // With both known the smaller holds: a column with 4 decimals shown with 2 takes 2.
    return decimals_ >= 0 ? qMin(decimals_, places) : places;
}

bool Field::IsDate() const { return type_ == FieldType::Date || type_ == FieldType::DateTime; }

void Field::checkRange(const QVariant &value, const QString &title, const QString &shown) const
{
    // Bounds of 0 and 0 mean none, so they cannot express that only zero is allowed. NULL passes
    // whatever the bounds.
    if (!IsNumeric() || (minValue_ == 0 && maxValue_ == 0) || !value.isValid() || value.isNull())
        return;
    bool ok = true;
    // Text is converted by hand so that a decimal comma is read as well as a point.
    const double number = value.typeId() == QMetaType::QString
                              ? value.toString().trimmed().replace(u',', u'.').toDouble(&ok)
                              : value.toDouble(&ok);
    if (!ok)
        return;   // not a number: the server refuses it
    // A bound computed in binary may lie an ulp off the decimal it stands for.
    const auto beyond = [](double v, double bound) {
        // The tolerance grows with the bound: for 99999.99 it is about 9e-11. For a bound of 0 it
        // is zero, so -0.001 is below a minimum of 0.
        return std::fabs(v - bound) > std::fabs(bound) * 4 * DBL_EPSILON;
    };
    if ((number > maxValue_ && beyond(number, maxValue_)) || (number < minValue_ && beyond(number, minValue_)))
        throw EFieldValueError(EFieldValueError::Rule::OutOfRange, name_, title.isEmpty() ? DisplayLabel() : title,
                               shown.isEmpty() ? Format(u"%g"_s, {number}) : shown, minValue_, maxValue_);
}

QVariant Field::OldValue() const { return owner_->fieldOldValue(index_); }
QVariant Field::NewValue() const { return owner_->fieldNewValue(index_); }

bool Field::NewValueAssigned() const
{
    const Query::Row *r = owner_->activeRow();
    // There may be no active row, and the bit array may be shorter than the field list, so both
    // are tested before testBit.
    return r && index_ < r->touched.size() && r->touched.testBit(index_);
}

bool Field::IsNull() const
{
    const QVariant v = Value();
    // A variant can be invalid or hold a type with a null value; both count as NULL.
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
        // Midnight is taken as no time: a timestamp at 00:00:00 shows its date alone.
        return dt.time() == QTime(0, 0) ? dt.toString(u"dd/MM/yyyy"_s)
                                        : dt.toString(u"dd/MM/yyyy HH:mm:ss"_s);
    }
    case QMetaType::QDate:
        return v.toDate().toString(u"dd/MM/yyyy"_s);
    case QMetaType::Bool:
        return v.toBool() ? u"True"_s : u"False"_s;
    case QMetaType::Double:
        // Fifteen significant digits hide the binary noise of a double: 0.1 + 0.2 gives "0.3".
        return QString::number(v.toDouble(), 'g', 15);
    default:
        return v.toString();
    }
}

int Field::AsInteger() const
{
    const qint64 value = AsLargeInt();
    // The clamp works on 64 bits before narrowing, so 3000000000 gives 2147483647 instead of
    // wrapping to a negative number.
    return int(std::clamp<qint64>(value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

qint64 Field::AsLargeInt() const
{
    const QVariant v = Value();
    switch (v.typeId()) {
    case QMetaType::QString: {
        const QString s = v.toString().trimmed();
        bool ok = false;
        // The whole-number reading comes first because a double keeps only 53 bits exactly, which
        // would alter long keys. Only when it fails is the text read as a double: "12.9" gives 12
        // and "abc" gives 0.
        const qint64 i = s.toLongLong(&ok);
        return ok ? i : saturated(s.toDouble());
    }
    case QMetaType::Double:
    case QMetaType::Float:
        return saturated(v.toDouble());
    case QMetaType::ULongLong:
    case QMetaType::ULong:
    case QMetaType::UInt:
        // Unsigned values are cut to the largest qint64 while still unsigned; converted first, a
        // large one could turn negative.
        return qint64(std::min<quint64>(v.toULongLong(), quint64(std::numeric_limits<qint64>::max())));
    default:
        return v.toLongLong();
    }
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
        // Texts other than these four, whatever their case, are false.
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
    // A zero date is shown as blank, just like NULL.
    if (!value.isValid() || value.isNull() || IsZeroDate(value))
        return QString();
    const FormatSettingsData &fs = FormatSettings();
    switch (type_) {
    case FieldType::Date:
        return value.toDate().toString(fs.ShortDateFormat);
    case FieldType::DateTime: {
        const QDateTime dt = value.toDateTime();
        // Same midnight rule as AsString, but in the regional formats.
        if (dt.time() == QTime(0, 0))
            return dt.date().toString(fs.ShortDateFormat);
        return dt.toString(fs.ShortDateFormat + u' ' + fs.LongTimeFormat);
    }
    case FieldType::Float:
    case FieldType::BCD:
    case FieldType::SmallInt:
    case FieldType::Integer:
    case FieldType::LargeInt:
        // A display format takes over entirely; the regional separator below is applied only
        // without one.
        if (!displayFormat_.isEmpty())
            return FormatFloat(displayFormat_, value);
        if (type_ == FieldType::Float || type_ == FieldType::BCD)
            return value.toString().replace(u'.', fs.DecimalSeparator);
        return value.toString();
    case FieldType::String:
    case FieldType::FixedChar:
        // The mask shapes only the shown text; the value passed in keeps its plain form.
        return editMask_.isEmpty() ? value.toString() : FormatMaskText(editMask_, value.toString());
    default:
        return value.toString();
    }
}
