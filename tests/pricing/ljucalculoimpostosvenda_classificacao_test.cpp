// The sales calculator's classification of the document and of its items: one table per
// decision, a row per branch of its rule.
#include "vendas.h"

#include <gtest/gtest.h>
#include <functional>
#include <QString>
#include <QStringList>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

using Prepara = std::function<void(TImpostos &, TImpostosDocumento &)>;

// The two lists are the whole rule as tested: DefineIEIsenta turns the destination state into
// IEIsentaAceita, false for the twelve refusing states and true for the accepting ones. Each state
// gets a fresh object from NovaVenda, so no result carries over to the next. EXPECT checks do not
// end the loop, and the streamed text says which state failed, so one run shows every wrong state.
TEST(VendaDocumento, DefineIEIsenta)
{
    const char *refusing[] = {"AM", "BA", "CE", "GO", "MG", "MS", "MT", "PA", "PE", "RN", "SE", "SP"};
    // EX stands here for a destination abroad and counts as accepting, so a step that knew only
    // the Brazilian states would fail on it.
    const char *accepting[] = {"RS", "RJ", "PR", "SC", "ES", "DF", "EX"};
    for (const char *uf : refusing) {
        auto impostos = pricingtest::NovaVenda();
        pricingtest::Destino(*impostos->Documento, uf);
        pricingtest::Calculadora(*impostos)->DefineIEIsenta();
        EXPECT_FALSE(impostos->Documento->IEIsentaAceita) << uf;
    }
    for (const char *uf : accepting) {
        auto impostos = pricingtest::NovaVenda();
        pricingtest::Destino(*impostos->Documento, uf);
        // Starting from false makes the step write true itself. Without this line, a
        // DefineIEIsenta that merely left the field alone for accepting states could pass.
        impostos->Documento->IEIsentaAceita = false;   // from an earlier calculation
        pricingtest::Calculadora(*impostos)->DefineIEIsenta();
        EXPECT_TRUE(impostos->Documento->IEIsentaAceita) << uf;
    }
}

// Contribuinte depends on the partner's data, on the ContribuinteSomenteComIE switch and on the
// result of DefineIEIsenta. With the switch off, the rows need person kind 1 and a registration
// text that is neither blank nor plain "ISENTO". With it on, a partner declared as contributor
// passes without a registration if the destination accepts exempt ones.
TEST(VendaDocumento, DefineContribuinte)
{
    // The rows are filled by position, and naoContribuinte and somenteComIE are neighbouring
    // bools: swapping them in a row still compiles but tests another case. "Declared" in the names
    // means naoContribuinte false.
    struct Case {
        const char *name;
        quint8 tipoPessoa;
        const char *ie;
        bool naoContribuinte;
        bool somenteComIE;
        const char *uf;
        bool expected;
    };
    // Rows come in pairs that differ in one input. "ISENTO 123" with the switch off is true to RS,
    // while the same kind of text to SP is false, because there the exempt registration is
    // refused. The last row shows the reverse: "123" is not exempt, so SP takes it, even with
    // person kind 0, on the strength of the declaration.
    const Case cases[] = {
        {"kind 1 with a registration", 1, "110042490114", true, false, "SP", true},
        {"kind 1 with a registration, declared non-contributor too", 1, "110042490114", true, true, "SP", true},
        {"another kind with a registration", 2, "110042490114", true, false, "SP", false},
        {"kind 1 without registration", 1, "  ", true, false, "RS", false},
        // "ISENTO" alone does not make a contributor; the declaration does, under
        // ContribuinteSomenteComIE, where the destination accepts exempt registrations.
        {"ISENTO, declared, to RS", 1, " isento ", false, true, "RS", true},
        {"ISENTO, declared, to SP", 1, "ISENTO", false, true, "SP", false},
        {"ISENTO, switch off, to RS", 1, "ISENTO", false, false, "RS", false},
        {"ISENTO, switch off, to SP", 1, "ISENTO", false, false, "SP", false},
        // A registration holding "ISENTO" among other text is one, but exempt.
        {"exempt registration text to RS", 1, "ISENTO 123", true, false, "RS", true},
        {"exempt registration text to SP", 1, "Isento 123", true, false, "SP", false},
        {"declared without registration to RS", 0, "", false, true, "RS", true},
        {"declared without registration to SP", 0, "", false, true, "SP", false},
        {"declared with registration to SP", 0, "123", false, true, "SP", true},
    };
    for (const Case &c : cases) {
        auto impostos = pricingtest::NovaVenda();
        TImpostosDocumento &doc = *impostos->Documento;
        pricingtest::Destino(doc, c.uf);
        doc.Parceiro->TipoPessoa = c.tipoPessoa;
        doc.Parceiro->InscricaoEstadual = QString::fromLatin1(c.ie);
        doc.Parceiro->NaoContribuinte = c.naoContribuinte;
        impostos->Configuracoes->ContribuinteSomenteComIE = c.somenteComIE;
        auto calc = pricingtest::Calculadora(*impostos);
        // DefineIEIsenta has to run first, since it writes the IEIsentaAceita that
        // DefineContribuinte reads. Without it the RS and SP rows could not differ, as the state
        // is the only thing that separates them.
        calc->DefineIEIsenta();
        calc->DefineContribuinte();
        EXPECT_EQ(doc.Contribuinte, c.expected) << c.name;
    }
}

