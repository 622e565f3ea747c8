#include "platform/sysutils.h"
#include "platform/exception.h"

#include <QLocale>
#include <cmath>

FormatSettingsData &FormatSettings()
{
    static FormatSettingsData settings;
    return settings;
}

namespace {

[[noreturn]] void invalidFormat(const QString &format)
{
    throw EConvertError(QStringLiteral("Format '%1' invalid or incompatible with argument").arg(format));
}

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
    const int dot = text.indexOf(QLatin1Char('.'));
    if (dot >= 0) {
        intPart = text.left(dot);
        fracPart = text.mid(dot + 1);
    }
    if (thousands)
        intPart = groupThousands(intPart);
    QString out = intPart;
    if (!fracPart.isEmpty())
        out += FormatSettings().DecimalSeparator + fracPart;
    bool nonZero = false;
    for (QChar ch : text)
        nonZero = nonZero || (ch.isDigit() && ch != QLatin1Char('0'));
    return value < 0 && nonZero ? QLatin1Char('-') + out : out;
}

} // namespace

QString Format(const QString &format, const QVariantList &args)
{
    QString out;
    int argIndex = 0;
    const int n = format.size();
    int i = 0;
    while (i < n) {
        const QChar c = format.at(i);
        if (c != QLatin1Char('%')) {
            out += c;
            ++i;
            continue;
        }
        ++i;
        if (i >= n)
            invalidFormat(format);
        if (format.at(i) == QLatin1Char('%')) {
            out += QLatin1Char('%');
            ++i;
            continue;
        }
        // [index ":"] ["-"] [width] ["." prec] type
        auto readNumber = [&](int &value) -> bool {
            if (i < n && format.at(i) == QLatin1Char('*')) {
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
        const int save = i;
        if (readNumber(number) && i < n && format.at(i) == QLatin1Char(':')) {
            argIndex = number;
            ++i;
        } else {
            i = save;
        }
        if (i < n && format.at(i) == QLatin1Char('-')) {
            left = true;
            ++i;
        }
        readNumber(width);
        if (i < n && format.at(i) == QLatin1Char('.')) {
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
            if (type == QLatin1Char('u') && v < 0)
                v = static_cast<qlonglong>(static_cast<quint32>(v));
            piece = QString::number(std::llabs(v));
            if (precision > piece.size())
                piece = QString(precision - piece.size(), QLatin1Char('0')) + piece;
            if (v < 0)
                piece.prepend(QLatin1Char('-'));
            break;
        }
        case 'x': {
            if (!isIntegerVariant(arg))
                invalidFormat(format);
            piece = QString::number(arg.toULongLong(), 16).toUpper();
            if (precision > piece.size())
                piece = QString(precision - piece.size(), QLatin1Char('0')) + piece;
            break;
        }
        case 'f':
        case 'n':
        case 'm': {
            if (!isFloatVariant(arg) && !isIntegerVariant(arg))
                invalidFormat(format);
            piece = fixed(arg.toDouble(), precision < 0 ? 2 : precision, type != QLatin1Char('f'));
            if (type == QLatin1Char('m'))
                piece = FormatSettings().CurrencyString + QLatin1Char(' ') + piece;
            break;
        }
        case 'e':
        case 'g': {
            if (!isFloatVariant(arg) && !isIntegerVariant(arg))
                invalidFormat(format);
            piece = QString::number(arg.toDouble(), type.toLatin1(), precision < 0 ? 15 : precision)
                        .replace(QLatin1Char('.'), FormatSettings().DecimalSeparator)
                        .toUpper();
            break;
        }
        case 's': {
            if (!isStringVariant(arg))
                invalidFormat(format);
            piece = arg.toString();
            if (precision >= 0 && piece.size() > precision)
                piece.truncate(precision);
            break;
        }
        default:
            invalidFormat(format);
        }
        if (width > piece.size())
            piece = left ? piece.leftJustified(width) : piece.rightJustified(width);
        out += piece;
    }
    return out;
}

QString QuotedStr(const QString &text)
{
    QString out = text;
    out.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + out + QLatin1Char('\'');
}
