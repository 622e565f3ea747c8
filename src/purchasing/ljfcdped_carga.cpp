// Loading an order into the purchase order screen, its state display, choosing its supplier,
// cancelling and reactivating it, and the line bookkeeping of items, instalments and order
// discounts.
#include "purchasing/ljfcdped.h"
#include "ui_ljfcdped.h"

#include "foundation/ljufnger_codigos.h"
#include "foundation/ljufnger_dialeto.h"
#include "foundation/ljufnger_formularios.h"
#include "foundation/ljufnger_geral.h"
#include "foundation/ljufnger_mensagem.h"
#include "foundation/ljufnger_texto.h"
#include "lookups/ljlocalizadores.h"
#include "platform/answerer.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/exception.h"
#include "platform/sysutils.h"
#include "platform/widgets/dbcontrols.h"
#include "platform/widgets/dbgrid.h"
#include "platform/widgets/imagelist.h"
#include "purchasing/ljfcdped_comum.h"
#include "purchasing/ljudescped.h"
#include "shell/ljddomin.h"
#include "shell/ljfprinc_sessao.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDateTime>
#include <QLabel>
#include <QLineEdit>
#include <QList>
#include <QPair>
#include <QPushButton>
#include <QSignalBlocker>
#include <QString>
#include <QStringList>
#include <QTime>
#include <QToolButton>
#include <QVariant>
#include <QWidget>
#include <cmath>
#include <functional>

using namespace Qt::StringLiterals;

namespace {

// Right-aligned in six characters, the form DBCODFORExit gives a typed code: "0" becomes five
// blanks and a zero, so that a plain comparison recognises it.
const QString kCodigoFilial = u"     0"_s;   // a branch's own partner code

// The state display of an order, by its state.
struct EstadoPedido {
    // The two states with no caption, "E" and "2", also disable the button, so mostraEstado leaves
    // its text alone. btCancelaClick reads the texts without a null check, which holds because it
    // looks up just "A" and "C", and both rows must keep them.
    const char *flgest;
    int figura;
    const char *botao;        // the caption of "&Cancela"
    const char *dicaBotao;
    bool botaoHabilitado;     // "&Cancela" and "Có&pia" stay usable
    const char *dica;         // the state picture's hint
    bool editavel;
};
// "C" counts as editable here, yet aplicaEdicaoPedido closes its items and supplier separately.
// "0" repeats the row of "A" because mostraEstado turns such an order into "A" as soon as it is
// shown.
const EstadoPedido kEstados[] = {
    {"A", 24, "&Cancela", "Cancela o pedido. Via teclado use F6", true, "Este pedido está ativo.", true},
    {"C", 9, "&Ativa", "Ativa o pedido. Via teclado use F6", true, "Este pedido foi cancelado.", true},
    {"E", 50, nullptr, nullptr, false, "Este pedido já foi entregue.", false},
    {"2", 29, nullptr, nullptr, false, "Este pedido foi autorizado.", false},
    {"0", 24, "&Cancela", "Cancela o pedido. Via teclado use F6", true, "Este pedido está ativo.", true},
};

// Null for a state outside the table. mostraEstado then leaves the picture and buttons as they are
// and reports the order as editable.
const EstadoPedido *estado(const QString &flgest)
{
    for (const EstadoPedido &e : kEstados)
        if (flgest == QLatin1String(e.flgest))
            return &e;
    return nullptr;
}

// Keeps the header's own display quiet while the load writes it, and shows it once at the end.
class Mostrando {
public:
    // The earlier value is restored rather than false, so one of these opened inside another does
    // not end the outer one's quiet too early.
    explicit Mostrando(bool &flag) : flag_(flag), antes_(flag) { flag_ = true; }
    ~Mostrando() { flag_ = antes_; }

private:
    bool &flag_;
    bool antes_;
};

// The query's cursor back on its row, its grids quiet meanwhile.
class MesmaLinha {
public:
    // The row is remembered by its number and not by its key, so the walk inside must not delete,
    // insert or reorder rows, or the cursor ends on another one.
    explicit MesmaLinha(Query &q) : q_(q), linha_(q.RecNo()) { q_.DisableControls(); }
    ~MesmaLinha()
    {
        // A destructor may run while an exception is already on its way, and a second one leaving
        // it would end the program. Failing to return to the row is therefore swallowed, and
        // EnableControls stands outside the try so that the grids wake up in either case.
        try {
            if (linha_ > 0 && linha_ <= q_.RecordCount())
                q_.SetRecNo(linha_);
        } catch (...) {
        }
        q_.EnableControls();
    }

private:
    Query &q_;
    int linha_;
};

// A row still being entered counts too: a new order's header is appended by carregaPedido and may
// be in edit without having been posted.
bool temLinha(const Query &q) { return q.Active() && (!q.IsEmpty() || q.Editing()); }
QString texto(const Query &q, const char *campo) { return q.FieldByName(QString::fromLatin1(campo)).AsString(); }

} // namespace

