// A product sold by an item (as opposed to a service): the items the engine calculates ICMS,
// ST, IPI, DIFAL and FCP for.
#pragma once
#include "pricing/ljuimpostosprodutoservico.h"

class TImpostosProduto : public TImpostosProdutoServico {
public:
    // Runs the inherited check and answers true: its findings travel as messages in the
    // collector, so a missing record fails the calculation rather than the document's check.
    // False only when the inherited check raises.
    bool Valida() override;
};
