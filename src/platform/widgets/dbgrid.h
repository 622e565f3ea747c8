// The program's data grid: a table view over a Query. The columns come from a column list,
// one text per shown column: field name, tab, width in characters, tab, title, tab,
// read-only mark ("T"/"F") and optionally a tab and a group name. An empty list shows every
// visible field of the query. Columns can show a check box ("T"/"F" values), a picture from
// the shared lists, a combo box with a value per item or a date picker; a footer line can
// carry a text per column. Clicking a title sorts the rows by that column. The current row
// of the grid is the query's current row. Edits are written to the query's row at once.
// A row being inserted has its own line (at the current row's place, or after the last one
// when appended) with the cursor on it: its cells are typed into the new row, which is
// posted when the cursor leaves the line and dropped by Escape or a cancel.
// The first columns of the list can be frozen: they stay in place while the others scroll
// sideways under them.
#pragma once
#include <QAbstractTableModel>
#include <QColor>
#include <QHash>
#include <QKeyEvent>
#include <QList>
#include <QModelIndex>
#include <QObject>
#include <QPair>
#include <QPixmap>
#include <QRect>
#include <QResizeEvent>
#include <QString>
#include <QStringList>
#include <QTableView>
#include <QVariant>
#include <QWidget>
#include <functional>
#include <optional>

class Query;
class Field;
class DBGrid;

// One entry of the column list.
struct GridColumn {
    QString fieldName;
    int width = 10;        // characters
    QString title;
    bool readOnly = false;
    QString group;

    QString ToText() const;
    static GridColumn FromText(const QString &text);
};

// The cell a grid is about to paint, handed to its cell-colour event: the grid's line, the
// column's field, the cell's rectangle (empty when asked outside painting) and whether the
// cell is selected. Value reads any field of the same row (the new row's on its line).
struct GridCellInfo {
    const DBGrid *grid = nullptr;
    int row = -1;
    QString fieldName;
    QRect rect;
    bool selected = false;
    QVariant Value(const QString &fieldName) const;
};

// What the cell-colour event sets for one cell; what it leaves unset keeps the grid's own.
// A picture is drawn stretched over the cell, under its text; bold draws the text in bold.
struct GridCellColors {
    QColor background;
    QColor foreground;
    QPixmap picture;
    bool bold = false;
};
using GridCellColorEvent = std::function<void(const GridCellInfo &, GridCellColors &)>;
// Whether a cell that its column and its field leave changeable may be changed in its row.
using GridCellEditableEvent = std::function<bool(const GridCellInfo &)>;
// The items (text shown, value stored) a combo cell's editor offers on a line of the grid.
using GridComboItemsEvent = std::function<QList<QPair<QString, QVariant>>(int row)>;

// How a column shows and edits its value.
enum class GridColumnKind { Text, CheckBox, Picture, Combo, Date };

// What a grid does with an exception raised while it writes an edit to the query. By
// default it shows the message in an error box; the program routes it to its error form.
using WidgetErrorHandler = std::function<void(const std::exception &)>;
void SetWidgetErrorHandler(WidgetErrorHandler handler);   // empty restores the default
void HandleWidgetError(const std::exception &error);
// The same, a field's refusal (EFieldValueError) naming the field by the title the widget shows
// for it (titleOf gets the field's name; an empty title keeps the field's own).
void HandleWidgetError(const std::exception &error, const std::function<QString(const QString &fieldName)> &titleOf);

// The table model of a grid: rows of the query and the row being inserted, columns of the
// grid's list.
class DataGridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit DataGridModel(DBGrid *grid);
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    void Reset();
    void RowsChanged();
    // The query started or ended an insert: the new row's line comes or goes (false: the
    // lines stay as they are).
    bool StateChanged();
    // The line of the row being inserted (-1: none).
    int InsertedLine() const { return inserted_; }
    // The query's visible row shown on a line (-1: the inserted line's), and the reverse.
    int RecordOf(int line) const;
    int LineOf(int record) const;
    // The line of the query's current row: the inserted line while inserting (-1: none).
    int CurrentLine() const;

private:
    DBGrid *grid_;
    int rows_ = 0;
    int inserted_ = -1;
};

class DBGrid : public QTableView {
    Q_OBJECT
public:
    explicit DBGrid(QWidget *parent = nullptr);
    ~DBGrid() override;

    // --- data
    void SetDataSet(Query *query);
    Query *DataSet() const { return query_; }
    // The field of a column (null when the query lacks it or is closed).
    Field *ColumnField(int column) const;
    // The field of the current column.
    Field *SelectedField() const;

