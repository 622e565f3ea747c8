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
#include "foundation/ljuescritaconjunto.h"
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
#include "purchasing/ljdcdped_sql.h"
#include "purchasing/ljfcdped_comum.h"
#include "purchasing/ljfprodxfor.h"
#include "shell/ljfprinc_sessao.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QLabel>
#include <QLineEdit>
#include <QList>
#include <QPlainTextEdit>
#include <QScopeGuard>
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

// A value in a JSON array of rows: its text as a statement binds it, or null.
QJsonValue valorJson(const QVariant &v)
{
    const std::optional<QString> t = EscritaEmConjunto::Texto(v);
    return t ? QJsonValue(*t) : QJsonValue();
}
QString textoJson(const QJsonArray &linhas) { return QString::fromUtf8(QJsonDocument(linhas).toJson(QJsonDocument::Compact)); }

// A row another station removed (or renumbered) since it was read: a change or removal of the
// save did not find it by its key as read.
struct LinhaPerdida {};

// Walks every cached row of a dataset, the deleted ones too and whatever its filter; the
// cursor, the filter and the rows shown put back at the end.
class TodasAsLinhas {
public:
    explicit TodasAsLinhas(Query &q) : q_(q), filtrado_(q.Filtered()), linha_(q.RecNo())
    {
        q_.DisableControls();
        q_.SetFiltered(false);
        q_.SetUpdateRecordTypes(false, true, true, true);
    }
    ~TodasAsLinhas()
    {
        q_.SetUpdateRecordTypes(true, true, true, false);
        q_.SetFiltered(filtrado_);
        if (linha_ > 0 && linha_ <= q_.RecordCount())
            q_.SetRecNo(linha_);
        q_.EnableControls();
    }
    Q_DISABLE_COPY_MOVE(TodasAsLinhas)

private:
    Query &q_;
    bool filtrado_;
    int linha_;
};

// Whether a changed row's key differs from the key it was read with.
bool chaveMudou(const Query &q, const QStringList &chave)
{
    for (const QString &c : chave) {
        const Field &f = q.FieldByName(c);
        if (EscritaEmConjunto::Texto(f.Value()) != EscritaEmConjunto::Texto(f.OldValue()))
            return true;
    }
    return false;
}

// Writes a dataset's cached changes, each kind in one statement: the removals (with the rows
// whose key changed, which leave as read and come back as new rows, so that no row meets a
// key another still holds), the changes, the new rows. A change or removal that does not
// find its row as read raises LinhaPerdida.
void gravaEmConjunto(Query &q, const EscritaEmConjunto::Tabela &tabela)
{
    if (!q.Active() || !q.UpdatesPending())
        return;
    EscritaEmConjunto apagadas(&q, tabela, EscritaEmConjunto::Apaga);
    EscritaEmConjunto alteradas(&q, tabela, EscritaEmConjunto::Altera);
    EscritaEmConjunto novas(&q, tabela, EscritaEmConjunto::Insere);
    {
        const TodasAsLinhas todas(q);
        for (q.First(); !q.Eof(); q.Next()) {
            switch (q.RowUpdateStatus()) {
            case UpdateStatus::Deleted:
                apagadas.Acrescenta();
                break;
            case UpdateStatus::Inserted:
                novas.Acrescenta();
                break;
            case UpdateStatus::Modified:
                if (chaveMudou(q, tabela.chaveAltera)) {
                    apagadas.Acrescenta();
                    novas.Acrescenta();
                } else {
                    alteradas.Acrescenta();
                }
                break;
            case UpdateStatus::Unmodified:
                break;
            }
        }
    }
    for (EscritaEmConjunto *e : {&apagadas, &alteradas, &novas})
        if (!e->Grava())
            throw LinhaPerdida();
}

