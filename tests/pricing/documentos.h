// Documents for the tax engine's tests, built in memory: a sale from SP to SP with every
// header record valid, and items of given prices.
#pragma once
#include "pricing/ljuimpostos.h"
#include "pricing/ljuimpostosproduto.h"
#include "pricing/ljuimpostosvalidacao.h"

#include <QString>
#include <QStringList>
#include <initializer_list>
#include <memory>

namespace pricingtest {

// A TImpostos whose document validates: issuer and both states in SP, a partner key, a
// sale nature, presumed-profit issuer (no Simples texts).
inline std::unique_ptr<TImpostos> NovaVenda()
{
    auto impostos = std::make_unique<TImpostos>();
    TImpostosDocumento &doc = *impostos->Documento;
    doc.Filial->UF = QStringLiteral("SP");
    doc.Filial->Regime = 1;
    doc.Parceiro->SetChaveParceiro(QStringLiteral("001000123"));
    doc.UFOrigem->SetSiglaUF(QStringLiteral("SP"));
    doc.UFDestino->SetSiglaUF(QStringLiteral("SP"));
    return impostos;
}

// Adds an item with a TImpostosProduto, the price and quantity 1.
inline TImpostosItemDocumento *AdicionaItem(TImpostosDocumento &doc, double preco, bool promocao = false)
{
    TImpostosItemDocumento *item = doc.Itens->Add();
    item->Chave = QStringLiteral("001  174") + QString::number(doc.Itens->Count());
    item->Produto = std::make_unique<TImpostosProduto>();
    item->SetPrecoVenda(preco);
    item->SetQuantidadeVendida(1);
    item->SetPrecoUnitarioSemVariacoes(preco);
    item->EmPromocao = promocao;
    return item;
}

inline void AdicionaItens(TImpostosDocumento &doc, std::initializer_list<double> precos)
{
    for (double preco : precos)
        AdicionaItem(doc, preco);
}

// The collector's messages, each as "origin text" (or the text alone), in order of arrival.
inline QStringList Mensagens()
{
    QStringList texts;
    TImpostosValidacao *collector = TImpostosValidacao::Create();
    if (!collector->Mensagens)
        return texts;
    for (int i = 0; i < collector->Mensagens->Count(); ++i) {
        const auto *m = static_cast<const TMensagemValidacao *>(collector->Mensagens->Item(i));
        texts << (m->Origem.isEmpty() ? m->Mensagem : m->Origem + QLatin1Char(' ') + m->Mensagem);
    }
    return texts;
}

// A fresh, empty collector.
inline void LimpaMensagens()
{
    TImpostosValidacao::Create()->Inicializa();
}

// Amounts compared in cents: the shares of an amount add up to it when these are equal.
inline qint64 Centavos(double valor)
{
    return qint64(std::llround(valor * 100));
}

} // namespace pricingtest
