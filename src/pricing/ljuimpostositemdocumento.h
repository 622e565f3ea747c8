// One item of a fiscal document for the tax engine: what the caller gives (product, price,
// quantity, promotion...) and every figure the calculation writes back. The fields follow
// the engine's declaration order; the comments give each group's role.
#pragma once
#include "pricing/fixed4.h"
#include "pricing/ljucomissao.h"
#include "pricing/ljuimpostosprodutoservico.h"

#include <QString>
#include <QStringList>
#include <memory>

class TImpostosItemDocumento {
public:
    // The commission rule is created here; the product is given by the caller.
    TImpostosItemDocumento();
    ~TImpostosItemDocumento();
    TImpostosItemDocumento(const TImpostosItemDocumento &) = delete;
    TImpostosItemDocumento &operator=(const TImpostosItemDocumento &) = delete;

    // Value of the line (unit price x quantity), unit price before price variations, and
    // quantity. A value not above 0 is refused: the old one stays and the collector gets the
    // refusal.
    double PrecoVenda() const { return FPrecoVenda; }
    void SetPrecoVenda(double valor);
    double PrecoUnitarioSemVariacoes() const { return FPrecoUnitarioSemVariacoes; }
    void SetPrecoUnitarioSemVariacoes(double valor);
    double QuantidadeVendida() const { return FQuantidadeVendida; }
    void SetQuantidadeVendida(double valor);

    // Item key (FILMAT + CODMAT + CODCOR + CODTAM for the caller).
    QString Chave;
    // The product and its tax records (a plain TImpostosProdutoServico is a service).
    std::unique_ptr<TImpostosProdutoServico> Produto;
    double BaseIPI = 0;
    double ValorST = 0;
    double BaseICMS = 0;
    double ValorIPI = 0;
    double BaseST = 0;
    double ValorICMS = 0;
private:
    double FPrecoVenda = 0;
public:
    // Apportioned discount (negative) or increase (positive).
    double ValorDescontoAcrescimo = 0;
    bool Diferido = false;
    // 0 no ST, 1 already retained, 2 retained now.
    quint8 ModoST = 0;
    double PercentualMVA = 0;
    quint8 TipoICMS = 1;
    // Apportioned other expenses, freight and insurance.
    double ValorOutrasDespesas = 0;
    double ValorFrete = 0;
    double ValorSeguro = 0;
    double ValorICMSBaseCheia = 0;
    double BaseICMSCheia = 0;
    double PercentualReducao = 0;
    double AliquotaICMS = 0;
    double AliquotaST = 0;
    double PercentualReducaoST = 0;
private:
    double FPrecoUnitarioSemVariacoes = 0;
public:
    double PrecoUnitarioImportacao = 0;
private:
    double FQuantidadeVendida = 0;
public:
    double ValorIPIFrete = 0;
    // On promotion: no share of a discount.
    bool EmPromocao = false;
    double ValorCOFINS = 0;
    double ValorPIS = 0;
    double ValorCSLL = 0;
    double BaseCOFINS = 0;
    double BasePIS = 0;
    double ValorIR = 0;
    // Cost of the goods (margin).
    double ValorCusto = 0;
    double ValorComissao = 0;
    double ValorDespesas = 0;
    double PercentualLucro = 0;
    double ValorDespesasAdm = 0;
    double ValorLucro = 0;
    // Deduction of the commission base.
    double BaseComissao = 0;
    std::unique_ptr<TComissao> Comissao;
    // Expense rates (%); a negative value takes the issuer's.
    double PercentualDespesas = 0;
    double PercentualDespesasAdm = 0;
    // Three characters.
    QString CSTICMS;
    // The item takes the no-ICMS CSTs in incoming natures.
    bool IgnoraTributacao = false;
    // CST of the returned document (returns).
    QString CSTOriginal;
    // Six characters.
    QString CFOP;
    double ValorCreditoSimples = 0;
    double AliquotaIPI = 0;
    QString CSTIPI;
    double AliquotaPIS = 0;
    QString CSTPIS;
    double AliquotaCOFINS = 0;
    QString CSTCOFINS;
    // Copies of AliquotaICMS and PercentualReducao (the import's ICMS rate and reduction).
    double AliquotaInterestadual = 0;
    double PercentualReducaoICMS = 0;
    // Price variations of the line; 0 means PrecoVenda - PrecoUnitarioSemVariacoes x QuantidadeVendida.
    double ValorVariacoes = 0;
    Fixed4 BaseII;
    Fixed4 AliquotaII;
    Fixed4 ValorII;
    double ValorPISProprio = 0;
    double AliquotaPISProprio = 0;
    double ValorCOFINSProprio = 0;
    double AliquotaCOFINSProprio = 0;
    // Apportioned fixed value (the Siscomex fee in imports).
    Fixed4 ValorFixo;
    int CodigoEnquadramentoIPI = 0;
    // Legal texts of the item.
    QStringList Observacoes;
    // Cancelled: no ICMS figures and no DIFAL.
    bool Cancelado = false;
    double PercentualFCPDestino = 0;
    double PercentualPartilha = 0;
    double ValorFCPDestino = 0;
    double ValorDIFALOrigem = 0;
    double BaseDIFAL = 0;
    double ValorDIFALDestino = 0;
    double ValorICMSNaoContribuinte = 0;
    double ValorComissaoValor = 0;
    // Value of the item in transfers (IPI base).
    double ValorTransferencia = 0;
    // The commission on the sale value is wanted.
    bool ComissaoSobreValor = false;
    // Import: FOB unit value (foreign currency) and the weight the freight is shared by.
    Fixed4 ValorFOBUnitario;
    Fixed4 PesoRateio;
    Fixed4 ValorFOB;
    Fixed4 ValorFreteMoeda;
    Fixed4 ValorSeguroMoeda;
    Fixed4 ValorCIF;
    Fixed4 ValorCIFMoeda;
    Fixed4 ValorCIFUnitario;
    Fixed4 ValorAduaneiro;
    double ValorIPIInformativo = 0;
    double AliquotaIPIInformativo = 0;
    double BaseIPIInformativo = 0;
    double AliquotaInternaDestino = 0;
    double AliquotaInterestadualDIFAL = 0;
    Fixed4 ValorOutrasImportacao;
    double ValorSTRetido = 0;
    double BaseSTRetido = 0;
    // FILMAT + "/" + CODMAT, quoted in the zero-rate message.
    QString Descricao;
    double BaseFCPDestino = 0;
    double BaseFCP = 0;
    double ValorFCP = 0;
    double PercentualFCP = 0;
    double AliquotaSTTotal = 0;
    double ValorFCPST = 0;
    double BaseFCPST = 0;
    double PercentualFCPST = 0;
    Fixed4 ReducaoSTRetido;
    Fixed4 AliquotaSTRetido;
    Fixed4 BaseSTRetidoFixo;
    Fixed4 ValorSTRetidoFixo;
    Fixed4 PercentualBaseIPI;
};
