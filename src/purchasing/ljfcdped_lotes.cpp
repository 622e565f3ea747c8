// The order screen's small rules around an item and the supplier: the item's lot (its editor
// in the detail panel, the number typed, the lookup), the items reloaded when the supplier's
// address moves to another state, and the special discount field's help.
#include "purchasing/ljfcdped.h"

#include "foundation/ljufnger_codigos.h"
#include "foundation/ljufnger_mensagem.h"
#include "lookups/ljflclot.h"
#include "lookups/ljlocalizadores.h"
#include "platform/answerer.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/widgets/dbgrid.h"
#include "purchasing/ljdcdped.h"
#include "purchasing/ljfcdped_comum.h"
#include "ui_ljfcdped.h"

#include <QBoxLayout>
#include <QEvent>
#include <QKeyEvent>
#include <algorithm>
#include <QDateTime>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QObject>
#include <QSignalBlocker>
#include <QString>
#include <QStringList>
#include <QToolButton>
#include <QVBoxLayout>
#include <QVariant>

using namespace Qt::StringLiterals;

namespace {

// The lot's key and its supplier, written together with the number.
const QStringList kCamposLote = {u"FILLOT"_s,     u"SEQLOT"_s,     u"LOT_FILFOR"_s, u"LOT_CODFOR"_s,
                                 u"LOT_NOMFOR"_s, u"LOT_ULTNOM"_s, u"NUMLOT"_s};

bool vazio(const Query &q, const QString &campo)
{
    const Field *f = q.FindField(campo);
    return !f || f->IsNull() || f->AsString().trimmed().isEmpty();
}

// Writes a lot column, also one the grid shows read-only: the write goes straight to the field,
// so no rule of the typed cells runs for it.
void poeLote(Query &q, const QString &campo, const QString &valor)
{
    if (Field *f = q.FindField(campo))
        f->SetValueOverReadOnly(valor.isEmpty() ? QVariant() : QVariant(valor));
}

} // namespace

void AcoesPedCompra::EscolheLoteItem()
{
    if (Tela)
        Tela->db_NUMLOTCustomDlg(true);
}

void AcoesPedCompra::RecalculaItensUF()
{
    if (Tela)
        Tela->RecalculaItensUF();
}

// ---------------------------------------------------------------- the lot editor

void TfrmPedCompra::ligaLotes()
{
    auto *linha = new QHBoxLayout;
    auto *rotulo = new QLabel(u"Lote:"_s, ui->pnlZoom);
    db_NUMLOT_ = new QLineEdit(ui->pnlZoom);
    db_NUMLOT_->setObjectName(u"db_NUMLOT"_s);
    db_NUMLOT_->setMaxLength(40);
    rotulo->setBuddy(db_NUMLOT_);
    btNUMLOT_ = new QToolButton(ui->pnlZoom);
    btNUMLOT_->setObjectName(u"btNUMLOT"_s);
    btNUMLOT_->setText(u"..."_s);
    btNUMLOT_->setToolTip(u"Pesquisa lote"_s);
    linha->addWidget(rotulo);
    linha->addWidget(db_NUMLOT_, 1);
    linha->addWidget(btNUMLOT_);
    lbLOT_FOR_ = new QLabel(ui->pnlZoom);
    lbLOT_FOR_->setObjectName(u"lbLOT_FOR"_s);
    linha->addWidget(lbLOT_FOR_, 2);
    if (auto *caixa = qobject_cast<QBoxLayout *>(ui->pnlZoom->layout()))
        caixa->addLayout(linha);

    // a changed number goes through the typed cells' rules, which choose the lot
    connect(db_NUMLOT_, &QLineEdit::editingFinished, this, [this] {
        if (db_NUMLOT_->isReadOnly() || !db_NUMLOT_->isModified())
            return;
        db_NUMLOT_->setModified(false);
        DefineCampoItem(u"NUMLOT"_s, db_NUMLOT_->text().trimmed());
        mostraLote();
    });
    connect(btNUMLOT_, &QToolButton::clicked, this, [this] {
        Acao acao(*this);
        try {
            db_NUMLOTCustomDlg(false);
            Query &q = *dm_->Item;
            if (q.Editing())
                q.Post();
        } catch (const std::exception &e) {
            tratarErro(e);
        }
        mostraLote();
    });
    // as the grid does: not at each row of a walk with the controls off, once when they are on
    connect(dm_->Item, &Query::scrolled, this, [this] {
        if (!dm_->Item->ControlsDisabled())
            mostraLote();
    });
    connect(dm_->Item, &Query::controlsEnabled, this, [this] { mostraLote(); });
    connect(dm_->Item, &Query::opened, this, [this] { mostraLote(); });
    mostraLote();
}

