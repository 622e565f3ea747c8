// The commission rule: its base, the rates each composition sums, the cash and financed
// rates weighted by the parts of the sale, and the commission on the value.
#include "pricing/ljucomissao.h"

#include <gtest/gtest.h>

namespace {

TEST(TComissao, Compositions)
{
    // Plain rate 3, additional rates 1 and 0.5; total 200 (price 150, deduction 20).
    struct Case { quint8 composicao; double rate; };
    const Case cases[] = {
        {0, 1}, {1, 3}, {2, 0.5}, {3, 4}, {4, 1.5}, {5, 3.5}, {6, 4.5}, {7, 0}, {255, 0},
    };
    for (const Case &c : cases) {
        TComissao rule;
        rule.PercentualFinanciado = 3;
        rule.PercentualAdicional1 = 1;
        rule.PercentualAdicional2 = 0.5;
        rule.Composicao = c.composicao;
        EXPECT_DOUBLE_EQ(rule.Calcula(20, 200, 150, 120, 80), c.rate * 2) << int(c.composicao);
    }
}

TEST(TComissao, Bases)
{
    struct Case { quint8 base; double expected; };
    // 2 % of: the price 150 (base 1), the total 200 less the deduction 20 (7, 8), the total.
    const Case cases[] = {{1, 3}, {7, 3.6}, {8, 3.6}, {0, 4}, {2, 4}, {9, 4}};
    for (const Case &c : cases) {
        TComissao rule;
        rule.Composicao = 1;
        rule.PercentualFinanciado = 2;
        rule.BaseCalculo = c.base;
        EXPECT_DOUBLE_EQ(rule.Calcula(20, 200, 150, 120, 80), c.expected) << int(c.base);
    }
}

TEST(TComissao, CashAndFinancedRates)
{
    struct Case { double entrada; double financiado; double expected; };
    // Total 200: cash 80, financed 120. A cash rate of its own weights both:
    // (80 x 5 % + 120 x 2 %) x 100 / 200 = 3.2 %, of 200 = 6.40.
    const Case cases[] = {
        {5, 2, 6.4},
        {0, 2, 4},              // no cash rate: the plain rate
        {2.00004, 2, 4},        // the same rate to 4 decimals
        {2.0001, 2, 4.00008},   // (80 x 2.0001 % + 120 x 2 %) = 4.00008
    };
    for (const Case &c : cases) {
        TComissao rule;
        rule.Composicao = 3;   // plain + first additional (0 here)
        rule.PercentualEntrada = c.entrada;
        rule.PercentualFinanciado = c.financiado;
        EXPECT_NEAR(rule.Calcula(0, 200, 150, 120, 80), c.expected, 1e-9) << c.entrada;
    }
}

TEST(TComissao, CalculaSobreValor)
{
    TComissao rule;
    rule.PercentualSobreValor = Fixed4::FromDouble(1.2345);
    EXPECT_NEAR(rule.CalculaSobreValor(333.33), 4.11495885, 1e-12);   // not rounded
    EXPECT_EQ(TComissao().CalculaSobreValor(100), 0);
}

} // namespace
