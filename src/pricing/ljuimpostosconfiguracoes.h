// The switches of the tax engine, set by the caller before a calculation.
#pragma once
#include <QString>

class TImpostosConfiguracoes {
public:
    // Partner key of sales to unidentified consumers. A blank value is refused: the old one
    // stays and the collector gets the refusal.
    const QString &ChaveParceiroVendaAoConsumidor() const { return FChaveParceiroVendaAoConsumidor; }
    void SetChaveParceiroVendaAoConsumidor(const QString &valor);

    // Interstate sales to a final consumer who is an ICMS contributor follow the destination
    // state's rules.
    bool AplicaRegrasUFDestino = true;
    // Kept for the caller; the engine does not read it.
    int TipoCalculo = 4;
    // The tax-based ICMS CST choice applies to every item.
    bool ClassificaSempre = false;
    // Run the IPI classification-code check after the calculation.
    bool ValidaEnquadramentoIPI = false;
    // Run the CEST check after the calculation.
    bool ValidaCEST = false;
    // Share (%) of the DIFAL that belongs to the destination state.
    double PercentualPartilhaDestino = 0;
    // Share (%) of the transfer value taken as IPI base between own establishments, and the
    // same when the destination establishment is of the special kind.
    double PercentualBaseIPITransferencia = 90;
    double PercentualBaseIPITransferenciaEspecial = 90;
    // Contributor and final-consumer tests rely on the receiver's declared flags.
    bool ContribuinteSomenteComIE = false;
    // Every document is a sale to a final consumer.
    bool ConsumidorFinalSempre = false;
    // Adds the retained-ST base and value to the legal texts.
    bool DestacaBaseSTNoTexto = true;
    // An item with a DIFAL value has its ICMS base grossed up by the destination rate plus FCP.
    bool BaseDuplaComFCP = false;

private:
    QString FChaveParceiroVendaAoConsumidor;
};
