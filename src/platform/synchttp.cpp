#include "platform/synchttp.h"

#include <QByteArray>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QObject>
#include <QString>
#include <QTimer>
#include <QUrl>
#include <QVariant>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

QString duration(int ms)
{
    if (ms % 1000 == 0)
        return ms == 1000 ? u"1 segundo"_s : QString::number(ms / 1000) + u" segundos"_s;
    return QString::number(ms) + u" milissegundos"_s;
}

QString server(const QUrl &url)
{
    return url.host() + u':' + QString::number(url.port(url.scheme() == "https"_L1 ? 443 : 80));
}

// The reply's failure as the user reads it, without the transport library's English text.
QString transportFault(QNetworkReply::NetworkError error, const QUrl &url, int timeoutMs)
{
    const QString where = server(url);
    switch (error) {
    case QNetworkReply::ConnectionRefusedError:
        return u"O servidor %1 recusou a conexão."_s.arg(where);
    case QNetworkReply::RemoteHostClosedError:
        return u"O servidor %1 encerrou a conexão antes de enviar a resposta completa."_s.arg(where);
    case QNetworkReply::HostNotFoundError:
        return u"Servidor %1 não encontrado."_s.arg(where);
    case QNetworkReply::TimeoutError:
    case QNetworkReply::OperationCanceledError:
        return u"O servidor %1 não respondeu em %2."_s.arg(where, duration(timeoutMs));
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::UnknownNetworkError:
        return u"Falha de rede na comunicação com o servidor %1."_s.arg(where);
    case QNetworkReply::ProtocolUnknownError:
    case QNetworkReply::ProtocolInvalidOperationError:
    case QNetworkReply::ProtocolFailure:
        return u"O servidor %1 enviou uma resposta fora do protocolo HTTP."_s.arg(where);
    default:
        return u"Falha na comunicação com o servidor %1."_s.arg(where);
    }
}

QString size(qint64 bytes)
{
    constexpr qint64 mb = 1024 * 1024;
    return bytes % mb == 0 ? QString::number(bytes / mb) + u" MB"_s : QString::number(bytes) + u" bytes"_s;
}

QString pastTheLimit(const QUrl &url, qint64 limit)
{
    return u"A resposta do servidor %1 passou do limite de %2; a leitura foi interrompida."_s.arg(server(url), size(limit));
}

// The errors Qt reports for an HTTP status of 400 and above: the answer itself arrived.
bool isStatusError(QNetworkReply::NetworkError error)
{
    return (error >= QNetworkReply::ContentAccessDenied && error <= QNetworkReply::UnknownContentError)
           || (error >= QNetworkReply::InternalServerError && error <= QNetworkReply::UnknownServerError);
}

} // namespace

void SyncHttpClient::SetBasicAuthentication(const QString &user, const QString &password)
{
    authorization_ = "Basic " + (user + u':' + password).toUtf8().toBase64();
}

HttpResponse SyncHttpClient::Post(const QUrl &url, const QByteArray &body) const
{
    QNetworkAccessManager manager;
    manager.setProxy(QNetworkProxy::NoProxy);
    QNetworkRequest request(url);
    if (!contentType_.isEmpty())
        request.setHeader(QNetworkRequest::ContentTypeHeader, contentType_);
    if (!authorization_.isEmpty())
        request.setRawHeader("Authorization", authorization_);
    request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);

    std::unique_ptr<QNetworkReply> reply(manager.post(request, body));
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    bool timedOut = false;
    bool tooLarge = false;
    bool cancelled = false;
    QObject::connect(&timer, &QTimer::timeout, &loop, [&] {
        timedOut = true;
        reply->abort();
    });
    // The answer is taken as it comes, the reply holding no more than a small buffer of it
    // (the transport stops reading from the peer while that is full): an answer past the limit
    // is given up when it is announced or has come that far. A chunked answer is read ahead by
    // the transport past that buffer (it keeps what the peer sends, whatever the buffer's size),
    // so it is given up only once it reaches the reply past the limit.
    QByteArray received;
    if (maxResponseBytes_ > 0) {
        reply->setReadBufferSize(kReadBufferBytes);
        const auto check = [&](qint64 announced) {
            if (!tooLarge && (received.size() > maxResponseBytes_ || announced > maxResponseBytes_)) {
                tooLarge = true;
                received.clear();
                reply->abort();
            }
        };
        QObject::connect(reply.get(), &QNetworkReply::metaDataChanged, &loop, [&] {
            const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
            check(length.isValid() ? length.toLongLong() : -1);
        });
        QObject::connect(reply.get(), &QNetworkReply::readyRead, &loop, [&] {
            if (tooLarge)
                return;
            received += reply->read(maxResponseBytes_ + 1 - received.size());
            check(-1);
        });
    }
    QTimer watch;
    if (watcher_) {
        QObject::connect(&watch, &QTimer::timeout, &loop, [&] {
            if (!cancelled && !watcher_()) {
                cancelled = true;
                reply->abort();
            }
        });
        watch.start(200);
        if (!watcher_()) {
            cancelled = true;
            reply->abort();
        }
    }
    QObject::connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
    timer.start(timeoutMs_);
    if (!reply->isFinished())
        loop.exec(watcher_ ? QEventLoop::AllEvents : QEventLoop::ExcludeUserInputEvents);
    timer.stop();
    watch.stop();

    if (cancelled)
        throw EHttpCancelled(u"A espera pela resposta do servidor %1 foi interrompida."_s.arg(server(url)));
    if (tooLarge)
        throw EHttpError(pastTheLimit(url, maxResponseBytes_));
    const QNetworkReply::NetworkError error = reply->error();
    if (timedOut)
        throw EHttpError(transportFault(QNetworkReply::TimeoutError, url, timeoutMs_));
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (error != QNetworkReply::NoError && !(isStatusError(error) && status.isValid()))
        throw EHttpError(transportFault(error, url, timeoutMs_));

    HttpResponse response;
    response.status = status.toInt();
    response.reason = reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString();
    response.body = received + reply->readAll();
    if (maxResponseBytes_ > 0 && response.body.size() > maxResponseBytes_)
        throw EHttpError(pastTheLimit(url, maxResponseBytes_));
    return response;
}

QString SyncHttpClient::StatusText(const HttpResponse &response)
{
    QString text = u"O servidor respondeu com o status HTTP "_s + QString::number(response.status);
    if (!response.reason.isEmpty())
        text += u" ("_s + response.reason + u')';
    return text + u'.';
}