// The current item's lot number in the editor, read-only where the grid is or without a product.
void TfrmPedCompra::mostraLote()
{
    if (!db_NUMLOT_)
        return;
    const Query &q = *dm_->Item;
    const bool linha = q.Active() && (!q.IsEmpty() || q.Editing());
    const QSignalBlocker bloqueio(db_NUMLOT_);
    db_NUMLOT_->setText(linha ? q.FieldByName(u"NUMLOT"_s).AsString().trimmed() : QString());
    db_NUMLOT_->setModified(false);
    // the lot's supplier beside it
    const QString fornecedor = linha ? q.FieldByName(u"LOT_ULTNOM"_s).AsString().trimmed() : QString();
    lbLOT_FOR_->setText(fornecedor.isEmpty() ? QString() : u"Fornecedor do lote: "_s + fornecedor);
    const bool somenteLeitura = !linha || ui->DBGridItens->ReadOnly() || !ui->DBGridItens->isEnabled();
    db_NUMLOT_->setReadOnly(somenteLeitura);
    btNUMLOT_->setEnabled(!somenteLeitura);
}

void TfrmPedCompra::db_NUMLOTCustomDlg(bool daGrade)
{
    // 1.
    if (db_NUMLOT_ && db_NUMLOT_->isReadOnly() && !daGrade)
        return;
    Query &q = *dm_->Item;
    if (!q.Active() || (q.IsEmpty() && !q.Editing()))
        return;
    // 2. the number emptied
    if (daGrade && vazio(q, u"NUMLOT"_s) && !vazio(q, u"FILLOT"_s)) {
        LimpaLoteItem();
        return;
    }
    // 3. inactive lots neither listed nor offered
    QString fillot, seqlot, filfor, codfor, nomfor, ultnom;
    QString filmat = q.FieldByName(u"FILMAT"_s).AsString();
    QString codmat = q.FieldByName(u"CODMAT"_s).AsString();
    QString codcor = q.FieldByName(u"CODCOR"_s).AsString();
    QString codtam = q.FieldByName(u"CODTAM"_s).AsString();
    QString numlot = daGrade ? q.FieldByName(u"NUMLOT"_s).AsString().trimmed() : QString();
    if (frmAchaLot)
        frmAchaLot->PermiteLoteInativo = false;
    LocalizaLote(fillot, seqlot, filfor, codfor, nomfor, ultnom, filmat, codmat, numlot, codcor, codtam, true);
    // 4.
    if (numlot.trimmed().isEmpty()) {
        LimpaLoteItem();
        return;
    }
    // 5.
    if (!q.Editing())
        q.Edit();
    const QStringList valores = {fillot, seqlot, filfor, codfor, nomfor, ultnom, numlot};
    for (int i = 0; i < kCamposLote.size(); ++i)
        poeLote(q, kCamposLote.at(i), valores.at(i));
}

void TfrmPedCompra::LimpaLoteItem()
{
    Query &q = *dm_->Item;
    if (!q.Active() || (q.IsEmpty() && !q.Editing()))
        return;
    if (!q.Editing())
        q.Edit();
    for (const QString &campo : kCamposLote)
        poeLote(q, campo, QString());
}

// ---------------------------------------------------------------- the supplier's state

namespace {

// The state of the order's supplier address, the address list positioned on it.
QString estadoEnderecoPedido(TdmPedCompra &d)
{
    Query &e = *d.qrEnd;
    const Query &p = *d.Pedido;
    if (!e.Active() || e.IsEmpty() || !p.Active())
        return QString();
    if (!e.Locate(u"CODFIL;NUMEND"_s,
                  {p.FieldByName(u"FILEND"_s).AsString(), p.FieldByName(u"NUMEND"_s).AsInteger()}))
        return QString();
    return e.FieldByName(u"SIGEST"_s).AsString().trimmed();
}

} // namespace

