// The codes of the sales calculator: the ICMS CST and the Simples CSOSN, the IPI, PIS and
// COFINS CSTs, and the CFOP by both tables and by the product's own groups.
#include "vendas.h"

#include <gtest/gtest.h>
#include <functional>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

using Prepara = std::function<void(TImpostos &, TImpostosDocumento &, TImpostosItemDocumento &)>;

// Builds setups from field changes, so each row of a table says only what it changes.
Prepara all(std::initializer_list<Prepara> parts)
{
    // The braces' array behind an initializer_list ends with the call that made it, while the
    // returned function runs much later, from the test loop. The parts are therefore copied into a
    // vector, which the lambda then holds by value.
    std::vector<Prepara> list(parts);
    return [list](TImpostos &i, TImpostosDocumento &d, TImpostosItemDocumento &it) {
        // The parts run in the order written, so when two of them set the same field the later one
        // wins.
        for (const Prepara &part : list)
            part(i, d, it);
    };
}
Prepara kind(quint8 tipo) { return [=](TImpostos &, TImpostosDocumento &d, TImpostosItemDocumento &) { d.Natureza->Tipo = tipo; }; }
// Writes the item's own treatment directly. A full calculation takes it from the product's state
// records, which the tests calling a single step do not need to fill in.
Prepara treatment(quint8 tipo) { return [=](TImpostos &, TImpostosDocumento &, TImpostosItemDocumento &it) { it.TipoICMS = tipo; }; }
// The value is a percentage, so 10 means 10 %. Any reduction moves a taxed item from 000 to 020
// and an item with ST retained now from 010 to 070.
Prepara reduction(double r) { return [=](TImpostos &, TImpostosDocumento &, TImpostosItemDocumento &it) { it.PercentualReducao = r; }; }
// As the case names below use it: 0 is no ST, 1 is ST retained before and 2 is ST retained now.
Prepara stMode(quint8 m) { return [=](TImpostos &, TImpostosDocumento &, TImpostosItemDocumento &it) { it.ModoST = m; }; }
// Three plain flags in a fixed order, easy to swap by mistake: operation(false, true, true) is an
// interstate sale to a final consumer who is a contributor. They are written straight to the
// document, so a row can combine them freely without a receiver that would produce them.
Prepara operation(bool interna, bool consumidor, bool contribuinte)
{
    return [=](TImpostos &, TImpostosDocumento &d, TImpostosItemDocumento &) {
        d.Interna = interna;
        d.ConsumidorFinal = consumidor;
        d.Contribuinte = contribuinte;
    };
}
// The first code is for items without ST, the second for ST items. A row that fixes only one of
// them leaves the other sort of item with the code of its own treatment.
Prepara natureCodes(const char *cst, const char *cstST)
{
    // Only the pointers are captured. That holds because the callers pass string literals or table
    // entries that point to literals, which live as long as the program.
    return [=](TImpostos &, TImpostosDocumento &d, TImpostosItemDocumento &) {
        d.Natureza->CSTICMS = QString::fromLatin1(cst);
        d.Natureza->CSTICMSST = QString::fromLatin1(cstST);
    };
}
// The switch is on the nature, not on the item. With it off, the code depends on the kind, the
// item's treatment, the CFOP and the receiver: 051 for a transfer, otherwise 090 or 041.
Prepara noICMS() { return [](TImpostos &, TImpostosDocumento &d, TImpostosItemDocumento &) { d.Natureza->CalculaICMS = false; }; }
// Sets the internal CFOP alone. The row with " 592900" passes only if the code is trimmed and
// compared by its first four digits, since a CFOP outside the special ones gives 041 to a
// contributor, not 090.
Prepara cfopInterno(const char *cfop)
{
    return [=](TImpostos &, TImpostosDocumento &d, TImpostosItemDocumento &) { d.Natureza->CFOPInterno = QString::fromLatin1(cfop); };
}
// Takes the code with two or three digits: "20" comes out as "020", and "060" is kept as it is.
Prepara original(const char *cst)
{
    return [=](TImpostos &, TImpostosDocumento &, TImpostosItemDocumento &it) { it.CSTOriginal = QString::fromLatin1(cst); };
}
// Sets the document's final permission to pass credit, not the issuer's setting it is worked out
// from. SimplesCreditChoosesTheCSOSN covers that step.
Prepara regime(quint8 r, bool credito)
{
    return [=](TImpostos &, TImpostosDocumento &d, TImpostosItemDocumento &) {
        d.Filial->Regime = r;
        d.PermiteCredito = credito;
    };
}

