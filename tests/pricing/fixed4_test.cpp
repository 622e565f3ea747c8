/*
 * Pins down fixed-point arithmetic in which a value is a whole count of ten-thousandths, comparing
 * the counts themselves so that an error of 0.0001 shows. Raw operands and results are listed for
 * conversion, the four operations and MulDiv, with the halves and negative signs on which rounding
 * methods disagree. Zero divisors, NaN, infinity and results too large for the count must raise
 * instead of giving a number. The tests are independent and share only the helper F.
 */
#include "pricing/fixed4.h"

#include <gtest/gtest.h>
#include <limits>
#include <QString>

namespace {

// F(23450) is 2.345. Starting from the count keeps FromDouble, itself under test, out of the
// operands and the expected results.
Fixed4 F(qint64 raw)
{
    return Fixed4::FromRaw(raw);
}

TEST(Fixed4, ConversionsFromDoubleRoundToTheNearestTenThousandth)
{
    struct Case { double value; qint64 raw; };
    const Case cases[] = {
        {0, 0},
        {150, 1500000},
        {2.345, 23450},          // the binary 2.34499999... is within reach of 2.3450
        {1.23456, 12346},        // beyond four decimals: to the nearest
        {1.23454, 12345},
        {-1.23456, -12346},      // negatives mirror positives
        {-1.23454, -12345},
        {0.00004, 0},
        {-0.00004, 0},
        {12345678.1234, 123456781234},
    };
    for (const Case &c : cases)
        EXPECT_EQ(Fixed4::FromDouble(c.value).Raw(), c.raw) << c.value;
    EXPECT_DOUBLE_EQ(F(23450).ToDouble(), 2.345);
    EXPECT_EQ(F(-123400).ToString(), QStringLiteral("-12.3400"));
    EXPECT_EQ(F(5).ToString(), QStringLiteral("0.0005"));
}

// Products and quotients are rounded once, to the nearest unit, halves away from zero;
// sums and differences are exact.
TEST(Fixed4, ArithmeticRoundsProductsAndQuotientsHalfAwayFromZero)
{
    struct Case { const char *operation; Fixed4 a; Fixed4 b; Fixed4 expected; };
    const Case cases[] = {
        {"*", F(100000), F(30000), F(300000)},              // 10 x 3 = 30
        {"*", F(12345), F(12345), F(15240)},                // 1.52399025 -> 1.5240
        {"*", F(15), F(5000), F(8)},                        // 0.00075 -> 0.0008 (a half, away from zero)
        {"*", F(-15), F(5000), F(-8)},                      // -0.00075 -> -0.0008
        {"*", F(25), F(1000), F(3)},                        // 0.00025 -> 0.0003
        {"*", F(-25), F(1000), F(-3)},
        {"*", F(14), F(1000), F(1)},                        // 0.00014 -> 0.0001
        {"/", F(1000000), F(30000), F(333333)},             // 100 / 3 = 33.3333
        {"/", F(2000000), F(30000), F(666667)},             // 200 / 3 = 66.6667
        {"/", F(-2000000), F(30000), F(-666667)},
        {"/", F(2000000), F(-30000), F(-666667)},
        {"/", F(1), F(20000), F(1)},                        // 0.00005 -> 0.0001 (half)
        {"/", F(-1), F(20000), F(-1)},
        {"/", F(1000000), F(40000), F(250000)},             // 100 / 4 = 25
        {"+", F(1), F(2), F(3)},
        {"-", F(1), F(2), F(-1)},
    };
    for (const Case &c : cases) {
        // As std::string, because == between two char pointers would compare addresses. Whatever
        // is not *, / or + runs as a subtraction, so a new operation needs its own branch.
        const std::string op = c.operation;
        const Fixed4 result = op == "*" ? c.a * c.b : op == "/" ? c.a / c.b : op == "+" ? c.a + c.b : c.a - c.b;
        EXPECT_EQ(result, c.expected) << c.a << ' ' << op << ' ' << c.b;
    }
}

// A product followed by a quotient, rounded once: 10 x 10 / 30 is 3.3333, where rounding the
// quotient first (10 / 30 = 0.3333, x 10) would give 3.3330.
TEST(Fixed4, MulDivRoundsOnce)
{
    EXPECT_EQ(Fixed4::MulDiv(F(100000), F(100000), F(300000)), F(33333));
    EXPECT_EQ(Fixed4::MulDiv(F(3050000), F(2145000), F(7700000)), F(849643));    // 84.964285...
    EXPECT_EQ(Fixed4::MulDiv(F(-3050000), F(2145000), F(7700000)), F(-849643));
    EXPECT_EQ(Fixed4::MulDiv(F(1), F(5000), F(10000)), F(1));                    // 0.00005 -> 0.0001
    // The raw product is 3e12 x 3e7 = 9e19, above the 64-bit limit of about 9.22e18, while the
    // quotient by 90000 is 1e15 and fits: the intermediate value needs more than 64 bits.
    EXPECT_EQ(Fixed4::MulDiv(Fixed4::FromInteger(300000000), Fixed4::FromInteger(3000), Fixed4::FromInteger(9)),
              Fixed4::FromInteger(100000000000));
    EXPECT_THROW(Fixed4::MulDiv(F(1), F(1), Fixed4()), EZeroDivide);
}

TEST(Fixed4, DivisionByZeroAndOverflowRaise)
{
    EXPECT_THROW(F(10000) / Fixed4(), EZeroDivide);
    // NaN compares false with every limit, so a check asking only whether the value is too large
    // or too small would let it through.
    EXPECT_THROW(Fixed4::FromDouble(std::numeric_limits<double>::quiet_NaN()), EOverflow);
    EXPECT_THROW(Fixed4::FromDouble(std::numeric_limits<double>::infinity()), EOverflow);
    // Finite, but its count of ten-thousandths would be 1e20.
    EXPECT_THROW(Fixed4::FromDouble(1e16), EOverflow);
    EXPECT_THROW(F(std::numeric_limits<qint64>::max()) + F(1), EOverflow);
    // Each factor fits, with a count of 1e15; the result 1e22 would need a count of 1e26, so it
    // overflows even after the rescaling.
    EXPECT_THROW(Fixed4::FromInteger(100000000000) * Fixed4::FromInteger(100000000000), EOverflow);
    // A product beyond 64 bits before the rescaling is still exact.
    EXPECT_EQ(Fixed4::FromInteger(300000000) * Fixed4::FromInteger(3000), Fixed4::FromInteger(900000000000));
}

} // namespace