// ---------------------------------------------------------------- loading

void TfrmPedCompra::CarregaPedido(bool novo)
{
    Acao acao(*this);
    try {
        // A load is skipped while an order is open or the number is blank. The footer has its own
        // try below because it must follow a refused or failed load as well, and its own error
        // must be told without hiding the first.
        if (!EmEdicao && !ui->EditCodigo->text().trimmed().isEmpty())
            carregaPedido(novo);
    } catch (const std::exception &e) {
        tratarErro(e);
    }
    // in every case
    try {
        acoes_->CalculaFooter();
    } catch (const std::exception &e) {
        tratarErro(e);
    }
}

void TfrmPedCompra::carregaPedido(bool novo)
{
    TdmPedCompra &d = *dm_;
    Query &p = *d.Pedido;
    // Lives until the function returns, the early return of a missing order included, so the flag
    // cannot stay set.
    Mostrando mostrando(mostrandoCabecalho_);

    // 1.
    const QString numero = numeroChave();
    {
        // The number is written back in its normalised form; with the signals blocked, this does
        // not look like the user typing in the box.
        const QSignalBlocker bloqueio(ui->EditCodigo);
        ui->EditCodigo->setText(numero);
    }
    const ConfiguracaoPedido configuracao = d.LeConfiguracao();
    EstadoEdicao = u"E"_s;
    const QString codfil = filialChave();
    d.AbrePedido(codfil, numero);

    if (novo) {
        // 2. a new header
        EstadoEdicao = u"I"_s;
        p.Append();
        p.FieldByName(u"CODFIL"_s).SetValue(codfil);
        p.FieldByName(u"NUMPED"_s).SetValue(numero);
        p.FieldByName(u"FLGEST"_s).SetValue(u"A"_s);
        p.FieldByName(u"DATPED"_s).SetValue(DataHoraServidor());
        p.FieldByName(u"CODMOE"_s).SetValue(0);
        p.FieldByName(u"VENENT"_s).SetValue(u"F"_s);
        p.FieldByName(u"ATUPED"_s).SetValue(configuracao.atuped);
        p.FieldByName(u"SIGNAT"_s).SetValue(2);
        // The supplier query may not have been opened yet, hence the Active test. This is
        // provisional: step 5 sets the panel again once the supplier of the new header has been
        // opened.
        const Query &f = *d.Fornecedor;
        AjustaPainelCondicao(f.Active() && !f.IsEmpty() && texto(f, "PEDELE") == u"T"_s);
        ui->imgCadeadoAberto->hide();
        ui->imgCadeadoFechado->hide();
        ui->ckTransmitido->setChecked(false);
    } else {
        // 3. a stored order; one to a branch of the same company is none of this screen's
        bool existe = !p.IsEmpty();
        // Both conditions are needed: the branch partner code with a FILFOR of the same company
        // hides the order, while the same code with a branch of another company loads as usual.
        // selecionaFornecedor refuses the same pair when a supplier is chosen.
        if (existe && texto(p, "CODFOR") == kCodigoFilial && MesmaEmpresa(codfil, texto(p, "FILFOR")))
            existe = false;
        if (!existe) {
            // 4. nothing of another order stays on screen
            ui->imgCadeadoAberto->hide();
            ui->imgCadeadoFechado->hide();
            d.AbrePedido(codfil, QString());
            d.AbreFornecedor(QString(), QString());
            mostraDatas();
            mostraObservacao();
            mostraCondicao();
            fechaEnderecos();
            ExibeMensagem(kPedidoNaoExiste, pedcompra::kAviso, TipoMensagem::Informacao);
            ui->EditCodigo->clear();
            ui->EditCodigo->setFocus();
            return;
        }
        d.AbreEnderecos(texto(p, "FILFOR"), texto(p, "CODFOR"));
        ui->luEnd->setEnabled(true);
        const bool transmitido = texto(p, "EXPORT") == u"T"_s;
        ui->ckTransmitido->setChecked(transmitido);
        ui->imgCadeadoFechado->setVisible(transmitido);
        ui->imgCadeadoAberto->setVisible(!transmitido);
    }

    // 5. found or new
    d.AbreTiposDocumento();
    for (const char *campo : {"QTDTOT", "VLRTOT", "OUTTAX", "VLRBON", "VLRLIQ"})
        FormataCampoNumerico(p.FindField(QString::fromLatin1(campo)), 10, 2, false, 0);
    // The order's DESCON is the discounted result less its base, so a discount is negative here
    // and the field has to take a sign, unlike the totals above.
    FormataCampoNumerico(p.FindField(u"DESCON"_s), 10, 2, true, 0);
    // a special increase is typed with its minus sign ("±")
    FormataCampoNumerico(p.FindField(u"DESESP"_s), 5, 2, true, 0);
    FormataCampoNumerico(p.FindField(u"VLRFRE"_s), 12, 2, false, 0);
    // The header stays in edit from here on; DBCODFORExit ignores the field when it is not. A new
    // header is already in edit after Append.
    if (!p.Editing())
        p.Edit();
    // Opened only now because DefineParametrosItens takes the order and supplier keys from the
    // header row, which has to exist first.
    d.AbreItens(DefineParametrosItens());
    // NUMITE carries on from MAX_NUMITE and not from the number of rows, since gaps left in it are
    // not closed: with items 1, 2 and 5 the row count of 3 would lead to numbers already used.
    // ORDITE is renumbered without gaps, so there the row count is enough.
    SequenciaItem.SetValue(p.FieldByName(u"MAX_NUMITE"_s).AsInteger());
    SequenciaOrdem.SetValue(d.Item->RecordCount());
    acoes_->ProtegeCamposItem(true);
    HabilitaEdicao(true);
    if (ui->btZoom->isChecked()) {
        ui->btZoom->setChecked(false);
        ui->pnlZoom->hide();
    }
    FormataCamposItem(*d.Item);
    d.AbreFornecedor(texto(p, "FILFOR"), texto(p, "CODFOR"));
    AjustaPainelCondicao(!d.Fornecedor->IsEmpty() && texto(*d.Fornecedor, "PEDELE") == u"T"_s);
    acoes_->CarregaPoliticasFreteFornecedor();
    d.AbreCondicoes(texto(p, "CODFIL"), numero);
    SequenciaParcela.SetValue(d.Condicoes->RecordCount());
    FormataCampoNumerico(d.Condicoes->FindField(u"VLRPAR"_s), 10, 2, false, 0);
    if (d.Condicoes->RecordCount() > 0)
        RenumeraLinhas(1);
    // Before mostraEstado, which switches both filter controls off again for a delivered or
    // authorised order.
    ui->ckFiltroFilial->setEnabled(true);
    ui->cbFiltroFilial->setEnabled(true);
    ui->ckFiltroFilial->setChecked(false);

    // 6, 7. the state; the edit colours, then those of what the state leaves read-only
    const bool editavel = mostraEstado(texto(p, "FLGEST"));
    DefineCoresCabecalho(false);
    // FLGEST is read again instead of reusing the value passed above, as mostraEstado may have
    // changed it from "0" to "A". Coming after the edit colours, this call can grey what the state
    // closes.
    aplicaEdicaoPedido(editavel, texto(p, "FLGEST") == u"C"_s);

    // 8.
    d.AbreDescontosPedido(texto(p, "CODFIL"), numero);
    d.AbreDescontosItens(texto(p, "CODFIL"), numero);
    if (Field *f = d.Item->FindField(u"QTDATE"_s))
        f->SetVisible(false);

    // 9. an order exchanged electronically keeps its supplier
    const QString pedext = texto(p, "PEDEXT").trimmed();
    // The database is asked only when PEDEXT holds something; an order without it is never locked
    // to its supplier here.
    fornecedorTravado_ = !pedext.isEmpty() && d.PedidoEletronico(texto(p, "FILFOR"), texto(p, "CODFOR"), pedext);
    // After aplicaEdicaoPedido, which enables these same two fields for an active order and would
    // undo the lock if it ran later.
    if (fornecedorTravado_) {
        ui->DBComboFILFOR->setEnabled(false);
        ui->DBCODFOR->setEnabled(false);
    }
    pintaFornecedor();

    mostraDatas();
    mostraObservacao();
    mostraCondicao();
    posicionaEndereco();
    // Last, so that the remembered header already holds what the load itself wrote, such as the
    // defaults of a new order or the "A" of a reopened one.
    lembraCabecalho();
}

