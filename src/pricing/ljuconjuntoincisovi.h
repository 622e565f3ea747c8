// The zero-rated set of category VI: a tablet.
#pragma once
#include "pricing/ljuconjunto.h"
#include "pricing/ljutablet.h"

class TConjuntoIncisoVI : public TConjunto {
public:
    explicit TConjuntoIncisoVI(TTablet *Tablet) : TConjunto({Tablet}), Tablet(Tablet) {}
    TTablet *Tablet;
};
