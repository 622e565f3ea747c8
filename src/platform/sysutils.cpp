/*
 * Turns values into text under one shared set of regional settings, which the number routines read
 * at each call. Numbers take one of two paths: the directive formatter relies on Qt's own
 * conversions, while the display masks turn the value into a string of decimal digits, round that
 * string and lay it out by a parsed mask section. Edit masks are likewise parsed into items before
 * a stored text is run through them. The remaining helpers recognise the empty date and escape
 * text for RTF and SQL.
 */
#include "platform/sysutils.h"
#include "platform/exception.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QMetaType>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <cmath>

using namespace Qt::StringLiterals;

// Created on the first call and shared from then on: assigning to a field through the reference
// changes the formatting of the whole process.
FormatSettingsData &FormatSettings()
{
    static FormatSettingsData settings;
    return settings;
}

void UseBrazilianFormats()
{
    FormatSettings() = FormatSettingsData();
    // Reaches QLocale objects default-constructed from here on; existing ones keep their locale.
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
}

QDate ZeroDate() { return QDate(1899, 12, 30); }

// The type held decides: a text spelling the zero day gives false, and so does an invalid date,
// which compares unequal to it.
bool IsZeroDate(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::QDate:
        return value.toDate() == ZeroDate();
    case QMetaType::QDateTime: {
        const QDateTime dt = value.toDateTime();
        return dt.date() == ZeroDate() && dt.time() == QTime(0, 0);
    }
    default:
        return false;
    }
}

namespace {

// Does not return, so code after a failed check can rely on that check, as Format does before it
// indexes args.
[[noreturn]] void invalidFormat(const QString &format)
{
    throw EConvertError(u"Format '%1' invalid or incompatible with argument"_s.arg(format));
}

// Booleans are not in this list nor in the two tests below: Format raises on one, FormatFloat
// gives back its plain text.
bool isIntegerVariant(const QVariant &v)
{
    switch (v.typeId()) {
    case QMetaType::Int: case QMetaType::UInt: case QMetaType::LongLong: case QMetaType::ULongLong:
    case QMetaType::Short: case QMetaType::UShort: case QMetaType::Long: case QMetaType::ULong:
    case QMetaType::Char: case QMetaType::SChar: case QMetaType::UChar:
        return true;
    default:
        return false;
    }
}

bool isFloatVariant(const QVariant &v)
{
    return v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float;
}

bool isStringVariant(const QVariant &v)
{
    return v.typeId() == QMetaType::QString || v.typeId() == QMetaType::QChar
           || v.typeId() == QMetaType::QByteArray;
}

// Takes bare digits, as a sign would be counted with them. A separator goes in where a multiple of
// three digits is left: for "1234567" (n = 7) before i = 1 and i = 4, giving 1.234.567.
QString groupThousands(const QString &digits)
{
    QString out;
    const int n = digits.size();
    for (int i = 0; i < n; ++i) {
        if (i > 0 && (n - i) % 3 == 0)
            out += FormatSettings().ThousandSeparator;
        out += digits.at(i);
    }
    return out;
}

QString fixed(double value, int precision, bool thousands)
{
    QString text = QString::number(std::fabs(value), 'f', precision);
    QString intPart = text, fracPart;
    const int dot = text.indexOf(u'.');
    if (dot >= 0) {
        intPart = text.left(dot);
        fracPart = text.mid(dot + 1);
    }
    if (thousands)
        intPart = groupThousands(intPart);
    QString out = intPart;
    if (!fracPart.isEmpty())
        out += FormatSettings().DecimalSeparator + fracPart;
    // A value that rounds to zero loses its sign: -0.004 with 2 decimals gives the text "0.00",
    // which has no digit but 0, hence "0,00".
    bool nonZero = false;
    for (QChar ch : text)
        nonZero = nonZero || (ch.isDigit() && ch != u'0');
    return value < 0 && nonZero ? u'-' + out : out;
}

} // namespace

