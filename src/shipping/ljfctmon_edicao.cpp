// The editing side of the assembly control: new orders by hand and from marked sales, the
// grid's cells, the bulk apply, the checks and the save, the print, undo.
#include "shipping/ljfctmon.h"
#include "ui_ljfctmon.h"

#include "foundation/ljucaminhos.h"
#include "foundation/ljufnger_codigos.h"
#include "foundation/ljufnger_config.h"
#include "foundation/ljufnger_geral.h"
#include "foundation/ljufnger_mensagem.h"
#include "foundation/ljufnger_texto.h"
#include "lookups/ljdlcpar.h"
#include "lookups/ljflcgra.h"
#include "lookups/ljflcpar.h"
#include "platform/answerer.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/exception.h"
#include "platform/widgets/dbgrid.h"
#include "shell/ljfprinc_sessao.h"
#include "shell/ljfrelat.h"
#include "shell/rbpopmen.h"
#include "shipping/ljdctmon.h"
#include "shipping/ljdlcven.h"
#include "shipping/ljflcven.h"
#include "shipping/ljrctmon.h"

#include <QAbstractItemDelegate>
#include <QAbstractItemModel>
#include <QAction>
#include <QApplication>
#include <QDateTime>
#include <QDialog>
#include <QDialogButtonBox>
#include <QEvent>
#include <QIcon>
#include <QLineEdit>
#include <QModelIndex>
#include <QObject>
#include <QPainter>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QSet>
#include <QSize>
#include <QString>
#include <QStyleOptionViewItem>
#include <QStyledItemDelegate>
#include <QVBoxLayout>
#include <QVariant>
#include <QWidget>
#include <functional>

using namespace Qt::StringLiterals;

namespace {

const QString kAviso = u"Aviso"_s;
// The value that the flag fields MARCADO and INCLUSO are compared with. The match is exact, so an
// empty or lowercase flag counts as not set.
const QString kMarcado = u"T"_s;

// The grid's cells for the customer's name and the reference: a line with a lookup button;
// every other cell is the grid's own. Leaving the reference runs its handler after the cell
// was written.
class DelegadoConsulta : public QStyledItemDelegate {
public:
    // The grid's present delegate is read here, so the object must be built before it is
    // installed; afterwards itemDelegate() would return this object and every forwarded call would
    // recurse. Being a child of the grid, it is destroyed with it, as setItemDelegate() takes no
    // ownership.
    DelegadoConsulta(DBGrid *grade, std::function<void(const QString &)> botao,
                     std::function<void(const QString &)> saida)
        : QStyledItemDelegate(grade), grade_(grade), base_(grade->itemDelegate()), botao_(std::move(botao)),
          saida_(std::move(saida))
    {
    }

