// A piece of IT goods: a mouse.
#pragma once
#include "pricing/ljuhardware.h"

class TMouse : public THardware {
public:
    using THardware::THardware;
};
