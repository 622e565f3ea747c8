// The save of the purchase order: the checks of the open order with their messages in one box,
// the branch's and the user's limits, the products the supplier does not sell, and the
// writing of the header, items, item discounts, order discounts and instalments in one unit of
// work, with the product-supplier discounts and tax percentages of the changed items, the
// price-formation data and the customer-order reservations. Nothing locks the order between
// load and save: the header's update compares the row version it read and the items' updates
// their keys, so a save after another station saved the order, or deleted one of its items,
// writes nothing and says so, every edit kept for another try.
#include "purchasing/ljfcdped.h"
#include "ui_ljfcdped.h"

#include "foundation/ljfmsger.h"
#include "foundation/ljufnger_codigos.h"
#include "foundation/ljufnger_encomendas.h"
#include "foundation/ljufnger_geral.h"
#include "foundation/ljufnger_mensagem.h"
#include "lookups/ljflcpar.h"
#include "platform/data/connection.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/data/unitofwork.h"
#include "platform/exception.h"
#include "platform/sysutils.h"
#include "platform/widgets/waitcursor.h"
#include "purchasing/ljdcdped.h"
#include "purchasing/ljfcdped_comum.h"
#include "purchasing/ljfprodxfor.h"
#include "shell/ljfprinc_sessao.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QLabel>
#include <QLineEdit>
#include <QList>
#include <QPlainTextEdit>
#include <QString>
#include <QStringList>
#include <QTabWidget>
#include <QToolButton>
#include <QVariant>
#include <QWidget>
#include <cmath>
#include <optional>
#include <utility>
#include <vector>
#include <memory>

using namespace Qt::StringLiterals;

const QString TfrmPedCompra::kPedidoAlteradoOutraEstacao =
    u"O pedido foi gravado ou teve itens excluídos em outra estação depois de aberto nesta. "
    "Nada foi gravado e as alterações continuam na tela: confira-as e abra o pedido de novo para gravá-las."_s;

bool AcoesPedCompra::SalvaPedido() { return Tela && Tela->SalvaPedido(); }

