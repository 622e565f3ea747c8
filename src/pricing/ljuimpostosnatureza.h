// The nature of operation of a fiscal document: its kind, the fixed codes and what it bears.
//
// Kinds (Tipo) as the engine treats them: 0, 2, 4, 13 and 14 incoming; 1, 3 and 6 to 10
// outgoing; 3, 10 and 12 take the item's CSTOriginal; 7 reports its ST total in the
// "OUTRAS TAXAS" legal text; 8 transfer between own establishments; 9 sale (the default);
// 13 ST without own-ICMS deduction; 14 import; 15 not informed.
#pragma once
#include <QString>

class TImpostosNatureza {
public:
    // The nature bears ICMS.
    bool CalculaICMS = true;
    // When not blank, ICMS and ST are calculated even without CalculaICMS, and the ST base is
    // reported as 0.
    QString CodigoICMSAlternativo;
    quint8 Tipo = 9;
    // Fixed ICMS CSTs for items without and with ST.
    QString CSTICMS;
    QString CSTICMSST;
    // CFOPs of operations inside the state and between states.
    QString CFOPInterno;
    QString CFOPInterestadual;
    // The commission on the sale value is calculated.
    bool CalculaComissao = false;
    // The operation counts as internal whatever the states.
    bool OperacaoInterna = false;
    // The receiver is always a final consumer.
    bool ConsumidorFinal = false;
    // Fixed PIS and COFINS CSTs.
    QString CSTPIS;
    QString CSTCOFINS;

    // False, with a message, for kind 15 (not informed).
    bool Valida() const;
    // Whether goods leave the issuer: true for kinds 1, 3 and 6 to 10, false for 0, 2, 4, 13
    // and 14; for the others false when CFOPInterno begins with "1" or "2".
    bool Saida() const;
};
