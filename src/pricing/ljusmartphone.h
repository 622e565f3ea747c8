// A piece of IT goods: a smartphone.
#pragma once
#include "pricing/ljuhardware.h"

class TSmartphone : public THardware {
public:
    using THardware::THardware;
};