// Every row starts from a contributor company, which gives false, and then changes what its name
// says. A row that expects true therefore shows that its own change is enough to make the receiver
// a final consumer.
TEST(VendaDocumento, DefineConsumidorFinal)
{
    struct Case {
        const char *name;
        Prepara setup;
        bool expected;
    };
    // Contribuinte is normally the result of DefineContribuinte. Only DefineConsumidorFinal runs
    // in this test, so the flag is set by hand after the helper has filled in the partner.
    const auto contributor = [](TImpostos &, TImpostosDocumento &d) {
        pricingtest::ReceptorContribuinte(d);
        d.Contribuinte = true;
    };
    // Builds a setup that applies the contributor baseline first and the row's change second, so
    // the change wins over the baseline. Both functions are captured by value: the parameter
    // `more` is gone once this lambda returns, and a reference to it would dangle by the time the
    // row runs.
    const auto with = [contributor](Prepara more) {
        return [contributor, more](TImpostos &i, TImpostosDocumento &d) {
            contributor(i, d);
            more(i, d);
        };
    };
    const Case cases[] = {
        {"a contributor company", contributor, false},
        {"ConsumidorFinalSempre", with([](TImpostos &i, TImpostosDocumento &) {
             i.Configuracoes->ConsumidorFinalSempre = true;
         }), true},
        {"nature for final consumers", with([](TImpostos &, TImpostosDocumento &d) {
             d.Natureza->ConsumidorFinal = true;
         }), true},
        {"not a contributor", with([](TImpostos &, TImpostosDocumento &d) { d.Contribuinte = false; }), true},
        {"declared flags: kind 2", with([](TImpostos &i, TImpostosDocumento &d) {
             i.Configuracoes->ContribuinteSomenteComIE = true;
             d.Parceiro->Tipo = 2;
         }), true},
        {"declared flags: declared non-contributor", with([](TImpostos &i, TImpostosDocumento &d) {
             i.Configuracoes->ContribuinteSomenteComIE = true;
             d.Parceiro->NaoContribuinte = true;
         }), true},
        {"declared flags: an exempt registration does not count", with([](TImpostos &i, TImpostosDocumento &d) {
             // The same three partner values are used with the switch off in the rows below, where
             // an exempt registration, or Tipo 0 with person kind 2, gives true. Here the result
             // is false, so ContribuinteSomenteComIE selects a different rule and does not merely
             // add a condition.
             i.Configuracoes->ContribuinteSomenteComIE = true;
             d.Parceiro->InscricaoEstadual = u"ISENTO"_s;
             d.Parceiro->TipoPessoa = 2;
             d.Parceiro->Tipo = 0;
         }), false},
        {"kind 2", with([](TImpostos &, TImpostosDocumento &d) { d.Parceiro->Tipo = 2; }), true},
        {"exempt registration", with([](TImpostos &, TImpostosDocumento &d) {
             d.Parceiro->InscricaoEstadual = u" isento"_s;
         }), true},
        {"declared non-contributor", with([](TImpostos &, TImpostosDocumento &d) {
             d.Parceiro->NaoContribuinte = true;
         }), true},
        {"kind 0, person of another kind", with([](TImpostos &, TImpostosDocumento &d) {
             // Both changes are needed for true. Tipo 0 with the baseline person kind gives false,
             // and person kind 2 with the baseline Tipo gives false too, as the next two rows
             // show: the person kind decides when the partner's own kind is 0.
             d.Parceiro->Tipo = 0;
             d.Parceiro->TipoPessoa = 2;
         }), true},
        {"kind 0, person of kind 1", with([](TImpostos &, TImpostosDocumento &d) { d.Parceiro->Tipo = 0; }), false},
        {"kind 1, person of another kind", with([](TImpostos &, TImpostosDocumento &d) {
             d.Parceiro->TipoPessoa = 2;
         }), false},
    };
    for (const Case &c : cases) {
        auto impostos = pricingtest::NovaVenda();
        TImpostosDocumento &doc = *impostos->Documento;
        c.setup(*impostos, doc);
        pricingtest::Calculadora(*impostos)->DefineConsumidorFinal();
        EXPECT_EQ(doc.ConsumidorFinal, c.expected) << c.name;
    }
}

// The operation is internal when the states are equal, when the destination is EX, or when either
// override is set. SP to RJ is the control: false with both overrides off, true as soon as
// ForcaInterna or the nature's OperacaoInterna is on.
TEST(VendaDocumento, DefineOperacaoInterna)
{
    struct Case { const char *origem; const char *destino; bool forca; bool natureza; bool expected; };
    const Case cases[] = {
        {"SP", "SP", false, false, true},
        {"SP", "RJ", false, false, false},
        {"SP", "EX", false, false, true},    // abroad
        {"SP", "RJ", true, false, true},     // ForcaInterna, whatever the states
        {"RS", "AM", true, false, true},
        {"SP", "RJ", false, true, true},     // the nature's OperacaoInterna
    };
    for (const Case &c : cases) {
        auto impostos = pricingtest::NovaVenda();
        TImpostosDocumento &doc = *impostos->Documento;
        doc.UFOrigem->SetSiglaUF(QString::fromLatin1(c.origem));
        pricingtest::Destino(doc, c.destino);
        doc.ForcaInterna = c.forca;
        doc.Natureza->OperacaoInterna = c.natureza;
        pricingtest::Calculadora(*impostos)->DefineOperacaoInterna();
        EXPECT_EQ(doc.Interna, c.expected) << c.origem << '-' << c.destino << c.forca << c.natureza;
    }
}

// IPI is shown when the issuer charges it, its regime is 1 or 2 and the receiver has no Suframa
// registration. A receiver of kind 5 needs two more things together: TipoEstabelecimento 1 and
// TransferenciaComIPI. The rows with just one of the two expect false.
TEST(VendaDocumento, DefineDestaqueIPI)
{
    struct Case {
        bool destaca;
        quint8 regime;
        const char *suframa;
        quint8 tipo;
        quint8 tipoEstabelecimento;
        bool transferenciaComIPI;
        bool expected;
    };
    // The first row is the plain true case, and most of the false rows change a single value in
    // it. Keep that when adding rows: with two blocking values in one row, the test could not tell
    // which of them the step obeyed.
    const Case cases[] = {
        {true, 1, "", 1, 0, false, true},
        {true, 2, "", 0, 0, false, true},
        {true, 0, "", 1, 0, false, false},           // Simples
        {true, 3, "", 1, 0, false, false},
        {false, 1, "", 1, 0, false, false},          // the issuer does not charge IPI
        {true, 1, "200123456", 1, 0, false, false},  // Suframa receiver
        {true, 1, "   ", 1, 0, false, true},         // a blank Suframa registration is none
        {true, 1, "", 5, 0, false, false},           // own establishment
        {true, 1, "", 5, 1, false, false},
        {true, 1, "", 5, 0, true, false},
        {true, 1, "", 5, 1, true, true},             // special kind transferring with IPI
    };
    for (const Case &c : cases) {
        auto impostos = pricingtest::NovaVenda();
        TImpostosDocumento &doc = *impostos->Documento;
        doc.Filial->DestacaIPI = c.destaca;
        doc.Filial->Regime = c.regime;
        doc.Parceiro->InscricaoSuframa = QString::fromLatin1(c.suframa);
        doc.Parceiro->Tipo = c.tipo;
        doc.Filial->TipoEstabelecimento = c.tipoEstabelecimento;
        doc.Filial->TransferenciaComIPI = c.transferenciaComIPI;
        // The field starts as the opposite of the expected result, so the step has to write it in
        // both directions; leaving it untouched fails in every row.
        doc.DestacaIPIDocumento = !c.expected;
        pricingtest::Calculadora(*impostos)->DefineDestaqueIPI();
        // The quint8 values are cast to int in the message because a stream prints an unsigned
        // char as a character, which would make regime 1 or kind 5 unreadable.
        EXPECT_EQ(doc.DestacaIPIDocumento, c.expected)
            << c.destaca << int(c.regime) << c.suframa << int(c.tipo) << int(c.tipoEstabelecimento);
    }
}