    // Lookup cells are painted by the grid's own delegate too; they differ from the others only
    // while an editor is open.
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        base_->paint(painter, option, index);
    }
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        return base_->sizeHint(option, index);
    }
    // Builds the line with the lookup button for the two lookup cells. The button does not run the
    // lookup itself: it closes the editor and queues the call, because the lookup opens a dialog
    // and rewrites the row, which must not happen under an open editor.
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const QString campo = Campo(index);
        if (campo.isEmpty())
            return base_->createEditor(parent, option, index);
        auto *editor = new QLineEdit(parent);
        QPixmap reticencias(16, 16);
        reticencias.fill(Qt::transparent);
        {
            // The inner block ends the painter before the pixmap is copied into the icon. The
            // drawn dots are only the fallback for an icon theme without "edit-find".
            QPainter p(&reticencias);
            p.drawText(reticencias.rect(), Qt::AlignCenter, u"..."_s);
        }
        QAction *consulta = editor->addAction(QIcon::fromTheme(u"edit-find"_s, QIcon(reticencias)),
                                              QLineEdit::TrailingPosition);
        consulta->setObjectName(u"consulta"_s);
        // createEditor() is const, but emitting closeEditor and queuing the call need a non-const
        // object.
        auto *self = const_cast<DelegadoConsulta *>(this);
        // With the editor as context, the connection ends with the editor, so the captured pointer
        // cannot be used after it is gone.
        QObject::connect(consulta, &QAction::triggered, editor, [self, editor, campo] {
            // Only closeEditor is emitted, not commitData, so text typed before the button was
            // pressed is not written to the cell by this path.
            Q_EMIT self->closeEditor(editor, QAbstractItemDelegate::NoHint);
            QMetaObject::invokeMethod(self, [self, campo] { self->botao_(campo); }, Qt::QueuedConnection);
        });
        return editor;
    }
    void setEditorData(QWidget *editor, const QModelIndex &index) const override
    {
        if (Campo(index).isEmpty())
            base_->setEditorData(editor, index);
        else if (auto *linha = qobject_cast<QLineEdit *>(editor))
            linha->setText(index.data(Qt::EditRole).toString());
    }
    // Writes the typed text and then queues the leave handler, which therefore finds the new value
    // in the field. Other cells go through the grid's own delegate and have no handler.
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override
    {
        const QString campo = Campo(index);
        if (campo.isEmpty()) {
            base_->setModelData(editor, model, index);
            return;
        }
        auto *linha = qobject_cast<QLineEdit *>(editor);
        // Unchanged text ends here, so merely passing through a reference cell does not start the
        // product lookup again.
        if (!linha || linha->text() == index.data(Qt::EditRole).toString())
            return;
        model->setData(index, linha->text(), Qt::EditRole);
        auto *self = const_cast<DelegadoConsulta *>(this);
        QMetaObject::invokeMethod(self, [self, campo] { self->saida_(campo); }, Qt::QueuedConnection);
    }
    void updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option,
                              const QModelIndex &index) const override
    {
        base_->updateEditorGeometry(editor, option, index);
    }
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override
    {
        return base_->editorEvent(event, model, option, index);
    }

private:
    // The field of a lookup cell, empty for the other cells.
    QString Campo(const QModelIndex &index) const
    {
        const Field *f = grade_->ColumnField(index.column());
        if (!f)
            return QString();
        for (const char *campo : {"NOMCLI", "REFPRO"})
            if (f->FieldName().compare(QLatin1String(campo), Qt::CaseInsensitive) == 0)
                return QString::fromLatin1(campo);
        return QString();
    }

    DBGrid *grade_;
    // Not owned here. A Qt view does not delete the delegate it replaces, so the former one can go
    // on serving the other cells.
    QAbstractItemDelegate *base_;
    std::function<void(const QString &)> botao_, saida_;
};

}  // namespace

void TfrmCTMontagem::InstalaDelegadoConsulta()
{
    auto *delegado = new DelegadoConsulta(
        ui->grdMontagem,
        [this](const QString &campo) {
            // Campo() yields just the two lookup names, so whatever is not the customer's name is
            // the reference.
            if (campo == u"NOMCLI"_s)
                cbGridClienteCustomDlg();
            else
                cbGridReferenciaCustomDlg();
        },
        [this](const QString &campo) {
            // Leaving the customer's name has no handler: a typed name stays as typed and the
            // customer's key does not change. The key is set through the lookup button.
            if (campo == u"REFPRO"_s)
                cbGridReferenciaExit();
        });
    ui->grdMontagem->setItemDelegate(delegado);
}

// The common gate of the cell handlers. The order of the tests matters: the field is looked up
// only once the query is known to be open and to have a row. The field's read-only flag carries
// the rules of the current row.
bool TfrmCTMontagem::EditaCampoNaGrade(const QString &campo) const
{
    const Query *q = dm_->qrDin_Montagem;
    return q->Active() && !q->IsEmpty() && !modoPesquisa_ && !q->FieldByName(campo).ReadOnly();
}

// The focus leaves the grid: a cell being typed into is written and the row posted.
void TfrmCTMontagem::SaiDaGrade()
{
    // Losing the focus makes the Qt delegate commit its open editor. This has to come before the
    // post below, or the text still in the editor would miss it. The grid itself does not count as
    // its own ancestor, so focus on the grid without an editor is left alone.
    if (QWidget *foco = QApplication::focusWidget(); foco && ui->grdMontagem->isAncestorOf(foco))
        foco->clearFocus();
    Query *q = dm_->qrDin_Montagem;
    if (q->Editing())
        q->Post();
}