// The picture, hints and "&Cancela" of the order's state; false when it may not be changed.
bool TfrmPedCompra::mostraEstado(const QString &flgest)
{
    const EstadoPedido *e = estado(flgest);
    if (!e)
        return true;
    ui->imgEstado->setPixmap(SharedImages::Picture(e->figura, 24));
    ui->imgEstado->setToolTip(QString::fromUtf8(e->dica));
    if (e->botao) {
        ui->btCancela->setText(QString::fromUtf8(e->botao));
        ui->btCancela->setToolTip(QString::fromUtf8(e->dicaBotao));
    }
    ui->btCancela->setEnabled(e->botaoHabilitado);
    ui->btCopia->setEnabled(e->botaoHabilitado);
    if (!e->editavel) {
        ui->ckFiltroFilial->setEnabled(false);
        ui->cbFiltroFilial->setEnabled(false);
    }
    // Changes the header in memory and leaves the items' own states alone. It must run before the
    // caller reads FLGEST for aplicaEdicaoPedido.
    if (flgest == u"0"_s) {
        // a rejected order is open again; the save writes it so
        Query &p = *dm_->Pedido;
        if (!p.Editing())
            p.Edit();
        p.FieldByName(u"FLGEST"_s).SetValue(u"A"_s);
        ExibeMensagem(u"Este pedido estava reprovado e foi reaberto."_s, pedcompra::kAviso, TipoMensagem::Aviso);
    }
    return e->editavel;
}

