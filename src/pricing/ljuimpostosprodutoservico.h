// What a document item sells, with its tax records. An item whose product is a plain
// TImpostosProdutoServico counts as a service; the engine calculates ICMS, ST, IPI, DIFAL
// and FCP only for TImpostosProduto (ljuimpostosproduto.h).
#pragma once
#include "pricing/ljuimpostosestaduais.h"
#include "pricing/ljuimpostosfederais.h"
#include "pricing/ljuimpostosimportacao.h"
#include "pricing/ljuimpostosnaturezaproduto.h"

#include <QString>
#include <memory>

class TImpostosProdutoServico {
public:
    // The three tax records are created here; the optional sub-records start empty.
    TImpostosProdutoServico();
    TImpostosProdutoServico(const TImpostosProdutoServico &) = delete;
    TImpostosProdutoServico &operator=(const TImpostosProdutoServico &) = delete;

    // False, with a message for each, when the federal or the origin state record is missing.
    // The class's first virtual operation (declared before the destructor).
    virtual bool Valida();
    virtual ~TImpostosProdutoServico();

    // Taxes in the origin state and in the destination state.
    std::unique_ptr<TImpostosEstaduais> EstaduaisOrigem;
    std::unique_ptr<TImpostosEstaduais> EstaduaisDestino;
    std::unique_ptr<TImpostosFederais> Federais;
    // ST base and value already retained on purchase (informative; the value also raises a
    // transfer's ICMS base).
    double BaseSTRetido = 0;
    double ValorSTRetido = 0;
    // Amounts added to the ICMS base of a transfer with raised base.
    double CustoAdicional1 = 0;
    double CustoAdicional2 = 0;
    // Product origin 0-8.
    quint8 Origem = 0;
    // The issuer manufactures the product (CFOP x101 instead of x102).
    bool ProducaoPropria = false;
    // The product's own CFOP groups; may be null.
    std::unique_ptr<TImpostosNaturezaProduto> CFOPsNatureza;
    QString CEST;
    // Import data; may be null.
    std::unique_ptr<TImpostosImportacao> Importacao;
    // Forces Substituicao on in the origin record.
    bool SujeitoST = false;
};
