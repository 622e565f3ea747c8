// The tax values of the sales calculator: IPI, DIFAL with the destination FCP, own ICMS with
// the Simples credit and own FCP, ICMS-ST with FCP-ST and the retained ST, PIS/COFINS,
// commission, expenses, profit, IR and CSLL. Percentages are divided by 100; amounts are
// rounded (ArredondaDecimais) only where the rules round them.
#include "foundation/ljufnger_geral.h"
#include "pricing/ljucalculoimpostosvenda.h"
#include "pricing/ljuimpostosproduto.h"

#include <algorithm>
#include <QString>
#include <QStringList>

using namespace Qt::StringLiterals;

namespace {

double round2(double value)
{
    return ArredondaDecimais(value, 2);
}

double round4(double value)
{
    return ArredondaDecimais(value, 4);
}

Fixed4 fixed(double value)
{
    return Fixed4::FromDouble(value);
}

// A fixed-point amount rounded to cents (and kept in fixed point).
Fixed4 round2(Fixed4 value)
{
    // The rounding is done on a double, then the result goes back to fixed point so that sums and
    // MulDiv calls can carry on from it.
    return fixed(round2(value.ToDouble()));
}

// The divisor handed to MulDiv wherever a percentage of an amount is taken in fixed point.
const Fixed4 hundred = Fixed4::FromInteger(100);

// Goes by the dynamic type; a null Produto gives false, because a dynamic_cast of a null pointer
// yields null. CalculaPISCOFINS does not use this filter, so there each item needs a Produto with
// its Federais.
bool isProduct(const TImpostosItemDocumento &item)
{
    return dynamic_cast<const TImpostosProduto *>(item.Produto.get()) != nullptr;
}

} // namespace

// ---- amounts derived from an item ----

double TCalculoImpostosVenda::Variacoes(const TImpostosItemDocumento &item) const
{
    // A stored variation wins, and zero counts as "not stored". Otherwise it is the line price
    // less the unit price without variations times the quantity: 110 - 50 * 2 = 10.
    if (item.ValorVariacoes != 0)
        return item.ValorVariacoes;
    return item.PrecoVenda() - item.PrecoUnitarioSemVariacoes() * item.QuantidadeVendida();
}

// The price without variations and IPI; callers add both back when their base needs them. With
// price 110, variation 10, discount -5 and IPI 9 it is 86. It reads ValorIPI, so CalculaIPI must
// have run.
double TCalculoImpostosVenda::Liquido(const TImpostosItemDocumento &item) const
{
    return item.PrecoVenda() - Variacoes(item) + item.ValorDescontoAcrescimo - item.ValorIPI;
}

// ValorDescontoAcrescimo carries its own sign, so a discount lowers the total. IPI is not added
// here: callers treat it as part of the price.
double TCalculoImpostosVenda::ValorTotal(const TImpostosItemDocumento &item) const
{
    return item.PrecoVenda() + item.ValorDescontoAcrescimo + item.ValorFrete + item.ValorSeguro
           + item.ValorOutrasDespesas;
}

// Dividing by this factor takes the IPI out of an amount that contains it: at 10% the factor is
// 1.10, and 110 becomes 100.
double TCalculoImpostosVenda::FatorIPI(const TImpostosItemDocumento &item) const
{
    return item.Produto->Federais->AliquotaIPI / 100 + 1;
}

bool TCalculoImpostosVenda::IPIDestacado() const
{
    return FDocumento->Filial->DestacaIPI && FDocumento->DestacaIPIDocumento;
}

// A final consumer puts the IPI in the ICMS base whatever the branch's own setting says.
bool TCalculoImpostosVenda::IPINaBase() const
{
    return FDocumento->ConsumidorFinal || FDocumento->Filial->IPINaBaseICMS;
}

