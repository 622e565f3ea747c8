// The sales calculator: the order of its steps, the classification of the document and of
// its items, and the zero-rate check. The codes (CSTs, CFOP) are in
// ljucalculoimpostosvenda_codigos.cpp, the tax values in ljucalculoimpostosvenda_valores.cpp.
#include "pricing/ljucalculoimpostosvenda.h"
#include "foundation/ljufnger_geral.h"
#include "pricing/ljuimpostosproduto.h"
#include "pricing/ljuimpostosvalidacao.h"
#include <QString>
#include <QStringList>

using namespace Qt::StringLiterals;

namespace {

bool isProduct(const TImpostosItemDocumento &item)
{
    return dynamic_cast<const TImpostosProduto *>(item.Produto.get()) != nullptr;
}

// The receiver's state registration as the tests read it: trimmed, upper case.
QString registration(const TImpostosParceiro &receiver)
{
    return receiver.InscricaoEstadual.trimmed().toUpper();
}

} // namespace

// CanCalculate goes first because the loop dereferences the document, its items and their
// products. One item lacking a federal or origin record makes the whole answer false, so the step
// that asked skips every item, not just that one. A missing destination record is allowed, since
// destino covers it.
bool TCalculoImpostosVenda::canRun() const
{
    if (!CanCalculate())
        return false;
    for (const auto &item : *FDocumento->Itens)
        if (!item->Produto->Federais || !item->Produto->EstaduaisOrigem)
            return false;
    return true;
}

// Needs EstaduaisOrigem to be set, which canRun checks. The reference leads to the product's own
// record even though the item is const, so a write through it changes the product.
TImpostosEstaduais &TCalculoImpostosVenda::destino(const TImpostosItemDocumento &item)
{
    const TImpostosProdutoServico &product = *item.Produto;
    return product.EstaduaisDestino ? *product.EstaduaisDestino : *product.EstaduaisOrigem;
}

bool TCalculoImpostosVenda::transferBetweenSubstitutes() const
{
    const TImpostosDocumento &doc = *FDocumento;
    return doc.Natureza->Tipo == 8 && doc.Parceiro->Tipo == 5 && doc.Filial->Substituto
           && doc.Filial->IdentificacaoEmpresa != doc.Parceiro->IdentificacaoEmpresa && doc.FilialDestino
           && doc.FilialDestino->Substituto;
}

// The base call runs DefineDocumento and DefineItens, and the steps here read their results. ICMS
// follows IPI because IPI can enter the ICMS base, and the CFOP follows the ST step because it
// depends on the ST total.
void TCalculoImpostosVenda::Calcular()
{
    TCalculoImpostosClass::Calcular();
    for (const auto &item : *FDocumento->Itens)
        LimpaResultados(*item);
    DefineCSTICMS();
    DefineCSTIPI();
    DefineCSTPIS();
    DefineCSTCOFINS();
    CalculaIPI();
    CalculaDIFAL();
    CalculaICMS();
    CalculaICMSST();
    DefineCFOP();
    CalculaISS();
    CalculaPISCOFINS();
    CalculaRetencoes();
    Totaliza();
    GeraObservacoes();
}

