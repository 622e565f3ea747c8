// The zero-rated set of category V: a modem.
#pragma once
#include "pricing/ljuconjunto.h"
#include "pricing/ljumodem.h"

class TConjuntoIncisoV : public TConjunto {
public:
    explicit TConjuntoIncisoV(TModem *Modem) : TConjunto({Modem}), Modem(Modem) {}
    TModem *Modem;
};