// Of the five nature kinds tried, 13 is the one that turns the deduction off. The expected value
// is worked out from the kind itself, so a new kind added to the list is taken to deduce unless
// the comparison changes too.
TEST(VendaDocumento, DefineDeducaoICMSProprio)
{
    for (quint8 kind : {1, 7, 8, 9, 13}) {
        auto impostos = pricingtest::NovaVenda();
        impostos->Documento->Natureza->Tipo = kind;
        pricingtest::Calculadora(*impostos)->DefineDeducaoICMSProprio();
        EXPECT_EQ(impostos->Documento->DeduzICMSProprioNoST, kind != 13) << int(kind);
    }
}

// The document steps run in their order: a contributor with "ISENTO" is one to RS (the state
// accepts exempt registrations, read before the contributor test), and a Simples issuer may
// then pass credit to it (read after the final-consumer test).
TEST(VendaDocumento, DefineDocumentoRunsTheStepsInOrder)
{
    // The two runs differ in the destination alone, and the whole chain flips with it. To RS the
    // exempt registration is accepted, so Contribuinte is true, ConsumidorFinal false and
    // PermiteCredito true. To SP it is refused and each of the three is the opposite. If a step
    // ran before the one it reads from, it would work on a stale flag and break one of these
    // results.
    for (const char *uf : {"RS", "SP"}) {
        auto impostos = pricingtest::NovaVenda();
        TImpostosDocumento &doc = *impostos->Documento;
        // PR differs from both destinations, so Interna is false in both runs and cannot be the
        // cause of the differences in the other flags.
        doc.UFOrigem->SetSiglaUF(u"PR"_s);
        pricingtest::Destino(doc, uf);
        pricingtest::ReceptorContribuinte(doc);
        // These partner values come after ReceptorContribuinte, so that nothing the helper writes
        // to the partner can replace them.
        doc.Parceiro->InscricaoEstadual = u"ISENTO"_s;
        doc.Parceiro->Tipo = 1;
        impostos->Configuracoes->ContribuinteSomenteComIE = true;
        // Regime 0 serves two checks: it lets PermiteCredito become true for a contributor, and it
        // keeps DestacaIPIDocumento false for both states.
        doc.Filial->Regime = 0;
        pricingtest::Calculadora(*impostos)->DefineDocumento();
        const bool rs = QString::fromLatin1(uf) == u"RS"_s;
        EXPECT_EQ(doc.Contribuinte, rs) << uf;
        EXPECT_EQ(doc.ConsumidorFinal, !rs) << uf;
        EXPECT_FALSE(doc.Interna) << uf;
        EXPECT_EQ(doc.PermiteCredito, rs) << uf;
        EXPECT_FALSE(doc.DestacaIPIDocumento) << uf;   // Simples
        EXPECT_TRUE(doc.DeduzICMSProprioNoST) << uf;
    }
}

// ---- items ----

TEST(VendaItens, DefineDiferimento)
{
    // Deferral needs all four inputs at once: an internal operation, an origin state that permits
    // it, a product not marked SemDiferimento and a receiver who is not a final consumer. The
    // first row meets them all, and each of the others breaks exactly one.
    struct Case { bool interna; bool permite; bool semDiferimento; bool consumidor; bool expected; };
    const Case cases[] = {
        {true, true, false, false, true},
        {false, true, false, false, false},
        {true, false, false, false, false},
        {true, true, true, false, false},
        {true, true, false, true, false},
    };
    for (const Case &c : cases) {
        auto impostos = pricingtest::NovaVenda();
        TImpostosDocumento &doc = *impostos->Documento;
        TImpostosItemDocumento *item = pricingtest::AdicionaItem(doc, 10);
        doc.Interna = c.interna;
        doc.UFOrigem->PermiteDiferimento = c.permite;
        item->Produto->Federais->SemDiferimento = c.semDiferimento;
        doc.ConsumidorFinal = c.consumidor;
        // Starts as the opposite of the expected value, so a step that skips the item is caught
        // whether the row expects true or false.
        item->Diferido = !c.expected;
        pricingtest::Calculadora(*impostos)->DefineDiferimento();
        EXPECT_EQ(item->Diferido, c.expected) << c.interna << c.permite << c.semDiferimento << c.consumidor;
    }
}

// To an own establishment the destination record becomes the origin's, except for the fixed
// reduction and the FCP.
TEST(VendaItens, DefineTipoICMSCopiesTheOriginRecordToAnOwnEstablishment)
{
    // Kind 5 is the own establishment; kind 1 is the control, for which the destination record
    // must keep the values it was created with.
    for (quint8 tipo : {quint8(5), quint8(1)}) {
        auto impostos = pricingtest::NovaVenda();
        TImpostosDocumento &doc = *impostos->Documento;
        doc.Parceiro->Tipo = tipo;
        TImpostosItemDocumento *item = pricingtest::AdicionaItem(doc, 10);
        TImpostosEstaduais &o = *item->Produto->EstaduaisOrigem;
        // The origin values differ from the destination's initial ones, and the numeric rates and
        // percentages differ among themselves. A field that is not copied, or is copied from its
        // neighbour, therefore shows up: PercentualReducao7 must arrive as 11 and
        // PercentualReducao12 as 12.
        o.Aliquota = 18;  o.AliquotaAlternativa = 7;  o.TipoICMS = 4;  o.Substituicao = false;
        o.PercentualMVA = 40;  o.PercentualMVASimples = 70;  o.PercentualReducao = 10;
        o.PercentualReducao7 = 11;  o.PercentualReducao12 = 12;  o.PercentualReducaoST = 13;  o.TipoReducao = 3;
        o.AbrangenciaReducaoST = 1;  o.ICMSProprioReduzidoNoST = true;  o.AliquotaEspecialContribuinte = true;
        o.PercentualReducaoFixo = 20;  o.PercentualFCP = 2;
        TImpostosEstaduais &d = *item->Produto->EstaduaisDestino;
        // The two fields left out of the copy get values unlike the origin's 20 and 2. Finding 5
        // and 1 afterwards, for both receiver kinds, proves that they were not overwritten.
        d.PercentualReducaoFixo = 5;  d.PercentualFCP = 1;
        pricingtest::Calculadora(*impostos)->DefineTipoICMS();
        const bool own = tipo == 5;
        EXPECT_EQ(d.Aliquota, own ? 18 : 0);
        EXPECT_EQ(d.AliquotaAlternativa, own ? 7 : 0);
        EXPECT_EQ(d.TipoICMS, own ? 4 : 1);
        EXPECT_EQ(d.Substituicao, !own);
        EXPECT_EQ(d.PercentualMVA, own ? 40 : 0);
        EXPECT_EQ(d.PercentualMVASimples, own ? 70 : 0);
        EXPECT_EQ(d.PercentualReducao, own ? 10 : 0);
        EXPECT_EQ(d.PercentualReducao7, own ? 11 : 0);
        EXPECT_EQ(d.PercentualReducao12, own ? 12 : 0);
        EXPECT_EQ(d.PercentualReducaoST, own ? 13 : 0);
        EXPECT_EQ(d.TipoReducao, own ? 3 : 2);
        EXPECT_EQ(d.AbrangenciaReducaoST, own ? 1 : 3);
        EXPECT_EQ(d.ICMSProprioReduzidoNoST, own);
        EXPECT_EQ(d.AliquotaEspecialContribuinte, own);
        EXPECT_EQ(d.PercentualReducaoFixo, 5);
        EXPECT_EQ(d.PercentualFCP, 1);
        // The item's treatment agrees with the destination record as it stands after the copy: 4,
        // taken over from the origin, for the own establishment, and the record's own 1 otherwise,
        // although the origin says 4 in both runs.
        EXPECT_EQ(item->TipoICMS, own ? 4 : 1);
    }
}