double TCalculoImpostosVenda::BaseCheia(const TImpostosItemDocumento &item) const
{
    const bool ipiInBase = IPINaBase();
    // Only the net price, with or without IPI, is rounded; the other parts are added as they are.
    // Price 110, variation 10, discount -5 and IPI 9 give 86 + 9 + 10 = 105 with IPI in the base
    // and 96 without.
    double base = round2(Liquido(item) + (ipiInBase ? item.ValorIPI : 0)) + Variacoes(item) + item.ValorOutrasDespesas
                  + item.ValorFrete + item.ValorSeguro;
    // ValorIPI does not carry the part on freight, so it is added here from the product's rate:
    // 10% on freight of 20 adds 2.
    if (ipiInBase)
        base += item.Produto->Federais->AliquotaIPI / 100 * item.ValorFrete;
    return base;
}

// The item is not const because the transfer case records the share it used. The cases are tried
// in order: own establishment, sale price, then the full total.
double TCalculoImpostosVenda::BaseIPI(TImpostosItemDocumento &item) const
{
    const TImpostosDocumento &doc = *FDocumento;
    if (doc.Parceiro->Tipo == 5) {
        // An own establishment: only transfers from an establishment of the special kind
        // have a base, a share of the transfer value.
        if (doc.Natureza->Tipo != 8 || doc.Filial->TipoEstabelecimento != 1)
            return 0;
        // Without a destination branch the ordinary transfer share applies.
        const double share = (doc.FilialDestino && doc.FilialDestino->TipoEstabelecimento == 1)
                                 ? FConfiguracoes->PercentualBaseIPITransferenciaEspecial
                                 : FConfiguracoes->PercentualBaseIPITransferencia;
        item.PercentualBaseIPI = fixed(share);
        const Fixed4 value = fixed(round2(item.ValorTransferencia));
        // A share of zero or less means the whole transfer value, not an empty base. With a value
        // of 200, a share of 50 and freight of 10 the base is 110.
        const Fixed4 part = share > 0 ? round2(Fixed4::MulDiv(value, fixed(share), hundred)) : value;
        return (fixed(item.ValorFrete) + part + fixed(item.ValorSeguro)).ToDouble();
    }
    if (doc.BaseIPIPrecoVenda)
        return (fixed(item.PrecoVenda()) + fixed(doc.DescontoAcrescimo)).ToDouble();
    // The total with a negative variation and a discount added back.
    Fixed4 total = fixed(item.PrecoVenda()) + fixed(item.ValorDescontoAcrescimo) + fixed(item.ValorFrete)
                   + fixed(item.ValorSeguro) + fixed(item.ValorOutrasDespesas);
    const double variations = Variacoes(item);
    // Subtracting a negative amount adds it back. Price 100 with variation -10 and discount -5
    // starts at 95 and ends at 110, so neither lowers the IPI base.
    if (variations < 0)
        total -= fixed(variations);
    if (item.ValorDescontoAcrescimo < 0)
        total -= fixed(item.ValorDescontoAcrescimo);
    // IPI that is charged is already inside the price, so it is divided out before the rate is
    // applied; otherwise IPI would be taken on IPI. At 10%, 110 gives a base of 100.
    if (IPIDestacado())
        return round2(total / fixed(FatorIPI(item))).ToDouble();
    return round2(total).ToDouble();
}

// ---- IPI ----

