#include "platform/data/stoppable.h"

#include <libpq-fe.h>

#include <QCoreApplication>
#include <QEvent>
#include <QEventLoop>
#include <QHash>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QScopeGuard>
#include <QSet>
#include <QSocketNotifier>
#include <QThread>
#include <QTimer>
#include <QWidget>
#include <QWindow>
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

// Whether a press of the mouse, as the receiver got it, is a left click on the button: the
// button's own event, or its window's as the window system delivers it (where the position says
// which widget it is for).
bool clicks(QWidget *button, QObject *receiver, const QMouseEvent *press)
{
    if (!button || press->button() != Qt::LeftButton || !button->isVisible() || !button->isEnabled())
        return false;
    if (auto *widget = qobject_cast<QWidget *>(receiver))
        return widget == button || button->isAncestorOf(widget);
    QWidget *top = button->window();
    if (receiver != top->windowHandle())
        return false;
    const QPoint at = button->mapFrom(top, press->position().toPoint());
    return button->rect().contains(at);
}

// While a stoppable statement runs: the user's input to every window is held, Esc excepted,
// which asks for the stop, and so does a left click on the stop button given.
class InputHold : public QObject {
public:
    InputHold(QWidget *stopButton, std::function<void()> stop) : stopButton_(stopButton), stop_(std::move(stop))
    {
        QCoreApplication::instance()->installEventFilter(this);
    }
    ~InputHold() override { QCoreApplication::instance()->removeEventFilter(this); }

protected:
    bool eventFilter(QObject *receiver, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::KeyPress:
            if (static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape)
                stop_();
            return true;
        case QEvent::MouseButtonPress:
            if (clicks(stopButton_, receiver, static_cast<QMouseEvent *>(event)))
                stop_();
            return true;
        case QEvent::KeyRelease:
        case QEvent::ShortcutOverride:
        case QEvent::Shortcut:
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
    QPointer<QWidget> stopButton_;
    std::function<void()> stop_;
};

StoppableWork *&currentWork()
{
    static StoppableWork *work = nullptr;
    return work;
}

}  // namespace

EStatementStopped::EStatementStopped()
    : EDatabaseError(u"A pesquisa foi interrompida."_s, u"57014"_s, u"A pesquisa foi interrompida pelo usuário."_s)
{
}

StoppableWork::StoppableWork(QWidget *stopButton) : stopButton_(stopButton), outer_(currentWork())
{
    currentWork() = this;
}

StoppableWork::~StoppableWork() { currentWork() = outer_; }

void StoppableWork::ThrowIfStopped() const
{
    if (stopped_)
        throw EStatementStopped();
}

StoppableWork *StoppableWork::Current() { return currentWork(); }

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
    StoppableWork *work = StoppableWork::Current();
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
    const InputHold hold(work ? work->StopButton() : nullptr, [&] {
        answer.stopped = true;
        if (work)
            work->Stop();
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
