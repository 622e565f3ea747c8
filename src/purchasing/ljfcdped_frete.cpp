// The purchase order's freight and totals: the supplier's two freight policies and the one the
// order uses, the freight worked out by the calculator and split over the items (the header's
// freight is the sum of the items' shares, to the cent), zeroing it, and the order's quantity,
// value, freight and net totals recomputed from the items.
#include "purchasing/ljfcdped.h"

#include "foundation/ljufnger_geral.h"
#include "foundation/ljufnger_mensagem.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/exception.h"
#include "purchasing/ljdcdped.h"
#include "purchasing/ljfcdped_comum.h"
#include "purchasing/ljudescped.h"
#include "purchasing/ljufrete.h"

#include <QAction>
#include <QObject>
#include <QString>
#include <QToolButton>
#include <QVariant>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

const QString kEncomenda = u"piPelaPoliticaDeFreteParaEncomenda"_s;
const QString kPadrao = u"piPelaPoliticaDeFretePadrao"_s;
const QString kValidacao = u"Validação"_s;

QString texto(const Query &q, const char *campo) { return q.FieldByName(QString::fromLatin1(campo)).AsString(); }
double numero(const Query &q, const char *campo) { return q.FieldByName(QString::fromLatin1(campo)).AsFloat(); }
bool cancelado(const Query &q) { return texto(q, "FLGEST") == u"C"_s; }
bool temLinha(const Query &q) { return q.Active() && (!q.IsEmpty() || q.Editing()); }

// Writes a value the user may not type (VLRFRE, PED_CODFRE, the totals): the row goes into
// editing only when the value differs, so rows that keep their value stay unchanged.
void Escreve(Query &q, const char *campo, const QVariant &valor)
{
    Field &f = q.FieldByName(QString::fromLatin1(campo));
    if (pedcompra::MesmoValor(f, valor))
        return;
    if (!q.Editing())
        q.Edit();
    f.SetValueOverReadOnly(valor);
}

// Every item of the order in turn, those the delivery-branch filter hides too, with the
// controls off; afterwards the filter and the current item are as they were, also when the
// walk stops on an error.
class TodosOsItens {
public:
    explicit TodosOsItens(Query &itens) : q_(itens)
    {
        if (q_.Editing())
            q_.Post();
        filtrado_ = q_.Filtered();
        linha_ = q_.RecNo();
        if (!q_.IsEmpty())
            sequen_ = texto(q_, "SEQUEN");
        q_.DisableControls();
        q_.SetFiltered(false);
    }
    ~TodosOsItens()
    {
        try {
            if (q_.Editing())
                q_.Post();
            q_.SetFiltered(filtrado_);
            if (sequen_.trimmed().isEmpty() || !q_.Locate(u"SEQUEN"_s, sequen_)) {
                if (linha_ > 0 && linha_ <= q_.RecordCount())
                    q_.SetRecNo(linha_);
            }
        } catch (...) {
            // the row's own error was told where it arose
        }
        q_.EnableControls();
    }
    TodosOsItens(const TodosOsItens &) = delete;
    TodosOsItens &operator=(const TodosOsItens &) = delete;

private:
    Query &q_;
    bool filtrado_ = false;
    int linha_ = 0;
    QString sequen_;
};

// Closes the query when the calculation ends, however it ends.
class Fecha {
public:
    explicit Fecha(Query &q) : q_(q) {}
    ~Fecha() { q_.Close(); }
    Fecha(const Fecha &) = delete;
    Fecha &operator=(const Fecha &) = delete;

private:
    Query &q_;
};

// The screen's order header put into editing; null when no order is open.
Query *CabecalhoEmEdicao(TfrmPedCompra *tela)
{
    if (!tela)
        return nullptr;
    Query &p = *tela->Dados().Pedido;
    if (!temLinha(p))
        return nullptr;
    if (!p.Editing())
        p.Edit();
    return &p;
}

} // namespace

// ---------------------------------------------------------------- the supplier's policies