namespace {

const QString kErroGravar = u"Erro ao gravar pedido.\r\n"_s;

QString texto(const Query &q, const char *campo) { return q.FieldByName(QString::fromLatin1(campo)).AsString(); }
bool nulo(const Query &q, const char *campo) { return q.FieldByName(QString::fromLatin1(campo)).IsNull(); }
double numero(const Query &q, const char *campo) { return q.FieldByName(QString::fromLatin1(campo)).AsFloat(); }
qint64 centavos(double valor) { return std::llround(valor * 100.0); }

// A value of a numeric column written in text as the screen shows it ("12.5" for 12,5).
QString comoTexto(const Field &f) { return f.IsNull() ? QString() : f.AsString(); }

// Walks a query's rows with the cursor and its filter put back at the end.
class Percorre {
public:
    explicit Percorre(Query &q, bool semFiltro) : q_(q), filtrado_(q.Filtered()), linha_(q.RecNo())
    {
        q_.DisableControls();
        if (semFiltro)
            q_.SetFiltered(false);
    }
    ~Percorre()
    {
        q_.SetFiltered(filtrado_);
        if (linha_ > 0 && linha_ <= q_.RecordCount())
            q_.SetRecNo(linha_);
        q_.EnableControls();
    }
    Percorre(const Percorre &) = delete;
    Percorre &operator=(const Percorre &) = delete;

private:
    Query &q_;
    bool filtrado_;
    int linha_;
};

// What the save needs of an item it changed, read before the items are written.
struct ItemAlterado {
    QString codfil, sequen, filmat, codmat;
    int codcor = 0, codtam = 0;
    bool descontos = false;   // TRODES 'T': its discounts were changed
    bool impostos = false;    // IPI or ICMS differ from those read
    QVariant ipi, icm, basicm, vlrite;
};

struct Filtro {
    QString texto;
    bool ligado = false;
};
Filtro filtroDe(const Query &q) { return {q.Filter(), q.Filtered()}; }
void restaura(Query &q, const Filtro &f)
{
    if (q.Filter() != f.texto)
        q.SetFilter(f.texto);
    q.SetFiltered(f.ligado);
}

void executa(Connection &c, const QString &sql, const QList<std::pair<QString, QVariant>> &valores)
{
    Query q(&c);
    q.SQL().SetText(sql);
    for (const auto &[nome, valor] : valores)
        q.ParamByName(nome).SetValue(valor);
    q.ExecSQL();
}

// The item's discounts with the supplier replaced by the item's own discount lines.
void salvaDescontos(Connection &c, Query &descontos, const ItemAlterado &item, const QString &filfor,
                    const QString &codfor)
{
    executa(c,
            u"DELETE FROM TT_DXG WHERE CODFIL = :CODFIL AND FILMAT = :FILMAT AND CODMAT = :CODMAT"
            " AND CODCOR = :CODCOR AND CODTAM = :CODTAM AND FILFOR = :FILFOR AND CODFOR = :CODFOR"_s,
            {{u"CODFIL"_s, item.codfil}, {u"FILMAT"_s, item.filmat}, {u"CODMAT"_s, item.codmat},
             {u"CODCOR"_s, item.codcor}, {u"CODTAM"_s, item.codtam}, {u"FILFOR"_s, filfor}, {u"CODFOR"_s, codfor}});
    Percorre percorre(descontos, true);
    for (descontos.First(); !descontos.Eof(); descontos.Next()) {
        if (texto(descontos, "CODFIL") != item.codfil || texto(descontos, "SEQIPE") != item.sequen)
            continue;
        executa(c,
                u"INSERT INTO TT_DXG (CODFIL, FILMAT, CODMAT, CODCOR, CODTAM, FILFOR, CODFOR, NUMDES, DESCON, TIPDES)"
                " VALUES (:CODFIL, :FILMAT, :CODMAT, :CODCOR, :CODTAM, :FILFOR, :CODFOR, :NUMDES, :DESCON, :TIPDES)"_s,
                {{u"CODFIL"_s, item.codfil},
                 {u"FILMAT"_s, item.filmat},
                 {u"CODMAT"_s, item.codmat},
                 {u"CODCOR"_s, item.codcor},
                 {u"CODTAM"_s, item.codtam},
                 {u"FILFOR"_s, filfor},
                 {u"CODFOR"_s, codfor},
                 {u"NUMDES"_s, descontos.FieldByName(u"NUMDES"_s).Value()},
                 {u"DESCON"_s, descontos.FieldByName(u"DESCON"_s).Value()},
                 {u"TIPDES"_s, descontos.FieldByName(u"TIPDES"_s).Value()}});
    }
}

// The item's IPI and ICMS percentages and its ICMS base as a percentage of its value written
// into the supplier's relation with the grade item.
void salvaIPIICM(Connection &c, const ItemAlterado &item, const QString &filfor, const QString &codfor)
{
    const double vlrite = item.vlrite.toDouble();
    const QVariant basicm = vlrite != 0 && !item.basicm.isNull() ? QVariant(item.basicm.toDouble() * 100.0 / vlrite)
                                                                : QVariant();
    executa(c,
            u"UPDATE TT_PXF SET PERIPI = :PERIPI, PERICM = :PERICM, BASICM = :BASICM"
            " WHERE FILFOR = :FILFOR AND CODFOR = :CODFOR AND FILMAT = :FILMAT AND CODMAT = :CODMAT"
            " AND CODCOR = :CODCOR AND CODTAM = :CODTAM"_s,
            {{u"PERIPI"_s, item.ipi.isNull() ? QVariant(0) : item.ipi},
             {u"PERICM"_s, item.icm},
             {u"BASICM"_s, basicm},
             {u"FILFOR"_s, filfor},
             {u"CODFOR"_s, codfor},
             {u"FILMAT"_s, item.filmat},
             {u"CODMAT"_s, item.codmat},
             {u"CODCOR"_s, item.codcor},
             {u"CODTAM"_s, item.codtam}});
}

// Customer-order lines covered by items the save deletes or cancels wait again for another
// purchase: each line linked to one of the order's items given gets back its empty link
// (FILIPE, NUMIPE, ITEIPE) and the state 'A'; the final lines ('R', 'C') keep their link. One
// statement for every item, inside the save's unit of work.
void liberaEncomendas(Connection &c, const QString &codfil, const QString &numped, const QList<int> &itens)
{
    if (itens.isEmpty())
        return;
    QStringList numeros;
    for (int n : itens)
        numeros << QString::number(n);
    executa(c,
            u"UPDATE TT_IVEXIPE SET FILIPE = NULL, NUMIPE = NULL, ITEIPE = NULL, FLGEST = 'A'"
            " WHERE FILIPE = CAST(:CODFIL AS BPCHAR) AND NUMIPE = CAST(:NUMPED AS BPCHAR)"
            " AND ITEIPE = ANY (CAST(:ITENS AS INTEGER[])) AND FLGEST NOT IN ('R', 'C')"_s,
            {{u"CODFIL"_s, codfil}, {u"NUMPED"_s, numped}, {u"ITENS"_s, QString(u"{"_s + numeros.join(u',') + u"}"_s)}});
}

// The stored items the save takes out of the order: those deleted and those it cancels
// (state 'C' now, another state as read). Their numbers, read before the items are written.
QList<int> itensRetirados(Query &itens)
{
    QList<int> numeros;
    itens.SetUpdateRecordTypes(false, true, false, true);
    for (itens.First(); !itens.Eof(); itens.Next()) {
        const Field &numite = itens.FieldByName(u"NUMITE"_s);
        if (itens.RowUpdateStatus() == UpdateStatus::Deleted) {
            if (!numite.OldValue().isNull())
                numeros << numite.OldValue().toInt();
        } else if (texto(itens, "FLGEST") == u"C"_s && itens.FieldByName(u"FLGEST"_s).OldValue().toString() != u"C"_s) {
            numeros << numite.AsInteger();
        }
    }
    itens.SetUpdateRecordTypes(true, true, true, false);
    return numeros;
}

// An update or delete that found no row: another station saved the order (its version moved)
// or deleted the row since it was read.
bool linhaPerdida(const EDatabaseError &e)
{
    return e.SqlState().isEmpty() && e.Message() == u"Falha na atualização"_s;
}

// The save tells a row lost to another station itself and hands every other error to the
// database error form once: the error handlers the screen's datasets carry (hooked when the
// screen opens) stay out of its writes, so the error reaches the save as it was raised.
class SemTratadorAtualizacao {
public:
    explicit SemTratadorAtualizacao(std::initializer_list<Query *> dataSets)
    {
        for (Query *q : dataSets)
            if (q) {
                guardados_.emplace_back(q, q->OnUpdateError);
                q->OnUpdateError = nullptr;
            }
    }
    ~SemTratadorAtualizacao()
    {
        for (auto &[q, tratador] : guardados_)
            q->OnUpdateError = tratador;
    }
    Q_DISABLE_COPY_MOVE(SemTratadorAtualizacao)

private:
    std::vector<std::pair<Query *, decltype(Query::OnUpdateError)>> guardados_;
};

} // namespace

