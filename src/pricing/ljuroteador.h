// A piece of IT goods: a router.
#pragma once
#include "pricing/ljuhardware.h"

class TRoteador : public THardware {
public:
    using THardware::THardware;
};