void TCalculoImpostosVenda::CalculaIPI()
{
    // The inherited step runs first, even when canRun() then stops this one.
    TCalculoImpostosClass::CalculaIPI();
    if (!canRun())
        return;
    for (const auto &entry : *FDocumento->Itens) {
        TImpostosItemDocumento &item = *entry;
        if (!isProduct(item))
            continue;
        const TImpostosFederais &federal = *item.Produto->Federais;
        if (federal.AliquotaIPI > 0 && IPIDestacado()) {
            item.AliquotaIPI = round4(federal.AliquotaIPI);
            item.BaseIPI = BaseIPI(item);
            item.ValorIPI = round2(item.AliquotaIPI / 100 * item.BaseIPI);
            // An item with a blank CSTIPI gets code 0, so the CST has to be settled before this
            // line.
            item.CodigoEnquadramentoIPI = item.CSTIPI.trimmed().isEmpty() ? 0 : federal.CodigoEnquadramentoIPI;
            // The IPI on freight is kept apart from ValorIPI, and only when IPI belongs in the
            // ICMS base.
            item.ValorIPIFrete = IPINaBase() ? round2(item.AliquotaIPI / 100 * item.ValorFrete) : 0;
            continue;
        }
        // Zeroing matters beyond this step: Liquido, BaseCheia, the ST base and the profit all
        // read ValorIPI, and an old value would shift them.
        item.AliquotaIPI = 0;
        item.BaseIPI = 0;
        item.ValorIPI = 0;
        item.ValorIPIFrete = 0;
        if (federal.AliquotaIPI > 0) {
            // Not charged: the figures the document only informs.
            item.AliquotaIPIInformativo = round4(federal.AliquotaIPI);
            // This point is reached with a positive rate only when IPI is not charged, so BaseIPI
            // does not divide the IPI out of the total here.
            item.BaseIPIInformativo = BaseIPI(item);
            item.ValorIPIInformativo = round2(item.AliquotaIPIInformativo / 100 * item.BaseIPIInformativo);
        }
    }
}

// ---- DIFAL and destination FCP ----

void TCalculoImpostosVenda::CalculaDIFAL()
{
    if (!canRun())
        return;
    const TImpostosDocumento &doc = *FDocumento;
    const TImpostosNatureza &nature = *doc.Natureza;
    const quint8 kind = nature.Tipo;
    // DIFAL is for an interstate operation with a final consumer who is not a contributor, under a
    // nature that bears ICMS. A Simples issuer (Regime 0) never has it.
    const bool documentApplies = !doc.Interna && doc.ConsumidorFinal && !doc.Contribuinte && !nature.OperacaoInterna
                                 && nature.CalculaICMS && kind != 0 && kind != 2 && kind != 4 && kind != 13
                                 && doc.Filial->Regime != 0;
    for (const auto &entry : *doc.Itens) {
        TImpostosItemDocumento &item = *entry;
        if (!isProduct(item))
            continue;
        // A cancelled item, or one without quantity, keeps no DIFAL of an earlier calculation:
        // it would stay in the document's totals and legal text.
        if (!documentApplies || item.Cancelado || item.QuantidadeVendida() == 0 || item.TipoICMS == 2
            || item.TipoICMS == 3) {
            item.PercentualFCPDestino = 0;
            item.PercentualPartilha = 0;
            item.AliquotaInternaDestino = 0;
            item.AliquotaInterestadualDIFAL = 0;
            item.ValorDIFALOrigem = 0;
            item.BaseDIFAL = 0;
            item.ValorDIFALDestino = 0;
            item.ValorFCPDestino = 0;
            continue;
        }
        // The product's own FCP rate at the destination comes first; zero means it has none, and
        // the state's rate is used.
        const double productFCP = destino(item).PercentualFCP;
        item.PercentualFCPDestino = productFCP != 0 ? productFCP : doc.UFDestino->PercentualFCP;
        item.PercentualPartilha = FConfiguracoes->PercentualPartilhaDestino;
        item.AliquotaInternaDestino = doc.UFDestino->AliquotaInterna;
        // The item's ICMS rate must already be set. CalculaICMS later reads the DIFAL results to
        // build its base, so this step has to come before it.
        item.AliquotaInterestadualDIFAL = item.AliquotaICMS;
        double base = BaseCheia(item);
        // With a double base the destination tax is part of its own base. A base of 800 with 18%
        // internal and 2% FCP becomes 800 / 0.80 = 1000.
        if (doc.UFDestino->BaseDupla)
            base = base / (1 - (item.AliquotaInternaDestino + item.PercentualFCPDestino) / 100);
        // Kept unrounded so that the two shares are each rounded once from the same figure. On a
        // base of 1000, 18% against 12% gives 60; a destination share of 100 leaves 0 for the
        // origin.
        const double difference = (item.AliquotaInternaDestino - item.AliquotaInterestadualDIFAL) / 100 * base;
        item.ValorDIFALOrigem = round2((100 - item.PercentualPartilha) * difference / 100);
        item.BaseDIFAL = round2(base);
        item.ValorDIFALDestino = round2(difference * item.PercentualPartilha / 100);
        if (item.PercentualFCPDestino > 0) {
            item.BaseFCPDestino = round2(base);
            item.ValorFCPDestino = round2(base * item.PercentualFCPDestino / 100);
        }
    }
}