// The rows also fix which rule wins. A code fixed on the nature comes before everything else, even
// the original code of a return: kind 3 with original "41" and a fixed "00" gives 000.
TEST(VendaCodigos, DefineCSTICMS)
{
    // The setup is stored here and run only once the row's document and item exist. The expected
    // code has three digits, a 0 before the two of the CST.
    struct Case { const char *name; Prepara setup; const char *expected; };
    const Case cases[] = {
        // Returns take the returned document's code.
        {"kind 3: the original code", all({kind(3), original("20")}), "020"},
        {"kind 10: the original code", all({kind(10), original("060")}), "060"},
        {"kind 12 without original code", all({kind(12), original("")}), "000"},
        // By the item's treatment.
        {"kind 13", kind(13), "090"},
        {"exempt", treatment(2), "041"},
        {"not taxed", treatment(3), "040"},
        {"exempt internally, internal", all({treatment(5), operation(true, false, true)}), "040"},
        {"exempt internally, interstate", all({treatment(5), operation(false, false, true)}), "000"},
        {"ST retained now, reduced", all({treatment(4), stMode(2), reduction(10)}), "070"},
        {"ST, no ST, reduced", all({treatment(4), stMode(0), reduction(10)}), "070"},
        {"ST retained before, reduced, internal", all({treatment(4), stMode(1), reduction(10), operation(true, true, false)}), "060"},
        {"ST retained before, reduced, interstate reseller", all({treatment(4), stMode(1), reduction(10), operation(false, false, true)}), "060"},
        {"ST retained before, reduced, interstate consumer contributor", all({treatment(4), stMode(1), reduction(10), operation(false, true, true)}), "060"},
        {"ST retained before, reduced, interstate non-contributor", all({treatment(4), stMode(1), reduction(10), operation(false, true, false)}), "020"},
        {"ST retained now", all({treatment(4), stMode(2)}), "010"},
        {"ST retained before, internal", all({treatment(4), stMode(1), operation(true, true, false)}), "060"},
        {"ST retained before, interstate non-contributor", all({treatment(4), stMode(1), operation(false, true, false)}), "000"},
        {"taxed, reduced", all({treatment(1), reduction(33.33)}), "020"},
        {"taxed", treatment(1), "000"},
        {"treatment not informed", treatment(0), "000"},
        // Natures without ICMS.
        {"no ICMS, transfer", all({noICMS(), kind(8)}), "051"},
        {"no ICMS, ST item to a contributor", all({noICMS(), treatment(4), operation(true, false, true)}), "090"},
        {"no ICMS, ST item to a non-contributor", all({noICMS(), treatment(4), operation(true, true, false)}), "041"},
        {"no ICMS, CFOP 5929 to a contributor", all({noICMS(), cfopInterno(" 592900"), operation(true, false, true)}), "090"},
        {"no ICMS, CFOP 6922 to a non-contributor", all({noICMS(), cfopInterno("6922"), operation(true, true, false)}), "041"},
        {"no ICMS, CFOP 5927 to a contributor", all({noICMS(), cfopInterno("5927"), operation(true, false, true)}), "090"},
        {"no ICMS, other CFOP to a contributor", all({noICMS(), cfopInterno("5102"), operation(true, false, true)}), "041"},
        // Incoming natures: the item may ignore the ICMS treatment.
        {"incoming, item ignores ICMS", all({kind(0), [](auto &, auto &, auto &it) { it.IgnoraTributacao = true; }}), "041"},
        {"incoming, item ignores ICMS, ClassificaSempre", all({kind(0), [](auto &i, auto &, auto &it) {
             // With the same item as in the row above, which gives 041, ClassificaSempre cancels
             // the effect of IgnoraTributacao, and the ordinary treatment gives 000.
             it.IgnoraTributacao = true; i.Configuracoes->ClassificaSempre = true; }}), "000"},
        {"incoming, item does not ignore ICMS", kind(4), "000"},
        {"kind 5 with an outgoing CFOP, item ignores ICMS", all({kind(5), cfopInterno("5102"), [](auto &, auto &, auto &it) {
             // Kind 5 has no direction of its own and takes it from the CFOP. With 5102 it counts
             // as outgoing, so IgnoraTributacao has no effect and the result is 000; with 1102, in
             // the next row, it counts as incoming and gives 041.
             it.IgnoraTributacao = true; }}), "000"},
        {"kind 5 with an incoming CFOP, item ignores ICMS", all({kind(5), cfopInterno("1102"), [](auto &, auto &, auto &it) {
             it.IgnoraTributacao = true; }}), "041"},
        // The nature's fixed codes.
        {"fixed code, item without ST", all({natureCodes("41", ""), treatment(1)}), "041"},
        {"fixed code, ST item keeps its own", all({natureCodes("41", ""), treatment(4), stMode(2)}), "010"},
        {"fixed ST code, ST item", all({natureCodes("", "60"), treatment(4), stMode(2)}), "060"},
        {"fixed ST code, item without ST keeps its own", all({natureCodes("", "60"), treatment(1), reduction(5)}), "020"},
        {"both fixed, item without ST", all({natureCodes("00", "60"), treatment(3)}), "000"},
        {"both fixed, ST item", all({natureCodes("00", "60"), treatment(4)}), "060"},
        {"both fixed, return", all({natureCodes("00", "60"), kind(3), original("41")}), "000"},
    };
    // Each row gets a new document, so no field set by one row reaches the next. EXPECT rather
    // than ASSERT lets the remaining rows run after a failure.
    for (const Case &c : cases) {
        auto impostos = pricingtest::NovaVenda();
        TImpostosDocumento &doc = *impostos->Documento;
        TImpostosItemDocumento *item = pricingtest::AdicionaItem(doc, 10);
        // Must come after the item is added and before the calculator runs, because the setup
        // writes to the item as well as to the document.
        c.setup(*impostos, doc, *item);
        // This step is called alone, without DefineDocumento or DefineItens before it, so the
        // flags and item fields it reads are the ones the setup wrote.
        pricingtest::Calculadora(*impostos)->DefineCSTICMS();
        EXPECT_EQ(item->CSTICMS, QString::fromLatin1(c.expected)) << c.name;
    }
}

