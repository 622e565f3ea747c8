// The calculator of every nature of operation except import: it classifies the document
// (internal or interstate, contributor, final consumer, IPI charged, own ICMS deducted from
// ST, Simples credit) and each item (deferral, ICMS treatment, ST mode, MVA, reductions and
// rates), works out IPI, the interstate difference for final consumers (DIFAL) with its FCP,
// own ICMS, ICMS-ST, PIS/COFINS, commission, expenses, profit, IR and CSLL, and gives every
// item its CSTs and CFOP.
//
// Every override runs the base class's operation first. A product item is an item whose
// product is a TImpostosProduto: only those get ICMS, ST, IPI, DIFAL and FCP. A product
// without its destination state record is taxed in the destination as in the origin.
// Amounts are rounded to cents (or to 4 decimals) with ArredondaDecimais only where the
// rules round them; the ST value, the retained-ST figures and the IPI base are worked out in
// fixed point (Fixed4).
#pragma once
#include "pricing/ljucalculoimpostosclass.h"

class TImpostosEstaduais;

class TCalculoImpostosVenda : public TCalculoImpostosClass {
public:
    using TCalculoImpostosClass::TCalculoImpostosClass;

    // The base calculation (validation, sharing, DefineDocumento, DefineItens, error on
    // messages), then every item's tax results cleared (LimpaResultados), then DefineCSTICMS, DefineCSTIPI, DefineCSTPIS, DefineCSTCOFINS, CalculaIPI,
    // CalculaDIFAL, CalculaICMS, CalculaICMSST, DefineCFOP, CalculaISS, CalculaPISCOFINS,
    // CalculaRetencoes, Totaliza and GeraObservacoes, in this order. CalculaISS and
    // CalculaRetencoes keep the base behaviour: they touch only service items, and no
    // product of that kind exists.
    void Calcular() override;

    // ---- the document ----

    // DefineIEIsenta, DefineContribuinte, DefineConsumidorFinal, DefineOperacaoInterna,
    // DefineDestaqueIPI, DefineDeducaoICMSProprio and DefinePermiteCredito, in this order.
    void DefineDocumento() override;
    // IEIsentaAceita: false when the destination state is one of AM, BA, CE, GO, MG, MS, MT,
    // PA, PE, RN, SE and SP (an exempt registration does not make a contributor there).
    void DefineIEIsenta() override;
    // Contribuinte: a person of kind 1 with a state registration other than "ISENTO", or a
    // receiver declared a contributor when ContribuinteSomenteComIE is on; not when the
    // registration is exempt (or missing under ContribuinteSomenteComIE) in a state that
    // does not accept exempt registrations.
    void DefineContribuinte() override;
    // ConsumidorFinal, from the switches, the nature, Contribuinte and the receiver's kind,
    // registration and declaration.
    void DefineConsumidorFinal() override;
    // Interna: both states equal, a destination abroad ("EX"), ForcaInterna or the nature's
    // OperacaoInterna.
    void DefineOperacaoInterna() override;
    // DestacaIPIDocumento: an issuer that charges IPI under regime 1 or 2, to a receiver
    // without Suframa registration that is not an own establishment (or is one, from an
    // establishment of the special kind that transfers with IPI).
    void DefineDestaqueIPI() override;
    // DeduzICMSProprioNoST: every nature kind but 13.
    void DefineDeducaoICMSProprio() override;

    // ---- the items ----

    // DefineDiferimento, DefineTipoICMS, DefineModoST, DefineMVA, DefineReducaoST,
    // DefineAliquotaST, DefineReducaoICMS and DefineAliquotaICMS, in this order.
    void DefineItens() override;
    // Diferido: internal operation from a state that defers, a product that may be deferred,
    // a receiver that is not a final consumer.
    void DefineDiferimento() override;
    // To an own establishment the destination record takes the origin record's rates,
    // treatment, ST flags, MVAs and reductions (not the fixed reduction nor the FCP); the
    // origin record's Substituicao follows the nature, the product and the issuer; the item
    // takes the destination treatment (the origin's when that one is 0 or the nature is
    // internal), and a deferred item is taxed (1).
    void DefineTipoICMS() override;
    // ModoST of the ST items (TipoICMS 4); an item that gets no ST becomes taxed (1).
    void DefineModoST() override;
    // PercentualMVA of the ST items: the destination record's (the origin's when the
    // destination rules do not apply), 0 for interstate sales to contributors that are
    // final consumers, the Simples share of it for Simples receivers.
    void DefineMVA() override;
    // PercentualReducaoST of the ST items, 4 decimals, where its scope reaches.
    void DefineReducaoST() override;
    // AliquotaST of the ST product items: the destination record's rate (the alternative one
    // for receivers of kind 3), or the origin state's internal rate when that is 0.
    void DefineAliquotaST() override;
    // PercentualReducao (and its copy PercentualReducaoICMS) of the product items.
    void DefineReducaoICMS() override;
    // AliquotaICMS (and its copy AliquotaInterestadual) of the product items.
    void DefineAliquotaICMS() override;
    // Unless the document ignores zero rates: a message for every item without ICMS rate
    // whose nature bears ICMS and whose treatment is taxed (1), ST (4) or, interstate,
    // exempt in internal operations (5). A cancelled item (its rate cleared) is not checked.
    void ValidaAliquotaICMS() override;

