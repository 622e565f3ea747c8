// The freight calculator: a supplier's freight policy, the items it is worked out for and
// the calculation that finds the total freight and splits it over the items so that the
// shares add up to the total to the cent. No screen and no database: the caller fills it.
#pragma once
#include "foundation/ljumensagemvalidacaolist.h"

#include <QDate>
#include <QString>
#include <memory>
#include <vector>

// One freight policy (a row of TD_FRE).
class TPoliticaFrete {
public:
    // Charging types by the letter of DFRE_TIPCOB; Indefinida for an empty or unknown letter.
    enum TipoCobrancaFrete { Venda = 0, Entrega = 1, Peso = 2, Quantidade = 3, Regiao = 4,
                             Indefinida = 5 };
    // V, E, P, Q, R by the first letter; anything else (or nothing) gives Indefinida.
    static TipoCobrancaFrete TipoCobrancaDeTexto(const QString &texto);

    double ValorPorPeso = 0;
    double MinimoDesconto = 0;
    double ValorPorQuantidade = 0;
    double PercentualVenda = 0;
    double ValorPorEntrega = 0;
    double PercentualDesconto = 0;
    double FreteMinimo = 0;
    int Codigo = 0;
    QString Descricao;
    TipoCobrancaFrete TipoCobranca = Indefinida;
    QString Ativa;
};

// One item taking part in a calculation: inputs set when added, outputs written by it.
class TItemFrete {
public:
    // Delivery types 0 and 3 carry no transport; 8 is "not informed".
    static int TipoEntregaDeTexto(const QString &texto);
    // 0, 1, 2 from their texts; anything else gives 0 (a material product).
    static int TipoProdutoDeTexto(const QString &texto);

    QString Chave;
    double Quantidade = 0;
    int TipoEntrega = 8;
    int TipoProduto = 0;
    double PercSubsidioValorProduto = 0;
    double PercSubsidioCustoFrete = 0;
    double Valor = 0;
    double Peso = 0;
    double PercAcrescimoFrete = 0;
    double QuantidadeEntregue = 0;
    double ValorIsento = 0;

    double ValorSubsidioValorProduto = 0;
    double ValorSubsidioCustoFrete = 0;
    double ValorFreteSemSubsidio = 0;

    double ValorFrete() const { return valorFrete_; }
    // Stores the value; while ValorFreteSemSubsidio is exactly 0 it takes the value too.
    void SetValorFrete(double valor);
    // ValorFrete (through the setter) and every other output set to 0.
    void Zera();
    // Delivery types 0 and 3: the customer takes or fetches the goods.
    bool SemTransporte() const { return TipoEntrega == 0 || TipoEntrega == 3; }

private:
    double valorFrete_ = 0;
};

// The items in the order added; the list owns them.
class TItemFreteList {
public:
    void Add(std::unique_ptr<TItemFrete> item) { itens_.push_back(std::move(item)); }
    int Count() const { return int(itens_.size()); }
    TItemFrete *Item(int i) const { return itens_.at(size_t(i)).get(); }
    std::vector<std::unique_ptr<TItemFrete>> &Itens() { return itens_; }

private:
    std::vector<std::unique_ptr<TItemFrete>> itens_;
};

// The input totals, the items and the results of one calculation.
class TDadosFrete {
public:
    TItemFreteList Itens;
    double ValorTotalFrete = 0;
    double ValorTotalItens = 0;
    double PesoBruto = 0;
    double QtdEntrega = 0;
    double QuantidadeTotal = 0;
    int Regiao = 0;
    double ValorTotalSubsidioValorProduto = 0;
    double ValorTotalSubsidioCustoFrete = 0;
    int CodigoPolitica = 0;
    // 0: the items' delivery types count; 1 or 2: every item is "not informed", one delivery
    // is charged and the weight policy demands item weights.
    int TipoControle = 0;
    // 0 = no limit.
    double PesoMaximoVeiculo = 0;

    void AdicionaItem(const QString &chave, const QString &tipoEntrega, const QString &tipoProduto,
                      double quantidade, double percSubsidioValorProduto,
                      double percSubsidioCustoFrete, double valor, double peso,
                      double percAcrescimoFrete, double quantidadeEntregue, double valorIsento);
    // ValorFrete of the (last) item with the key; 0 when none has it.
    double ValorFreteItem(const QString &chave) const;
    double ValorTotalSubsidio() const
    {
        return ValorTotalSubsidioValorProduto + ValorTotalSubsidioCustoFrete;
    }
};

// One calculation: the caller sets Politica, DadosFrete and ValorRegiao, runs CalculeFrete
// once and reads the results; a second run would add to the first one's sums.
class TCalculadorFrete {
public:
    std::unique_ptr<TPoliticaFrete> Politica;
    std::unique_ptr<TDadosFrete> DadosFrete;
    TMensagemValidacaoList Mensagens;
    double ValorRegiao = 0;
    bool RegistraLog = false;

    // True when the calculation ran to the end; on False the reasons are in Mensagens.
    bool CalculeFrete(bool registraLog);

    // The steps, in the order CalculeFrete runs them.
    bool ValidaPoliticaFrete();
    bool ValidaDadosFrete();
    void CalculaPesoTotal();
    void CalculaCapacidadeVeiculo();
    void CalculaValorTotalFrete();
    void CalculaFreteMinimo();
    void CalculaDescontoMinimo();
    bool ValidaItensFrete();
    void CalculaValorTotalItens();
    void CalculaRateioItensFrete();

    // "dd_mm_yy_Order.txt" of the day, in the "Log" folder of the user's temporary folder.
    static QString ArquivoLog(const QDate &dia);

private:
    void Log(const QString &passo, const QString &mensagem) const;
    void AplicaSubsidio(TItemFrete &item) const;
    void RateiaPorPeso(TItemFrete &item, double total, const QString &rotulo) const;
};