// ---------------------------------------------------------------- new orders

void TfrmCTMontagem::btInsereCTClick()
{
    if (!ui->btInsereCT->isEnabled())
        return;
    Query *q = dm_->qrDin_Montagem;
    if (!q->Active()) {
        q->Open();
        FormataValores();
    }
    // Set before the row is added and grdMontagemRowChanged() runs, as that method settles whether
    // the new row's branch can be edited.
    editaFilial_ = true;
    DefineEditaveis({u"CODFIL"_s, u"LOCALI"_s, u"TIPMON"_s, u"FILRES"_s, u"CODRES"_s, u"NOMRES"_s, u"FLGEST"_s,
                     u"OBSERV"_s, u"FILCLI"_s, u"CODCLI"_s, u"REFPRO"_s, u"NOMCLI"_s, u"ULTNOM"_s, u"FILMAT"_s,
                     u"CODMAT"_s, u"CODCOR"_s, u"CODTAM"_s, u"DESMAT"_s, u"SITUACAO"_s, u"TIPO"_s, u"LOCAL"_s});
    AlternaModo(false);
    q->Append();
    // Starting values of an order made by hand: the user's own branch, the server's clock instead
    // of the workstation's, and fixed codes. The branch is only a proposal here, since CODFIL is
    // among the editable fields.
    TdmCTMontagem::GravaCampo(*q, u"CODFIL"_s, UsuarioFilial);
    TdmCTMontagem::GravaCampo(*q, u"DATHOR_1"_s, DataHoraServidor());
    TdmCTMontagem::GravaCampo(*q, u"FLGEST"_s, u"A"_s);
    TdmCTMontagem::GravaCampo(*q, u"TIPMON"_s, u"1"_s);
    TdmCTMontagem::GravaCampo(*q, u"LOCALI"_s, u"U"_s);
    q->Post();
    // Called explicitly once the defaults are posted, so the editable cells are worked out from
    // the finished row.
    grdMontagemRowChanged();
    ui->grdMontagem->setEnabled(true);
    ui->grdMontagem->setFocus();
}

