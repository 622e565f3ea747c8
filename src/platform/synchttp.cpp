/*
 * Sends one HTTP POST over TCP or TLS and blocks the caller in a local event loop until the answer
 * is whole, fails, times out or is cancelled. Socket signals feed the arriving bytes to a state
 * machine, which cuts them into status, headers and body and decides when the answer is complete.
 * The first outcome stops the loop; Post then turns it into a returned response or an exception
 * whose text is meant for the user. An HTTP error status is not an exception: the caller gets it
 * in the response like any other.
 */
#include "platform/synchttp.h"

#include <QAbstractSocket>
#include <QByteArray>
#include <QEventLoop>
#include <QIODevice>
#include <QList>
#include <QNetworkProxy>
#include <QObject>
#include <QSslError>
#include <QSslSocket>
#include <QString>
#include <QTcpSocket>
#include <QTimer>
#include <QUrl>
#include <algorithm>
#include <memory>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

// Whole seconds are written as seconds, anything else stays in milliseconds: 1000 gives "1
// segundo", 30000 gives "30 segundos", 1500 gives "1500 milissegundos".
QString duration(int ms)
{
    if (ms % 1000 == 0)
        return ms == 1000 ? u"1 segundo"_s : QString::number(ms / 1000) + u" segundos"_s;
    return QString::number(ms) + u" milissegundos"_s;
}

// The port written in the address wins; without one the scheme decides. The connection and the
// messages both use this, so they name the same port.
int port(const QUrl &url) { return url.port(url.scheme() == "https"_L1 ? 443 : 80); }

QString server(const QUrl &url) { return url.host() + u':' + QString::number(port(url)); }

// The socket's failure as the user reads it, without the socket library's English text.
QString transportFault(QAbstractSocket::SocketError error, const QUrl &url)
{
    const QString where = server(url);
    switch (error) {
    case QAbstractSocket::ConnectionRefusedError:
        return u"O servidor %1 recusou a conexão."_s.arg(where);
    case QAbstractSocket::RemoteHostClosedError:
        return u"O servidor %1 encerrou a conexão antes de enviar a resposta completa."_s.arg(where);
    case QAbstractSocket::HostNotFoundError:
        return u"Servidor %1 não encontrado."_s.arg(where);
    case QAbstractSocket::NetworkError:
    case QAbstractSocket::SocketTimeoutError:
    case QAbstractSocket::TemporaryError:
        return u"Falha de rede na comunicação com o servidor %1."_s.arg(where);
    case QAbstractSocket::SslHandshakeFailedError:
        return u"Não foi possível estabelecer a conexão segura (TLS) com o servidor %1."_s.arg(where);
    default:
        return u"Falha na comunicação com o servidor %1."_s.arg(where);
    }
}

QString notHttp(const QUrl &url) { return u"O servidor %1 enviou uma resposta fora do protocolo HTTP."_s.arg(server(url)); }

// The server's certificate did not pass the checks (not signed by a trusted authority, another
// name, expired): nothing was sent.
QString certificateRefused(const QUrl &url)
{
    return u"O certificado de segurança do servidor %1 não é confiável e foi recusado; nada foi enviado."_s.arg(
        server(url));
}

// Exact megabytes are shortened and other values are not rounded: 8388608 gives "8 MB", 1500000
// gives "1500000 bytes".
QString size(qint64 bytes)
{
    constexpr qint64 mb = 1024 * 1024;
    return bytes % mb == 0 ? QString::number(bytes / mb) + u" MB"_s : QString::number(bytes) + u" bytes"_s;
}

QString pastTheLimit(const QUrl &url, qint64 limit)
{
    return u"A resposta do servidor %1 passou do limite de %2; a leitura foi interrompida."_s.arg(server(url), size(limit));
}

QString headersPastTheLimit(const QUrl &url, qint64 limit)
{
    // Integer division, exact for the 64 KB limit passed here; a limit that is not a multiple of
    // 1024 would be shown rounded down.
    const QString kb = QString::number(limit / 1024) + u" KB"_s;
    return u"O cabeçalho da resposta do servidor %1 passou do limite de %2; a leitura foi interrompida."_s.arg(server(url),
                                                                                                            kb);
}

