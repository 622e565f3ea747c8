// The federal taxes of a product: IPI, PIS/COFINS, income tax and CSLL.
#pragma once
#include <QString>

class TImpostosFederais {
public:
    // PIS/COFINS are zero for the product.
    bool SemPISCOFINS = false;
    // The product never has deferred ICMS.
    bool SemDiferimento = false;
    double AliquotaIPI = 0;
    double AliquotaCSLL = 0;
    // IPI CST pattern of two characters: a first character 9 means the "other" codes 49 and 99;
    // otherwise only the second character counts.
    QString CSTIPI;
    QString CSTPISCOFINS;
    // PIS and COFINS per unit sold; both above 0 replace the percentages.
    double ValorPISUnidade = 0;
    double ValorCOFINSUnidade = 0;
    // PIS and COFINS rates (%); 0 takes the issuer's defaults.
    double AliquotaPIS = 0;
    double AliquotaCOFINS = 0;
    // PIS and COFINS rates (%) on imports.
    double AliquotaPISImportacao = 0;
    double AliquotaCOFINSImportacao = 0;
    double AliquotaIR = 0;
    // IPI legal classification code.
    int CodigoEnquadramentoIPI = 0;
    // The PIS/COFINS base excludes the item's ICMS.
    bool PISCOFINSSemICMS = false;

    bool Valida() const { return true; }
};
