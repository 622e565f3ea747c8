// Sales documents for the sales calculator's tests: a sales calculator over a TImpostos, and
// the receivers the classification tells apart.
#pragma once
#include "documentos.h"
#include "pricing/ljucalculoimpostosvenda.h"

#include <memory>
#include <QString>

namespace pricingtest {

// A sales calculator over the facade's document and switches, as the facade would create it.
inline std::unique_ptr<TCalculoImpostosVenda> Calculadora(TImpostos &impostos)
{
    auto calc = std::make_unique<TCalculoImpostosVenda>(&impostos);
    calc->FDocumento = impostos.Documento.get();
    calc->FConfiguracoes = impostos.Configuracoes.get();
    return calc;
}

// A company registered for ICMS (a contributor).
inline void ReceptorContribuinte(TImpostosDocumento &doc)
{
    doc.Parceiro->TipoPessoa = 1;
    doc.Parceiro->InscricaoEstadual = QStringLiteral("110042490114");
    doc.Parceiro->NaoContribuinte = false;
    doc.Parceiro->Tipo = 1;
}

// A person without state registration (a final consumer, not a contributor).
inline void ReceptorConsumidor(TImpostosDocumento &doc)
{
    doc.Parceiro->TipoPessoa = 2;
    doc.Parceiro->InscricaoEstadual.clear();
    doc.Parceiro->NaoContribuinte = true;
    doc.Parceiro->Tipo = 0;
}

// The destination state, with its rates.
inline void Destino(TImpostosDocumento &doc, const char *uf, double interna = 0, double interestadual = 0)
{
    doc.UFDestino->SetSiglaUF(QString::fromLatin1(uf));
    doc.UFDestino->AliquotaInterna = interna;
    doc.UFDestino->AliquotaInterestadual = interestadual;
}

// An item whose product is taxed at the rate in both states.
inline TImpostosItemDocumento *ItemTributado(TImpostosDocumento &doc, double preco, double aliquota)
{
    TImpostosItemDocumento *item = AdicionaItem(doc, preco);
    item->Produto->EstaduaisOrigem->Aliquota = aliquota;
    item->Produto->EstaduaisDestino->Aliquota = aliquota;
    return item;
}

// An item of an ST product (treatment 4 in both states) with the MVA of the destination.
inline TImpostosItemDocumento *ItemST(TImpostosDocumento &doc, double preco, double aliquota, double mva)
{
    TImpostosItemDocumento *item = ItemTributado(doc, preco, aliquota);
    item->Produto->EstaduaisOrigem->TipoICMS = 4;
    item->Produto->EstaduaisDestino->TipoICMS = 4;
    item->Produto->EstaduaisDestino->PercentualMVA = mva;
    return item;
}

} // namespace pricingtest