// Scans the format once from left to right, taking arguments through argIndex. Arguments left over
// at the end are ignored.
QString Format(const QString &format, const QVariantList &args)
{
    QString out;
    int argIndex = 0;
    const int n = format.size();
    int i = 0;
    while (i < n) {
        const QChar c = format.at(i);
        if (c != u'%') {
            out += c;
            ++i;
            continue;
        }
        ++i;
        if (i >= n)
            invalidFormat(format);
        if (format.at(i) == u'%') {
            out += u'%';
            ++i;
            continue;
        }
        // [index ":"] ["-"] [width] ["." prec] type
        auto readNumber = [&](int &value) -> bool {
            if (i < n && format.at(i) == u'*') {
                if (argIndex >= args.size() || !isIntegerVariant(args.at(argIndex)))
                    invalidFormat(format);
                value = args.at(argIndex++).toInt();
                ++i;
                return true;
            }
            const int start = i;
            while (i < n && format.at(i).isDigit())
                ++i;
            if (i == start)
                return false;
            value = format.mid(start, i - start).toInt();
            return true;
        };
        int number = -1;
        bool left = false;
        int width = -1, precision = -1;
        // A number here may be an index or a width, and only a colon after it tells. In "%8.2f"
        // the 8 is read, no colon follows, and i goes back so that the 8 is read again as the
        // width.
        const int save = i;
        if (readNumber(number) && i < n && format.at(i) == u':') {
            // The index moves the running position itself, so later directives go on from there:
            // "%1:s %s" takes arguments 1 and 2, counted from 0.
            argIndex = number;
            ++i;
        } else {
            i = save;
        }
        if (i < n && format.at(i) == u'-') {
            left = true;
            ++i;
        }
        readNumber(width);
        if (i < n && format.at(i) == u'.') {
            ++i;
            if (!readNumber(precision))
                precision = 0;
        }
        if (i >= n)
            invalidFormat(format);
        const QChar type = format.at(i).toLower();
        ++i;
        if (argIndex >= args.size())
            invalidFormat(format);
        const QVariant arg = args.at(argIndex++);
        QString piece;
        switch (type.unicode()) {
        case 'd':
        case 'u': {
            if (!isIntegerVariant(arg))
                invalidFormat(format);
            qlonglong v = arg.toLongLong();
            // A negative value under u is shown as its low 32 bits, unsigned: -1 becomes
            // 4294967295.
            if (type == u'u' && v < 0)
                v = static_cast<qlonglong>(static_cast<quint32>(v));
            piece = QString::number(std::llabs(v));
            // Zeros are added before the sign, so the precision counts digits only: -7 under
            // "%.3d" gives -007.
            if (precision > piece.size())
                piece = QString(precision - piece.size(), u'0') + piece;
            if (v < 0)
                piece.prepend(u'-');
            break;
        }
        case 'x': {
            if (!isIntegerVariant(arg))
                invalidFormat(format);
            piece = QString::number(arg.toULongLong(), 16).toUpper();
            if (precision > piece.size())
                piece = QString(precision - piece.size(), u'0') + piece;
            break;
        }
        case 'f':
        case 'n':
        case 'm': {
            if (!isFloatVariant(arg) && !isIntegerVariant(arg))
                invalidFormat(format);
            // Without a precision, 2 decimals are shown. Only f leaves the thousands ungrouped:
            // 1234.5 gives 1234,50 with f and 1.234,50 with n.
            piece = fixed(arg.toDouble(), precision < 0 ? 2 : precision, type != u'f');
            if (type == u'm')
                piece = FormatSettings().CurrencyString + u' ' + piece;
            break;
        }
        case 'e':
        case 'g': {
            if (!isFloatVariant(arg) && !isIntegerVariant(arg))
                invalidFormat(format);
            piece = QString::number(arg.toDouble(), type.toLatin1(), precision < 0 ? 15 : precision)
                        .replace(u'.', FormatSettings().DecimalSeparator)
                        .toUpper();
            break;
        }
        case 's': {
            if (!isStringVariant(arg))
                invalidFormat(format);
            piece = arg.toString();
            // For text the precision is a maximum length: "%.3s" cuts "abcdef" to "abc".
            if (precision >= 0 && piece.size() > precision)
                piece.truncate(precision);
            break;
        }
        default:
            invalidFormat(format);
        }
        // The width only pads; a longer piece is kept whole. An absent width is -1 and so never
        // pads.
        if (width > piece.size())
            piece = left ? piece.leftJustified(width) : piece.rightJustified(width);
        out += piece;
    }
    return out;
}

// ---------------------------------------------------------------- display masks

