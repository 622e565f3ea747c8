// The statements of the purchase order's data module: its queries and the three statements of
// each update object. Texts are fixed and values bound, so a session prepares each once.
#pragma once
#include "foundation/ljuescritaconjunto.h"

#include <QString>
#include <QStringList>

namespace pedcompra_sql {

// The header of one order (:CODFIL, :NUMPED).
extern const QString Pedido;
// The items of one order in sub-stock 0 (:CODFIL, :NUMPED, :FILPRE, :CODPRE, :FILFOR, :CODFOR,
// :FILIAL, :BUSCA, :DT1INI .. :DT6FIM).
extern const QString Item;
extern const QString Condicoes;
extern const QString DescPed;
extern const QString Descon;
extern const QString DescXGrade;
extern const QString ModeloPxF;
extern const QString Fornecedor;
extern const QString Enderecos;
extern const QString TabelasPreco;
extern const QString TiposDocumento;
extern const QString Detalhe;
// The detail of many grade items (:CHAVES, a JSON array of filmat, codmat, codcor, codtam), the
// other parameters as Detalhe's; one row per item found.
extern const QString DetalheItens;
extern const QString Simulado;
extern const QString PoliticaFrete;
extern const QString FaixasFrete;

// What the order screen reads of the configuration, the user's and the branch's limits, and
// the small checks of an order (each described where it is defined).
extern const QString Configuracao;
extern const QString LimitesUsuario;
extern const QString LimiteFilial;
extern const QString CompromissosUsuario;
extern const QString FazCompra;
// The grade items of references as typed (:REFERENCIAS, a JSON array): each one's key, as
// stored, else typed in small letters.
extern const QString ChavesGrade;
// Of many grade items (:CHAVES, as DetalheItens's), those not bought in the branch and
// sub-stock (FazCompra of each).
extern const QString NaoCompraveis;
extern const QString RaizesDocumento;
extern const QString FiliaisFornecedor;
extern const QString PedidoEletronico;
extern const QString DescricaoTabelaPreco;
extern const QString PoliticasFreteFornecedor;

// Modify, insert and delete of each update object.
struct Atualizacao {
    QStringList modifica, insere, apaga;
};
extern const Atualizacao Pedido_upd;
extern const Atualizacao Item_upd;
extern const Atualizacao Condicoes_upd;
extern const Atualizacao DescPed_upd;
extern const Atualizacao Descon_upd;
extern const Atualizacao DescXGrade_upd;
extern const Atualizacao PxF_upd;

// The save's writes of many rows at once: what the update objects of the items, the item
// discounts, the order discounts and the instalments write, for writing each kind of change of
// a list in one statement (a change or removal finds its row by its key as read, as the
// update objects' statements do).
extern const EscritaEmConjunto::Tabela ItemConjunto;
extern const EscritaEmConjunto::Tabela DesconConjunto;
extern const EscritaEmConjunto::Tabela DescPedConjunto;
extern const EscritaEmConjunto::Tabela CondicoesConjunto;

// The statements of the save, each writing every row it concerns at once (the rows bound as
// one JSON array in :LINHAS or :ITENS), each described where it is defined.
extern const QString TravaItens;
extern const QString LiberaEncomendas;
extern const QString ApagaDescontosGrade;
extern const QString InsereDescontosGrade;
extern const QString ImpostosFornecedor;
extern const QString EstadoGravado;
extern const QString AtualizaGradePeloItem;

} // namespace pedcompra_sql