// Runs after DefineItens, so it must leave alone what that classification decided: AliquotaICMS,
// AliquotaST, PercentualMVA, PercentualReducaoICMS, PercentualReducaoST, TipoICMS and ModoST are
// absent from this list. Adding one of them would make the later steps work with zero. A new
// figure written by a tax step belongs here, or it could survive from an earlier calculation.
void TCalculoImpostosVenda::LimpaResultados(TImpostosItemDocumento &item)
{
    item.AliquotaIPI = item.BaseIPI = item.ValorIPI = item.ValorIPIFrete = 0;
    item.CodigoEnquadramentoIPI = 0;
    item.PercentualBaseIPI = Fixed4();
    item.AliquotaIPIInformativo = item.BaseIPIInformativo = item.ValorIPIInformativo = 0;
    item.PercentualFCPDestino = item.PercentualPartilha = item.AliquotaInternaDestino = 0;
    item.AliquotaInterestadualDIFAL = item.ValorDIFALOrigem = item.BaseDIFAL = item.ValorDIFALDestino = 0;
    item.BaseFCPDestino = item.ValorFCPDestino = 0;
    item.BaseICMSCheia = item.BaseICMS = item.ValorICMSBaseCheia = item.ValorICMS = 0;
    item.ValorCreditoSimples = item.ValorICMSNaoContribuinte = 0;
    item.PercentualFCP = item.BaseFCP = item.ValorFCP = item.AliquotaSTTotal = 0;
    item.BaseST = item.ValorST = item.BaseSTRetido = item.ValorSTRetido = 0;
    item.PercentualFCPST = item.BaseFCPST = item.ValorFCPST = 0;
    item.ReducaoSTRetido = item.AliquotaSTRetido = item.BaseSTRetidoFixo = item.ValorSTRetidoFixo = Fixed4();
    item.BasePIS = item.AliquotaPIS = item.ValorPIS = item.BaseCOFINS = item.AliquotaCOFINS = item.ValorCOFINS = 0;
    item.ValorPISProprio = item.AliquotaPISProprio = item.ValorCOFINSProprio = item.AliquotaCOFINSProprio = 0;
    item.ValorComissao = item.ValorComissaoValor = item.ValorDespesas = item.ValorDespesasAdm = 0;
    item.ValorLucro = item.PercentualLucro = item.ValorIR = item.ValorCSLL = 0;
}

// ---- the document ----

void TCalculoImpostosVenda::DefineDocumento()
{
    // The order carries dependencies: DefineContribuinte reads IEIsentaAceita, and
    // DefineConsumidorFinal reads Contribuinte. The item steps later read ConsumidorFinal and
    // Interna.
    TCalculoImpostosClass::DefineDocumento();
    DefineIEIsenta();
    DefineContribuinte();
    DefineConsumidorFinal();
    DefineOperacaoInterna();
    DefineDestaqueIPI();
    DefineDeducaoICMSProprio();
    DefinePermiteCredito();
}

void TCalculoImpostosVenda::DefineIEIsenta()
{
    TCalculoImpostosClass::DefineIEIsenta();
    if (!FDocumento)
        return;
    static const QStringList refusing = {u"AM"_s, u"BA"_s, u"CE"_s, u"GO"_s, u"MG"_s, u"MS"_s,
                                         u"MT"_s, u"PA"_s, u"PE"_s, u"RN"_s, u"SE"_s, u"SP"_s};
    // Starts as accepted, so a document without a destination state also counts as accepting.
    FDocumento->IEIsentaAceita = true;
    if (FDocumento->UFDestino && refusing.contains(FDocumento->UFDestino->SiglaUF()))
        FDocumento->IEIsentaAceita = false;
}

void TCalculoImpostosVenda::DefineContribuinte()
{
    TCalculoImpostosClass::DefineContribuinte();
    if (!FDocumento || !FDocumento->Parceiro || !FConfiguracoes)
        return;
    TImpostosDocumento &doc = *FDocumento;
    const TImpostosParceiro &receiver = *doc.Parceiro;
    const QString ie = registration(receiver);
    const bool declared = !receiver.NaoContribuinte && FConfiguracoes->ContribuinteSomenteComIE;
    doc.Contribuinte = (receiver.TipoPessoa == 1 && !ie.isEmpty() && ie != u"ISENTO"_s) || declared;
    // With ContribuinteSomenteComIE on, a receiver registered as ISENTO and not marked
    // NaoContribuinte first counts as a contributor; bound for SP it loses that here, bound for RJ
    // it keeps it. The test uses contains, so a longer text that includes ISENTO, which passes the
    // inequality above, is caught too.
    if (doc.Contribuinte && (ie.contains(u"ISENTO"_s) || (declared && ie.isEmpty())) && !doc.IEIsentaAceita)
        doc.Contribuinte = false;
}

void TCalculoImpostosVenda::DefineConsumidorFinal()
{
    TCalculoImpostosClass::DefineConsumidorFinal();
    if (!FDocumento || !FDocumento->Parceiro || !FDocumento->Natureza || !FConfiguracoes)
        return;
    TImpostosDocumento &doc = *FDocumento;
    const TImpostosParceiro &receiver = *doc.Parceiro;
    // The rules go from strongest to weakest: the switch decides alone, then the nature or a
    // non-contributor, and only a contributor reaches the tests on the receiver. With
    // ContribuinteSomenteComIE on, the ISENTO text and TipoPessoa play no part in those tests.
    if (FConfiguracoes->ConsumidorFinalSempre)
        doc.ConsumidorFinal = true;
    else if (doc.Natureza->ConsumidorFinal || !doc.Contribuinte)
        doc.ConsumidorFinal = true;
    else if (FConfiguracoes->ContribuinteSomenteComIE)
        doc.ConsumidorFinal = receiver.Tipo == 2 || receiver.NaoContribuinte;
    else
        doc.ConsumidorFinal = receiver.Tipo == 2 || registration(receiver).contains(u"ISENTO"_s)
                              || receiver.NaoContribuinte || (receiver.Tipo == 0 && receiver.TipoPessoa != 1);
}

