// The zero-rated set of category VII: a smartphone.
#pragma once
#include "pricing/ljuconjunto.h"
#include "pricing/ljusmartphone.h"

class TConjuntoIncisoVII : public TConjunto {
public:
    explicit TConjuntoIncisoVII(TSmartphone *Smartphone) : TConjunto({Smartphone}), Smartphone(Smartphone) {}
    TSmartphone *Smartphone;
};
