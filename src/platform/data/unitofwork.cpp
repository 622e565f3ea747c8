#include "platform/data/unitofwork.h"
#include "platform/data/connection.h"
#include "platform/exception.h"

using namespace Qt::StringLiterals;

UnitOfWork::UnitOfWork(Connection &connection, WhenOpen whenOpen) : connection_(connection)
{
    if (!connection_.InTransaction())
        connection_.StartTransaction();
    else if (whenOpen == WhenOpen::Savepoint) {
        savepoint_ = connection_.openSavepoint();
        savepointId_ = connection_.savepointId(savepoint_);
    }
    transaction_ = connection_.transactionId();
    ++connection_.unitsOpen_;
}

void UnitOfWork::leave()
{
    if (counted_) {
        counted_ = false;
        --connection_.unitsOpen_;
    }
}

UnitOfWork::~UnitOfWork()
{
    leave();
    // The outermost unit of a transaction lost with its session ends it: the connection may
    // then connect again.
    if (savepoint_ == 0 && connection_.lostTransaction_ != 0 && connection_.lostTransaction_ == transaction_)
        connection_.lostTransaction_ = 0;
    if (!stillOpen())
        return;
    try {
        if (savepoint_ > 0)
            connection_.rollbackToSavepoint(savepoint_);
        else
            connection_.Rollback();
    } catch (const Exception &) {
        // the connection ends the transaction on a failed rollback; the error that left the
        // scope is the one worth reporting
    }
}

bool UnitOfWork::stillOpen() const
{
    return open_ && connection_.InTransaction() && connection_.transactionId() == transaction_
           && (savepoint_ == 0 || connection_.savepointId(savepoint_) == savepointId_);
}

void UnitOfWork::Commit()
{
    if (!stillOpen()) {
        if (connection_.lostTransaction_ != 0 && connection_.lostTransaction_ == transaction_) {
            if (savepoint_ == 0)
                connection_.lostTransaction_ = 0;
            throw EConnectionLost();
        }
        throw EDatabaseError(u"A transação desta unidade de trabalho já foi encerrada."_s);
    }
    if (savepoint_ > 0) {
        // A release the server refuses (a statement of the unit failed) leaves the unit open,
        // to be rolled back to its savepoint when it goes out of scope.
        connection_.releaseSavepoint(savepoint_);
        open_ = false;
        leave();
    } else {
        open_ = false;
        leave();
        connection_.Commit();
    }
}
