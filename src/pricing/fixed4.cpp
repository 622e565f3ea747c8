/*
 * Computes four-decimal amounts on 64-bit raw counts by way of 128-bit intermediates. Products and
 * quotients are rescaled by divideRounded, and results return through narrow, which throws
 * EOverflow when they do not fit.
 */
#include "pricing/fixed4.h"

#include <cmath>
#include <limits>
#include <ostream>
#include <QString>

namespace {

using Wide = __int128;

[[noreturn]] void overflow()
{
    throw EOverflow(QStringLiteral("Valor fora da faixa permitida para valores com quatro casas decimais."));
}

qint64 narrow(Wide value)
{
    if (value > Wide(std::numeric_limits<qint64>::max()) || value < Wide(std::numeric_limits<qint64>::min()))
        overflow();
    return qint64(value);
}

// numerator / denominator rounded to the nearest integer, half away from zero.
Wide divideRounded(Wide numerator, Wide denominator)
{
    Wide quotient = numerator / denominator;
    Wide remainder = numerator % denominator;
    if (remainder < 0)
        remainder = -remainder;
    const Wide absDenominator = denominator < 0 ? -denominator : denominator;
    // -5 / 2 truncates to -2 with remainder 1, and 1 * 2 >= 2 steps it to -3. The sign comes from
    // the operands because the quotient may be 0, as in -1 / 2, which gives -1.
    if (remainder * 2 >= absDenominator)
        quotient += ((numerator < 0) != (denominator < 0)) ? -1 : 1;
    return quotient;
}

} // namespace

Fixed4 Fixed4::FromDouble(double value)
{
    if (!std::isfinite(value))
        overflow();
    // The scaled value in extended precision, so the product itself adds no error; llroundl
    // rounds halves away from zero.
    const long double scaled = static_cast<long double>(value) * Scale;
    // The bounds lie just inside the 64-bit range, so llroundl cannot overflow.
    if (scaled >= 9.2233720368547758e18L || scaled <= -9.2233720368547758e18L)
        overflow();
    return Fixed4(std::llroundl(scaled));
}

QString Fixed4::ToString() const
{
    // Widened before negating, since the lowest qint64 has no positive counterpart.
    const Wide magnitude = raw_ < 0 ? -Wide(raw_) : Wide(raw_);
    const qint64 whole = qint64(magnitude / Scale);
    const qint64 fraction = qint64(magnitude % Scale);
    return (raw_ < 0 ? QStringLiteral("-") : QString()) + QString::number(whole) + QLatin1Char('.')
           + QStringLiteral("%1").arg(fraction, 4, 10, QLatin1Char('0'));
}

Fixed4 Fixed4::operator+(Fixed4 other) const
{
    return Fixed4(narrow(Wide(raw_) + Wide(other.raw_)));
}

Fixed4 Fixed4::operator-(Fixed4 other) const
{
    return Fixed4(narrow(Wide(raw_) - Wide(other.raw_)));
}

Fixed4 Fixed4::operator*(Fixed4 other) const
{
    // The raw product counts 1/Scale², hence the division: 1.5 x 2.5 is 15000 * 25000 / 10000 =
    // 37500, or 3.7500.
    return Fixed4(narrow(divideRounded(Wide(raw_) * Wide(other.raw_), Scale)));
}

Fixed4 Fixed4::operator/(Fixed4 other) const
{
    if (other.raw_ == 0)
        throw EZeroDivide(QStringLiteral("Divisão por zero."));
    return Fixed4(narrow(divideRounded(Wide(raw_) * Scale, Wide(other.raw_))));
}

// Rounding once matters: 0.0001 x 0.5 / 0.5 gives 1 * 5000 / 5000 = 1 raw, while rounding the
// product first would give 2.
Fixed4 Fixed4::MulDiv(Fixed4 a, Fixed4 b, Fixed4 c)
{
    if (c.raw_ == 0)
        throw EZeroDivide(QStringLiteral("Divisão por zero."));
    // (a/S)(b/S)/(c/S) = a b / (c S): in units of 1/S that is a b / c.
    return Fixed4(narrow(divideRounded(Wide(a.raw_) * Wide(b.raw_), Wide(c.raw_))));
}

std::ostream &operator<<(std::ostream &out, Fixed4 value)
{
    return out << value.ToString().toStdString();
}
