// The arithmetic of the purchase order's discounts and increases: an item's successive
// discount percentages turned into its discount value, the order's list applied one after
// the other to the order's gross value, and the order's net value. Percentages are signed as
// the lists hold them (positive lowers the value, negative raises it); the values that come
// out are signed as the order holds them (negative is a discount). Money comes out rounded
// to 2 decimals, so the net value is exactly the sum of its parts.
#pragma once
#include <QList>
#include <QString>

namespace descped {

// The item's discount value VLRDES for its gross value: 0 for an empty list; else the
// percentages applied one after the other and the result less the gross value
// (10 and 5 on 100.00 give -14.50).
double DescontoItem(double vlrbru, const QList<double> &percentuais);

struct TotaisPedido {
    double vlrtot = 0; // items total
    double outtax = 0; // other charges
    double vlrfre = 0; // freight: part of the net value, never of the base
    double vlrbon = 0; // bonus
    double descon = 0; // the order's current discount (negative) or increase value
};

// VLRTOT + OUTTAX + VLRFRE - VLRBON + DESCON, to the cent.
double ValorLiquido(const TotaisPedido &totais);
// The net value as the order's field receives it: "%7.4f".
QString TextoValorLiquido(double vlrliq);

struct ResultadoDescontoPedido {
    // False when nothing is to be written: an empty list, or a base and a result both 0.
    bool calculado = false;
    double descon = 0;
    double vlrliq = 0;
};

// The order's list applied to the base VLRTOT + OUTTAX - VLRBON (no freight): DESCON is the
// result less the base, VLRLIQ the net value with the new DESCON.
ResultadoDescontoPedido DescontoPedido(const TotaisPedido &totais, const QList<double> &percentuais);

// A line of the order's list as the grid shows it.
struct LinhaDesconto {
    double digitavel = 0; // the percentage as typed, never negative
    double descon = 0;    // the signed percentage stored
    QString tipo;         // "Desconto" or "Acréscimo"
};

inline const QString kTipoDesconto = QStringLiteral("Desconto");
inline const QString kTipoAcrescimo = QStringLiteral("Acréscimo");

// A typed percentage: always a discount of its absolute value (-7 is the discount 7).
LinhaDesconto PercentualDigitado(double digitado);
// The type chosen in the combo: "Acréscimo" makes the percentage an increase, anything
// else a discount.
LinhaDesconto TipoEscolhido(const QString &tipo, double digitavel);

} // namespace descped