void TfrmCTMontagem::sbGrupoNotasClick()
{
    // The sales search comes last in the condition, so it opens only when everything else is in
    // place. If it returns false, the present grid and its unsaved changes stay as they are.
    if (!ui->sbGrupoNotas->isEnabled() || !frmAchaVen || !dmAchaVen || !frmAchaVen->SelecionaVendas(false))
        return;
    Query *q = dm_->qrDin_Montagem;
    // a new grid of new orders: what it held unsaved is dropped
    for (int i = 0; i < q->FieldCount(); ++i)
        q->Fields(i).SetReadOnly(false);
    dm_->MontaGradeVazia();
    q->Open();
    FormataValores();

    // Fields with the same name in the sale and in the order. Those whose names differ are copied
    // one by one in the loop: CODFIL to FILIVE, SEQUEN to SEQIVE, NUMITE to ITEIVE and CEP to
    // CODCEP.
    static const char *const kCopiados[] = {
        "FILCLI", "CODCLI", "NOMCLI", "ULTNOM", "FILMAT", "CODMAT", "CODCOR", "CODTAM", "DESMAT", "REFPRO",
        "DOCUME", "CODSER", "NUMECF", "NUMNOT", "VLRLIQ", "QTDMOV", "VLRMOV", "NUMEXT", "DESEND", "ENDERE",
        "COMPLE", "CODDDD", "NUMFON", "DDDFAX", "NUMFAX", "LOCTRA", "CONTAT", "NUMERO", "BAIRRO", "NOMCID",
        "SIGEST", "NUMDOC", "INSEST", "OBSCLI", "CONJUG", "NOMPRO", "ESPMAT", "ITESUB", "ITEDIV", "MEDUNI",
        "REGIAO", "DATHOR", "OBSVEN",
    };
    Query *vendas = dmAchaVen->qrDinVendas;
    // Read once, so all orders of this batch carry the same DATHOR_1. The sale's own DATHOR is
    // copied separately.
    const QDateTime agora = DataHoraServidor();
    QSet<QString> itens;
    ui->grdMontagem->setUpdatesEnabled(false);
    for (vendas->First(); !vendas->Eof(); vendas->Next()) {
        const auto venda = [vendas](const char *campo) -> Field & {
            return vendas->FieldByName(QString::fromLatin1(campo));
        };
        // MONTAR excludes an item only when it is exactly "F"; an empty value lets it through.
        if (venda("MARCADO").AsString() != kMarcado || venda("MONTAR").AsString() == u"F"_s)
            continue;
        // one order per sale item, however often the item was listed
        const QString item = venda("CODFIL").AsString() + u'|' + venda("SEQUEN").AsString() + u'|'
                             + venda("NUMITE").AsString();
        if (itens.contains(item))
            continue;
        itens.insert(item);
        q->Append();
        // The order belongs to the user's branch, while the branch of the sale goes to FILIVE. The
        // two can differ.
        TdmCTMontagem::GravaCampo(*q, u"CODFIL"_s, UsuarioFilial);
        TdmCTMontagem::GravaCampo(*q, u"FILIVE"_s, venda("CODFIL").Value());
        TdmCTMontagem::GravaCampo(*q, u"SEQIVE"_s, venda("SEQUEN").Value());
        TdmCTMontagem::GravaCampo(*q, u"ITEIVE"_s, venda("NUMITE").Value());
        for (const char *campo : kCopiados)
            TdmCTMontagem::GravaCampo(*q, QString::fromLatin1(campo), venda(campo).Value());
        TdmCTMontagem::GravaCampo(*q, u"CODCEP"_s, venda("CEP").Value());
        TdmCTMontagem::GravaCampo(*q, u"DATHOR_1"_s, agora);
        TdmCTMontagem::GravaCampo(*q, u"FLGEST"_s, u"A"_s);
        TdmCTMontagem::GravaCampo(*q, u"TIPMON"_s, u"1"_s);
        TdmCTMontagem::GravaCampo(*q, u"LOCALI"_s, u"U"_s);
        q->Post();
    }
    q->First();
    ui->grdMontagem->setUpdatesEnabled(true);
    // The orders made from sales keep the branch given above; choosing it is offered only after
    // "Inclui". The flag is cleared before the editable fields are defined again.
    editaFilial_ = false;
    // Needed after the loop, as every field is still writable from the preparation above. If no
    // item qualified, the screen still goes to editing, with an empty grid.
    DefineCamposEditaveis();
    AlternaModo(false);
    ui->grdMontagem->setEnabled(true);
}

void TfrmCTMontagem::btApagaCTClick()
{
    Query *q = dm_->qrDin_Montagem;
    if (!ui->btApagaCT->isEnabled() || !q->Active() || q->IsEmpty())
        return;
    // An order whose INCLUSO is "T" cannot be removed here; any other row leaves the grid at once,
    // without a question.
    if (q->FieldByName(u"INCLUSO"_s).AsString() == kMarcado) {
        ExibeMensagem(u"Exclusão não permitida"_s, kAviso, TipoMensagem::Erro);
        return;
    }
    q->Delete();
}

// ---------------------------------------------------------------- bulk apply

void TfrmCTMontagem::sb_SituacaoClick()
{
    Query *q = dm_->qrDin_Montagem;
    const QString situacao = ui->cbAplSituacao->currentData().toString();
    // The combo entry's data holds the code. An entry without data means that nothing was chosen,
    // and the grid is left alone.
    if (situacao.isEmpty() || !q->Active() || q->IsEmpty())
        return;
    // Posts the cell being typed into before the loop moves the cursor. The loop then overwrites
    // the state of every row, whatever it was, and leaves the cursor on the first one.
    SaiDaGrade();
    ui->grdMontagem->setUpdatesEnabled(false);
    for (q->First(); !q->Eof(); q->Next()) {
        q->Edit();
        TdmCTMontagem::GravaCampo(*q, u"FLGEST"_s, situacao);
        q->Post();
    }
    q->First();
    ui->grdMontagem->setUpdatesEnabled(true);
}

