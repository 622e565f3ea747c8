/*
 * Keeps no copy of the chosen dates: the editors in column 1 of the sub-rows are the only source,
 * and each method reaches them through ItemOf. A tick or a new date makes the editor call
 * UpdateSummary, which finds its row and has UpdateRowSummary rewrite the text in column 1.
 * MontaCondicoes reads the editors afresh when the SQL is wanted. Both look at the start bound
 * first and skip the end once the start has asked for null, so a change to that order belongs in
 * both.
 */
#include "foundation/ljcfiltrodata.h"

#include "foundation/ljcitemfiltrodata.h"
#include "platform/exception.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QDateTime>
#include <QDateTimeEdit>
#include <QEvent>
#include <QFont>
#include <QHeaderView>
#include <QKeyEvent>
#include <QObject>
#include <QPalette>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QTime>
#include <QTreeWidget>
#include <QTreeWidgetItem>
#include <QWidget>

namespace {

// Height hinted for a summary row only; a sub-row takes the height of its editor.
constexpr int kRowHeight = 16;

// Midnight counts as a bare date, since the picker always holds some time. For an invalid date the
// result does not matter: the texts built from it are used only after isValid().
bool HasTime(const QDateTime &d)
{
    return d.time() != QTime(0, 0);
}

} // namespace

