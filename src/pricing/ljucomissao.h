// The commission rule of a document item: its rates, what they apply to, and the commission
// they give.
#pragma once
#include "pricing/fixed4.h"

#include <QtGlobal>

class TComissao {
public:
    // Rate (%) of the financed part; the plain rate.
    double PercentualFinanciado = 0;
    double PercentualAdicional1 = 0;
    double PercentualAdicional2 = 0;
    // Rate (%) of the cash part.
    double PercentualEntrada = 0;
    // 1 = sale value; 7 and 8 = total less the deduction; others = total.
    quint8 BaseCalculo = 0;
    // Which rates are summed (0-6).
    quint8 Composicao = 0;
    // Rate (%) of the commission on the sale value.
    Fixed4 PercentualSobreValor;

    // The commission on the base (the price for BaseCalculo 1, else the total, less the
    // deduction for 7 and 8) at the rates Composicao sums: 0 the first additional rate, 1 the
    // plain rate, 2 the second additional rate, 3 plain + first, 4 second + first, 5 plain +
    // second, 6 all three; any other 0. With a cash rate of its own (4 decimals, not 0 and
    // not the plain rate) the plain rate is the mean of the cash and financed rates weighted
    // by the cash and financed parts of the total. Not rounded.
    double Calcula(double deducao, double total, double preco, double financiado, double entrada) const;
    // The commission on the value at PercentualSobreValor; not rounded.
    double CalculaSobreValor(double valor) const;
};
