/*
 * Keeps an exception's message as both QString and UTF-8, and gets the text of program and
 * standard exceptions alike.
 */
#include "platform/exception.h"
#include <QString>

Exception::Exception(const QString &message) { SetMessage(message); }

void Exception::SetMessage(const QString &message)
{
    message_ = message;
    // what() points into this buffer, so its pointer holds only until the next SetMessage.
    utf8_ = message.toUtf8();
}

QString ExceptionText(const std::exception &error)
{
    if (const auto *e = dynamic_cast<const Exception *>(&error))
        return e->Message();
    return QString::fromUtf8(error.what());
}

EDatabaseError::EDatabaseError(const QString &message, const QString &sqlState, const QString &fullText)
    : Exception(message), sqlState_(sqlState), fullText_(fullText.isEmpty() ? message : fullText)
{
}