// An HTTP/1.1 answer read as its bytes arrive: the status line, the headers, and the body as
// its length, its chunks or the end of the connection delimit it. Whatever goes wrong is kept
// as the text the user reads; the body never grows past the limit.
class AnswerReader {
public:
    AnswerReader(const QUrl &url, qint64 limit) : url_(url), limit_(limit) {}

    // Takes the bytes that arrived; false once the answer is whole or has failed.
    bool Take(const QByteArray &bytes)
    {
        // Counted before parsing, so even bytes that never form a full line tell a slow server
        // from a silent one in Post.
        received_ += bytes.size();
        pending_ += bytes;
        // One arrival may hold several steps, or part of one. The loop runs until a step lacks
        // bytes, the answer is whole or a fault is set; what is left over stays in pending_ for
        // the next call.
        while (!done_ && fault_.isEmpty() && step()) {
        }
        return !done_ && fault_.isEmpty();
    }
    // The connection ended: an answer delimited by the end is whole, any other is cut short.
    void Closed()
    {
        // An outcome already reached stands. The caller must pass the last bytes to Take before
        // this, or an answer whose end was still in the socket would be judged cut short.
        if (done_ || !fault_.isEmpty())
            return;
        if (state_ == State::BodyToClose)
            done_ = true;
        else
            fault_ = transportFault(QAbstractSocket::RemoteHostClosedError, url_);
    }

    bool Done() const { return done_; }
    const QString &Fault() const { return fault_; }
    HttpResponse &Response() { return response_; }
    // Bytes of the answer taken so far.
    qint64 Received() const { return received_; }

private:
    enum class State { StatusLine, Headers, BodyLength, BodyToClose, ChunkSize, ChunkData, ChunkEnd, Trailers };
    // The longest status, header or chunk-size line taken.
    static constexpr qsizetype kMaxLine = 64 * 1024;
    // The longest header section taken: every status and header line up to the body, interim
    // answers ("100 Continue") included; and, apart, the trailers of a chunked body.
    static constexpr qsizetype kMaxHeaderSection = 64 * 1024;

    // A line of the header section, counted against its limit.
    std::optional<QByteArray> headerLine()
    {
        // An unfinished line counts with what has arrived of it, so a line that never ends is
        // refused as soon as it passes the limit.
        const qsizetype end = pending_.indexOf('\n');
        const qsizetype taken = end < 0 ? pending_.size() : end + 1;
        if (headerBytes_ + taken > kMaxHeaderSection) {
            fault_ = headersPastTheLimit(url_, kMaxHeaderSection);
            return std::nullopt;
        }
        auto l = line();
        // Added only once the line is complete; adding the partial size at each arrival would
        // count the same bytes repeatedly.
        if (l)
            headerBytes_ += taken;
        return l;
    }

