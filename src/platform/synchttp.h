// A small synchronous HTTP client: one POST at a time, answered under a local event loop (the
// windows keep painting, user input waits) and given up after a timeout. Failures of the
// transport come back as exceptions with a Portuguese text; an answer with any HTTP status
// comes back as it is, for the caller to judge.
#pragma once
#include "platform/exception.h"

#include <QByteArray>
#include <QString>

class QUrl;

// The request never got a whole answer: refused or broken connection, unknown host, timeout,
// an answer cut short or not HTTP at all. The message says which, in Portuguese.
class EHttpError : public Exception {
public:
    using Exception::Exception;
    QString ClassName() const override { return QStringLiteral("EHttpError"); }
};

struct HttpResponse {
    int status = 0;          // the HTTP status code
    QString reason;          // its reason phrase as the server sent it
    QByteArray body;
};

class SyncHttpClient {
public:
    static constexpr int kDefaultTimeoutMs = 30000;

    // How long one request may take, from sending to the last byte of the answer.
    void SetTimeoutMs(int ms) { timeoutMs_ = ms; }
    int TimeoutMs() const { return timeoutMs_; }
    void SetContentType(const QString &contentType) { contentType_ = contentType; }
    // Basic authentication sent with every request (not waiting for the server to ask).
    void SetBasicAuthentication(const QString &user, const QString &password);

    // Posts the body; raises EHttpError when no whole answer arrives.
    HttpResponse Post(const QUrl &url, const QByteArray &body) const;

    // "O servidor respondeu com o status HTTP 500 (Internal Server Error)."
    static QString StatusText(const HttpResponse &response);

private:
    int timeoutMs_ = kDefaultTimeoutMs;
    QString contentType_;
    QByteArray authorization_;
};
