// A named connection to the PostgreSQL database: one server session with its own
// transaction. The program keeps several at once: the shared database "Geral", the session
// connection "Db" and private ones, each a distinct server session.
#pragma once
#include <QObject>
#include <QPointer>
#include <QSqlDatabase>
#include <QString>
#include <QList>
#include <vector>

class Query;
class EDatabaseError;
class QSqlError;

struct ConnectionParams {
    QString host;          // host name, address or socket folder
    int port = 5432;
    QString database;
    QString user;
    QString password;
    // "PostgreSQL", or "Oracle", which this installation cannot reach (no Oracle client).
    QString provider = QStringLiteral("PostgreSQL");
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

    // Connects with the stored parameters; raises EDatabaseError with the driver's text.
    void Open();
    void Open(const ConnectionParams &params);
    void Close();
    bool Connected() const;

    // The transaction of the session. Ending it settles the datasets applied in it (see
    // ApplyUpdates): a commit forgets their applied changes, a rollback (also a failed commit
    // or a closed connection) keeps them for another try. A save uses a UnitOfWork rather
    // than these calls.
    void StartTransaction();
    void Commit();
    void Rollback();
    bool InTransaction() const { return inTransaction_; }

    // Runs statements without parameters and without result rows (DDL, SET, ...).
    void ExecuteDirect(const QString &sql);
    // The server's id of this session (pg_backend_pid).
    int BackendPid();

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
    // line without its severity prefix, and the SQLSTATE.
    static EDatabaseError ErrorFrom(const QSqlError &error);

Q_SIGNALS:
    void aboutToClose();

private:
    friend class UnitOfWork;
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

    QString name_;
    ConnectionParams params_;
    bool inTransaction_ = false;
    quint64 transactionId_ = 0;
    quint64 lastSavepointId_ = 0;
    std::vector<AppliedDataSet> applied_;
    std::vector<Savepoint> savepoints_;
};

// Names of the session's two shared connections.
inline const QString kSharedDatabaseName = QStringLiteral("Geral");   // DBGeral
inline const QString kSessionConnectionName = QStringLiteral("Db");   // dmGeral.Db

// The session's shared database (DBGeral) and the session connection (dmGeral.Db);
// raise EDatabaseError when they were not created.
Connection &SharedDatabase();
Connection &SessionConnection();
