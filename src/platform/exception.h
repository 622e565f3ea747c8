// The program's exception root and the platform's own exceptions.
#pragma once
#include <QString>
#include <QByteArray>
#include <exception>

// Root of every exception the program raises: a message and a class name, so handlers
// can show "class: message" where a screen asks for it.
class Exception : public std::exception {
public:
    explicit Exception(const QString &message = QString());
    ~Exception() override = default;
    const QString &Message() const { return message_; }
    void SetMessage(const QString &message);
    virtual QString ClassName() const { return QStringLiteral("Exception"); }
    const char *what() const noexcept override { return utf8_.constData(); }

private:
    QString message_;
    QByteArray utf8_;
};

// An error from the database: the server's first message line, and the SQLSTATE when the
// server sent one (empty for errors raised on the client side, such as a failed update).
class EDatabaseError : public Exception {
public:
    explicit EDatabaseError(const QString &message, const QString &sqlState = QString(),
                            const QString &fullText = QString());
    QString ClassName() const override { return QStringLiteral("EDatabaseError"); }
    const QString &SqlState() const { return sqlState_; }
    // The whole text of the server (DETAIL, HINT and CONTEXT lines included).
    const QString &FullText() const { return fullText_; }

private:
    QString sqlState_;
    QString fullText_;
};

// A value that cannot be converted or a format that does not fit its arguments.
class EConvertError : public Exception {
public:
    using Exception::Exception;
    QString ClassName() const override { return QStringLiteral("EConvertError"); }
};

// The text of any exception: a program exception's message, else what() read as UTF-8.
QString ExceptionText(const std::exception &error);

// A silent exception: it ends an operation without a message (the user already saw why).
class EAbort : public Exception {
public:
    EAbort() : Exception(QStringLiteral("Operation aborted")) {}
    QString ClassName() const override { return QStringLiteral("EAbort"); }
};