// ---- own ICMS ----

void TCalculoImpostosVenda::CalculaICMS()
{
    TCalculoImpostosClass::CalculaICMS();
    if (!canRun())
        return;
    const TImpostosDocumento &doc = *FDocumento;
    const TImpostosFilial &issuer = *doc.Filial;
    const TImpostosParceiro &receiver = *doc.Parceiro;
    const quint8 kind = doc.Natureza->Tipo;
    for (const auto &entry : *doc.Itens) {
        TImpostosItemDocumento &item = *entry;
        // Tested before isProduct, so cancelled items that are not products are cleared as well.
        if (item.Cancelado) {
            item.BaseICMSCheia = 0;
            item.BaseICMS = 0;
            item.ValorICMSBaseCheia = 0;
            item.ValorICMS = 0;
            item.AliquotaInterestadual = 0;
            item.AliquotaICMS = 0;
            item.BaseFCP = 0;
            item.ValorFCP = 0;
            // Its retained-ST figures go too.
            CalculaSTRetido(&item);
            continue;
        }
        if (!isProduct(item))
            continue;
        // Depends on the CST, the ST rate, the reduction and the IPI already worked out, not on
        // the ICMS values calculated below.
        CalculaSTRetido(&item);
        const TImpostosProdutoServico &product = *item.Produto;
        const TImpostosEstaduais &origin = *product.EstaduaisOrigem;
        // Taxed items, and ST items unless their ModoST is 1, the case in which the ST was
        // retained before.
        const bool ownICMS = item.TipoICMS == 1 || (item.TipoICMS == 4 && item.ModoST != 1);
        if (item.AliquotaICMS > 0 && ownICMS && kind != 7 && kind != 13) {
            item.BaseICMSCheia = BaseCheia(item);
            // The reduction is rounded first, then taken off. A full base of 1000 reduced by
            // 33.33% leaves 666.70; at 18% the ICMS is 120.01, while the ICMS on the full base is
            // 180. ST may deduct either one.
            item.BaseICMS = item.BaseICMSCheia - round2(item.PercentualReducao / 100 * item.BaseICMSCheia);
            // A DIFAL value other than zero shows that CalculaDIFAL applied to this item. Only the
            // reduced base is raised; BaseICMSCheia stays as it was.
            if (item.ValorDIFALDestino != 0 && FConfiguracoes->BaseDuplaComFCP)
                item.BaseICMS = item.BaseICMS
                                / (1 - (doc.UFDestino->AliquotaInterna + item.PercentualFCPDestino) / 100);
            // On a transfer to an own establishment both bases rise by the same amount, after the
            // reduction, so the added costs are not themselves reduced.
            if (receiver.Tipo == 5 && kind == 8 && issuer.MajoraBaseTransferencia) {
                const double raise = product.ValorSTRetido + product.CustoAdicional1 + product.CustoAdicional2;
                item.BaseICMS += raise;
                item.BaseICMSCheia += raise;
            }
            item.AliquotaInterestadual = item.AliquotaICMS;
            item.ValorICMS = round2(item.AliquotaICMS / 100 * item.BaseICMS);
            item.ValorICMSBaseCheia = round2(item.AliquotaICMS / 100 * item.BaseICMSCheia);
        }
        if (issuer.Regime == 0) {
            // The credit is taken on the full base, and before LimpaValores clears the own ICMS
            // figures.
            if (doc.PermiteCredito && ownICMS)
                item.ValorCreditoSimples =
                    round2(issuer.AliquotaCreditoSimples.ToDouble() / 100 * item.BaseICMSCheia);
            // Only a "201" item keeps its own ICMS until ST has deducted it.
            if (item.CSTICMS != u"201"_s)
                LimpaValores(&item, true, true, false);
        }
        if (receiver.Tipo == 2 && receiver.Finalidade == 0 && receiver.ConsumidorPresencial && doc.Interna) {
            double reduction = 0;
            // The reduction counts only for a branch with ReducaoEspecial; scopes 1 and 3 pick the
            // ST reduction, others the ordinary one. Price 100, 10% reduction and an 18% rate give
            // a base of 90 and a value of 16.20.
            if (issuer.ReducaoEspecial)
                reduction = (origin.AbrangenciaReducaoST == 3 || origin.AbrangenciaReducaoST == 1)
                                ? origin.PercentualReducaoST
                                : origin.PercentualReducao;
            const double base = round2((item.PrecoVenda() + item.ValorDescontoAcrescimo + item.ValorFrete)
                                       * (1 - reduction / 100));
            item.ValorICMSNaoContribuinte = round2(origin.Aliquota / 100 * base);
        } else {
            item.ValorICMSNaoContribuinte = 0;
        }
        // Same fallback as for the destination, with the origin's rates: a product rate of zero
        // gives way to the state's.
        item.PercentualFCP = origin.PercentualFCP != 0 ? origin.PercentualFCP : doc.UFOrigem->PercentualFCP;
        if (item.PercentualFCP > 0) {
            // FCP is charged on the full base, without the ICMS reduction.
            item.BaseFCP = item.BaseICMSCheia;
            item.ValorFCP = round2(item.PercentualFCP / 100 * item.BaseFCP);
        }
        item.AliquotaSTTotal = item.AliquotaST + item.PercentualFCP;
    }
}

