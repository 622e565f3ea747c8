// The zero-rated set of category IV: CPU, keyboard and mouse sold together (key
// CPU|keyboard|mouse).
#pragma once
#include "pricing/ljuconjunto.h"
#include "pricing/ljucpu.h"
#include "pricing/ljumouse.h"
#include "pricing/ljuteclado.h"

class TConjuntoIncisoIV : public TConjunto {
public:
    TConjuntoIncisoIV(TCPU *CPU, TTeclado *Teclado, TMouse *Mouse)
        : TConjunto({CPU, Teclado, Mouse}), CPU(CPU), Teclado(Teclado), Mouse(Mouse)
    {
    }
    TCPU *CPU;
    TTeclado *Teclado;
    TMouse *Mouse;
};