// Step 7 of the load: what may be changed in an order of that state.
void TfrmPedCompra::aplicaEdicaoPedido(bool editavel, bool cancelado)
{
    // First the general switch, then the exceptions: the lines below narrow what
    // HabilitaItens(true) has opened for a cancelled order, so the order of the calls matters.
    HabilitaItens(editavel);
    const QList<QWidget *> campos = {ui->DBDATPED, ui->DBDATENT, ui->DBCODMOE, ui->DBPEDFOR};
    for (QWidget *w : {static_cast<QWidget *>(ui->btSugestao), static_cast<QWidget *>(ui->btIncluiCondicao),
                       static_cast<QWidget *>(ui->btExcluiCondicao), static_cast<QWidget *>(ui->btSugereCondicao),
                       static_cast<QWidget *>(ui->btHistorico)})
        w->setEnabled(editavel);
    for (QWidget *w : campos)
        HabilitaCampo(w, editavel);
    // A cancelled order still takes changes of dates, currency and instalments, but not of its
    // supplier or items. For "C", editavel is true and itens is false.
    const bool itens = editavel && !cancelado;
    for (QWidget *w : {static_cast<QWidget *>(ui->DBComboFILFOR), static_cast<QWidget *>(ui->DBCODFOR),
                       static_cast<QWidget *>(ui->btBuscaFornecedor), static_cast<QWidget *>(ui->btIncluiItem),
                       static_cast<QWidget *>(ui->btExcluiItem), static_cast<QWidget *>(ui->btExcluiSelecionados),
                       static_cast<QWidget *>(ui->btInverteSelecao), static_cast<QWidget *>(ui->btMarcaTodos),
                       static_cast<QWidget *>(ui->btDesmarcaTodos)})
        w->setEnabled(itens);
    pintaFornecedor();
    if (cancelado)
        ui->DBGridItens->SetReadOnly(true);
}

// ---------------------------------------------------------------- the supplier

void TfrmPedCompra::DBCODFOREnter()
{
    // The supplier held on entering the field is the yardstick for FornecedorAlterado in
    // selecionaFornecedor; without a header row both keys are empty.
    const Query &p = *dm_->Pedido;
    FilialFornecedorAnterior = temLinha(p) ? texto(p, "FILFOR") : QString();
    CodigoFornecedorAnterior = temLinha(p) ? texto(p, "CODFOR") : QString();
}

void TfrmPedCompra::DBCODFORExit()
{
    // a field switched off while it had the focus was not left by the user
    const Query &p = *dm_->Pedido;
    if (!EmEdicao || !ui->DBCODFOR->isEnabled() || !p.Active() || !p.Editing())
        return;
    QString filial = ValorComboDominio(ui->DBComboFILFOR);
    // An empty box becomes six blanks, which is why the test below trims the code again. "12"
    // becomes four blanks and 12.
    const QString codigo = PreencheEsquerda(ui->DBCODFOR->text().trimmed(), u' ', 6);
    // a code typed with the supplier's branch left empty (a click straight into the code, the
    // branch passed by) is that of the one supplier with the code, when just one has it
    if (filial.trimmed().isEmpty() && !codigo.trimmed().isEmpty()) {
        // With no supplier or several for the code, the branch stays empty and the choice is left
        // to LocalizaFornecedor.
        const QStringList filiais = dm_->FiliaisFornecedor(codigo);
        if (filiais.size() == 1)
            filial = filiais.first();
    }
    SelecionaFornecedor(filial, codigo);
}

void TfrmPedCompra::btBuscaFornecedorClick()
{
    if (EmEdicao)
        SelecionaFornecedor(QString(), QString());
}

bool TfrmPedCompra::SelecionaFornecedor(const QString &filfor, const QString &codfor)
{
    Acao acao(*this);
    try {
        return selecionaFornecedor(filfor, codfor);
    } catch (const std::exception &e) {
        return tratarErro(e);
    }
}

