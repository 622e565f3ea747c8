/*
 * Turns an import document's foreign currency amounts into customs values, taxes and codes for
 * each item. The first phase keeps its figures in vectors indexed like the item list until the
 * divisors are known not to be zero; the second stores them and derives the taxes from ValorCIF.
 * Each tax reads figures stored just before it: the duty feeds the IPI base, and both feed the
 * ICMS base along with PIS, COFINS and the Siscomex share. The steps must keep this order, with
 * the totals last, once the items are complete.
 */
#include "pricing/ljucalculoimpostosimportacao.h"
#include "foundation/ljufnger_geral.h"
#include "pricing/ljuimpostosvalidacao.h"

#include <vector>
#include <QString>

using namespace Qt::StringLiterals;

namespace {

double round4(double value)
{
    return ArredondaDecimais(value, 4);
}

// The whole less the sum of the shares goes to the first share.
void giveRemainderToFirst(std::vector<Fixed4> &shares, Fixed4 whole)
{
    if (shares.empty())
        return;
    Fixed4 sum;
    for (Fixed4 share : shares)
        sum += share;
    // For a whole of 10.0000 and three shares of 3.3333 the sum is 9.9999, so the first share
    // becomes 3.3334. When the shares add up to more than the whole, the difference is negative
    // and the first share shrinks.
    shares.front() += whole - sum;
}

const QString origin = u"|TCalculoImpostosImportacao.Calcular|."_s;

} // namespace