// The Simples issuer's CSOSN for each CST (with and without credit to pass on), and back to
// a CST for the other regimes; the codes come from the nature so every one is reached.
TEST(VendaCodigos, CSOSNBothWays)
{
    struct Case { const char *cst; const char *comCredito; const char *semCredito; };
    // Credit makes a difference for 00, 10, 20, 40 and 70 only. A code without a counterpart is
    // just filled up to three digits, 99 to 099, and one that is already a CSOSN, 101, stays.
    const Case toCsosn[] = {
        {"00", "101", "102"}, {"10", "201", "202"}, {"20", "101", "102"}, {"30", "103", "103"},
        {"40", "300", "103"}, {"41", "400", "400"}, {"51", "400", "400"}, {"60", "500", "500"},
        {"70", "201", "202"}, {"90", "900", "900"}, {"99", "099", "099"}, {"101", "101", "101"},
    };
    for (const Case &c : toCsosn)
        for (bool credito : {true, false}) {
            auto impostos = pricingtest::NovaVenda();
            TImpostosDocumento &doc = *impostos->Documento;
            TImpostosItemDocumento *item = pricingtest::AdicionaItem(doc, 10);
            // The same code goes to both sides of the nature, so the result does not depend on
            // whether the item has ST.
            natureCodes(c.cst, c.cst)(*impostos, doc, *item);
            regime(0, credito)(*impostos, doc, *item);
            pricingtest::Calculadora(*impostos)->DefineCSTICMS();
            EXPECT_EQ(item->CSTICMS, QString::fromLatin1(credito ? c.comCredito : c.semCredito)) << c.cst << credito;
        }
    struct Back { const char *csosn; const char *cst; };
    // This is not the inverse of the table above: 20 becomes 101, but 101 comes back as 000,
    // without the reduction. CSOSNs with no row of their own, such as 999 and 150, fall to 090,
    // while 060, 00 and A10 are not taken as CSOSNs and are only filled up to three digits where
    // shorter.
    const Back toCst[] = {
        {"101", "000"}, {"102", "000"}, {"201", "010"}, {"202", "010"}, {"203", "030"}, {"103", "040"},
        {"300", "040"}, {"400", "041"}, {"500", "060"}, {"900", "090"}, {"999", "090"}, {"150", "090"},
        {"060", "060"}, {"00", "000"}, {"A10", "A10"},
    };
    // The three regimes other than Simples must convert alike, so the 15 codes run under each of
    // them, 45 documents in all.
    for (quint8 r : {1, 2, 3})
        for (const Back &c : toCst) {
            auto impostos = pricingtest::NovaVenda();
            TImpostosDocumento &doc = *impostos->Documento;
            TImpostosItemDocumento *item = pricingtest::AdicionaItem(doc, 10);
            natureCodes(c.csosn, c.csosn)(*impostos, doc, *item);
            regime(r, true)(*impostos, doc, *item);
            pricingtest::Calculadora(*impostos)->DefineCSTICMS();
            // quint8 is a character type and would print as a control character, hence the int()
            // in the message.
            EXPECT_EQ(item->CSTICMS, QString::fromLatin1(c.cst)) << c.csosn << int(r);
        }
}