// The step gives two results, and the table checks both. The origin record's Substituicao is false
// for nature kind 13, whatever SujeitoST says, and for a substitute issuer whose product is not
// subject to ST. The item's TipoICMS comes from the destination record, or from the origin's if
// the destination holds 0 or the nature is internal; a deferred item becomes 1.
TEST(VendaItens, DefineTipoICMS)
{
    struct Case {
        const char *name;
        quint8 natureza;
        bool operacaoInterna;
        bool sujeitoST;
        bool substituto;
        // These are the TipoICMS values of the origin and destination records. Where a row tells
        // the two sources apart they differ, as in origin 3 and destination 4, where an internal
        // nature gives 3.
        quint8 origem, destino;
        bool diferido;
        bool substituicao;   // the origin record's, after
        quint8 tipoICMS;     // the item's
    };
    const Case cases[] = {
        {"the destination treatment", 9, false, false, false, 1, 4, false, true, 4},
        {"destination not informed", 9, false, false, false, 2, 0, false, true, 2},
        {"internal nature", 9, true, false, false, 3, 4, false, true, 3},
        {"deferred", 9, false, false, false, 4, 4, true, true, 1},
        {"kind 13: no substitution", 13, false, true, false, 4, 4, false, false, 4},
        {"subject to ST", 9, false, true, true, 4, 4, false, true, 4},
        {"substitute issuer", 9, false, false, true, 4, 4, false, false, 4},
    };
    for (const Case &c : cases) {
        auto impostos = pricingtest::NovaVenda();
        TImpostosDocumento &doc = *impostos->Documento;
        doc.Natureza->Tipo = c.natureza;
        doc.Natureza->OperacaoInterna = c.operacaoInterna;
        doc.Filial->Substituto = c.substituto;
        TImpostosItemDocumento *item = pricingtest::AdicionaItem(doc, 10);
        item->Produto->SujeitoST = c.sujeitoST;
        item->Produto->EstaduaisOrigem->TipoICMS = c.origem;
        item->Produto->EstaduaisDestino->TipoICMS = c.destino;
        // Diferido is an input here. In a full calculation DefineDiferimento writes it, so that
        // step has to come before DefineTipoICMS.
        item->Diferido = c.diferido;
        pricingtest::Calculadora(*impostos)->DefineTipoICMS();
        EXPECT_EQ(item->Produto->EstaduaisOrigem->Substituicao, c.substituicao) << c.name;
        EXPECT_EQ(item->TipoICMS, c.tipoICMS) << c.name;
    }
    // A product without a destination record is taxed there as in the origin.
    auto impostos = pricingtest::NovaVenda();
    TImpostosItemDocumento *item = pricingtest::AdicionaItem(*impostos->Documento, 10);
    // The destination record may be null, not just hold 0. The step has to test the pointer before
    // reading it and then fall back to the origin's 4.
    item->Produto->EstaduaisDestino.reset();
    item->Produto->EstaduaisOrigem->TipoICMS = 4;
    pricingtest::Calculadora(*impostos)->DefineTipoICMS();
    EXPECT_EQ(item->TipoICMS, 4);
}

