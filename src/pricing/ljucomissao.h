// The commission rule of a document item: its rates and what they apply to.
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
};
