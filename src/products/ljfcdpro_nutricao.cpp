// TfrmProduto: the nutrition facts of the current grade item (TT_NUT, qr_Nut filtered to the
// item): one record per item with the recipe as plain text, the portion, each nutrient's amount
// and daily-value percentage, and a picture file.
#include "products/ljfcdpro.h"
#include "ui_ljfcdpro.h"

#include "foundation/ljufnger_formularios.h"
#include "foundation/ljufnger_mensagem.h"
#include "platform/answerer.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/widgets/dbgrid.h"
#include "products/ljdcdpro.h"

#include <QAbstractButton>
#include <QEvent>
#include <QFileDialog>
#include <QScopeGuard>
#include <QString>
#include <QStringList>

using namespace Qt::StringLiterals;

namespace {

const QString kSemNutricao = u"Não há Informações Nutricionais para este item de grade."_s;

// Shows the events of the watched object to a function without consuming them. As a child of the
// owner it is destroyed together with it.
class EventosDaGrade : public QObject {
public:
    EventosDaGrade(QObject *dono, std::function<void(QEvent *)> acao) : QObject(dono), acao_(std::move(acao)) {}

protected:
    bool eventFilter(QObject *objeto, QEvent *evento) override
    {
        // The function sees the event before the grid does, and its outcome cannot stop the event:
        // the base class's answer is returned.
        acao_(evento);
        return QObject::eventFilter(objeto, evento);
    }

private:
    std::function<void(QEvent *)> acao_;
};

// The grid's columns: field, width, title ("~" breaks a title).
const QStringList kColunasNutricao{
    u"REFPRO\t15\tReferência"_s,
    u"RECEIT\t20\tReceita"_s,
    u"PORCAO\t35\tPorção"_s,
    u"VALCAL\t5\tValor Calórico~(kcal)"_s,
    u"PERCAL\t4\t% do Valor Calórico~(VD)"_s,
    u"VALCAR\t5\tQtd. de Carboidratos~(g)"_s,
    u"PERCAR\t4\t% de Carboidratos~(VD)"_s,
    u"VALPRO\t5\tQtd. de Proteínas~(g)"_s,
    u"PERPRO\t4\t% das Proteínas~(VD)"_s,
    u"VALGOR\t5\tQtd. de Gorduras Totais~(g)"_s,
    u"PERGOR\t4\t% de Gorduras Totais~(VD)"_s,
    u"VALSAT\t5\tQtd. de Gorduras Saturadas~(g)"_s,
    u"PERSAT\t4\t% de Gorduras Saturadas~(VD)"_s,
    u"VALCOL\t5\tQtd. de Colesterol~(mg)"_s,
    u"PERCOL\t4\t% do Colesterol~(VD)"_s,
    u"VALFIB\t5\tQtd. de Fibra Alimentar~(g)"_s,
    u"PERFIB\t4\t% de Fibra Alimentar~(VD)"_s,
    u"VALCIO\t5\tQtd. de Cálcio~(mg)"_s,
    u"PERCIO\t4\t% de Cálcio~(VD)"_s,
    u"VALFER\t5\tQtd. de Ferro~(mg)"_s,
    u"PERFER\t4\t% de Ferro~(VD)"_s,
    u"VALSOD\t5\tQtd. de Sódio~(mg)"_s,
    u"PERSOD\t4\t% de Sódio~(VD)"_s,
    u"FIGURA\t20\tFigura"_s,
};

} // namespace

// Wires the nutrition tab: columns, picture button, cell colours, focus and the delete button.
// Another call would add a second event filter and a second click connection, so it belongs to the
// form's set-up.
void TfrmProduto::ligaNutricao()
{
    DBGrid *gd = ui->gd_Nut;
    gd->SetSelected(kColunasNutricao);
    // Two title lines, because the "~" in most titles breaks them in two.
    gd->SetTitleLines(2);
    gd->SetEditButton(u"FIGURA"_s, [this] { comboFigCustomDlg(); });
    // A cell gets the disabled colour when it cannot be typed into: REFPRO in every case, the
    // other columns when the grid is read-only or disabled or the grade item may not be edited.
    gd->SetOnCellColor([this](const GridCellInfo &celula, GridCellColors &cores) {
        const bool somenteLeitura = celula.fieldName.compare(u"REFPRO"_s, Qt::CaseInsensitive) == 0
                                    || ui->gd_Nut->ReadOnly() || !ui->gd_Nut->isEnabled() || !itemGradeEditavel();
        cores.background = somenteLeitura ? CorDesabilitado() : CorHabilitado();
        cores.foreground = Qt::black;
    });
    gd->installEventFilter(new EventosDaGrade(gd, [this](QEvent *e) {
        // Focus entering the grid is the one event of interest. Failures are shown here because an
        // exception must not leave an event filter.
        if (e->type() == QEvent::FocusIn)
            try {
                gd_NutEnter();
            } catch (...) {
                MostraFalha(std::current_exception());
            }
    }));
    connect(ui->btApagaNut, &QAbstractButton::clicked, this, [this] {
        try {
            btApagaNutClick();
        } catch (...) {
            MostraFalha(std::current_exception());
        }
    });
}

