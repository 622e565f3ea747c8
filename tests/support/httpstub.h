// A scripted HTTP server on the loopback for tests of HTTP clients: it listens on a free port
// it picks, answers each path from a script (in order, the last answer repeating), records
// every request (method, path, headers, body), and can refuse connections, stall, close
// without answering or send a body cut short. It runs on the test's thread: the client's own
// waiting loop serves it.
#pragma once
#include <QByteArray>
#include <QHash>
#include <QList>
#include <QMap>
#include <QObject>
#include <QString>
#include <QTcpServer>
#include <QTcpSocket>

class QTcpServer;
class QTcpSocket;

class HttpStub : public QObject {
public:
    struct Answer {
        enum class Kind {
            Normal,   // the status, the headers and the whole body
            Stall,    // reads the request and never answers
            Close,    // reads the request and closes the connection without a word
            Cut,      // announces the whole body and closes after its first half
            Stream    // the body `repeat` times over, sent as the client reads it (its length
                      // announced, sent in chunks, or the end told by closing the connection)
        };
        Kind kind = Kind::Normal;
        int status = 200;
        QByteArray reason = "OK";
        QByteArray contentType = "application/json";
        QByteArray body;
        qint64 repeat = 1;        // Stream: how many times the body is sent
        bool announced = true;    // Stream: the length goes in the headers
        bool chunked = false;     // Stream: each piece goes as a chunk (not announced)

        static Answer Json(const QByteArray &body, int status = 200, const QByteArray &reason = "OK");
        static Answer Of(Kind kind, const QByteArray &body = QByteArray());
        // A long answer sent piece by piece: the body `repeat` times.
        static Answer Streamed(const QByteArray &body, qint64 repeat, bool announced = true);
        // The same in the chunked transfer encoding.
        static Answer Chunked(const QByteArray &body, qint64 repeat);
    };

    struct Request {
        QByteArray method;
        QByteArray path;
        QMap<QByteArray, QByteArray> headers;   // names in lower case
        QByteArray body;
        QByteArray Header(const QByteArray &name) const { return headers.value(name.toLower()); }
    };

    HttpStub();
    ~HttpStub() override;

    quint16 Port() const { return port_; }
    // "http://127.0.0.1:<port>"
    QString BaseUrl() const;

    // Adds an answer to the path's script (the path as the request names it, "/a/b").
    void Script(const QByteArray &path, const Answer &answer);
    // Stops listening: every later connection to the port is refused.
    void Refuse();

    const QList<Request> &Requests() const { return requests_; }
    // Bytes of streamed answers the client has taken so far (headers included).
    qint64 BytesStreamed() const { return streamed_; }
    QList<Request> RequestsTo(const QByteArray &path) const;

private:
    void accept();
    void read(QTcpSocket *socket);
    void respond(QTcpSocket *socket, const Request &request);

    QTcpServer *server_ = nullptr;
    quint16 port_ = 0;
    QHash<QByteArray, QList<Answer>> scripts_;
    QHash<QTcpSocket *, QByteArray> buffers_;
    QList<Request> requests_;
    qint64 streamed_ = 0;
};