void AcoesPedCompra::CarregaPoliticasFreteFornecedor()
{
    Query *cabecalho = CabecalhoEmEdicao(Tela);
    if (!cabecalho)
        return;
    Query &p = *cabecalho;
    Escreve(p, "PED_CODFRE", QVariant());
    const QString filfor = texto(p, "FILFOR");
    const QString codfor = texto(p, "CODFOR");
    int padrao = 0, encomenda = 0;
    if (!filfor.trimmed().isEmpty() && !codfor.trimmed().isEmpty()) {
        const std::pair<int, int> politicas = Tela->Dados().LePoliticasFrete(filfor, codfor);
        padrao = politicas.first;
        encomenda = politicas.second;
        Escreve(p, "FOR_CODFRE", padrao);
        Escreve(p, "FOR_CODFRE_ENC", encomenda);
    } else {
        Escreve(p, "FOR_CODFRE", QVariant());
        Escreve(p, "FOR_CODFRE_ENC", QVariant());
    }
    auto *itemPadrao = Tela->findChild<QAction *>(kPadrao);
    auto *itemEncomenda = Tela->findChild<QAction *>(kEncomenda);
    if (itemPadrao)
        itemPadrao->setEnabled(padrao > 0);
    if (itemEncomenda)
        itemEncomenda->setEnabled(encomenda > 0);
    if (auto *botao = Tela->findChild<QToolButton *>(u"btPoliticaFrete"_s))
        botao->setEnabled(padrao > 0 || encomenda > 0);
    const int emUso = texto(p, "FREORI") == u"E"_s ? encomenda : padrao;
    Escreve(p, "PED_CODFRE", emUso > 0 ? QVariant(emUso) : QVariant());
}

void TfrmPedCompra::btPoliticaFreteClick(QObject *sender)
{
    Acao acao(*this);
    try {
        Query *cabecalho = CabecalhoEmEdicao(this);
        if (!cabecalho)
            return;
        Query &p = *cabecalho;
        const bool encomenda = sender && sender->objectName() == kEncomenda;
        pedcompra::PoeValor(p.FieldByName(u"FREORI"_s), encomenda ? u"E"_s : u"P"_s, true);
        const Field &politica = p.FieldByName(encomenda ? u"FOR_CODFRE_ENC"_s : u"FOR_CODFRE"_s);
        Escreve(p, "PED_CODFRE", politica.Value());
        acoes_->CalculaFretePedido(true, true);
        acoes_->AtualizaTotaisPedido();
    } catch (const std::exception &e) {
        tratarErro(e);
    }
}

// ---------------------------------------------------------------- the calculation

bool AcoesPedCompra::ValidaPesoItensFrete(bool mensagens)
{
    if (!Tela)
        return false;
    TdmPedCompra &d = Tela->Dados();
    const Query &p = *d.Pedido;
    d.AbrePoliticaFrete(p.FieldByName(u"PED_CODFRE"_s).AsInteger());
    Query &politica = *d.qrDFRE;
    const QString tipo = politica.IsEmpty() ? QString() : texto(politica, "DFRE_TIPCOB").trimmed();
    politica.Close();
    if (tipo != u"R"_s && tipo != u"P"_s)
        return true;
    QString linhas;
    {
        Query &q = *d.Item;
        TodosOsItens todos(q);
        for (q.First(); !q.Eof(); q.Next()) {
            if (numero(q, "PESBRU") == 0)
                linhas += u"Ref: "_s + texto(q, "REFPRO") + u" - "_s + texto(q, "DESMAT") + u" - "_s
                          + texto(q, "ESPMAT") + u"\r\n"_s;
        }
    }
    if (linhas.isEmpty())
        return true;
    if (mensagens)
        ExibeMensagem(u"Política de frete usada necessita de peso. \r\nEstes produtos estão com peso zerado ou não informado.\r\n"_s
                          + linhas
                          + u"Favor cadastrar o peso no Vuvozizize em \"Principal >> Produto >> Cadastro >>> Grade >>> Itens\""_s,
                      pedcompra::kAviso, TipoMensagem::Aviso);
    return false;
}

