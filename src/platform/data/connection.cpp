#include "platform/data/connection.h"
#include "platform/data/databasewait.h"
#include "platform/data/stoppable.h"
#include "platform/data/query.h"
#include "platform/data/statementresult.h"
#include "platform/data/unitofwork.h"
#include "platform/answerer.h"
#include "platform/exception.h"

#include <libpq-fe.h>
#include <poll.h>
#include <sys/socket.h>

#include <QByteArray>
#include <QCoreApplication>
#include <QHash>
#include <QList>
#include <QMutex>
#include <QMutexLocker>
#include <QObject>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSet>
#include <QSql>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QThread>
#include <QVariant>
#include <algorithm>
#include <chrono>
#include <cerrno>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <memory>
#include <vector>


using namespace Qt::StringLiterals;

namespace {
// Connections are made and looked up on several threads (a worker opens its own while the
// window thread looks up the session's): the registry is guarded.
QMutex &registryMutex()
{
    static QMutex m;
    return m;
}
QHash<QString, Connection *> &registry()
{
    static QHash<QString, Connection *> connections;
    return connections;
}

QString firstServerLine(QString text)
{
    text = text.trimmed();
    for (const char *prefix : {"ERROR:", "FATAL:", "PANIC:"}) {
        if (text.startsWith(QLatin1StringView(prefix))) {
            text = text.mid(int(qstrlen(prefix))).trimmed();
            break;
        }
    }
    const int nl = text.indexOf(u'\n');
    if (nl >= 0)
        text = text.left(nl);
    // QPSQL appends the SQLSTATE in parentheses on a line of its own; a one-line text may
    // still carry it at the end.
    static const QRegularExpression stateSuffix(u"\\s*\\([0-9A-Z]{5}\\)$"_s);
    text.remove(stateSuffix);
    return text.trimmed();
}
} // namespace

namespace {
using Clock = std::chrono::steady_clock;

// Watches the requests under way on every connection of the program (one thread for them
// all). A request still unanswered a margin past its limit is cancelled on the server
// (PQcancel, on a thread of its own, as it may itself wait on a silent peer); when even then
// nothing came back after another margin, its socket is shut, so the call waiting on it
// returns and the session is given up as lost. A server that is alive cancels the statement
// itself at its statement_timeout, before any of this.
class StatementWatchdog {
public:
    // Never destroyed: a dataset may still end its statement while the program exits.
    static StatementWatchdog &instance()
    {
        static StatementWatchdog *watchdog = new StatementWatchdog;
        return *watchdog;
    }

    quint64 arm(PGconn *conn, int limitMs)
    {
        using std::chrono::milliseconds;
        const milliseconds margin = std::clamp(milliseconds(limitMs / 4), milliseconds(1000), milliseconds(5000));
        std::lock_guard lock(mutex_);
        if (!started_) {
            started_ = true;
            std::thread([this] { run(); }).detach();
        }
        const Clock::time_point due = Clock::now() + milliseconds(limitMs) + margin;
        const bool earliest = std::none_of(entries_.begin(), entries_.end(), [&](const Entry &e) { return e.due <= due; });
        entries_.push_back({++lastId_, conn, due, margin});
        if (earliest)
            wake_.notify_one();
        return lastId_;
    }

    // Ends the watch of a request; true when its socket was shut.
    bool disarm(quint64 id)
    {
        std::lock_guard lock(mutex_);
        const auto e = std::find_if(entries_.begin(), entries_.end(), [&](const Entry &x) { return x.id == id; });
        if (e == entries_.end())
            return false;
        const bool cut = e->cut;
        entries_.erase(e);
        return cut;
    }

private:
    struct Entry {
        quint64 id;
        PGconn *conn;
        Clock::time_point due;
        std::chrono::milliseconds margin;
        bool cancelled = false;
        bool cut = false;
    };

    void run()
    {
        std::unique_lock lock(mutex_);
        for (;;) {
            const Clock::time_point now = Clock::now();
            Clock::time_point next = Clock::time_point::max();
            // The connection of an entry stays open while the entry is armed: its owner
            // disarms it, under this lock, before it does anything else with the connection.
            for (Entry &e : entries_) {
                if (e.due <= now && !e.cancelled) {
                    e.cancelled = true;
                    e.due = now + e.margin;
                    if (PGcancel *cancel = PQgetCancel(e.conn)) {
                        std::thread([cancel] {
                            char error[256];
                            PQcancel(cancel, error, int(sizeof error));
                            PQfreeCancel(cancel);
                        }).detach();
                    }
                } else if (e.due <= now && !e.cut) {
                    e.cut = true;
                    e.due = Clock::time_point::max();
                    ::shutdown(PQsocket(e.conn), SHUT_RDWR);
                }
                next = std::min(next, e.due);
            }
            if (next == Clock::time_point::max())
                wake_.wait(lock);
            else
                wake_.wait_until(lock, next);
        }
    }

    std::mutex mutex_;
    std::condition_variable wake_;
    std::vector<Entry> entries_;
    quint64 lastId_ = 0;
    bool started_ = false;
};

bool onWindowThread()
{
    const QCoreApplication *app = QCoreApplication::instance();
    return !app || QThread::currentThread() == app->thread();
}
} // namespace

EConnectionLost::EConnectionLost(const QString &detail)
    : EDatabaseError(kConnectionLostMessage, u"08006"_s, detail.isEmpty() ? kConnectionLostMessage : detail)
{
}