    std::optional<QByteArray> line()
    {
        const qsizetype end = pending_.indexOf('\n');
        if (end < 0) {
            // Matters for the lines around chunks, which are not counted by headerLine; a header
            // line this long has already failed there.
            if (pending_.size() > kMaxLine)
                fault_ = notHttp(url_);
            return std::nullopt;
        }
        QByteArray l = pending_.left(end);
        pending_.remove(0, end + 1);
        // Lines ending in a bare line feed are accepted as well as those ending in CR LF.
        if (l.endsWith('\r'))
            l.chop(1);
        return l;
    }
    bool body(qint64 bytes)
    {
        // Checked before appending, so the body stops at the limit: with a limit of 10 and 8 bytes
        // held, 2 more pass and 3 fail. A limit of zero or less means no bound.
        if (response_.body.size() + bytes > limit_ && limit_ > 0) {
            fault_ = pastTheLimit(url_, limit_);
            return false;
        }
        response_.body += pending_.left(bytes);
        pending_.remove(0, bytes);
        return true;
    }
    // One step of the answer; false when it waits for more bytes.
    bool step()
    {
        switch (state_) {
        case State::StatusLine: {
            const auto l = headerLine();
            if (!l)
                return false;
            // In "HTTP/1.1 404 Not Found" the second part is the status, and the reason starts at
            // 8 + 3 + 2 = 13, which keeps its inner spaces. A line without a reason gives an empty
            // one.
            const QList<QByteArray> parts = l->split(' ');
            bool ok = false;
            const int status = parts.size() >= 2 ? parts.at(1).toInt(&ok) : 0;
            if (!l->startsWith("HTTP/1.") || !ok || status < 100 || status > 999) {
                fault_ = notHttp(url_);
                return false;
            }
            response_.status = status;
            response_.reason = QString::fromLatin1(l->mid(parts.at(0).size() + parts.at(1).size() + 2).trimmed());
            // Cleared for each status line, so that a length or encoding given by an interim
            // answer does not delimit the body of the final one.
            length_ = -1;
            chunked_ = false;
            state_ = State::Headers;
            return true;
        }
        case State::Headers:
        case State::Trailers: {
            const auto l = headerLine();
            if (!l)
                return false;
            if (!l->isEmpty()) {
                // Trailers are read to find the empty line that ends them; their content is
                // dropped.
                if (state_ == State::Trailers)
                    return true;
                const qsizetype colon = l->indexOf(':');
                const QByteArray name = l->left(colon).trimmed().toLower();
                const QByteArray value = l->mid(colon + 1).trimmed();
                // Refuses a line with no colon (-1) and one with an empty name (0).
                if (colon <= 0) {
                    fault_ = notHttp(url_);
                    return false;
                }
                // The last encoding must be chunked, so "gzip, chunked" counts; the body is then
                // stored still compressed, as nothing here decodes it.
                if (name == "transfer-encoding")
                    chunked_ = value.toLower().endsWith("chunked");
                else if (name == "content-length") {
                    bool ok = false;
                    // The same length given twice is accepted; 12 followed by 12 passes, 12
                    // followed by 15 does not.
                    const qint64 length = value.toLongLong(&ok);
                    // two different lengths: which one delimits the body is anyone's guess
                    if (!ok || length < 0 || (length_ >= 0 && length != length_)) {
                        fault_ = notHttp(url_);
                        return false;
                    }
                    length_ = length;
                }
                return true;
            }
            // The empty line after the trailers is the end of a chunked answer.
            if (state_ == State::Trailers) {
                done_ = true;
                return false;
            }
            // an interim answer (100 Continue): the real one follows
            if (response_.status < 200) {
                state_ = State::StatusLine;
                return true;
            }
            // These two statuses never carry a body, so the answer ends here even if a length was
            // announced.
            if (response_.status == 204 || response_.status == 304) {
                done_ = true;
                return false;
            }
            headerBytes_ = 0;   // the trailers, if any, are counted apart
            // Chunked is tested first and so overrides a Content-Length sent along with it.
            if (chunked_) {
                state_ = State::ChunkSize;
            } else if (length_ >= 0) {
                // An announced length past the limit fails at once, before any of the body is
                // taken.
                if (limit_ > 0 && length_ > limit_) {
                    fault_ = pastTheLimit(url_, limit_);
                    return false;
                }
                state_ = State::BodyLength;
                done_ = length_ == 0;
            } else {
                state_ = State::BodyToClose;
            }
            return true;
        }
        case State::BodyLength: {
            // Takes no more than the announced length; surplus bytes stay in pending_ and do not
            // reach the body.
            const qint64 bytes = std::min<qint64>(pending_.size(), length_ - response_.body.size());
            if (!body(bytes))
                return false;
            done_ = response_.body.size() == length_;
            return false;
        }
        case State::BodyToClose:
            // The result needs no test: either way this step ends, and Take sees the fault if the
            // limit was passed. Only Closed can complete an answer in this state.
            body(pending_.size());
            return false;
        case State::ChunkSize: {
            const auto l = line();
            if (!l)
                return false;
            bool ok = false;
            // The size is hexadecimal and anything after a semicolon is ignored: "1A;x=y" gives
            // 26.
            chunk_ = l->left(l->indexOf(';') < 0 ? l->size() : l->indexOf(';')).trimmed().toLongLong(&ok, 16);
            if (!ok || chunk_ < 0) {
                fault_ = notHttp(url_);
                return false;
            }
            // A chunk of size zero is the last one; the trailers, possibly just an empty line,
            // follow it.
            state_ = chunk_ == 0 ? State::Trailers : State::ChunkData;
            return true;
        }
        case State::ChunkData: {
            // A chunk may arrive in pieces: with 5 expected and 3 at hand, 3 are taken and chunk_
            // keeps 2 for the next arrival.
            const qint64 bytes = std::min<qint64>(pending_.size(), chunk_);
            if (!body(bytes))
                return false;
            chunk_ -= bytes;
            if (chunk_ > 0)
                return false;
            state_ = State::ChunkEnd;
            return true;
        }
        case State::ChunkEnd: {
            const auto l = line();
            if (!l)
                return false;
            // The data must be followed directly by its line end; anything else means the size and
            // the data disagree.
            if (!l->isEmpty()) {
                fault_ = notHttp(url_);
                return false;
            }
            state_ = State::ChunkSize;
            return true;
        }
        }
        return false;
    }

