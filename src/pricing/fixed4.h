// Fixed-point amounts with four decimals, as the tax engine holds several amounts and rates:
// a 64-bit count of 1/10000. Sums and differences are exact; every product and quotient is
// rounded to the nearest 1/10000, half away from zero (a product followed by a quotient can
// be taken as one operation, MulDiv, rounded once). Conversions to and from double are
// explicit and round the same way.
#pragma once
#include "platform/exception.h"

#include <QString>
#include <QtGlobal>
#include <compare>
#include <iosfwd>

// A division by a zero fixed-point amount.
class EZeroDivide : public Exception {
public:
    using Exception::Exception;
    QString ClassName() const override { return QStringLiteral("EZeroDivide"); }
};

// A figure outside the range of the fixed-point type (or not a number).
class EOverflow : public Exception {
public:
    using Exception::Exception;
    QString ClassName() const override { return QStringLiteral("EOverflow"); }
};

class Fixed4 {
public:
    static constexpr qint64 Scale = 10000;

    constexpr Fixed4() = default;
    static constexpr Fixed4 FromRaw(qint64 raw) { return Fixed4(raw); }
    static constexpr Fixed4 FromInteger(qint64 value) { return Fixed4(value * Scale); }
    // The nearest 1/10000, half away from zero; EOverflow for NaN, infinities and values
    // beyond the range.
    static Fixed4 FromDouble(double value);

    constexpr qint64 Raw() const { return raw_; }
    double ToDouble() const { return double(raw_) / double(Scale); }
    // Plain decimal text with four decimals ("-12.3400"), for logs and test output.
    QString ToString() const;

    constexpr bool IsZero() const { return raw_ == 0; }

    constexpr Fixed4 operator-() const { return Fixed4(-raw_); }
    Fixed4 operator+(Fixed4 other) const;
    Fixed4 operator-(Fixed4 other) const;
    // Exact product rounded to the nearest 1/10000, half away from zero.
    Fixed4 operator*(Fixed4 other) const;
    // Exact quotient rounded to the nearest 1/10000, half away from zero; EZeroDivide for 0.
    Fixed4 operator/(Fixed4 other) const;
    // a x b / c computed exactly and rounded once, like a single product or quotient (also
    // what a / c x b gives); EZeroDivide for c = 0.
    static Fixed4 MulDiv(Fixed4 a, Fixed4 b, Fixed4 c);
    Fixed4 &operator+=(Fixed4 other) { return *this = *this + other; }
    Fixed4 &operator-=(Fixed4 other) { return *this = *this - other; }

    constexpr auto operator<=>(const Fixed4 &) const = default;

private:
    constexpr explicit Fixed4(qint64 raw) : raw_(raw) {}
    qint64 raw_ = 0;
};

// GoogleTest and stream output: the ToString text.
std::ostream &operator<<(std::ostream &out, Fixed4 value);