namespace {

// A number as decimal digits, so that NUMERIC text is formatted exactly as the server holds it.
struct Decimal {
    // Can stay true for a value rounded to zero, so FormatFloat tests for zero before it writes a
    // sign.
    bool negative = false;
    // The value is 0.digits times ten to the power of point: 12.34 is "1234" with point 2, 0.05 is
    // "5" with point -1. Zero has no digits left.
    QString digits;   // '0'..'9', no leading zeros
    int point = 0;    // how many of the digits stand before the decimal point (may lie outside them)
};

// Each zero removed lowers point by one to keep the value: "0.05" is first read as "005" with
// point 1 and ends as "5" with point -1.
void dropLeadingZeros(Decimal &d)
{
    int zeros = 0;
    while (zeros < d.digits.size() && d.digits.at(zeros) == u'0')
        ++zeros;
    d.digits.remove(0, zeros);
    d.point -= zeros;
}

// "[+-]digits[.digits]"
bool decimalFromText(const QString &text, Decimal &d)
{
    int i = 0;
    const int n = int(text.size());
    if (i < n && (text.at(i) == u'-' || text.at(i) == u'+'))
        d.negative = text.at(i++) == u'-';
    QString integer, fraction;
    bool afterPoint = false;
    for (; i < n; ++i) {
        const QChar c = text.at(i);
        if (c >= u'0' && c <= u'9')
            (afterPoint ? fraction : integer) += c;
        else if (c == u'.' && !afterPoint)
            afterPoint = true;
        else
            return false;
    }
    // One side of the point may be empty (".5", "5."), but not both.
    if (integer.isEmpty() && fraction.isEmpty())
        return false;
    d.digits = integer + fraction;
    d.point = int(integer.size());
    dropLeadingZeros(d);
    return true;
}

// A double to the 15 significant digits it holds.
bool decimalFromDouble(double value, Decimal &d)
{
    if (!std::isfinite(value))
        return false;
    // Stopping at 15 digits drops the binary tail: 2.675, held as slightly less, becomes
    // "267500000000000" with point 1, so that rounding to 2 decimals gives 2.68.
    const QString e = QString::number(std::fabs(value), 'e', 14);   // "1.23450000000000e+01"
    const int mark = int(e.indexOf(u'e'));
    d.negative = std::signbit(value);
    d.digits = e.left(mark).remove(u'.');
    d.point = e.mid(mark + 1).toInt() + 1;
    dropLeadingZeros(d);
    return true;
}

bool isZero(const Decimal &d)
{
    for (QChar c : d.digits)
        if (c != u'0')
            return false;
    return true;
}

// Rounds to the given number of decimals, halves away from zero.
void roundDecimal(Decimal &d, int decimals)
{
    const int keep = d.point + decimals;
    if (keep >= d.digits.size())
        return;
    // The first digit lies beyond the one that decides the rounding, so nothing remains: 0.009 to
    // 1 decimal has point -2 and keep -1. With keep 0 the value can still round up, as 0.05 does
    // to 0.1.
    if (keep < 0) {
        d.digits.clear();
        return;
    }
    const bool up = d.digits.at(keep) >= u'5';
    d.digits.truncate(keep);
    if (!up)
        return;
    int i = keep - 1;
    while (i >= 0 && d.digits.at(i) == u'9')
        d.digits[i--] = u'0';
    if (i >= 0) {
        d.digits[i] = QChar(d.digits.at(i).unicode() + 1);
    } else {
        // The carry ran past the front, so the number gains a digit: 9.99 to 1 decimal keeps "99",
        // which turns to "00" and then "100" with point 2, that is 10.0.
        d.digits.prepend(u'1');
        ++d.point;
    }
}

// Empty for a value below 1, which leaves it to the mask whether a 0 is shown. Places past the
// digits held are filled with zeros: "15" with point 4 gives 1500.
QString integerDigits(const Decimal &d)
{
    if (d.point <= 0)
        return QString();
    QString text = d.digits.left(d.point);
    return text + QString(d.point - int(text.size()), u'0');
}

QString fractionDigits(const Decimal &d)
{
    if (d.point >= 0)
        return d.digits.mid(d.point);
    return QString(-d.point, u'0') + d.digits;
}

struct Mask {
    QString prefix, suffix;
    int minInteger = 0;
    int minDecimals = 0;
    int maxDecimals = 0;
    bool thousands = false;
};

// Quotes stay in the sections because parseMask needs them to tell literals from placeholders.
// Even an empty format gives one section, so the first can be taken unchecked.
QStringList maskSections(const QString &format)
{
    QStringList sections{QString()};
    QChar quote;
    for (QChar c : format) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else if (c == u'"' || c == u'\'') {
            quote = c;
        } else if (c == u';') {
            sections << QString();
            continue;
        }
        sections.last() += c;
    }
    return sections;
}

