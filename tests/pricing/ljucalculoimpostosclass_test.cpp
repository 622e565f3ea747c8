// The calculator's skeleton: its checks, the checks after the calculation, the order in
// which the operations run, and that a derived calculator reaches every one of them.
#include "documentos.h"
#include "foundation/ljulojaraexception.h"
#include "pricing/ljucalculoimpostosclass.h"
#include "pricing/ljucalculoimpostosvenda.h"

#include <gtest/gtest.h>
#include <functional>
#include <QString>
#include <QStringList>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// The calculator gets raw pointers into impostos and owns neither object, so impostos must outlive
// it. A test that replaces the Documento or Configuracoes object itself must set these pointers
// again.
std::unique_ptr<TCalculoImpostosClass> calculator(TImpostos &impostos)
{
    auto calc = std::make_unique<TCalculoImpostosClass>(&impostos);
    calc->FDocumento = impostos.Documento.get();
    calc->FConfiguracoes = impostos.Configuracoes.get();
    return calc;
}

TEST(TCalculoImpostosClass, ValidaReportsEachFailedCheck)
{
    // The change receives the calculator as well as the data, because the first failing row clears
    // the calculator's own pointers, which the document cannot express.
    struct Case {
        const char *name;
        std::function<void(TImpostos &, TCalculoImpostosClass &)> change;
        QStringList messages;
    };
    // A failing record leaves two messages in a fixed order: first its own, naming the missing
    // value, then the calculator's, naming the record that failed. The row without document and
    // switches shows that the first failure does not stop the next check.
    const Case cases[] = {
        {"valid", [](TImpostos &, TCalculoImpostosClass &) {}, {}},
        {"no document nor switches",
         [](TImpostos &, TCalculoImpostosClass &c) {
             c.FDocumento = nullptr;
             c.FConfiguracoes = nullptr;
         },
         {u"É obrigatório informar o Documento para calcular os Impostos |TCalculoImpostosClass.Valida|."_s,
          u"É obrigatório informar as configurações para calcular os Impostos |TCalculoImpostosClass.Valida|."_s}},
        // The document reports the missing record; the records' own checks do not run.
        {"no issuer",
         [](TImpostos &i, TCalculoImpostosClass &) {
             // The blank partner is there to prove the point above: although it was never filled
             // in, the expected list holds no message about it.
             i.Documento->Filial.reset();
             i.Documento->Parceiro = std::make_unique<TImpostosParceiro>();
         },
         {u"É obrigatório informar a Filial do Documento |TImpostosDocumento.Valida|."_s,
          u"Houve erro na validação do Documento |FDocumento.Valida|."_s}},
        {"issuer without state", [](TImpostos &i, TCalculoImpostosClass &) { i.Documento->Filial->UF.clear(); },
         {u"É obrigatório informar um estado para a Filial |TImpostosFilial.Valida|."_s,
          u"Houve erro na validação da Filial |FDocumento.Filial.Valida|."_s}},
        {"origin state without abbreviation",
         [](TImpostos &i, TCalculoImpostosClass &) { i.Documento->UFOrigem = std::make_unique<TImpostosUF>(); },
         {u"É obrigatório informar uma sigla para o Estado |TImpostosUF.Valida|."_s,
          u"Houve erro na validação do Estado de Origem |FDocumento.UFOrigem.Valida|."_s}},
        {"destination state without abbreviation",
         [](TImpostos &i, TCalculoImpostosClass &) { i.Documento->UFDestino = std::make_unique<TImpostosUF>(); },
         {u"É obrigatório informar uma sigla para o Estado |TImpostosUF.Valida|."_s,
          u"Houve erro na validação do Estado de Destino |FDocumento.UFDestino.Valida|."_s}},
    };
    for (const Case &c : cases) {
        auto impostos = pricingtest::NovaVenda();
        pricingtest::AdicionaItens(*impostos->Documento, {10});
        // The calculator is built before the change is applied, otherwise calculator() would set
        // again the pointers that a row wants to be null.
        auto calc = calculator(*impostos);
        c.change(*impostos, *calc);
        // The messages are collected outside the calculator and outlast it, so each row clears
        // them just before the call to see only its own.
        pricingtest::LimpaMensagens();
        // The return value and the messages must agree: true exactly when nothing was reported.
        EXPECT_EQ(calc->Valida(), c.messages.isEmpty()) << c.name;
        EXPECT_EQ(pricingtest::Mensagens(), c.messages) << c.name;
    }
}

