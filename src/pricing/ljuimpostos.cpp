/*
 * Runs one calculation from start to finish: clears old messages, totals the document, picks the
 * calculator, runs it and turns collected messages into an exception. Calculado becomes true only
 * on the last step, so an early return or a failure leaves it false.
 */
#include "pricing/ljuimpostos.h"
#include "foundation/ljulojaraexception.h"
#include "pricing/ljucalculoimpostosimportacao.h"
#include "pricing/ljucalculoimpostosvenda.h"
#include "pricing/ljuimpostosvalidacao.h"
#include <memory>

TImpostos::TImpostos()
    : Configuracoes(std::make_unique<TImpostosConfiguracoes>()), Documento(std::make_unique<TImpostosDocumento>())
{
    TImpostosValidacao::Create()->Inicializa();
}

TImpostos::~TImpostos() = default;

void TImpostos::Calcular()
{
    Calculado = false;
    TImpostosValidacao *collector = TImpostosValidacao::Create();
    collector->DiscardPreviousCalculation();
    // An empty list ends quietly, without an exception; callers must look at Calculado to tell
    // this from success.
    if (Documento && Documento->Itens && Documento->Itens->Count() == 0) {
        collector->MarkCalculationEnd();
        return;
    }
    try {
        if (Documento) {
            Documento->TotalizaValores();
            if (Documento->FreteNosItens)
                Documento->SomaFrete();
        }
        Calculadora.reset();
        // A missing Natureza falls to the sales calculator.
        if (Documento && Documento->Natureza && Documento->Natureza->Tipo == 14)
            Calculadora = std::make_unique<TCalculoImpostosImportacao>(this);
        else
            Calculadora = std::make_unique<TCalculoImpostosVenda>(this);
        // Plain pointers: replacing Documento or Configuracoes afterwards leaves this calculator
        // pointing at freed objects.
        Calculadora->FDocumento = Documento.get();
        Calculadora->FConfiguracoes = Configuracoes.get();
        Calculadora->Calcular();
        Calculadora->ValidaResultado();
        // Messages from setters called before Calcular count here too.
        if (collector->PossuiMensagens())
            throw TLojaraException(collector->Formata(999));
    } catch (...) {
        Calculado = false;
        collector->MarkCalculationEnd();
        throw;
    }
    collector->MarkCalculationEnd();
    Calculado = true;
}
