// The pieces of one kind waiting to enter a zero-rated set; the list owns them.
#pragma once
#include "pricing/ljuhardware.h"
#include "pricing/owninglist.h"

class THardwareList : public OwningList<THardware> {
public:
    // Highest value first; pieces of equal value keep the order they were added in.
    void OrdenaPorValor();
};
