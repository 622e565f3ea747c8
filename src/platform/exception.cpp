#include "platform/exception.h"

Exception::Exception(const QString &message) { SetMessage(message); }

void Exception::SetMessage(const QString &message)
{
    message_ = message;
    utf8_ = message.toUtf8();
}

EDatabaseError::EDatabaseError(const QString &message, const QString &sqlState, const QString &fullText)
    : Exception(message), sqlState_(sqlState), fullText_(fullText.isEmpty() ? message : fullText)
{
}
