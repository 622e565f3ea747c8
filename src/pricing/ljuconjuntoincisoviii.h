// The zero-rated set of category VIII: a router.
#pragma once
#include "pricing/ljuconjunto.h"
#include "pricing/ljuroteador.h"

class TConjuntoIncisoVIII : public TConjunto {
public:
    explicit TConjuntoIncisoVIII(TRoteador *Roteador) : TConjunto({Roteador}), Roteador(Roteador) {}
    TRoteador *Roteador;
};