namespace {
QString statementTimeoutText(int limitMs)
{
    QString limit = u"do tempo limite"_s;
    if (limitMs > 0 && limitMs % 1000 != 0)
        limit += u" de %1 milissegundos"_s.arg(limitMs);
    else if (limitMs > 0)
        limit += limitMs == 1000 ? u" de 1 segundo"_s : u" de %1 segundos"_s.arg(limitMs / 1000);
    return u"O banco de dados não concluiu a instrução dentro "_s + limit
           + u" e ela foi cancelada. Tente a operação novamente: as alterações que ainda não foram gravadas "
             "continuam na tela."_s;
}
} // namespace

EStatementTimeout::EStatementTimeout(int limitMs, const QString &fullText)
    : EDatabaseError(statementTimeoutText(limitMs), u"57014"_s, fullText)
{
}

namespace {
QString lockTimeoutText(const QString &table)
{
    QString text = u"Tempo de espera esgotado: o registro está bloqueado por outra estação"_s;
    if (!table.isEmpty())
        text += u" (tabela %1)"_s.arg(table.toUpper());
    return text + u". Tente a operação novamente em alguns instantes."_s;
}
} // namespace

ELockTimeout::ELockTimeout(const QString &table, const QString &fullText)
    : EDatabaseError(lockTimeoutText(table), u"55P03"_s, fullText), table_(table)
{
}

namespace {
// The server sessions of this program by process, each with the moment it began as the server
// writes it (a process number the server gives later to another session is never taken for
// it), and those given up as lost: ended on the server at the next connect of any connection.
struct ServerSession {
    int pid = 0;
    QString started;
};
QMutex &serverSessionsMutex()
{
    static QMutex m;
    return m;
}
QHash<int, QString> &liveSessions()
{
    static QHash<int, QString> sessions;
    return sessions;
}
QList<ServerSession> &abandonedSessions()
{
    static QList<ServerSession> sessions;
    return sessions;
}
void sessionBegun(int pid, const QString &started)
{
    QMutexLocker lock(&serverSessionsMutex());
    liveSessions().insert(pid, started);
}
void sessionClosed(int pid)
{
    QMutexLocker lock(&serverSessionsMutex());
    liveSessions().remove(pid);
}
void sessionAbandoned(int pid)
{
    QMutexLocker lock(&serverSessionsMutex());
    const QString started = liveSessions().take(pid);
    if (pid > 0 && !started.isEmpty())
        abandonedSessions().append(ServerSession{pid, started});
}

// Ends on the server the sessions given up as lost that are still there, through run (a
// statement on the session just opened), waiting for each up to waitMs.
void endAbandonedSessions(int limitMs, const std::function<void(const QString &)> &run)
{
    QList<ServerSession> ended;
    {
        QMutexLocker lock(&serverSessionsMutex());
        ended = std::exchange(abandonedSessions(), {});
    }
    if (ended.isEmpty())
        return;
    // A session given up as lost may still live on the server (the network froze, the server
    // never heard the client go), idle in the transaction it was in and holding that
    // transaction's locks against this very station's next save: it is ended, found by its
    // process and the moment it began. Waited for, so its locks are gone before this session
    // runs anything.
    QStringList sessions;
    for (const ServerSession &a : std::as_const(ended))
        sessions << u"(%1, '%2')"_s.arg(a.pid).arg(a.started);
    const int waitMs = limitMs > 0 ? qMin(5000, limitMs / 2) : 5000;
    try {
        run(u"SELECT pg_terminate_backend(pid, %1) FROM pg_stat_activity WHERE (pid, backend_start::text) IN (%2)"_s
                 .arg(waitMs)
                 .arg(sessions.join(u", "_s)));
    } catch (const EConnectionLost &) {
        QMutexLocker lock(&serverSessionsMutex());
        abandonedSessions() = ended + abandonedSessions();   // asked again at the next connect
        throw;
    } catch (const EDatabaseError &) {
        // the server would not end them: they go when it notices their stations are gone
    }
}
} // namespace

Connection::Connection(const QString &name, QObject *parent)
    : QObject(parent), name_(name), shared_(name == kSharedDatabaseName || name == kSessionConnectionName)
{
    QSqlDatabase db = QSqlDatabase::addDatabase(u"QPSQL"_s, name_);
    db.setNumericalPrecisionPolicy(QSql::HighPrecision);
    QMutexLocker lock(&registryMutex());
    registry().insert(name_, this);
}

Connection::~Connection()
{
    Close();
    {
        QMutexLocker lock(&registryMutex());
        registry().remove(name_);
    }
    QSqlDatabase::removeDatabase(name_);
}

QSqlDatabase Connection::Database() const { return QSqlDatabase::database(name_, false); }

bool Connection::Connected() const { return !lost_ && Database().isOpen(); }

void Connection::Open(const ConnectionParams &params)
{
    if (lostTransaction_ != 0 && unitsOpen_ > 0)
        throw EConnectionLost();
    params_ = params;
    Open();
}

