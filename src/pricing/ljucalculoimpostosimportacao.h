// The calculator of imports (nature kind 14): customs values of each item (FOB, freight and
// insurance in foreign currency, CIF), import duty, IPI, PIS/COFINS on imports, the item's
// share of the Siscomex fee and of the other import expenses, and the ICMS of the import.
#pragma once
#include "pricing/ljucalculoimpostosclass.h"

class TCalculoImpostosImportacao : public TCalculoImpostosClass {
public:
    using TCalculoImpostosClass::TCalculoImpostosClass;

    // Valida (its messages do not stop the calculation; the facade raises them at the end),
    // the customs values of every item, the taxes item by item, then Totaliza. Freight is
    // shared by PesoRateio, insurance by ValorFOB, the Siscomex fee and the other import
    // expenses by ValorCIF; each sum is checked before dividing, and a zero sum (or an item
    // without quantity) ends the calculation with its message before any item is written.
    // A share (amount x part / sum) is one fixed-point result, rounded once; what the rounding
    // of the shares leaves over goes to the first item, so each set of shares adds up to its
    // document amount.
    void Calcular() override;
};