// For items with TipoICMS 4 the step chooses ModoST and may change TipoICMS as well. If the origin
// record is under substitution, an interstate reseller gets 2 and an internal one 1; a consumer
// gets 2 only when interstate, contributor and destination rules all hold. If it is not, a
// reseller gets 2 even internally, and a consumer who misses one of those three conditions gets 0
// and falls back to TipoICMS 1.
TEST(VendaItens, DefineModoST)
{
    struct Case {
        const char *name;
        bool substituicao;
        bool consumidor, interna, aplica, contribuinte;
        Prepara more;
        quint8 modoST, tipoICMS;
    };
    // A function that does nothing, rather than an empty Prepara: each row's `more` is called
    // without a check, and calling an empty std::function throws.
    const Prepara nothing = [](TImpostos &, TImpostosDocumento &) {};
    // A transfer from a substitute to an own establishment of another owner, also a substitute.
    const Prepara transfer = [](TImpostos &, TImpostosDocumento &d) {
        // All of these conditions together give ModoST 0 while TipoICMS stays 4, unlike the
        // consumer rows with 0, where it becomes 1. FilialDestino has to be created before its
        // Substituto can be set.
        d.Natureza->Tipo = 8;
        d.Parceiro->Tipo = 5;
        d.Filial->Substituto = true;
        d.Filial->IdentificacaoEmpresa = u"A"_s;
        d.Parceiro->IdentificacaoEmpresa = u"B"_s;
        d.FilialDestino = std::make_unique<TImpostosFilial>();
        d.FilialDestino->Substituto = true;
    };
    const Case cases[] = {
        // The product is under substitution in the origin.
        {"consumer, interstate contributor, destination rules", true, true, false, true, true, nothing, 2, 4},
        {"consumer, interstate non-contributor", true, true, false, true, false, nothing, 1, 4},
        {"consumer, internal contributor", true, true, true, true, true, nothing, 1, 4},
        {"consumer, interstate contributor, own rules", true, true, false, false, true, nothing, 1, 4},
        {"reseller, internal", true, false, true, true, true, nothing, 1, 4},
        {"reseller, interstate", true, false, false, true, true, nothing, 2, 4},
        // It is not (the issuer is the substitute).
        {"not substitution: reseller", false, false, true, true, true, nothing, 2, 4},
        {"not substitution: consumer, interstate contributor", false, true, false, true, true, nothing, 2, 4},
        {"not substitution: consumer, internal", false, true, true, true, true, nothing, 0, 1},
        {"not substitution: consumer, own rules", false, true, false, false, true, nothing, 0, 1},
        {"not substitution: transfer between substitutes", false, false, true, true, true, transfer, 0, 4},
        {"not substitution: transfer, same owner", false, false, true, true, true,
         [transfer](TImpostos &i, TImpostosDocumento &d) {
             // Runs the complete transfer first and then undoes one condition, here by giving both
             // sides the same owner. The item is then treated like any other reseller's and gets
             // 2. The next row does the same with the destination branch.
             transfer(i, d);
             d.Parceiro->IdentificacaoEmpresa = u"A"_s;
         }, 2, 4},
        {"not substitution: transfer, destination not a substitute", false, false, true, true, true,
         [transfer](TImpostos &i, TImpostosDocumento &d) {
             transfer(i, d);
             d.FilialDestino->Substituto = false;
         }, 2, 4},
    };
    for (const Case &c : cases) {
        auto impostos = pricingtest::NovaVenda();
        TImpostosDocumento &doc = *impostos->Documento;
        doc.ConsumidorFinal = c.consumidor;
        doc.Interna = c.interna;
        doc.Contribuinte = c.contribuinte;
        impostos->Configuracoes->AplicaRegrasUFDestino = c.aplica;
        c.more(*impostos, doc);
        TImpostosItemDocumento *item = pricingtest::AdicionaItem(doc, 10);
        // Substituicao and the item's TipoICMS are results of DefineTipoICMS in a full
        // calculation. They are set by hand here, so the table can combine them freely without
        // running that step.
        item->Produto->EstaduaisOrigem->Substituicao = c.substituicao;
        item->TipoICMS = 4;
        TImpostosItemDocumento *plain = pricingtest::AdicionaItem(doc, 10);   // not ST: untouched
        // The second item keeps a treatment other than 4, and 9 is a value no row expects from the
        // step. If it is still 9 afterwards, the step has left the item alone instead of writing a
        // default.
        plain->ModoST = 9;
        pricingtest::Calculadora(*impostos)->DefineModoST();
        EXPECT_EQ(item->ModoST, c.modoST) << c.name;
        EXPECT_EQ(item->TipoICMS, c.tipoICMS) << c.name;
        EXPECT_EQ(plain->ModoST, 9) << c.name;
    }
}

// The MVA comes from the destination record when AplicaRegrasUFDestino is on and that record has a
// TipoICMS other than 0, and from the origin record otherwise. An interstate consumer who is a
// contributor gets 0. For a Simples receiver the MVA is cut to the PercentualMVASimples of the
// same record: 40 x 50% = 20.
TEST(VendaItens, DefineMVA)
{
    struct Case {
        const char *name;
        bool aplica;
        quint8 tipoDestino;
        bool consumidor, contribuinte, interna, optante;
        double mvaSimples;
        double expected;
    };
    // Origin MVA 30, destination MVA 40.
    const Case cases[] = {
        {"destination record", true, 4, false, true, false, false, 0, 40},
        {"destination not informed: origin", true, 0, false, true, false, false, 0, 30},
        {"own rules: origin", false, 4, false, true, false, false, 0, 30},
        {"interstate consumer contributor: none", true, 4, true, true, false, false, 0, 0},
        {"internal consumer contributor", true, 4, true, true, true, false, 0, 40},
        {"Simples receiver: its share", true, 4, false, true, false, true, 50, 20},
        {"Simples receiver without share", true, 4, false, true, false, true, 0, 40},
        {"Simples share rounding to 0", true, 4, false, true, false, true, 0.00004, 40},
        {"Simples share of the origin record", false, 4, false, true, false, true, 50, 30},
    };
    for (const Case &c : cases) {
        auto impostos = pricingtest::NovaVenda();
        TImpostosDocumento &doc = *impostos->Documento;
        impostos->Configuracoes->AplicaRegrasUFDestino = c.aplica;
        doc.ConsumidorFinal = c.consumidor;
        doc.Contribuinte = c.contribuinte;
        doc.Interna = c.interna;
        doc.Parceiro->OptanteSimples = c.optante;
        TImpostosItemDocumento *item = pricingtest::AdicionaItem(doc, 10);
        item->TipoICMS = 4;
        item->Produto->EstaduaisOrigem->PercentualMVA = 30;
        item->Produto->EstaduaisDestino->PercentualMVA = 40;
        item->Produto->EstaduaisDestino->TipoICMS = c.tipoDestino;
        item->Produto->EstaduaisDestino->PercentualMVASimples = c.mvaSimples;
        TImpostosItemDocumento *plain = pricingtest::AdicionaItem(doc, 10);
        // This item is not ST. The 99 must survive, which shows that the step neither calculates
        // nor clears the margin of such items.
        plain->PercentualMVA = 99;
        pricingtest::Calculadora(*impostos)->DefineMVA();
        EXPECT_DOUBLE_EQ(item->PercentualMVA, c.expected) << c.name;
        EXPECT_EQ(plain->PercentualMVA, 99) << c.name;
    }
    // Origin share of the MVA of an origin record.
    auto impostos = pricingtest::NovaVenda();
    impostos->Configuracoes->AplicaRegrasUFDestino = false;
    impostos->Documento->Parceiro->OptanteSimples = true;
    TImpostosItemDocumento *item = pricingtest::AdicionaItem(*impostos->Documento, 10);
    item->TipoICMS = 4;
    item->Produto->EstaduaisOrigem->PercentualMVA = 30;
    // Now the share is on the record the MVA is taken from, so it does apply: 30 x 50% = 15.
    // Together with the table's last row this shows that margin and share are read from the same
    // record.
    item->Produto->EstaduaisOrigem->PercentualMVASimples = 50;
    pricingtest::Calculadora(*impostos)->DefineMVA();
    EXPECT_DOUBLE_EQ(item->PercentualMVA, 15);
}

