// The items of a fiscal document, in the caller's order; the list owns them.
#pragma once
#include "pricing/ljuimpostositemdocumento.h"

#include <memory>
#include <vector>

class TImpostosItemDocumentoList {
public:
    // Appends the item (the list takes it over) and returns it; a null item is not added.
    TImpostosItemDocumento *Add(std::unique_ptr<TImpostosItemDocumento> item);
    // Appends a new, empty item and returns it.
    TImpostosItemDocumento *Add();
    int Count() const { return int(items_.size()); }
    // The item at the position (from 0).
    TImpostosItemDocumento *Items(int posicao) const { return items_.at(size_t(posicao)).get(); }
    // Frees every item.
    void Clear() { items_.clear(); }

    auto begin() const { return items_.begin(); }
    auto end() const { return items_.end(); }

private:
    std::vector<std::unique_ptr<TImpostosItemDocumento>> items_;
};