// A Simples issuer selling a taxed item without reduction to a contributor that is not a
// Simples company: "101" when it may pass credit, "102" when it may not.
TEST(VendaCodigos, SimplesCreditChoosesTheCSOSN)
{
    for (bool permite : {true, false}) {
        auto impostos = pricingtest::NovaVenda();
        TImpostosDocumento &doc = *impostos->Documento;
        doc.Filial->Regime = 0;
        // Only the issuer's setting is given here. DefineDocumento has to turn it into the
        // document's permission by looking at the regime and the receiver too.
        doc.Filial->PermiteCreditoSimples = permite;
        pricingtest::ReceptorContribuinte(doc);
        TImpostosItemDocumento *item = pricingtest::ItemTributado(doc, 100, 18);
        // Held in a variable so that the three steps run on one calculator.
        auto calc = pricingtest::Calculadora(*impostos);
        calc->DefineDocumento();
        calc->DefineItens();
        // Comes last because it reads what the two steps before left on the document and on the
        // item.
        calc->DefineCSTICMS();
        EXPECT_EQ(item->CSTICMS, permite ? u"101"_s : u"102"_s);
    }
}

// The second digit of the pattern is kept and the first follows the direction of the nature: 5 for
// the outgoing kinds here (1, 9) and 0 for the incoming ones (0, 2, 4, 13, 14), so "50" gives 50
// or 00. The whole pattern "99" is apart, giving 99 or 49, whereas a lone "9" gives 59.
TEST(VendaCodigos, DefineCSTIPI)
{
    // The last column is the classification code expected on the item: the product's, or 131 when
    // the IPI is suspended. A blank pattern gives neither a CST nor 131, even with a Suframa
    // registration.
    struct Case { const char *pattern; quint8 kind; const char *suframa; const char *cst; int code; };
    // The product's classification code is 999.
    const Case cases[] = {
        {"", 9, "", "", 999},
        {"  ", 9, "", "", 999},
        {"50", 9, "", "50", 999},
        {"50", 0, "", "00", 999},
        {"99", 9, "", "99", 999},
        {"99", 2, "", "49", 999},
        {"2", 9, "", "52", 999},     // "X2"
        {"2", 4, "", "02", 999},
        {"04", 13, "", "04", 999},
        {"04", 14, "", "04", 999},
        {"04", 1, "", "54", 999},
        {"9", 9, "", "59", 999},     // "X9": only the second character counts
        // Suframa: suspended.
        {"50", 9, "200123456", "55", 131},
        {"99", 9, "200123456", "55", 131},
        {"50", 0, "200123456", "05", 131},
        {"99", 13, "200123456", "05", 131},
        {"", 9, "200123456", "", 999},
    };
    for (const Case &c : cases) {
        auto impostos = pricingtest::NovaVenda();
        TImpostosDocumento &doc = *impostos->Documento;
        doc.Natureza->Tipo = c.kind;
        doc.Parceiro->InscricaoSuframa = QString::fromLatin1(c.suframa);
        TImpostosItemDocumento *item = pricingtest::AdicionaItem(doc, 10);
        item->Produto->Federais->CSTIPI = QString::fromLatin1(c.pattern);
        item->Produto->Federais->CodigoEnquadramentoIPI = 999;
        // A value no row expects. Without it, the blank patterns would pass even if the method
        // left the field untouched instead of clearing it.
        item->CSTIPI = u"??"_s;
        pricingtest::Calculadora(*impostos)->DefineCSTIPI();
        EXPECT_EQ(item->CSTIPI, QString::fromLatin1(c.cst)) << c.pattern << ' ' << int(c.kind) << ' ' << c.suframa;
        EXPECT_EQ(item->CodigoEnquadramentoIPI, c.code) << c.pattern << ' ' << int(c.kind) << ' ' << c.suframa;
    }
}

