// The statements of the purchase order's data module: its queries and the three statements of
// each update object. Texts are fixed and values bound, so a session prepares each once.
#pragma once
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

} // namespace pedcompra_sql