TljFiltroData::TljFiltroData(QWidget *parent) : QTreeWidget(parent)
{
    setColumnCount(2);
    setHeaderHidden(true);
    setIndentation(13);
    setRootIsDecorated(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    QPalette pal = palette();
    pal.setColor(QPalette::Base, pal.color(QPalette::Window));   // the colour of menus
    setPalette(pal);
    // The hidden header still lays out the columns: the second takes the width that the 72 pixels
    // of the first leave.
    header()->setStretchLastSection(true);
    setColumnWidth(0, 72);
    resize(230, 225);
}

// Both editors must be non-null. setItemWidget hands them to the view and makes them children of
// its viewport, which is how an editor later finds this filter by climbing its parents.
QTreeWidgetItem *TljFiltroData::AddRow(const QString &caption, TljItemFiltroData *inicio, TljItemFiltroData *fim,
                                       const QString &captionInicio, const QString &captionFim)
{
    auto *row = new QTreeWidgetItem(this);
    row->setText(0, caption);
    QFont f = font();
    f.setBold(false);
    row->setFont(0, f);
    row->setForeground(0, palette().color(QPalette::Highlight));
    row->setSizeHint(0, QSize(72, kRowHeight));
    TljItemFiltroData *items[2] = {inicio, fim};
    const QString captions[2] = {captionInicio, captionFim};
    for (int i = 0; i < 2; ++i) {
        auto *sub = new QTreeWidgetItem(row);
        sub->setText(0, captions[i]);
        sub->setForeground(0, palette().color(QPalette::Highlight));
        TljItemFiltroData *editor = items[i];
        // Measured before setItemWidget, which fits the editor to its cell and may change its
        // size.
        sub->setSizeHint(1, QSize(editor->width(), editor->height()));
        setItemWidget(sub, 1, editor);
        // The filter goes on the two inner controls because they, not the frame around them,
        // receive the key presses.
        editor->CheckBox()->installEventFilter(this);
        editor->Picker()->installEventFilter(this);
    }
    row->setExpanded(true);
    // Comes last because a summary is written only once both sub-rows have their editors.
    UpdateRowSummary(row);
    return row;
}

// Sub-row 0 is the start and 1 the end. Gives null for a null row, a missing sub-row or a cell
// without an editor; since topLevelItem returns null out of range, StartItem and EndItem accept
// any row number.
TljItemFiltroData *TljFiltroData::ItemOf(const QTreeWidgetItem *row, int sub) const
{
    if (!row || row->childCount() <= sub)
        return nullptr;
    return qobject_cast<TljItemFiltroData *>(itemWidget(row->child(sub), 1));
}

TljItemFiltroData *TljFiltroData::StartItem(int row) const
{
    return ItemOf(topLevelItem(row), 0);
}

TljItemFiltroData *TljFiltroData::EndItem(int row) const
{
    return ItemOf(topLevelItem(row), 1);
}

QString TljFiltroData::Summary(int row) const
{
    const QTreeWidgetItem *r = topLevelItem(row);
    return r ? r->text(1) : QString();
}

// Matches by pointer, so an editor that is in no row changes nothing.
void TljFiltroData::UpdateSummary(const TljItemFiltroData *item)
{
    for (int i = 0; i < topLevelItemCount(); ++i) {
        QTreeWidgetItem *row = topLevelItem(i);
        if (ItemOf(row, 0) == item || ItemOf(row, 1) == item) {
            UpdateRowSummary(row);
            return;
        }
    }
}

// With the default captions, a day-only format and both bounds ticked, the text reads "Desde
// 01/02/2024 Até 10/02/2024". An unticked bound adds nothing, even if its picker holds a date.
void TljFiltroData::UpdateRowSummary(QTreeWidgetItem *row)
{
    const TljItemFiltroData *s = ItemOf(row, 0);
    const TljItemFiltroData *e = ItemOf(row, 1);
    if (!s || !e)
        return;
    QString text;
    bool nulo = false;
    if (s->Checked()) {
        if (s->HasDate())
            text = text + row->child(0)->text(0) + QLatin1Char(' ') + s->FormattedDate() + QLatin1Char(' ');
        else
            nulo = s->AceitaNulo();
    }
    if (e->Checked() && !nulo) {
        if (e->HasDate())
            text = text + row->child(1)->text(0) + QLatin1Char(' ') + e->FormattedDate();
        else
            nulo = e->AceitaNulo();
    }
    // Null wins over text already gathered: a dated start with a ticked, empty end that accepts
    // null shows only "Igual a Nulo".
    if (nulo)
        text = QStringLiteral("Igual a Nulo");
    else if (text.isEmpty())
        text = QStringLiteral("<Sem Filtro>");
    row->setText(1, text);
    viewport()->update();
}

void TljFiltroData::MontaCondicoes(QStringList &condicoes) const
{
    for (int i = 0; i < topLevelItemCount(); ++i) {
        const QTreeWidgetItem *row = topLevelItem(i);
        const TljItemFiltroData *s = ItemOf(row, 0);
        const TljItemFiltroData *e = ItemOf(row, 1);
        if (!s || !e)
            continue;
        const QDateTime ds = s->DateTime();
        const QDateTime de = e->DateTime();
        // Only the days are compared. An end of 05/03 at midnight means the whole day, so
        // comparing times too would refuse it against a start of 05/03 10:00.
        if (s->Checked() && e->Checked() && ds.isValid() && de.isValid() && de.date() < ds.date())
            throw Exception(QStringLiteral("As datas devem estar em ordem cronológica em ") + row->text(0));

        const QString startText = HasTime(ds) ? ds.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"))
                                              : ds.toString(QStringLiteral("dd/MM/yyyy"));
        // An end without a time is stretched to the last second of its day, so 10/02/2024 takes in
        // rows stamped that afternoon. The text thus has a time in either case, and the end's mask
        // below is always the long one.
        const QString endText = HasTime(de) ? de.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"))
                                            : de.toString(QStringLiteral("dd/MM/yyyy")) + QStringLiteral(" 23:59:59");
        QString condicao;
        bool nulo = false;
        if (s->Checked()) {
            // The mask must follow the shape of startText. A start of 01/02/2024 on INV.DATCRI
            // gives INV.DATCRI >= TO_DATE('01/02/2024','DD/MM/YYYY').
            if (ds.isValid())
                condicao = s->Expressao() + QStringLiteral(" >= TO_DATE('") + startText + QStringLiteral("','")
                           + (HasTime(ds) ? QStringLiteral("DD/MM/YYYY HH24:MI:SS") : QStringLiteral("DD/MM/YYYY"))
                           + QStringLiteral("')");
            else
                nulo = true;
        }
        if (e->Checked() && !nulo) {
            if (de.isValid()) {
                if (!condicao.isEmpty())
                    condicao += QStringLiteral(" AND ");
                condicao += e->Expressao() + QStringLiteral(" <= TO_DATE('") + endText
                            + QStringLiteral("','DD/MM/YYYY HH24:MI:SS')");
            } else {
                nulo = true;
            }
        }
        // Replaces the condition instead of extending it: a comparison joined with IS NULL by AND
        // could match no row. The start's expression is used even when the end asked for null.
        if (nulo)
            condicao = s->Expressao() + QStringLiteral(" IS NULL ");
        if (!condicao.isEmpty())
            condicoes.append(condicao);
    }
}

bool TljFiltroData::eventFilter(QObject *watched, QEvent *event)
{
    // Enter moves to the next row.
    if (event->type() == QEvent::KeyPress) {
        const auto *k = static_cast<QKeyEvent *>(event);
        if ((k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) && k->modifiers() == Qt::NoModifier) {
            for (int i = 0; i < topLevelItemCount(); ++i) {
                QTreeWidgetItem *row = topLevelItem(i);
                for (int sub = 0; sub < row->childCount(); ++sub) {
                    TljItemFiltroData *item = ItemOf(row, sub);
                    if (!item || (watched != item->CheckBox() && watched != item->Picker()))
                        continue;
                    // itemBelow follows the rows as displayed. Summary rows have no widget in
                    // column 1 and are passed over, so Enter on the end of one row lands on the
                    // start of the next.
                    QTreeWidgetItem *next = itemBelow(row->child(sub));
                    while (next && !itemWidget(next, 1))
                        next = itemBelow(next);
                    if (next) {
                        setCurrentItem(next);
                        // The editor's focus proxy sends the focus to its check box.
                        itemWidget(next, 1)->setFocus();
                    }
                    // Enter is consumed on the last bound too, so it does not travel on to the
                    // picker or to a parent dialog.
                    return true;
                }
            }
        }
    }
    return QTreeWidget::eventFilter(watched, event);
}
