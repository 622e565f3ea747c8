// A piece of IT goods: a modem.
#pragma once
#include "pricing/ljuhardware.h"

class TModem : public THardware {
public:
    using THardware::THardware;
};
