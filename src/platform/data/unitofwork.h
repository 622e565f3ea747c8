// One unit of work on a connection: a save opens it, does its writes and calls Commit();
// leaving the scope any other way, by an early return or an exception, rolls the writes back.
// Inside a transaction that is already open the unit is a savepoint of it, so a failed inner
// save undoes only its own writes and the outer work goes on.
// The cached changes the unit's datasets apply (Connection::ApplyUpdates, Query::ApplyUpdates)
// are held until the outermost unit commits: only then are the caches settled. A rollback
// before that, of this unit or of any unit it is part of, leaves every change pending, and the
// next save writes each of them once. A save therefore never clears its datasets' caches
// itself after Commit(): an inner unit's Commit() is not yet the save's end.
#pragma once
#include <QtGlobal>

class Connection;

class UnitOfWork {
public:
    // What the unit does when the connection is already inside a transaction.
    enum class WhenOpen {
        Savepoint,   // takes a savepoint: Commit releases it, leaving rolls back to it
        TakeOver,    // owns that transaction: Commit commits it, leaving rolls it back
    };

    // Starts a transaction on the connection, or joins the open one as `whenOpen` says.
    explicit UnitOfWork(Connection &connection, WhenOpen whenOpen = WhenOpen::Savepoint);
    // Rolls back what was not committed; never raises.
    ~UnitOfWork();

    // Makes the unit's writes part of the enclosing work: commits the transaction, or releases
    // the savepoint. Raises EDatabaseError when that fails (the writes are then rolled back, or
    // are rolled back when the unit goes out of scope) or when the unit's transaction already
    // ended by other means.
    void Commit();

    bool Nested() const { return savepoint_ > 0; }
    Connection &GetConnection() const { return connection_; }

private:
    Q_DISABLE_COPY_MOVE(UnitOfWork)
    bool stillOpen() const;
    // The unit is no longer open on the connection (committed, or leaving its scope).
    void leave();

    Connection &connection_;
    quint64 transaction_ = 0;   // the connection's transaction the unit belongs to
    int savepoint_ = 0;         // depth of the unit's savepoint; 0: the unit owns the transaction
    quint64 savepointId_ = 0;
    bool open_ = true;
    bool counted_ = true;   // counted among the connection's open units
};
