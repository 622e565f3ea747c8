// The calculator's skeleton: validation, the order of the base calculation, the base
// behaviours and the checks after the calculation. Sharing of the document amounts is in
// ljucalculoimpostosclass_rateio.cpp, the legal texts in ljucalculoimpostosclass_observacoes.cpp.
#include "pricing/ljucalculoimpostosclass.h"
#include "foundation/ljulojaraexception.h"
#include "pricing/ljuimpostosproduto.h"
#include "pricing/ljuimpostosvalidacao.h"
#include <QString>
#include <QStringList>

using namespace Qt::StringLiterals;

namespace {

// A null Produto also gives false, because dynamic_cast of a null pointer yields null. The checks
// below can therefore read item->Produto once this has returned true.
bool isProduct(const TImpostosItemDocumento &item)
{
    return dynamic_cast<const TImpostosProduto *>(item.Produto.get()) != nullptr;
}

} // namespace

// Only the facade pointer is set here. FDocumento and FConfiguracoes stay null until they are
// assigned from outside, and Calcular raises an error while either is missing.
TCalculoImpostosClass::TCalculoImpostosClass(TImpostos *impostos) : Impostos(impostos) {}

TCalculoImpostosClass::~TCalculoImpostosClass() = default;

bool TCalculoImpostosClass::CanCalculate() const
{
    if (!FDocumento || !FConfiguracoes)
        return false;
    const TImpostosDocumento &doc = *FDocumento;
    if (!doc.Filial || !doc.Parceiro || !doc.Natureza || !doc.UFOrigem || !doc.UFDestino || !doc.Itens)
        return false;
    // An empty item list passes, since there is no item to lack a product; a null list has already
    // been refused above.
    for (const auto &item : *doc.Itens)
        if (!item->Produto)
            return false;
    return true;
}

// Throws whether or not anything was collected, so callers decide beforehand that the calculation
// cannot go on. Calcular uses it directly for an incomplete document, while RaiseWhenMessages
// tests the collector first.
void TCalculoImpostosClass::RaiseCollectedMessages()
{
    throw TLojaraException(TImpostosValidacao::Create()->Formata(999));
}

void TCalculoImpostosClass::RaiseWhenMessages()
{
    if (TImpostosValidacao::Create()->PossuiMensagens())
        RaiseCollectedMessages();
}

// ---- base behaviours ----

void TCalculoImpostosClass::LimpaValores(TImpostosItemDocumento *item, bool icms, bool st, bool fcp)
{
    if (!item)
        return;
    // The three flags are independent, so a caller can clear one group and keep figures already
    // worked out in the others. The retained-ST fields, BaseSTRetido and ValorSTRetido, belong to
    // no group and keep their values.
    if (icms) {
        item->BaseICMSCheia = 0;
        item->ValorICMSBaseCheia = 0;
        item->BaseICMS = 0;
        item->ValorICMS = 0;
    }
    if (st) {
        item->BaseST = 0;
        item->ValorST = 0;
    }
    if (fcp) {
        item->BaseFCP = 0;
        item->ValorFCP = 0;
    }
}

double TCalculoImpostosClass::CalculaLucro(TImpostosItemDocumento *, TImpostosDocumento *)
{
    return 0;
}

// Failures are gathered instead of stopping at the first one, so the user sees them together. The
// two early returns stand only where the next checks would go through a null pointer.
bool TCalculoImpostosClass::Valida()
{
    bool valid = true;
    // Captures the result by reference: one call both records the text and makes the final answer
    // false, and no later success can turn it back to true.
    const auto fail = [&valid](const QString &text) {
        TImpostosValidacao::AddError(text);
        valid = false;
    };
    if (!FDocumento)
        fail(u"É obrigatório informar o Documento para calcular os Impostos |TCalculoImpostosClass.Valida|."_s);
    if (!FConfiguracoes)
        fail(u"É obrigatório informar as configurações para calcular os Impostos |TCalculoImpostosClass.Valida|."_s);
    // Tested again after the switches have been checked, so that a missing document and missing
    // switches are both reported.
    if (!FDocumento)
        return false;
    TImpostosDocumento &doc = *FDocumento;
    if (!doc.Valida())
        fail(u"Houve erro na validação do Documento |FDocumento.Valida|."_s);
    // The document's check has reported the missing header records.
    if (!doc.Filial || !doc.Parceiro || !doc.Natureza || !doc.UFOrigem || !doc.UFDestino)
        return false;
    if (!doc.Filial->Valida())
        fail(u"Houve erro na validação da Filial |FDocumento.Filial.Valida|."_s);
    if (!doc.Parceiro->Valida())
        fail(u"Houve erro na validação do Parceiro |FDocumento.Parceiro.Valida|."_s);
    if (!doc.Natureza->Valida())
        fail(u"Houve erro na validação da Natureza |FDocumento.Natureza.Valida|."_s);
    if (!doc.UFOrigem->Valida())
        fail(u"Houve erro na validação do Estado de Origem |FDocumento.UFOrigem.Valida|."_s);
    if (!doc.UFDestino->Valida())
        fail(u"Houve erro na validação do Estado de Destino |FDocumento.UFDestino.Valida|."_s);
    return valid;
}