TEST(TCalculoImpostosClass, DefinePermiteCredito)
{
    struct Case { quint8 regime; bool permite; bool consumidorFinal; bool optante; bool expected; };
    // Only the first row gives credit. Each of the others changes one field of it, so every
    // condition is shown to be enough by itself to refuse, including regime 3.
    const Case cases[] = {
        {0, true, false, false, true},
        {3, true, false, false, false},
        {1, true, false, false, false},
        {0, false, false, false, false},
        {0, true, true, false, false},
        {0, true, false, true, false},
    };
    for (const Case &c : cases) {
        auto impostos = pricingtest::NovaVenda();
        TImpostosDocumento &doc = *impostos->Documento;
        doc.Filial->Regime = c.regime;
        doc.Filial->PermiteCreditoSimples = c.permite;
        doc.ConsumidorFinal = c.consumidorFinal;
        doc.Parceiro->OptanteSimples = c.optante;
        // The temporary calculator is gone at the end of this statement; the answer survives
        // because it is written to the document.
        calculator(*impostos)->DefinePermiteCredito();
        EXPECT_EQ(doc.PermiteCredito, c.expected) << int(c.regime) << c.permite << c.consumidorFinal << c.optante;
    }
}

TEST(TCalculoImpostosClass, LimpaValoresClearsTheGroupsAsked)
{
    // Each group has its own value, 1 for ICMS, 2 for ST and 3 for FCP, so the checks can tell a
    // cleared group from one left alone. The ICMS group includes the two full base fields.
    const auto filled = [] {
        auto item = std::make_unique<TImpostosItemDocumento>();
        item->BaseICMSCheia = item->ValorICMSBaseCheia = item->BaseICMS = item->ValorICMS = 1;
        item->BaseST = item->ValorST = 2;
        item->BaseFCP = item->ValorFCP = 3;
        return item;
    };
    auto impostos = pricingtest::NovaVenda();
    auto calc = calculator(*impostos);
    auto icmsAndFcp = filled();
    // The flags stand for ICMS, ST and FCP in that order. ST is not asked for here, so its two
    // fields must still add up to 2 + 2 = 4.
    calc->LimpaValores(icmsAndFcp.get(), true, false, true);
    EXPECT_EQ(icmsAndFcp->BaseICMSCheia + icmsAndFcp->ValorICMSBaseCheia + icmsAndFcp->BaseICMS + icmsAndFcp->ValorICMS, 0);
    EXPECT_EQ(icmsAndFcp->BaseST + icmsAndFcp->ValorST, 4);
    EXPECT_EQ(icmsAndFcp->BaseFCP + icmsAndFcp->ValorFCP, 0);
    // A fresh item is needed because the first one has already lost its ICMS and FCP values and
    // could not show that they are kept.
    auto st = filled();
    calc->LimpaValores(st.get(), false, true, false);
    EXPECT_EQ(st->BaseICMS, 1);
    EXPECT_EQ(st->BaseST + st->ValorST, 0);
    EXPECT_EQ(st->ValorFCP, 3);
    // A null item is accepted even with every group asked for; the call must simply return.
    calc->LimpaValores(nullptr, true, true, true);
    EXPECT_EQ(calc->CalculaLucro(st.get(), impostos->Documento.get()), 0);
}