QString Connection::connectOptions() const
{
    QStringList options{u"connect_timeout=%1"_s.arg(qMax(0, params_.connectTimeoutS)), u"application_name=lojara"_s};
    // The program's statements are short ones on indexed rows: compiling a plan's expressions
    // never pays for itself, and a plan priced past the server's thresholds (statistics of a
    // small sample are enough) would compile them at every run. Set in the connect request, it
    // is the session's own default: a RESET (of a search's settings, or RESET ALL) keeps it.
    options << u"options='-c jit=off'"_s;
    const int idle = qMax(0, params_.keepalivesIdleS), interval = qMax(0, params_.keepalivesIntervalS),
              probes = qMax(0, params_.keepalivesCount);
    options << u"keepalives=1"_s;
    if (idle > 0)
        options << u"keepalives_idle=%1"_s.arg(idle);
    if (interval > 0)
        options << u"keepalives_interval=%1"_s.arg(interval);
    if (probes > 0)
        options << u"keepalives_count=%1"_s.arg(probes);
    if (params_.tcpUserTimeoutMs > 0)
        options << u"tcp_user_timeout=%1"_s.arg(params_.tcpUserTimeoutMs);
    return options.join(u';');
}

void Connection::Open()
{
    if (Connected())
        return;
    // The unit of work the session was lost in is still open: a new session would run its
    // later statements outside it, each committed on its own.
    if (lostTransaction_ != 0 && unitsOpen_ > 0)
        throw EConnectionLost();
    if (params_.provider.compare("PostgreSQL"_L1, Qt::CaseInsensitive) != 0)
        throw EDatabaseError(u"Cliente do banco de dados %1 não disponível nesta instalação"_s.arg(params_.provider));
    QSqlDatabase db = Database();
    db.setHostName(params_.host);
    db.setPort(params_.port);
    db.setDatabaseName(params_.database);
    db.setUserName(params_.user);
    db.setPassword(params_.password);
    db.setConnectOptions(connectOptions());
    const bool reconnecting = lost_;
    if (db.isOpen())
        db.close();
    if (!db.open()) {
        const QSqlError err = db.lastError();
        QString text = err.databaseText().trimmed();
        if (text.isEmpty())
            text = err.driverText();
        const QString message = firstServerLine(text);
        throw EDatabaseError(message.isEmpty() ? u"Não foi possível conectar ao banco de dados."_s : message,
                             err.nativeErrorCode(), text);
    }
    lost_ = false;
    lostTransaction_ = 0;
    inTransaction_ = false;
    serverXid_ = 0;
    ++sessionId_;
    statementLimitMs_ = qMax(0, onWindowThread() ? params_.statementTimeoutMs : params_.longStatementTimeoutMs);
    backendPid_ = handle() ? PQbackendPID(handle()) : 0;
    try {
        // a transaction still in doubt is asked about at the first call, not in the middle
        // of setting the session up
        const bool wasResolving = std::exchange(resolving_, true);
        const auto restore = qScopeGuard([&] { resolving_ = wasResolving; });
        setUpSession();
        endAbandonedSessions(statementLimitMs_, [this](const QString &sql) { exec(sql); });
    } catch (const EDatabaseError &) {
        db.close();
        lost_ = reconnecting;
        throw;
    }
}

void Connection::setUpSession()
{
    // The quoting helper doubles quotes only, which is safe with standard strings alone; the
    // path puts the application's schema (owned by the database's owner) first and orafce's
    // before pg_catalog.
    QString sql = u"SET standard_conforming_strings = on; SET client_encoding = 'UTF8'; "
                  "SELECT set_config('search_path', format('%I, public, oracle, pg_catalog', r.rolname), false) "
                  "  FROM pg_database d JOIN pg_roles r ON r.oid = d.datdba WHERE d.datname = current_database(); "_s;
    sql += u"SET lock_timeout = %1; "_s.arg(qMax(0, params_.lockTimeoutMs));
    sql += u"SET statement_timeout = %1; "_s.arg(statementLimitMs_);
    // Every session, private ones too: a session left idle inside a transaction (its station
    // gone, or its network frozen) is ended by the server and its locks go with it.
    sql += u"SET idle_in_transaction_session_timeout = %1; "_s.arg(qMax(0, params_.idleInTransactionTimeoutMs));
    // The server's side of the connection probes a silent station as this side does, instead
    // of the system's two hours.
    sql += u"SET tcp_keepalives_idle = %1; SET tcp_keepalives_interval = %2; SET tcp_keepalives_count = %3; "
           "SET tcp_user_timeout = %4; "_s.arg(qMax(0, params_.keepalivesIdleS))
               .arg(qMax(0, params_.keepalivesIntervalS))
               .arg(qMax(0, params_.keepalivesCount))
               .arg(qMax(0, params_.tcpUserTimeoutMs));
    sql += u"SELECT backend_start::text FROM pg_stat_activity WHERE pid = pg_backend_pid()"_s;
    const StatementResult r = exec(sql);
    if (r.RowCount() > 0)
        sessionBegun(backendPid_, r.Value(0, 0).toString());
}

void Connection::Close()
{
    if (!Database().isOpen() && !lost_)
        return;
    // Inside an open unit of work its transaction goes with the session as if the session
    // were lost: nothing of the unit runs on a session opened again before it ends.
    const quint64 unitLost = unitsOpen_ > 0 ? (inTransaction_ ? transactionId_ : lostTransaction_) : 0;
    Q_EMIT aboutToClose();
    if (!lost_)
        sessionClosed(backendPid_);
    if (Database().isOpen())
        Database().close();
    lost_ = false;
    lostTransaction_ = unitLost;
    // the server drops an open transaction with the session
    endTransaction(false);
}