    // ---- codes ----

    // The ICMS CST of every item (three characters), or the CSOSN of a Simples issuer.
    void DefineCSTICMS() override;
    // The IPI CST of every item from its product's pattern, incoming or outgoing; suspended
    // ("05"/"55", classification 131) for a receiver with Suframa registration.
    void DefineCSTIPI() override;
    // The PIS and COFINS CSTs: the nature's, "99" for Simples issuers, else the product's.
    void DefineCSTPIS() override;
    void DefineCSTCOFINS() override;
    // The CFOP of every item (six characters) from the nature's CFOP of the operation, the
    // item's treatment, own production and the ST total of this calculation (the items' ST
    // values, worked out before), then the product's own CFOP groups.
    void DefineCFOP() override;

    // ---- values ----

    // IPI of the product items: charged (rate, base, value, freight IPI) or informative.
    void CalculaIPI() override;
    // The interstate difference for final consumers (DIFAL) and the destination FCP of the
    // product items; cleared where it does not apply, on cancelled items and on items
    // without quantity.
    virtual void CalculaDIFAL();
    // Own ICMS of the product items (cancelled items cleared, own FCP too), the Simples credit, the ICMS of
    // a non-contributor, own FCP and AliquotaSTTotal; the retained ST first.
    void CalculaICMS() override;
    // ICMS-ST and FCP-ST of the product items (none on a cancelled item), the retained ST of
    // their products; a Simples issuer keeps no own ICMS nor FCP.
    void CalculaICMSST() override;
    // The fixed-point retained-ST figures of a final-consumer item with CST "060" or "500"
    // (cleared for a cancelled item).
    void CalculaSTRetido(TImpostosItemDocumento *item) override;
    // PIS/COFINS, commission, expenses, profit, IR and CSLL of every item.
    void CalculaPISCOFINS() override;
    // The item's profit: the value less costs, taxes, commission and expenses (real-profit
    // issuers: net of IR and CSLL, to 4 decimals).
    double CalculaLucro(TImpostosItemDocumento *item, TImpostosDocumento *documento) override;

    // ---- amounts derived from an item (not stored) ----

    // Price variations: ValorVariacoes, or PrecoVenda - PrecoUnitarioSemVariacoes x QuantidadeVendida.
    double Variacoes(const TImpostosItemDocumento &item) const;
    // PrecoVenda - variations + discount/increase - IPI.
    double Liquido(const TImpostosItemDocumento &item) const;
    // PrecoVenda + discount/increase + freight + insurance + other expenses.
    double ValorTotal(const TImpostosItemDocumento &item) const;
    // 1 + the product's IPI rate / 100.
    double FatorIPI(const TImpostosItemDocumento &item) const;
    // The issuer and the document charge IPI.
    bool IPIDestacado() const;
    // IPI enters the ICMS base: final consumer, or an issuer that puts it there.
    bool IPINaBase() const;
    // The full ICMS base: the net value (with IPI when it enters the base) in cents, plus
    // variations, other expenses, freight and insurance (and the IPI of the freight).
    double BaseCheia(const TImpostosItemDocumento &item) const;
    // The IPI base of a product item (and, for transfers of the special kind, its
    // PercentualBaseIPI), worked out in fixed point.
    double BaseIPI(TImpostosItemDocumento &item) const;

    // Clears every figure the tax steps give an item (IPI, DIFAL and destination FCP, own
    // ICMS, Simples credit, own FCP, ST and FCP-ST, retained ST, PIS/COFINS, commission,
    // expenses, profit, IR, CSLL), so a step that does not apply to the item leaves no figure
    // of an earlier calculation of the document.
    static void LimpaResultados(TImpostosItemDocumento &item);

private:
    // Whether the steps can run: the header records, the items and every product with its
    // federal and origin state records.
    bool canRun() const;
    // The product's destination state record, or its origin record when it has none.
    static TImpostosEstaduais &destino(const TImpostosItemDocumento &item);
    // A transfer (kind 8) between own establishments of different owners, both substitutes.
    bool transferBetweenSubstitutes() const;
};
