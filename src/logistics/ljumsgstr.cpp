/*
 * Adds one confirmation row by appending to the parallel lists in a single call, which keeps equal
 * indexes on the same row as long as nobody appends to one list alone.
 */
#include "logistics/ljumsgstr.h"
#include <QString>

TMsgStrings *MsgStrings = nullptr;

void TMsgStrings::Adiciona(const QString &carga, const QString &cliente, const QString &endereco,
                           const QString &vendedor, const QString &serie, const QString &plano, const QString &limite,
                           const QString &valorLiquido)
{
    Cargas << carga;
    Clientes << cliente;
    Enderecos << endereco;
    Vendedores << vendedor;
    Series << serie;
    Planos << plano;
    Limites << limite;
    ValoresLiquidos << valorLiquido;
}
