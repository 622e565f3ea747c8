/*
 * Turns lists of percentages into discount or increase values and net values for a purchase order,
 * keeping no state between calls. The percentages compound unrounded, and Dinheiro rounds once at
 * the end. For a whole order, the rounded discount then goes into ValorLiquido, so the net value
 * agrees with the discount stored beside it.
 */
#include "purchasing/ljudescped.h"

#include "foundation/ljufnger_geral.h"

#include <QList>
#include <QString>

#include <cmath>

namespace descped {

namespace {

// The percentages applied one after the other; long double keeps the intermediate values
// from drifting before the single rounding at the end.
long double Aplica(long double valor, const QList<double> &percentuais)
{
    // Each percentage acts on what the previous ones left, and a negative one raises it: -10 takes
    // 100 to 110.
    for (double p : percentuais)
        valor -= static_cast<long double>(p) * valor / 100.0L;
    return valor;
}

double Dinheiro(long double valor)
{
    const double r = ArredondaDecimais(static_cast<double>(valor), 2);
    return r == 0.0 ? 0.0 : r; // no -0.00
}

} // namespace

double DescontoItem(double vlrbru, const QList<double> &percentuais)
{
    if (percentuais.isEmpty())
        return 0.0;
    const long double base = vlrbru;
    return Dinheiro(Aplica(base, percentuais) - base);
}

double ValorLiquido(const TotaisPedido &t)
{
    // Each part is money of 2 decimals: summing in cents keeps the total exact.
    const auto cents = [](double v) { return std::llround(static_cast<long double>(v) * 100.0L); };
    const long long total = cents(t.vlrtot) + cents(t.outtax) + cents(t.vlrfre) - cents(t.vlrbon) + cents(t.descon);
    return Dinheiro(static_cast<long double>(total) / 100.0L);
}

QString TextoValorLiquido(double vlrliq) { return QString::asprintf("%7.4f", vlrliq); }

ResultadoDescontoPedido DescontoPedido(const TotaisPedido &totais, const QList<double> &percentuais)
{
    ResultadoDescontoPedido r;
    if (percentuais.isEmpty())
        return r;
    const long double base = static_cast<long double>(totais.vlrtot) + totais.outtax - totais.vlrbon;
    const long double resultado = Aplica(base, percentuais);
    // A base of 0 stays 0 under finite percentages, so the default result goes back with calculado
    // false.
    if (base == 0.0L && resultado == 0.0L)
        return r;
    r.calculado = true;
    r.descon = Dinheiro(resultado - base);
    // The copy's old discount must be replaced before the net value is taken, or the previous
    // discount would be counted.
    TotaisPedido novo = totais;
    novo.descon = r.descon;
    r.vlrliq = ValorLiquido(novo);
    return r;
}

LinhaDesconto PercentualDigitado(double digitado)
{
    const double absoluto = std::fabs(digitado);
    return {absoluto, absoluto, kTipoDesconto};
}

LinhaDesconto TipoEscolhido(const QString &tipo, double digitavel)
{
    const double absoluto = std::fabs(digitavel);
    // The sign flips because Aplica subtracts: an increase of 5 is stored as -5. Zero is handled
    // apart so that it never becomes -0.0.
    if (tipo == kTipoAcrescimo)
        return {absoluto, absoluto == 0.0 ? 0.0 : -absoluto, kTipoAcrescimo};
    return {absoluto, absoluto, kTipoDesconto};
}

} // namespace descped
