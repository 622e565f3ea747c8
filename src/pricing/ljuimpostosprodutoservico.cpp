/*
 * Creates a product's tax records and later checks that they are still there. The records are
 * public pointers that a caller can reset, so the constructor alone cannot guarantee them.
 */
#include "pricing/ljuimpostosprodutoservico.h"
#include "pricing/ljuimpostosvalidacao.h"
#include <memory>

using namespace Qt::StringLiterals;

TImpostosProdutoServico::TImpostosProdutoServico()
    : EstaduaisOrigem(std::make_unique<TImpostosEstaduais>()),
      EstaduaisDestino(std::make_unique<TImpostosEstaduais>()),
      Federais(std::make_unique<TImpostosFederais>())
{
}

TImpostosProdutoServico::~TImpostosProdutoServico() = default;

bool TImpostosProdutoServico::Valida()
{
    // Both records are tested before returning, so one call can report two messages.
    bool valid = true;
    if (!Federais) {
        TImpostosValidacao::AddError(u"É obrigatório informar os Impostos Federais |TImpostosProdutoServico.Valida|."_s);
        valid = false;
    }
    if (!EstaduaisOrigem) {
        TImpostosValidacao::AddError(u"É obrigatório informar os Impostos Estaduais |TImpostosProdutoServico.Valida|."_s);
        valid = false;
    }
    return valid;
}
