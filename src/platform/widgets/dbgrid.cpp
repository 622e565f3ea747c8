/*
 * Shows the rows of a Query as a table of cells and carries the user's moves and edits back to it.
 * Query signals reach the lambdas connected in SetDataSet, which have DataGridModel announce the
 * change and then put the cursor on the query's row; a cursor move or a committed editor goes the
 * other way, through currentChanged or writeValue. The model counts lines, not records: a row
 * being inserted has a line of its own, and RecordOf and LineOf convert between the two. syncing_
 * marks the grid's own cursor moves and writes so that they are not taken for the user's, and
 * applying_ does the same for column widths and order. Kinds, buttons and colours are kept by
 * upper-case field name in extras_, apart from the column list, so they survive its reordering.
 */
#include "platform/widgets/dbgrid.h"
#include "platform/answerer.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/exception.h"
#include "platform/sysutils.h"
#include "platform/widgets/dbcontrols.h"
#include "platform/widgets/imagelist.h"

#include <QAbstractItemModel>
#include <QAbstractItemView>
#include <QAbstractTableModel>
#include <QAction>
#include <QColor>
#include <QComboBox>
#include <QDate>
#include <QDateEdit>
#include <QEvent>
#include <QHash>
#include <QKeyEvent>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QIcon>
#include <QLineEdit>
#include <QList>
#include <QLocale>
#include <QMap>
#include <QMargins>
#include <QMetaType>
#include <QModelIndex>
#include <QObject>
#include <QPaintEvent>
#include <QPainter>
#include <QPair>
#include <QPalette>
#include <QPixmap>
#include <QRect>
#include <QResizeEvent>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QStyle>
#include <QStyleOptionHeader>
#include <QStyleOptionViewItem>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QVariant>
#include <QWidget>
#include <functional>
#include <utility>

// ---------------------------------------------------------------- column list entries

QString GridColumn::ToText() const
{
    // The parts are joined by tabs with no escaping, so neither a title nor a group may hold a
    // tab: FromText would read the rest as the next part.
    QString text = fieldName + QLatin1Char('\t') + QString::number(width) + QLatin1Char('\t') + title
                   + QLatin1Char('\t') + (readOnly ? QStringLiteral("T") : QStringLiteral("F"));
    // The fifth part is written only when there is a group; FromText reads a missing one as no
    // group, so a text of four parts comes back the same.
    if (!group.isEmpty())
        text += QLatin1Char('\t') + group;
    return text;
}

// Reads what ToText writes and also shorter texts, as value() gives an empty string for a part
// that is not there. "NOME" alone becomes a column titled NOME, 10 characters wide, editable and
// without a group; "NOME<tab>30<tab>Nome" is 30 wide and titled Nome.
GridColumn GridColumn::FromText(const QString &text)
{
    const QStringList parts = text.split(QLatin1Char('\t'));
    GridColumn c;
    c.fieldName = parts.value(0).trimmed();
    bool ok = false;
    const int width = parts.value(1).trimmed().toInt(&ok);
    // A width that is missing, not a number, zero or negative becomes 10 characters, so a column
    // from a list is at least 1 wide.
    c.width = ok && width > 0 ? width : 10;
    // Only a missing title falls back to the field name. A title present but empty stays empty,
    // and ColumnTitle then takes the field's label for messages.
    c.title = parts.size() > 2 ? parts.at(2) : c.fieldName;
    c.readOnly = parts.value(3).trimmed().compare(QStringLiteral("T"), Qt::CaseInsensitive) == 0;
    c.group = parts.value(4);
    return c;
}

// ---------------------------------------------------------------- error handler

namespace {
// Holds the one handler in a local static, built at the first call, so it may be set from another
// static's initialisation whatever order those run in.
WidgetErrorHandler &errorHandler()
{
    static WidgetErrorHandler handler;
    return handler;
}

// Null values and the zero date both show as an empty cell; without a field the value is shown by
// its plain conversion to text.
QString displayText(const Field *field, const QVariant &value)
{
    if (!value.isValid() || value.isNull() || IsZeroDate(value))
        return QString();
    return field ? field->DisplayText(value) : value.toString();
}

// Editors of the combo and date columns.
class GridDelegate : public QStyledItemDelegate {
public:
    explicit GridDelegate(DBGrid *grid) : QStyledItemDelegate(grid), grid_(grid) {}

    // Picks the editor by the column's kind. Text columns split further: one with a button gets a
    // line edit carrying it, a numeric one a plain line edit, and the rest the editor Qt chooses
    // by the value's type.
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        switch (grid_->ColumnKind(index.column())) {
        case GridColumnKind::Combo: {
            auto *combo = new QComboBox(parent);
            // The items are asked for each time an editor opens, so they can differ from row to
            // row.
            for (const auto &item : grid_->ComboEditorItems(index.row(), index.column()))
                combo->addItem(item.first, item.second);
            return combo;
        }
        case GridColumnKind::Date: {
            auto *date = new QDateEdit(parent);
            date->setCalendarPopup(true);
            date->setDisplayFormat(FormatSettings().ShortDateFormat);
            return date;
        }
        default: {
            bool typing = true;
            if (grid_->HasEditButton(index.column(), &typing)) {
                auto *edit = new QLineEdit(parent);
                // When the column does not allow typing, the edit is read-only and its value can
                // only come from what the button's action does.
                edit->setReadOnly(!typing);
                QAction *busca = edit->addAction(QIcon::fromTheme(QStringLiteral("edit-find")), QLineEdit::TrailingPosition);
                Field *field = grid_->ColumnField(index.column());
                const QString nome = field ? field->FieldName() : QString();
                // The field name is captured rather than the column number, since columns can be
                // moved while the editor is open; the grid is the connection's context, so the
                // lambda cannot run after it is gone.
                QObject::connect(busca, &QAction::triggered, grid_, [grid = grid_, nome] { grid->ClickEditButton(nome); });
                return edit;
            }
            // a number is typed as text and read as its field reads a text when the cell is
            // left (a spin box would drop what it does not take: "12,5" would become 125)
            if (const Field *field = grid_->ColumnField(index.column()); field && field->IsNumeric())
                return new QLineEdit(parent);
            return QStyledItemDelegate::createEditor(parent, option, index);
        }
        }
    }
    // A typing that lost a digit the limiter stopped is refused as typed, the cell as it was.
    bool refusedAsTyped(QWidget *editor, const QModelIndex &index) const
    {
        const Field *field = grid_->ColumnField(index.column());
        // This refusal only gives StoppedDigitsRefusal an object to fill in; its own empty texts
        // are not shown, because the message is reached only when that call returns true.
        EFieldValueError refusal(EFieldValueError::Rule::NotNumber, QString(), QString(), QString());
        if (!field || !StoppedDigitsRefusal(editor, *field, grid_->ColumnTitle(index.column()), &refusal))
            return false;
        // The kept text is cleared before the message is shown, so committing the same editor
        // again does not refuse the same typing twice.
        editor->setProperty(kTypedTextProperty, QVariant());
        HandleWidgetError(refusal);
        return true;
    }
    void setEditorData(QWidget *editor, const QModelIndex &index) const override
    {
        const QVariant value = index.data(Qt::EditRole);
        if (auto *combo = qobject_cast<QComboBox *>(editor)) {
            // Matched on the text of the stored value. A value that no item carries gives -1,
            // which leaves the combo with nothing chosen.
            combo->setCurrentIndex(combo->findData(value.toString()));
        } else if (auto *date = qobject_cast<QDateEdit *>(editor)) {
            // A date edit has no empty state, so an empty or zero date opens on today.
            date->setDate(value.isNull() || IsZeroDate(value) ? QDate::currentDate() : value.toDate());
        } else {
            QStyledItemDelegate::setEditorData(editor, index);
        }
    }
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override
    {
        // The three ways end in DataGridModel::setData and from there in DBGrid::writeValue. A
        // refused typing skips the write, so the cell keeps its value.
        if (auto *combo = qobject_cast<QComboBox *>(editor))
            model->setData(index, combo->currentData(), Qt::EditRole);
        else if (auto *date = qobject_cast<QDateEdit *>(editor))
            model->setData(index, date->date(), Qt::EditRole);
        else if (!refusedAsTyped(editor, index))
            QStyledItemDelegate::setModelData(editor, model, index);
    }