void TfrmCTMontagem::sb_MontadorClick()
{
    Query *q = dm_->qrDin_Montagem;
    // The entry's data joins branch and code with a bar. For "01|25", section 0 gives FILRES "01"
    // and the rest from section 1 gives CODRES "25"; a further bar would stay in the code.
    const QString chave = ui->cbAplMontador->currentData().toString();
    if (chave.isEmpty() || !q->Active() || q->IsEmpty())
        return;
    SaiDaGrade();
    const QString apelido = ui->cbAplMontador->currentText();
    ui->grdMontagem->setUpdatesEnabled(false);
    for (q->First(); !q->Eof(); q->Next()) {
        q->Edit();
        TdmCTMontagem::GravaCampo(*q, u"FILRES"_s, chave.section(u'|', 0, 0));
        TdmCTMontagem::GravaCampo(*q, u"CODRES"_s, chave.section(u'|', 1));
        // The name is the text shown in the combo, written together with the key so that the row
        // does not show the former assembler's name.
        TdmCTMontagem::GravaCampo(*q, u"NOMRES"_s, apelido);
        q->Post();
    }
    q->First();
    ui->grdMontagem->setUpdatesEnabled(true);
}

// ---------------------------------------------------------------- cells

void TfrmCTMontagem::cbGridClienteCustomDlg()
{
    // The button sits in the name cell, but the customer's key decides: if FILCLI is read-only in
    // this row, the lookup does not open.
    if (!EditaCampoNaGrade(u"FILCLI"_s) || !frmAchaPar)
        return;
    QString filcli, codcli;
    if (!frmAchaPar->LocalizaParceiro(filcli, codcli))
        return;
    // The names are read from the row where the lookup's query stands. If that query is closed or
    // empty they stay blank and are written so, which clears the former customer's name instead of
    // leaving it beside the new key.
    QString nomcli, ultnom;
    if (dmAchaPar && dmAchaPar->qrDin_Parceiro().Active() && !dmAchaPar->qrDin_Parceiro().IsEmpty()) {
        nomcli = dmAchaPar->qrDin_Parceiro().FieldByName(u"NOMCLI"_s).AsString();
        ultnom = dmAchaPar->qrDin_Parceiro().FieldByName(u"ULTNOM"_s).AsString();
    }
    Query *q = dm_->qrDin_Montagem;
    q->Edit();
    TdmCTMontagem::GravaCampo(*q, u"FILCLI"_s, filcli);
    TdmCTMontagem::GravaCampo(*q, u"CODCLI"_s, codcli);
    TdmCTMontagem::GravaCampo(*q, u"NOMCLI"_s, nomcli);
    TdmCTMontagem::GravaCampo(*q, u"ULTNOM"_s, ultnom);
    q->Post();
}

void TfrmCTMontagem::cbGridReferenciaCustomDlg()
{
    // The empty reference makes the lookup start without a typed text; the gate is the product key
    // FILMAT, not the reference cell.
    if (EditaCampoNaGrade(u"FILMAT"_s))
        AplicaGrade(QString());
}

void TfrmCTMontagem::cbGridReferenciaExit()
{
    if (!EditaCampoNaGrade(u"FILMAT"_s))
        return;
    const QString referencia = dm_->qrDin_Montagem->FieldByName(u"REFPRO"_s).AsString().trimmed();
    // Runs queued, after the delegate has written the cell, so the field already holds the typed
    // text. A blank reference starts no lookup.
    if (!referencia.isEmpty())
        AplicaGrade(referencia);
}

// The grade item of a reference (the lookup's choice when it is not typed exactly) becomes
// the row's product.
void TfrmCTMontagem::AplicaGrade(const QString &digitada)
{
    QString referencia = digitada;
    // The reference is a local copy. Each early return comes before Edit(), so a cancelled lookup
    // or a key that was not found leaves the product key of the row as it was.
    if (!frmAchaGra || !frmAchaGra->LocalizaGrade(referencia))
        return;
    QString filmat, codmat;
    int codcor = 0, codtam = 0;
    if (!frmAchaGra->ObtemChaveGrade(referencia, filmat, codmat, codcor, codtam))
        return;
    Query *q = dm_->qrDin_Montagem;
    q->Edit();
    // The four key fields, the reference and the description are written in one edit, so the row
    // is not posted with parts of two products. The description depends on FILMAT and CODMAT
    // alone, not on CODCOR or CODTAM.
    TdmCTMontagem::GravaCampo(*q, u"FILMAT"_s, filmat);
    TdmCTMontagem::GravaCampo(*q, u"CODMAT"_s, codmat);
    TdmCTMontagem::GravaCampo(*q, u"CODCOR"_s, codcor);
    TdmCTMontagem::GravaCampo(*q, u"CODTAM"_s, codtam);
    TdmCTMontagem::GravaCampo(*q, u"REFPRO"_s, referencia.trimmed());
    TdmCTMontagem::GravaCampo(*q, u"DESMAT"_s, dm_->DescricaoProduto(filmat, codmat));
    q->Post();
}

