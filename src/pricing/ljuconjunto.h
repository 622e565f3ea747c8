// One zero-rated set of pieces of IT goods. Its key joins the item keys of its pieces with
// "|", in the order of the set's kind; the same combination found again raises its quantity.
// The kinds, one per legal category, derive from it and hold their pieces (not owned).
#pragma once
#include <QString>
#include <initializer_list>

class THardware;

class TConjunto {
public:
    virtual ~TConjunto() = default;
    TConjunto(const TConjunto &) = delete;
    TConjunto &operator=(const TConjunto &) = delete;

    QString Chave;
    int Quantidade = 1;

protected:
    // The key of the pieces, in the order given.
    explicit TConjunto(std::initializer_list<const THardware *> pecas);
};
