// The dataset of the program: a query on a Connection with its rows held on the client.
// SQL text as a list of lines, named parameters, a row buffer with a cursor, fields by
// name (case-insensitive) with old values, editing, cached updates applied through an
// update object, filters, client-side sorting and calculated fields.
#pragma once
#include "platform/data/field.h"

#include <QBitArray>
#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>
#include <vector>

class Connection;
class Query;
class StatementResult;
struct BoundStatement;
class FilterExpression;
class EDatabaseError;

// The kind its maker gives a query: BDE for a plain query (the default), UniDAC for a work
// query of TFuncoesUniDAC::CriaQuery, SQLDirect for a query of the third connection. Every
// kind behaves the same; the kind is kept for callers that ask for it.
enum class AccessLayer { BDE, UniDAC, SQLDirect };

enum class DataSetState { Inactive, Browse, Edit, Insert, CalcFields };
enum class UpdateKind { Modify = 0, Insert = 1, Delete = 2 };
enum class UpdateStatus { Unmodified, Modified, Inserted, Deleted };
enum class UpdateAction { Fail, Abort, Skip, Retry };

struct LocateOptions {
    bool caseInsensitive = false;
    bool partialKey = false;
};

// A named parameter of the SQL text.
class Param {
public:
    explicit Param(const QString &name) : name_(name) {}
    const QString &Name() const { return name_; }
    const QVariant &Value() const { return value_; }
    void SetValue(const QVariant &value) { value_ = value; bound_ = true; }
    void Clear() { value_ = QVariant(); bound_ = true; }
    bool IsNull() const { return !value_.isValid() || value_.isNull(); }
    bool Bound() const { return bound_; }
    // Typed setters: a text set here stays text on the server (a memo passed as text).
    void SetAsString(const QString &v) { SetValue(v); }
    void SetAsInteger(int v) { SetValue(v); }
    void SetAsLargeInt(qint64 v) { SetValue(v); }
    void SetAsFloat(double v) { SetValue(v); }
    void SetAsDateTime(const QDateTime &v) { SetValue(v); }
    void SetAsDate(const QDate &v) { SetValue(v); }
    void SetAsBoolean(bool v) { SetValue(v); }
    QString AsString() const { return value_.toString(); }
    int AsInteger() const { return value_.toInt(); }

private:
    QString name_;
    QVariant value_;
    bool bound_ = false;
};

// Receives the cached rows of a dataset and writes them to the database.
class UpdateObject {
public:
    virtual ~UpdateObject() = default;
    // Writes the dataset's current row (its old and new values) as the given kind.
    virtual void Apply(UpdateKind kind) = 0;
    virtual Query *DataSet() const { return dataSet_; }
    virtual void SetDataSet(Query *dataSet) { dataSet_ = dataSet; }

protected:
    Query *dataSet_ = nullptr;
};

// The lines of a query's SQL text. Changing them closes the query and parses the
// parameters again (values of parameters that keep their name are kept).
class SqlText {
public:
    explicit SqlText(Query *owner) : owner_(owner) {}
    void Add(const QString &line);
    void Clear();
    void Assign(const QStringList &lines);
    void SetText(const QString &text);
    QString Text() const;
    int Count() const { return int(lines_.size()); }
    const QString &operator[](int i) const { return lines_.at(i); }
    const QStringList &Lines() const { return lines_; }
    SqlText &operator<<(const QString &line) { Add(line); return *this; }

private:
    void changed();
    Query *owner_;
    QStringList lines_;
};

class Query : public QObject {
    Q_OBJECT
public:
    explicit Query(Connection *connection = nullptr, QObject *parent = nullptr,
                   AccessLayer layer = AccessLayer::BDE);
    ~Query() override;

    // --- connection, layer and SQL text
    Connection *GetConnection() const { return connection_; }
    void SetConnection(Connection *connection);
    AccessLayer Layer() const { return layer_; }
    void SetLayer(AccessLayer layer) { layer_ = layer; }
    SqlText &SQL() { return sql_; }
    const SqlText &SQL() const { return sql_; }

    // --- parameters
    QList<Param *> Params() const;
    Param &ParamByName(const QString &name);   // raises EDatabaseError when absent
    Param *FindParam(const QString &name) const;
    int ParamCount() const { return int(params_.size()); }

