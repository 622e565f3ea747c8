/*
 * Sorts the owned pieces in place by moving their unique_ptrs, so raw pointers to the pieces stay
 * valid.
 */
#include "pricing/ljuhardwarelist.h"
#include <memory>

void THardwareList::OrdenaPorValor()
{
    std::stable_sort(items_.begin(), items_.end(),
                     [](const std::unique_ptr<THardware> &a, const std::unique_ptr<THardware> &b) {
                         return a->Valor > b->Valor;
                     });
}
