/*
 * Serves HTTP over local sockets by reacting to Qt signals, so nothing moves unless an event loop
 * runs. Each accepted socket gets a buffer that collects bytes until a full request is there; the
 * request is then recorded and answered from the script kept for its path. The buffer entry lives
 * as long as the connection, and the disconnected signal removes it. Scripts should be in place
 * before the client asks, since an unscripted path gets a 404.
 */
#include "support/httpstub.h"

#include <QAbstractSocket>
#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QString>
#include <QTcpServer>
#include <QTcpSocket>
#include <gtest/gtest.h>
#include <memory>

HttpStub::Answer HttpStub::Answer::Json(const QByteArray &body, int status, const QByteArray &reason)
{
    Answer a;
    a.status = status;
    a.reason = reason;
    a.body = body;
    return a;
}

HttpStub::Answer HttpStub::Answer::Of(Kind kind, const QByteArray &body)
{
    Answer a;
    a.kind = kind;
    a.body = body;
    return a;
}

HttpStub::Answer HttpStub::Answer::Streamed(const QByteArray &body, qint64 repeat, bool announced)
{
    Answer a;
    a.announced = announced;
    a.kind = Kind::Stream;
    a.body = body;
    a.repeat = repeat;
    return a;
}

HttpStub::Answer HttpStub::Answer::Chunked(const QByteArray &body, qint64 repeat)
{
    // Passes announced as false because a chunked answer carries its length in the chunks, not in
    // the headers.
    Answer a = Streamed(body, repeat, false);
    a.chunked = true;
    return a;
}

HttpStub::HttpStub() : server_(new QTcpServer(this))
{
    // Port 0 lets the system pick a free port, so the port can be read only after listening. A
    // failure is reported to the test but does not stop the constructor.
    if (!server_->listen(QHostAddress::LocalHost, 0))
        ADD_FAILURE() << "the HTTP stub cannot listen: " << server_->errorString().toStdString();
    port_ = server_->serverPort();
    connect(server_, &QTcpServer::newConnection, this, &HttpStub::accept);
}

HttpStub::~HttpStub()
{
    // abort() can emit disconnected at once, and that handler removes the entry from buffers_.
    // keys() returns a separate list, so the loop survives the removals, and doing it here means
    // buffers_ still exists when they happen.
    for (QTcpSocket *socket : buffers_.keys())
        socket->abort();
}

QString HttpStub::BaseUrl() const { return QStringLiteral("http://127.0.0.1:%1").arg(port_); }

void HttpStub::Script(const QByteArray &path, const Answer &answer) { scripts_[path].append(answer); }

// Connections already accepted stay open, and port_ keeps its value, so BaseUrl() still names the
// closed port.
void HttpStub::Refuse() { server_->close(); }

QList<HttpStub::Request> HttpStub::RequestsTo(const QByteArray &path) const
{
    QList<Request> found;
    for (const Request &r : requests_) {
        if (r.path == path)
            found.append(r);
    }
    return found;
}

void HttpStub::accept()
{
    // One signal may stand for several waiting connections, hence the loop until null.
    while (QTcpSocket *socket = server_->nextPendingConnection()) {
        socket->setParent(this);
        buffers_.insert(socket, QByteArray());
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { read(socket); });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            buffers_.remove(socket);
            socket->deleteLater();
        });
    }
}

void HttpStub::read(QTcpSocket *socket)
{
    QByteArray &buffer = buffers_[socket];
    buffer += socket->readAll();
    const qsizetype end = buffer.indexOf("\r\n\r\n");
    // A request may arrive in pieces; what came so far stays in the buffer for the next readyRead.
    if (end < 0)
        return;
    const QList<QByteArray> lines = buffer.left(end).split('\n');
    Request request;
    const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
    request.method = first.value(0);
    request.path = first.value(1);
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const qsizetype colon = lines[i].indexOf(':');
        if (colon > 0)
            request.headers.insert(lines[i].left(colon).trimmed().toLower(), lines[i].mid(colon + 1).trimmed());
    }
    // Without the header this is 0 and the request ends at the blank line. With headers ending at
    // 100 and a length of 20, 124 bytes are needed.
    const qsizetype length = request.headers.value("content-length").toLongLong();
    if (buffer.size() < end + 4 + length)
        return;
    request.body = buffer.mid(end + 4, length);
    // Cleared before respond(), which may close the socket and so remove the entry this reference
    // points into.
    buffer.clear();
    requests_.append(request);
    respond(socket, request);
}

void HttpStub::respond(QTcpSocket *socket, const Request &request)
{
    QList<Answer> &script = scripts_[request.path];
    Answer answer = Answer::Json("{\"error\":\"caminho sem roteiro no teste\"}", 404, "Not Found");
    // Answers A and B give A, B, B: the last one is never taken out.
    if (!script.isEmpty())
        answer = script.size() > 1 ? script.takeFirst() : script.first();
    switch (answer.kind) {
    case Answer::Kind::Stall:
        return;
    case Answer::Kind::Close:
        socket->disconnectFromHost();
        return;
    case Answer::Kind::Normal:
    case Answer::Kind::Cut: {
        const bool cut = answer.kind == Answer::Kind::Cut;
        QByteArray head = "HTTP/1.1 " + QByteArray::number(answer.status) + ' ' + answer.reason + "\r\n";
        head += "Content-Type: " + answer.contentType + "\r\n";
        // The full size is announced even for Cut: a body of 10 bytes says 10 and sends 5.
        head += "Content-Length: " + QByteArray::number(answer.body.size()) + "\r\n";
        head += "Connection: close\r\n\r\n";
        socket->write(head + (cut ? answer.body.left(answer.body.size() / 2) : answer.body));
        socket->flush();
        socket->disconnectFromHost();
        return;
    }
    case Answer::Kind::Stream: {
        QByteArray head = "HTTP/1.1 " + QByteArray::number(answer.status) + ' ' + answer.reason + "\r\n";
        head += "Content-Type: " + answer.contentType + "\r\n";
        if (answer.chunked)
            head += "Transfer-Encoding: chunked\r\n";
        else if (answer.announced)
            head += "Content-Length: " + QByteArray::number(answer.body.size() * answer.repeat) + "\r\n";
        head += "Connection: close\r\n\r\n";
        socket->write(head);
        // a few pieces ahead of what the client took, no more: a client that stops reading
        // stops the stream
        auto restam = std::make_shared<qint64>(answer.repeat);
        // A chunk starts with its size in hexadecimal: a body of 26 bytes begins with "1a".
        const QByteArray pedaco = answer.chunked
                                      ? QByteArray::number(answer.body.size(), 16) + "\r\n" + answer.body + "\r\n"
                                      : answer.body;
        const QByteArray fim = answer.chunked ? QByteArray("0\r\n\r\n") : QByteArray();
        // The lambda is copied into the signal connection, so the count of pieces left is held by
        // shared pointer for both copies to see.
        auto alimenta = [socket, restam, pedaco, fim] {
            while (*restam > 0 && socket->state() == QAbstractSocket::ConnectedState
                   && socket->bytesToWrite() < 4 * pedaco.size()) {
                socket->write(pedaco);
                if (--*restam == 0)
                    socket->write(fim);
            }
            // Closes only once the queue has drained; until then each bytesWritten brings control
            // back here.
            if (*restam == 0 && socket->bytesToWrite() == 0)
                socket->disconnectFromHost();
        };
        connect(socket, &QTcpSocket::bytesWritten, this, [this, alimenta](qint64 n) {
            streamed_ += n;
            alimenta();
        });
        alimenta();
        return;
    }
    }
}