    // --- running
    void Open();
    // Opens the queries (those not open yet) with one request to the server when they are
    // statements with parameters on one connection, each with the rows Open would read;
    // otherwise one after the other. A refused statement raises its error and leaves every
    // query of the request closed.
    static void OpenTogether(const QList<Query *> &queries);
    // Opens the query, then the queries `following` readies from the rows the server sent
    // for it (it sets their parameters; none: nothing more is opened). Those go together (as
    // OpenTogether) and are sent before this query's rows are loaded, so the server runs them
    // meanwhile. When one of them fails this query is open all the same, they stay closed,
    // and the error is raised.
    void OpenThen(const std::function<QList<Query *>(const StatementResult &)> &following);
    void ExecSQL();
    void Close();
    bool Active() const { return state_ != DataSetState::Inactive; }
    void Refresh();                 // runs the statement again, keeping the cursor's row number
    int RowsAffected() const { return rowsAffected_; }

    // --- fields
    int FieldCount() const { return int(fields_.size()); }
    Field &Fields(int index) const { return *fields_.at(index); }
    Field *FindField(const QString &name) const;
    Field &FieldByName(const QString &name) const;   // raises EDatabaseError when absent
    QStringList FieldNames() const;
    // A calculated field, declared before Open; its value is set in OnCalcFields.
    void AddCalculatedField(const QString &name, FieldType type);
    // A data field of a query without SQL (a table held only in memory), before CreateDataSet.
    void AddFieldDef(const QString &name, FieldType type, int size = 0);
    void CreateDataSet();

    // --- cursor
    void First();
    void Last();
    void Next();
    void Prior();
    void MoveBy(int distance);
    bool Eof() const { return eof_; }
    bool Bof() const { return bof_; }
    bool IsEmpty() const { return view_.empty(); }
    int RecordCount() const { return int(view_.size()); }
    int RecNo() const { return view_.empty() ? 0 : cursor_ + 1; }   // 1-based
    void SetRecNo(int recNo);
    // Moves to the first visible row whose fields ("A;B") hold the values.
    bool Locate(const QString &fieldNames, const QVariantList &values, LocateOptions options = {});
    bool Locate(const QString &fieldName, const QVariant &value, LocateOptions options = {})
    {
        return Locate(fieldName, QVariantList{value}, options);
    }

    // --- editing
    DataSetState State() const { return state_; }
    // A row being edited or inserted and not posted yet.
    bool Editing() const { return state_ == DataSetState::Edit || state_ == DataSetState::Insert; }
    void Edit();
    void Insert();
    void Append();
    void Post();
    void Cancel();
    void Delete();
    bool Modified() const { return Editing() ? editModified_ : false; }

    // --- cached updates
    bool CachedUpdates() const { return cachedUpdates_; }
    void SetCachedUpdates(bool on);
    UpdateObject *GetUpdateObject() const { return updateObject_; }
    void SetUpdateObject(UpdateObject *object);
    bool UpdatesPending() const;
    UpdateStatus RowUpdateStatus() const;      // of the current row
    // Which cached rows the cursor shows (deleted rows are hidden by default).
    void SetUpdateRecordTypes(bool unmodified, bool modified, bool inserted, bool deleted);
    // Writes every cached change through the update object, in row order, as
    // Connection::ApplyUpdates({this}) does: inside the connection's open transaction the changes
    // are written in it and held until it commits (a rollback of it, or of a savepoint taken
    // before, makes every one of them pending again); outside one the apply is a unit of its own.
    // A change already written in the open transaction is not written again: a row changed
    // since is written as a change from the values written.
    void ApplyUpdates();
    void CommitUpdates();   // forgets the cached changes, applied or not
    // Undoes the cached changes; a change already written in the open transaction stays.
    void CancelUpdates();

    // --- filters and order
    QString Filter() const { return filterText_; }
    void SetFilter(const QString &expression);   // raises EDatabaseError on a malformed expression
    bool Filtered() const { return filtered_; }
    void SetFiltered(bool on);
    bool FilterCaseInsensitive() const { return filterCaseInsensitive_; }
    void SetFilterCaseInsensitive(bool on);
    // Client-side order of the rows: "A;B"; a name followed by " DESC" sorts that field down.
    void SetIndexFieldNames(const QString &names);
    QString IndexFieldNames() const { return indexFieldNames_; }

