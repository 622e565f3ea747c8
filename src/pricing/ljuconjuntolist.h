// The zero-rated sets formed by one classification; the list owns them.
#pragma once
#include "pricing/ljuconjunto.h"
#include "pricing/owninglist.h"

class TConjuntoList : public OwningList<TConjunto> {};