TEST(VendaCodigos, DefineCSTPISAndCOFINS)
{
    // Order of choice in the rows: the nature's code if it is not blank, under any regime.
    // Otherwise regimes 1 and 2 take the product's code as it is, while 0 and 3 keep it only if it
    // is one of the codes without the tax and give 99 for the others, as with 49 and 06.
    struct Case { const char *natureza; quint8 regime; const char *produto; const char *expected; };
    const Case cases[] = {
        {"06", 0, "01", "06"},   // the nature's
        {"", 0, "01", "99"},     // Simples
        {"", 3, "49", "99"},
        {"", 0, "02", "02"},     // codes without the tax stay
        {"", 0, "03", "03"},
        {"", 3, "04", "04"},
        {"", 0, "05", "05"},
        {"", 0, "08", "08"},
        {"", 0, "06", "99"},
        {"", 1, "01", "01"},     // the product's
        {"", 2, "06", "06"},
        {"  ", 1, "49", "49"},
    };
    // Every row runs twice, once for each tax, as both must follow the same rules.
    for (const Case &c : cases)
        for (bool cofins : {false, true}) {
            auto impostos = pricingtest::NovaVenda();
            TImpostosDocumento &doc = *impostos->Documento;
            (cofins ? doc.Natureza->CSTCOFINS : doc.Natureza->CSTPIS) = QString::fromLatin1(c.natureza);
            (cofins ? doc.Natureza->CSTPIS : doc.Natureza->CSTCOFINS) = u"77"_s;   // the other tax's
            doc.Filial->Regime = c.regime;
            TImpostosItemDocumento *item = pricingtest::AdicionaItem(doc, 10);
            // One product field serves both taxes; only the nature has a code for each.
            item->Produto->Federais->CSTPISCOFINS = QString::fromLatin1(c.produto);
            auto calc = pricingtest::Calculadora(*impostos);
            calc->DefineCSTPIS();
            calc->DefineCSTCOFINS();
            EXPECT_EQ(cofins ? item->CSTCOFINS : item->CSTPIS, QString::fromLatin1(c.expected))
                << c.natureza << int(c.regime) << c.produto << cofins;
            // 77 is in no row, so a method reading the other tax's nature code would fail either
            // here or in the check above.
            EXPECT_EQ(cofins ? item->CSTPIS : item->CSTCOFINS, u"77"_s);
        }
}