// The percentage and its scope can come from different records. Scope 3 applies everywhere, 1 to
// internal operations, 2 to interstate ones and 0 to none; outside the scope the result is 0. The
// result is rounded to four places, so 10.123456 becomes 10.1235.
TEST(VendaItens, DefineReducaoST)
{
    struct Case { bool aplica; quint8 abrangencia; bool interna; double expected; };
    // Origin reduction 5, destination 10.123456; the scope is the destination record's.
    const Case cases[] = {
        {true, 3, true, 10.1235},  {true, 3, false, 10.1235},
        {true, 1, true, 10.1235},  {true, 1, false, 0},
        {true, 2, false, 10.1235}, {true, 2, true, 0},
        {true, 0, true, 0},
        {false, 3, true, 5},       {false, 1, false, 0},
    };
    for (const Case &c : cases) {
        auto impostos = pricingtest::NovaVenda();
        TImpostosDocumento &doc = *impostos->Documento;
        impostos->Configuracoes->AplicaRegrasUFDestino = c.aplica;
        doc.Interna = c.interna;
        TImpostosItemDocumento *item = pricingtest::AdicionaItem(doc, 10);
        item->TipoICMS = 4;
        item->Produto->EstaduaisOrigem->PercentualReducaoST = 5;
        // The origin's scope stays at 3 in every row. With destination rules off, destination
        // scope 1 and an interstate operation, reading this 3 would give 5; the expected 0 shows
        // that the destination's scope is the one obeyed.
        item->Produto->EstaduaisOrigem->AbrangenciaReducaoST = 3;
        item->Produto->EstaduaisDestino->PercentualReducaoST = 10.123456;
        item->Produto->EstaduaisDestino->AbrangenciaReducaoST = c.abrangencia;
        item->Produto->EstaduaisDestino->TipoICMS = 4;
        // A leftover value: the rows outside the scope expect 0, so the step has to clear the
        // field and not just skip the item.
        item->PercentualReducaoST = 77;
        pricingtest::Calculadora(*impostos)->DefineReducaoST();
        EXPECT_DOUBLE_EQ(item->PercentualReducaoST, c.expected) << c.aplica << int(c.abrangencia) << c.interna;
    }
}

// A receiver of kind 3 takes the destination's alternative rate, the others its ordinary rate. If
// the chosen rate is 0 the step goes to the origin state's internal rate, not to the other
// destination rate: kind 3 with 18 and 0 gives 17, not 18.
TEST(VendaItens, DefineAliquotaST)
{
    struct Case { const char *name; quint8 tipoReceptor; double aliquota, alternativa; quint8 tipoICMS; bool produto; double expected; };
    // The origin state's internal rate is 17.
    const Case cases[] = {
        {"destination rate", 1, 18, 12, 4, true, 18},
        {"alternative rate for kind 3", 3, 18, 12, 4, true, 12},
        {"no rate: the origin state's", 1, 0, 12, 4, true, 17},
        {"kind 3 without alternative rate", 3, 18, 0, 4, true, 17},
        {"not ST: untouched", 1, 18, 12, 1, true, -1},
        {"a service: untouched", 1, 18, 12, 4, false, -1},
    };
    for (const Case &c : cases) {
        auto impostos = pricingtest::NovaVenda();
        TImpostosDocumento &doc = *impostos->Documento;
        doc.Parceiro->Tipo = c.tipoReceptor;
        doc.UFOrigem->AliquotaInterna = 17;
        TImpostosItemDocumento *item = pricingtest::AdicionaItem(doc, 10);
        // The product is swapped before the rates are set, so the service carries the same 18 and
        // 12 as the goods. What makes the step skip it is its type, not a missing rate.
        if (!c.produto)
            item->Produto = std::make_unique<TImpostosProdutoServico>();
        item->TipoICMS = c.tipoICMS;
        item->Produto->EstaduaisDestino->Aliquota = c.aliquota;
        item->Produto->EstaduaisDestino->AliquotaAlternativa = c.alternativa;
        // No rate is negative, so -1 left in place proves that the item was skipped; 0 could be
        // mistaken for a calculated rate.
        item->AliquotaST = -1;
        pricingtest::Calculadora(*impostos)->DefineAliquotaST();
        EXPECT_EQ(item->AliquotaST, c.expected) << c.name;
    }
}