void TCalculoImpostosVenda::DefineOperacaoInterna()
{
    TCalculoImpostosClass::DefineOperacaoInterna();
    if (!FDocumento || !FDocumento->UFOrigem || !FDocumento->UFDestino || !FDocumento->Natureza)
        return;
    TImpostosDocumento &doc = *FDocumento;
    const QString &destination = doc.UFDestino->SiglaUF();
    // A destination of EX counts as internal, so the item steps do not take their interstate
    // branches for it; ForcaInterna and the nature have the same effect when the states differ.
    doc.Interna = doc.UFOrigem->SiglaUF() == destination || destination == u"EX"_s || doc.ForcaInterna
                  || doc.Natureza->OperacaoInterna;
}

void TCalculoImpostosVenda::DefineDestaqueIPI()
{
    TCalculoImpostosClass::DefineDestaqueIPI();
    if (!FDocumento || !FDocumento->Filial || !FDocumento->Parceiro)
        return;
    TImpostosDocumento &doc = *FDocumento;
    const TImpostosFilial &issuer = *doc.Filial;
    const TImpostosParceiro &receiver = *doc.Parceiro;
    // A receiver of Tipo 5 passes only when the issuer has TipoEstabelecimento 1 and
    // TransferenciaComIPI. A Suframa registration made of blanks counts as none.
    doc.DestacaIPIDocumento = issuer.DestacaIPI && (issuer.Regime == 1 || issuer.Regime == 2)
                              && receiver.InscricaoSuframa.trimmed().isEmpty()
                              && (receiver.Tipo != 5 || (issuer.TipoEstabelecimento == 1 && issuer.TransferenciaComIPI));
}

void TCalculoImpostosVenda::DefineDeducaoICMSProprio()
{
    TCalculoImpostosClass::DefineDeducaoICMSProprio();
    if (!FDocumento || !FDocumento->Natureza)
        return;
    FDocumento->DeduzICMSProprioNoST = FDocumento->Natureza->Tipo != 13;
}

// ---- the items ----

void TCalculoImpostosVenda::DefineItens()
{
    // DefineDiferimento comes first because DefineTipoICMS forces deferred items to type 1.
    // DefineModoST may turn a type 4 item into type 1, so it has to run before the MVA, ST
    // reduction and ST rate steps, which handle only type 4.
    TCalculoImpostosClass::DefineItens();
    DefineDiferimento();
    DefineTipoICMS();
    DefineModoST();
    DefineMVA();
    DefineReducaoST();
    DefineAliquotaST();
    DefineReducaoICMS();
    DefineAliquotaICMS();
}

void TCalculoImpostosVenda::DefineDiferimento()
{
    TCalculoImpostosClass::DefineDiferimento();
    if (!canRun())
        return;
    const TImpostosDocumento &doc = *FDocumento;
    for (const auto &item : *doc.Itens)
        item->Diferido = doc.Interna && doc.UFOrigem->PermiteDiferimento && !item->Produto->Federais->SemDiferimento
                         && !doc.ConsumidorFinal;
}

