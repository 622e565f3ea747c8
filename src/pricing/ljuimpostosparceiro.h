// The receiver of the fiscal document: whether it is an ICMS contributor, a Simples company,
// a final consumer, and its kind.
#pragma once
#include <QString>

class TImpostosParceiro {
public:
    // The receiver is a Simples Nacional company.
    bool OptanteSimples = false;
    // State registration; one containing "ISENTO" (any case) is an exempt registration.
    QString InscricaoEstadual;
    // Kind of person; 1 is the kind whose state registration makes it a contributor.
    quint8 TipoPessoa = 0;
    // Declared not an ICMS contributor.
    bool NaoContribuinte = true;
    // 1 ordinary, 2 non-contributor, 3 receiver with the alternative rate, 5 own establishment.
    quint8 Tipo = 0;

    // Partner key. A blank value is refused: the old one stays and the collector gets the refusal.
    const QString &ChaveParceiro() const { return FChaveParceiro; }
    void SetChaveParceiro(const QString &valor);

    int CodigoPais = 1058;
    // Must be 0, and ConsumidorPresencial true, for the non-contributor ICMS value.
    quint8 Finalidade = 4;
    bool ConsumidorPresencial = false;
    // When not blank, IPI is suspended and not charged to the document.
    QString InscricaoSuframa;
    // Owner identification.
    QString IdentificacaoEmpresa;

    // False, with a message, when the partner key is blank.
    bool Valida() const;

private:
    QString FChaveParceiro;
};