    // --- master-detail: parameters of this query named after fields of the master take the
    // master row's values, and this query is opened again whenever the master moves to
    // another row (closed while the master is closed or empty).
    void SetMasterSource(Query *master);
    Query *MasterSource() const { return master_; }

    // --- the grids showing this query: while disabled (calls nest), they leave the query's row
    // and cursor changes alone and catch up once when the last EnableControls comes, so a
    // rebuild of many rows does not redraw at every row. The query's own events (AfterScroll...)
    // and signals still come as usual, so details and bound edits follow every move.
    void DisableControls() { ++controlsDisabled_; }
    void EnableControls();
    bool ControlsDisabled() const { return controlsDisabled_ > 0; }

    // --- bound controls: a control holding a text it has not written into the row (one its field
    // refused while it was typed) writes it or raises the refusal when the row is posted, before
    // BeforePost, as a record is updated from its controls. One updater per control, dropped with
    // the control.
    void AddRecordUpdater(QObject *control, std::function<void()> update);
    void RemoveRecordUpdater(QObject *control);

    // --- events
    std::function<void(Query &)> BeforeOpen, AfterOpen, BeforeClose, AfterClose;
    std::function<void(Query &)> BeforeEdit, AfterEdit, BeforeInsert, AfterInsert, OnNewRecord;
    std::function<void(Query &)> BeforePost, AfterPost, BeforeCancel, AfterCancel;
    std::function<void(Query &)> BeforeDelete, AfterDelete, BeforeScroll, AfterScroll;
    std::function<void(Query &)> OnCalcFields;
    std::function<bool(Query &)> OnFilterRecord;
    // Called when applying a row fails; the action decides what happens next (Fail raises).
    std::function<void(Query &, const EDatabaseError &, UpdateKind, UpdateAction &)> OnUpdateError;
    // Called when a post or a delete fails; leaving the action at Fail raises the error.
    std::function<void(Query &, const EDatabaseError &, UpdateAction &)> OnPostError, OnDeleteError;

    // --- for Field
    QVariant fieldValue(int index) const;
    void setFieldValue(int index, const QVariant &value);
    QVariant fieldOldValue(int index) const;
    QVariant fieldNewValue(int index) const;
    // For grids: value of a visible row without moving the cursor.
    QVariant ValueAt(int recIndex, int fieldIndex) const;
    // The same for the stored rows alone: while a row is inserted, the current row keeps its
    // own values (the new row is read through the fields).
    QVariant StoredValueAt(int recIndex, int fieldIndex) const;
    // Where the row being inserted shows among the visible rows: at the current row's place
    // (Insert) or after the last one (Append, or an empty query); -1 when none is inserted.
    int InsertingAt() const;
    // Every row the query holds now, the ones its filter hides too (deleted rows not): the
    // values of the fields named, the row being edited or inserted as edited; the values as
    // stored (as OldValue gives them; NULL for a row not stored yet); and whether it is the
    // current row. For a check of everything a screen holds that neither moves the cursor nor
    // posts.
    struct HeldRow {
        QVariantList values, stored;
        bool current = false;
    };
    QList<HeldRow> HeldRows(const QStringList &fieldNames) const;

Q_SIGNALS:
    void opened();
    void closed();
    void rowsChanged();              // rows added, removed, filtered or re-ordered
    void recordChanged(int recIndex); // a value of that visible row changed
    void scrolled();                 // the cursor moved
    void stateChanged();
    void controlsEnabled();          // the last EnableControls: controls show the query anew

private:
    friend class SqlText;
    friend class Field;
    friend class Connection;
    struct Row {
        QVector<QVariant> cur;
        QVector<QVariant> orig;   // values as read, kept from the first cached change on
        QBitArray touched;
        UpdateStatus status = UpdateStatus::Unmodified;
        // The row's change as written in the connection's open transaction (Unmodified:
        // nothing written) and the values written, the row's old values from then on.
        UpdateStatus written = UpdateStatus::Unmodified;
        QVector<QVariant> writtenValues;
        quint64 id = 0;
    };
    // A row's written state before a write, to undo the write when the transaction (or the
    // savepoint) that holds it is rolled back.
    struct WriteUndo {
        quint64 seq;
        quint64 rowId;
        UpdateStatus written;
        QVector<QVariant> writtenValues;
    };