void Connection::StartTransaction()
{
    // The server's id of the transaction is taken with its start, so the server can be asked
    // what became of it should the answer to its COMMIT be lost (a standby has none to give).
    const StatementResult r =
        exec(u"BEGIN; SELECT CASE WHEN pg_is_in_recovery() THEN NULL ELSE pg_current_xact_id()::text END"_s);
    inTransaction_ = true;
    ++transactionId_;
    serverXid_ = r.RowCount() > 0 ? r.Value(0, 0).toString().toULongLong() : 0;
}

void Connection::endWrites(const std::vector<AppliedDataSet> &applied, bool committed)
{
    if (committed) {
        QSet<Query *> settled;
        for (const AppliedDataSet &a : applied) {
            if (a.dataSet && !settled.contains(a.dataSet)) {
                settled.insert(a.dataSet);
                a.dataSet->settleWrites();
            }
        }
    } else {
        for (auto a = applied.rbegin(); a != applied.rend(); ++a)
            if (a->dataSet)
                a->dataSet->undoWrites(a->mark);
    }
}

Connection::Outcome Connection::outcomeOf(const InDoubt &transaction)
{
    const bool wasResolving = std::exchange(resolving_, true);
    const auto restore = qScopeGuard([&] { resolving_ = wasResolving; });
    try {
        if (!Connected())
            Open();
        const QString statusSql = u"SELECT pg_xact_status('%1'::xid8)"_s.arg(transaction.xid);
        QString status = exec(statusSql).Value(0, 0).toString();
        if (status == "in progress"_L1 && transaction.backendPid > 0) {
            // The old session still holds the transaction (its COMMIT never arrived, or is
            // being carried out): ended now, its transaction is decided one way or the other.
            const int waitMs = statementLimitMs_ > 0 ? qMin(5000, statementLimitMs_ / 2) : 5000;
            exec(u"SELECT pg_terminate_backend(pid, %3) FROM pg_stat_activity WHERE pid = %1 AND backend_xid = '%2'::xid8::xid"_s
                     .arg(transaction.backendPid)
                     .arg(transaction.xid)
                     .arg(waitMs));
            status = exec(statusSql).Value(0, 0).toString();
        }
        if (status == "committed"_L1)
            return Outcome::Committed;
        if (status == "aborted"_L1)
            return Outcome::Aborted;
    } catch (const EDatabaseError &) {
        // the server cannot be reached or cannot tell
    }
    return Outcome::Unknown;
}

Connection::Outcome Connection::settleInDoubt()
{
    const Outcome outcome = outcomeOf(*inDoubt_);
    if (outcome == Outcome::Unknown)
        throw EDatabaseError(kCommitUnconfirmedMessage, u"08007"_s);
    const InDoubt transaction = std::move(*inDoubt_);
    inDoubt_.reset();
    endWrites(transaction.applied, outcome == Outcome::Committed);
    return outcome;
}

void Connection::resolveInDoubt()
{
    // Rolled back: the changes are still to be saved, and the call goes on. Committed: this
    // call may be the same save repeated, so it is refused once.
    if (settleInDoubt() == Outcome::Committed)
        throw EDatabaseError(kEarlierSaveCompletedMessage);
}

void Connection::Commit()
{
    if (lost_ && lostTransaction_) {
        // the transaction went with the session: nothing of it was committed
        lostTransaction_ = 0;
        throw EConnectionLost();
    }
    // A commit the server refuses (a deferred constraint, a transaction already aborted by a
    // failed statement) leaves it rolled back.
    bool ok = false;
    try {
        committing_ = true;
        const auto done = qScopeGuard([this] { committing_ = false; });
        const StatementResult r = exec(u"COMMIT"_s);
        ok = r.CommandTag() != "ROLLBACK"_L1;
    } catch (const EConnectionLost &) {
        lostTransaction_ = 0;   // the unit ends here
        if (!inDoubt_)
            throw;   // the COMMIT never left: the transaction went with the session
        // The session was lost with the COMMIT under way: the server is asked whether it
        // committed before anything is said or kept.
        if (settleInDoubt() == Outcome::Aborted)
            throw;
        if (onWindowThread() && QCoreApplication::instance())
            ShowMessageBox(kCommitConfirmedAfterLossMessage, u"Aviso"_s, mb::OK | mb::ICONINFORMATION);
        return;
    } catch (const EDatabaseError &) {
        endTransaction(false);
        throw;
    }
    endTransaction(ok);
    if (!ok)
        throw EDatabaseError(u"A transação foi desfeita: uma instrução dela falhou antes da gravação."_s, u"25P02"_s);
}

void Connection::Rollback()
{
    if (lost_) {
        // the server rolled the transaction back with the session
        lostTransaction_ = 0;
        endTransaction(false);
        return;
    }
    try {
        exec(u"ROLLBACK"_s);
    } catch (const EConnectionLost &) {
        lostTransaction_ = 0;   // the server rolled it back with the session
        return;
    } catch (const EDatabaseError &) {
        endTransaction(false);
        throw;
    }
    endTransaction(false);
}

void Connection::endTransaction(bool committed)
{
    inTransaction_ = false;
    serverXid_ = 0;
    savepoints_.clear();
    endWrites(std::exchange(applied_, {}), committed);
}

namespace {
QString savepointName(int depth) { return u"uow_"_s + QString::number(depth); }
} // namespace

