// A named connection to the PostgreSQL database: one server session with its own
// transaction. The program keeps several at once: the shared database "Geral", the session
// connection "Db" and private ones, each a distinct server session.
#pragma once
#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSqlDatabase>
#include <QSqlError>
#include <QString>
#include <optional>
#include <vector>

#include "platform/exception.h"

class Query;
class QSqlError;
class StatementResult;
struct pg_conn;
struct pg_result;

// A prepared statement's text and the values to run it with (a null QByteArray is NULL).
struct BoundStatement {
    QString sql;
    std::vector<std::optional<QByteArray>> values;
};

struct ConnectionParams {
    QString host;          // host name, address or socket folder
    int port = 5432;
    QString database;
    QString user;
    QString password;
    // "PostgreSQL", or "Oracle", which this installation cannot reach (no Oracle client).
    QString provider = QStringLiteral("PostgreSQL");
    // How long a statement waits for a lock another session holds before it gives up with
    // the lock message (lock_timeout), and how long a session, shared or not, may stay idle in
    // a transaction before the server ends the session (idle_in_transaction_session_timeout);
    // in milliseconds, 0 waits without limit. The program reads both from the settings file
    // (section GERAL) where it opens its connections.
    int lockTimeoutMs = kDefaultLockTimeoutMs;
    int idleInTransactionTimeoutMs = kDefaultIdleInTransactionTimeoutMs;
    // How long connecting may take, in seconds (the client library counts at least 2; 0 waits
    // without limit): a server that does not answer ends the connect with "timeout expired".
    int connectTimeoutS = kDefaultConnectTimeoutS;
    // How long one statement may run, in milliseconds (0: without limit): on a connection
    // opened on the window thread, and on one opened on another thread (the reports and batch
    // routines that run off the window). The server cancels a statement past it
    // (statement_timeout); a server or network that answers nothing at all is caught on this
    // side a little later (the request is cancelled, then the session is given up as lost).
    int statementTimeoutMs = kDefaultStatementTimeoutMs;
    int longStatementTimeoutMs = kDefaultLongStatementTimeoutMs;
    // TCP keepalives of the session (seconds without traffic before the first probe, seconds
    // between probes, probes unanswered before the connection is dropped) and how long data
    // sent may stay unacknowledged before the connection is dropped (tcp_user_timeout, in
    // milliseconds), set on the server's side too; 0 leaves the system's own value.
    int keepalivesIdleS = kDefaultKeepalivesIdleS;
    int keepalivesIntervalS = kDefaultKeepalivesIntervalS;
    int keepalivesCount = kDefaultKeepalivesCount;
    int tcpUserTimeoutMs = kDefaultTcpUserTimeoutMs;

    static constexpr int kDefaultLockTimeoutMs = 5000;
    static constexpr int kDefaultIdleInTransactionTimeoutMs = 10 * 60 * 1000;
    static constexpr int kDefaultConnectTimeoutS = 10;
    static constexpr int kDefaultStatementTimeoutMs = 30 * 1000;
    static constexpr int kDefaultLongStatementTimeoutMs = 10 * 60 * 1000;
    static constexpr int kDefaultKeepalivesIdleS = 30;
    static constexpr int kDefaultKeepalivesIntervalS = 10;
    static constexpr int kDefaultKeepalivesCount = 3;
    static constexpr int kDefaultTcpUserTimeoutMs = 30 * 1000;
};

// The session was lost (the network dropped, the server restarted or ended it): the message
// the user reads, the same for every call until the connection is back.
class EConnectionLost : public EDatabaseError {
public:
    explicit EConnectionLost(const QString &detail = QString());
    QString ClassName() const override { return QStringLiteral("EConnectionLost"); }
};

// What the user reads when the session is lost.
inline const QString kConnectionLostMessage = QStringLiteral(
    "A conexão com o banco de dados foi perdida. Verifique a rede e o servidor e tente a operação "
    "novamente: as alterações que ainda não foram gravadas continuam na tela.");

// What the user reads when a COMMIT got no answer and the server could not be asked since
// whether it committed: the changes are neither forgotten nor written again blindly.
inline const QString kCommitUnconfirmedMessage =
    QStringLiteral("Não foi possível confirmar se a gravação foi concluída; confira antes de gravar de novo.");
// What the user reads when the session was lost while the server committed the save.
inline const QString kCommitConfirmedAfterLossMessage = QStringLiteral(
    "A conexão com o banco de dados caiu enquanto a gravação era confirmada, mas o servidor informa que a "
    "gravação foi concluída.");