// Both CFOP tables row by row: every nature CFOP of a row, own production and bought goods,
// ST items with and without an ST total in the document.
TEST(VendaCodigos, DefineCFOPTables)
{
    // own and bought are the CFOPs expected for own production and for bought goods. nullptr in
    // both means the nature's CFOP must come out unchanged.
    struct Row {
        bool interna;
        QStringList codes;
        bool st;
        quint8 modoST;
        bool stTotal;
        bool contribuinte;
        const char *own;
        const char *bought;
    };
    // A code in such a list only tells the family of the operation. The item decides the code
    // within it: a nature with 5405 on a taxed item of own production gives 510100.
    const QStringList internalSale = {u"5101"_s, u"5102"_s, u"5401"_s, u"5403"_s, u"5405"_s};
    const QStringList internalReturnOfPurchase = {u"1201"_s, u"1202"_s, u"1410"_s, u"1411"_s};
    const QStringList internalTransfer = {u"5151"_s, u"5152"_s, u"5408"_s, u"5409"_s};
    const QStringList internalReturnOfSale = {u"5201"_s, u"5202"_s, u"5410"_s, u"5411"_s};
    // Lacks 6107 and 6108, which the next list has. On an ST item these two are outside the table
    // and come out unchanged; on other items they count as a sale.
    const QStringList interstateSTSale = {u"6101"_s, u"6102"_s, u"6401"_s, u"6403"_s, u"6404"_s};
    const QStringList interstateSale = {u"6101"_s, u"6102"_s, u"6107"_s, u"6108"_s, u"6401"_s, u"6403"_s, u"6404"_s};
    const QStringList interstateReturnOfPurchase = {u"2201"_s, u"2202"_s, u"2410"_s, u"2411"_s};
    const QStringList interstateReturnOfSale = {u"6201"_s, u"6202"_s, u"6410"_s, u"6411"_s};
    const QStringList interstateTransfer = {u"6408"_s, u"6409"_s, u"6151"_s, u"6152"_s};
    // In the ST sale rows the own-production code is fixed, 540100 or 640100. Bought goods get
    // 540300 or 640300 only if the document has an ST total and the item's ST was not retained
    // before; otherwise they get 540500 or 640400. In interstate sales without ST, the contributor
    // flag chooses between 6101/6102 and 6107/6108.
    const Row rows[] = {
        // Internal, ST items.
        {true, internalSale, true, 2, false, true, "540100", "540500"},
        {true, internalSale, true, 1, false, true, "540100", "540500"},
        {true, internalSale, true, 1, true, true, "540100", "540500"},
        {true, internalSale, true, 2, true, true, "540100", "540300"},
        {true, internalSale, true, 0, true, true, "540100", "540300"},
        {true, internalReturnOfPurchase, true, 2, true, true, "141000", "141100"},
        {true, internalTransfer, true, 2, false, true, "540800", "540900"},
        {true, internalReturnOfSale, true, 2, false, true, "541000", "541100"},
        // A code the table does not know: the nature's CFOP of the operation.
        {true, {u"5949"_s, u"5910"_s}, true, 2, true, true, nullptr, nullptr},
        // Internal, other items.
        {true, internalSale, false, 0, true, true, "510100", "510200"},
        {true, internalReturnOfPurchase, false, 0, false, true, "120100", "120200"},
        {true, internalTransfer, false, 0, false, true, "515100", "515200"},
        {true, internalReturnOfSale, false, 0, false, true, "520100", "520200"},
        {true, {u"5949"_s, u"6102"_s}, false, 0, false, true, nullptr, nullptr},
        // Interstate, ST items.
        {false, interstateSTSale, true, 2, false, true, "640100", "640400"},
        {false, interstateSTSale, true, 1, false, false, "640100", "640400"},
        {false, interstateSTSale, true, 1, true, true, "640100", "640400"},
        {false, interstateSTSale, true, 2, true, true, "640100", "640300"},
        {false, interstateReturnOfPurchase, true, 2, true, true, "241000", "241100"},
        {false, interstateReturnOfSale, true, 2, false, true, "641000", "641100"},
        {false, interstateTransfer, true, 2, false, true, "640800", "640900"},
        {false, {u"6107"_s, u"6108"_s, u"6949"_s}, true, 2, true, true, nullptr, nullptr},
        // Interstate, other items.
        {false, interstateSale, false, 0, false, true, "610100", "610200"},
        {false, interstateSale, false, 0, true, false, "610700", "610800"},
        {false, interstateReturnOfSale, false, 0, false, true, "620100", "620200"},
        {false, interstateReturnOfPurchase, false, 0, false, true, "220100", "220200"},
        {false, interstateTransfer, false, 0, false, false, "615100", "615200"},
        {false, {u"6949"_s, u"5102"_s}, false, 0, false, true, nullptr, nullptr},
    };
    // Every code of a row runs for both origins of the goods, so a row with five codes makes ten
    // documents.
    for (const Row &row : rows)
        for (const QString &code : row.codes)
            for (bool own : {true, false}) {
                auto impostos = pricingtest::NovaVenda();
                TImpostosDocumento &doc = *impostos->Documento;
                doc.Interna = row.interna;
                doc.Contribuinte = row.contribuinte;
                // The CFOP of the other operation gets a code outside the families, 5949 or 6949,
                // so a method reading the wrong one of the two would not give the expected result.
                doc.Natureza->CFOPInterno = row.interna ? code + u"00"_s : u"5949"_s;
                doc.Natureza->CFOPInterestadual = row.interna ? u"6949"_s : code + u"00"_s;
                TImpostosItemDocumento *item = pricingtest::AdicionaItem(doc, 10);
                item->TipoICMS = row.st ? 4 : 1;
                item->ModoST = row.modoST;
                item->Produto->ProducaoPropria = own;
                // The ST total is that of this calculation: the items' ST values.
                if (row.stTotal)
                    pricingtest::AdicionaItem(doc, 10)->ValorST = 0.01;
                // When the row asks for a total, it sits on a second item. The tested item has no
                // ST value of its own, so its CFOP shows that the sum over the document is what
                // counts, and 0.01 is enough.
                pricingtest::Calculadora(*impostos)->DefineCFOP();
                const char *expected = own ? row.own : row.bought;
                EXPECT_EQ(item->CFOP, expected ? QString::fromLatin1(expected) : code + u"00"_s)
                    << (row.interna ? "internal " : "interstate ") << code.toStdString() << " ST " << row.st
                    << " mode " << int(row.modoST) << " total " << row.stTotal << " own " << own;
            }
}

