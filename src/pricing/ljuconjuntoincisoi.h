// The zero-rated set of category I: a CPU sold alone.
#pragma once
#include "pricing/ljuconjunto.h"
#include "pricing/ljucpu.h"

class TConjuntoIncisoI : public TConjunto {
public:
    explicit TConjuntoIncisoI(TCPU *CPU) : TConjunto({CPU}), CPU(CPU) {}
    TCPU *CPU;
};
