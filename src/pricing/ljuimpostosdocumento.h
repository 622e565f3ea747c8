// The fiscal document the tax engine calculates: issuer, receiver, nature of operation,
// states, items, the document amounts shared over the items, the flags the engine sets and
// its totals. Nothing here touches the database.
#pragma once
#include "pricing/fixed4.h"
#include "pricing/ljuimpostosfilial.h"
#include "pricing/ljuimpostositemdocumentolist.h"
#include "pricing/ljuimpostosnatureza.h"
#include "pricing/ljuimpostosparceiro.h"
#include "pricing/ljuimpostosuf.h"

#include <QString>
#include <QStringList>
#include <memory>

class TImpostosDocumento {
public:
    // Creates the receiver, the issuer, the item list, the nature and both states, with their
    // defaults; the destination establishment of a transfer is left to the caller.
    TImpostosDocumento();
    ~TImpostosDocumento();
    TImpostosDocumento(const TImpostosDocumento &) = delete;
    TImpostosDocumento &operator=(const TImpostosDocumento &) = delete;

    // Checks the header records and each item's product, adding a message for every missing
    // one: true only when none is missing and every product validates. A missing destination
    // state becomes a copy of the origin state.
    bool Valida();
    // TotalPrecoVenda (every item), TotalProdutos (items whose product is a TImpostosProduto),
    // TotalServicos (the others) and TotalPromocao (items on promotion), from the items' PrecoVenda.
    void TotalizaValores();
    // The tax totals, each the sum of the product items' positive values.
    void TotalizaImpostos();
    // Each sets the document amount to the sum of the items' shares.
    void SomaFrete();
    void SomaSeguro();
    void SomaOutrasDespesas();
    void SomaDescontoAcrescimo();
    void SomaValorFixo();
    // Sums of the items' PrecoVenda, PesoRateio, ValorCIF and ValorFOB.
    double SomaPrecoVenda() const;
    Fixed4 SomaPesoRateio() const;
    Fixed4 SomaCIF() const;
    Fixed4 SomaFOB() const;
    // The last item whose Chave equals the text; null when none does.
    TImpostosItemDocumento *ItemPorChave(const QString &chave) const;

    std::unique_ptr<TImpostosParceiro> Parceiro;
    std::unique_ptr<TImpostosFilial> Filial;
    std::unique_ptr<TImpostosItemDocumentoList> Itens;
    std::unique_ptr<TImpostosNatureza> Natureza;
    std::unique_ptr<TImpostosUF> UFOrigem;
    std::unique_ptr<TImpostosUF> UFDestino;
    double TotalST = 0;
    double TotalBaseST = 0;
    double TotalBaseICMS = 0;
    double TotalICMS = 0;
    double TotalDIFALOrigem = 0;
    double TotalBaseDIFAL = 0;
    double TotalDIFALDestino = 0;
    double TotalFCPDestino = 0;
    double TotalBaseIPI = 0;
    double TotalIPI = 0;
    // Set by the sales calculator: internal operation, contributor receiver, final consumer.
    bool Interna = false;
    bool Contribuinte = false;
    bool ConsumidorFinal = false;
    bool IEIsentaAceita = true;
    // Discount (negative) or increase (positive), other expenses, freight and insurance of
    // the document, shared over the items.
    double DescontoAcrescimo = 0;
    double OutrasDespesas = 0;
    double Frete = 0;
    double Seguro = 0;
    double TotalPrecoVenda = 0;
    double TotalProdutos = 0;
    double TotalServicos = 0;
    // Freight is given per item: no sharing; the document freight is their sum.
    bool FreteNosItens = false;
    double TotalPromocao = 0;
    // Cash and financed parts of the sale (commission).
    double ValorEntrada = 0;
    double ValorFinanciado = 0;
    // Amounts are shared from the document to the items; when false they are summed from the items.
    bool Rateia = true;
    double TotalCreditoSimples = 0;
    // The operation counts as internal.
    bool ForcaInterna = false;
    // Amount shared over the items in fixed-point (ValorFixo of the items).
    double ValorFixo = 0;
    // Legal texts.
    QStringList ObservacoesFiscais;
    double TotalBaseSTRetido = 0;
    double TotalSTRetido = 0;
    // Destination establishment of a transfer; may be null.
    std::unique_ptr<TImpostosFilial> FilialDestino;
    bool DestacaIPIDocumento = true;
    // Import: exchange rates of the insurance, the FOB value, the freight and the goods;
    // international freight and insurance (foreign currency); Siscomex fee and other import
    // expenses (local currency).
    Fixed4 TaxaSeguro;
    Fixed4 FreteInternacional;
    Fixed4 TaxaFOB;
    Fixed4 Siscomex;
    Fixed4 OutrasDespesasImportacao;
    Fixed4 TaxaFrete;
    Fixed4 SeguroInternacional;
    Fixed4 TaxaCambio;
    bool DeduzICMSProprioNoST = false;
    // Skips the zero ICMS rate check.
    bool IgnoraAliquotaZero = false;
    bool PermiteCredito = false;
    double TotalFCP = 0;
    // The IPI base is the item's PrecoVenda plus the document's DescontoAcrescimo.
    bool BaseIPIPrecoVenda = false;
};