// The product-supplier discounts of the changed items whose discounts were changed: each
// grade item's discounts with the supplier replaced by the discount lines of the order's last
// item of it (those of earlier items would be replaced by it), in one removal and one insert.
void salvaDescontos(Connection &c, Query &descontos, const std::vector<ItemAlterado> &alterados, const QString &filfor,
                    const QString &codfor)
{
    QHash<QString, const ItemAlterado *> ultimo;   // grade item in its branch -> its last changed item
    QStringList ordem;
    for (const ItemAlterado &a : alterados) {
        if (!a.descontos)
            continue;
        const QString chave = QStringList{a.codfil, a.filmat, a.codmat, QString::number(a.codcor), QString::number(a.codtam)}
                                  .join(u'|');
        if (!ultimo.contains(chave))
            ordem << chave;
        ultimo.insert(chave, &a);
    }
    if (ordem.isEmpty())
        return;
    // the discount lines of each item, read once
    QHash<QString, QList<QJsonObject>> linhasDoItem;   // CODFIL|SEQIPE -> its lines
    {
        Percorre percorre(descontos, true);
        for (descontos.First(); !descontos.Eof(); descontos.Next())
            linhasDoItem[texto(descontos, "CODFIL") + u'|' + texto(descontos, "SEQIPE")]
                << QJsonObject{{u"numdes"_s, valorJson(descontos.FieldByName(u"NUMDES"_s).Value())},
                               {u"descon"_s, valorJson(descontos.FieldByName(u"DESCON"_s).Value())},
                               {u"tipdes"_s, valorJson(descontos.FieldByName(u"TIPDES"_s).Value())}};
    }
    QJsonArray itens, linhas;
    for (const QString &chave : ordem) {
        const ItemAlterado &a = *ultimo.value(chave);
        const QJsonObject item{{u"codfil"_s, a.codfil}, {u"filmat"_s, a.filmat}, {u"codmat"_s, a.codmat},
                               {u"codcor"_s, a.codcor}, {u"codtam"_s, a.codtam}};
        itens.append(item);
        for (QJsonObject linha : linhasDoItem.value(a.codfil + u'|' + a.sequen)) {
            for (auto it = item.begin(); it != item.end(); ++it)
                linha.insert(it.key(), it.value());
            linha.insert(u"l"_s, int(linhas.size()) + 1);
            linhas.append(linha);
        }
    }
    executa(c, pedcompra_sql::ApagaDescontosGrade,
            {{u"ITENS"_s, textoJson(itens)}, {u"FILFOR"_s, filfor}, {u"CODFOR"_s, codfor}});
    if (!linhas.isEmpty())
        executa(c, pedcompra_sql::InsereDescontosGrade,
                {{u"LINHAS"_s, textoJson(linhas)}, {u"FILFOR"_s, filfor}, {u"CODFOR"_s, codfor}});
}

