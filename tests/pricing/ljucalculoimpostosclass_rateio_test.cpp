// Sharing the document amounts over the items: the figures of each rule, the rounding by
// ArredondaDecimais, and shares that always add up to the document amount.
#include "documentos.h"
#include "pricing/ljucalculoimpostosclass.h"

#include <gtest/gtest.h>
#include <cmath>
#include <random>
#include <string>
#include <vector>
#include <QStringList>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

enum class Amount { DescontoAcrescimo, OutrasDespesas, Frete, Seguro, ValorFixo };

double share(const TImpostosItemDocumento &item, Amount amount)
{
    switch (amount) {
    case Amount::DescontoAcrescimo: return item.ValorDescontoAcrescimo;
    case Amount::OutrasDespesas: return item.ValorOutrasDespesas;
    case Amount::Frete: return item.ValorFrete;
    case Amount::Seguro: return item.ValorSeguro;
    case Amount::ValorFixo: return item.ValorFixo.ToDouble();
    }
    return 0;
}

void setAmount(TImpostosDocumento &doc, Amount amount, double value)
{
    switch (amount) {
    case Amount::DescontoAcrescimo: doc.DescontoAcrescimo = value; break;
    case Amount::OutrasDespesas: doc.OutrasDespesas = value; break;
    case Amount::Frete: doc.Frete = value; break;
    case Amount::Seguro: doc.Seguro = value; break;
    case Amount::ValorFixo: doc.ValorFixo = value; break;
    }
}

struct Item { double price; bool promotion; };

// A document of these items with the amount, totalled as the facade does before the calculator.
std::unique_ptr<TImpostos> document(const std::vector<Item> &items, Amount amount, double value)
{
    auto impostos = pricingtest::NovaVenda();
    TImpostosDocumento &doc = *impostos->Documento;
    for (const Item &item : items)
        pricingtest::AdicionaItem(doc, item.price, item.promotion);
    setAmount(doc, amount, value);
    doc.TotalizaValores();
    return impostos;
}

std::unique_ptr<TCalculoImpostosClass> calculator(TImpostos &impostos)
{
    auto calc = std::make_unique<TCalculoImpostosClass>(&impostos);
    calc->FDocumento = impostos.Documento.get();
    calc->FConfiguracoes = impostos.Configuracoes.get();
    return calc;
}

std::vector<double> shares(const TImpostosDocumento &doc, Amount amount)
{
    std::vector<double> result;
    for (const auto &item : *doc.Itens)
        result.push_back(share(*item, amount));
    return result;
}

void expectShares(const std::vector<double> &actual, const std::vector<double> &expected, const char *name)
{
    ASSERT_EQ(actual.size(), expected.size()) << name;
    for (size_t i = 0; i < actual.size(); ++i)
        EXPECT_EQ(pricingtest::Centavos(actual[i]), pricingtest::Centavos(expected[i])) << name << ", item " << i + 1 << ": " << actual[i];
}

// The exact share of each item (PrecoVenda x amount / base, as the sharing divides).
std::vector<double> exactShares(const TImpostosDocumento &doc, Amount amount, double value)
{
    double base = doc.TotalPrecoVenda;
    if (amount == Amount::DescontoAcrescimo && value < 0)
        base -= doc.TotalPromocao;
    std::vector<double> result;
    for (const auto &item : *doc.Itens)
        result.push_back(amount == Amount::DescontoAcrescimo && value < 0 && item->EmPromocao
                             ? 0
                             : item->PrecoVenda() * value / base);
    return result;
}

// What every sharing keeps: the shares add up to the amount to the cent, and each share lies
// within a cent of its exact share, on its side of zero (a discount share is never an
// increase, a freight share never negative).
void expectSharesKeepTheirExactShares(const TImpostosDocumento &doc, Amount amount, double value,
                                      const std::string &name)
{
    const std::vector<double> actual = shares(doc, amount);
    const std::vector<double> exact = exactShares(doc, amount, value);
    double sum = 0;
    for (size_t i = 0; i < actual.size(); ++i) {
        sum += actual[i];
        EXPECT_LT(std::abs(actual[i] - exact[i]), 0.01 - 1e-9) << name << ", item " << i + 1 << ": " << actual[i]
                                                                << " for " << exact[i];
        EXPECT_GE(actual[i] * value, 0) << name << ", item " << i + 1 << ": " << actual[i] << " of " << value;
    }
    EXPECT_EQ(pricingtest::Centavos(sum), pricingtest::Centavos(value)) << name;
}