    // The cell-colour event: its colours go into the option, the selected ones included.
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        // The selected state is read before the picture branch below may clear it, so the colour
        // event is told the cell's real state.
        const bool selected = option->state & QStyle::State_Selected;
        const GridCellColors colors = grid_->CellColors(index.row(), index.column(), selected, option->rect);
        if (colors.background.isValid()) {
            option->backgroundBrush = colors.background;
            // A selected cell is filled with the highlight colour instead of the background brush,
            // so the event's colour is put in both; otherwise it would vanish on the cell under
            // the cursor.
            option->palette.setColor(QPalette::Highlight, colors.background);
        }
        if (colors.foreground.isValid()) {
            option->palette.setColor(QPalette::Text, colors.foreground);
            option->palette.setColor(QPalette::HighlightedText, colors.foreground);
        }
        if (colors.bold)
            option->font.setBold(true);
        if (!colors.picture.isNull()) {   // the picture is the cell's background
            // paint() has drawn the picture by the time the base calls this method. A background
            // brush or the selected state left in the option would paint over it.
            option->backgroundBrush = Qt::NoBrush;
            option->state &= ~QStyle::State_Selected;
        }
    }
    // Draws the picture first and lets the base put the text on top. The colour event runs here,
    // again in initStyleOption and again for the model's background and foreground roles, so one
    // repaint of a cell calls it several times: its handler has to be quick and give the same
    // answer each time.
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const bool selected = option.state & QStyle::State_Selected;
        const GridCellColors colors = grid_->CellColors(index.row(), index.column(), selected, option.rect);
        if (!colors.picture.isNull())
            painter->drawPixmap(option.rect, colors.picture);
        QStyledItemDelegate::paint(painter, option, index);
    }

private:
    DBGrid *grid_;
};

// The footer line under the rows: a text per column, aligned with the titles.
class GridFooter : public QWidget {
public:
    explicit GridFooter(DBGrid *grid) : QWidget(grid), grid_(grid) { setObjectName(QStringLiteral("Footer")); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), palette().color(QPalette::Button));
        QHeaderView *header = grid_->horizontalHeader();
        // placeFooter starts the footer at the left edge of the row marks, while header positions
        // count from the first cell, so the width of the marks is added to each position.
        const int offset = grid_->verticalHeader()->isVisible() ? grid_->verticalHeader()->width() : 0;
        // the scrolling columns pass under the frozen ones, which keep their place
        const int frozen = qMin(grid_->FrozenColumns(), int(grid_->Columns().size()));
        const int frozenWidth = grid_->FrozenWidth();
        painter.save();
        // With row marks 12 wide and frozen columns of 80 and 60, the clip starts at 152. A
        // scrolled column standing at 100 in the header is drawn from 112, and only its part right
        // of 152 shows.
        painter.setClipRect(QRect(offset + frozenWidth, 0, width(), height()));
        for (int c = frozen; c < grid_->Columns().size(); ++c)
            paintCell(painter, c, offset + header->sectionViewportPosition(c));
        painter.restore();
        // sectionPosition ignores the sideways scroll, unlike sectionViewportPosition above, and
        // that is what keeps the frozen texts in place.
        for (int c = 0; c < frozen; ++c)
            paintCell(painter, c, offset + header->sectionPosition(c));
    }

private:
    // Draws one column's footer text right-aligned, 3 pixels in from each side, with a separating
    // line on its right edge; a hidden column draws nothing.
    void paintCell(QPainter &painter, int c, int left) const
    {
        QHeaderView *header = grid_->horizontalHeader();
        if (header->isSectionHidden(c))
            return;
        const QRect cell(left, 0, header->sectionSize(c), height());
        painter.drawText(cell.adjusted(3, 0, -3, 0), Qt::AlignVCenter | Qt::AlignRight,
                         grid_->FooterValue(grid_->Columns().at(c).fieldName));
        painter.drawLine(cell.topRight(), cell.bottomRight());
    }

    DBGrid *grid_;
};

// The column titles. The table sizes the title row by the header's size hint, which Qt works
// out by laying out the text of every title again whenever the columns or rows change; here
// only the height is of use, and a title's height depends only on its number of lines (a
// title holds no icon), so the hint is that of the first title with the most lines, kept per
// number of lines until the font or the style changes.
//
// A column with a group draws its title under a band that carries the group's title once
// across the neighbouring columns of the same group (in their shown order).
class GridHeader : public QHeaderView {
public:
    // The grid and its frozen view each have one of these headers. Both read the columns of the
    // same grid, so their titles, bands and heights agree.
    explicit GridHeader(DBGrid *grid) : QHeaderView(Qt::Horizontal, grid), grid_(grid)
    {
        // a band spans several sections: a change of one redraws its neighbours' parts too
        connect(this, &QHeaderView::sectionResized, viewport(), qOverload<>(&QWidget::update));
        connect(this, &QHeaderView::sectionMoved, viewport(), qOverload<>(&QWidget::update));
    }

    QSize sizeHint() const override
    {
        int section = -1;
        int lines = 0;
        for (int i = 0; i < count(); ++i) {
            if (isSectionHidden(i))
                continue;
            // The lines are counted in the model's text, where a group takes a line of its own:
            // the title "Valor~total" in a group counts 3.
            const int n = int(model()->headerData(i, Qt::Horizontal, Qt::DisplayRole).toString().count(QLatin1Char('\n'))) + 1;
            if (n > lines) {
                lines = n;
                section = i;
            }
        }
        // With no visible column there is no title to measure, so the base hint stands in.
        if (section < 0)
            return QHeaderView::sizeHint();
        // The sort mark is part of the key because a title measured with room for the mark can
        // have another size.
        const auto key = std::make_pair(lines, isSortIndicatorShown());
        if (!hints_.contains(key))
            hints_.insert(key, sectionSizeFromContents(section));
        return hints_.value(key);
    }

protected:
    void changeEvent(QEvent *event) override
    {
        if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
            hints_.clear();
        QHeaderView::changeEvent(event);
    }

    // A column without a group is drawn by Qt. A grouped one draws its slice of the shared band at
    // the top and its own title in the space below.
    void paintSection(QPainter *painter, const QRect &rect, int logical) const override
    {
        const QList<GridColumn> &columns = grid_->Columns();
        if (logical < 0 || logical >= columns.size() || columns.at(logical).group.isEmpty()) {
            QHeaderView::paintSection(painter, rect, logical);
            return;
        }
        const GridColumn &column = columns.at(logical);
        // The band takes at most half of the height: with a header 40 high and a font 15 high it
        // is 19, and with a header 30 high it is 15.
        const int band = qMin(rect.height() / 2, fontMetrics().height() + 4);
        // the group's band over every column of the run, of which this column draws its part:
        // the run's last shown column of the group on each side
        const auto end = [&](int step) {
            int reached = visualIndex(logical);
            // Walks in the order shown. Hidden columns are stepped over without ending the run,
            // and the first visible column of another group ends it, so one group split by a
            // foreign column gets two bands.
            for (int v = reached + step; v >= 0 && v < count(); v += step) {
                const int l = logicalIndex(v);
                if (isSectionHidden(l))
                    continue;
                if (l >= columns.size() || columns.at(l).group != column.group)
                    break;
                reached = v;
            }
            return logicalIndex(reached);
        };
        const int first = end(-1), last = end(1);
        const int left = sectionViewportPosition(first);
        const int right = sectionViewportPosition(last) + sectionSize(last);
        painter->save();
        // The band's text is centred over the whole run and cut to this section. For three columns
        // of 50 pixels starting at 100, each lays out the title over 100 to 250 and paints only
        // its own 50, so a repaint of one column still fits its neighbours.
        painter->setClipRect(QRect(rect.left(), rect.top(), rect.width(), band), Qt::IntersectClip);
        // The band takes no sort mark; the mark belongs to the column's own title below it.
        drawTitle(painter, QRect(left, rect.top(), right - left, band), column.group, logical, false);
        painter->restore();
        // its own title under the band
        QString title = column.title;
        title.replace(QLatin1Char('~'), QLatin1Char('\n'));
        drawTitle(painter, rect.adjusted(0, band, 0, 0), title, logical, true);
    }

private:
    // Draws a title cell through the style, so band and title look like the header's other
    // sections. The caller says whether this cell may carry the sort mark.
    void drawTitle(QPainter *painter, const QRect &rect, const QString &text, int logical, bool sortMark) const
    {
        QStyleOptionHeader option;
        initStyleOption(&option);
        option.rect = rect;
        option.section = logical;
        option.text = text;
        option.textAlignment = Qt::AlignCenter;
        option.position = QStyleOptionHeader::Middle;
        option.state |= QStyle::State_Raised;
        if (isEnabled())
            option.state |= QStyle::State_Enabled;
        // Ascending maps to SortDown, as QHeaderView itself does, so grouped and ungrouped titles
        // point the same way.
        if (sortMark && isSortIndicatorShown() && sortIndicatorSection() == logical)
            option.sortIndicator = sortIndicatorOrder() == Qt::AscendingOrder ? QStyleOptionHeader::SortDown
                                                                               : QStyleOptionHeader::SortUp;
        style()->drawControl(QStyle::CE_Header, &option, painter, this);
    }

    DBGrid *grid_;
    // Mutable because sizeHint is const and fills it. The key is the number of lines and whether
    // the sort mark shows; changeEvent empties it.
    mutable QMap<std::pair<int, bool>, QSize> hints_;
};

// The row marks: the table asks their size hint for the column's width, which Qt works out
// from every row's mark; a column of a fixed width needs none of that.
class GridRowHeader : public QHeaderView {
public:
    explicit GridRowHeader(QWidget *parent) : QHeaderView(Qt::Vertical, parent) {}

