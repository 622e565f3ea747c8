// A piece of IT goods: a CPU (also the computer of an all-in-one).
#pragma once
#include "pricing/ljuhardware.h"

class TCPU : public THardware {
public:
    using THardware::THardware;
};