std::vector<Item> equalItems(int count, double price)
{
    return std::vector<Item>(size_t(count), Item{price, false});
}

// Runs of equal shares, in list order: {share, how many items}.
std::vector<double> runs(std::initializer_list<std::pair<double, int>> pieces)
{
    std::vector<double> result;
    for (const auto &[share, count] : pieces)
        result.insert(result.end(), size_t(count), share);
    return result;
}

// Where the cents the roundings leave over go: one per item to the items whose rounding fell
// furthest short (largest remainder), ties to the first item (not on promotion for a discount
// or increase), never all to one item: 150 items of 0.50 with a discount of 1.00 round to
// -0.01 each, and the 50 cents over become 50 items without discount, not one item with an
// increase of 0.49.
TEST(Rateio, SharesAndWhereTheRemainderGoes)
{
    struct Case {
        const char *name;
        std::vector<Item> items;
        Amount amount;
        double value;
        std::vector<double> expected;
    };
    const Case cases[] = {
        {"discount over three equal items: the cent to the first",
         {{10, false}, {10, false}, {10, false}}, Amount::DescontoAcrescimo, -10, {-3.34, -3.33, -3.33}},
        {"discount skips promotion items; the cent to the first item not on promotion",
         {{10, true}, {10, false}, {10, false}, {10, false}}, Amount::DescontoAcrescimo, -10, {0, -3.34, -3.33, -3.33}},
        {"increase reaches promotion items; the cent still to the first not on promotion",
         {{10, true}, {10, false}, {10, false}}, Amount::DescontoAcrescimo, 10, {3.33, 3.34, 3.33}},
        {"increase on a document all on promotion: the cent to the first item",
         {{10, true}, {10, true}, {10, true}}, Amount::DescontoAcrescimo, 10, {3.34, 3.33, 3.33}},
        {"discount in proportion to the prices",
         {{25, false}, {75, false}}, Amount::DescontoAcrescimo, -10, {-2.5, -7.5}},
        {"other expenses", {{1, false}, {1, false}, {1, false}}, Amount::OutrasDespesas, 1, {0.34, 0.33, 0.33}},
        {"freight: shares rounded up, the first item gives the cent back",
         {{1, false}, {1, false}, {1, false}}, Amount::Frete, 2, {0.66, 0.67, 0.67}},
        {"insurance", {{10, false}, {10, false}, {10, false}}, Amount::Seguro, 20, {6.66, 6.67, 6.67}},
        {"fixed value", {{10, false}, {10, false}, {10, false}}, Amount::ValorFixo, 10, {3.34, 3.33, 3.33}},
        {"thirds: expenses of 1.00, the tie to the first item", equalItems(3, 1), Amount::OutrasDespesas, 1,
         {0.34, 0.33, 0.33}},
        {"thirds: a discount of 10.00", equalItems(3, 10), Amount::DescontoAcrescimo, -10, {-3.34, -3.33, -3.33}},
        {"sevenths: 1.00 over prices 1, 1, 5 (0.1429, 0.1429, 0.7143): the cent to the largest remainder",
         {{1, false}, {1, false}, {5, false}}, Amount::Frete, 1, {0.14, 0.14, 0.72}},
        {"sevenths: an increase of 10.00 over seven equal items", equalItems(7, 3), Amount::DescontoAcrescimo, 10,
         runs({{1.42, 1}, {1.43, 6}})},
        {"one cent over 100 items", equalItems(100, 1), Amount::OutrasDespesas, 0.01, runs({{0.01, 1}, {0, 99}})},
        {"150 items of 0.50, a discount of 1.00", equalItems(150, 0.5), Amount::DescontoAcrescimo, -1,
         runs({{0, 50}, {-0.01, 100}})},
        {"150 items of 0.50, an increase of 1.00", equalItems(150, 0.5), Amount::DescontoAcrescimo, 1,
         runs({{0, 50}, {0.01, 100}})},
        {"150 items of 0.50, freight of 1.00", equalItems(150, 0.5), Amount::Frete, 1, runs({{0, 50}, {0.01, 100}})},
        {"150 items of 0.50, insurance of 1.00", equalItems(150, 0.5), Amount::Seguro, 1, runs({{0, 50}, {0.01, 100}})},
        {"300 items of 0.50, a discount of 1.00", equalItems(300, 0.5), Amount::DescontoAcrescimo, -1,
         runs({{-0.01, 100}, {0, 200}})},
        {"300 items of 0.50, expenses of 1.00", equalItems(300, 0.5), Amount::OutrasDespesas, 1,
         runs({{0.01, 100}, {0, 200}})},
        {"300 items of 0.50, a fixed value of 1.00", equalItems(300, 0.5), Amount::ValorFixo, 1,
         runs({{0.01, 100}, {0, 200}})},
    };
    for (const Case &c : cases) {
        auto impostos = document(c.items, c.amount, c.value);
        auto calc = calculator(*impostos);
        pricingtest::LimpaMensagens();
        calc->Rateia();
        expectShares(shares(*impostos->Documento, c.amount), c.expected, c.name);
        expectSharesKeepTheirExactShares(*impostos->Documento, c.amount, c.value, c.name);
        EXPECT_TRUE(pricingtest::Mensagens().isEmpty()) << c.name;
    }
}