bool TfrmPedCompra::selecionaFornecedor(const QString &filfor, const QString &codfor)
{
    TdmPedCompra &d = *dm_;
    Query &p = *d.Pedido;
    if (!temLinha(p))
        return false;
    // 1.
    QString filial = filfor, codigo = codfor;
    // The keys are copied into locals because the lookup replaces them with those of the supplier
    // found, which matters when both came in empty and the user picked one from the dialog.
    // Everything below uses the locals and not the parameters.
    const bool achou = LocalizaFornecedor(filial, codigo);
    // 2. a branch of this company is supplied by its own replenishment, not by an order here
    if (achou && codigo == kCodigoFilial && MesmaEmpresa(FilialTrabalho, filial)) {
        ExibeMensagem(u"Não é permitido registrar pedido de compra para uma filial."_s, pedcompra::kAviso, TipoMensagem::Erro);
        if (!p.Editing())
            p.Edit();
        p.FieldByName(u"CODFOR"_s).Clear();
        ui->DBCODFOR->setFocus();
        return false;
    }
    if (!p.Editing())
        p.Edit();
    // The supplier keys in the header are not touched; only the address is emptied, so a cancelled
    // lookup leaves FILFOR and CODFOR as they were.
    if (!achou) {
        // 8.
        fechaEnderecos();
        pedcompra::PoeValor(p.FieldByName(u"FILEND"_s), QString());
        pedcompra::PoeValor(p.FieldByName(u"NUMEND"_s), 0);
        posicionaEndereco();
        return false;
    }
    // 3.
    FornecedorAlterado = filial != FilialFornecedorAnterior || codigo != CodigoFornecedorAnterior;
    pedcompra::PoeValor(p.FieldByName(u"FILFOR"_s), filial);
    pedcompra::PoeValor(p.FieldByName(u"CODFOR"_s), codigo);
    pedcompra::PoeValor(p.FieldByName(u"TIPFOR"_s), u"F"_s);
    d.AbreFornecedor(filial, codigo);
    const Query &f = *d.Fornecedor;
    AjustaPainelCondicao(!f.IsEmpty() && texto(f, "PEDELE") == u"T"_s);
    // 4. the first address
    d.AbreEnderecos(filial, codigo);
    Query &enderecos = *d.qrEnd;
    if (enderecos.IsEmpty()) {
        ui->luEnd->setEnabled(false);
    } else {
        // The first address is written to the header before posicionaEndereco runs, so that the
        // list is placed on the keys of the new supplier and not on those of the previous one.
        enderecos.First();
        pedcompra::PoeValor(p.FieldByName(u"FILEND"_s), enderecos.FieldByName(u"CODFIL"_s).Value());
        pedcompra::PoeValor(p.FieldByName(u"NUMEND"_s), enderecos.FieldByName(u"NUMEND"_s).Value());
        ui->luEnd->setEnabled(true);
    }
    posicionaEndereco();
    // 5. what the supplier asks buyers to know
    const QString observacao = f.IsEmpty() ? QString() : ConverteRTFTexto(texto(f, "OBSFOR"));
    if (!observacao.trimmed().isEmpty() && EmEdicao)
        ExibeMensagem(observacao, pedcompra::kAviso, TipoMensagem::Informacao);
    // 6. the delivery forecast by the supplier's lead time, a day without its time
    const int prazo = f.IsEmpty() ? 0 : f.FieldByName(u"PREENT"_s).AsInteger();
    Field &entrega = p.FieldByName(u"DATENT"_s);
    const Field &criacao = p.FieldByName(u"DATPED"_s);
    // Fills an empty date only: a delivery date already there, typed or from an earlier supplier,
    // is kept. An order created on the 10th at 14:25 with PREENT 15 gets the 25th at 00:00.
    if (prazo != 0 && entrega.IsNull() && !criacao.IsNull())
        entrega.SetValue(QDateTime(criacao.AsDateTime().date().addDays(prazo), QTime(0, 0)));
    mostraDatas();
    // 7. the supplier's standing discount, the items' recalculation, the freight
    if (!f.IsEmpty() && f.FieldByName(u"DESCON"_s).AsFloat() != 0 && FornecedorAlterado)
        linhaDescontoFornecedor();
    if (FornecedorAlterado && d.Item->RecordCount() > 0
        && ExibeMensagem(u"Dados do fornecedor foram modificados.Deseja recalcular os valores e impostos dos itens?"_s,
                         pedcompra::kAtencao, TipoMensagem::Pergunta)
               == mb::IDYES)
        acoes_->RecalculaItensUF();
    // Runs for each accepted supplier, changed or not and whatever the answer above: the freight
    // in the order was worked out under policies that are loaded anew on the next line.
    acoes_->ZeraFretePedido();
    acoes_->CarregaPoliticasFreteFornecedor();
    return true;
}