// An interstate ST item of own production with CFOP 6102 and no ST in the document.
TEST(VendaCodigos, DefineCFOPInterstateSTOwnProduction)
{
    // Interna is not set here, so the 640100 expected below relies on NovaVenda giving an
    // interstate document.
    auto impostos = pricingtest::NovaVenda();
    TImpostosDocumento &doc = *impostos->Documento;
    doc.Natureza->CFOPInterestadual = u"6102"_s;
    TImpostosItemDocumento *item = pricingtest::AdicionaItem(doc, 10);
    item->TipoICMS = 4;
    item->ModoST = 1;
    item->Produto->ProducaoPropria = true;
    pricingtest::Calculadora(*impostos)->DefineCFOP();
    EXPECT_EQ(item->CFOP, u"640100"_s);

    // The nature's CFOP is read trimmed, by its first four digits.
    doc.Natureza->CFOPInterestadual = u" 610299 "_s;
    // The same document goes on with the item now taxed. ModoST is still 1, but without treatment
    // 4 it no longer leads to an ST code.
    item->TipoICMS = 1;
    // Needed for 610100: a non-contributor would get 610700 for goods of own production.
    doc.Contribuinte = true;
    pricingtest::Calculadora(*impostos)->DefineCFOP();
    // " 610299 " is read as 6102, a sale; own production makes it 6101, and 00 replaces the 99.
    EXPECT_EQ(item->CFOP, u"610100"_s);
}

