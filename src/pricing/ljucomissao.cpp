/*
 * Turns the rule's percentages into money: one method picks a base and a combined rate, the other
 * applies a single rate.
 */
#include "pricing/ljucomissao.h"
#include "foundation/ljufnger_geral.h"

double TComissao::Calcula(double deducao, double total, double preco, double financiado, double entrada) const
{
    double base = BaseCalculo == 1 ? preco : total;
    if (BaseCalculo == 7 || BaseCalculo == 8)
        base -= deducao;
    double plain = PercentualFinanciado;
    // Rounding keeps differences beyond the fourth decimal from triggering the weighted mean.
    const double cashRate = ArredondaDecimais(PercentualEntrada, 4);
    // For example, 200 down at 5% and 800 financed at 3% on a total of 1000 give 10 + 24 = 34, so
    // 3.4%.
    if (cashRate != 0 && cashRate != ArredondaDecimais(PercentualFinanciado, 4))
        plain = (entrada * PercentualEntrada / 100 + financiado * PercentualFinanciado / 100) * 100 / total;
    double rate;
    switch (Composicao) {
    case 0: rate = PercentualAdicional1; break;
    case 1: rate = plain; break;
    case 2: rate = PercentualAdicional2; break;
    case 3: rate = plain + PercentualAdicional1; break;
    case 4: rate = PercentualAdicional2 + PercentualAdicional1; break;
    case 5: rate = plain + PercentualAdicional2; break;
    case 6: rate = PercentualAdicional2 + plain + PercentualAdicional1; break;
    default: rate = 0; break;
    }
    return rate * base / 100;
}

double TComissao::CalculaSobreValor(double valor) const
{
    return valor * PercentualSobreValor.ToDouble() / 100;
}