    // --- column list
    // The shown columns as list entries (the query's fields when no list was given).
    QStringList Selected() const;
    void SetSelected(const QStringList &list);
    const QList<GridColumn> &Columns() const { return columns_; }
    int ColumnIndex(const QString &fieldName) const;   // -1 when not shown
    // Shows again what the fields say: hidden fields' columns are hidden.
    void RefreshColumns();
    // Width in characters and title of a shown column.
    void SetColumnWidthChars(const QString &fieldName, int width);
    int ColumnWidthChars(const QString &fieldName) const;

    // --- column kinds
    void SetCheckBoxColumn(const QString &fieldName, const QString &checked = QStringLiteral("T"),
                           const QString &unchecked = QStringLiteral("F"));
    // The picture of a value: an index of the shared lists (negative: none).
    void SetPictureColumn(const QString &fieldName, std::function<int(const QVariant &)> picture, int size = 16);
    // Items of a combo column: the text shown and the value stored.
    void SetComboColumn(const QString &fieldName, const QList<QPair<QString, QVariant>> &items);
    // The items the editor of a combo column offers, asked each time an editor opens for a row
    // (empty: the column's items); the column's items still give the text every value shows.
    void SetComboEditorItems(const QString &fieldName, GridComboItemsEvent event);
    void SetDateColumn(const QString &fieldName);
    // The background of a column's cells (an invalid colour gives the grid's own).
    void SetColumnColor(const QString &fieldName, const QColor &color);
    // Changes the title of a shown column.
    void SetColumnTitle(const QString &fieldName, const QString &title);
    // The title a column shows, on one line and without a label's closing colon (the field's
    // label when it has none): the name a refused value's message gives the column.
    QString ColumnTitle(int column) const;
    // The title of the column showing a field, else the field's label.
    QString TitleOfField(const QString &fieldName) const;
    GridColumnKind ColumnKind(int column) const;
    QString CheckedValue(int column) const;
    QString UncheckedValue(int column) const;
    QPixmap ColumnPicture(int column, const QVariant &value) const;
    const QList<QPair<QString, QVariant>> ComboItems(int column) const;
    // The items the column's editor offers in a row.
    QList<QPair<QString, QVariant>> ComboEditorItems(int row, int column) const;
    // Ticks or clears a check-box column of the current row.
    void ToggleCheck(const QString &fieldName);

    // --- edit events
    // The items a combo column's editor offers when it drops down (empty event: the column's
    // fixed items). The display of stored values keeps using the fixed items.
    std::function<QList<QPair<QString, QVariant>>(const QString &fieldName)> OnComboDropDown;
    // Called with the field and the value the user chose or typed, on the current row, before
    // the grid writes it; returning true means the screen dealt with it and nothing is written.
    // A typed or pasted text reaches it read as its field reads a typed text (Field::TextValue):
    // one line (a line break at its end dropped), a number as exact text with a decimal point
    // (null when empty), a date as a date; a text the field refuses is refused in the column's
    // title before the screen hears of it. The screen's own rules run on the value read, never
    // on the text again.
    std::function<bool(const QString &fieldName, const QVariant &value)> OnCellWrite;
    // A search button in the editor of a column: the editor shows the value, read-only when
    // typing is not allowed, and the button runs the action on the current row.
    void SetEditButton(const QString &fieldName, std::function<void()> action, bool typing = true);
    // Runs the search button of a column on the current row (nothing when it has none).
    bool ClickEditButton(const QString &fieldName);
    // Whether a shown column has a search button, and whether its text can be typed.
    bool HasEditButton(int column, bool *typing = nullptr) const;

    // --- cell colours
    // The screen's event that colours each cell from its row (empty: the grid's own colours).
    void SetOnCellColor(GridCellColorEvent event);
    // The colours of one cell as the event gives them (the grid's own when no event is set).
    GridCellColors CellColors(int row, int column, bool selected, const QRect &rect = QRect()) const;
    // The screen's event that keeps single cells read-only (empty: the columns and fields decide).
    void SetOnCellEditable(GridCellEditableEvent event);
    bool CellEditable(int row, int column) const;

    // --- footer
    void SetShowFooter(bool on);
    bool ShowFooter() const { return showFooter_; }
    void SetFooterValue(const QString &fieldName, const QString &text);
    QString FooterValue(const QString &fieldName) const;

    // --- frozen columns
    // The first columns of the list stay at the left while the others scroll sideways (0:
    // none). A frozen cell shows its value and takes the cursor to its row; it is not edited.
    void SetFrozenColumns(int count);
    int FrozenColumns() const { return frozen_; }
    // The width the frozen columns take at the left of the cells.
    int FrozenWidth() const;