void TCalculoImpostosVenda::DefineTipoICMS()
{
    TCalculoImpostosClass::DefineTipoICMS();
    if (!canRun())
        return;
    const TImpostosDocumento &doc = *FDocumento;
    for (const auto &item : *doc.Itens) {
        // These references point to the product's records, not to copies, so the later steps see
        // the changes made below. If the product has no destination record, both names refer to
        // the origin record and the copying changes nothing.
        TImpostosProdutoServico &product = *item->Produto;
        TImpostosEstaduais &origin = *product.EstaduaisOrigem;
        TImpostosEstaduais &destination = destino(*item);
        if (doc.Parceiro->Tipo == 5) {
            // An own establishment is taxed as the origin: every field but the fixed
            // reduction and the FCP.
            destination.Aliquota = origin.Aliquota;
            destination.AliquotaAlternativa = origin.AliquotaAlternativa;
            destination.TipoICMS = origin.TipoICMS;
            destination.Substituicao = origin.Substituicao;
            destination.PercentualMVA = origin.PercentualMVA;
            destination.PercentualMVASimples = origin.PercentualMVASimples;
            destination.PercentualReducao = origin.PercentualReducao;
            destination.PercentualReducao7 = origin.PercentualReducao7;
            destination.PercentualReducao12 = origin.PercentualReducao12;
            destination.PercentualReducaoST = origin.PercentualReducaoST;
            destination.TipoReducao = origin.TipoReducao;
            destination.AbrangenciaReducaoST = origin.AbrangenciaReducaoST;
            destination.ICMSProprioReduzidoNoST = origin.ICMSProprioReduzidoNoST;
            destination.AliquotaEspecialContribuinte = origin.AliquotaEspecialContribuinte;
        }
        // The first matching rule wins: nature 13 turns substitution off even for a product with
        // SujeitoST, and SujeitoST turns it on even when the issuer is a Substituto. If none
        // applies, the record keeps its own flag.
        if (doc.Natureza->Tipo == 13)
            origin.Substituicao = false;
        else if (product.SujeitoST)
            origin.Substituicao = true;
        else if (doc.Filial->Substituto)
            origin.Substituicao = false;
        item->TipoICMS = (destination.TipoICMS == 0 || doc.Natureza->OperacaoInterna) ? origin.TipoICMS
                                                                                         : destination.TipoICMS;
        // Comes last so that deferral overrides the treatment the records gave, ST included;
        // DefineModoST then skips the item.
        if (item->Diferido)
            item->TipoICMS = 1;
    }
}

void TCalculoImpostosVenda::DefineModoST()
{
    TCalculoImpostosClass::DefineModoST();
    if (!canRun())
        return;
    const TImpostosDocumento &doc = *FDocumento;
    // True only for interstate sales to contributors with the switch on; it gives a final consumer
    // mode 2 below instead of mode 1 or no ST.
    const bool destinationRules = FConfiguracoes->AplicaRegrasUFDestino && doc.Contribuinte && !doc.Interna;
    for (const auto &item : *doc.Itens) {
        if (item->TipoICMS != 4)
            continue;
        if (item->Produto->EstaduaisOrigem->Substituicao) {
            if (doc.ConsumidorFinal)
                item->ModoST = destinationRules ? 2 : 1;
            else
                item->ModoST = doc.Interna ? 1 : 2;
            continue;
        }
        if (!doc.ConsumidorFinal || destinationRules) {
            item->ModoST = 2;
        } else {
            item->ModoST = 0;
            // Changing the type takes the item out of the MVA, ST reduction and ST rate steps that
            // follow.
            item->TipoICMS = 1;
        }
        if (transferBetweenSubstitutes())
            item->ModoST = 0;
    }
}

void TCalculoImpostosVenda::DefineMVA()
{
    TCalculoImpostosClass::DefineMVA();
    if (!canRun())
        return;
    const TImpostosDocumento &doc = *FDocumento;
    for (const auto &item : *doc.Itens) {
        if (item->TipoICMS != 4)
            continue;
        const TImpostosEstaduais &destination = destino(*item);
        // A destination record whose TipoICMS is 0 is passed over, so the origin's figures serve
        // even with the switch on.
        const TImpostosEstaduais &record = (FConfiguracoes->AplicaRegrasUFDestino && destination.TipoICMS != 0)
                                               ? destination
                                               : *item->Produto->EstaduaisOrigem;
        double mva = record.PercentualMVA;
        if (doc.ConsumidorFinal && FConfiguracoes->AplicaRegrasUFDestino && doc.Contribuinte && !doc.Interna)
            mva = 0;
        // An MVA of 40 with a PercentualMVASimples of 30 becomes 12. The percentage is rounded for
        // the test only, so a trace such as 0.00001 counts as zero and leaves the MVA whole.
        if (mva > 0 && doc.Parceiro->OptanteSimples && ArredondaDecimais(record.PercentualMVASimples, 4) > 0)
            mva = mva * record.PercentualMVASimples / 100;
        item->PercentualMVA = mva;
    }
}