    QSize sizeHint() const override
    {
        // Equal minimum and maximum mean setFixedWidth was called, which the grid's constructor
        // does with 12. Without a fixed width the base measures as usual.
        if (minimumWidth() == maximumWidth())
            return QSize(maximumWidth(), length());
        return QHeaderView::sizeHint();
    }
};

// The frozen columns: a view over the grid's own model, selection and painting, laid over the
// left of the cells. It never edits (a click there only moves the cursor) nor takes the focus.
class FrozenColumnsView : public QTableView {
public:
    explicit FrozenColumnsView(QWidget *parent) : QTableView(parent) {}

protected:
    // Refusing here covers every trigger, an edit asked for by code included, so no editor opens
    // on the overlay.
    bool edit(const QModelIndex &, EditTrigger, QEvent *) override { return false; }
};
} // namespace

// Replaces the handler for the whole program; an empty function brings back the message box of
// HandleWidgetError.
void SetWidgetErrorHandler(WidgetErrorHandler handler) { errorHandler() = std::move(handler); }

// EAbort ends an operation silently, so it reaches neither the handler nor the message box.
void HandleWidgetError(const std::exception &error)
{
    if (dynamic_cast<const EAbort *>(&error))
        return;
    if (errorHandler()) {
        errorHandler()(error);
        return;
    }
    ShowMessageBox(ExceptionText(error), QStringLiteral("Erro"), mb::ICONERROR | mb::OK);
}

// When the error is a field's refusal, passes on a copy that names the field by the title titleOf
// gives for it. Other errors, or an empty titleOf, go on unchanged.
void HandleWidgetError(const std::exception &error, const std::function<QString(const QString &)> &titleOf)
{
    const auto *refused = dynamic_cast<const EFieldValueError *>(&error);
    if (!refused || !titleOf) {
        HandleWidgetError(error);
        return;
    }
    HandleWidgetError(refused->Titled(titleOf(refused->FieldName())));
}

// ---------------------------------------------------------------- model

DataGridModel::DataGridModel(DBGrid *grid) : QAbstractTableModel(grid), grid_(grid) {}

namespace {
// Gives the line at which a row is being inserted, or -1 for no query or a closed one; a negative
// result is read throughout as no such line.
int insertPlace(const Query *query) { return query && query->Active() ? query->InsertingAt() : -1; }
} // namespace

// Has the views read everything again. The cursor and scroll are taken before the reset, which
// loses the current cell, and given back after it.
void DataGridModel::Reset()
{
    // the view's cell and scroll outlive the reset (a rebuild keeps its own)
    const std::optional<DBGrid::Place> place = grid_->rebuilding_ ? std::nullopt : grid_->takePlace();
    beginResetModel();
    // inserted_ has to be set before rowCount(), which adds a line for it.
    inserted_ = insertPlace(grid_->query_);
    rows_ = rowCount();
    endResetModel();
    grid_->givePlace(place);
}

void DataGridModel::RowsChanged()
{
    // The same number of rows in another order or with other values: the views keep their
    // editors; otherwise everything is read again.
    const int place = insertPlace(grid_->query_);
    const int records = grid_->query_ && grid_->query_->Active() ? grid_->query_->RecordCount() : 0;
    // rows_ is the number of lines the views were last told of. With 5 records and a line being
    // inserted it is 6; after the post there are 6 records and no such line, still 6, so the views
    // keep their state and only the order and values are announced.
    if (records + (place >= 0 ? 1 : 0) == rows_) {
        // a posted row takes the place of the line it was typed in
        Q_EMIT layoutAboutToBeChanged();
        inserted_ = place;
        Q_EMIT layoutChanged();
        if (rows_ > 0 && columnCount() > 0)
            Q_EMIT dataChanged(index(0, 0), index(rows_ - 1, columnCount() - 1));
    } else {
        Reset();
    }
}

// Compares the insert line the query has now with the one the views know and announces the
// difference; returns true when the lines changed, which tells the caller to move the cursor.
bool DataGridModel::StateChanged()
{
    const int place = insertPlace(grid_->query_);
    if (place == inserted_)
        return false;
    const int records = grid_->query_ && grid_->query_->Active() ? grid_->query_->RecordCount() : 0;
    if (inserted_ < 0 && rows_ == records) {
        beginInsertRows(QModelIndex(), place, place);
        inserted_ = place;
        rows_ = records + 1;
        endInsertRows();
    } else if (place < 0 && rows_ == records + 1) {
        // The line is removed at its old place, still held in inserted_, so that is cleared only
        // after the removal has been announced.
        beginRemoveRows(QModelIndex(), inserted_, inserted_);
        inserted_ = -1;
        rows_ = records;
        endRemoveRows();
    } else {
        // The number of records changed along with the state, or the insert line moved: one added
        // or removed line would not describe it, so everything is read again.
        Reset();
    }
    return true;
}

int DataGridModel::RecordOf(int line) const
{
    if (inserted_ < 0 || line < inserted_)
        return line;
    return line == inserted_ ? -1 : line - 1;
}

int DataGridModel::LineOf(int record) const
{
    return inserted_ >= 0 && record >= inserted_ ? record + 1 : record;
}

// The line being inserted wins over the query's record. RecNo counts from 1 and lines from 0; -1
// means there is no line to stand on.
int DataGridModel::CurrentLine() const
{
    if (inserted_ >= 0)
        return inserted_;
    const Query *query = grid_->query_;
    return query && query->Active() && query->RecordCount() > 0 ? query->RecNo() - 1 : -1;
}

int DataGridModel::rowCount(const QModelIndex &parent) const
{
    // A cell has no children: a table model answers 0 for a valid parent.
    if (parent.isValid() || !grid_->query_ || !grid_->query_->Active())
        return 0;
    return grid_->query_->RecordCount() + (inserted_ >= 0 ? 1 : 0);
}

int DataGridModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(grid_->columns_.size());
}

QVariant DataGridModel::data(const QModelIndex &index, int role) const
{
    // ColumnField is null for a closed or absent query, so past this check query_ can be used
    // directly.
    Field *field = grid_->ColumnField(index.column());
    if (!field)
        return QVariant();
    // The insert line has no stored record, so its value is read from the field itself, which
    // shows what has been typed so far.
    const QVariant value = index.row() == inserted_ ? field->Value()
                                                    : grid_->query_->StoredValueAt(RecordOf(index.row()), field->Index());
    const GridColumnKind kind = grid_->ColumnKind(index.column());
    switch (role) {
    case Qt::DisplayRole:
        switch (kind) {
        case GridColumnKind::CheckBox:
        case GridColumnKind::Picture:
            return QVariant();
        case GridColumnKind::Combo:
            // Values are compared as text, so an item holding the number 1 matches a stored "1". A
            // value outside the list shows as stored instead of blank.
            for (const auto &item : grid_->ComboItems(index.column()))
                if (item.second.toString() == value.toString())
                    return item.first;
            return value.toString();
        default:
            return displayText(field, value);
        }
    case Qt::EditRole:
        // Numbers are edited with the decimal comma, never in the exponent notation a double may
        // give.
        if ((field->DataType() == FieldType::Float || field->DataType() == FieldType::BCD) && !value.isNull()) {
            // A double of 1e-07 becomes "0.0000001" here, and its point is then replaced by the
            // decimal separator. Values that are not doubles keep the digits of their own text.
            const QString text = value.typeId() == QMetaType::Double
                                     ? QString::number(value.toDouble(), 'f', QLocale::FloatingPointShortest)
                                     : value.toString();
            return QString(text).replace(QLatin1Char('.'), FormatSettings().DecimalSeparator);
        }
        return value;
    case Qt::CheckStateRole:
        // Whatever differs from the checked value shows as unchecked; the unchecked value is used
        // only for writing.
        if (kind == GridColumnKind::CheckBox)
            return value.toString() == grid_->CheckedValue(index.column()) ? Qt::Checked : Qt::Unchecked;
        return QVariant();
    case Qt::BackgroundRole: {
        // A colour from the cell event wins over the column's fixed colour. The event is asked as
        // for an unselected cell; the delegate asks again with the real state.
        const GridCellColors colors = grid_->CellColors(index.row(), index.column(), false);
        if (colors.background.isValid())
            return colors.background;
        const DBGrid::ColumnExtra *e = grid_->extra(index.column());
        return e && e->background.isValid() ? QVariant(e->background) : QVariant();
    }
    case Qt::ForegroundRole: {
        const GridCellColors colors = grid_->CellColors(index.row(), index.column(), false);
        return colors.foreground.isValid() ? QVariant(colors.foreground) : QVariant();
    }
    case Qt::DecorationRole:
        if (kind == GridColumnKind::Picture) {
            const QPixmap pixmap = grid_->ColumnPicture(index.column(), value);
            return pixmap.isNull() ? QVariant() : QVariant(pixmap);
        }
        return QVariant();
    case Qt::TextAlignmentRole:
        // Tested before the kind, so a check box or picture on a numeric field is aligned to the
        // right like its numbers.
        if (field->IsNumeric())
            return int(Qt::AlignRight | Qt::AlignVCenter);
        if (kind == GridColumnKind::CheckBox || kind == GridColumnKind::Picture)
            return int(Qt::AlignCenter);
        return QVariant();
    default:
        return QVariant();
    }
}