// The IPI and ICMS percentages of the changed items whose taxes differ from those read, and
// their ICMS base as a percentage of their value, written into the supplier's relation with
// each grade item once: the values of the order's last item of it.
void salvaIPIICM(Connection &c, const std::vector<ItemAlterado> &alterados, const QString &filfor, const QString &codfor)
{
    QHash<QString, QJsonObject> porItem;
    QStringList ordem;
    for (const ItemAlterado &a : alterados) {
        if (!a.impostos)
            continue;
        const double vlrite = a.vlrite.toDouble();
        const QVariant basicm = vlrite != 0 && !a.basicm.isNull() ? QVariant(a.basicm.toDouble() * 100.0 / vlrite) : QVariant();
        const QString chave = QStringList{a.filmat, a.codmat, QString::number(a.codcor), QString::number(a.codtam)}.join(u'|');
        if (!porItem.contains(chave))
            ordem << chave;
        porItem.insert(chave, QJsonObject{{u"filmat"_s, a.filmat},
                                          {u"codmat"_s, a.codmat},
                                          {u"codcor"_s, a.codcor},
                                          {u"codtam"_s, a.codtam},
                                          {u"peripi"_s, valorJson(a.ipi.isNull() ? QVariant(0) : a.ipi)},
                                          {u"pericm"_s, valorJson(a.icm)},
                                          {u"basicm"_s, valorJson(basicm)}});
    }
    if (ordem.isEmpty())
        return;
    QJsonArray linhas;
    for (const QString &chave : ordem)
        linhas.append(porItem.value(chave));
    executa(c, pedcompra_sql::ImpostosFornecedor,
            {{u"LINHAS"_s, textoJson(linhas)}, {u"FILFOR"_s, filfor}, {u"CODFOR"_s, codfor}});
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
    executa(c, pedcompra_sql::LiberaEncomendas,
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

    const bool ligouProdutos = VerificaProdutosFornecedor(d, this) > 0;

    if (grava && !gravaPedido(ligouProdutos)) {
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
    // 5. the payment condition of a supplier taking electronic orders (the supplier as read when
    // it was chosen or the order loaded, read again only when it is not the order's)
    if (!fornecedorDoPedido())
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

// Whether the supplier's dataset holds the order's supplier.
bool TfrmPedCompra::fornecedorDoPedido() const
{
    const Query &p = *dm_->Pedido;
    const Query &f = *dm_->Fornecedor;
    return f.Active() && !f.IsEmpty() && texto(f, "FILPAR") == texto(p, "FILFOR") && texto(f, "CODPAR") == texto(p, "CODFOR");
}

// The header's values the save sets before writing it. The supplier read by the checks is
// read again only when products were linked to it since, or when it is not the order's.
void TfrmPedCompra::preparaCabecalhoGravacao(bool releFornecedor)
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
    if (releFornecedor || !fornecedorDoPedido())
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
bool TfrmPedCompra::gravaPedido(bool releFornecedor)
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
    // the walks over the items move no detail panel
    itens.DisableControls();
    const auto religaControles = qScopeGuard([this, &itens] {
        itens.EnableControls();
        try {
            itemLinhaMudou();
        } catch (const std::exception &) {
            // the panel shows the row at the next move; nothing may leave a scope guard
        }
    });
    try {
        UnitOfWork unidade(c);
        c.ExecuteDirect(u"SET CONSTRAINTS fk_dxi_ipe DEFERRED"_s);

        preparaCabecalhoGravacao(releFornecedor);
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
        // the stored items locked in the order of their key, then each kind of change in one
        // statement
        executa(c, pedcompra_sql::TravaItens, {{u"CODFIL"_s, codfil}, {u"NUMPED"_s, numped}});
        gravaEmConjunto(itens, pedcompra_sql::ItemConjunto);
        liberaEncomendas(c, codfil, numped, retirados);
        salvaDescontos(c, descontos, alterados, filfor, codfor);
        salvaIPIICM(c, alterados, filfor, codfor);

        // the state the database keeps for the order once its items are written
        executa(c, pedcompra_sql::EstadoGravado, {{u"CODFIL"_s, codfil}, {u"NUMPED"_s, numped}});

        descontos.SetFiltered(false);
        gravaEmConjunto(descontos, pedcompra_sql::DesconConjunto);
        gravaEmConjunto(*d.qr_DescPed, pedcompra_sql::DescPedConjunto);
        if (parcelas.Active()) {
            RenumeraLinhas(1);
            gravaEmConjunto(parcelas, pedcompra_sql::CondicoesConjunto);
        }

        if (texto(p, "ATUPED") == u"T"_s) {
            // each item the cost origin of its grade item, in the items' order
            QJsonArray origens;
            for (itens.First(); !itens.Eof(); itens.Next()) {
                if (texto(itens, "CODFIL").isEmpty() || texto(itens, "NUMPED").isEmpty() || nulo(itens, "NUMITE"))
                    continue;
                origens.append(QJsonObject{{u"l"_s, int(origens.size()) + 1},
                                           {u"codfil"_s, texto(itens, "CODFIL")},
                                           {u"numped"_s, texto(itens, "NUMPED")},
                                           {u"numite"_s, itens.FieldByName(u"NUMITE"_s).AsInteger()}});
            }
            if (!origens.isEmpty()) {
                Query q(&c);
                q.SQL().SetText(pedcompra_sql::AtualizaGradePeloItem);
                q.ParamByName(u"ITENS"_s).SetAsString(textoJson(origens));
                q.Open();
            }
        }
        if (!ExigeAutorizacaoPedido())
            VinculaEncomendasItensPedido(itens);

        c.ExecuteDirect(u"SET CONSTRAINTS fk_dxi_ipe IMMEDIATE"_s);
        unidade.Commit();
    } catch (const LinhaPerdida &) {
        restauraTudo();
        ExibeMensagem(kPedidoAlteradoOutraEstacao, pedcompra::kAviso, TipoMensagem::Aviso);
        return false;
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

    // the rows written in sets are the datasets' rows from now on (the header, applied through
    // its update object, was settled by the commit)
    for (Query *q : {&itens, &descontos, d.qr_DescPed, &parcelas})
        if (q->Active())
            q->CommitUpdates();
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
