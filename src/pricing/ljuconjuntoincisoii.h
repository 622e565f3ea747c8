// The zero-rated set of category II: a notebook.
#pragma once
#include "pricing/ljuconjunto.h"
#include "pricing/ljunotebook.h"

class TConjuntoIncisoII : public TConjunto {
public:
    explicit TConjuntoIncisoII(TNotebook *Notebook) : TConjunto({Notebook}), Notebook(Notebook) {}
    TNotebook *Notebook;
};