// For "#,##0.00" the first "0" is integer placeholder 3 of 4, counted from 0, so minInteger is 1;
// both decimals are "0", so minDecimals and maxDecimals are 2.
Mask parseMask(const QString &section)
{
    Mask m;
    QString literal;   // text since the last placeholder
    QChar quote;
    bool placeholders = false, afterPoint = false;
    int integerPlaceholders = 0, firstZero = -1;
    for (QChar c : section) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            else
                literal += c;
            continue;
        }
        if (c == u'"' || c == u'\'') {
            quote = c;
        } else if (c == u'0' || c == u'#') {
            if (!placeholders)
                m.prefix = literal;
            placeholders = true;
            // Clearing at each placeholder drops text standing between two of them; what is left
            // at the end is the suffix.
            literal.clear();
            if (afterPoint) {
                ++m.maxDecimals;
                if (c == u'0')
                    m.minDecimals = m.maxDecimals;
            } else {
                if (c == u'0' && firstZero < 0)
                    firstZero = integerPlaceholders;
                ++integerPlaceholders;
            }
        } else if (c == u'.' && !afterPoint) {
            afterPoint = true;
        } else if (c == u',') {
            m.thousands = true;
        } else if (c != u'.') {
            literal += c;
        }
    }
    if (placeholders)
        m.suffix = literal;
    else
        m.prefix = literal;
    m.minInteger = firstZero < 0 ? 0 : integerPlaceholders - firstZero;
    return m;
}

// Expects d already rounded to maxDecimals, since further decimals are simply cut off, and writes
// no sign.
QString applyMask(const Mask &m, const Decimal &d)
{
    QString integer = integerDigits(d);
    if (integer.size() < m.minInteger)
        integer = QString(m.minInteger - int(integer.size()), u'0') + integer;
    // Grouping follows the zero padding, so added zeros are grouped too: 5 under "0,000" gives
    // 0.005.
    if (m.thousands)
        integer = groupThousands(integer);
    QString fraction = fractionDigits(d).left(m.maxDecimals);
    // Filled up to the most decimals, then trimmed of zeros down to the least: 12.5 under
    // "#0.#0##" goes from 5 to 5000 to 50 and shows 12,50.
    fraction += QString(m.maxDecimals - int(fraction.size()), u'0');
    while (fraction.size() > m.minDecimals && fraction.endsWith(u'0'))
        fraction.chop(1);
    QString text = m.prefix + integer;
    if (!fraction.isEmpty())
        text += FormatSettings().DecimalSeparator + fraction;
    return text + m.suffix;
}

} // namespace

QString FormatFloat(const QString &format, const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return QString();
    Decimal d;
    bool ok;
    if (isStringVariant(value)) {
        const QString text = value.toString().trimmed();
        // Read digit by digit first, so a long NUMERIC keeps digits a double would lose; the
        // double is the fallback for forms such as "1e5".
        ok = decimalFromText(text, d);
        if (!ok) {
            const double number = text.toDouble(&ok);
            ok = ok && decimalFromDouble(number, d);
        }
    } else if (isIntegerVariant(value)) {
        ok = decimalFromText(value.toString(), d);
    } else if (isFloatVariant(value)) {
        ok = decimalFromDouble(value.toDouble(), d);
    } else {
        ok = false;
    }
    if (!ok)
        return value.toString();

    const QStringList sections = maskSections(format);
    // Chosen by the sign before rounding, because the section itself says how many decimals to
    // round to.
    int chosen = d.negative && sections.size() > 1 && !sections.at(1).isEmpty() ? 1 : 0;
    Mask mask = parseMask(sections.at(chosen));
    if (format.isEmpty()) {   // the number as it is
        mask.minInteger = 1;
        mask.maxDecimals = std::max<int>(0, int(d.digits.size()) - d.point);
    }
    roundDecimal(d, mask.maxDecimals);
    // Rounding may change the section: -0.001 under "0.00;(0.00);nil" starts with the second and,
    // once it is zero, shows "nil" from the third.
    if (isZero(d)) {
        const int zero = sections.size() > 2 && !sections.at(2).isEmpty() ? 2 : 0;
        if (zero != chosen)
            mask = parseMask(sections.at(zero));
        return applyMask(mask, d);
    }
    const QString text = applyMask(mask, d);
    // The sign goes ahead of the mask's prefix: -5 under "$ 0.00" gives -$ 5,00.
    return d.negative && chosen == 0 ? u'-' + text : text;
}