void TCalculoImpostosVenda::DefineReducaoST()
{
    TCalculoImpostosClass::DefineReducaoST();
    if (!canRun())
        return;
    const TImpostosDocumento &doc = *FDocumento;
    for (const auto &item : *doc.Itens) {
        if (item->TipoICMS != 4)
            continue;
        const TImpostosEstaduais &destination = destino(*item);
        const TImpostosEstaduais &record = (FConfiguracoes->AplicaRegrasUFDestino && destination.TipoICMS != 0)
                                               ? destination
                                               : *item->Produto->EstaduaisOrigem;
        // The scope comes from the destination record even when the percentage comes from the
        // origin's. Scope 1 covers internal operations, 2 interstate ones and 3 both; other values
        // give no reduction.
        const quint8 scope = destination.AbrangenciaReducaoST;
        const bool reaches = scope == 3 || (scope == 1 && doc.Interna) || (scope == 2 && !doc.Interna);
        item->PercentualReducaoST = reaches ? ArredondaDecimais(record.PercentualReducaoST, 4) : 0;
    }
}

void TCalculoImpostosVenda::DefineAliquotaST()
{
    TCalculoImpostosClass::DefineAliquotaST();
    if (!canRun())
        return;
    const TImpostosDocumento &doc = *FDocumento;
    for (const auto &item : *doc.Itens) {
        if (item->TipoICMS != 4 || !isProduct(*item))
            continue;
        const TImpostosEstaduais &destination = destino(*item);
        double rate = doc.Parceiro->Tipo == 3 ? destination.AliquotaAlternativa : destination.Aliquota;
        // The fallback also covers receivers of kind 3 whose AliquotaAlternativa is zero: they get
        // the state's internal rate, not the record's ordinary Aliquota.
        if (rate == 0)
            rate = doc.UFOrigem->AliquotaInterna;
        item->AliquotaST = rate;
    }
}

void TCalculoImpostosVenda::DefineReducaoICMS()
{
    TCalculoImpostosClass::DefineReducaoICMS();
    if (!canRun())
        return;
    const TImpostosDocumento &doc = *FDocumento;
    const TImpostosParceiro &receiver = *doc.Parceiro;
    const bool interstateToContributor = !doc.Interna && doc.Contribuinte;
    for (const auto &item : *doc.Itens) {
        if (!isProduct(*item))
            continue;
        const TImpostosEstaduais &e = destino(*item);
        double reduction = 0;
        // A fixed reduction wins over the rules below, whoever the receiver is.
        if (e.PercentualReducaoFixo > 0) {
            reduction = e.PercentualReducaoFixo;
        } else if (receiver.Tipo == 3 || interstateToContributor) {
            // The rate tested is the record's Aliquota, as the item's own rate is set later. For
            // an interstate sale to a contributor, 12 with a PercentualReducao12 of 30 gives 30,
            // while 18 gives no reduction. For receivers of kind 3 in other operations the issuer
            // also needs ReducaoEspecial.
            if ((e.Aliquota == 7 || e.Aliquota == 12)
                && (interstateToContributor || (doc.Filial->ReducaoEspecial && receiver.Tipo == 3)))
                reduction = e.Aliquota == 7 ? e.PercentualReducao7 : e.PercentualReducao12;
        } else {
            const quint8 t = e.TipoReducao;
            // TipoReducao selects whom the ordinary reduction serves: 2 contributors, 3 receivers
            // not marked NaoContribuinte, 0 receivers whose Tipo is not 0, and 1 those among them
            // marked NaoContribuinte. A receiver left out may still get the ST reduction below,
            // through ReducaoEspecial or the scope.
            const bool ordinary = (t == 2 && doc.Contribuinte) || (t == 3 && !receiver.NaoContribuinte)
                                  || (t == 0 && receiver.Tipo != 0)
                                  || (t == 1 && receiver.Tipo != 0 && receiver.NaoContribuinte)
                                  || transferBetweenSubstitutes();
            const quint8 scope = e.AbrangenciaReducaoST;
            if (ordinary)
                reduction = e.PercentualReducao;
            else if (doc.Filial->ReducaoEspecial || scope == 3 || (scope == 1 && doc.Interna)
                     || (scope == 2 && !doc.Interna))
                reduction = e.PercentualReducaoST;
        }
        item->PercentualReducao = reduction;
        item->PercentualReducaoICMS = reduction;
    }
}