int Connection::openSavepoint()
{
    const int depth = int(savepoints_.size()) + 1;
    ExecuteDirect(u"SAVEPOINT "_s + savepointName(depth));
    savepoints_.push_back({++lastSavepointId_, applied_.size()});
    return depth;
}

quint64 Connection::savepointId(int depth) const
{
    return depth >= 1 && depth <= int(savepoints_.size()) ? savepoints_[depth - 1].id : 0;
}

void Connection::releaseSavepoint(int depth)
{
    // Releasing also releases the savepoints taken after it.
    ExecuteDirect(u"RELEASE SAVEPOINT "_s + savepointName(depth));
    savepoints_.resize(depth - 1);
}

void Connection::rollbackToSavepoint(int depth)
{
    try {
        ExecuteDirect(u"ROLLBACK TO SAVEPOINT "_s + savepointName(depth));
        ExecuteDirect(u"RELEASE SAVEPOINT "_s + savepointName(depth));
    } catch (const EDatabaseError &) {
        // The savepoint's writes could not be undone alone: the whole transaction goes, so
        // none of them is ever committed.
        try {
            Rollback();
        } catch (const EDatabaseError &) {
        }
        throw;
    }
    const size_t from = savepoints_[depth - 1].applied;
    for (size_t i = applied_.size(); i-- > from;)
        if (applied_[i].dataSet)
            applied_[i].dataSet->undoWrites(applied_[i].mark);
    applied_.resize(from);
    savepoints_.resize(depth - 1);
}

void Connection::ExecuteDirect(const QString &sql) { exec(sql); }

QString Connection::PasswordVerifier(const QString &user, const QString &password)
{
    CheckText(password);
    ensureSession();
    PGconn *conn = handle();
    const QByteArray senha = password.toUtf8(), usuario = user.toUtf8();
    char *verifier = PQencryptPasswordConn(conn, senha.constData(), usuario.constData(), "scram-sha-256");
    if (!verifier)
        throw EDatabaseError(u"Não foi possível cifrar a nova senha: "_s + QString::fromUtf8(PQerrorMessage(conn)).trimmed());
    const QString texto = QString::fromLatin1(verifier);
    PQfreemem(verifier);
    return texto;
}

int Connection::BackendPid()
{
    const StatementResult r = exec(u"SELECT pg_backend_pid()"_s);
    if (r.RowCount() < 1)
        throw EDatabaseError(u"O servidor não informou o processo da sessão."_s);
    return r.Value(0, 0).toInt();
}

// ---------------------------------------------------------------- statements through libpq

void Connection::CheckText(const QString &text)
{
    if (text.contains(QChar(0)))
        throw EDatabaseError(u"O texto contém um caractere nulo (código 0), que o banco de dados não aceita. "
                             "Apague esse caractere e tente novamente."_s);
}

pg_conn *Connection::handle() const
{
    const QSqlDatabase db = Database();
    if (!db.isOpen() || !db.driver())
        return nullptr;
    const QVariant h = db.driver()->handle();
    // the driver's handle holds its PGconn* (typedef of pg_conn*, named either way)
    if (!h.isValid() || (qstrcmp(h.typeName(), "PGconn*") != 0 && qstrcmp(h.typeName(), "pg_conn*") != 0))
        return nullptr;
    return *static_cast<PGconn *const *>(h.constData());
}

void Connection::ensureSession()
{
    if (stoppable::Awaiting(this))
        throw EDatabaseError(u"A conexão está ocupada com uma pesquisa em andamento."_s);
    if (inDoubt_ && !resolving_)
        resolveInDoubt();
    if (lostTransaction_ != 0 && (lost_ || !Database().isOpen()))
        throw EConnectionLost();
    if (lost_) {
        try {
            Open();
        } catch (const EDatabaseError &e) {
            throw EConnectionLost(e.FullText().isEmpty() ? e.Message() : e.FullText());
        }
        return;
    }
    if (!Database().isOpen())
        throw EDatabaseError(u"A conexão \"%1\" não está aberta"_s.arg(name_));
    if (!handle())
        throw EDatabaseError(u"A conexão \"%1\" não dá acesso ao servidor PostgreSQL"_s.arg(name_));
}

bool Connection::IsSessionLostState(const QString &sqlState)
{
    return sqlState.startsWith("08"_L1) || sqlState == "57P01"_L1 || sqlState == "57P02"_L1 || sqlState == "57P03"_L1;
}

void Connection::sessionLost(const QString &detail)
{
    sessionAbandoned(backendPid_);
    if (committing_ && inTransaction_ && serverXid_ != 0) {
        // The COMMIT went out and its answer did not come back: the server may have committed.
        // The transaction's writes are held, neither settled nor undone, until it tells.
        inDoubt_ = InDoubt{serverXid_, backendPid_, std::exchange(applied_, {})};
    } else if (inTransaction_) {
        lostTransaction_ = transactionId_;
    }
    lost_ = true;
    // The session and its transaction are gone; the datasets stay open with their cached
    // changes, and what this transaction wrote goes back to them.
    Database().close();
    endTransaction(false);
    throw EConnectionLost(detail);
}

void Connection::dropSession()
{
    if (lost_ || inTransaction_ || !Database().isOpen())
        return;
    sessionAbandoned(backendPid_);
    lost_ = true;
    Database().close();
}