void TfrmCTMontagem::EditaObservacao(bool doCliente)
{
    Query *q = dm_->qrDin_Montagem;
    if (!q->Active() || q->IsEmpty())
        return;
    const QString campo = doCliente ? u"OBSCLI"_s : u"OBSERV"_s;
    // The customer's observation is for reading only, whatever its field allows; the order's
    // follows the same gate as the cells of the grid.
    const bool editavel = !doCliente && EditaCampoNaGrade(campo);
    QDialog editor(this);
    editor.setObjectName(u"frmObservacao"_s);
    editor.setWindowTitle(doCliente ? u"Observação do Cliente"_s : u"Observação da Montagem"_s);
    editor.resize(480, 300);
    auto *layout = new QVBoxLayout(&editor);
    auto *texto = new QPlainTextEdit(&editor);
    texto->setObjectName(u"mmObservacao"_s);
    // Kept as plain text for the comparison after the dialog. Closing with OK without a change
    // then does not touch the row, which would otherwise count as altered and have its RTF
    // rewritten.
    const QString atual = RTFParaTextoEdicao(q->FieldByName(campo).AsString());
    texto->setPlainText(atual);
    texto->setReadOnly(!editavel);
    layout->addWidget(texto);
    // The Close button has the reject role in Qt, so the read-only dialog ends as rejected and
    // does not reach the write.
    auto *botoes = new QDialogButtonBox(editavel ? QDialogButtonBox::Ok | QDialogButtonBox::Cancel
                                                 : QDialogButtonBox::Close,
                                        &editor);
    connect(botoes, &QDialogButtonBox::accepted, &editor, &QDialog::accept);
    connect(botoes, &QDialogButtonBox::rejected, &editor, &QDialog::reject);
    layout->addWidget(botoes);
    if (ExecModal(editor) != QDialog::Accepted || !editavel || texto->toPlainText() == atual)
        return;
    q->Edit();
    // An emptied text is stored as null, not as an RTF document without content.
    TdmCTMontagem::GravaCampo(*q, campo, texto->toPlainText().isEmpty() ? QVariant()
                                                                       : QVariant(TextoParaRTF(texto->toPlainText())));
    q->Post();
}

// ---------------------------------------------------------------- save, print, undo

bool TfrmCTMontagem::btOkClick()
{
    if (!ui->btOk->isEnabled())
        return false;
    // printing is asked for one save only, whatever becomes of it
    struct DesligaImpressao {
        ~DesligaImpressao() { ImprimeMontagens = false; }
    } desliga;
    // Must come before the check, so that the value still being typed is posted and checked with
    // the others.
    SaiDaGrade();
    int linha = 0;
    // An empty text means that all rows passed. Otherwise the row number goes to SetRecNo(), and
    // the user sees the message with the cursor on the row it speaks of. Nothing has been written
    // by then.
    const QString faltas = dm_->ConfereAlteracoes(&linha);
    if (!faltas.isEmpty()) {
        dm_->qrDin_Montagem->SetRecNo(linha);
        ExibeMensagem(faltas, kAviso, TipoMensagem::Erro);
        return false;
    }
    if (!GravaMontagens())
        return false;
    // Reached only after a successful save. The print has already run inside GravaMontagens() by
    // now; it reads the same query, so emptying the grid earlier would leave it no rows.
    AbreGradeVazia();
    editaFilial_ = false;
    AlternaModo(true);
    return true;
}

