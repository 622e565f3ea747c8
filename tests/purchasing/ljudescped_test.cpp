// The discount arithmetic of the purchase order on figures worked by hand: an item's
// successive percentages, the order's list over its gross value with the freight left out of
// the base, the cent rounding, and the net value adding up exactly to its parts.
#include "purchasing/ljudescped.h"

#include <QList>
#include <QString>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

struct CasoItem {
    const char *nome;
    double vlrbru;
    QList<double> percentuais;
    double vlrdes;
};

TEST(DescontoPedidoCalculo, DescontoDoItemPorPercentuaisSucessivos)
{
    const CasoItem casos[] = {
        {"lista vazia", 100.00, {}, 0.00},
        {"10 e 5 sobre 100", 100.00, {10, 5}, -14.50},
        {"um desconto com dizima", 33.33, {10}, -3.33},
        {"acrescimo", 200.00, {-10}, 20.00},
        {"tres passos arredondados no fim", 1234.56, {12.5, 7.25, 3}, -262.70},
        {"meio centavo negativo vai para zero", 0.50, {3}, -0.01},
        {"valor bruto zero", 0.00, {10}, 0.00},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.nome);
        EXPECT_DOUBLE_EQ(descped::DescontoItem(c.vlrbru, c.percentuais), c.vlrdes);
        // The item value that follows is the gross plus the discount, to the cent.
        EXPECT_DOUBLE_EQ(c.vlrbru + descped::DescontoItem(c.vlrbru, c.percentuais), c.vlrbru + c.vlrdes);
    }
}

struct CasoPedido {
    const char *nome;
    descped::TotaisPedido totais;
    QList<double> percentuais;
    bool calculado;
    double descon;
    double vlrliq;
};

TEST(DescontoPedidoCalculo, ListaDoPedidoSobreOValorBruto)
{
    // vlrtot, outtax, vlrfre, vlrbon, descon (the value already on the order)
    const CasoPedido casos[] = {
        {"10 e acrescimo de 5 sobre 1000, frete fora da base", {900.00, 150.00, 30.00, 50.00, 0.00}, {10, -5},
         true, -55.00, 975.00},
        {"lista vazia deixa os valores", {1000.00, 0, 0, 0, -7.00}, {}, false, 0, 0},
        {"base e resultado zero", {0, 0, 25.00, 0, -3.00}, {10, 5}, false, 0, 0},
        {"base zerada pela bonificacao", {100.00, 0, 0, 100.00, -3.00}, {10}, false, 0, 0},
        {"desconto arredondado ao centavo", {333.33, 0, 0, 0, 0}, {33.33}, true, -111.10, 222.23},
        {"substitui o valor digitado antes", {500.00, 0, 12.34, 0, -99.00}, {2}, true, -10.00, 502.34},
        {"centavos que em double nao fecham", {0.10, 0.20, 0.00, 0.00, 0}, {-100}, true, 0.30, 0.60},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.nome);
        const auto r = descped::DescontoPedido(c.totais, c.percentuais);
        EXPECT_EQ(r.calculado, c.calculado);
        if (!c.calculado)
            continue;
        EXPECT_DOUBLE_EQ(r.descon, c.descon);
        EXPECT_DOUBLE_EQ(r.vlrliq, c.vlrliq);
    }
}

TEST(DescontoPedidoCalculo, ValorLiquidoSomaExataDasPartes)
{
    // 0.1 + 0.2 in double is not 0.3; the net value must be.
    EXPECT_EQ(descped::ValorLiquido({0.10, 0.20, 0.00, 0.00, 0.00}), 0.30);
    EXPECT_EQ(descped::ValorLiquido({1000.00, 0.00, 30.00, 50.00, -55.00}), 925.00);
    EXPECT_EQ(descped::ValorLiquido({10.00, 0.00, 0.00, 10.00, 0.00}), 0.00);
    EXPECT_EQ(descped::TextoValorLiquido(975.0), QStringLiteral("975.0000"));
    EXPECT_EQ(descped::TextoValorLiquido(5.5), QStringLiteral(" 5.5000"));
}

TEST(DescontoPedidoCalculo, PercentualDigitadoETipo)
{
    struct Caso {
        const char *nome;
        descped::LinhaDesconto linha;
        double digitavel;
        double descon;
        QString tipo;
    };
    const Caso casos[] = {
        {"-7 digitado e desconto 7", descped::PercentualDigitado(-7), 7, 7, descped::kTipoDesconto},
        {"7 digitado", descped::PercentualDigitado(7), 7, 7, descped::kTipoDesconto},
        {"combo acrescimo", descped::TipoEscolhido(u"Acréscimo"_s, 5), 5, -5, descped::kTipoAcrescimo},
        {"combo desconto", descped::TipoEscolhido(u"Desconto"_s, 5), 5, 5, descped::kTipoDesconto},
        {"outra escolha e desconto", descped::TipoEscolhido(QString(), 3), 3, 3, descped::kTipoDesconto},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.nome);
        EXPECT_DOUBLE_EQ(c.linha.digitavel, c.digitavel);
        EXPECT_DOUBLE_EQ(c.linha.descon, c.descon);
        EXPECT_EQ(c.linha.tipo, c.tipo);
    }
}

} // namespace