// What the user reads at the first call after an unconfirmed save that the server had in fact
// committed: that call is refused, so a save repeated without looking is not written twice.
inline const QString kEarlierSaveCompletedMessage = QStringLiteral(
    "A gravação que não pôde ser confirmada foi concluída no servidor. Confira os dados antes de gravar de novo.");

// A statement the server cancelled at its time limit (or that this side cancelled).
class EStatementTimeout : public EDatabaseError {
public:
    EStatementTimeout(int limitMs, const QString &fullText);
    QString ClassName() const override { return QStringLiteral("EStatementTimeout"); }
};

// A statement that waited for a lock held by another session longer than lock_timeout.
class ELockTimeout : public EDatabaseError {
public:
    ELockTimeout(const QString &table, const QString &fullText);
    QString ClassName() const override { return QStringLiteral("ELockTimeout"); }
    const QString &Table() const { return table_; }

private:
    QString table_;
};

class Connection : public QObject {
    Q_OBJECT
public:
    // The name is the Qt connection name; it must be unique in the process.
    explicit Connection(const QString &name, QObject *parent = nullptr);
    ~Connection() override;

    const QString &Name() const { return name_; }
    const ConnectionParams &Params() const { return params_; }
    void SetParams(const ConnectionParams &params) { params_ = params; }

    // Connects with the stored parameters; raises EDatabaseError with the driver's text. Every
    // session is set up alike: TCP keepalives and tcp_user_timeout (the server's side too), jit
    // off (in the connect request: the session's default, which a RESET keeps),
    // standard_conforming_strings on, client_encoding UTF8, the search path (the owner's schema,
    // public, oracle, pg_catalog), lock_timeout, statement_timeout (the window's limit, or the long
    // one off the window thread), idle_in_transaction_session_timeout; then the sessions of the
    // program given up as lost and still on the server are ended (process and start). While a
    // unit of work the session was lost in (or closed in) is still open, raises EConnectionLost
    // without connecting: nothing of that unit is ever written outside it.
    void Open();
    void Open(const ConnectionParams &params);
    // Closes the session and the datasets on it. Inside an open unit of work the unit's
    // transaction goes with the session, as if the session were lost.
    void Close();
    // False once the session is lost (SQLSTATE class 08, 57P01..57P03, or the client found the
    // connection broken): the connection then drops the session and its transaction, keeps
    // its datasets open with their cached changes, and raises EConnectionLost. The next call
    // that needs the server connects again (statements are prepared again on the new
    // session), except while the unit of work the session was lost in is still open: every
    // call then raises EConnectionLost until the unit ends (its UnitOfWork leaves scope, or
    // Commit or Rollback is called), so no later statement of that unit runs outside it.
    bool Connected() const;
    bool SessionLost() const { return lost_; }

    // A shared connection (the default for "Geral" and "Db") is never left inside a
    // transaction across the user's work. Every session, shared or private, is ended by the
    // server when it stays idle in a transaction for longer than the idle timeout, its locks
    // released with it.
    bool Shared() const { return shared_; }
    void SetShared(bool shared) { shared_ = shared; }

    // The transaction of the session. Ending it settles the datasets applied in it (see
    // ApplyUpdates): a commit forgets their applied changes, a rollback (also a failed commit
    // or a closed connection) keeps them for another try. A save uses a UnitOfWork rather
    // than these calls.
    // The server's id of the transaction is taken when it starts. When the session is lost
    // while the COMMIT is under way, Commit connects again and asks the server what became of
    // it: committed, it settles the datasets, tells the user the save was completed and
    // returns; rolled back, it keeps the changes as they were and raises EConnectionLost; when
    // the server cannot say, it raises kCommitUnconfirmedMessage (SQLSTATE 08007) with the
    // changes held, and every later call asks again first: it goes on once the server says
    // the transaction was rolled back, and is refused once (kEarlierSaveCompletedMessage,
    // with the datasets settled) when it was committed.
    void StartTransaction();
    void Commit();
    void Rollback();
    bool InTransaction() const { return inTransaction_; }