void Connection::raiseError(pg_result *result)
{
    const QString sqlState = result ? QString::fromLatin1(PQresultErrorField(result, PG_DIAG_SQLSTATE)) : QString();
    QString full = QString::fromUtf8(result ? PQresultErrorMessage(result) : "").trimmed();
    PGconn *conn = handle();
    if (full.isEmpty() && conn)
        full = QString::fromUtf8(PQerrorMessage(conn)).trimmed();
    const QString primary = result ? QString::fromUtf8(PQresultErrorField(result, PG_DIAG_MESSAGE_PRIMARY)).trimmed() : QString();
    const QString context = result ? QString::fromUtf8(PQresultErrorField(result, PG_DIAG_CONTEXT)) : QString();
    const bool broken = !conn || PQstatus(conn) == CONNECTION_BAD;
    if (result)
        PQclear(result);
    if (broken || IsSessionLostState(sqlState))
        sessionLost(full);
    if (sqlState == "57014"_L1)
        throw EStatementTimeout(statementLimitMs_, full);
    if (sqlState == "55P03"_L1) {
        static const QRegularExpression relation(u"relation \"([^\"]+)\""_s);
        throw ELockTimeout(relation.match(context).captured(1), full);
    }
    QString message = primary.isEmpty() ? firstServerLine(full) : primary;
    if (message.isEmpty())
        message = sqlState.isEmpty() ? u"O banco de dados recusou a instrução sem dizer o motivo."_s
                                     : u"O banco de dados recusou a instrução (SQLSTATE %1)."_s.arg(sqlState);
    throw EDatabaseError(message, sqlState, full);
}

StatementResult Connection::check(pg_result *result)
{
    const ExecStatusType status = result ? PQresultStatus(result) : PGRES_FATAL_ERROR;
    if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK || status == PGRES_EMPTY_QUERY)
        return StatementResult(result);
    raiseError(result);
}

template <class Call>
PGresult *Connection::guarded(const Call &call)
{
    PGconn *conn = handle();
    if (statementLimitMs_ <= 0)
        return call(conn);
    StatementWatchdog &watchdog = StatementWatchdog::instance();
    const quint64 watch = watchdog.arm(conn, statementLimitMs_);
    PGresult *result = call(conn);
    if (watchdog.disarm(watch)) {
        PQclear(result);
        sessionLost(u"O servidor não respondeu dentro do tempo limite de %1 ms."_s.arg(statementLimitMs_));
    }
    return result;
}

namespace {
QMutex &waitNoticeMutex()
{
    static QMutex m;
    return m;
}
std::function<void(int)> &waitNoticeSlot()
{
    static std::function<void(int)> notice;
    return notice;
}

// Waits until the answer under way can be read without blocking; on the window thread tells
// the wait notice once a second has passed, at each further second, and when it is over.
void awaitAnswer(PGconn *conn)
{
    if (!PQisBusy(conn))
        return;
    std::function<void(int)> notice;
    if (onWindowThread()) {
        QMutexLocker lock(&waitNoticeMutex());
        notice = waitNoticeSlot();
    }
    using std::chrono::duration_cast;
    using std::chrono::milliseconds;
    const Clock::time_point start = Clock::now();
    int shown = 0;   // the seconds shown so far
    const auto ended = qScopeGuard([&] {
        if (shown > 0)
            notice(0);
    });
    while (PQisBusy(conn)) {
        int timeoutMs = -1;
        if (notice)
            timeoutMs = int(qMax<qint64>(0, (shown + 1) * 1000 - duration_cast<milliseconds>(Clock::now() - start).count()));
        pollfd socket{PQsocket(conn), POLLIN, 0};
        if (socket.fd < 0)
            return;   // the connection is gone: reading the answer says so
        const int ready = ::poll(&socket, 1, timeoutMs);
        if (ready < 0 && errno != EINTR)
            return;
        if (ready > 0 && PQconsumeInput(conn) == 0)
            return;   // broken: reading the answer says so
        if (notice) {
            const int seconds = int(duration_cast<milliseconds>(Clock::now() - start).count() / 1000);
            if (seconds > shown) {
                shown = seconds;
                notice(shown);
            }
        }
    }
}

// After a request was sent (sent: the client library's answer to sending it): its last
// result, read as awaitAnswer waits; null when it could not be sent.
PGresult *answer(PGconn *conn, int sent)
{
    if (!sent)
        return nullptr;
    // As the client library's own synchronous calls do: the last result (one that ended the
    // statements early, an error, is the last one the server sends).
    PGresult *last = nullptr;
    for (;;) {
        awaitAnswer(conn);
        PGresult *result = PQgetResult(conn);
        if (!result)
            break;
        PQclear(last);
        last = result;
        const ExecStatusType status = PQresultStatus(result);
        if (status == PGRES_COPY_IN || status == PGRES_COPY_OUT || status == PGRES_COPY_BOTH
            || PQstatus(conn) == CONNECTION_BAD)
            break;
    }
    return last;
}
} // namespace

void SetDatabaseWaitNotice(std::function<void(int seconds)> notice)
{
    QMutexLocker lock(&waitNoticeMutex());
    waitNoticeSlot() = std::move(notice);
}

StatementResult Connection::exec(const QString &sql)
{
    CheckText(sql);
    ensureSession();
    ++roundTrips_;
    const QByteArray text = sql.toUtf8();
    return check(guarded([&](PGconn *conn) { return answer(conn, PQsendQuery(conn, text.constData())); }));
}