void TfrmPedCompra::luEndBeforeDropDown()
{
    UFEnderecoAnterior = estadoEnderecoPedido(*dm_);
}

void TfrmPedCompra::luEndCloseUp()
{
    if (ValorAquisicao != u"S"_s)
        return;
    const QString uf = estadoEnderecoPedido(*dm_);
    const Query &itens = *dm_->Item;
    if (uf == UFEnderecoAnterior || !itens.Active() || itens.RecordCount() == 0)
        return;
    if (ExibeMensagem(u"UF do fornecedor foi modificado.Deseja recalcular os valores e impostos dos itens?"_s, pedcompra::kAtencao,
                      TipoMensagem::Pergunta)
        == mb::IDYES)
        acoes_->RecalculaItensUF();
}

void TfrmPedCompra::RecalculaItensUF()
{
    Query &q = *dm_->Item;
    if (!q.Active())
        return;
    struct Totais {
        AcoesPedCompra &acoes;
        ~Totais()
        {
            try {
                acoes.AtualizaTotaisPedido();
            } catch (...) {
            }
        }
    } totais{*acoes_};
    if (q.Editing())
        q.Post();
    const QDateTime agora = DataHoraServidor();
    // by position: a deleted item leaves the one that followed it at the same place
    int linha = 1;
    while (linha <= q.RecordCount()) {
        q.SetRecNo(linha);
        q.Edit();
        const QString refpro = q.FieldByName(u"REFPRO"_s).AsString().trimmed();
        const QString codbus = q.FieldByName(u"CODBUS"_s).AsString();
        const TRetorno r = acoes_->PreencheItem(refpro, codbus, agora);
        if (r.Sucesso) {
            if (q.Editing())
                q.Post();
            ++linha;
        } else if (r.Mensagem.startsWith(u"Grade não localizada: "_s)) {
            // nothing to reload it from: the item stays as it was
            q.Cancel();
            ++linha;
        } else if (ExibeMensagem(u"Produto "_s + r.Mensagem
                                     + u" está desativado.\r\n\r\nDeseja mantê-lo no pedido mesmo assim?"_s,
                                 pedcompra::kAviso, TipoMensagem::Pergunta)
                   == mb::IDYES) {
            if (q.Editing())
                q.Post();
            ++linha;
        } else {
            q.Cancel();
            q.Delete();
        }
    }
}

// ---------------------------------------------------------------- the special discount

namespace {

// The special discount steps by 1 with the arrow keys, from -999.99 to 999.99; an empty field
// counts as 0.
class PassoDESESP : public QObject {
public:
    PassoDESESP(QLineEdit *campo, Query *pedido) : QObject(campo), campo_(campo), pedido_(pedido) {}

protected:
    bool eventFilter(QObject *objeto, QEvent *evento) override
    {
        if (objeto != campo_ || evento->type() != QEvent::KeyPress || campo_->isReadOnly() || !campo_->isEnabled())
            return false;
        const int tecla = static_cast<QKeyEvent *>(evento)->key();
        if ((tecla != Qt::Key_Up && tecla != Qt::Key_Down) || !pedido_->Active()
            || (pedido_->IsEmpty() && !pedido_->Editing()))
            return false;
        Field &f = pedido_->FieldByName(u"DESESP"_s);
        const double atual = f.IsNull() || f.AsString().trimmed().isEmpty() ? 0 : f.AsFloat();
        const double novo = std::clamp(atual + (tecla == Qt::Key_Up ? 1 : -1), -999.99, 999.99);
        if (!pedido_->Editing())
            pedido_->Edit();
        f.SetValue(QString::number(novo, 'f', 2));
        return true;
    }

private:
    QLineEdit *campo_;
    Query *pedido_;
};

} // namespace

void TfrmPedCompra::ligaDESESP()
{
    ui->DBDESESP->installEventFilter(new PassoDESESP(ui->DBDESESP, dm_->Pedido));
}


void TfrmPedCompra::btnAvisoDESESPClick()
{
    ExibeMensagem(u"% de Desconto/Acréscimo financeiro especial para formação de preço de venda."_s, pedcompra::kAviso,
                  TipoMensagem::Informacao);
}
