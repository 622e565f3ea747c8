// The zero-rated set of category III: monitor, CPU, keyboard and mouse sold together (key
// monitor|CPU|keyboard|mouse).
#pragma once
#include "pricing/ljuconjunto.h"
#include "pricing/ljucpu.h"
#include "pricing/ljumonitor.h"
#include "pricing/ljumouse.h"
#include "pricing/ljuteclado.h"

class TConjuntoIncisoIII : public TConjunto {
public:
    TConjuntoIncisoIII(TMonitor *Monitor, TCPU *CPU, TTeclado *Teclado, TMouse *Mouse)
        : TConjunto({Monitor, CPU, Teclado, Mouse}), Monitor(Monitor), CPU(CPU), Teclado(Teclado), Mouse(Mouse)
    {
    }
    TMonitor *Monitor;
    TCPU *CPU;
    TTeclado *Teclado;
    TMouse *Mouse;
};
