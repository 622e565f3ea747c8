// The result of one statement as the server sent it (libpq's text format), read into the
// values the datasets hold: the same types and conversions as Qt's PostgreSQL driver gives
// (numeric as exact text, timestamps as QDateTime, bytea as bytes).
#pragma once
#include <QMetaType>
#include <QString>
#include <QVariant>
#include <memory>

struct pg_result;

class StatementResult {
public:
    StatementResult() = default;
    explicit StatementResult(pg_result *result);   // takes ownership
    StatementResult(StatementResult &&) noexcept = default;
    StatementResult &operator=(StatementResult &&) noexcept = default;
    ~StatementResult();

    bool ReturnsRows() const;     // a statement that returns rows (SELECT, ... RETURNING)
    int RowsAffected() const;     // rows read or written (0 when the command tells none)
    QString CommandTag() const;   // "INSERT 0 1", "ROLLBACK", ...

    int ColumnCount() const;
    QString ColumnName(int column) const;
    int ColumnTypeOid(int column) const;
    QMetaType ColumnMetaType(int column) const;
    int ColumnLength(int column) const;   // declared size of char(n)/varchar(n), else -1 or the type's size
    int ColumnScale(int column) const;    // decimals of numeric(p,s); -1 when not declared

    int RowCount() const;
    bool IsNull(int row, int column) const;
    QVariant Value(int row, int column) const;
    // The text the server sent for a value that is not NULL, and its length in bytes.
    const char *Text(int row, int column) const;
    int TextLength(int row, int column) const;
    // The value Value gives for a cell that is not NULL, from the text the server sent for it
    // (`length` bytes at `text`, ended by a NUL as the client library keeps it) in a column of
    // that type.
    static QVariant FromText(int typeOid, const char *text, int length);

private:
    struct Deleter {
        void operator()(pg_result *r) const;
    };
    std::unique_ptr<pg_result, Deleter> result_;
};