// Does not call the base Calcular, so the classification steps of that path do not run here; the
// treatment and codes are set directly at the end of the item loop instead.
void TCalculoImpostosImportacao::Calcular()
{
    Valida();
    if (!CanCalculate())
        RaiseCollectedMessages();
    TImpostosDocumento &doc = *FDocumento;
    TImpostosItemDocumentoList &items = *doc.Itens;
    const int count = items.Count();
    const Fixed4 hundred = Fixed4::FromInteger(100);

    // Customs values of every item, kept here until every divisor is known not to be zero.
    std::vector<Fixed4> quantity(count), fob(count), freight(count), insurance(count), cifForeign(count),
        cif(count), cifUnit(count);
    // A failed check clears this flag instead of stopping at once, so one run reports every item
    // without quantity together with zero weight and FOB sums.
    bool divisible = true;
    for (int i = 0; i < count; ++i) {
        quantity[i] = Fixed4::FromDouble(items.Items(i)->QuantidadeVendida());
        if (quantity[i].IsZero()) {
            TImpostosValidacao::AddError(u"A Quantidade Vendida do item não foi informada: não é possível calcular "
                                         u"o Valor CIF Unitário "_s + origin,
                                         TImpostosValidacao::RotuloItem(i + 1));
            divisible = false;
        }
        fob[i] = items.Items(i)->ValorFOBUnitario * quantity[i];
    }
    const Fixed4 weights = doc.SomaPesoRateio();
    Fixed4 fobs;
    for (Fixed4 value : fob)
        fobs += value;
    if (weights.IsZero()) {
        TImpostosValidacao::AddError(u"A soma dos Pesos de Rateio dos itens é zero: não é possível ratear o Frete "
                                     u"Internacional "_s + origin);
        divisible = false;
    }
    if (fobs.IsZero()) {
        TImpostosValidacao::AddError(u"A soma dos Valores FOB dos itens é zero: não é possível ratear o Seguro "
                                     u"Internacional "_s + origin);
        divisible = false;
    }
    if (!divisible)
        RaiseCollectedMessages();
    for (int i = 0; i < count; ++i) {
        // With freight 100, weights 30 and 70 give shares of 30 and 70. Insurance 50 over FOB
        // values 600 and 400 gives 30 and 20.
        freight[i] = Fixed4::MulDiv(doc.FreteInternacional, items.Items(i)->PesoRateio, weights);
        insurance[i] = Fixed4::MulDiv(doc.SeguroInternacional, fob[i], fobs);
    }
    // The remainders must be settled before the CIF is summed below, otherwise the first item's
    // CIF and the taxes built on it would miss the correction.
    giveRemainderToFirst(freight, doc.FreteInternacional);
    giveRemainderToFirst(insurance, doc.SeguroInternacional);
    Fixed4 cifs;
    for (int i = 0; i < count; ++i) {
        cifForeign[i] = fob[i] + freight[i] + insurance[i];
        cif[i] = cifForeign[i] * doc.TaxaCambio;
        cifUnit[i] = cif[i] / quantity[i];
        cifs += cif[i];
    }
    // Checked apart from the FOB sum because the CIF also depends on the exchange rate: a
    // TaxaCambio of zero makes every CIF zero even with valid FOB values.
    if (cifs.IsZero()) {
        TImpostosValidacao::AddError(u"A soma dos Valores CIF dos itens é zero: não é possível ratear a taxa do "
                                     u"Siscomex e as Outras Despesas de Importação "_s + origin);
        RaiseCollectedMessages();
    }
    for (int i = 0; i < count; ++i) {
        TImpostosItemDocumento &item = *items.Items(i);
        item.ValorFOB = fob[i];
        item.ValorFreteMoeda = freight[i];
        item.ValorSeguroMoeda = insurance[i];
        item.ValorCIFMoeda = cifForeign[i];
        item.ValorCIF = cif[i];
        item.ValorCIFUnitario = cifUnit[i];
    }

    // Shares of the Siscomex fee and of the other import expenses, by CIF value.
    const Fixed4 cifSum = doc.SomaCIF();
    std::vector<Fixed4> siscomex(count), otherExpenses(count);
    for (int i = 0; i < count; ++i) {
        const Fixed4 itemCif = items.Items(i)->ValorCIF;
        siscomex[i] = Fixed4::MulDiv(itemCif, doc.Siscomex, cifSum);
        // This share goes through double and is rounded to 4 decimals, while the Siscomex share
        // stays in fixed point; both sets are then settled against their document amounts.
        otherExpenses[i] = Fixed4::FromDouble(
            round4(itemCif.ToDouble() * doc.OutrasDespesasImportacao.ToDouble() / cifSum.ToDouble()));
    }
    giveRemainderToFirst(siscomex, doc.Siscomex);
    giveRemainderToFirst(otherExpenses, doc.OutrasDespesasImportacao);

    for (int i = 0; i < count; ++i) {
        TImpostosItemDocumento &item = *items.Items(i);
        const TImpostosProdutoServico &product = *item.Produto;
        // A product without federal or origin records gets default-constructed ones, so the item
        // is still worked out. Missing import data adds a message and counts as a duty rate of
        // zero, without leaving the loop.
        const TImpostosFederais federal = product.Federais ? *product.Federais : TImpostosFederais();
        const TImpostosEstaduais originState = product.EstaduaisOrigem ? *product.EstaduaisOrigem : TImpostosEstaduais();
        if (!product.Importacao)
            TImpostosValidacao::AddError(u"É obrigatório informar os dados de Importação do Produto "_s + origin,
                                         TImpostosValidacao::RotuloItem(i + 1));

        // Price of the goods in local currency.
        item.PrecoUnitarioImportacao = round4(item.ValorFOBUnitario.ToDouble() * doc.TaxaCambio.ToDouble());
        item.SetPrecoUnitarioSemVariacoes(item.PrecoUnitarioImportacao);
        item.SetPrecoVenda(item.PrecoUnitarioImportacao * item.QuantidadeVendida());
        // Import duty on the CIF value.
        item.AliquotaII = Fixed4::FromDouble(product.Importacao ? product.Importacao->AliquotaII : 0);
        item.BaseII = item.ValorCIF;
        // A CIF of 1000 at 14 percent gives a duty of 140; the IPI base is then 1140, and 10
        // percent of it gives 114.
        item.ValorII = Fixed4::MulDiv(item.BaseII, item.AliquotaII, hundred);
        // IPI on CIF plus duty.
        item.AliquotaIPI = federal.AliquotaIPI;
        item.BaseIPI = (item.ValorCIF + item.ValorII).ToDouble();
        item.ValorIPI = round4(item.BaseIPI * item.AliquotaIPI / 100);
        // PIS and COFINS on imports, on the CIF value.
        item.AliquotaPIS = federal.AliquotaPISImportacao;
        item.BasePIS = item.ValorCIF.ToDouble();
        item.ValorPIS = round4(item.BasePIS * item.AliquotaPIS / 100);
        item.AliquotaCOFINS = federal.AliquotaCOFINSImportacao;
        item.BaseCOFINS = item.ValorCIF.ToDouble();
        item.ValorCOFINS = round4(item.BaseCOFINS * item.AliquotaCOFINS / 100);
        // Siscomex fee.
        item.ValorFixo = siscomex[i];
        // ICMS of the import.
        item.AliquotaInterestadual = originState.Aliquota;
        item.PercentualReducaoICMS = originState.PercentualReducao;
        // A PercentualReducaoICMS of 20 leaves 0.8 of the sum, and zero leaves it whole. The other
        // import expenses do not enter this base.
        item.BaseICMS = round4((item.ValorCIF.ToDouble() + item.ValorII.ToDouble() + item.ValorIPI + item.ValorPIS
                                + item.ValorCOFINS + item.ValorFixo.ToDouble())
                               * (1 - item.PercentualReducaoICMS / 100));
        item.ValorICMS = round4(item.BaseICMS * item.AliquotaInterestadual / 100);
        // Customs value, freight and insurance in local currency.
        item.ValorAduaneiro = item.ValorFOB * doc.TaxaFOB;
        // Freight and insurance each have their own exchange rate here, whereas the CIF above
        // converts all its parts at TaxaCambio.
        item.ValorFrete = item.ValorFreteMoeda.ToDouble() * doc.TaxaFrete.ToDouble();
        item.ValorSeguro = item.ValorSeguroMoeda.ToDouble() * doc.TaxaSeguro.ToDouble();
        // Other import expenses and everything that adds to the cost besides the goods.
        item.ValorOutrasImportacao = otherExpenses[i];
        item.ValorOutrasDespesas = item.ValorPIS + item.ValorII.ToDouble() + item.ValorCOFINS
                                   + item.ValorFixo.ToDouble() + item.ValorOutrasImportacao.ToDouble();
        // The importer's own PIS and COFINS, at the product's rates or the issuer's defaults.
        item.AliquotaPISProprio = federal.AliquotaPIS > 0 ? federal.AliquotaPIS : doc.Filial->AliquotaPIS.ToDouble();
        // Works on the same CIF base as the import PIS; only the rate differs, and a product rate
        // of zero falls back to the issuer's.
        item.ValorPISProprio = round4(item.BasePIS * item.AliquotaPISProprio / 100);
        item.AliquotaCOFINSProprio =
            federal.AliquotaCOFINS > 0 ? federal.AliquotaCOFINS : doc.Filial->AliquotaCOFINS.ToDouble();
        item.ValorCOFINSProprio = round4(item.BaseCOFINS * item.AliquotaCOFINSProprio / 100);
        // Fixed treatment and codes of an import.
        item.TipoICMS = 1;
        item.CSTICMS = item.PercentualReducaoICMS != 0 ? u"20"_s : u"00"_s;
        item.ModoST = 0;
        item.PercentualReducaoST = 0;
        item.PercentualMVA = 0;
        item.AliquotaST = 0;
        item.BaseST = 0;
        item.ValorST = 0;
        item.ValorCSLL = 0;
        item.CSTIPI = u"00"_s;
        item.CSTPIS = u"50"_s;
        item.CSTCOFINS = u"50"_s;
        item.CFOP = doc.Natureza->CFOPInterno;
    }
    Totaliza();
}