    // For Connection: writes the cached changes not yet written in the open transaction.
    void writeCachedUpdates();
    // For Connection, when the transaction that holds the applied changes ends.
    quint64 writeMark() const { return nextWriteSeq_; }
    // Commit: the written changes become the rows' values read; changes made after the last
    // write stay in the cache.
    void settleWrites();
    // Rollback: the writes from the mark on are forgotten; their changes stay in the cache.
    void undoWrites(quint64 mark);
    void removeRows(const std::function<bool(const Row &)> &drop);

    void sqlChanged();
    void parseParams();
    StatementResult runStatement(bool wantRows);
    // The bound values and the session's statement of the text, taken for this query.
    BoundStatement takeStatement();
    // Notes the rows a statement touched; raises when rows were wanted and none came.
    void checkResult(const StatementResult &result, bool wantRows);
    // Loads the rows of the statement run to open the query and shows them.
    void finishOpen(const StatementResult &result);
    // The loaded rows become the open query's: the cursor on the first, the views told.
    void showRows();
    void loadRows(const StatementResult &result);
    // Forgets the statement prepared for the text (dropping it from the server when its
    // session is still the current one).
    void dropStatement(bool onServer);
    void checkActive() const;
    void checkBrowse();
    Row *activeRow();
    const Row *activeRow() const;
    int currentRowIndex() const;
    void rebuildView(int keepRowIndex);
    // The list of visible rows of an unsorted query after the row at rowIndex was posted
    // (inserted: it was added there) or deleted (erased: taken out of the rows, else marked),
    // the other rows' visibility as it was; the cursor as rebuildView leaves it.
    bool viewFollowsRows() const;   // unsorted, and no filter function to judge the rows
    void viewAfterPost(int rowIndex, bool inserted);
    void viewAfterDelete(int rowIndex, bool erased);
    bool rowVisible(int rowIndex);
    void calculate(Row &row);
    void scrolledTo(int newCursor);
    void applyRow(int rowIndex, UpdateKind kind);
    // Writes a row through the update object; the handler chooses what a failure does
    // (false: the row was skipped).
    bool writeRow(Row &row, UpdateKind kind,
                  const std::function<void(const EDatabaseError &, UpdateAction &)> &onError);
    void beginInsert(bool atEnd);
    void endEdit(bool tell = true);
    EDatabaseError notActiveError() const;

    Connection *connection_ = nullptr;
    AccessLayer layer_;
    SqlText sql_;
    std::vector<std::unique_ptr<Param>> params_;
    std::vector<QString> paramOrder_;   // names in the order of $1, $2, ...
    QString positionalSql_;
    QString statementText_;        // the text whose prepared statement is in use, on the session below
    quint64 statementSession_ = 0;
    int rowsAffected_ = -1;

    std::vector<std::unique_ptr<Field>> fields_;
    QHash<QString, int> fieldIndex_;    // lower-case name -> index
    mutable QHash<QString, int> fieldAsWritten_;   // names as FindField was given them -> index
    std::vector<std::unique_ptr<Field>> calcDefs_;
    std::vector<std::unique_ptr<Field>> memoryDefs_;

    std::vector<Row> rows_;
    std::vector<int> view_;   // visible rows, in cursor order
    int cursor_ = 0;
    bool eof_ = true, bof_ = true;

    DataSetState state_ = DataSetState::Inactive;
    Row editRow_;
    int editRowIndex_ = -1;   // row being edited, or where an insert goes (-1: end)
    bool editModified_ = false;
    Row *calcRow_ = nullptr;
    Row *applyRow_ = nullptr;

    bool cachedUpdates_ = false;
    UpdateObject *updateObject_ = nullptr;
    std::vector<WriteUndo> writeLog_;   // writes of the open transaction, oldest first
    quint64 nextWriteSeq_ = 1;
    quint64 nextRowId_ = 1;
    bool showUnmodified_ = true, showModified_ = true, showInserted_ = true, showDeleted_ = false;

    QString filterText_;
    std::unique_ptr<FilterExpression> filterExpr_;
    bool filterBound_ = false;   // its fields resolved for the query's fields (rowVisible)
    bool filtered_ = false;
    bool filterCaseInsensitive_ = false;
    QString indexFieldNames_;
    Query *master_ = nullptr;
    void refreshFromMaster();
    int controlsDisabled_ = 0;
    QHash<QObject *, std::function<void()>> recordUpdaters_;
};