// ---------------------------------------------------------------- "O&K"

void TfrmPedCompra::SalvaPeloOk()
{
    ui->btOk->setEnabled(false);
    // a value being typed reaches its field
    if (QWidget *foco = QApplication::focusWidget(); foco && isAncestorOf(foco))
        foco->clearFocus();
    for (Query *q : {dm_->Item, dm_->Condicoes, dm_->qr_DescPed})
        if (q->Active() && q->Editing())
            q->Post();
    liberaCabecalho();
    try {
        SalvaPedido();
    } catch (const std::exception &e) {
        ui->btOk->setEnabled(EmEdicao);
        // in Portuguese through the database error form, the server's text never alone
        std::unique_ptr<TfrmMsgDBError> proprio;
        TfrmMsgDBError *formulario = TfrmMsgDBError::Instancia();
        if (!formulario) {
            proprio = std::make_unique<TfrmMsgDBError>(this);
            formulario = proprio.get();
        }
        formulario->TrataExcecao(this, e, kErroGravar);
    }
}

// ---------------------------------------------------------------- the save

bool TfrmPedCompra::SalvaPedido()
{
    TdmPedCompra &d = *dm_;
    Query &p = *d.Pedido;
    if (!EmEdicao || !p.Active() || (p.IsEmpty() && !p.Editing()))
        return true;
    for (Query *q : {d.Item, d.Condicoes, d.qr_DescPed})
        if (q->Active() && q->Editing())
            q->Post();

    const QString estado = texto(p, "FLGEST");
    const bool grava = estado != u"E"_s && estado != u"2"_s;
    const QString mensagens = grava ? validaPedido() : QString();
    if (estado != u"C"_s) {
        if (LimiteFilialExcedido() || !ValidaLimitesUsuario()) {
            ui->btOk->setEnabled(true);
            return false;
        }
    }
    if (!mensagens.isEmpty()) {
        ExibeMensagem(mensagens.mid(2), pedcompra::kAviso, TipoMensagem::Aviso);
        ui->btOk->setEnabled(true);
        return false;
    }

    VerificaProdutosFornecedor(d, this);

    if (grava && !gravaPedido()) {
        ui->btOk->setEnabled(true);
        return false;
    }

    ui->pcPedido->setCurrentIndex(0);
    if (ImprimeAoSalvar)
        ImprimePedido();
    DefineCoresCabecalho(true);
    HabilitaEdicao(false);
    ui->imgCadeadoAberto->hide();
    ui->imgCadeadoFechado->hide();
    return true;
}

