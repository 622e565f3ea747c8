// The establishment that issues the fiscal document (also the destination establishment of a
// transfer): its state, tax regime and the choices that follow from it.
#pragma once
#include "pricing/fixed4.h"

#include <QString>

class TImpostosFilial {
public:
    QString UF;
    // Transfers to another own establishment raise the ICMS base by the product's retained ST
    // and additional costs.
    bool MajoraBaseTransferencia = false;
    // The alternative reduction applies without looking at its scope, and the non-contributor
    // ICMS value is reduced.
    bool ReducaoEspecial = true;
    // IPI enters the ICMS and DIFAL bases also for contributors.
    bool IPINaBaseICMS = false;
    // The establishment is an ST substitute.
    bool Substituto = false;
    // 0 Simples Nacional, 1 presumed profit, 2 real profit, 3 Simples Nacional above the sub-limit.
    quint8 Regime = 0;
    // Default operating and administrative expense rates (%).
    double PercentualDespesas = 0;
    double PercentualDespesasAdm = 0;
    // The establishment charges IPI.
    bool DestacaIPI = true;
    // Default PIS and COFINS rates (%).
    Fixed4 AliquotaPIS;
    Fixed4 AliquotaCOFINS;
    // A Simples issuer may pass ICMS credit, at this rate (%).
    bool PermiteCreditoSimples = true;
    Fixed4 AliquotaCreditoSimples;
    // 2 = barred from paying ICMS within the Simples regime.
    quint8 SituacaoSimples = 0;
    // Text appended to the ST legal text.
    QString TextoSubstituicao;
    // 1 = establishment of the special kind in transfers.
    quint8 TipoEstabelecimento = 0;
    // With TipoEstabelecimento 1, transfers keep IPI.
    bool TransferenciaComIPI = false;
    // Owner identification, compared with the receiver's.
    QString IdentificacaoEmpresa;

    // False, with a message, when the state is blank.
    bool Valida() const;
};