// The flags are checked again here because a caller can set data without going through an editor,
// as ToggleCheck does. Returns false when nothing was written.
bool DataGridModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!index.isValid() || !(flags(index) & (Qt::ItemIsEditable | Qt::ItemIsUserCheckable)))
        return false;
    QVariant stored = value;
    if (role == Qt::CheckStateRole) {
        if (grid_->ColumnKind(index.column()) != GridColumnKind::CheckBox)
            return false;
        // The state is turned into the column's own pair of values before the write, so the query
        // sees the stored value and not a check state.
        stored = Qt::CheckState(value.toInt()) == Qt::Checked ? grid_->CheckedValue(index.column())
                                                              : grid_->UncheckedValue(index.column());
    } else if (role != Qt::EditRole) {
        return false;
    }
    return grid_->writeValue(index.row(), index.column(), stored);
}

QVariant DataGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // The row marks answer an empty text for every row; their column is there for its fixed width,
    // not for numbers.
    if (orientation == Qt::Vertical)
        return role == Qt::DisplayRole ? QVariant(QString()) : QVariant();
    if (section < 0 || section >= grid_->columns_.size())
        return QVariant();
    const GridColumn &c = grid_->columns_.at(section);
    if (role == Qt::DisplayRole) {
        QString title = c.title;
        title.replace(QLatin1Char('~'), QLatin1Char('\n'));
        return c.group.isEmpty() ? title : c.group + QLatin1Char('\n') + title;
    }
    if (role == Qt::ToolTipRole)
        return c.title;
    return QVariant();
}

// A cell can be edited only when the query is open with that field, the grid allows it, neither
// the column nor the field is read-only, and the cell event agrees. A check box is toggled instead
// of opening an editor, and a picture takes neither.
Qt::ItemFlags DataGridModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    Field *field = grid_->ColumnField(index.column());
    const bool editable = field && grid_->CanEdit() && !grid_->columns_.at(index.column()).readOnly
                          && !field->ReadOnly() && grid_->CellEditable(index.row(), index.column());
    if (!editable)
        return f;
    switch (grid_->ColumnKind(index.column())) {
    case GridColumnKind::CheckBox: return f | Qt::ItemIsUserCheckable;
    case GridColumnKind::Picture: return f;
    default: return f | Qt::ItemIsEditable;
    }
}

// ---------------------------------------------------------------- grid

DBGrid::DBGrid(QWidget *parent) : QTableView(parent), model_(new DataGridModel(this))
{
    // Both headers are replaced before the model is set and before the signals below are
    // connected, so the connections are made to the headers that stay.
    setHorizontalHeader(new GridHeader(this));
    setVerticalHeader(new GridRowHeader(this));
    setModel(model_);
    setItemDelegate(new GridDelegate(this));
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                    | QAbstractItemView::AnyKeyPressed);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    // The fixed width is also what lets GridRowHeader answer its size hint without measuring the
    // rows.
    verticalHeader()->setFixedWidth(12);
    horizontalHeader()->setSectionsMovable(true);
    horizontalHeader()->setSectionsClickable(true);
    horizontalHeader()->setHighlightSections(false);
    connect(horizontalHeader(), &QHeaderView::sectionClicked, this, &DBGrid::titleClicked);
    connect(horizontalHeader(), &QHeaderView::sectionResized, this, &DBGrid::sectionResized);
    connect(horizontalHeader(), &QHeaderView::sectionMoved, this, &DBGrid::sectionMoved);
    footer_ = new GridFooter(this);
    footer_->hide();
}

DBGrid::~DBGrid()
{
    // the frozen view uses the grid's model, selection and delegate: it goes first
    delete frozenView_;
    frozenView_ = nullptr;
    // Cut here while the members still exist: the disconnection Qt makes on its own comes in
    // QObject's destructor, after the members the lambdas use are gone.
    for (const auto &c : queryConnections_)
        disconnect(c);
}

// Binds the grid to a query, or to none with null. The old query's connections go first, so it can
// no longer move this grid.
void DBGrid::SetDataSet(Query *query)
{
    for (const auto &c : queryConnections_)
        disconnect(c);
    queryConnections_.clear();
    query_ = query;
    if (query_) {
        // Opening and closing change which fields exist, so the columns are built again and not
        // just the rows.
        queryConnections_ << connect(query_, &Query::opened, this, [this] { rebuild(std::nullopt); });
        queryConnections_ << connect(query_, &Query::closed, this, [this] { rebuild(std::nullopt); });
        // While the query's controls are disabled these signals are skipped; the controlsEnabled
        // handler below catches up with one refresh and one move of the cursor.
        queryConnections_ << connect(query_, &Query::rowsChanged, this, [this] {
            if (query_->ControlsDisabled())
                return;
            model_->RowsChanged();
            syncCurrentRow();
        });
        queryConnections_ << connect(query_, &Query::recordChanged, this, [this](int row) {
            if (query_->ControlsDisabled())
                return;
            // a value typed into the row being inserted shows on its line
            const int line = query_->State() == DataSetState::Insert && model_->InsertedLine() >= 0
                                 ? model_->InsertedLine()
                                 : model_->LineOf(row);
            Q_EMIT model_->dataChanged(model_->index(line, 0), model_->index(line, model_->columnCount() - 1));
        });
        queryConnections_ << connect(query_, &Query::stateChanged, this, [this] {
            if (query_->ControlsDisabled())
                return;
            // The cursor follows the new line in and out; the view's own moves of it while the
            // lines change do not move the query. The query's current row stays what it was for
            // the screens, so the move is not told as a change of row.
            const bool was = std::exchange(syncing_, true);
            const QModelIndex before = currentIndex();
            {
                // With the selection model silent, the cursor's move does not reach
                // DBGrid::currentChanged, which would post the row or move the query. The view is
                // told by hand after this block.
                const QSignalBlocker quiet(selectionModel());
                const bool lines = model_->StateChanged();
                const int line = model_->CurrentLine();
                // (a move the grid itself makes places the cursor on its own)
                if (lines && !was && line >= 0 && line != currentIndex().row()) {
                    const int column = before.isValid() ? before.column() : 0;
                    // The column is kept as far as the model still has it.
                    selectionModel()->setCurrentIndex(model_->index(line, qMin(column, model_->columnCount() - 1)),
                                                      QItemSelectionModel::ClearAndSelect);
                }
            }
            // Calls the base's version directly: the view updates itself for the new cell, while
            // the grid's own version, which posts and moves the query, is passed by.
            if (currentIndex() != before)
                QTableView::currentChanged(currentIndex(), before);
            // The frozen view shares the silenced selection model and heard nothing, so it is
            // repainted here.
            if (frozenView_)
                frozenView_->viewport()->update();
            // The earlier value is restored, not false, because this can run inside a write or a
            // move of the grid that still needs the mark.
            syncing_ = was;
        });
        queryConnections_ << connect(query_, &Query::scrolled, this, [this] {
            if (!query_->ControlsDisabled())
                syncCurrentRow();
        });
        queryConnections_ << connect(query_, &Query::controlsEnabled, this, [this] {
            model_->RowsChanged();
            syncCurrentRow();
        });
        // query_ is cleared before the reset, so the model finds no query and answers with no rows
        // instead of reading one being destroyed.
        queryConnections_ << connect(query_, &QObject::destroyed, this, [this] {
            query_ = nullptr;
            queryConnections_.clear();
            model_->Reset();
        });
    }
    rebuild(std::nullopt);
}

// Null for a column out of range and for a closed or absent query; callers use this as their one
// test before touching field or query.
Field *DBGrid::ColumnField(int column) const
{
    if (!query_ || !query_->Active() || column < 0 || column >= columns_.size())
        return nullptr;
    return query_->FindField(columns_.at(column).fieldName);
}

Field *DBGrid::SelectedField() const { return ColumnField(currentIndex().isValid() ? currentIndex().column() : -1); }

QStringList DBGrid::Selected() const
{
    QStringList list;
    for (const GridColumn &c : columns_)
        list << c.ToText();
    return list;
}

// Takes the column list as texts and skips blank entries. The place is taken first because it
// names the cursor's field through the old list.
void DBGrid::SetSelected(const QStringList &list)
{
    const std::optional<Place> place = takePlace();
    // An empty list hands the columns back to the query: rebuild then lists its visible fields.
    explicitList_ = !list.isEmpty();
    columns_.clear();
    for (const QString &text : list)
        if (!text.trimmed().isEmpty())
            columns_ << GridColumn::FromText(text);
    rebuild(place);
}