// Reads CSTICMS and ValorST as they stand on the items, so it has to run after the steps that fill
// them.
void TCalculoImpostosClass::ValidaCEST()
{
    if (!FConfiguracoes || !FConfiguracoes->ValidaCEST || !FDocumento || !FDocumento->Itens)
        return;
    static const QStringList withST = {u"010"_s, u"030"_s, u"060"_s, u"070"_s,
                                       u"201"_s, u"202"_s, u"203"_s, u"500"_s};
    int number = 0;
    for (const auto &item : *FDocumento->Itens) {
        // Counted before any skip, so the label gives the position in the whole list: a product in
        // third place is item 3 even when the two before it are not products.
        ++number;
        if (!isProduct(*item) || !item->Produto->CEST.trimmed().isEmpty())
            continue;
        // For "090" and "900" the code alone does not settle it: with ValorST 0 the item passes
        // without CEST, with 12.50 it gets a message.
        const bool needsCEST = withST.contains(item->CSTICMS)
                               || ((item->CSTICMS == u"090"_s || item->CSTICMS == u"900"_s) && item->ValorST > 0);
        if (needsCEST)
            TImpostosValidacao::AddError(
                u"É obrigatório informar o CEST quando houver operação com ICMS-ST |TImpostos.ValidaCEST|."_s,
                TImpostosValidacao::RotuloItem(number));
    }
}

// The branches exclude one another, so an item gets at most one message. An empty CST is reported
// without looking at the classification code.
void TCalculoImpostosClass::ValidaCodEnquadramentoIPI()
{
    if (!FConfiguracoes || !FConfiguracoes->ValidaEnquadramentoIPI || !FDocumento || !FDocumento->Itens)
        return;
    const QString tail = u"). [TImpostos.ValidaCodEnquadramentoIPI]"_s;
    int number = 0;
    for (const auto &item : *FDocumento->Itens) {
        ++number;
        if (!isProduct(*item))
            continue;
        const QString cst = item->CSTIPI.trimmed();
        const int code = item->CodigoEnquadramentoIPI;
        const QString codeText = QString::number(code);
        QString message;
        if (cst.isEmpty()) {
            message = u"CST de IPI não informado."_s;
        } else if (cst == u"02"_s || cst == u"52"_s) {
            // Both ends belong to the range: with CST "52", code 301 is accepted and 300 is
            // reported. The other ranges work the same way.
            if (code < 301 || code > 399)
                message = u"Código de Enquadramento do IPI incompatível com CST de Isenção (CST = 02, 52 / Cód. Enq. = "_s
                          + codeText + u". Faixa permitida: 301 a 399"_s + tail;
        } else if (cst == u"04"_s || cst == u"54"_s) {
            if (code < 1 || code > 99)
                message = u"Código de Enquadramento do IPI incompatível com CST de Imunidade (CST = 04, 54 / Cód. Enq. = "_s
                          + codeText + u". Faixa permitida: 001 a 099"_s + tail;
        } else if (cst == u"05"_s || cst == u"55"_s) {
            if (code < 101 || code > 199)
                message = u"Código de Enquadramento do IPI incompatível com CST de Suspensão (CST = 05, 55 / Cód. Enq. = "_s
                          + codeText + u". Faixa permitida: 101 a 199"_s + tail;
        } else if (!((code >= 601 && code <= 608) || code == 999)) {
            message = u"Código de Enquadramento incompatível com CST (CST = 00, 50, 01, 51, 03, 53, 49, 99 / Cód. Enq. = "_s
                      + codeText + u". Faixa permitida: 601 a 608 ou 999"_s + tail;
        }
        if (!message.isEmpty())
            TImpostosValidacao::AddError(message, TImpostosValidacao::RotuloItem(number));
    }
}

