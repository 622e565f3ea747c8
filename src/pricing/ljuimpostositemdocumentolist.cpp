/*
 * Appends items to the owning list; the returned pointers survive the vector's growth, because
 * each item is a separate heap object.
 */
#include "pricing/ljuimpostositemdocumentolist.h"
#include <memory>

TImpostosItemDocumento *TImpostosItemDocumentoList::Add(std::unique_ptr<TImpostosItemDocumento> item)
{
    if (!item)
        return nullptr;
    items_.push_back(std::move(item));
    return items_.back().get();
}

TImpostosItemDocumento *TImpostosItemDocumentoList::Add()
{
    return Add(std::make_unique<TImpostosItemDocumento>());
}