// ---- ICMS-ST ----

void TCalculoImpostosVenda::CalculaICMSST()
{
    TCalculoImpostosClass::CalculaICMSST();
    if (!canRun())
        return;
    const TImpostosDocumento &doc = *FDocumento;
    const TImpostosNatureza &nature = *doc.Natureza;
    const TImpostosParceiro &receiver = *doc.Parceiro;
    // An alternative code lets ST be calculated even under a nature that does not bear ICMS.
    const bool alternativeCode = !nature.CodigoICMSAlternativo.trimmed().isEmpty();
    const QString &destinationState = doc.UFDestino->SiglaUF();
    // Transfers inside the same company get no ST except under nature kinds 7 and 13.
    const bool sameOwner = receiver.Tipo == 5 && doc.Filial->IdentificacaoEmpresa == receiver.IdentificacaoEmpresa;
    for (const auto &entry : *doc.Itens) {
        TImpostosItemDocumento &item = *entry;
        if (!isProduct(item))
            continue;
        // Cleared for each product item, whatever its treatment, so an item that is no longer ST
        // keeps nothing from an earlier calculation.
        item.BaseST = 0;
        item.ValorST = 0;
        item.BaseSTRetido = 0;
        item.ValorSTRetido = 0;
        item.BaseFCPST = 0;
        item.ValorFCPST = 0;
        const TImpostosProdutoServico &product = *item.Produto;
        if (item.TipoICMS == 4) {
            // A cancelled item gets no ST (its own ICMS, cleared, would not be deducted).
            const bool applies = !item.Cancelado && (nature.CalculaICMS || alternativeCode)
                                 && !(receiver.Tipo == 3 && doc.Interna)
                                 && ((destinationState != u"PI"_s && destinationState != u"TO"_s) || doc.Interna)
                                 && (product.EstaduaisOrigem->PercentualMVA > 0 || destino(item).PercentualMVA > 0)
                                 && item.ModoST == 2 && (!sameOwner || nature.Tipo == 7 || nature.Tipo == 13);
            // All the conditions must hold. For destinations PI and TO only internal operations
            // qualify, and a margin at either the origin or the destination is enough.
            if (applies) {
                // Liquido took out IPI and variations, and both come back here. The ST base
                // therefore contains the IPI whatever IPINaBase says.
                double base = Liquido(item) + item.ValorIPI + Variacoes(item) + item.ValorFrete + item.ValorSeguro
                              + item.ValorOutrasDespesas;
                base -= round2(item.PercentualReducaoST / 100 * base);
                if (!doc.Interna && doc.ConsumidorFinal && doc.Contribuinte && doc.UFDestino->BaseDupla)
                    base = base / (1 - (doc.UFDestino->AliquotaInterna + item.PercentualFCPDestino) / 100);
                // The margin is applied after the reduction and any double base. A base of 1000
                // with a 40% margin gives 1400; at 18% that is 252, and deducting own ICMS of 180
                // leaves an ST of 72.
                item.BaseST = round2(base + base * item.PercentualMVA / 100);
                double deducted = 0;
                // The deduction is the ICMS on the reduced or on the full base, as the origin's
                // record says. Both come from CalculaICMS, which must run first.
                if (doc.DeduzICMSProprioNoST)
                    deducted = product.EstaduaisOrigem->ICMSProprioReduzidoNoST ? item.ValorICMS
                                                                                 : item.ValorICMSBaseCheia;
                // The own ICMS deducted may exceed the ST ICMS: then no ST is due, never a
                // negative one.
                item.ValorST = std::max(0.0, round2(Fixed4::MulDiv(fixed(item.AliquotaST), fixed(item.BaseST), hundred)
                                                    - fixed(deducted))
                                                 .ToDouble());
                // Cleared only after ValorST was worked out from it, so the value stays. The
                // FCP-ST below then starts from a zero base and comes to zero.
                if (alternativeCode)
                    item.BaseST = 0;
                item.PercentualFCPST = doc.Interna ? item.PercentualFCP : item.PercentualFCPDestino;
                if (item.PercentualFCPST > 0) {
                    item.BaseFCPST = item.BaseST;
                    // The own FCP is deducted just as the own ICMS was, with the same floor of
                    // zero: 2% of 1400 is 28, less an own FCP of 20, leaves 8.
                    item.ValorFCPST = std::max(0.0, round2(item.PercentualFCPST / 100 * item.BaseFCPST) - item.ValorFCP);
                }
            } else {
                LimpaValores(&item, true, true, true);
            }
        }
        // The product's retained figures are set after the ST branch, so they also reach items
        // that got no ST now.
        item.BaseSTRetido = product.BaseSTRetido;
        item.ValorSTRetido = product.ValorSTRetido;
        // For a Simples issuer this clearing waits until the own ICMS has been deducted above;
        // done earlier, the ST would come out too high.
        if (doc.Filial->Regime == 0)
            LimpaValores(&item, true, false, true);
    }
}