// The product's own groups: the group of the nature kind, the operation and the receiver
// replaces the middle three digits; kind 9 swaps 404 and 405 by the operation.
TEST(VendaCodigos, DefineCFOPProductGroups)
{
    // The kinds that have groups of their own. With two operations and two receivers, that makes
    // 24 documents, each with all 24 groups filled in.
    const quint8 kinds[] = {1, 2, 3, 4, 8, 9};
    for (quint8 tipo : kinds)
        for (bool interna : {true, false})
            for (bool consumidor : {true, false}) {
                auto impostos = pricingtest::NovaVenda();
                TImpostosDocumento &doc = *impostos->Documento;
                doc.Natureza->Tipo = tipo;
                // 5949 and 6949 are in no family of the tables, so the middle digits of the result
                // can only come from a group.
                doc.Natureza->CFOPInterno = u"594900"_s;
                doc.Natureza->CFOPInterestadual = u"694900"_s;
                doc.Interna = interna;
                doc.ConsumidorFinal = consumidor;
                TImpostosItemDocumento *item = pricingtest::AdicionaItem(doc, 10);
                auto groups = std::make_unique<TImpostosNaturezaProduto>();
                // Each kind and combination its own group: kind digit, operation, receiver.
                for (quint8 k : kinds)
                    for (bool i : {true, false})
                        for (bool c : {true, false})
                            groups->SetGrupo(k, i, c, QString::number(k) + (i ? u"1"_s : u"2"_s) + (c ? u"1"_s : u"2"_s));
                // The product takes ownership and the local pointer is null afterwards, so the
                // groups have to be filled in before this.
                item->Produto->CFOPsNatureza = std::move(groups);
                pricingtest::Calculadora(*impostos)->DefineCFOP();
                // The first digit stays that of the nature's CFOP and the last two are 00. Kind 8,
                // interstate, to a final consumer has group "821" and gives 682100.
                const QString expected = (interna ? u"5"_s : u"6"_s) + QString::number(tipo) + (interna ? u"1"_s : u"2"_s)
                                         + (consumidor ? u"1"_s : u"2"_s) + u"00"_s;
                EXPECT_EQ(item->CFOP, expected) << int(tipo) << interna << consumidor;
            }

    // Here the nature has sale CFOPs, so the tables give 510200 or 610800 first, and the rows show
    // whether the group then replaces the middle digits. Kind 9 turns either group into 405 inside
    // the state and 404 outside it, while kind 1 uses the group as given.
    struct Case { quint8 tipo; bool interna; const char *grupo; const char *expected; };
    const Case cases[] = {
        {9, true, "404", "540500"},
        {9, true, "405", "540500"},
        {9, false, "405", "640400"},
        {9, false, "404", "640400"},
        {1, true, "404", "540400"},    // the swap is kind 9's alone
        {1, false, "405", "640500"},
        {9, true, "   ", "510200"},    // a blank group changes nothing
        {7, true, "404", "510200"},    // a kind without groups
        {13, false, "404", "610800"},
    };
    for (const Case &c : cases) {
        auto impostos = pricingtest::NovaVenda();
        TImpostosDocumento &doc = *impostos->Documento;
        doc.Natureza->Tipo = c.tipo;
        doc.Natureza->CFOPInterno = u"5102"_s;
        doc.Natureza->CFOPInterestadual = u"6102"_s;
        doc.Interna = c.interna;
        // Must match the receiver argument of SetGrupo below, or the group would belong to a
        // combination this document does not have.
        doc.ConsumidorFinal = true;
        TImpostosItemDocumento *item = pricingtest::AdicionaItem(doc, 10);
        item->Produto->CFOPsNatureza = std::make_unique<TImpostosNaturezaProduto>();
        // Kinds 7 and 13 are given the group as well, so their rows show that it has no effect on
        // them rather than that it was absent.
        for (quint8 k : {1, 7, 9, 13})
            item->Produto->CFOPsNatureza->SetGrupo(k, c.interna, true, QString::fromLatin1(c.grupo));
        pricingtest::Calculadora(*impostos)->DefineCFOP();
        EXPECT_EQ(item->CFOP, QString::fromLatin1(c.expected)) << int(c.tipo) << c.interna << c.grupo;
    }
}

} // namespace