void Connection::prepare(const QString &name, const QString &sql)
{
    CheckText(sql);
    ensureSession();
    ++roundTrips_;
    const QByteArray statementName = name.toUtf8(), text = sql.toUtf8();
    check(guarded([&](PGconn *conn) {
        return answer(conn, PQsendPrepare(conn, statementName.constData(), text.constData(), 0, nullptr));
    }));
}

StatementResult Connection::execPrepared(const QString &name, const std::vector<std::optional<QByteArray>> &values)
{
    ensureSession();
    std::vector<const char *> pointers;
    pointers.reserve(values.size());
    for (const std::optional<QByteArray> &v : values)
        pointers.push_back(v ? v->constData() : nullptr);
    ++roundTrips_;
    const QByteArray statementName = name.toUtf8();
    return check(guarded([&](PGconn *conn) {
        return answer(conn, PQsendQueryPrepared(conn, statementName.constData(), int(values.size()), pointers.data(),
                                                nullptr, nullptr, 0));
    }));
}

void Connection::deallocate(const QString &name) noexcept
{
    if (lost_ || !Database().isOpen())
        return;
    if (PGconn *conn = handle()) {
        if (PQtransactionStatus(conn) == PQTRANS_INERROR)
            return;   // the statement goes with the session; a failed transaction refuses it
        const QByteArray sql = "DEALLOCATE " + name.toUtf8();
        ++roundTrips_;
        try {
            PQclear(guarded([&](PGconn *c) { return answer(c, PQsendQuery(c, sql.constData())); }));
        } catch (const Exception &) {
            // the session was given up as lost; the next call says so
        }
    }
}

void Connection::acquireStatement(const QString &sql)
{
    if (statementsSession_ != sessionId_) {
        statements_.clear();   // they went with the earlier session
        statementsSession_ = sessionId_;
    }
    auto it = statements_.find(sql);
    if (it == statements_.end()) {
        const QString name = newStatementName();
        prepare(name, sql);
        if (statementsSession_ != sessionId_) {   // prepared on a session connected meanwhile
            statements_.clear();
            statementsSession_ = sessionId_;
        }
        it = statements_.insert(sql, SharedStatement{name, 0, 0});
    }
    ++it->users;
    it->lastUse = ++statementUses_;
}

void Connection::releaseStatement(const QString &sql) noexcept
{
    if (statementsSession_ != sessionId_)
        return;
    const auto it = statements_.find(sql);
    if (it == statements_.end() || it->users <= 0 || --it->users > 0)
        return;
    it->lastUse = ++statementUses_;
    int idle = 0;
    auto oldest = statements_.end();
    for (auto i = statements_.begin(); i != statements_.end(); ++i) {
        if (i->users > 0)
            continue;
        ++idle;
        if (oldest == statements_.end() || i->lastUse < oldest->lastUse)
            oldest = i;
    }
    if (idle > kIdleStatements) {
        deallocate(oldest->name);
        statements_.erase(oldest);
    }
}

StatementResult Connection::execStatement(const QString &sql, const std::vector<std::optional<QByteArray>> &values)
{
    const auto it = statements_.constFind(sql);
    if (statementsSession_ != sessionId_ || it == statements_.constEnd())
        throw EDatabaseError(u"Instrução preparada desconhecida nesta sessão"_s);
    const QString name = it->name;
    try {
        return execPrepared(name, values);
    } catch (const EDatabaseError &e) {
        if (e.SqlState() != "0A000"_L1 || inTransaction_ || lost_)
            throw;
    }
    // under a new name, so a failed prepare leaves the old statement for the next try
    const QString fresh = newStatementName();
    prepare(fresh, sql);
    deallocate(name);
    statements_[sql].name = fresh;
    return execPrepared(fresh, values);
}

std::vector<StatementResult> Connection::execStatements(const std::vector<BoundStatement> &batch)
{
    if (batch.size() < 2) {
        std::vector<StatementResult> results;
        for (const BoundStatement &s : batch)
            results.push_back(execStatement(s.sql, s.values));
        return results;
    }
    sendStatements(batch);
    return receiveStatements();
}

void Connection::sendStatements(const std::vector<BoundStatement> &batch)
{
    if (sentBatch_)
        throw EDatabaseError(u"Há instruções enviadas ao servidor ainda sem resposta nesta conexão"_s);
    std::vector<QByteArray> names;
    for (const BoundStatement &s : batch) {
        const auto it = statements_.constFind(s.sql);
        if (statementsSession_ != sessionId_ || it == statements_.constEnd())
            throw EDatabaseError(u"Instrução preparada desconhecida nesta sessão"_s);
        names.push_back(it->name.toUtf8());
    }
    ensureSession();
    ++roundTrips_;
    PGconn *conn = handle();
    bool sent = PQenterPipelineMode(conn) == 1;
    for (size_t i = 0; i < batch.size() && sent; ++i) {
        std::vector<const char *> pointers;
        for (const std::optional<QByteArray> &v : batch[i].values)
            pointers.push_back(v ? v->constData() : nullptr);
        sent = PQsendQueryPrepared(conn, names[i].constData(), int(pointers.size()), pointers.data(), nullptr, nullptr,
                                   0) == 1;
    }
    // the synchronisation point also sends the batch on its way
    sent = sent && PQpipelineSync(conn) == 1;
    sentBatch_ = SentBatch{batch, sent};
}

