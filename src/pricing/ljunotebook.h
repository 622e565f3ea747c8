// A piece of IT goods: a notebook.
#pragma once
#include "pricing/ljuhardware.h"

class TNotebook : public THardware {
public:
    using THardware::THardware;
};