EditMaskParts ReadEditMask(const QString &editMask)
{
    // the parts, a "\\" and the character after it kept together
    QStringList parts;
    QString current;
    for (int i = 0; i < editMask.size(); ++i) {
        const QChar c = editMask.at(i);
        if (c == u'\\' && i + 1 < editMask.size()) {
            // The backslash is kept for the second pass below, which needs it to tell a literal
            // from a mask character.
            current += c;
            current += editMask.at(++i);
        } else if (c == u';' && parts.size() < 2) {
            // Only the first two semicolons split, so the third part may itself be ";".
            parts << current;
            current.clear();
        } else {
            current += c;
        }
    }
    parts << current;

    EditMaskParts m;
    if (parts.size() >= 2)
        m.literalsStored = parts.at(1).trimmed() != u"0"_s;
    if (parts.size() >= 3 && !parts.at(2).isEmpty())
        m.blank = parts.at(2).at(0);
    static const QString inputs = u"90#cCaAlL"_s;
    const QString &body = parts.at(0);
    for (int i = 0; i < body.size(); ++i) {
        const QChar c = body.at(i);
        // Tested before the single "<", which would otherwise read the pair as lower case followed
        // by upper case.
        if (c == u'<' && i + 1 < body.size() && body.at(i + 1) == u'>') {
            m.items.append({EditMaskItem::AnyCase, c});
            ++i;
        } else if (c == u'>') {
            m.items.append({EditMaskItem::Upper, c});
        } else if (c == u'<') {
            m.items.append({EditMaskItem::Lower, c});
        } else if (c == u'!') {
            continue;
        } else if (c == u'\\' && i + 1 < body.size()) {
            m.items.append({EditMaskItem::Literal, body.at(++i)});
        } else {
            m.items.append({inputs.contains(c) ? EditMaskItem::Input : EditMaskItem::Literal, c});
        }
    }
    return m;
}

QString FormatMaskText(const QString &editMask, const QString &value)
{
    const EditMaskParts mask = ReadEditMask(editMask);
    if (mask.items.isEmpty() || mask.literalsStored)
        return value;
    QString texto;
    int j = 0;
    int caixa = 0;   // 1 upper, -1 lower
    for (const EditMaskItem &item : mask.items) {
        switch (item.kind) {
        case EditMaskItem::Upper: caixa = 1; break;
        case EditMaskItem::Lower: caixa = -1; break;
        case EditMaskItem::AnyCase: caixa = 0; break;
        case EditMaskItem::Literal: texto += item.ch; break;
        case EditMaskItem::Input: {
            // Characters are not checked against the mask character, and those past the last input
            // position are not shown. "a1234" under ">L-99-99;0" gives A-12-34.
            const QChar v = j < value.size() ? value.at(j) : QChar(u' ');
            ++j;
            texto += caixa > 0 ? v.toUpper() : caixa < 0 ? v.toLower() : v;
            break;
        }
        }
    }
    // A literal stops the cut: "12" under "99-99;0" gives "12-".
    while (texto.endsWith(u' '))
        texto.chop(1);
    return texto;
}

// The line break goes in unescaped, so it must bring the blank that ends its control word, or
// letters after it would be read as part of that word.
QString RtfEscaped(const QString &text, const QString &lineBreak)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        if (c == u'\\' || c == u'{' || c == u'}')
            out += u'\\' + QString(c);
        else if (c == u'\n')
            out += lineBreak;
        else if (c.unicode() < 128)
            out += c;
        else
            out += u"\\u"_s + QString::number(qint16(c.unicode())) + u'?';
    }
    return out;
}

// The text d'agua gives 'd''agua'; an empty or null text gives '', not the SQL NULL.
QString QuotedStr(const QString &text)
{
    QString out = text;
    out.replace(u'\'', u"''"_s);
    return u'\'' + out + u'\'';
}