double AcoesPedCompra::PesoTotalPedido()
{
    if (!Tela)
        return 0;
    Query &q = *Tela->Dados().Item;
    double peso = 0;
    TodosOsItens todos(q);
    for (q.First(); !q.Eof(); q.Next())
        if (!cancelado(q))
            peso += ArredondaDecimais(numero(q, "QTDPED") * numero(q, "PESBRU"), 4);
    return peso;
}

bool AcoesPedCompra::CalculaFretePedido(bool zera, bool mensagens)
{
    if (!Tela)
        return false;
    TdmPedCompra &d = Tela->Dados();
    Query &p = *d.Pedido;
    Query &q = *d.Item;
    // 1 to 3. an open order, its freight zeroed when asked, a policy and the weights it needs
    if (!temLinha(p) || !q.Active() || texto(p, "FLGEST") != u"A"_s)
        return false;
    if (zera)
        ZeraFretePedido();
    const Field &codfre = p.FieldByName(u"PED_CODFRE"_s);
    if (codfre.IsNull() || codfre.AsInteger() == 0 || !ValidaPesoItensFrete(mensagens))
        return false;
    const int codigo = codfre.AsInteger();

    // 4. the policy; none: nothing to do
    TodosOsItens todos(q);
    const Fecha fechaFaixas(*d.qrFRP);
    d.AbrePoliticaFrete(codigo);
    Query &linha = *d.qrDFRE;
    const Fecha fechaPolitica(linha);
    if (linha.IsEmpty())
        return false;
    // 5, 6. the weight and the policy
    const double peso = PesoTotalPedido();
    auto calculador = std::make_unique<TCalculadorFrete>();
    auto politica = std::make_unique<TPoliticaFrete>();
    politica->ValorPorPeso = numero(linha, "DFRE_VALPES");
    politica->MinimoDesconto = numero(linha, "DFRE_MINDES");
    politica->ValorPorQuantidade = numero(linha, "DFRE_VALQTD");
    politica->PercentualVenda = numero(linha, "DFRE_PERVEN");
    politica->ValorPorEntrega = numero(linha, "DFRE_VALENT");
    politica->PercentualDesconto = numero(linha, "DFRE_PERDES");
    politica->FreteMinimo = numero(linha, "DFRE_FREMIN");
    politica->Codigo = linha.FieldByName(u"CODTAB"_s).AsInteger();
    politica->Descricao = texto(linha, "DESFRE");
    politica->TipoCobranca = TPoliticaFrete::TipoCobrancaDeTexto(texto(linha, "DFRE_TIPCOB"));
    politica->Ativa = texto(linha, "FREATI");
    const bool porRegiao = politica->TipoCobranca == TPoliticaFrete::Regiao;

    // 7, 8. the order and its items not cancelled, keyed by their numbers
    const Query &enderecos = *d.qrEnd;
    const int regiao = enderecos.Active() && !enderecos.IsEmpty() ? enderecos.FieldByName(u"REGIAO"_s).AsInteger() : 0;
    auto dados = std::make_unique<TDadosFrete>();
    dados->QuantidadeTotal = numero(p, "QTDTOT");
    dados->PesoMaximoVeiculo = 0;
    dados->Regiao = regiao;
    dados->CodigoPolitica = codigo;
    dados->TipoControle = 1;
    for (q.First(); !q.Eof(); q.Next()) {
        if (cancelado(q))
            continue;
        dados->AdicionaItem(texto(q, "NUMITE").trimmed(), u"2"_s, texto(q, "TIPPRO"), numero(q, "QTDPED"), 0, 0,
                            numero(q, "VLRITE"), numero(q, "PESBRU"), 0, numero(q, "QTDENT"), numero(q, "ISEICM"));
    }

    // 9. the band of the weight in the address's region
    d.AbreFaixasFrete(regiao, codigo, peso);
    const Query &faixas = *d.qrFRP;
    calculador->Politica = std::move(politica);
    calculador->DadosFrete = std::move(dados);
    calculador->ValorRegiao = faixas.IsEmpty() ? 0 : numero(faixas, "VLRFRE");

    // 10. a policy by region needs the region and a band
    if (porRegiao && regiao == 0) {
        if (mensagens)
            ExibeMensagem(u"Política de frete de \"Valor por Região\", e o fornecedor não tem uma região cadastrada.\r\nFavor preencher a Região no Lojara Commerce Vuvozizize, em \"Principal >> Parceiro >> Cadastro >>> Endereços\"."_s,
                          pedcompra::kAviso, TipoMensagem::Aviso);
        return false;
    }
    if (porRegiao && faixas.IsEmpty()) {
        if (mensagens)
            ExibeMensagem(u"Política de frete de \"Valor por Região\", mas não foram encontradas faixas de frete para a região do fornecedor.\r\nFavor cadastrar no Lojara Commercer Vuvozizize em \"Principal >> Tabelas >> Fretes por Região e Peso\"."_s,
                          pedcompra::kAviso, TipoMensagem::Aviso);
        return false;
    }

    // 11. the calculation; its messages in one box
    if (!calculador->CalculeFrete(false)) {
        if (mensagens)
            ExibeMensagem(calculador->Mensagens.Formata(10, true), kValidacao, TipoMensagem::Aviso);
        return false;
    }

    // 12. the header and every item, cancelled ones and those not calculated at 0
    const TDadosFrete &resultado = *calculador->DadosFrete;
    if (!p.Editing())
        p.Edit();
    Escreve(p, "VLRFRE", ArredondaDecimais(resultado.ValorTotalFrete, 2));
    for (q.First(); !q.Eof(); q.Next()) {
        const double frete = cancelado(q) ? 0 : resultado.ValorFreteItem(texto(q, "NUMITE").trimmed());
        Escreve(q, "VLRFRE", ArredondaDecimais(frete, 2));
    }
    return true;
}

