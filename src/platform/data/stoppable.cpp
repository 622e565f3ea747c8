#include "platform/data/stoppable.h"

#include <libpq-fe.h>

#include <QCoreApplication>
#include <QEvent>
#include <QEventLoop>
#include <QHash>
#include <QKeyEvent>
#include <QObject>
#include <QScopeGuard>
#include <QSet>
#include <QSocketNotifier>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <functional>
#include <memory>
#include <thread>

using namespace Qt::StringLiterals;

namespace {

QHash<const Query *, int> &enabledQueries()
{
    static QHash<const Query *, int> queries;
    return queries;
}

QSet<const Connection *> &awaitingConnections()
{
    static QSet<const Connection *> connections;
    return connections;
}

// Sends the server the cancel of the statement the session runs, on a thread of its own (the
// request may wait on a silent peer). The flag returned is set once the request is done: the
// server has acted on it (or it failed), so it can no longer reach a later statement.
std::shared_ptr<std::atomic<bool>> cancelOnServer(PGconn *conn)
{
    auto done = std::make_shared<std::atomic<bool>>(false);
    if (PGcancel *cancel = PQgetCancel(conn)) {
        std::thread([cancel, done] {
            char error[256];
            PQcancel(cancel, error, int(sizeof error));
            PQfreeCancel(cancel);
            *done = true;
        }).detach();
    } else {
        *done = true;
    }
    return done;
}

// While a stoppable statement runs: the user's input to every window is held, Esc excepted,
// which asks for the stop.
class InputHold : public QObject {
public:
    explicit InputHold(std::function<void()> stop) : stop_(std::move(stop)) { QCoreApplication::instance()->installEventFilter(this); }
    ~InputHold() override { QCoreApplication::instance()->removeEventFilter(this); }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::KeyPress:
            if (static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape)
                stop_();
            return true;
        case QEvent::KeyRelease:
        case QEvent::ShortcutOverride:
        case QEvent::Shortcut:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::Wheel:
        case QEvent::ContextMenu:
            return true;
        case QEvent::Close:
            event->ignore();
            return true;
        default:
            return false;
        }
    }

private:
    std::function<void()> stop_;
};

}  // namespace

EStatementStopped::EStatementStopped()
    : EDatabaseError(u"A pesquisa foi interrompida."_s, u"57014"_s, u"A pesquisa foi interrompida pelo usuário."_s)
{
}

StoppableRuns::StoppableRuns(Query &query) : query_(&query) { ++enabledQueries()[query_]; }

StoppableRuns::~StoppableRuns()
{
    auto it = enabledQueries().find(query_);
    if (it != enabledQueries().end() && --it.value() <= 0)
        enabledQueries().erase(it);
}

namespace stoppable {

bool Enabled(const Query *query) { return enabledQueries().contains(query); }

bool Awaiting(const Connection *connection) { return awaitingConnections().contains(connection); }

bool OnWindowThread()
{
    const QCoreApplication *app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

Answer Await(const Connection *connection, PGconn *conn, int limitMs, const std::function<int(PGconn *)> &send)
{
    Answer answer;
    if (!send(conn)) {
        answer.broken = PQstatus(conn) == CONNECTION_BAD;
        return answer;
    }
    awaitingConnections().insert(connection);
    const auto done = qScopeGuard([connection] { awaitingConnections().remove(connection); });
    QEventLoop loop;
    // reads what came; true once the last answer is in (or the session broke)
    const auto read = [&] {
        if (!PQconsumeInput(conn)) {
            answer.broken = true;
            return true;
        }
        while (!PQisBusy(conn)) {
            PGresult *r = PQgetResult(conn);
            if (!r)
                return true;
            if (answer.result)
                PQclear(answer.result);
            answer.result = r;
        }
        return false;
    };
    QSocketNotifier notifier(qintptr(PQsocket(conn)), QSocketNotifier::Read);
    QObject::connect(&notifier, &QSocketNotifier::activated, &loop, [&] {
        if (read())
            loop.quit();
    });
    std::shared_ptr<std::atomic<bool>> cancelled;   // the cancel sent, once sent
    const auto cancel = [&] {
        if (!cancelled)
            cancelled = cancelOnServer(conn);
    };
    const InputHold hold([&] {
        answer.stopped = true;
        cancel();
    });
    // the limit of one statement: cancelled at it, given up at twice it
    QTimer limit, giveUp;
    if (limitMs > 0) {
        limit.setSingleShot(true);
        giveUp.setSingleShot(true);
        QObject::connect(&limit, &QTimer::timeout, &loop, cancel);
        QObject::connect(&giveUp, &QTimer::timeout, &loop, [&] {
            answer.unanswered = true;
            loop.quit();
        });
        limit.start(limitMs);
        giveUp.start(2 * limitMs);
    }
    if (!read())
        loop.exec();
    // A cancel sent as the answer came may not have reached the server yet: nothing else goes
    // to the session until it has (a cancel landing on the idle session is ignored there; on
    // the next statement it would stop that one). Esc still reaches only this wait.
    if (cancelled && !*cancelled && !answer.unanswered && !answer.broken) {
        limit.stop();
        giveUp.stop();
        QEventLoop settle;
        QTimer poll, bound;
        QObject::connect(&poll, &QTimer::timeout, &settle, [&] {
            if (*cancelled)
                settle.quit();
        });
        QObject::connect(&bound, &QTimer::timeout, &settle, [&] {
            answer.cancelPending = true;
            settle.quit();
        });
        bound.setSingleShot(true);
        bound.start(std::clamp(limitMs / 4, 1000, 5000));
        poll.start(1);
        if (!*cancelled)
            settle.exec();
    }
    return answer;
}

}  // namespace stoppable