// Brings the nutrition record of the current grade item on screen. It filters the rows to the
// item, opens the record for editing or starts one, keeps its reference equal to the item's, and
// enables the grid and the delete button.
void TfrmProduto::PreparaNutricaoItemGrade()
{
    Query &nut = *dm_->qr_Nut;
    Query &g = *dm_->Grade;
    if (!nut.Active() || !g.Active() || g.IsEmpty())
        return;
    const QString filtro = u"CODCOR = "_s + g.FieldByName(u"CODCOR"_s).AsString().trimmed() + u" AND CODTAM = "_s +
                           g.FieldByName(u"CODTAM"_s).AsString().trimmed();
    // Reapplied only when the item changed, for example to "CODCOR = 3 AND CODTAM = 2".
    if (nut.Filter() != filtro || !nut.Filtered()) {
        nut.SetFiltered(false);
        nut.SetFilter(filtro);
        nut.SetFiltered(true);
    }
    Field &refpro = nut.FieldByName(u"REFPRO"_s);
    // The user may not change the reference, but this method has to write it. The guard locks the
    // field again on every way out, including the early return below.
    refpro.SetReadOnly(false);
    const auto trava = qScopeGuard([&refpro] { refpro.SetReadOnly(true); });
    if (g.FieldByName(u"CODCOR"_s).AsString().trimmed().isEmpty() || g.FieldByName(u"CODTAM"_s).AsString().trimmed().isEmpty())
        return;
    // Without the right to change the product, and when it is not new, the record is shown but
    // neither opened nor created.
    if (podeAlterar_ || ProdutoNovo) {
        if (!nut.IsEmpty() && !nut.FieldByName(u"CODCOR"_s).IsNull() && !nut.FieldByName(u"CODTAM"_s).IsNull()) {
            nut.Edit();
        } else if (!nut.Editing()) {
            // The new record takes its key from the grade item at once, so that it belongs to this
            // item and matches the filter. A record already pending is left as it is.
            nut.Insert();
            for (const char *c : {"FILMAT", "CODMAT", "CODCOR", "CODTAM"})
                nut.FieldByName(QString::fromLatin1(c)).SetValue(g.FieldByName(QString::fromLatin1(c)).Value());
        }
        const QString referencia = g.FieldByName(u"REFPRO"_s).AsString();
        // Written only when it differs, so that showing the tab does not change a record whose
        // reference is already right.
        if (!referencia.trimmed().isEmpty() && nut.Editing() && refpro.AsString() != referencia)
            refpro.SetAsString(referencia);
    }
    const bool habilita = itemGradeEditavel();
    ui->gd_Nut->setEnabled(habilita);
    ui->btApagaNut->setEnabled(habilita);
    // The colours depend on whether the item can be edited, so the cells are painted again.
    ui->gd_Nut->viewport()->update();
}

// Starts a record when the grid gains focus and there is none. If PreparaNutricaoItemGrade has
// already begun one, the Editing test leaves it alone.
void TfrmProduto::gd_NutEnter()
{
    Query &nut = *dm_->qr_Nut;
    if (nut.Active() && nut.IsEmpty() && !nut.Editing())
        nut.Append();
}

// Deletes the item's nutrition record, or drops the one still being entered. An item whose GRAATI
// is F keeps its record, and the click ends without a message.
void TfrmProduto::btApagaNutClick()
{
    Query &g = *dm_->Grade;
    if (g.Active() && !g.IsEmpty() && g.FieldByName(u"GRAATI"_s).AsString() == u"F"_s)
        return;
    Query &nut = *dm_->qr_Nut;
    // the record the tab started is not a record until something is typed into it
    if (nut.Active() && nut.State() == DataSetState::Insert) {
        bool digitado = false;
        // The check runs over the grid's own columns. REFPRO is passed over because the program
        // fills it, so a value there does not mean the user typed something.
        for (const QString &coluna : kColunasNutricao) {
            // The part before the first tab is the field name: "VALCAL\t5\t..." gives VALCAL.
            const QString campo = coluna.section(u'\t', 0, 0);
            if (campo != u"REFPRO"_s && !nut.FieldByName(campo).AsString().trimmed().isEmpty())
                digitado = true;
        }
        nut.Cancel();
        // The typed data has just been thrown away by Cancel, so the request is done. Going on
        // would report that there is nothing to delete, or delete another record.
        if (digitado)
            return;
    }
    if (!nut.Active() || nut.IsEmpty()) {
        ExibeMensagem(kSemNutricao, u"Aviso"_s, TipoMensagem::Informacao);
        return;
    }
    nut.Delete();
}

// Lets the user choose the picture file. The dialog starts from the path already stored, and
// cancelling it leaves the record unchanged.
void TfrmProduto::comboFigCustomDlg()
{
    Query &nut = *dm_->qr_Nut;
    if (!nut.Active())
        return;
    QFileDialog dialogo(this, u"Arquivo de Imagem"_s, nut.FieldByName(u"FIGURA"_s).AsString());
    dialogo.setObjectName(u"OpenDialog1"_s);
    dialogo.setNameFilters({u"Todos (*.*)"_s, u"*.bmp (*.bmp)"_s, u"*.jpg (*.jpg)"_s});
    dialogo.setFileMode(QFileDialog::ExistingFile);
    if (ExecModal(dialogo) != QDialog::Accepted || dialogo.selectedFiles().isEmpty())
        return;
    nut.Edit();
    // The record keeps the path of the file, not its contents, so the picture has to stay where it
    // was chosen from.
    nut.FieldByName(u"FIGURA"_s).SetAsString(dialogo.selectedFiles().constFirst());
    ui->gd_Nut->viewport()->update();
}