// The messages of the checks, each preceded by "\n\r", in the order the user reads them.
QString TfrmPedCompra::validaPedido()
{
    TdmPedCompra &d = *dm_;
    Query &p = *d.Pedido;
    QString m;
    const auto diz = [&m](const QString &texto) { m += u"\n\r"_s + texto; };

    // 1. the supplier
    const QString filfor = texto(p, "FILFOR").trimmed();
    const QString codfor = texto(p, "CODFOR").trimmed();
    if (filfor.isEmpty() || codfor.isEmpty()) {
        diz(u"Informe o fornecedor!"_s);
    } else {
        const QString codigo = PreencheEsquerda(codfor, u' ', 6);
        bool existe = true;
        if (frmAchaPar) {
            existe = frmAchaPar->ExisteFornecedor(filfor, codigo);
        } else {
            d.AbreFornecedor(filfor, codigo);
            existe = !d.Fornecedor->IsEmpty();
        }
        if (!existe)
            diz(u"Fornecedor não existe!"_s);
    }
    // 2. the currency
    if (ui->DBCODMOE->currentIndex() < 0)
        diz(u"Informe a moeda!"_s);
    // 3. the delivery forecast
    if (ExigeDataEntrega && nulo(p, "DATENT"))
        diz(u"Deve ser Informado a Previsão de Entrega!"_s);
    // 4. the instalments
    Query &parcelas = *d.Condicoes;
    const bool temParcelas = parcelas.Active() && !parcelas.IsEmpty();
    if (ExigeParcelamento && !temParcelas)
        diz(u"Deve ser informado o Parcelamento na guia \"Condições\"!"_s);
    // 5. the payment condition of a supplier taking electronic orders
    d.AbreFornecedor(texto(p, "FILFOR"), texto(p, "CODFOR"));
    const Query &f = *d.Fornecedor;
    if (!f.IsEmpty() && texto(f, "PEDELE") == u"T"_s && ui->ED_CONVEN->isVisibleTo(this)
        && ui->ED_CONVEN->text().trimmed().isEmpty())
        diz(u"Condição de Pagamento deve ser informada para Fornecedores que utilizam pedido eletrônico!"_s);
    // 6. a deactivated address
    const Query &enderecos = *d.qrEnd;
    if (enderecos.Active() && !enderecos.IsEmpty() && numero(enderecos, "SIGNAT") < 0)
        diz(u"Não é possível registrar um pedido de compra com o endereço desativado."_s);
    // 7. the dates
    if (nulo(p, "DATPED"))
        diz(u"Informe a data do pedido!"_s);
    else if (!nulo(p, "DATENT")
             && p.FieldByName(u"DATENT"_s).AsDateTime().date() < p.FieldByName(u"DATPED"_s).AsDateTime().date())
        diz(u"Data de entrega deve ser maior que a do pedido!"_s);
    // 8. the items
    Query &itens = *d.Item;
    if (!itens.Active() || itens.IsEmpty()) {
        diz(u"Inclua no mínimo um item de pedido!"_s);
    } else {
        Percorre percorre(itens, true);
        for (itens.First(); !itens.Eof(); itens.Next()) {
            const QString n = QString::number(itens.FieldByName(u"ORDITE"_s).AsInteger());
            if (texto(itens, "CODBUS").trimmed().isEmpty())
                diz(u"Não foi informado o código de busca para o item nº "_s + n + u'!');
            if (!texto(itens, "OLD_FILMAT").trimmed().isEmpty()
                && (texto(itens, "FILMAT") != texto(itens, "OLD_FILMAT")
                    || texto(itens, "CODMAT") != texto(itens, "OLD_CODMAT")
                    || texto(itens, "CODCOR") != texto(itens, "OLD_CODCOR")
                    || texto(itens, "CODTAM") != texto(itens, "OLD_CODTAM")))
                diz(u"Não é permitido alterar a referência do produto para o item nº "_s + n + u'!');
            if (nulo(itens, "QTDPED") || numero(itens, "QTDPED") <= 0)
                diz(u"Informe a quantidade para o item nº "_s + n + u'!');
            if (nulo(itens, "VLRITE") || numero(itens, "VLRITE") <= 0)
                diz(u"Informe o valor para o item nº "_s + n + u'!');
            const double qtdped = numero(itens, "QTDPED");
            if (texto(itens, "DECIMA") != u"T"_s && qtdped != std::trunc(qtdped))
                diz(u"Quantidade não pode ter decimais no item nº "_s + n + u'!');
            if (texto(itens, "DESMAT").trimmed().isEmpty())
                diz(u"Produto não foi encontrado no item nº"_s + n + u'!');
            if (nulo(itens, "ICMITE"))
                diz(u"% ICMS não foi Informado no item nº"_s + n + u'!');
            if (nulo(itens, "IPIITE"))
                diz(u"IPI não foi Informado no item nº"_s + n + u'!');
            const QString filent = texto(itens, "FILENT").trimmed();
            if (filent.isEmpty() || filent == u"0"_s)
                diz(u"Filial de Entrega não informado no item nº "_s + n + u'!');
        }
    }
    // 9. and 10. the instalments' dates and total
    if (temParcelas && !DataCrescente())
        diz(u"As datas de vencimento no parcelamento do "_s + u"pedido não estão em ordem crescente!"_s);
    if (parcelas.Active())
        RenumeraLinhas(1);
    if (temParcelas) {
        const QString soma = FormatFloat(u"#,##0.00"_s, TotalParcelas);
        const QString liquido = FormatFloat(u"#,##0.00"_s, numero(p, "VLRLIQ"));
        if (soma != liquido)
            diz(u"O total do parcelamento da compra ("_s + soma + u") é diferente do valor líquido ("_s + liquido
                + u")!"_s);
    }
    // a discount (negative) larger than the order's value, then the net value without freight
    const double descon = numero(p, "DESCON");
    if (descon < 0 && centavos(-descon) > centavos(numero(p, "VLRTOT")))
        diz(u"O valor de desconto é maior que o valor do pedido!"_s);
    if (centavos(descon + numero(p, "VLRTOT") + numero(p, "OUTTAX") - numero(p, "VLRBON")) < 0)
        diz(u"O valor de total líquido é menor que zero!"_s);
    // 12. the order's discount lines
    Query &descontos = *d.qr_DescPed;
    if (descontos.Active() && !descontos.IsEmpty()) {
        Percorre percorre(descontos, false);
        for (descontos.First(); !descontos.Eof(); descontos.Next()) {
            if (nulo(descontos, "TIPDES"))
                diz(u"Informe o tipo do desconto!"_s);
            if (nulo(descontos, "DESCON"))
                diz(u"Informe o valor do desconto!"_s);
        }
    }
    return m;
}