    // Runs statements without parameters and without result rows (DDL, SET, ...), exactly
    // as written.
    void ExecuteDirect(const QString &sql);
    // The server's id of this session (pg_backend_pid).
    int BackendPid();
    // The SCRAM-SHA-256 verifier of a login role's password, computed here by libpq on this
    // session's connection (no request reaches the server): a password change sends the
    // verifier, so the password itself is never on the wire nor in the server's log.
    QString PasswordVerifier(const QString &user, const QString &password);
    // The limit of one statement on this session, in milliseconds (0: none).
    int StatementTimeoutMs() const { return statementLimitMs_; }
    // Requests sent to the server on this connection so far (each statement, prepare,
    // transaction command and savepoint is one round trip).
    quint64 RoundTrips() const { return roundTrips_; }

    // Applies the cached updates of the datasets, in the given order, in one transaction,
    // then commits and clears their caches. On an error the transaction is rolled back, the
    // caches are kept and the error propagates. When a transaction is already open the caller
    // owns it: the updates are applied in it and nothing is committed or rolled back here; each
    // dataset keeps its applied changes until that transaction commits, so when it is rolled
    // back instead (or a savepoint taken before the apply is) every change is still in the
    // cache and another apply writes each of them once.
    void ApplyUpdates(const QList<Query *> &datasets);

    QSqlDatabase Database() const;

    // The connection of that name, or null.
    static Connection *Find(const QString &name);

    // Turns a Qt SQL error into the program's database error: the server's first message
    // line without its severity prefix, and the SQLSTATE; never an empty message.
    static EDatabaseError ErrorFrom(const QSqlError &error);
    // True for the SQLSTATEs of a lost session (class 08, 57P01..57P03).
    static bool IsSessionLostState(const QString &sqlState);

    // Raises EDatabaseError when a text holds a NUL character, which no statement can carry
    // to the server.
    static void CheckText(const QString &text);

Q_SIGNALS:
    void aboutToClose();

private:
    friend class UnitOfWork;
    friend class Query;
    friend class LongStatementLimit;

    // --- statements through the driver's libpq connection, exactly as written
    // Makes sure there is a session to talk to (connecting again after a loss when allowed).
    void ensureSession();
    // Identifies the current session: it changes at every connect.
    quint64 sessionId() const { return sessionId_; }
    // Runs SQL text with the simple protocol (several statements allowed); the last result.
    StatementResult exec(const QString &sql);
    // Prepares a statement under a name on the current session.
    void prepare(const QString &name, const QString &sql);
    // Runs a prepared statement with the values as text (a null QByteArray is NULL).
    StatementResult execPrepared(const QString &name, const std::vector<std::optional<QByteArray>> &values);
    // Drops a prepared statement of the current session; never raises.
    void deallocate(const QString &name) noexcept;
    // The datasets of a session share its prepared statements by text: a text is prepared
    // once and stays prepared while a dataset uses it, and the kIdleStatements used last of
    // those no dataset uses any more stay prepared too (a screen opened again runs its search
    // without planning it again); older ones are dropped.
    // Takes a use of the statement of the text, preparing it when the session has none.
    void acquireStatement(const QString &sql);
    // Gives back a use taken on the current session; never raises.
    void releaseStatement(const QString &sql) noexcept;
    // Runs the statement of a text the caller took a use of. A statement the server refuses
    // because a table it reads changed its columns since it was prepared (SQLSTATE 0A000) is
    // prepared again and run once more, outside a transaction (the refused run did nothing).
    StatementResult execStatement(const QString &sql, const std::vector<std::optional<QByteArray>> &values);
    // Runs the statements with one round trip: sent together (libpq's pipeline) and answered
    // in order, their results in the same order. A statement the server refuses stops the
    // ones after it, and once every answer is in the error is raised as execStatement raises
    // it; one refused as in execStatement (0A000) has the batch run again statement by
    // statement.
    std::vector<StatementResult> execStatements(const std::vector<BoundStatement> &batch);
    // The two halves of execStatements, for a caller with other work to do while the server
    // runs the batch: nothing may use the connection between them but receiveStatements,
    // which every sendStatements must be followed by.
    void sendStatements(const std::vector<BoundStatement> &batch);
    std::vector<StatementResult> receiveStatements();
    QString newStatementName();
    pg_conn *handle() const;
    // Sends a request through libpq under the statement limit: past it the request is
    // cancelled, and when the peer still answers nothing the session is given up as lost.
    template <class Call>
    pg_result *guarded(const Call &call);
    // Checks a result: returns it when it succeeded, else raises the error (after marking the
    // session lost when it is).
    StatementResult check(pg_result *result);
    [[noreturn]] void raiseError(pg_result *result);
    [[noreturn]] void sessionLost(const QString &detail);
    // Gives the session up without a word (never inside a transaction): the next statement
    // opens a new one. For a session a request may still reach that was meant for a statement
    // already over.
    void dropSession();
    void setUpSession();
    QString connectOptions() const;