void TCalculoImpostosVenda::CalculaSTRetido(TImpostosItemDocumento *item)
{
    TCalculoImpostosClass::CalculaSTRetido(item);
    if (!item || !canRun())
        return;
    if (item->Cancelado) {
        item->ReducaoSTRetido = Fixed4();
        item->AliquotaSTRetido = Fixed4();
        item->BaseSTRetidoFixo = Fixed4();
        item->ValorSTRetidoFixo = Fixed4();
        return;
    }
    // DefineCSTICMS pads codes to three digits, so "60" is compared as "060"; "500" is the
    // matching Simples code. The CST must therefore be set before this runs.
    if (!isProduct(*item) || !(item->AliquotaST > 0) || (item->CSTICMS != u"060"_s && item->CSTICMS != u"500"_s)
        || !FDocumento->ConsumidorFinal)
        return;
    // The retained base: the price, with the IPI taken out when it is charged, or put in
    // when the operation is forced internal without it.
    const bool forced = FDocumento->ForcaInterna;
    const bool charged = IPIDestacado();
    // Of the four combinations two leave the price alone: forced with IPI charged, and not forced
    // without it.
    double base = item->PrecoVenda();
    if (forced && !charged)
        base += item->ValorIPI;
    else if (!forced && charged)
        base -= item->ValorIPI;
    // The reduction is only recorded; the base below does not apply it.
    item->ReducaoSTRetido = fixed(item->PercentualReducao);
    item->BaseSTRetidoFixo = fixed(round2(base));
    item->AliquotaSTRetido = fixed(item->AliquotaST);
    // A price of 110 with IPI of 10 charged and not forced internal gives a base of 100, and at
    // 18% a retained value of 18.
    item->ValorSTRetidoFixo = round2(Fixed4::MulDiv(item->AliquotaSTRetido, item->BaseSTRetidoFixo, hundred));
}

