/*
 * Guards the three figures of an item that must be positive and builds its commission rule. A
 * setter either stores the value or keeps the old one and reports through
 * TImpostosValidacao::AddError, so a caller learns of a refusal from the collector, not from a
 * return value.
 */
#include "pricing/ljuimpostositemdocumento.h"
#include "pricing/ljuimpostosvalidacao.h"
#include <memory>

using namespace Qt::StringLiterals;

TImpostosItemDocumento::TImpostosItemDocumento() : Comissao(std::make_unique<TComissao>()) {}

TImpostosItemDocumento::~TImpostosItemDocumento() = default;

void TImpostosItemDocumento::SetPrecoVenda(double valor)
{
    // The negated test also refuses NaN, which valor <= 0 would let through.
    if (!(valor > 0)) {
        TImpostosValidacao::AddError(
            u"É obrigatório informar o Preço de Venda. |TImpostosItemDocumento.SetPrecoVenda|."_s);
        return;
    }
    FPrecoVenda = valor;
}

void TImpostosItemDocumento::SetPrecoUnitarioSemVariacoes(double valor)
{
    if (!(valor > 0)) {
        TImpostosValidacao::AddError(u"É obrigatório informar o Preço Unitário sem Variações. "
                                     u"|TImpostosItemDocumento.SetPrecoUnitarioSemVariacoes|."_s);
        return;
    }
    FPrecoUnitarioSemVariacoes = valor;
}

void TImpostosItemDocumento::SetQuantidadeVendida(double valor)
{
    if (!(valor > 0)) {
        TImpostosValidacao::AddError(
            u"É obrigatório informar a Quantidade Vendida. |TImpostosItemDocumento.SetQuantidadeVendida|."_s);
        return;
    }
    FQuantidadeVendida = valor;
}
