// The calculator of every nature of operation except import: the order of its steps. The
// classification and value steps themselves keep the base class's behaviour here.
#pragma once
#include "pricing/ljucalculoimpostosclass.h"

class TCalculoImpostosVenda : public TCalculoImpostosClass {
public:
    using TCalculoImpostosClass::TCalculoImpostosClass;

    // The base calculation (validation, sharing, DefineDocumento, DefineItens, error on
    // messages), then the CSTs, IPI, DIFAL, ICMS, ST, CFOP, ISS, PIS/COFINS, withholdings,
    // totals and legal texts, in this order.
    void Calcular() override;
    // DefineIEIsenta, DefineContribuinte, DefineConsumidorFinal, DefineOperacaoInterna,
    // DefineDestaqueIPI, DefineDeducaoICMSProprio and DefinePermiteCredito, in this order.
    void DefineDocumento() override;
    // DefineDiferimento, DefineTipoICMS, DefineModoST, DefineMVA, DefineReducaoST,
    // DefineAliquotaST, DefineReducaoICMS and DefineAliquotaICMS, in this order.
    void DefineItens() override;

    // The interstate difference for final consumers (DIFAL) and the destination FCP.
    virtual void CalculaDIFAL();
};