// The rows follow the order in which the rules take precedence. A fixed reduction beats
// everything. Next, an interstate contributor, or a receiver of kind 3 where the issuer has
// ReducaoEspecial, gets the reduction made for the rate of 7 or 12, and 0 at 18. After that
// TipoReducao decides whether the ordinary 10 applies, and if it does not, the alternative 3 may,
// through ReducaoEspecial or the scope.
TEST(VendaItens, DefineReducaoICMS)
{
    struct Case {
        const char *name;
        Prepara setup;
        double aliquota;
        double expected;
    };
    // Destination record: fixed 0, ordinary 10, for 7 % 7.7, for 12 % 12.12, alternative
    // (ST) 3; ordinary to contributors (TipoReducao 2), alternative everywhere (scope 3).
    const auto doc = [](bool interna, bool contribuinte, quint8 tipo, bool naoContribuinte) {
        // The four arguments are captured by value, since the returned setup runs later, in the
        // loop, when this call's parameters no longer exist.
        return [=](TImpostos &, TImpostosDocumento &d) {
            d.Interna = interna;
            d.Contribuinte = contribuinte;
            d.Parceiro->Tipo = tipo;
            d.Parceiro->NaoContribuinte = naoContribuinte;
        };
    };
    // Chains a change after the baseline and hands it the first item's destination record, which
    // most rows need to alter. The record is looked up when the setup runs, not when the table is
    // built, because no item exists at that point.
    const auto then = [](Prepara first, std::function<void(TImpostosDocumento &, TImpostosEstaduais &)> more) {
        return [=](TImpostos &i, TImpostosDocumento &d) {
            first(i, d);
            more(d, *d.Itens->Items(0)->Produto->EstaduaisDestino);
        };
    };
    // The rows for TipoReducao 0, 1 and 3 turn ReducaoEspecial off and set the scope to 0. That
    // closes both ways to the alternative reduction, so the result is either the ordinary 10 or 0,
    // and a wrong decision cannot hide behind a 3. TipoReducao 3 goes by the partner's
    // declaration: it gives 10 even though the calculated Contribuinte is false.
    const Case cases[] = {
        {"fixed reduction overrides", then(doc(false, true, 1, false), [](auto &, auto &e) { e.PercentualReducaoFixo = 15; }), 12, 15},
        {"interstate contributor at 7 %", doc(false, true, 1, false), 7, 7.7},
        {"interstate contributor at 12 %", doc(false, true, 1, false), 12, 12.12},
        {"interstate contributor at 18 %", doc(false, true, 1, false), 18, 0},
        {"kind 3, special reduction, 12 %", doc(true, false, 3, true), 12, 12.12},
        {"kind 3, special reduction, 18 %", doc(true, false, 3, true), 18, 0},
        {"kind 3 without special reduction", then(doc(true, false, 3, true), [](auto &d, auto &) { d.Filial->ReducaoEspecial = false; }), 12, 0},
        {"TipoReducao 2, contributor", doc(true, true, 1, false), 18, 10},
        {"TipoReducao 2, non-contributor: alternative (special)", doc(true, false, 0, true), 18, 3},
        {"TipoReducao 2, non-contributor, scope 3", then(doc(true, false, 0, true), [](auto &d, auto &) { d.Filial->ReducaoEspecial = false; }), 18, 3},
        {"scope 1, internal", then(doc(true, false, 0, true), [](auto &d, auto &e) { d.Filial->ReducaoEspecial = false; e.AbrangenciaReducaoST = 1; }), 18, 3},
        {"scope 1, interstate", then(doc(false, false, 0, true), [](auto &d, auto &e) { d.Filial->ReducaoEspecial = false; e.AbrangenciaReducaoST = 1; }), 18, 0},
        {"scope 2, interstate", then(doc(false, false, 0, true), [](auto &d, auto &e) { d.Filial->ReducaoEspecial = false; e.AbrangenciaReducaoST = 2; }), 18, 3},
        {"scope 2, internal", then(doc(true, false, 0, true), [](auto &d, auto &e) { d.Filial->ReducaoEspecial = false; e.AbrangenciaReducaoST = 2; }), 18, 0},
        {"TipoReducao 3, declared contributor", then(doc(true, false, 0, false), [](auto &d, auto &e) { d.Filial->ReducaoEspecial = false; e.AbrangenciaReducaoST = 0; e.TipoReducao = 3; }), 18, 10},
        {"TipoReducao 3, declared non-contributor", then(doc(true, false, 0, true), [](auto &d, auto &e) { d.Filial->ReducaoEspecial = false; e.AbrangenciaReducaoST = 0; e.TipoReducao = 3; }), 18, 0},
        {"TipoReducao 0, receiver of a kind", then(doc(true, false, 2, true), [](auto &d, auto &e) { d.Filial->ReducaoEspecial = false; e.AbrangenciaReducaoST = 0; e.TipoReducao = 0; }), 18, 10},
        {"TipoReducao 0, receiver of kind 0", then(doc(true, false, 0, true), [](auto &d, auto &e) { d.Filial->ReducaoEspecial = false; e.AbrangenciaReducaoST = 0; e.TipoReducao = 0; }), 18, 0},
        {"TipoReducao 1, declared non-contributor of a kind", then(doc(true, false, 2, true), [](auto &d, auto &e) { d.Filial->ReducaoEspecial = false; e.AbrangenciaReducaoST = 0; e.TipoReducao = 1; }), 18, 10},
        {"TipoReducao 1, declared contributor", then(doc(true, false, 2, false), [](auto &d, auto &e) { d.Filial->ReducaoEspecial = false; e.AbrangenciaReducaoST = 0; e.TipoReducao = 1; }), 18, 0},
        {"transfer between substitutes", then(doc(true, false, 5, true), [](auto &d, auto &e) {
             // TipoReducao is still 2 and the receiver is not a contributor, which would normally
             // rule out the ordinary reduction. The transfer between substitutes grants the 10 all
             // the same, and with scope 0 nothing else could supply a figure.
             d.Filial->ReducaoEspecial = false; e.AbrangenciaReducaoST = 0;
             d.Natureza->Tipo = 8; d.Filial->Substituto = true; d.Filial->IdentificacaoEmpresa = u"A"_s;
             d.FilialDestino = std::make_unique<TImpostosFilial>(); d.FilialDestino->Substituto = true; }), 18, 10},
    };
    for (const Case &c : cases) {
        auto impostos = pricingtest::NovaVenda();
        TImpostosDocumento &d = *impostos->Documento;
        TImpostosItemDocumento *item = pricingtest::AdicionaItem(d, 10);
        TImpostosEstaduais &e = *item->Produto->EstaduaisDestino;
        // This is the rate that picks between the special reductions: 7 leads to 7.7 and 12 to
        // 12.12. The two percentages differ from their rates so that returning the rate by mistake
        // would fail.
        e.Aliquota = c.aliquota;
        e.PercentualReducao = 10;
        e.PercentualReducao7 = 7.7;
        e.PercentualReducao12 = 12.12;
        e.PercentualReducaoST = 3;
        // The setup has to run after the first item is added, because many rows reach into
        // Items(0), and after the defaults above, because it overrides some of them.
        c.setup(*impostos, d);
        TImpostosItemDocumento *service = pricingtest::AdicionaItem(d, 10);
        service->Produto = std::make_unique<TImpostosProdutoServico>();
        // A service gets no reduction calculated, not even 0: the -1 must still be there
        // afterwards.
        service->PercentualReducao = -1;
        pricingtest::Calculadora(*impostos)->DefineReducaoICMS();
        EXPECT_EQ(item->PercentualReducao, c.expected) << c.name;
        // The step writes the same figure to both fields, so a change to one has to be made to the
        // other.
        EXPECT_EQ(item->PercentualReducaoICMS, c.expected) << c.name;
        EXPECT_EQ(service->PercentualReducao, -1) << c.name;
    }
}