void TCalculoImpostosVenda::DefineAliquotaICMS()
{
    TCalculoImpostosClass::DefineAliquotaICMS();
    if (!canRun())
        return;
    const TImpostosDocumento &doc = *FDocumento;
    const TImpostosNatureza &nature = *doc.Natureza;
    // An alternative ICMS code makes the nature bear ICMS even when CalculaICMS is off.
    // ValidaAliquotaICMS applies the same test, so the two must change together.
    const bool bearsICMS = nature.CalculaICMS || !nature.CodigoICMSAlternativo.trimmed().isEmpty();
    for (const auto &item : *doc.Itens) {
        if (!isProduct(*item))
            continue;
        const TImpostosProdutoServico &product = *item->Produto;
        const bool imported = product.Origem == 1 || product.Origem == 2 || product.Origem == 3;
        double rate;
        // The branches are ordered: the zero rates are settled first, and imported goods come
        // before the general interstate case, or they would get AliquotaInterestadual. Type 5 is
        // zero only in internal operations.
        if (!bearsICMS || item->TipoICMS == 2 || item->TipoICMS == 3 || (item->TipoICMS == 5 && doc.Interna)) {
            rate = 0;
        } else if (!doc.Interna && imported && (!doc.ConsumidorFinal || doc.Contribuinte)) {
            rate = doc.UFDestino->AliquotaImportados;
        } else if (!doc.Interna
                   && (!doc.ConsumidorFinal
                       || (FConfiguracoes->AplicaRegrasUFDestino && doc.Contribuinte && !nature.OperacaoInterna))) {
            rate = doc.UFDestino->AliquotaInterestadual;
        } else if (!doc.Interna && doc.ConsumidorFinal && !doc.Contribuinte && !nature.OperacaoInterna) {
            rate = imported ? doc.UFDestino->AliquotaImportados : doc.UFDestino->AliquotaInterestadual;
        } else {
            // Besides internal operations, this branch takes interstate sales of goods not flagged
            // as imported to a contributor that is a final consumer when AplicaRegrasUFDestino is
            // off, so the origin's rate applies there too.
            const TImpostosEstaduais &origin = *product.EstaduaisOrigem;
            const bool special = destino(*item).AliquotaEspecialContribuinte && doc.Contribuinte
                                 && !doc.Parceiro->OptanteSimples && product.Origem != 0 && product.Origem != 4;
            rate = (doc.Parceiro->Tipo == 3 || special) ? origin.AliquotaAlternativa : origin.Aliquota;
        }
        item->AliquotaICMS = rate;
        item->AliquotaInterestadual = rate;
    }
}

void TCalculoImpostosVenda::ValidaAliquotaICMS()
{
    TCalculoImpostosClass::ValidaAliquotaICMS();
    if (!canRun() || FDocumento->IgnoraAliquotaZero)
        return;
    const TImpostosDocumento &doc = *FDocumento;
    const TImpostosNatureza &nature = *doc.Natureza;
    if (!nature.CalculaICMS && nature.CodigoICMSAlternativo.trimmed().isEmpty())
        return;
    int number = 0;
    for (const auto &item : *doc.Itens) {
        // Counted before the skips below, so the label keeps the item's position in the document,
        // starting at 1, even after cancelled items or items with a rate.
        ++number;
        // A cancelled item's rate is cleared by the ICMS step: it has no ICMS to check.
        if (item->AliquotaICMS != 0 || item->Cancelado)
            continue;
        // Types 2 and 3, and type 5 in internal operations, raise no message because
        // DefineAliquotaICMS sets their rate to zero by rule.
        if (item->TipoICMS == 1 || item->TipoICMS == 4 || (item->TipoICMS == 5 && !doc.Interna))
            TImpostosValidacao::AddError(u"Alíquota de ICMS não pode ser igual a ZERO. Chave do Item (Filial/Código do "
                                         u"Produto): "_s
                                             + item->Descricao
                                             + u" Informe no Cadastro de Produtos ou na Tabela de Configurações da UF. "
                                               u"[TCalculoImpostosVenda.ValidaAliquotaICMS]"_s,
                                         TImpostosValidacao::RotuloItem(number));
    }
}