// The order's discount lines replaced by the supplier's standing discount: a positive one is
// an increase, a negative one a discount.
void TfrmPedCompra::linhaDescontoFornecedor()
{
    const Query &f = *dm_->Fornecedor;
    Query &linhas = *dm_->qr_DescPed;
    const double desconto = f.FieldByName(u"DESCON"_s).AsFloat();
    const double digitavel = std::abs(desconto);
    linhas.First();
    // Delete leaves the cursor on a neighbouring row, so the loop needs no Next and ends when the
    // set is empty.
    while (!linhas.IsEmpty())
        linhas.Delete();
    linhas.Append();
    linhas.FieldByName(u"DIGITAVEL"_s).SetValue(digitavel);
    // The sign is turned round: in a discount line a positive DESCON lowers the price. A
    // supplier's -5 gives DIGITAVEL 5, DESCON 5 and "Desconto"; a supplier's 3 gives DIGITAVEL 3,
    // DESCON -3 and "Acréscimo".
    linhas.FieldByName(u"DESCON"_s).SetValue(desconto > 0 ? -digitavel : digitavel);
    linhas.FieldByName(u"TIPO"_s).SetValue(desconto > 0 ? u"Acréscimo"_s : u"Desconto"_s);
    linhas.FieldByName(u"TIPDES"_s).SetValue(f.FieldByName(u"TIPDES"_s).Value());
    linhas.Post();
    RenumeraLinhas(2);
    acoes_->CalculaDescontoPedido();
}

void TfrmPedCompra::btExcluiDescontoClick()
{
    Query &linhas = *dm_->qr_DescPed;
    if (!linhas.Active() || linhas.IsEmpty())
        return;
    linhas.Delete();
    RenumeraLinhas(2);
    // CalculaDescontoPedido returns without touching the order when the list is empty, so it can
    // serve only while a line remains; the last deletion is settled by hand below.
    if (!linhas.IsEmpty()) {
        acoes_->CalculaDescontoPedido();
        return;
    }
    // No line left: no discount, rather than the one the deleted lines gave.
    Query &p = *dm_->Pedido;
    const auto valor = [&p](const QString &campo) { return p.FieldByName(campo).AsFloat(); };
    if (!p.Editing())
        p.Edit();
    p.FieldByName(u"DESCON"_s).SetValue(0.0);
    const double vlrliq = descped::ValorLiquido(
        {valor(u"VLRTOT"_s), valor(u"OUTTAX"_s), valor(u"VLRFRE"_s), valor(u"VLRBON"_s), 0.0});
    // Written through the same text conversion as in CalculaDescontoPedido, so both ways of
    // reaching the net value store it in the same form.
    p.FieldByName(u"VLRLIQ"_s).SetAsString(descped::TextoValorLiquido(vlrliq));
}

// ---------------------------------------------------------------- cancel and reactivate

void TfrmPedCompra::btCancelaClick()
{
    Acao acao(*this);
    try {
        Query &p = *dm_->Pedido;
        if (!EmEdicao || !temLinha(p))
            return;
        Query &itens = *dm_->Item;
        const QString flgest = texto(p, "FLGEST");
        // Applies the new state to the items that satisfy the rule and returns to the row the user
        // was on. The writes go over read-only because ProtegeCamposItem may have locked these
        // columns.
        const auto muda = [&](const std::function<bool(Query &)> &regra, const QString &novo, bool zeraCancelada) {
            MesmaLinha mesma(itens);
            for (itens.First(); !itens.Eof(); itens.Next()) {
                if (!regra(itens))
                    continue;
                itens.Edit();
                itens.FieldByName(u"FLGEST"_s).SetValueOverReadOnly(novo);
                if (zeraCancelada)
                    itens.FieldByName(u"QTDCAN"_s).SetValueOverReadOnly(0);
                itens.Post();
            }
        };
        QString novo;
        // Not an exact reverse of cancelling: items cancelled from "1" or "2" come back as "A",
        // and so do those cancelled before the order was, unless SEQICO is filled. QTDCAN is
        // zeroed only on this way back.
        if (flgest == u"C"_s || flgest == u"0"_s) {
            novo = u"A"_s;
            // an item a receipt took stays cancelled
            muda([](Query &q) { return texto(q, "FLGEST") == u"C"_s && texto(q, "SEQICO").trimmed().isEmpty(); },
                 u"A"_s, true);
        } else if (flgest == u"A"_s) {
            novo = u"C"_s;
            muda([](Query &q) {
                const QString e = texto(q, "FLGEST");
                return e == u"A"_s || e == u"1"_s || e == u"2"_s;
            }, u"C"_s, false);
        } else {
            return;
        }
        if (!p.Editing())
            p.Edit();
        p.FieldByName(u"FLGEST"_s).SetValue(novo);
        // Not null, as novo is "A" or "C" here, and both have a row with button texts.
        const EstadoPedido *e = estado(novo);
        ui->imgEstado->setPixmap(SharedImages::Picture(e->figura, 24));
        ui->imgEstado->setToolTip(QString::fromUtf8(e->dica));
        ui->btCancela->setText(QString::fromUtf8(e->botao));
        ui->btCancela->setToolTip(QString::fromUtf8(e->dicaBotao));
        ui->btIncluiItem->setEnabled(novo != u"C"_s);
        ui->btExcluiItem->setEnabled(novo != u"C"_s);
    } catch (const std::exception &e) {
        tratarErro(e);
    }
}