std::vector<StatementResult> Connection::receiveStatements()
{
    if (!sentBatch_)
        throw EDatabaseError(u"Nenhuma instrução foi enviada ao servidor nesta conexão"_s);
    const SentBatch batch = std::move(*sentBatch_);
    sentBatch_.reset();
    const size_t count = batch.statements.size();
    using Answer = std::unique_ptr<pg_result, decltype(&PQclear)>;
    std::vector<Answer> answers;
    bool settled = false;   // every answer read and the session out of the pipeline again
    PQclear(guarded([&](PGconn *conn) -> PGresult * {
        if (!batch.sent)
            return nullptr;
        // Each statement answers with its result, then a null; the synchronisation point
        // comes last. A session that breaks answers nothing more.
        const auto next = [&] {
            awaitAnswer(conn);
            return PQgetResult(conn);
        };
        for (size_t i = 0; i < count && PQstatus(conn) != CONNECTION_BAD; ++i) {
            PGresult *result = next();
            if (!result)
                break;
            answers.emplace_back(result, &PQclear);
            while (PGresult *more = next())
                PQclear(more);
        }
        for (int nulls = 0; PQstatus(conn) != CONNECTION_BAD && nulls < 2;) {
            PGresult *rest = next();
            if (!rest) {
                ++nulls;
                continue;
            }
            const bool synced = PQresultStatus(rest) == PGRES_PIPELINE_SYNC;
            PQclear(rest);
            if (synced)
                break;
        }
        settled = PQexitPipelineMode(conn) == 1 && PQstatus(conn) != CONNECTION_BAD;
        return nullptr;
    }));
    if (!settled) {
        // a session left halfway through the batch cannot be trusted with another statement
        if (PGconn *conn = handle(); conn && PQstatus(conn) != CONNECTION_BAD)
            sessionLost(QString::fromUtf8(PQerrorMessage(conn)).trimmed());
    }
    std::vector<StatementResult> results;
    for (size_t i = 0; i < count; ++i) {
        pg_result *answer = i < answers.size() ? answers[i].release() : nullptr;
        const ExecStatusType status = answer ? PQresultStatus(answer) : PGRES_FATAL_ERROR;
        if (status == PGRES_TUPLES_OK || status == PGRES_COMMAND_OK || status == PGRES_EMPTY_QUERY) {
            results.emplace_back(answer);
            continue;
        }
        answers.clear();
        const bool changedTable = answer && !inTransaction_ && !lost_ &&
                                  QLatin1StringView(PQresultErrorField(answer, PG_DIAG_SQLSTATE)) == "0A000"_L1;
        if (!changedTable)
            raiseError(answer);
        PQclear(answer);
        // A table read changed its columns since a statement was prepared; outside a
        // transaction the refused batch did nothing: each statement runs alone, prepared again.
        results.clear();
        for (const BoundStatement &s : batch.statements)
            results.push_back(execStatement(s.sql, s.values));
        return results;
    }
    return results;
}

QString Connection::newStatementName() { return u"lj_%1"_s.arg(++statementCounter_); }

void Connection::ApplyUpdates(const QList<Query *> &datasets)
{
    // Without an open transaction the apply is a unit of its own; inside one the caller owns
    // it, and a failure leaves it to the caller.
    std::optional<UnitOfWork> unit;
    if (!inTransaction_)
        unit.emplace(*this);
    for (Query *ds : datasets) {
        // The dataset's writes are settled when the transaction ends.
        applied_.push_back({ds, ds->writeMark()});
        ds->writeCachedUpdates();
    }
    if (unit)
        unit->Commit();
}

Connection *Connection::Find(const QString &name)
{
    QMutexLocker lock(&registryMutex());
    return registry().value(name, nullptr);
}

EDatabaseError Connection::ErrorFrom(const QSqlError &error)
{
    QString text = error.databaseText().trimmed();
    if (text.isEmpty())
        text = error.driverText().trimmed();
    QString message = firstServerLine(text);
    if (message.isEmpty())
        message = u"O banco de dados recusou a instrução sem dizer o motivo."_s;
    return EDatabaseError(message, error.nativeErrorCode(), text);
}

namespace {
Connection &requireConnection(const QString &name)
{
    Connection *c = Connection::Find(name);
    if (!c)
        throw EDatabaseError(u"Conexão \"%1\" não foi criada."_s.arg(name));
    return *c;
}
} // namespace

Connection &SharedDatabase() { return requireConnection(kSharedDatabaseName); }
Connection &SessionConnection() { return requireConnection(kSessionConnectionName); }

LongStatementLimit::LongStatementLimit(Connection &connection) : connection_(&connection)
{
    const int limit = qMax(0, connection.params_.longStatementTimeoutMs);
    connection.ensureSession();
    if (connection.statementLimitMs_ == limit)
        return;
    connection.exec(u"SET statement_timeout = %1"_s.arg(limit));
    previous_ = std::exchange(connection.statementLimitMs_, limit);
    session_ = connection.sessionId_;
}

LongStatementLimit::~LongStatementLimit()
{
    Connection *c = connection_.data();
    if (previous_ < 0 || !c || c->sessionId_ != session_ || c->lost_ || !c->Database().isOpen())
        return;
    c->statementLimitMs_ = previous_;
    try {
        c->exec(u"SET statement_timeout = %1"_s.arg(previous_));
    } catch (const std::exception &) {
        // the session went meanwhile: the next one is set up with its own limit
    }
}
