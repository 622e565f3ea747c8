// A state of origin or destination of a fiscal document, with its ICMS rates.
#pragma once
#include <QString>

class TImpostosUF {
public:
    // ICMS rate (%) of interstate operations into this state.
    double AliquotaInterestadual = 0;
    // Internal ICMS rate (%) of the state.
    double AliquotaInterna = 0;
    // As origin, the state defers ICMS in internal operations.
    bool PermiteDiferimento = false;
    // Interstate rate (%) of goods of foreign origin (product origins 1, 2 and 3).
    double AliquotaImportados = 0;

    // State abbreviation; "EX" means abroad. A blank value is refused: the old one stays and
    // the collector gets the refusal.
    const QString &SiglaUF() const { return FSiglaUF; }
    void SetSiglaUF(const QString &valor);

    // Default FCP rate (%) of the state.
    double PercentualFCP = 0;
    // DIFAL and destination ST bases are grossed up (computed inside the price).
    bool BaseDupla = true;

    // False, with a message, when the abbreviation is blank.
    bool Valida() const;

private:
    QString FSiglaUF;
};