// ---------------------------------------------------------------- lines

QString TfrmPedCompra::proximoSequen()
{
    // Costs one query per call, so CompletaLinha asks for a value only when the item's SEQUEN is
    // empty. The result is right-aligned in ten characters.
    Query q(&dm_->Conexao());
    q.SQL().SetText(SQLProximoValorSequencia(u"sqIPE"_s));
    q.Open();
    return PreencheEsquerda(q.FieldByName(u"SEQUEN"_s).AsString(), u' ', 10);
}

void TfrmPedCompra::RenumeraLinhas(int lista)
{
    switch (lista) {
    case 0: {
        // the server's time read once for the whole walk, whatever the number of items
        Query &itens = *dm_->Item;
        MesmaLinha mesma(itens);
        // Restarted so that ORDITE follows the rows as the grid shows them; CompletaLinha draws
        // the next value for each row.
        SequenciaOrdem.SetValue(0);
        QDateTime agora;
        for (itens.First(); !itens.Eof(); itens.Next())
            CompletaLinha(0, agora);
        break;
    }
    case 1: {
        Query &parcelas = *dm_->Condicoes;
        MesmaLinha mesma(parcelas);
        SequenciaParcela.SetValue(0);
        double total = 0;
        QDateTime agora;
        for (parcelas.First(); !parcelas.Eof(); parcelas.Next()) {
            CompletaLinha(1, agora);
            // Added after CompletaLinha, which has turned an empty VLRPAR into 0: instalments of
            // 100.00, empty and 50.00 give a total of 150.00.
            total += parcelas.FieldByName(u"VLRPAR"_s).AsFloat();
        }
        TotalParcelas = total;
        ui->DBGridCondicoes->SetFooterValue(u"VLRPAR"_s, FormatFloat(u"#,##0.00"_s, total));
        break;
    }
    case 2: {
        Query &descontos = *dm_->qr_DescPed;
        MesmaLinha mesma(descontos);
        int numero = 0;
        for (descontos.First(); !descontos.Eof(); descontos.Next()) {
            Field &f = descontos.FieldByName(u"NUMDES"_s);
            // The counter advances inside the test, so it moves on for rows that are skipped too.
            // With 1, 3 and 4 left after a deletion, the first row is untouched and the others are
            // rewritten as 2 and 3.
            if (pedcompra::MesmoValor(f, ++numero))
                continue;
            descontos.Edit();
            f.SetValueOverReadOnly(numero);
            descontos.Post();
        }
        break;
    }
    default:
        break;
    }
}

void TfrmPedCompra::CompletaLinha(int lista)
{
    // An invalid time makes the other overload read the server's clock itself if the line needs
    // it.
    QDateTime agora;
    CompletaLinha(lista, agora);
}