// ---- PIS/COFINS, commission, expenses, profit, IR and CSLL ----

void TCalculoImpostosVenda::CalculaPISCOFINS()
{
    TCalculoImpostosClass::CalculaPISCOFINS();
    if (!canRun())
        return;
    TImpostosDocumento &doc = *FDocumento;
    const TImpostosFilial &issuer = *doc.Filial;
    for (const auto &entry : *doc.Itens) {
        TImpostosItemDocumento &item = *entry;
        TImpostosFederais &federal = *item.Produto->Federais;
        const double total = ValorTotal(item);

        // The issuer's rates stand for the product's missing ones, in the product's record.
        if (federal.AliquotaPIS == 0)
            federal.AliquotaPIS = issuer.AliquotaPIS.ToDouble();
        if (federal.AliquotaCOFINS == 0)
            federal.AliquotaCOFINS = issuer.AliquotaCOFINS.ToDouble();
        static const QStringList withTax = {u"01"_s, u"02"_s, u"03"_s};
        // One reason is enough to drop the tax. The CST tested is the product's own, not the
        // item's, which may come from the nature.
        const bool none = (federal.AliquotaPIS == 0 && federal.ValorPISUnidade == 0) || doc.Parceiro->Tipo == 5
                          || federal.SemPISCOFINS || !withTax.contains(federal.CSTPISCOFINS.trimmed());
        if (none) {
            item.BasePIS = item.AliquotaPIS = item.ValorPIS = 0;
            item.BaseCOFINS = item.AliquotaCOFINS = item.ValorCOFINS = 0;
        } else if (federal.ValorPISUnidade > 0 && federal.ValorCOFINSUnidade > 0) {
            // Tax by unit has no base or rate: 10 units at 0.50 give 5. Both unit amounts must be
            // positive, otherwise the percentage case applies.
            item.BasePIS = item.AliquotaPIS = 0;
            item.BaseCOFINS = item.AliquotaCOFINS = 0;
            item.ValorPIS = federal.ValorPISUnidade * item.QuantidadeVendida();
            item.ValorCOFINS = item.QuantidadeVendida() * federal.ValorCOFINSUnidade;
        } else {
            const double base = IPIDestacado() ? total / FatorIPI(item) : total;
            item.BasePIS = round2(base);
            // The own ICMS leaves the base after the rounding, so CalculaICMS must have run. A
            // base of 100 less ICMS of 18 is 82, and COFINS takes the same base.
            if (federal.PISCOFINSSemICMS)
                item.BasePIS -= item.ValorICMS;
            item.BaseCOFINS = item.BasePIS;
            item.AliquotaPIS = federal.AliquotaPIS;
            item.AliquotaCOFINS = federal.AliquotaCOFINS;
            item.ValorPIS = round2(item.AliquotaPIS / 100 * item.BasePIS);
            item.ValorCOFINS = round2(item.AliquotaCOFINS / 100 * item.BaseCOFINS);
        }
        item.ValorPISProprio = item.AliquotaPISProprio = 0;
        item.ValorCOFINSProprio = item.AliquotaCOFINSProprio = 0;

        // Guards the divisions by the document's total price below.
        if (doc.TotalPrecoVenda > 0) {
            const double price = item.PrecoVenda();
            if (price > 0 && total > 0 && item.Comissao) {
                // The item bears the financed amount and the down payment in proportion to its
                // price: 200 out of a total of 1000, with 500 financed, gives 100.
                item.ValorComissao = round2(item.Comissao->Calcula(item.BaseComissao, total, price,
                                                                   price * doc.ValorFinanciado / doc.TotalPrecoVenda,
                                                                   price * doc.ValorEntrada / doc.TotalPrecoVenda));
                item.ValorComissaoValor = (item.ComissaoSobreValor && doc.Natureza->CalculaComissao)
                                              ? round2(item.Comissao->CalculaSobreValor(total))
                                              : 0;
            } else {
                item.ValorComissao = 0;
                item.ValorComissaoValor = 0;
            }
        }

        // A negative percentage means "not set" and falls back to the branch's; zero is a real
        // rate and gives no expenses.
        const double expenses = item.PercentualDespesas >= 0 ? item.PercentualDespesas : issuer.PercentualDespesas;
        item.ValorDespesas = round2(total * expenses / 100);
        const double admExpenses =
            item.PercentualDespesasAdm >= 0 ? item.PercentualDespesasAdm : issuer.PercentualDespesasAdm;
        item.ValorDespesasAdm = round2(total * admExpenses / 100);

        // Has to follow the PIS, COFINS, commission and expense values, since CalculaLucro
        // subtracts them all; the IR and CSLL below may in turn need its percentage.
        item.ValorLucro = CalculaLucro(&item, &doc);
        if (total > 0)
            item.PercentualLucro = round4(item.ValorLucro / total * 100);

        // IR and CSLL on the value; a real-profit issuer pays them on the profit's share.
        const auto rateOnValue = [&](double rate) {
            // A rate of 15 with a profit of 20% becomes 3% of the value, so a total of 1000 pays
            // 30. A loss gives zero, not a negative tax.
            if (issuer.Regime == 2)
                return std::max(0.0, round4(rate * item.PercentualLucro / 100));
            return rate;
        };
        item.ValorIR = round4(rateOnValue(federal.AliquotaIR) * total / 100);
        item.ValorCSLL = round4(rateOnValue(federal.AliquotaCSLL) * total / 100);
    }
}

