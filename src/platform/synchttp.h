// A small synchronous HTTP client: one POST at a time over HTTP/1.1 on a socket of its own (the
// answer's length, chunks or the connection's end delimit its body), answered under a local
// event loop (the windows keep painting, user input waits) and given up after a timeout. Failures of the
// transport come back as exceptions with a Portuguese text; an answer with any HTTP status
// comes back as it is, for the caller to judge.
#pragma once
#include "platform/exception.h"

#include <QByteArray>
#include <QString>
#include <QUrl>
#include <functional>

class QUrl;

// The request never got a whole answer: refused or broken connection, unknown host, a server
// certificate refused, no answer in time or one too slow to arrive whole in time, an answer
// cut short, its header section past 64 KB (interim "100 Continue" answers included), or not
// HTTP at all (two different lengths announced, say). The message says which, in Portuguese.
class EHttpError : public Exception {
public:
    using Exception::Exception;
    QString ClassName() const override { return QStringLiteral("EHttpError"); }
};

// The caller's watcher gave the request up while it waited.
class EHttpCancelled : public EHttpError {
public:
    using EHttpError::EHttpError;
    QString ClassName() const override { return QStringLiteral("EHttpCancelled"); }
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

    // The largest answer body taken, in bytes (0: no limit). A longer one is given up as soon
    // as it is announced or has arrived that far, reading no further (EHttpError): the answer is
    // read as it comes, never held in memory past the limit, whether its length is announced,
    // it comes in chunks or the connection's end closes it.
    void SetMaxResponseBytes(qint64 bytes) { maxResponseBytes_ = bytes; }
    // Called when the request starts and about five times a second while it waits; returning
    // false gives the request up (EHttpCancelled). With a watcher the wait also takes the
    // user's input, so a button of the watcher's window can give it up.
    void SetWaitWatcher(std::function<bool()> watcher) { watcher_ = std::move(watcher); }

    // Posts the body; raises EHttpError when no whole answer arrives.
    HttpResponse Post(const QUrl &url, const QByteArray &body) const;

    // "O servidor respondeu com o status HTTP 500 (Internal Server Error)."
    static QString StatusText(const HttpResponse &response);

private:
    // What the socket and the system may hold unread while an answer comes in.
    static constexpr qint64 kReadBufferBytes = 256 * 1024;

    int timeoutMs_ = kDefaultTimeoutMs;
    QString contentType_;
    QByteArray authorization_;
    qint64 maxResponseBytes_ = 0;
    std::function<bool()> watcher_;
};