TEST(TCalculoImpostosClass, ValidaCEST)
{
    struct Case { const char *cst; double valorST; const char *cest; bool product; bool on; bool message; };
    // The CST decides first: 000 needs no CEST even with an ST value of 5. Codes 090 and 900
    // depend on the value, and one cent is already enough to require it.
    const Case cases[] = {
        {"010", 0, "", true, true, true},
        {"030", 0, "", true, true, true},
        {"060", 0, "", true, true, true},
        {"070", 0, "", true, true, true},
        {"201", 0, "", true, true, true},
        {"202", 0, "", true, true, true},
        {"203", 0, "", true, true, true},
        {"500", 0, "", true, true, true},
        {"090", 0, "", true, true, false},        // "other" without an ST value needs no CEST
        {"090", 0.01, "", true, true, true},
        {"900", 0, "", true, true, false},
        {"900", 0.01, "", true, true, true},
        {"000", 5, "", true, true, false},
        {"010", 0, "0100100", true, true, false},  // the CEST is there
        {"010", 0, "   ", true, true, true},       // a blank one is not
        {"010", 0, "", false, true, false},        // a service
        {"010", 0, "", true, false, false},        // the check switched off
    };
    for (const Case &c : cases) {
        auto impostos = pricingtest::NovaVenda();
        TImpostosDocumento &doc = *impostos->Documento;
        impostos->Configuracoes->ValidaCEST = c.on;
        // This first item has its CEST, so it stays silent and the item under test comes second.
        // The message must then say ITEM: 2, which shows that the number is the item's position
        // counted from 1.
        pricingtest::AdicionaItem(doc, 10)->Produto->CEST = u"0100100"_s;
        TImpostosItemDocumento *item = pricingtest::AdicionaItem(doc, 10);
        if (!c.product)
            item->Produto = std::make_unique<TImpostosProdutoServico>();
        // This is written after the possible swap to a service record, so that the value lands on
        // the record the check will read.
        item->Produto->CEST = QString::fromLatin1(c.cest);
        item->CSTICMS = QString::fromLatin1(c.cst);
        item->ValorST = c.valorST;
        pricingtest::LimpaMensagens();
        calculator(*impostos)->ValidaCEST();
        const QStringList expected = c.message
            ? QStringList{u"[ITEM: 2] É obrigatório informar o CEST quando houver operação com ICMS-ST |TImpostos.ValidaCEST|."_s}
            : QStringList{};
        EXPECT_EQ(pricingtest::Mensagens(), expected) << c.cst << ' ' << c.valorST << " '" << c.cest << "'";
    }
}

TEST(TCalculoImpostosClass, ValidaCodEnquadramentoIPI)
{
    // The %1 takes the code as a plain number without padding: code 0 gives "Cód. Enq. = 0",
    // although the range in the same message is written with three digits.
    const QString isencao = u"Código de Enquadramento do IPI incompatível com CST de Isenção (CST = 02, 52 / Cód. Enq. = %1. "
                            u"Faixa permitida: 301 a 399). [TImpostos.ValidaCodEnquadramentoIPI]"_s;
    const QString imunidade = u"Código de Enquadramento do IPI incompatível com CST de Imunidade (CST = 04, 54 / Cód. Enq. = "
                              u"%1. Faixa permitida: 001 a 099). [TImpostos.ValidaCodEnquadramentoIPI]"_s;
    const QString suspensao = u"Código de Enquadramento do IPI incompatível com CST de Suspensão (CST = 05, 55 / Cód. Enq. = "
                              u"%1. Faixa permitida: 101 a 199). [TImpostos.ValidaCodEnquadramentoIPI]"_s;
    const QString outros = u"Código de Enquadramento incompatível com CST (CST = 00, 50, 01, 51, 03, 53, 49, 99 / Cód. Enq. = "
                           u"%1. Faixa permitida: 601 a 608 ou 999). [TImpostos.ValidaCodEnquadramentoIPI]"_s;
    struct Case { const char *cst; int code; QString message; };
    // The rows step over both ends of each range: 300 and 400 fail around 301 to 399, and 600 and
    // 609 around 601 to 608, with 999 accepted apart. The CST is trimmed before it is compared, so
    // " 02 " passes with 350, and a blank one gets its own message whatever the code, even 999.
    const Case cases[] = {
        {"52", 300, isencao.arg(300)}, {"52", 301, {}}, {"52", 399, {}}, {"52", 400, isencao.arg(400)},
        {"02", 300, isencao.arg(300)}, {" 02 ", 350, {}},
        {"04", 0, imunidade.arg(0)}, {"04", 1, {}}, {"54", 99, {}}, {"54", 100, imunidade.arg(100)},
        {"05", 100, suspensao.arg(100)}, {"05", 101, {}}, {"55", 199, {}}, {"55", 200, suspensao.arg(200)},
        {"50", 600, outros.arg(600)}, {"00", 601, {}}, {"99", 608, {}}, {"49", 609, outros.arg(609)},
        {"53", 999, {}}, {"01", 131, outros.arg(131)},
        {"", 999, u"CST de IPI não informado."_s}, {"  ", 0, u"CST de IPI não informado."_s},
    };
    for (const Case &c : cases) {
        auto impostos = pricingtest::NovaVenda();
        TImpostosDocumento &doc = *impostos->Documento;
        impostos->Configuracoes->ValidaEnquadramentoIPI = true;
        TImpostosItemDocumento *item = pricingtest::AdicionaItem(doc, 10);
        item->CSTIPI = QString::fromLatin1(c.cst);
        item->CodigoEnquadramentoIPI = c.code;
        // The service is the second item, and the expected list never has a line for ITEM: 2, so
        // any check made on it would fail the comparison.
        TImpostosItemDocumento *service = pricingtest::AdicionaItem(doc, 10);   // not checked
        service->Produto = std::make_unique<TImpostosProdutoServico>();
        pricingtest::LimpaMensagens();
        calculator(*impostos)->ValidaCodEnquadramentoIPI();
        const QStringList expected = c.message.isEmpty() ? QStringList{} : QStringList{u"[ITEM: 1] "_s + c.message};
        EXPECT_EQ(pricingtest::Mensagens(), expected) << c.cst << ' ' << c.code;
    }
    // Switched off: no check.
    auto impostos = pricingtest::NovaVenda();
    // Nothing sets ValidaEnquadramentoIPI in this block, so it relies on the switch being off in
    // the data NovaVenda returns.
    pricingtest::AdicionaItem(*impostos->Documento, 10);
    pricingtest::LimpaMensagens();
    calculator(*impostos)->ValidaCodEnquadramentoIPI();
    EXPECT_TRUE(pricingtest::Mensagens().isEmpty());
}