    QUrl url_;
    qint64 limit_;
    State state_ = State::StatusLine;
    // Bytes received but not yet consumed by a step.
    QByteArray pending_;
    // Length announced by the headers; -1 while none has been seen.
    qint64 length_ = -1;
    bool chunked_ = false;
    // Bytes of the current chunk still to come.
    qint64 chunk_ = 0;
    // Never true together with a non-empty fault_: either one stops the steps.
    bool done_ = false;
    QString fault_;
    HttpResponse response_;
    // Restarts at zero after the final headers but not after an interim answer, so a run of
    // interim answers shares one limit.
    qint64 headerBytes_ = 0;
    qint64 received_ = 0;
};

} // namespace

void SyncHttpClient::SetBasicAuthentication(const QString &user, const QString &password)
{
    // The text is encoded as UTF-8 before Base64, so accented characters reach the server as UTF-8
    // bytes.
    authorization_ = "Basic " + (user + u':' + password).toUtf8().toBase64();
}

HttpResponse SyncHttpClient::Post(const QUrl &url, const QByteArray &body) const
{
    const bool tls = url.scheme() == "https"_L1;
    // Refused before a socket exists; other schemes would otherwise be treated as plain HTTP.
    if (!url.isValid() || url.host().isEmpty() || (!tls && url.scheme() != "http"_L1))
        throw EHttpError(u"Endereço de servidor inválido: \"%1\"."_s.arg(url.toString()));
    std::unique_ptr<QTcpSocket> socket(tls ? new QSslSocket : new QTcpSocket);
    // Connects directly, whatever proxy the application has set.
    socket->setProxy(QNetworkProxy::NoProxy);
    // The socket holds no more than a small buffer of what it has not handed over, and once
    // connected the system's receive buffer is held small too: when the answer is given up,
    // the peer has sent little more than the limit.
    socket->setReadBufferSize(kReadBufferBytes);

    // The fully encoded forms are plain ASCII, so the conversion to Latin-1 loses nothing.
    QByteArray target = url.path(QUrl::FullyEncoded).toLatin1();
    if (target.isEmpty())
        target = "/";
    if (url.hasQuery())
        target += '?' + url.query(QUrl::FullyEncoded).toLatin1();
    QByteArray host = url.host(QUrl::FullyEncoded).toLatin1();
    // Only a port written in the address goes into Host; the scheme's default is left out.
    if (url.port() >= 0)
        host += ':' + QByteArray::number(url.port());
    QByteArray request = "POST " + target + " HTTP/1.1\r\nHost: " + host + "\r\n";
    if (!contentType_.isEmpty())
        request += "Content-Type: " + contentType_.toLatin1() + "\r\n";
    if (!authorization_.isEmpty())
        request += "Authorization: " + authorization_ + "\r\n";
    // Asking the server to close gives an end to answers that carry neither a length nor chunks.
    // The socket serves this one request.
    request += "Content-Length: " + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body;

    AnswerReader reader(url, maxResponseBytes_);
    // Also the context object of the connections below. Declared after the socket and the reader,
    // it is destroyed before them and takes the handlers along, so none runs on a reader already
    // gone.
    QEventLoop loop;
    QString fault;
    bool timedOut = false;
    bool cancelled = false;
    bool ended = false;   // the socket's last signals, those of its closing, are not heard
    const auto stop = [&] {
        // Set before abort(), which can emit disconnected at once and would otherwise enter its
        // handler while this outcome is being settled.
        ended = true;
        socket->abort();
        loop.quit();
    };
    QObject::connect(socket.get(), &QAbstractSocket::connected, &loop, [&] {
        socket->setSocketOption(QAbstractSocket::ReceiveBufferSizeSocketOption, int(kReadBufferBytes));
        // Over TLS the request waits for the encrypted signal; writing here is for plain HTTP
        // only.
        if (!tls)
            socket->write(request);
    });
    bool untrusted = false;   // the server's certificate failed the checks
    if (tls) {
        auto *ssl = static_cast<QSslSocket *>(socket.get());
        QObject::connect(ssl, &QSslSocket::encrypted, &loop, [&] { socket->write(request); });
        // The errors are noted but not ignored, so the handshake still fails; the flag only
        // selects the message about the certificate.
        QObject::connect(ssl, &QSslSocket::sslErrors, &loop, [&](const QList<QSslError> &) { untrusted = true; });
    }
    QObject::connect(socket.get(), &QIODevice::readyRead, &loop, [&] {
        if (!ended && !reader.Take(socket->readAll()))
            stop();
    });
    QObject::connect(socket.get(), &QAbstractSocket::errorOccurred, &loop, [&](QAbstractSocket::SocketError error) {
        // An outcome the reader has already reached is kept rather than replaced by a socket
        // error.
        if (ended || reader.Done() || !reader.Fault().isEmpty())
            return;
        if (error == QAbstractSocket::RemoteHostClosedError) {
            // The last bytes may still be in the socket and may complete the answer, so they are
            // read before the closing is judged.
            reader.Take(socket->readAll());
            reader.Closed();
        } else if (error == QAbstractSocket::SslHandshakeFailedError && untrusted) {
            fault = certificateRefused(url);
        } else {
            fault = transportFault(error, url);
        }
        stop();
    });
    QObject::connect(socket.get(), &QAbstractSocket::disconnected, &loop, [&] {
        if (ended)
            return;
        reader.Take(socket->readAll());
        reader.Closed();
        stop();
    });
    // Covers the whole exchange, from connecting to the last byte. Arriving data does not restart
    // it, so a server sending a little at a time still runs out of time.
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, &loop, [&] {
        timedOut = true;
        stop();
    });
    QTimer watch;
    if (watcher_) {
        // The watcher is asked every 200 ms on this same thread; false ends the wait.
        QObject::connect(&watch, &QTimer::timeout, &loop, [&] {
            if (!cancelled && !watcher_()) {
                cancelled = true;
                stop();
            }
        });
        watch.start(200);
        // Asked once before connecting, so a request already given up opens no connection.
        cancelled = !watcher_();
    }
    if (!cancelled) {
        timer.start(timeoutMs_);
        if (tls)
            static_cast<QSslSocket *>(socket.get())->connectToHostEncrypted(url.host(), quint16(port(url)));
        else
            socket->connectToHost(url.host(), quint16(port(url)));
        // (a failure may end the request before the loop runs)
        if (!ended)
            loop.exec(watcher_ ? QEventLoop::AllEvents : QEventLoop::ExcludeUserInputEvents);
    }
    timer.stop();
    watch.stop();
    // Set here too for the paths that did not go through stop(), so that the closing below is not
    // heard as a new outcome.
    ended = true;
    socket->abort();

    // The order decides which text is shown: the user's cancelling comes first, then what was
    // wrong with the answer, then the connection's failure, and last the lack of time.
    if (cancelled)
        throw EHttpCancelled(u"A espera pela resposta do servidor %1 foi interrompida."_s.arg(server(url)));
    if (!reader.Fault().isEmpty())
        throw EHttpError(reader.Fault());
    if (!fault.isEmpty())
        throw EHttpError(fault);
    // Some bytes came but not the whole answer: the server is reported as slow, not as silent.
    if ((timedOut || !reader.Done()) && reader.Received() > 0)
        throw EHttpError(u"O servidor %1 enviou a resposta devagar demais: ela não chegou inteira em %2."_s.arg(
            server(url), duration(timeoutMs_)));
    if (timedOut || !reader.Done())
        throw EHttpError(u"O servidor %1 não respondeu em %2."_s.arg(server(url), duration(timeoutMs_)));
    // Moved, not copied, since the body can be large and the reader ends with this call.
    return std::move(reader.Response());
}

QString SyncHttpClient::StatusText(const HttpResponse &response)
{
    // Status 404 with the reason "Not Found" gives "O servidor respondeu com o status HTTP 404
    // (Not Found)."; without a reason the parentheses are left out.
    QString text = u"O servidor respondeu com o status HTTP "_s + QString::number(response.status);
    if (!response.reason.isEmpty())
        text += u" ("_s + response.reason + u')';
    return text + u'.';
}