// The header's values the save sets before writing it.
void TfrmPedCompra::preparaCabecalhoGravacao()
{
    TdmPedCompra &d = *dm_;
    Query &p = *d.Pedido;
    if (!p.Editing())
        p.Edit();
    p.FieldByName(u"ATU_EM"_s).SetValue(DataHoraServidor());
    // the supplier's addresses: the header takes the first one when it names none
    d.AbreEnderecos(texto(p, "FILFOR"), texto(p, "CODFOR"));
    Query &e = *d.qrEnd;
    if (e.IsEmpty()) {
        ui->luEnd->setEnabled(false);
    } else {
        e.First();
        if (texto(p, "FILEND").trimmed().isEmpty())
            p.FieldByName(u"FILEND"_s).SetValue(e.FieldByName(u"CODFIL"_s).Value());
        if (p.FieldByName(u"NUMEND"_s).AsInteger() == 0)
            p.FieldByName(u"NUMEND"_s).SetValue(e.FieldByName(u"NUMEND"_s).Value());
        if (e.RecordCount() > 1)
            e.Locate(u"NUMEND"_s, p.FieldByName(u"NUMEND"_s).Value());
    }
    d.AbreFornecedor(texto(p, "FILFOR"), texto(p, "CODFOR"));
    const QStringList condicoes{u"P"_s, u"V"_s, u"N"_s};
    if (const int i = ui->cbCondicao->currentIndex(); i >= 0 && i < condicoes.size())
        pedcompra::PoeValor(p.FieldByName(u"CODCON"_s), condicoes.at(i));
    if (texto(p, "FILUSU").trimmed().isEmpty()) {
        p.FieldByName(u"FILUSU"_s).SetValue(UsuarioFilial);
        p.FieldByName(u"CODUSU"_s).SetValue(UsuarioCodigo);
    }
    AtualizaSIGNAT(true, p.FieldByName(u"SIGNAT"_s));
    acoes_->AtualizaTotaisPedido();
    if (!p.Editing())
        p.Edit();
}

