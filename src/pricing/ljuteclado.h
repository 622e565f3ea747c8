// A piece of IT goods: a keyboard.
#pragma once
#include "pricing/ljuhardware.h"

class TTeclado : public THardware {
public:
    using THardware::THardware;
};