void AcoesPedCompra::ZeraFretePedido()
{
    Query *cabecalho = CabecalhoEmEdicao(Tela);
    if (!cabecalho)
        return;
    Escreve(*cabecalho, "VLRFRE", 0);
    Query &q = *Tela->Dados().Item;
    if (!q.Active())
        return;
    TodosOsItens todos(q);
    for (q.First(); !q.Eof(); q.Next())
        Escreve(q, "VLRFRE", 0);
}

// ---------------------------------------------------------------- the order's totals

// The items' quantity, value with IPI and freight into the header, then the net value and the
// order's discounts. The items counted are those not cancelled, or all of a cancelled order.
// A header not in edit ends the user's action here, silently.
void AcoesPedCompra::AtualizaTotaisPedido()
{
    if (!Tela)
        return;
    TdmPedCompra &d = Tela->Dados();
    Query &p = *d.Pedido;
    Query &q = *d.Item;
    if (!temLinha(p) || !q.Active())
        return;
    const bool pedidoCancelado = cancelado(p);
    double quantidade = 0, valor = 0, frete = 0;
    {
        TodosOsItens todos(q);
        for (q.First(); !q.Eof(); q.Next()) {
            if (!pedidoCancelado && cancelado(q))
                continue;
            const double vlrite = numero(q, "VLRITE");
            quantidade += numero(q, "QTDPED");
            valor += vlrite + numero(q, "IPIITE") / 100 * vlrite;
            frete += numero(q, "VLRFRE");
        }
    }
    if (!p.Editing())
        throw EAbort();
    frete = ArredondaDecimais(frete, 2);
    Escreve(p, "QTDTOT", ArredondaDecimais(quantidade, 4));
    Escreve(p, "VLRTOT", QString::asprintf("%7.4f", valor));
    Escreve(p, "VLRFRE", frete);
    const double vlrliq = numero(p, "VLRTOT") + numero(p, "OUTTAX") + frete - numero(p, "VLRBON") + numero(p, "DESCON");
    Escreve(p, "VLRLIQ", QString::asprintf("%7.4f", vlrliq));
    CalculaDescontoPedido();
}