bool TfrmCTMontagem::GravaMontagens()
{
    // Saving and printing fail separately. A failed save returns false and skips the print, so no
    // orders are printed that were not stored.
    try {
        dm_->GravaMontagens();
    } catch (const std::exception &erro) {
        ExibeErroOriginal(u"Falha na gravação."_s, ExceptionText(erro));
        return false;
    }
    if (ImprimeMontagens) {
        // By now the orders are stored, so an error of the print is shown but the result stays
        // true. Returning false would keep the saved rows in the grid as if they were still to be
        // written.
        try {
            Imprime();
        } catch (const std::exception &erro) {
            ExibeMensagem(ExceptionText(erro), u"Erro"_s, TipoMensagem::Erro);
        }
    }
    return true;
}

void TfrmCTMontagem::Imprime()
{
    // A layout file of the folder "Montagem" when one was chosen, else the built-in layout
    // (the folder is then where exports and the designer start).
    const QString modelo = layoutEscolhido_.isEmpty()
                               ? MapStoredPath(CaminhoRelatorio(pmOk_->RBList.value(0), QString()))
                               : layoutEscolhido_;
    Query *montagens = dm_->qrDin_Montagem;
    TFormRelatorio *form = nullptr;
    // The report is built on the grid's own query, so it covers the rows in the grid. The viewer
    // is modal, which holds back the emptying of the grid until it is closed.
    TFRMRELATORIOS visualizador(
        this, [montagens] { return static_cast<TFormRelatorio *>(new TfrmReportCTMontagem(montagens)); }, form,
        u"rpCTMontagem"_s, u"dsCTMontagem"_s, modelo, QString(), QString(), QString(), QString(), QString(),
        QString(), false, true, QString());
    ExecModal(visualizador);
}

bool TfrmCTMontagem::MenuItemSalvaClick()
{
    if (QAction *salva = pmOk_->findChild<QAction *>(u"MenuItemSalva"_s))
        salva->setChecked(true);
    if (QAction *imprime = pmOk_->findChild<QAction *>(u"MenuItemSalvaImprime"_s))
        imprime->setChecked(false);
    ui->btOk->setIcon(QIcon::fromTheme(u"document-save"_s));
    // The flag and the layout are set before btOkClick(), which reads them on its way to the
    // print. Clearing the layout keeps an earlier choice from staying behind.
    ImprimeMontagens = false;
    layoutEscolhido_.clear();
    return btOkClick();
}

bool TfrmCTMontagem::PadraoClick(TRBMenuItem *layout)
{
    if (QAction *salva = pmOk_->findChild<QAction *>(u"MenuItemSalva"_s))
        salva->setChecked(false);
    if (QAction *imprime = pmOk_->findChild<QAction *>(u"MenuItemSalvaImprime"_s))
        imprime->setChecked(true);
    ui->btOk->setIcon(QIcon::fromTheme(u"document-print"_s));
    ImprimeMontagens = true;
    // Folder and file name are joined with nothing between them, so Pasta has to end with its
    // separator. Without a layout the text is empty, and Imprime() then takes the built-in one.
    layoutEscolhido_ = layout ? layout->Pasta + layout->NomeArquivo : QString();
    return btOkClick();
}

void TfrmCTMontagem::btDesfazClick()
{
    if (!ui->btDesfaz->isEnabled())
        return;
    // Posting the open cell first makes a value still being typed count as a change, so the
    // question below is asked for it too.
    SaiDaGrade();
    // The question appears only when there are changes; any answer but yes keeps the editing going
    // with everything in the grid.
    if (dm_->TemAlteracoes()
        && ExibeMensagem(u"Foram alterados dados. Deseja abandonar as alterações ?"_s, u"Abandono de alteração"_s,
                         TipoMensagem::Pergunta) != mb::IDYES)
        return;
    Query *q = dm_->qrDin_Montagem;
    // A row still in edit is cancelled first, then the posted but unsaved changes of all rows are
    // dropped. Cancelling the row alone would undo just the edit in progress.
    if (q->Editing())
        q->Cancel();
    if (q->Active())
        q->CancelUpdates();
    editaFilial_ = false;
    AlternaModo(true);
}