// The writing of the order in one unit of work; false when another station saved the order or
// deleted one of its rows since it was read (told here). Any other error is passed on. Either
// way nothing stays written and every change is still pending for another try.
bool TfrmPedCompra::gravaPedido()
{
    TdmPedCompra &d = *dm_;
    Connection &c = d.Conexao();
    Query &p = *d.Pedido;
    Query &itens = *d.Item;
    Query &descontos = *d.quDescon;
    Query &parcelas = *d.Condicoes;
    const Filtro filtroItens = filtroDe(itens);
    const Filtro filtroDescontos = filtroDe(descontos);
    const Filtro filtroParcelas = filtroDe(parcelas);
    const auto restauraTudo = [&] {
        restaura(itens, filtroItens);
        restaura(descontos, filtroDescontos);
        restaura(parcelas, filtroParcelas);
        if (p.Active() && !p.Editing())
            p.Edit();
        ProtegeCamposItem(true);
    };

    WaitCursor espera;
    const SemTratadorAtualizacao semTratador{&p, &itens, &descontos, d.qr_DescPed, &parcelas};
    const QString codfil = texto(p, "CODFIL");
    const QString numped = TdmPedCompra::NumeroPedido(texto(p, "NUMPED"));
    try {
        UnitOfWork unidade(c);
        c.ExecuteDirect(u"SET CONSTRAINTS fk_dxi_ipe DEFERRED"_s);

        preparaCabecalhoGravacao();
        const QString filfor = texto(*d.Fornecedor, "FILPAR");
        const QString codfor = texto(*d.Fornecedor, "CODPAR");
        p.Post();
        c.ApplyUpdates({&p});

        // the items numbered in grid order, every one
        itens.SetFiltered(false);
        ProtegeCamposItem(false);
        RenumeraLinhas(0);
        if (itens.Editing())
            itens.Post();
        ProtegeCamposItem(true);

        std::vector<ItemAlterado> alterados;
        for (itens.First(); !itens.Eof(); itens.Next()) {
            const UpdateStatus s = itens.RowUpdateStatus();
            if (s != UpdateStatus::Modified && s != UpdateStatus::Inserted)
                continue;
            ItemAlterado a;
            a.codfil = texto(itens, "CODFIL");
            a.sequen = texto(itens, "SEQUEN");
            a.filmat = texto(itens, "FILMAT");
            a.codmat = texto(itens, "CODMAT");
            a.codcor = itens.FieldByName(u"CODCOR"_s).AsInteger();
            a.codtam = itens.FieldByName(u"CODTAM"_s).AsInteger();
            a.descontos = texto(itens, "TRODES") == u"T"_s;
            a.impostos = comoTexto(itens.FieldByName(u"IPIITE"_s)) != comoTexto(itens.FieldByName(u"ORGIPI"_s))
                         || comoTexto(itens.FieldByName(u"ICMITE"_s)) != comoTexto(itens.FieldByName(u"ORGICM"_s));
            a.ipi = itens.FieldByName(u"IPIITE"_s).Value();
            a.icm = itens.FieldByName(u"ICMITE"_s).Value();
            a.basicm = itens.FieldByName(u"BASICM"_s).Value();
            a.vlrite = itens.FieldByName(u"VLRITE"_s).Value();
            alterados.push_back(a);
        }
        const QList<int> retirados = itensRetirados(itens);
        c.ApplyUpdates({&itens});
        liberaEncomendas(c, codfil, numped, retirados);
        for (const ItemAlterado &a : alterados) {
            if (a.descontos)
                salvaDescontos(c, descontos, a, filfor, codfor);
            if (a.impostos)
                salvaIPIICM(c, a, filfor, codfor);
        }

        // the state the database keeps for the order once its items are written
        executa(c, u"UPDATE TT_PED SET FLGEST = 'Y' WHERE CODFIL = :CODFIL AND NUMPED = :NUMPED"_s,
                {{u"CODFIL"_s, codfil}, {u"NUMPED"_s, numped}});

        descontos.SetFiltered(false);
        c.ApplyUpdates({&descontos});
        c.ApplyUpdates({d.qr_DescPed});
        if (parcelas.Active()) {
            RenumeraLinhas(1);
            c.ApplyUpdates({&parcelas});
        }

        if (texto(p, "ATUPED") == u"T"_s) {
            Query q(&c);
            q.SQL().SetText(u"SELECT updgraipe(CAST(:CODFIL AS TEXT), CAST(:NUMPED AS TEXT), CAST(:NUMITE AS NUMERIC))"_s);
            for (itens.First(); !itens.Eof(); itens.Next()) {
                if (texto(itens, "CODFIL").isEmpty() || texto(itens, "NUMPED").isEmpty() || nulo(itens, "NUMITE"))
                    continue;
                q.Close();
                q.ParamByName(u"CODFIL"_s).SetValue(texto(itens, "CODFIL"));
                q.ParamByName(u"NUMPED"_s).SetValue(texto(itens, "NUMPED"));
                q.ParamByName(u"NUMITE"_s).SetValue(itens.FieldByName(u"NUMITE"_s).AsInteger());
                q.Open();
            }
        }
        if (!ExigeAutorizacaoPedido())
            VinculaEncomendasItensPedido(itens);

        c.ExecuteDirect(u"SET CONSTRAINTS fk_dxi_ipe IMMEDIATE"_s);
        unidade.Commit();
    } catch (const EDatabaseError &e) {
        restauraTudo();
        if (linhaPerdida(e)) {
            ExibeMensagem(kPedidoAlteradoOutraEstacao, pedcompra::kAviso, TipoMensagem::Aviso);
            return false;
        }
        throw;
    } catch (...) {
        restauraTudo();
        throw;
    }

    restaura(itens, filtroItens);
    restaura(parcelas, filtroParcelas);
    // the item discounts read again, unfiltered, the header with the state the database holds
    d.AbreDescontosItens(codfil, numped);
    d.AbrePedido(codfil, numped);
    for (const char *campo : {"QTDTOT", "VLRTOT", "OUTTAX", "VLRBON", "VLRLIQ"})
        FormataCampoNumerico(p.FindField(QString::fromLatin1(campo)), 10, 2, false, 0);
    FormataCampoNumerico(p.FindField(u"DESCON"_s), 10, 2, true, 0);
    FormataCampoNumerico(p.FindField(u"DESESP"_s), 5, 2, true, 0);
    FormataCampoNumerico(p.FindField(u"VLRFRE"_s), 12, 2, false, 0);
    return true;
}
