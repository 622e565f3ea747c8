// A piece of IT goods: a tablet.
#pragma once
#include "pricing/ljuhardware.h"

class TTablet : public THardware {
public:
    using THardware::THardware;
};
