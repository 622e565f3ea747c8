// Stock-sufficiency check entries: one per distinct item (or lot) of a grid, the quantity
// requested summed over its rows and the balance available; and the result of the check.
#pragma once
#include "foundation/ljulojaralist.h"
#include <QString>

class TValidacaoEstoque : public TLojaraObject {
public:
    // Quantidade and Saldo start at 0, every other field empty or 0.
    explicit TValidacaoEstoque(const QString &chave) : TLojaraObject(chave) {}

    QString FilMat;
    QString CodMat;
    int CodCor = 0;
    int CodTam = 0;
    QString Referencia;
    QString Descricao;
    QString Unidade;
    QString FilLot;
    QString SeqLot;
    QString NumLot;
    QString Filial;
    QString Estoque;      // the sub-stock's name when it is not the main stock
    double Quantidade = 0;
    double Saldo = 0;
};

class TValidacaoEstoqueList : public TLojaraList {
public:
    // Adds the entry (the list takes it over) indexed under the key; returns its position.
    int Adiciona(TValidacaoEstoque *validacao, const QString &chave);
    TValidacaoEstoque *Item(int posicao) const { return ItemAs<TValidacaoEstoque>(posicao); }
    // The entry indexed under the key; null when absent.
    TValidacaoEstoque *Localiza(const QString &chave) const;
};

// Valido while every entry has enough stock; Mensagem one line per short entry, each
// ended by "\r\n".
struct TValidacaoEstoqueRetorno {
    bool Valido = true;
    QString Mensagem;
};