// The inherited result is not used. A missing item, document, branch or federal record gives a
// profit of 0.
double TCalculoImpostosVenda::CalculaLucro(TImpostosItemDocumento *item, TImpostosDocumento *documento)
{
    TCalculoImpostosClass::CalculaLucro(item, documento);
    if (!item || !documento || !documento->Filial || !item->Produto || !item->Produto->Federais)
        return 0;
    const TImpostosFederais &federal = *item->Produto->Federais;
    const double value = ValorTotal(*item);
    const double costs = item->ValorCusto + item->ValorPIS + item->ValorCOFINS + item->ValorIPI;
    const double charges = item->ValorComissao + item->ValorDespesas + item->ValorICMS + item->ValorDespesasAdm;
    // Here IR and CSLL fall on the profit itself, so the margin before them is divided by one plus
    // both rates. With value 1000, costs and charges 752 and rates 15 and 9, 248 / 1.24 = 200; the
    // taxes are the other 48.
    if (documento->Filial->Regime == 2)
        return round4((value - (costs + charges)) / (federal.AliquotaIR / 100 + 1 + federal.AliquotaCSLL / 100));
    // In the other regimes IR and CSLL are taken on the value. With 1000, costs and charges of 752
    // and rates of 1.2 and 1.08, the profit is 1000 - 752 - 12 - 10.80 = 225.20.
    return value - (round4(federal.AliquotaIR * value / 100) + costs + round4(value * federal.AliquotaCSLL / 100)
                    + charges);
}