    // A dataset applied in the open transaction, and where its writes began.
    struct AppliedDataSet {
        QPointer<Query> dataSet;
        quint64 mark;
    };
    struct Savepoint {
        quint64 id;
        size_t applied;   // size of applied_ when the savepoint was taken
    };

    void endTransaction(bool committed);
    int openSavepoint();                  // returns its depth (1 = outermost)
    void releaseSavepoint(int depth);
    void rollbackToSavepoint(int depth);
    quint64 transactionId() const { return transactionId_; }
    quint64 savepointId(int depth) const;   // 0 when there is no savepoint at that depth

    // A transaction whose COMMIT got no answer: its server id, the session that ran it, and
    // the datasets applied in it (settled or undone once the server tells).
    struct InDoubt {
        quint64 xid = 0;
        int backendPid = 0;
        std::vector<AppliedDataSet> applied;
    };
    enum class Outcome { Committed, Aborted, Unknown };
    // Connects again when needed and asks the server what became of the transaction.
    Outcome outcomeOf(const InDoubt &transaction);
    // Settles (committed) or undoes the writes of the datasets.
    static void endWrites(const std::vector<AppliedDataSet> &applied, bool committed);
    // Asks about the transaction in doubt and settles or undoes its datasets' writes; raises
    // kCommitUnconfirmedMessage, keeping it in doubt, when the server cannot tell.
    Outcome settleInDoubt();
    // Before any call while a transaction is in doubt: asks again (see Commit).
    void resolveInDoubt();

    QString name_;
    ConnectionParams params_;
    bool shared_ = false;
    bool lost_ = false;
    quint64 lostTransaction_ = 0;   // the transaction the session was lost in, until its unit ends
    int unitsOpen_ = 0;             // units of work begun and not ended yet
    int statementLimitMs_ = 0;      // the limit of one statement on the current session
    int backendPid_ = 0;            // the server process of the current session
    quint64 serverXid_ = 0;         // the server's id of the open transaction
    bool committing_ = false;       // a COMMIT is under way
    bool resolving_ = false;        // asking the server about a transaction in doubt
    std::optional<InDoubt> inDoubt_;
    quint64 sessionId_ = 0;
    quint64 statementCounter_ = 0;
    struct SharedStatement {
        QString name;
        int users = 0;
        quint64 lastUse = 0;
    };
    static constexpr int kIdleStatements = 32;
    QHash<QString, SharedStatement> statements_;   // by text, of the session below
    quint64 statementsSession_ = 0;
    quint64 statementUses_ = 0;
    quint64 roundTrips_ = 0;
    // A batch sent and not received yet: its statements, and whether all of them and the
    // synchronisation point went out.
    struct SentBatch {
        std::vector<BoundStatement> statements;
        bool sent = false;
    };
    std::optional<SentBatch> sentBatch_;
    bool inTransaction_ = false;
    quint64 transactionId_ = 0;
    quint64 lastSavepointId_ = 0;
    std::vector<AppliedDataSet> applied_;
    std::vector<Savepoint> savepoints_;
};

// While it lives, the statements of the connection run under the limit of long statements
// (ConnectionParams::longStatementTimeoutMs) on the server and on this side: a long search of a
// window, which the user sees running and may stop. The session's own limit is put back when it
// ends; a session opened meanwhile has its own limit already.
class LongStatementLimit {
public:
    explicit LongStatementLimit(Connection &connection);
    ~LongStatementLimit();
    LongStatementLimit(const LongStatementLimit &) = delete;
    LongStatementLimit &operator=(const LongStatementLimit &) = delete;

private:
    QPointer<Connection> connection_;
    quint64 session_ = 0;
    int previous_ = -1;   // the limit to put back; -1: none was changed
};

// Names of the session's two shared connections.
inline const QString kSharedDatabaseName = QStringLiteral("Geral");   // DBGeral
inline const QString kSessionConnectionName = QStringLiteral("Db");   // dmGeral.Db

// The session's shared database (DBGeral) and the session connection (dmGeral.Db);
// raise EDatabaseError when they were not created.
Connection &SharedDatabase();
Connection &SessionConnection();