// The rate is 0 where no ICMS is due, the state's interstate or imported rate across the border,
// and the origin record's 18 or its alternative 8 otherwise. Each rate in play has its own value,
// so the result tells which source was used.
TEST(VendaItens, DefineAliquotaICMS)
{
    struct Case {
        const char *name;
        Prepara setup;
        // This is the item's treatment, already decided. Types 2 and 3 give 0 in either direction
        // of trade, while 5 gives 0 internally but 12 interstate.
        quint8 tipoICMS;
        quint8 origem;   // the product's
        double expected;
    };
    // Origin record 18 (alternative 8); destination state: interstate 12, imported 4.
    const auto doc = [](bool interna, bool consumidor, bool contribuinte) {
        return [=](TImpostos &, TImpostosDocumento &d) {
            d.Interna = interna;
            d.ConsumidorFinal = consumidor;
            d.Contribuinte = contribuinte;
        };
    };
    // Unlike the helper of the same name in the reduction test, this one passes on the whole
    // TImpostos, because a row here switches AplicaRegrasUFDestino off. It can be nested, as the
    // row with the Simples receiver does to add a third change.
    const auto then = [](Prepara first, Prepara more) {
        return [=](TImpostos &i, TImpostosDocumento &d) {
            first(i, d);
            more(i, d);
        };
    };
    const Prepara special = [](TImpostos &, TImpostosDocumento &d) {
        // The flag is read from the destination record, although the special rate itself, 8, is
        // the origin record's alternative rate. For an internal contributor it applies to product
        // origin 1, while origins 0 and 4 stay at 18.
        d.Itens->Items(0)->Produto->EstaduaisDestino->AliquotaEspecialContribuinte = true;
    };
    const Case cases[] = {
        {"internal", doc(true, false, true), 1, 0, 18},
        {"nature without ICMS", then(doc(true, false, true), [](auto &, auto &d) { d.Natureza->CalculaICMS = false; }), 1, 0, 0},
        {"nature with the alternative code", then(doc(true, false, true), [](auto &, auto &d) {
             // An alternative ICMS code brings the calculation back although CalculaICMS is false:
             // the rate is 18 again, against 0 in the row above. ValidaAliquotaICMS follows the
             // same exception.
             d.Natureza->CalculaICMS = false; d.Natureza->CodigoICMSAlternativo = u"1"_s; }), 1, 0, 18},
        {"exempt", doc(true, false, true), 2, 0, 0},
        {"not taxed", doc(false, false, true), 3, 0, 0},
        {"exempt in internal operations, internal", doc(true, false, true), 5, 0, 0},
        {"exempt in internal operations, interstate", doc(false, false, true), 5, 0, 12},
        {"interstate imported to a reseller", doc(false, false, false), 1, 1, 4},
        {"interstate imported to a consumer contributor", doc(false, true, true), 1, 2, 4},
        {"interstate to a reseller", doc(false, false, true), 1, 0, 12},
        {"interstate to a consumer contributor", doc(false, true, true), 1, 0, 12},
        {"interstate to a consumer contributor, own rules", then(doc(false, true, true), [](auto &i, auto &) {
             i.Configuracoes->AplicaRegrasUFDestino = false; }), 1, 0, 18},
        {"interstate to a non-contributor", doc(false, true, false), 1, 0, 12},
        {"interstate imported to a non-contributor", doc(false, true, false), 1, 3, 4},
        {"internal, receiver of kind 3", then(doc(true, false, true), [](auto &, auto &d) { d.Parceiro->Tipo = 3; }), 1, 0, 8},
        {"special rate for a contributor, imported", then(doc(true, false, true), special), 1, 1, 8},
        {"special rate, national origin 0", then(doc(true, false, true), special), 1, 0, 18},
        {"special rate, national origin 4", then(doc(true, false, true), special), 1, 4, 18},
        {"special rate, Simples receiver", then(then(doc(true, false, true), special), [](auto &, auto &d) {
             d.Parceiro->OptanteSimples = true; }), 1, 5, 18},
        {"special rate, non-contributor", then(doc(true, true, false), special), 1, 5, 18},
    };
    for (const Case &c : cases) {
        auto impostos = pricingtest::NovaVenda();
        TImpostosDocumento &d = *impostos->Documento;
        d.UFDestino->AliquotaInterestadual = 12;
        d.UFDestino->AliquotaImportados = 4;
        TImpostosItemDocumento *item = pricingtest::ItemTributado(d, 10, 18);
        item->Produto->EstaduaisOrigem->AliquotaAlternativa = 8;
        item->Produto->Origem = c.origem;
        item->TipoICMS = c.tipoICMS;
        // Runs once the item is complete, since the special-rate rows write to Items(0) and would
        // have nothing to change earlier.
        c.setup(*impostos, d);
        // Both fields start from an impossible rate, so the rows expecting 0 show that the step
        // wrote 0 and did not just leave the field as it was. Both must end up equal.
        item->AliquotaICMS = item->AliquotaInterestadual = -1;
        pricingtest::Calculadora(*impostos)->DefineAliquotaICMS();
        EXPECT_EQ(item->AliquotaICMS, c.expected) << c.name;
        EXPECT_EQ(item->AliquotaInterestadual, c.expected) << c.name;
    }
}

// A zero rate is reported when ICMS is due on the item: treatments 1 and 4, and 5 when the
// operation is interstate. The step collects a message instead of throwing, so the test reads the
// message list. The number in [ITEM: 2] counts from 1 and so means Items(1).
TEST(VendaItens, ValidaAliquotaICMS)
{
    const QString message = u"[ITEM: 2] Alíquota de ICMS não pode ser igual a ZERO. Chave do Item (Filial/Código do "
                            u"Produto): 001/00174 Informe no Cadastro de Produtos ou na Tabela de Configurações da UF. "
                            u"[TCalculoImpostosVenda.ValidaAliquotaICMS]"_s;
    struct Case { const char *name; quint8 tipoICMS; double aliquota; bool interna; Prepara setup; bool expected; };
    const Prepara nothing = [](TImpostos &, TImpostosDocumento &) {};
    const Case cases[] = {
        {"taxed", 1, 0, true, nothing, true},
        {"ST", 4, 0, true, nothing, true},
        {"exempt internally, interstate", 5, 0, false, nothing, true},
        {"exempt internally, internal", 5, 0, true, nothing, false},
        {"exempt", 2, 0, true, nothing, false},
        {"not taxed", 3, 0, true, nothing, false},
        {"with a rate", 1, 12, true, nothing, false},
        {"zero rates ignored", 1, 0, true, [](auto &, auto &d) { d.IgnoraAliquotaZero = true; }, false},
        {"nature without ICMS", 1, 0, true, [](auto &, auto &d) { d.Natureza->CalculaICMS = false; }, false},
        {"alternative code", 1, 0, true, [](auto &, auto &d) {
             d.Natureza->CalculaICMS = false; d.Natureza->CodigoICMSAlternativo = u"5"_s; }, true},
        // The ICMS step clears a cancelled item's rate: the item is not refused for it.
        {"cancelled", 1, 0, true, [](auto &, auto &d) { d.Itens->Items(1)->Cancelado = true; }, false},
    };
    for (const Case &c : cases) {
        auto impostos = pricingtest::NovaVenda();
        TImpostosDocumento &d = *impostos->Documento;
        d.Interna = c.interna;
        // The first item has a rate and must pass silently. It also puts the item under test in
        // second place, so the message proves that the position is reported correctly.
        pricingtest::AdicionaItem(d, 10)->AliquotaICMS = 18;
        TImpostosItemDocumento *item = pricingtest::AdicionaItem(d, 10);
        // The description is what the message shows as the item's key, so this text has to match
        // the one in the expected message.
        item->Descricao = u"001/00174"_s;
        item->TipoICMS = c.tipoICMS;
        item->AliquotaICMS = c.aliquota;
        c.setup(*impostos, d);
        // The messages are not held by the object created for the row, so those of an earlier row
        // would still be there. Clearing them just before the step leaves only what this call
        // adds.
        pricingtest::LimpaMensagens();
        pricingtest::Calculadora(*impostos)->ValidaAliquotaICMS();
        // Compares the whole list, so a duplicate message or one for the first item fails as well
        // as a missing one.
        EXPECT_EQ(pricingtest::Mensagens(), c.expected ? QStringList{message} : QStringList{}) << c.name;
    }
}

} // namespace