void TfrmPedCompra::CompletaLinha(int lista, QDateTime &agora)
{
    // Asks the server on first need and keeps the answer in the caller's variable. Renumbering
    // items costs one read however many there are, and instalments that all have a due date cost
    // none.
    const auto servidor = [&agora] {
        if (!agora.isValid())
            agora = DataHoraServidor();
        return agora;
    };
    const Query &p = *dm_->Pedido;
    if (lista == 0) {
        Query &item = *dm_->Item;
        if (!item.Editing())
            item.Edit();
        pedcompra::PoeValor(item.FieldByName(u"CODFIL"_s), p.FieldByName(u"CODFIL"_s).Value(), true);
        pedcompra::PoeValor(item.FieldByName(u"NUMPED"_s), p.FieldByName(u"NUMPED"_s).Value(), true);
        pedcompra::PoeValor(item.FieldByName(u"CODMOE"_s), p.FieldByName(u"CODMOE"_s).Value(), true);
        item.FieldByName(u"ATU_EM"_s).SetValueOverReadOnly(servidor());
        // ORDITE is drawn afresh at each call, while NUMITE and SEQUEN below are given once and
        // then kept: renumbering moves an item in the list without changing its identity. The item
        // is left in edit for the caller, whereas an instalment is posted here.
        pedcompra::PoeValor(item.FieldByName(u"ORDITE"_s), SequenciaOrdem.Next(), true);
        if (item.FieldByName(u"NUMITE"_s).AsInteger() == 0)
            item.FieldByName(u"NUMITE"_s).SetValueOverReadOnly(SequenciaItem.Next());
        if (pedcompra::Vazio(item.FieldByName(u"SEQUEN"_s).Value()))
            item.FieldByName(u"SEQUEN"_s).SetValueOverReadOnly(proximoSequen());
        QStringList zeros = {u"IPIITE"_s, u"BASICM"_s, u"VLRICM"_s, u"OUTICM"_s,
                             u"ISEICM"_s, u"QTDCAN"_s, u"QTDENT"_s, u"VLRVEN"_s};
        // With the ICMS mandatory an empty ICMITE stays empty, so that a rate nobody entered can
        // still be told from a typed 0.
        if (!IcmsObrigatorio)
            zeros << u"ICMITE"_s;
        for (const QString &campo : zeros)
            if (item.FieldByName(campo).IsNull())
                item.FieldByName(campo).SetValueOverReadOnly(0);
        return;
    }
    if (lista == 1) {
        // the instalment posted, and written only when something of it changes
        Query &parcela = *dm_->Condicoes;
        // Drawn before the early return below, so that an unchanged instalment still uses up its
        // number and the next row gets the right one. Two characters, right-aligned, keep " 9"
        // ahead of "10" when compared as text.
        const QString numpar = PreencheEsquerda(QString::number(SequenciaParcela.Next()), u' ', 2);
        const QList<QPair<QString, QVariant>> valores = {
            {u"CODFIL"_s, p.FieldByName(u"CODFIL"_s).Value()},
            {u"NUMPED"_s, p.FieldByName(u"NUMPED"_s).Value()},
            {u"NUMPAR"_s, numpar},
        };
        // A row already in edit counts as changed even when its keys match, because its pending
        // values still have to be posted.
        bool muda = parcela.Editing() || parcela.FieldByName(u"VLRPAR"_s).IsNull()
                    || parcela.FieldByName(u"DATVEN"_s).IsNull();
        for (const auto &[campo, valor] : valores)
            muda = muda || !pedcompra::MesmoValor(parcela.FieldByName(campo), valor);
        if (!muda)
            return;
        if (!parcela.Editing())
            parcela.Edit();
        for (const auto &[campo, valor] : valores)
            pedcompra::PoeValor(parcela.FieldByName(campo), valor, true);
        if (parcela.FieldByName(u"VLRPAR"_s).IsNull())
            parcela.FieldByName(u"VLRPAR"_s).SetValue(0);
        if (parcela.FieldByName(u"DATVEN"_s).IsNull())
            parcela.FieldByName(u"DATVEN"_s).SetValue(servidor());
        parcela.Post();
    }
}

// ---------------------------------------------------------------- items

void TfrmPedCompra::IncluiItemPorCodigo(const QString &codigo, const QString &textoBusca, TRetorno &resultado)
{
    resultado.Sucesso = true;
    resultado.Mensagem.clear();
    QString referencia = codigo;
    // The lookup works on a copy and may replace it with the grade reference it found; the failure
    // message below therefore still shows the code as typed.
    if (LocalizaGrade(referencia, false)) {
        resultado = acoes_->PreencheItem(referencia, textoBusca, DataHoraServidor());
        return;
    }
    resultado.Sucesso = false;
    resultado.Mensagem = u"Grade não localizada: "_s + codigo;
}

ParametrosItens TfrmPedCompra::DefineParametrosItens()
{
    ParametrosItens parametros;
    const Query &p = *dm_->Pedido;
    const bool cabecalho = temLinha(p);
    // The branch of the key bar, or the work branch when that is blank. It goes into filial even
    // when the header supplies codfil, so the two parameters can differ.
    const QString filial = filialChave().isEmpty() ? FilialTrabalho : filialChave();
    parametros.codfil = cabecalho ? texto(p, "CODFIL") : filial;
    parametros.numped = cabecalho ? texto(p, "NUMPED") : numeroChave();
    parametros.filfor = cabecalho ? texto(p, "FILFOR") : QString();
    parametros.codfor = cabecalho ? texto(p, "CODFOR") : QString();
    const Query &tabelas = *dm_->qr_TabPre;
    // Without a price table the two price keys keep the defaults of the structure.
    if (tabelas.Active() && !tabelas.IsEmpty()) {
        parametros.filpre = texto(tabelas, "CODFIL");
        parametros.codpre = tabelas.FieldByName(u"CODPRE"_s).AsInteger();
    }
    parametros.filial = filial;
    parametros.busca = ui->ckEstatisticas->isChecked();
    // Counted from the server's clock, so a workstation with a wrong date does not shift the
    // months of sales.
    parametros.periodos = PeriodosVendas::DoMes(DataHoraServidor());
    return parametros;
}
