// The tax engine's entry point: the caller fills Documento and Configuracoes and calls
// Calcular; the results are read back from the document and its items.
//
// The message collector (TImpostosValidacao) is one per process, so one calculation runs at a
// time in a process. A calculation starts without the messages of earlier calculations and
// keeps those the model's setters added since (a refused price fails the calculation).
#pragma once
#include "pricing/ljucalculoimpostosclass.h"
#include "pricing/ljuimpostosconfiguracoes.h"
#include "pricing/ljuimpostosdocumento.h"

#include <memory>

class TImpostos {
public:
    // Creates the switches and an empty document, and the collector (emptied) when needed.
    TImpostos();
    ~TImpostos();
    TImpostos(const TImpostos &) = delete;
    TImpostos &operator=(const TImpostos &) = delete;

    // Calculates the document: its value totals (and freight given per item), then the
    // calculator of its nature (import for kind 14, sales for the others) and the checks of
    // the result. Raises a TLojaraException listing the messages when there are any; any
    // exception leaves Calculado false. A document without items is not calculated.
    void Calcular();

    std::unique_ptr<TImpostosConfiguracoes> Configuracoes;
    std::unique_ptr<TImpostosDocumento> Documento;
    // The calculator of the last calculation.
    std::unique_ptr<TCalculoImpostosClass> Calculadora;
    // Whether the last calculation finished without messages.
    bool Calculado = false;
};