// Shares are rounded with ArredondaDecimais: 10.00 x 4.69 / 20.00 is the double 2.345, which
// it takes to 2.35 (std::round of 234.4999... would give 2.34), and -2.345 to -2.34 (a
// rounding symmetric around zero would give -2.35). Each rounding moves the cent left over.
TEST(Rateio, SharesAreRoundedByArredondaDecimais)
{
    {
        auto impostos = document({{10, false}, {10, false}}, Amount::OutrasDespesas, 4.69);
        calculator(*impostos)->Rateia();
        const TImpostosDocumento &doc = *impostos->Documento;
        EXPECT_DOUBLE_EQ(doc.Itens->Items(0)->ValorOutrasDespesas, 2.34);   // 2.35 - 0.01
        EXPECT_DOUBLE_EQ(doc.Itens->Items(1)->ValorOutrasDespesas, 2.35);
    }
    {
        auto impostos = document({{10, false}, {10, false}}, Amount::DescontoAcrescimo, -4.69);
        calculator(*impostos)->Rateia();
        const TImpostosDocumento &doc = *impostos->Documento;
        EXPECT_DOUBLE_EQ(doc.Itens->Items(0)->ValorDescontoAcrescimo, -2.35);   // -2.34 - 0.01
        EXPECT_DOUBLE_EQ(doc.Itens->Items(1)->ValorDescontoAcrescimo, -2.34);
    }
}

TEST(Rateio, DiscountOnADocumentAllOnPromotion)
{
    auto impostos = document({{10, true}, {20, true}}, Amount::DescontoAcrescimo, -5);
    TImpostosDocumento &doc = *impostos->Documento;
    doc.Itens->Items(1)->ValorDescontoAcrescimo = -1;   // a share from before is cleared
    pricingtest::LimpaMensagens();
    calculator(*impostos)->Rateia();
    EXPECT_EQ(shares(doc, Amount::DescontoAcrescimo), (std::vector<double>{0, 0}));
    EXPECT_EQ(pricingtest::Mensagens(), QStringList{u"Não é permitido desconto para documento exclusivamente em promoção. "
                                       u"|TCalculoImpostosClass.RateiaDescontoAcrescimo|."_s});
}

TEST(Rateio, FreightGivenPerItem)
{
    auto impostos = pricingtest::NovaVenda();
    TImpostosDocumento &doc = *impostos->Documento;
    doc.IgnoraAliquotaZero = true;
    pricingtest::AdicionaItem(doc, 10)->ValorFrete = 1.25;
    pricingtest::AdicionaItem(doc, 30)->ValorFrete = 2.5;
    doc.FreteNosItens = true;
    doc.Frete = 100;
    // The calculator leaves the items' freight alone...
    doc.TotalizaValores();
    calculator(*impostos)->Rateia();
    EXPECT_EQ(shares(doc, Amount::Frete), (std::vector<double>{1.25, 2.5}));
    // ...and the calculation makes the document freight their sum.
    impostos->Calcular();
    EXPECT_EQ(doc.Frete, 3.75);
    EXPECT_EQ(shares(doc, Amount::Frete), (std::vector<double>{1.25, 2.5}));
}

