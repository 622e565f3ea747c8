// One physical piece of a classified item: one per unit sold, or several per unit for an
// all-in-one computer. The piece kinds (TCPU, TMonitor, ...) derive from it.
#pragma once
#include <QDateTime>

class TItemFiscal;

// NCM of the all-in-one computer, whose pieces remember where they came from.
constexpr int kNcmAllInOne = 84714900;

class THardware {
public:
    // Takes value, PPB flag and sale date from the item; ZeraValor makes the piece worth 0
    // (the keyboard, mouse or monitor of an all-in-one, paid with the computer).
    THardware(TItemFiscal *Item, bool ZeraValor);
    virtual ~THardware() = default;
    THardware(const THardware &) = delete;
    THardware &operator=(const THardware &) = delete;

    bool Utilizado = false;          // the piece is in a set
    TItemFiscal *Item = nullptr;     // the item it comes from (not owned)
    double Valor = 0;
    bool PPB = false;
    QDateTime Data;

    // 1 for a piece of an all-in-one computer of type 1 ("C"), 2 for a piece of an all-in-one of
    // any other type, 0 otherwise.
    int Origem() const;
};