    // --- options
    bool ReadOnly() const { return readOnly_; }
    void SetReadOnly(bool on);
    bool AllowEditing() const { return editing_; }
    void SetAllowEditing(bool on);
    bool ColumnResizing() const { return columnResizing_; }
    void SetColumnResizing(bool on);
    bool AllowInsert() const { return allowInsert_; }
    void SetAllowInsert(bool on) { allowInsert_ = on; }
    bool AllowDelete() const { return allowDelete_; }
    void SetAllowDelete(bool on) { allowDelete_ = on; }
    bool SortOnTitleClick() const { return sortOnTitle_; }
    void SetSortOnTitleClick(bool on) { sortOnTitle_ = on; }
    int TitleLines() const { return titleLines_; }
    void SetTitleLines(int lines);
    // True when the user may change values through the grid.
    bool CanEdit() const;

    // --- layout kept in the settings file
    // Column order and widths as "key=value" lines.
    QStringList SaveLayout() const;
    // Applies a saved arrangement: saved columns come first in their order with their widths;
    // columns the layout does not know keep their place after them; unknown fields are ignored.
    void LoadLayout(const QStringList &lines);
    // Settings-file persistence of the layout, switched on by the form helpers.
    bool KeepsLayout() const { return keepsLayout_; }
    void SetKeepsLayout(bool on, const QString &section = QString());
    const QString &LayoutSection() const { return layoutSection_; }

    // The line of the query's current row: the new row's line while a row is inserted (-1: none).
    int CurrentLine() const;
    // Text of a cell as the grid shows it.
    QString CellText(int row, int column) const;
    // The value of a field on a line of the grid (the row being inserted's on its line).
    QVariant LineValue(int line, const QString &fieldName) const;
    int CharWidth() const;

    // Keeps a cell that scrolls out from under the frozen columns.
    void scrollTo(const QModelIndex &index, ScrollHint hint = EnsureVisible) override;
    using QTableView::edit;

Q_SIGNALS:
    void columnWidthChanged(const QString &fieldName);
    void columnMoved(const QString &fieldName);


protected:
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;
    bool edit(const QModelIndex &index, EditTrigger trigger, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void updateGeometries() override;

private:
    friend class DataGridModel;
    struct ColumnExtra {
        GridColumnKind kind = GridColumnKind::Text;
        QString checked, unchecked;
        std::function<int(const QVariant &)> picture;
        int pictureSize = 16;
        std::function<void()> button;
        bool typing = true;
        QList<QPair<QString, QVariant>> items;
        GridComboItemsEvent editorItems;
        QColor background;
    };
    // The cell the view stands on (by its column's field) and how far it is scrolled either way:
    // a reset of the model loses them, the grid gives them back.
    struct Place {
        QString field;
        int horizontal = 0, vertical = 0;
    };
    std::optional<Place> takePlace() const;
    bool givePlace(const std::optional<Place> &place);
    // The columns and the model made again; the view keeps the place given (none: the first
    // column, as a dataset opened again shows it).
    void rebuild(const std::optional<Place> &place);
    void rebuild() { rebuild(takePlace()); }
    void applyWidths();
    void querySignals();
    void syncCurrentRow();
    void titleClicked(int section);
    void sectionResized(int logical, int oldSize, int newSize);
    void sectionMoved(int logical, int oldVisual, int newVisual);
    void placeFooter();
    void syncFrozen();
    void placeFrozen();
    const ColumnExtra *extra(int column) const;
    bool writeValue(int row, int column, const QVariant &value);

    Query *query_ = nullptr;
    DataGridModel *model_;
    QList<GridColumn> columns_;
    bool explicitList_ = false;
    QHash<QString, ColumnExtra> extras_;   // by upper-case field name
    QHash<QString, QString> footers_;       // by upper-case field name
    QWidget *footer_ = nullptr;
    QTableView *frozenView_ = nullptr;
    int frozen_ = 0;
    bool showFooter_ = false;
    bool readOnly_ = false, editing_ = true, columnResizing_ = true;
    bool allowInsert_ = true, allowDelete_ = true, sortOnTitle_ = true;
    int titleLines_ = 1;
    bool keepsLayout_ = false;
    QString layoutSection_;
    bool syncing_ = false;
    bool applying_ = false;
    bool rebuilding_ = false;
    QString sortField_;
    bool sortDescending_ = false;
    QList<QMetaObject::Connection> queryConnections_;
    GridCellColorEvent onCellColor_;
    GridCellEditableEvent onCellEditable_;
};
