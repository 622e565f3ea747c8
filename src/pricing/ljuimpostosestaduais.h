// The state taxes of a product in one state (the origin or the destination of the document).
#pragma once
#include <QtGlobal>

class TImpostosEstaduais {
public:
    // MVA (%) of the ST base.
    double PercentualMVA = 0;
    // Ordinary ICMS base reduction (%).
    double PercentualReducao = 0;
    // Reduction (%) that, above 0, overrides every other reduction choice.
    double PercentualReducaoFixo = 0;
    // The product is subject to ICMS-ST in this state.
    bool Substituicao = true;
    // ICMS treatment: 1 taxed, 2 exempt, 3 not taxed, 4 substitution (ST), 5 exempt in
    // internal operations; 0 not informed.
    quint8 TipoICMS = 1;
    // ICMS rate (%).
    double Aliquota = 0;
    // Reductions (%) for interstate rates of 7 % and of 12 %.
    double PercentualReducao7 = 0;
    double PercentualReducao12 = 0;
    // Share (%) of the MVA applied when the receiver is a Simples Nacional company.
    double PercentualMVASimples = 0;
    // Selector of who gets the ordinary reduction.
    quint8 TipoReducao = 2;
    // Reduction (%) of the ST base; also the alternative ICMS reduction.
    double PercentualReducaoST = 0;
    // Where PercentualReducaoST applies: 1 internal operations, 2 interstate, 3 both.
    quint8 AbrangenciaReducaoST = 3;
    // Rate (%) for receivers of kind 3 and for the special-rate case.
    double AliquotaAlternativa = 0;
    // Contributors that are not Simples companies pay AliquotaAlternativa for products whose
    // origin is neither 0 nor 4.
    bool AliquotaEspecialContribuinte = false;
    // The own ICMS deducted from the ST value is the one on the reduced base.
    bool ICMSProprioReduzidoNoST = false;
    // FCP rate (%) of the product in this state (0 takes the state's).
    double PercentualFCP = 0;
};
