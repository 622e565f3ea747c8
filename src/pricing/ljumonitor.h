// A piece of IT goods: a monitor (also the screen of an all-in-one of a type other than "C").
#pragma once
#include "pricing/ljuhardware.h"

class TMonitor : public THardware {
public:
    using THardware::THardware;
};
