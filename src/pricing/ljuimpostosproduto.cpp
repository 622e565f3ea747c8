/*
 * Reduces the inherited check to whether it raised; its false result is dropped.
 */
#include "pricing/ljuimpostosproduto.h"
#include "platform/exception.h"

bool TImpostosProduto::Valida()
{
    try {
        TImpostosProdutoServico::Valida();
    } catch (const Exception &) {
        return false;
    }
    return true;
}