void TCalculoImpostosClass::ValidaAliquotaICMS() {}
void TCalculoImpostosClass::DefineContribuinte() {}
void TCalculoImpostosClass::DefineConsumidorFinal() {}
void TCalculoImpostosClass::DefineOperacaoInterna() {}
void TCalculoImpostosClass::DefineDestaqueIPI() {}
void TCalculoImpostosClass::DefineDeducaoICMSProprio() {}

void TCalculoImpostosClass::DefinePermiteCredito()
{
    if (!FDocumento || !FDocumento->Filial || !FDocumento->Parceiro)
        return;
    TImpostosDocumento &doc = *FDocumento;
    // Assigned in both directions, so an earlier true does not survive a recalculation.
    // ConsumidorFinal must already be settled when this runs. GeraObservacoes later needs the flag
    // to write the credit text.
    doc.PermiteCredito = doc.Filial->Regime == 0 && doc.Filial->PermiteCreditoSimples && !doc.ConsumidorFinal
                         && !doc.Parceiro->OptanteSimples;
}

void TCalculoImpostosClass::DefineIEIsenta() {}
void TCalculoImpostosClass::DefineDiferimento() {}
void TCalculoImpostosClass::DefineModoST() {}
void TCalculoImpostosClass::DefineTipoICMS() {}
void TCalculoImpostosClass::DefineMVA() {}
void TCalculoImpostosClass::DefineReducaoST() {}
void TCalculoImpostosClass::DefineAliquotaST() {}
void TCalculoImpostosClass::DefineReducaoICMS() {}
void TCalculoImpostosClass::DefineAliquotaICMS() {}

void TCalculoImpostosClass::Totaliza()
{
    if (!FDocumento)
        return;
    FDocumento->TotalizaImpostos();
    FDocumento->TotalizaValores();
}

void TCalculoImpostosClass::Rateia()
{
    if (!FDocumento)
        return;
    // The flag picks the direction: from document to items here, from items to document below. The
    // shares divide by price totals, so TotalPrecoVenda must be filled beforehand; at 0 they leave
    // the items untouched. For example, freight of 10.00 over three equally priced items gives
    // 3.34, 3.33 and 3.33.
    if (FDocumento->Rateia) {
        RateiaDescontoAcrescimo();
        RateiaOutrasDespesas();
        RateiaFrete();
        RateiaSeguro();
        RateiaValorFixo();
    } else {
        FDocumento->SomaFrete();
        FDocumento->SomaSeguro();
        FDocumento->SomaOutrasDespesas();
        FDocumento->SomaDescontoAcrescimo();
        FDocumento->SomaValorFixo();
    }
}

void TCalculoImpostosClass::DefineDocumento() {}
void TCalculoImpostosClass::DefineItens() {}
// Calcular does not call this or the tax steps after it; an override of DefineDocumento or
// DefineItens has to do so for them to take part in a calculation.
void TCalculoImpostosClass::CalculaBases() {}
void TCalculoImpostosClass::CalculaICMS() {}
void TCalculoImpostosClass::CalculaICMSST() {}
void TCalculoImpostosClass::CalculaSTRetido(TImpostosItemDocumento *) {}
void TCalculoImpostosClass::DefineCSTICMS() {}
void TCalculoImpostosClass::DefineCSTIPI() {}
void TCalculoImpostosClass::DefineCSTPIS() {}
void TCalculoImpostosClass::DefineCSTCOFINS() {}
void TCalculoImpostosClass::DefineCFOP() {}
void TCalculoImpostosClass::CalculaIPI() {}
void TCalculoImpostosClass::CalculaPISCOFINS() {}
void TCalculoImpostosClass::CalculaRetencoes() {}
void TCalculoImpostosClass::CalculaISS() {}

void TCalculoImpostosClass::Calcular()
{
    // The result is ignored on purpose: the messages stay in the collector, and a complete
    // document goes on, so that errors from later steps are raised together with these.
    Valida();
    // Must come before Rateia and the overrides, which follow these pointers.
    if (!CanCalculate())
        RaiseCollectedMessages();
    Rateia();
    DefineDocumento();
    DefineItens();
    // Also catches messages added after Valida, such as a discount on a document wholly on
    // promotion. By then the items already hold their shares.
    RaiseWhenMessages();
}

// Only collects messages and raises nothing itself. Calcular does not call it, so its caller has
// to look at the collector afterwards.
void TCalculoImpostosClass::ValidaResultado()
{
    ValidaCEST();
    ValidaCodEnquadramentoIPI();
    ValidaAliquotaICMS();
}
