// Runs of a query the user can stop (Esc) while the server works, and the further rows of a
// search read a page at a time.
#pragma once
#include "platform/exception.h"

#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>

class Connection;
class Query;
struct pg_conn;
struct pg_result;

// A statement the user stopped (Esc) while it ran; nothing of it is kept.
class EStatementStopped : public EDatabaseError {
public:
    EStatementStopped();
    QString ClassName() const override { return QStringLiteral("EStatementStopped"); }
};

// While it lives, the runs of the query's statement (Open, Refresh, OpenMore) may be stopped by
// the user: on the window thread outside a transaction, the window goes on painting while the
// server works and the input to every window is held except Esc, which cancels the statement
// on the server and makes the call raise EStatementStopped, the query as it was. Elsewhere the
// statement runs as any other.
class StoppableRuns {
public:
    explicit StoppableRuns(Query &query);
    ~StoppableRuns();
    StoppableRuns(const StoppableRuns &) = delete;
    StoppableRuns &operator=(const StoppableRuns &) = delete;

private:
    Query *query_;
};

// A piece of work of several stoppable statements (a search that works its figures out before its
// statement) that the user stops as one, at any moment while it lives: Esc, or a left click on its
// stop button (shown and enabled), while one of its statements is awaited, stops that statement;
// a stop that came as a statement's answer came is kept, and the work's next statement is never
// sent (its run raises EStatementStopped). Its end tells a stop that came with the last answer
// (ThrowIfStopped). Works live on the window thread; an inner one is the one the statements
// serve while it lives.
class StoppableWork {
public:
    explicit StoppableWork(QWidget *stopButton = nullptr);
    ~StoppableWork();
    StoppableWork(const StoppableWork &) = delete;
    StoppableWork &operator=(const StoppableWork &) = delete;

    // Whether the user asked for the stop.
    bool Stopped() const { return stopped_; }
    // Raises EStatementStopped when the user asked for the stop.
    void ThrowIfStopped() const;

    // The work the statements of the window thread serve now (none: nullptr).
    static StoppableWork *Current();
    QWidget *StopButton() const { return stopButton_; }
    // What Esc and the stop button do while a statement of the work is awaited.
    void Stop() { stopped_ = true; }

private:
    QPointer<QWidget> stopButton_;
    StoppableWork *outer_;
    bool stopped_ = false;
};

// Runs the statement of an open query again, with its parameters as they are now (the next
// page of a search), and adds the rows it returns after those held; the cursor stays on its
// row. Returns the number of rows added.
int OpenMore(Query &query);

// What Query and Connection use to run a stoppable statement.
namespace stoppable {

// Whether the query's runs may be stopped (a StoppableRuns of it lives).
bool Enabled(const Query *query);
// Whether a stoppable statement of the connection waits for its answer: nothing else may use
// the session until it came.
bool Awaiting(const Connection *connection);
// Whether this is the window thread of a running program.
bool OnWindowThread();

struct Answer {
    pg_result *result = nullptr;   // the last result, to be checked (and freed) by the caller
    bool stopped = false;          // the user pressed Esc
    bool broken = false;           // the session broke while waiting
    bool unanswered = false;       // no answer came within twice the limit
    bool cancelPending = false;    // a cancel sent was still under way when the wait for it
                                   // ended: it may yet stop a later statement of the session
};
// Sends a request (send, one of libpq's send functions) and waits for its answer while the
// window's events go on, the input held except Esc (and a click on the stop button of the
// StoppableWork under way), which cancels the request on the server and stops the work.
// Past limitMs (when above 0) the request is cancelled too; past twice that with no answer the
// wait is given up. Once a cancel was sent, the call returns only when the server has acted on
// it, so it never reaches the session's next statement; a cancel that came after the answer is
// ignored by the server, and the answer stands. That wait is bounded (a quarter of the limit,
// 1 to 5 seconds), past which cancelPending tells.
Answer Await(const Connection *connection, pg_conn *conn, int limitMs, const std::function<int(pg_conn *)> &send);

}  // namespace stoppable