// A calculator that records the operations it runs, to show the order of the calculation
// and that each one is reached through the base class.
template <class Base>
class Recorder : public Base {
public:
    using Base::Base;
    // Each override notes its name before calling the base version, so a step appears ahead of the
    // steps it calls itself. The list is flat and does not show which step called which. An
    // operation missing from the LJ_RECORD lines still runs but leaves no entry, and Valida is
    // written out by hand because it returns a value.
    QStringList calls;
#define LJ_RECORD(name) \
    void name() override { calls << QStringLiteral(#name); Base::name(); }
    LJ_RECORD(ValidaCEST) LJ_RECORD(ValidaCodEnquadramentoIPI) LJ_RECORD(ValidaAliquotaICMS)
    LJ_RECORD(DefineContribuinte) LJ_RECORD(DefineConsumidorFinal) LJ_RECORD(DefineOperacaoInterna)
    LJ_RECORD(DefineDestaqueIPI) LJ_RECORD(DefineDeducaoICMSProprio) LJ_RECORD(DefinePermiteCredito)
    LJ_RECORD(DefineIEIsenta) LJ_RECORD(DefineDiferimento) LJ_RECORD(DefineModoST) LJ_RECORD(DefineTipoICMS)
    LJ_RECORD(DefineMVA) LJ_RECORD(DefineReducaoST) LJ_RECORD(DefineAliquotaST) LJ_RECORD(DefineReducaoICMS)
    LJ_RECORD(DefineAliquotaICMS) LJ_RECORD(Totaliza) LJ_RECORD(RateiaDescontoAcrescimo)
    LJ_RECORD(RateiaOutrasDespesas) LJ_RECORD(RateiaFrete) LJ_RECORD(RateiaSeguro) LJ_RECORD(RateiaValorFixo)
    LJ_RECORD(Rateia) LJ_RECORD(DefineDocumento) LJ_RECORD(DefineItens) LJ_RECORD(CalculaBases)
    LJ_RECORD(CalculaICMS) LJ_RECORD(CalculaICMSST) LJ_RECORD(DefineCSTICMS) LJ_RECORD(DefineCSTIPI)
    LJ_RECORD(DefineCSTPIS) LJ_RECORD(DefineCSTCOFINS) LJ_RECORD(DefineCFOP) LJ_RECORD(CalculaIPI)
    LJ_RECORD(CalculaPISCOFINS) LJ_RECORD(CalculaRetencoes) LJ_RECORD(CalculaISS) LJ_RECORD(GeraObservacoes)
    LJ_RECORD(Calcular) LJ_RECORD(ValidaResultado)
#undef LJ_RECORD
    bool Valida() override { calls << u"Valida"_s; return Base::Valida(); }
};

// CalculaDIFAL is recorded here rather than in the Recorder template, which also has to compile
// over the plain base calculator.
class SalesRecorder : public Recorder<TCalculoImpostosVenda> {
public:
    using Recorder::Recorder;
    // Unlike the other overrides this one does not call the base version: the step's place in the
    // order is checked, but its amounts are not calculated.
    void CalculaDIFAL() override { calls << u"CalculaDIFAL"_s; }
};

TEST(TCalculoImpostosClass, TheBaseCalculationRunsItsStepsInOrder)
{
    auto impostos = pricingtest::NovaVenda();
    pricingtest::AdicionaItens(*impostos->Documento, {10});
    // The helper calculator() builds the plain class, so the recorder is created here and given
    // its two pointers by hand.
    Recorder<TCalculoImpostosClass> calc(impostos.get());
    calc.FDocumento = impostos->Documento.get();
    calc.FConfiguracoes = impostos->Configuracoes.get();
    calc.Calcular();
    // Calcular does not run the checks on the result, so they are called separately. In the
    // expected list they follow DefineItens, the last step of the calculation.
    calc.ValidaResultado();
    EXPECT_EQ(calc.calls, (QStringList{u"Calcular"_s, u"Valida"_s, u"Rateia"_s, u"RateiaDescontoAcrescimo"_s,
                                       u"RateiaOutrasDespesas"_s, u"RateiaFrete"_s, u"RateiaSeguro"_s,
                                       u"RateiaValorFixo"_s, u"DefineDocumento"_s, u"DefineItens"_s,
                                       u"ValidaResultado"_s, u"ValidaCEST"_s, u"ValidaCodEnquadramentoIPI"_s,
                                       u"ValidaAliquotaICMS"_s}));

    // Without Rateia the document sums its items instead; a document too incomplete to share
    // its amounts stops after Valida with the messages.
    impostos->Documento->Rateia = false;
    // The names pile up over the life of the recorder, so the list is emptied before each new run.
    calc.calls.clear();
    calc.Calcular();
    // Rateia itself is still called, but none of the five sharing steps under it is.
    EXPECT_EQ(calc.calls, (QStringList{u"Calcular"_s, u"Valida"_s, u"Rateia"_s, u"DefineDocumento"_s, u"DefineItens"_s}));
    impostos->Documento->Natureza.reset();
    calc.calls.clear();
    pricingtest::LimpaMensagens();
    // Without its nature the document fails in Valida, and Calcular throws instead of returning.
    // The list checked next proves that the exception came before Rateia, so no amount was shared.
    EXPECT_THROW(calc.Calcular(), TLojaraException);
    EXPECT_EQ(calc.calls, (QStringList{u"Calcular"_s, u"Valida"_s}));
}

TEST(TCalculoImpostosClass, TheSalesCalculationRunsItsStepsInOrder)
{
    auto impostos = pricingtest::NovaVenda();
    // With a single item, a step that runs once per item appears once, which lets the whole
    // calculation be written as one plain list.
    pricingtest::AdicionaItens(*impostos->Documento, {10});
    SalesRecorder calc(impostos.get());
    calc.FDocumento = impostos->Documento.get();
    calc.FConfiguracoes = impostos->Configuracoes.get();
    pricingtest::LimpaMensagens();
    calc.Calcular();
    const QStringList sharing = {u"Rateia"_s, u"RateiaDescontoAcrescimo"_s, u"RateiaOutrasDespesas"_s,
                                 u"RateiaFrete"_s, u"RateiaSeguro"_s, u"RateiaValorFixo"_s};
    QStringList expected = {u"Calcular"_s, u"Valida"_s};
    expected << sharing;
    // The document's own settings come before the items. For an item, types, margins and rates are
    // defined before the CST codes, and the codes before the amounts. DefineCFOP waits until ICMS
    // and ST are calculated, and Totaliza comes just before the legal texts.
    expected << QStringList{u"DefineDocumento"_s, u"DefineIEIsenta"_s, u"DefineContribuinte"_s,
                            u"DefineConsumidorFinal"_s, u"DefineOperacaoInterna"_s, u"DefineDestaqueIPI"_s,
                            u"DefineDeducaoICMSProprio"_s, u"DefinePermiteCredito"_s,
                            u"DefineItens"_s, u"DefineDiferimento"_s, u"DefineTipoICMS"_s, u"DefineModoST"_s,
                            u"DefineMVA"_s, u"DefineReducaoST"_s, u"DefineAliquotaST"_s, u"DefineReducaoICMS"_s,
                            u"DefineAliquotaICMS"_s,
                            u"DefineCSTICMS"_s, u"DefineCSTIPI"_s, u"DefineCSTPIS"_s, u"DefineCSTCOFINS"_s,
                            u"CalculaIPI"_s, u"CalculaDIFAL"_s, u"CalculaICMS"_s, u"CalculaICMSST"_s,
                            u"DefineCFOP"_s, u"CalculaISS"_s, u"CalculaPISCOFINS"_s, u"CalculaRetencoes"_s,
                            u"Totaliza"_s, u"GeraObservacoes"_s};
    // The comparison is exact, so a step added, dropped or moved in the sales calculation fails
    // here and the list above must change with it.
    EXPECT_EQ(calc.calls, expected);
}

} // namespace