// Finds the first column of that name, ignoring case and the spaces around the name given; -1 when
// it is not listed.
int DBGrid::ColumnIndex(const QString &fieldName) const
{
    for (int i = 0; i < columns_.size(); ++i)
        if (columns_.at(i).fieldName.compare(fieldName.trimmed(), Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

void DBGrid::SetColumnWidthChars(const QString &fieldName, int width)
{
    const int i = ColumnIndex(fieldName);
    if (i < 0)
        return;
    columns_[i].width = width;
    applyWidths();
}

int DBGrid::ColumnWidthChars(const QString &fieldName) const
{
    const int i = ColumnIndex(fieldName);
    return i < 0 ? 0 : columns_.at(i).width;
}

void DBGrid::rebuild(const std::optional<Place> &place)
{
    // Keeps Reset from taking and giving back the cursor itself: the columns may already be the
    // new ones, and the caller's place is given back at the end.
    rebuilding_ = true;
    if (!explicitList_) {
        // Every visible field of the query, titled by its label.
        QList<GridColumn> fields;
        if (query_ && query_->Active()) {
            for (int i = 0; i < query_->FieldCount(); ++i) {
                const Field &f = query_->Fields(i);
                if (!f.Visible())
                    continue;
                GridColumn c;
                c.fieldName = f.FieldName();
                c.title = f.DisplayLabel();
                // Without a display width the field's size is used, kept between 4 and 40
                // characters: size 100 gives 40, size 2 gives 4, and no size gives 10.
                c.width = f.DisplayWidth() > 0 ? f.DisplayWidth() : qBound(4, f.Size() > 0 ? f.Size() : 10, 40);
                c.readOnly = f.ReadOnly();
                fields << c;
            }
        }
        columns_ = fields;
    }
    // The header signals sent while the sections are reset and moved are the grid's own work;
    // sectionResized and sectionMoved ignore them while this is set.
    applying_ = true;
    model_->Reset();
    // Logical and visual order are the same after a rebuild: the list holds the order.
    QHeaderView *header = horizontalHeader();
    for (int v = 0; v < header->count(); ++v) {
        const int logical = header->logicalIndex(v);
        // Sections are put right from the left. With the columns shown as 2, 0, 1, the first step
        // brings 0 to the front (0, 2, 1) and the second brings 1 before 2 (0, 1, 2).
        if (logical != v)
            header->moveSection(header->visualIndex(v), v);
    }
    applying_ = false;
    rebuilding_ = false;
    applyWidths();
    // When there is no place to return to, or its field is no longer listed, the cursor just goes
    // to the query's row.
    if (!givePlace(place))
        syncCurrentRow();
}

// Notes the cursor by field name, not column number, so it can be found after the list was
// reordered, together with both scroll positions. Nothing is noted when there is no current cell.
std::optional<DBGrid::Place> DBGrid::takePlace() const
{
    const QModelIndex current = currentIndex();
    if (!current.isValid() || current.column() >= columns_.size())
        return std::nullopt;
    return Place{columns_.at(current.column()).fieldName, horizontalScrollBar()->value(), verticalScrollBar()->value()};
}

bool DBGrid::givePlace(const std::optional<Place> &place)
{
    // (a reset while the grid itself moves the cursor leaves it to that move, as syncCurrentRow)
    if (!place || syncing_ || !query_ || !query_->Active())
        return false;
    // The row comes from the query and not from the place noted, as the query may have moved in
    // between.
    const int row = model_->CurrentLine();
    const int column = ColumnIndex(place->field);
    if (row < 0 || column < 0)
        return false;
    // the cursor comes back to the cell it stood on; the query stays on its row
    syncing_ = true;
    setCurrentIndex(model_->index(row, column));
    syncing_ = false;
    // The scroll ranges have to be worked out for the new contents first; a bar cuts a value off
    // at its range, and the old position could be lost.
    updateGeometries();
    horizontalScrollBar()->setValue(place->horizontal);
    verticalScrollBar()->setValue(place->vertical);
    // The old scroll is kept even if the cell shows only in part; the view scrolls only when none
    // of it is in sight.
    if (!viewport()->rect().intersects(visualRect(currentIndex())))
        scrollTo(currentIndex());
    return true;
}

// At least 1, because sectionResized divides by it.
int DBGrid::CharWidth() const { return qMax(1, fontMetrics().horizontalAdvance(QLatin1Char('0'))); }

// Columns taken from the query are read again with their labels, widths and visibility; an
// explicit list keeps its entries and only has widths and hidden fields applied again.
void DBGrid::RefreshColumns()
{
    if (!explicitList_)
        rebuild();
    else
        applyWidths();
}

void DBGrid::applyWidths()
{
    applying_ = true;
    for (int i = 0; i < columns_.size(); ++i) {
        // A column is its characters times the width of a "0", plus 8 pixels of margin: 10
        // characters of 7 pixels make 78. sectionResized undoes the same sum, so the 8 must match
        // there.
        setColumnWidth(i, columns_.at(i).width * CharWidth() + 8);
        // A field the program hid is not shown, whatever the list says.
        const Field *field = ColumnField(i);
        // A column whose field is not found, as while the query is closed, stays visible; only a
        // field known to be hidden hides it.
        setColumnHidden(i, field && !field->Visible());
    }
    horizontalHeader()->setSectionResizeMode(columnResizing_ ? QHeaderView::Interactive : QHeaderView::Fixed);
    applying_ = false;
    // The frozen view copies the widths just set, and the footer is then laid out on them, so both
    // come last.
    syncFrozen();
    placeFooter();
}

void DBGrid::sectionResized(int logical, int, int newSize)
{
    // A hidden column is sized 0 by the header, also each time the rows change: no width the
    // user gave it (kept, it would be saved as 1 and reload the arrangement under the cursor).
    if (applying_ || logical < 0 || logical >= columns_.size() || newSize <= 0 || isColumnHidden(logical))
        return;
    // Rounds to the nearest whole character. With characters of 7 pixels, 81 gives (81 - 8 + 3) /
    // 7 = 10 and 82 gives 11; the result is never below 1.
    const int width = qMax(1, (newSize - 8 + CharWidth() / 2) / CharWidth());
    const bool changed = width != columns_.at(logical).width;
    columns_[logical].width = width;
    if (frozenView_ && logical < frozen_) {
        // The frozen view follows to the exact pixel. Its own signal then finds both widths equal
        // and stops there.
        frozenView_->setColumnWidth(logical, newSize);
        placeFrozen();
    }
    placeFooter();
    // Told only when the width in characters changed, so a drag of a pixel or two that rounds to
    // the same number sends nothing.
    if (changed)
        Q_EMIT columnWidthChanged(columns_.at(logical).fieldName);
}

void DBGrid::sectionMoved(int, int, int)
{
    if (applying_)
        return;
    // The list follows the order the user sees.
    QList<GridColumn> ordered;
    QHeaderView *header = horizontalHeader();
    for (int v = 0; v < header->count(); ++v)
        ordered << columns_.at(header->logicalIndex(v));
    // The cursor's field is looked up while columns_ still has the order its column number refers
    // to.
    const int current = currentIndex().isValid() ? currentIndex().column() : -1;
    const QString currentField = current >= 0 ? columns_.at(current).fieldName : QString();
    QHash<QString, ColumnExtra> keepExtras = extras_;
    columns_ = ordered;
    // From here on the list is the user's: a later rebuild must not replace it with the query's
    // own field order.
    explicitList_ = true;
    // The header is reset to its natural order, and the new order now comes from columns_ instead.
    // Without this it would be applied twice.
    rebuild(std::nullopt);
    extras_ = keepExtras;
    if (!currentField.isEmpty() && model_->CurrentLine() >= 0)
        setCurrentIndex(model_->index(model_->CurrentLine(), ColumnIndex(currentField)));
    // Listeners get the field the cursor stands on, whichever column was dragged, or the first
    // column's when there is no cursor.
    if (!currentField.isEmpty())
        Q_EMIT columnMoved(currentField);
    else if (!ordered.isEmpty())
        Q_EMIT columnMoved(ordered.first().fieldName);
}

// Sorts the query by the clicked column, from the grid's header or the frozen view's; both number
// the columns alike as they share the model. Calculated fields are left out.
void DBGrid::titleClicked(int section)
{
    if (!sortOnTitle_ || !query_ || !query_->Active() || section < 0 || section >= columns_.size())
        return;
    const QString field = columns_.at(section).fieldName;
    if (!query_->FindField(field) || query_->FindField(field)->Calculated())
        return;
    // A second click on the same title turns the order round, another title starts ascending:
    // NOME, then "NOME DESC", then DATA.
    sortDescending_ = sortField_.compare(field, Qt::CaseInsensitive) == 0 ? !sortDescending_ : false;
    sortField_ = field;
    try {
        query_->SetIndexFieldNames(sortDescending_ ? field + QStringLiteral(" DESC") : field);
        // Both headers show the mark, since the frozen view's header lies over the grid's for the
        // first columns.
        for (QHeaderView *header : {horizontalHeader(), frozenView_ ? frozenView_->horizontalHeader() : nullptr}) {
            if (!header)
                continue;
            header->setSortIndicatorShown(true);
            header->setSortIndicator(section, sortDescending_ ? Qt::DescendingOrder : Qt::AscendingOrder);
        }
    } catch (const std::exception &e) {
        HandleWidgetError(e);
    }
}

// Moves the cursor to the query's row, keeping its column, and does nothing if it is already
// there, so a cell the user stands on is not scrolled about.
void DBGrid::syncCurrentRow()
{
    if (syncing_ || !query_ || !query_->Active())
        return;
    const int row = model_->CurrentLine();
    if (row < 0)
        return;
    const int column = currentIndex().isValid() ? currentIndex().column() : 0;
    if (currentIndex().row() == row && currentIndex().isValid())
        return;
    // Marks the move as the grid's own; currentChanged would otherwise answer it by posting and
    // moving the query.
    syncing_ = true;
    setCurrentIndex(model_->index(row, qMin(column, model_->columnCount() - 1)));
    syncing_ = false;
}

// The base runs first, for the grid's own moves too, because the view has its own work to do on
// each change. The rest follows only a move by the user to another line.
void DBGrid::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    QTableView::currentChanged(current, previous);
    if (syncing_ || !current.isValid() || !query_ || !query_->Active())
        return;
    if (current.row() == model_->CurrentLine())
        return;
    syncing_ = true;
    const bool inserting = query_->State() == DataSetState::Insert;
    try {
        // Leaving a row posts its pending change, as a data-aware grid does; a posted new row
        // keeps its line, so the line left for is found after the post.
        if (query_->Editing())
            query_->Post();
        const int record = model_->RecordOf(current.row());
        if (record >= 0)
            query_->SetRecNo(record + 1);
    } catch (const std::exception &e) {
        // Cleared before syncCurrentRow, which returns at once while it is set. The message comes
        // last, when the cursor is back in place.
        syncing_ = false;
        // a new row that cannot be posted keeps the cursor on its line
        if (inserting && query_->State() == DataSetState::Insert)
            syncCurrentRow();
        HandleWidgetError(e);
        return;
    }
    syncing_ = false;
}

// Writes one cell and returns whether it was accepted. syncing_ is cleared on each way out before
// a message or a return; left set, it would stop the cursor from following the query.
bool DBGrid::writeValue(int row, int column, const QVariant &value)
{
    Field *field = ColumnField(column);
    if (!field)
        return false;
    // Posting and moving the query below send signals that would drag the cursor along; it is
    // meant to stay on the cell being written.
    syncing_ = true;
    // A cell of the row being inserted goes into the new row, which is posted when the cursor
    // leaves its line; a cell of a stored row is written to it at once.
    const bool newRow = row == model_->InsertedLine();
    try {
        // A write to another stored row first posts the pending one and moves the query there.
        // RecordOf is asked after the post, which may have turned an insert line into a record.
        if (!newRow && row != model_->CurrentLine()) {
            if (query_->Editing())
                query_->Post();
            query_->SetRecNo(model_->RecordOf(row) + 1);
        }
        // A typed or pasted text goes in as one line (a copied cell's line break at its end
        // dropped) and is read as the field reads a typed text (the Brazilian way) before
        // anything else: a text the field refuses leaves the row as it was; the screen's own
        // writing gets the value read (a number as exact text with a decimal point, a date) and
        // runs its own rules on it.
        const bool text = value.typeId() == QMetaType::QString && ColumnKind(column) != GridColumnKind::CheckBox
                          && ColumnKind(column) != GridColumnKind::Combo;
        const QVariant stored = text ? field->TextValue(value.toString(), ColumnTitle(column)) : value;
        // A true result means the screen has stored the value itself, so the grid neither edits
        // nor posts and only repaints.
        if (OnCellWrite && OnCellWrite(field->FieldName(), stored)) {
            syncing_ = false;
            viewport()->update();
            return true;
        }
        query_->Edit();
        field->SetValue(stored);
        // The new row is left open for its other cells; currentChanged posts it when the cursor
        // leaves the line.
        if (!newRow)
            query_->Post();
    } catch (const EFieldValueError &refused) {
        // a value the field refuses was never written: the row keeps the rest of its edits, and
        // the message names the field as the column's title does
        syncing_ = false;
        HandleWidgetError(refused, [this](const QString &name) { return TitleOfField(name); });
        return false;
    } catch (const std::exception &e) {
        syncing_ = false;
        // a refused value leaves the new row as typed so far
        try {
            // An error after the field accepted the value drops the edit of a stored row. A
            // failure of Cancel itself is swallowed, so that the message tells the first error.
            if (query_->Editing() && !(newRow && query_->State() == DataSetState::Insert))
                query_->Cancel();
        } catch (...) {
        }
        HandleWidgetError(e);
        return false;
    }
    syncing_ = false;
    // The whole row is announced, not one cell, because a write can change other fields of the row
    // as well.
    Q_EMIT model_->dataChanged(model_->index(row, 0), model_->index(row, model_->columnCount() - 1));
    return true;
}

// Goes through the model's setData, so a cell that may not be edited is not toggled from here
// either. Does nothing for a column of another kind or when there is no current line.
void DBGrid::ToggleCheck(const QString &fieldName)
{
    const int column = ColumnIndex(fieldName);
    if (column < 0 || ColumnKind(column) != GridColumnKind::CheckBox || !query_ || !query_->Active()
        || model_->CurrentLine() < 0)
        return;
    const QModelIndex index = model_->index(model_->CurrentLine(), column);
    const bool checked = index.data(Qt::CheckStateRole).toInt() == Qt::Checked;
    model_->setData(index, checked ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole);
}

// ---------------------------------------------------------------- column kinds

const DBGrid::ColumnExtra *DBGrid::extra(int column) const
{
    if (column < 0 || column >= columns_.size())
        return nullptr;
    // The setters upper-case the name too, so a field is found whatever case the list or the
    // caller writes it in. Null means nothing was set for the column.
    auto it = extras_.constFind(columns_.at(column).fieldName.toUpper());
    return it == extras_.constEnd() ? nullptr : &it.value();
}

void DBGrid::SetCheckBoxColumn(const QString &fieldName, const QString &checked, const QString &unchecked)
{
    // The entry is made when missing and otherwise only changed, so a button or colour set earlier
    // stays. The field need not be in the column list yet.
    ColumnExtra &e = extras_[fieldName.trimmed().toUpper()];
    e.kind = GridColumnKind::CheckBox;
    e.checked = checked;
    e.unchecked = unchecked;
    // The kind decides the flags, alignment and texts of a whole column, so the views are made to
    // ask for everything again.
    model_->Reset();
}

void DBGrid::SetPictureColumn(const QString &fieldName, std::function<int(const QVariant &)> picture, int size)
{
    ColumnExtra &e = extras_[fieldName.trimmed().toUpper()];
    e.kind = GridColumnKind::Picture;
    e.picture = std::move(picture);
    e.pictureSize = size;
    model_->Reset();
}

void DBGrid::SetComboColumn(const QString &fieldName, const QList<QPair<QString, QVariant>> &items)
{
    ColumnExtra &e = extras_[fieldName.trimmed().toUpper()];
    e.kind = GridColumnKind::Combo;
    e.items = items;
    model_->Reset();
}

void DBGrid::SetDateColumn(const QString &fieldName)
{
    extras_[fieldName.trimmed().toUpper()].kind = GridColumnKind::Date;
    model_->Reset();
}

GridColumnKind DBGrid::ColumnKind(int column) const
{
    const ColumnExtra *e = extra(column);
    return e ? e->kind : GridColumnKind::Text;
}

QString DBGrid::CheckedValue(int column) const
{
    const ColumnExtra *e = extra(column);
    return e ? e->checked : QString();
}

QString DBGrid::UncheckedValue(int column) const
{
    const ColumnExtra *e = extra(column);
    return e ? e->unchecked : QString();
}

QPixmap DBGrid::ColumnPicture(int column, const QVariant &value) const
{
    const ColumnExtra *e = extra(column);
    if (!e || e->kind != GridColumnKind::Picture || !e->picture)
        return QPixmap();
    // The column's function turns the stored value into a picture number; a negative one means no
    // picture for that value.
    const int index = e->picture(value);
    return index < 0 ? QPixmap() : SharedImages::Picture(index, e->pictureSize);
}

void DBGrid::SetEditButton(const QString &fieldName, std::function<void()> action, bool typing)
{
    ColumnExtra &e = extras_[fieldName.toUpper()];
    e.button = std::move(action);
    e.typing = typing;
}

bool DBGrid::ClickEditButton(const QString &fieldName)
{
    const auto it = extras_.constFind(fieldName.toUpper());
    if (it == extras_.constEnd() || !it->button)
        return false;
    const auto action = it->button;   // the action may change the grid's columns
    // The copy made above is called, since the action may change extras_ and leave the iterator
    // pointing at nothing.
    action();
    viewport()->update();
    return true;
}

bool DBGrid::HasEditButton(int column, bool *typing) const
{
    const ColumnExtra *e = extra(column);
    if (!e || !e->button)
        return false;
    // Written only when the column has a button; otherwise the caller's own default stands.
    if (typing)
        *typing = e->typing;
    return true;
}

const QList<QPair<QString, QVariant>> DBGrid::ComboItems(int column) const
{
    const ColumnExtra *e = extra(column);
    return e ? e->items : QList<QPair<QString, QVariant>>();
}

void DBGrid::SetComboEditorItems(const QString &fieldName, GridComboItemsEvent event)
{
    extras_[fieldName.trimmed().toUpper()].editorItems = std::move(event);
}

// Looks for the items in order: the column's own event for this row, the grid's drop-down event,
// then the fixed list. The model shows cells by the fixed list alone, so an item offered only by
// an event shows as its stored value once chosen.
QList<QPair<QString, QVariant>> DBGrid::ComboEditorItems(int row, int column) const
{
    const ColumnExtra *e = extra(column);
    if (e && e->editorItems)
        return e->editorItems(row);
    if (OnComboDropDown)
        if (Field *field = ColumnField(column))
            return OnComboDropDown(field->FieldName());
    return ComboItems(column);
}

// ---------------------------------------------------------------- footer

void DBGrid::SetShowFooter(bool on)
{
    showFooter_ = on;
    footer_->setVisible(on);
    // Makes or gives up the strip under the cells; showing the footer alone would not take space
    // from the viewport.
    updateGeometries();
}

void DBGrid::SetFooterValue(const QString &fieldName, const QString &text)
{
    // Kept by field name, so the texts stay with their columns when these are reordered, and may
    // be set before the column exists.
    footers_.insert(fieldName.trimmed().toUpper(), text);
    footer_->update();
}

QString DBGrid::FooterValue(const QString &fieldName) const { return footers_.value(fieldName.trimmed().toUpper()); }

void DBGrid::resizeEvent(QResizeEvent *event)
{
    QTableView::resizeEvent(event);
    placeFooter();
}

void DBGrid::updateGeometries()
{
    const int footerHeight = showFooter_ ? fontMetrics().height() + 6 : 0;
    // The base sets the viewport margins for the two headers, so the footer's strip has to be
    // added after it.
    QTableView::updateGeometries();
    if (showFooter_) {
        QMargins m = viewportMargins();
        // Only the bottom margin is touched, and only when it differs, because setting margins
        // lays the viewport out again.
        if (m.bottom() != footerHeight) {
            m.setBottom(footerHeight);
            setViewportMargins(m);
        }
    } else if (viewportMargins().bottom() != 0) {
        QMargins m = viewportMargins();
        m.setBottom(0);
        setViewportMargins(m);
    }
    placeFrozen();
    placeFooter();
}

void DBGrid::placeFooter()
{
    if (!footer_ || !showFooter_)
        return;
    const int h = fontMetrics().height() + 6;
    const QRect vp = viewport()->geometry();
    // Starts at the left edge of the row marks, just under the cells. GridFooter counts on this
    // when it adds the width of the marks to each column's position.
    footer_->setGeometry(vp.left() - (verticalHeader()->isVisible() ? verticalHeader()->width() : 0),
                         vp.bottom() + 1, vp.width() + (verticalHeader()->isVisible() ? verticalHeader()->width() : 0), h);
    footer_->update();
}

// ---------------------------------------------------------------- frozen columns

void DBGrid::SetFrozenColumns(int count)
{
    frozen_ = qMax(0, count);
    // The frozen view is made once, at the first use, and kept; a later count of 0 only hides it.
    if (frozen_ > 0 && !frozenView_) {
        frozenView_ = new FrozenColumnsView(this);
        frozenView_->setObjectName(QStringLiteral("FrozenColumns"));
        frozenView_->setHorizontalHeader(new GridHeader(this));
        frozenView_->setModel(model_);
        // Sharing the selection gives both views one cursor. It comes after setModel because a
        // selection model must belong to the view's own model.
        frozenView_->setSelectionModel(selectionModel());
        // The same delegate gives the frozen cells the same colours and pictures.
        frozenView_->setItemDelegate(itemDelegate());
        frozenView_->setSelectionBehavior(selectionBehavior());
        frozenView_->setSelectionMode(selectionMode());
        frozenView_->setEditTriggers(QAbstractItemView::NoEditTriggers);
        frozenView_->setFocusPolicy(Qt::NoFocus);
        frozenView_->setFrameShape(QFrame::NoFrame);
        frozenView_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        frozenView_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        frozenView_->verticalHeader()->hide();
        frozenView_->verticalHeader()->setDefaultSectionSize(verticalHeader()->defaultSectionSize());
        frozenView_->horizontalHeader()->setSectionsMovable(false);
        frozenView_->horizontalHeader()->setSectionsClickable(true);
        frozenView_->horizontalHeader()->setHighlightSections(false);
        // the rows move together, whichever of the two is scrolled
        connect(verticalScrollBar(), &QScrollBar::valueChanged, frozenView_->verticalScrollBar(), &QScrollBar::setValue);
        // The two connections do not run in a circle: a scroll bar signals only when its value
        // really changes.
        connect(frozenView_->verticalScrollBar(), &QScrollBar::valueChanged, verticalScrollBar(), &QScrollBar::setValue);
        connect(frozenView_->horizontalHeader(), &QHeaderView::sectionClicked, this, &DBGrid::titleClicked);
        connect(frozenView_->horizontalHeader(), &QHeaderView::sectionResized, this, [this](int logical, int, int size) {
            // The comparison ends the round trip with sectionResized, which sets the width on the
            // frozen view in turn.
            if (logical < frozen_ && columnWidth(logical) != size)
                setColumnWidth(logical, size);
        });
        // The frozen view takes no focus itself, so a click on it gives the keyboard to the grid.
        connect(frozenView_, &QAbstractItemView::pressed, this, [this] { setFocus(); });
        // A reset can bring other columns, so which are shown and how wide is worked out again.
        connect(model_, &QAbstractItemModel::modelReset, this, &DBGrid::syncFrozen);
    }
    // the cells scroll by pixels, so that a column passes under the frozen ones smoothly
    if (frozen_ > 0)
        setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    syncFrozen();
}

// Adds up the visible widths of the first columns. The count may be larger than the list, which
// then counts as all frozen.
int DBGrid::FrozenWidth() const
{
    int width = 0;
    for (int c = 0; c < qMin(frozen_, int(columns_.size())); ++c) {
        if (!isColumnHidden(c))
            width += columnWidth(c);
    }
    return width;
}

// The frozen view shows the first columns as the grid does, and nothing else.
void DBGrid::syncFrozen()
{
    if (!frozenView_)
        return;
    QHeaderView *header = frozenView_->horizontalHeader();
    header->setSectionResizeMode(columnResizing_ ? QHeaderView::Interactive : QHeaderView::Fixed);
    for (int c = 0; c < model_->columnCount(); ++c) {
        // The frozen view has all the model's columns; those past the count, or hidden in the
        // grid, are hidden here too, so that it ends where the frozen part ends.
        const bool shown = c < frozen_ && !isColumnHidden(c);
        frozenView_->setColumnHidden(c, !shown);
        if (shown)
            frozenView_->setColumnWidth(c, columnWidth(c));
    }
    placeFrozen();
}

void DBGrid::placeFrozen()
{
    if (!frozenView_)
        return;
    const int width = FrozenWidth();
    frozenView_->setVisible(frozen_ > 0 && width > 0);
    // Asked relative to the grid, so the view is placed even before the window is on screen.
    if (!frozenView_->isVisibleTo(this))
        return;
    const QRect vp = viewport()->geometry();
    const bool titles = !horizontalHeader()->isHidden();
    const int title = titles ? horizontalHeader()->height() : 0;
    frozenView_->horizontalHeader()->setVisible(titles);
    frozenView_->horizontalHeader()->setFixedHeight(title);
    // Begins above the viewport by the height of the titles, so its header covers the grid's: with
    // the cells from 24 down and titles 24 high, it starts at 0.
    frozenView_->setGeometry(vp.left(), vp.top() - title, width, vp.height() + title);
    // Brought level with the grid again, since a new height can change the scroll range.
    frozenView_->verticalScrollBar()->setValue(verticalScrollBar()->value());
    frozenView_->raise();
}

void DBGrid::scrollTo(const QModelIndex &index, ScrollHint hint)
{
    if (frozen_ == 0 || !frozenView_ || !index.isValid()) {
        QTableView::scrollTo(index, hint);
        return;
    }
    const int sideways = horizontalScrollBar()->value();
    // The base knows nothing of the overlay: it may scroll sideways for a cell that is already in
    // sight, or stop with the cell beneath the frozen columns. Both are corrected below.
    QTableView::scrollTo(index, hint);
    if (index.column() < frozen_) {
        // a frozen cell is always in sight: only the rows move
        horizontalScrollBar()->setValue(sideways);
        return;
    }
    // a scrolling cell is brought out from under the frozen columns
    const int hidden = FrozenWidth() - visualRect(index).left();
    if (hidden > 0)
        horizontalScrollBar()->setValue(horizontalScrollBar()->value() - hidden);
}

// A frozen cell has its copy in the overlay on top, where an editor opened by the grid would be
// hidden, so no trigger opens one, keys included.
bool DBGrid::edit(const QModelIndex &index, EditTrigger trigger, QEvent *event)
{
    if (frozenView_ && index.isValid() && index.column() < frozen_)
        return false;
    return QTableView::edit(index, trigger, event);
}

void DBGrid::keyPressEvent(QKeyEvent *event)
{
    // Escape outside a cell's editor drops the row being inserted, and its line with it.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier && state() != EditingState && query_
        && query_->Active() && query_->State() == DataSetState::Insert) {
        try {
            // The line itself goes when the query's change of state reaches the model, not here.
            query_->Cancel();
        } catch (const std::exception &e) {
            HandleWidgetError(e);
        }
        // Accepted even when the cancel failed, so that the key does not travel on to the window
        // around and close a dialog.
        event->accept();
        return;
    }
    QTableView::keyPressEvent(event);
}

// ---------------------------------------------------------------- options

void DBGrid::SetReadOnly(bool on)
{
    readOnly_ = on;
    // The cells' flags depend on this setting, and the reset makes the views ask for them again.
    model_->Reset();
    syncCurrentRow();
}

void DBGrid::SetAllowEditing(bool on)
{
    editing_ = on;
    model_->Reset();
    syncCurrentRow();
}

void DBGrid::SetColumnResizing(bool on)
{
    columnResizing_ = on;
    applyWidths();
}

void DBGrid::SetTitleLines(int lines)
{
    titleLines_ = qMax(1, lines);
    // Room for the given number of lines: 2 lines of a font 15 high make 2 * 17 + 6 = 40 pixels.
    // It is a minimum, so taller titles still fit.
    horizontalHeader()->setMinimumHeight(titleLines_ * (fontMetrics().height() + 2) + 6);
}

bool DBGrid::CanEdit() const { return !readOnly_ && editing_ && query_ && query_->Active(); }

int DBGrid::CurrentLine() const { return model_->CurrentLine(); }

// The text of a cell as shown, except that a check box gives its stored value since it displays
// none. A picture column gives an empty text.
QString DBGrid::CellText(int row, int column) const
{
    const QModelIndex index = model_->index(row, column);
    switch (ColumnKind(column)) {
    case GridColumnKind::CheckBox:
        return index.data(Qt::EditRole).toString();
    default:
        return index.data(Qt::DisplayRole).toString();
    }
}

// ---------------------------------------------------------------- layout

void DBGrid::SetKeepsLayout(bool on, const QString &section)
{
    keepsLayout_ = on;
    layoutSection_ = section;
}

// Writes the number of columns and then a numbered line for each, such as "Coluna1=NOME;30". Only
// order and width are kept; titles, read-only marks and groups stay with the program's list.
QStringList DBGrid::SaveLayout() const
{
    QStringList lines;
    lines << QStringLiteral("Colunas=%1").arg(columns_.size());
    for (int i = 0; i < columns_.size(); ++i)
        lines << QStringLiteral("Coluna%1=%2;%3").arg(i + 1).arg(columns_.at(i).fieldName).arg(columns_.at(i).width);
    return lines;
}

// Applies what SaveLayout wrote to the present columns. Lines that cannot be read are skipped, and
// if none remains the grid stays as it is.
void DBGrid::LoadLayout(const QStringList &lines)
{
    // Keyed by column number, so the order follows the numbers and not the lines; of two lines
    // with one number the last counts.
    QMap<int, QPair<QString, int>> saved;
    for (const QString &line : lines) {
        const int eq = line.indexOf(QLatin1Char('='));
        if (eq < 0)
            continue;
        const QString key = line.left(eq).trimmed();
        // The line with the count begins with the same word and is left out by name; the count
        // itself is not used.
        if (!key.startsWith(QStringLiteral("Coluna"), Qt::CaseInsensitive) || key.compare(QStringLiteral("Colunas"), Qt::CaseInsensitive) == 0)
            continue;
        bool ok = false;
        const int n = key.mid(6).toInt(&ok);
        const QStringList value = line.mid(eq + 1).split(QLatin1Char(';'));
        if (!ok || value.size() < 2)
            continue;
        // A width that is not a number becomes 0, which below means the column keeps the width it
        // has.
        saved.insert(n, {value.at(0).trimmed(), value.at(1).trimmed().toInt()});
    }
    if (saved.isEmpty())
        return;
    const std::optional<Place> place = takePlace();
    if (!explicitList_) {
        // Make the query's own columns the list, so the arrangement can be kept.
        explicitList_ = true;
    }
    QList<GridColumn> ordered;
    // Columns are taken out of this copy as they are found, so none appears twice; what is left
    // goes to the end. With A, B, C and saved lines for C with 20 and A with 0, the result is C at
    // 20, A at its own width, then B. A saved field that no longer exists is ignored.
    QList<GridColumn> rest = columns_;
    for (const auto &entry : saved) {
        for (int i = 0; i < rest.size(); ++i) {
            if (rest.at(i).fieldName.compare(entry.first, Qt::CaseInsensitive) == 0) {
                GridColumn c = rest.takeAt(i);
                if (entry.second > 0)
                    c.width = entry.second;
                ordered << c;
                break;
            }
        }
    }
    columns_ = ordered + rest;
    rebuild(place);
}

void DBGrid::SetColumnColor(const QString &fieldName, const QColor &color)
{
    extras_[fieldName.toUpper()].background = color;
    viewport()->update();
}

// The title as one line for messages: "(%)~Percentual:" gives "(%) Percentual". The group is not
// part of it, and a title with nothing left falls back to the field's label.
QString DBGrid::ColumnTitle(int column) const
{
    if (column < 0 || column >= columns_.size())
        return QString();
    QString title = columns_.at(column).title;
    title.replace(QLatin1Char('~'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    title = title.simplified();
    while (title.endsWith(QLatin1Char(':')))   // a title written as a label's ("(%) Percentual:")
        title.chop(1);
    title = title.trimmed();
    if (title.isEmpty())
        if (const Field *field = ColumnField(column))
            title = field->DisplayLabel();
    return title;
}

// Names a field for a message even when it has no column: the column's title first, then the
// query's label, else an empty text.
QString DBGrid::TitleOfField(const QString &fieldName) const
{
    const int column = ColumnIndex(fieldName);
    if (column >= 0)
        return ColumnTitle(column);
    const Field *field = query_ && query_->Active() ? query_->FindField(fieldName) : nullptr;
    return field ? field->DisplayLabel() : QString();
}

void DBGrid::SetColumnTitle(const QString &fieldName, const QString &title)
{
    const int c = ColumnIndex(fieldName);
    if (c < 0)
        return;
    columns_[c].title = title;
    // The column list is shared by both headers, and this signal from their common model has both
    // draw the new title.
    Q_EMIT model_->headerDataChanged(Qt::Horizontal, c, c);
}

// ---------------------------------------------------------------- cell colours

QVariant GridCellInfo::Value(const QString &name) const { return grid ? grid->LineValue(row, name) : QVariant(); }

// Takes a line of the grid, not a record number. On the line being inserted the value comes from
// the field, as the row has no stored record yet.
QVariant DBGrid::LineValue(int line, const QString &fieldName) const
{
    if (!query_ || !query_->Active() || line < 0 || line >= model_->rowCount())
        return QVariant();
    const Field *field = query_->FindField(fieldName);
    if (!field)
        return QVariant();
    return line == model_->InsertedLine() ? field->Value() : query_->StoredValueAt(model_->RecordOf(line), field->Index());
}

void DBGrid::SetOnCellColor(GridCellColorEvent event)
{
    onCellColor_ = std::move(event);
    // Colours are asked for at each painting, so a repaint is enough and no reset is needed.
    viewport()->update();
}

void DBGrid::SetOnCellEditable(GridCellEditableEvent event)
{
    onCellEditable_ = std::move(event);
}

// Without a handler every cell is allowed; the other conditions are tested by the model's flags,
// which call this last.
bool DBGrid::CellEditable(int row, int column) const
{
    if (!onCellEditable_ || !query_ || !query_->Active() || column < 0 || column >= columns_.size())
        return true;
    GridCellInfo info;
    info.grid = this;
    info.row = row;
    info.fieldName = columns_.at(column).fieldName;
    return onCellEditable_(info);
}

GridCellColors DBGrid::CellColors(int row, int column, bool selected, const QRect &rect) const
{
    // Starts with nothing set, and the handler fills in only what it wants. A colour left invalid
    // or a null picture lets the cell keep its usual look.
    GridCellColors colors;
    if (!onCellColor_ || !query_ || !query_->Active() || column < 0 || column >= columns_.size())
        return colors;
    GridCellInfo info;
    info.grid = this;
    info.row = row;
    info.fieldName = columns_.at(column).fieldName;
    // Only the delegate passes the cell's rectangle; the model's calls give none, so a handler
    // must not count on it for its colours.
    info.rect = rect;
    info.selected = selected;
    onCellColor_(info, colors);
    return colors;
}
