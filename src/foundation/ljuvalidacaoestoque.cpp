/*
 * Indexes stock-check entries by key; a lookup tests that the key exists before using its
 * position.
 */
#include "foundation/ljuvalidacaoestoque.h"
#include <QString>

int TValidacaoEstoqueList::Adiciona(TValidacaoEstoque *validacao, const QString &chave)
{
    return AddChave(validacao, chave);
}

TValidacaoEstoque *TValidacaoEstoqueList::Localiza(const QString &chave) const
{
    if (!Existe(chave))
        return nullptr;
    return Item(PosicaoChave(chave));
}