TEST(Rateio, WithoutRateiaTheDocumentAmountsAreTheItemsSums)
{
    auto impostos = document({{10, false}, {20, false}}, Amount::Frete, 50);
    TImpostosDocumento &doc = *impostos->Documento;
    doc.Rateia = false;
    TImpostosItemDocumento &a = *doc.Itens->Items(0);
    TImpostosItemDocumento &b = *doc.Itens->Items(1);
    a.ValorFrete = 1;  b.ValorFrete = 2;
    a.ValorSeguro = 0.5;  b.ValorSeguro = 0.25;
    a.ValorOutrasDespesas = 3;
    a.ValorDescontoAcrescimo = -1;  b.ValorDescontoAcrescimo = -0.5;
    a.ValorFixo = Fixed4::FromRaw(15000);  b.ValorFixo = Fixed4::FromRaw(1);
    calculator(*impostos)->Rateia();
    EXPECT_EQ(doc.Frete, 3);
    EXPECT_EQ(doc.Seguro, 0.75);
    EXPECT_EQ(doc.OutrasDespesas, 3);
    EXPECT_EQ(doc.DescontoAcrescimo, -1.5);
    EXPECT_EQ(doc.ValorFixo, 1.5001);
    EXPECT_EQ(a.ValorFrete, 1);   // the items keep their shares
}

// Over many generated documents every set of shares adds up to its document amount to the
// cent (the fixed value to the 1/10000), each share within a cent of its exact share and on
// its side of zero, whatever the prices, promotions and amounts.
TEST(Rateio, SharesAlwaysAddUpToTheDocumentAmount)
{
    std::mt19937 random(20240611);
    std::uniform_int_distribution<int> itemCount(1, 9), cents(1, 500000), amountCents(0, 300000),
        coin(0, 3);
    const Amount amounts[] = {Amount::DescontoAcrescimo, Amount::OutrasDespesas, Amount::Frete, Amount::Seguro,
                              Amount::ValorFixo};
    for (int run = 0; run < 400; ++run) {
        std::vector<Item> items(size_t(itemCount(random)));
        bool anyOffPromotion = false;
        for (Item &item : items) {
            item.price = cents(random) / 100.0;
            item.promotion = coin(random) == 0;
            anyOffPromotion = anyOffPromotion || !item.promotion;
        }
        for (Amount amount : amounts) {
            double value = amountCents(random) / 100.0;
            if (amount == Amount::DescontoAcrescimo && coin(random) < 2 && anyOffPromotion)
                value = -value;   // a discount
            auto impostos = document(items, amount, value);
            calculator(*impostos)->Rateia();
            const TImpostosDocumento &doc = *impostos->Documento;
            if (amount == Amount::ValorFixo) {
                Fixed4 sum;
                for (const auto &item : *doc.Itens)
                    sum += item->ValorFixo;
                EXPECT_EQ(sum, Fixed4::FromDouble(value)) << "run " << run;
                continue;
            }
            for (const auto &item : *doc.Itens) {
                if (value < 0 && item->EmPromocao) {
                    EXPECT_EQ(item->ValorDescontoAcrescimo, 0) << "run " << run;
                }
            }
            expectSharesKeepTheirExactShares(doc, amount, value,
                                             "run " + std::to_string(run) + ", amount " + std::to_string(int(amount)));
        }
    }
}

// The facade totals the values before the calculator shares by them: a document calculated
// twice gets the same shares both times.
TEST(Rateio, ASecondCalculationSharesTheSameWay)
{
    auto impostos = pricingtest::NovaVenda();
    TImpostosDocumento &doc = *impostos->Documento;
    doc.IgnoraAliquotaZero = true;
    pricingtest::AdicionaItens(doc, {10, 10, 10});
    doc.OutrasDespesas = 10;
    impostos->Calcular();
    EXPECT_EQ(doc.TotalPrecoVenda, 30);
    impostos->Calcular();
    EXPECT_EQ(doc.TotalPrecoVenda, 30);
    expectShares(shares(doc, Amount::OutrasDespesas), {3.34, 3.33, 3.33}, "second calculation");
}

} // namespace
