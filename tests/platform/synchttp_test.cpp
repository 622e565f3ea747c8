// The synchronous HTTP client against a real server on the loopback: the body as its length,
// its chunks or the connection's end delimit it, and an answer past the size limit given up
// with the peer no longer read, in each of those three forms.
#include "platform/synchttp.h"
#include "support/httpstub.h"

#include <QByteArray>
#include <QString>
#include <QUrl>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

QString erroDe(const SyncHttpClient &http, const QUrl &url)
{
    try {
        http.Post(url, "{}");
    } catch (const EHttpError &e) {
        return e.Message();
    }
    return QString();
}

} // namespace

// Pieces of 1000 bytes that differ from each other, so a lost, doubled or misplaced piece shows.
TEST(SyncHttpClient, TheBodyIsWholeWhateverDelimitsIt)
{
    QByteArray pedaco;
    for (int i = 0; i < 1000; ++i)
        pedaco += char('a' + i % 26);
    const struct {
        const char *forma;
        HttpStub::Answer resposta;
        QByteArray corpo;
    } casos[] = {
        {"Content-Length", HttpStub::Answer::Json(pedaco, 500, "Internal Server Error"), pedaco},
        {"Content-Length em partes", HttpStub::Answer::Streamed(pedaco, 300, true), pedaco.repeated(300)},
        {"até o fim da conexão", HttpStub::Answer::Streamed(pedaco, 300, false), pedaco.repeated(300)},
        {"em pedaços (chunked)", HttpStub::Answer::Chunked(pedaco, 300), pedaco.repeated(300)},
        {"um só pedaço", HttpStub::Answer::Chunked(pedaco, 1), pedaco},
        {"vazia", HttpStub::Answer::Json(QByteArray()), QByteArray()},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.forma);
        HttpStub stub;
        stub.Script("/servico", c.resposta);
        SyncHttpClient http;
        http.SetMaxResponseBytes(1024 * 1024);
        http.SetContentType(u"application/json"_s);
        http.SetBasicAuthentication(u"usuario"_s, u"senha"_s);
        const HttpResponse r = http.Post(QUrl(stub.BaseUrl() + u"/servico"_s), R"({"a":1})");
        EXPECT_EQ(r.status, c.resposta.status);
        EXPECT_EQ(r.reason, QString::fromLatin1(c.resposta.reason));
        EXPECT_EQ(r.body.size(), c.corpo.size());
        EXPECT_TRUE(r.body == c.corpo);
        ASSERT_EQ(stub.Requests().size(), 1);
        const HttpStub::Request &pedido = stub.Requests().first();
        EXPECT_EQ(pedido.method, "POST");
        EXPECT_EQ(pedido.body, R"({"a":1})");
        EXPECT_EQ(pedido.Header("content-type"), "application/json");
        EXPECT_EQ(pedido.Header("authorization"), "Basic " + QByteArray("usuario:senha").toBase64());
    }
}

// A server that never stops sending: past the limit the answer is refused, and the client stops
// reading, so the server could write little more than the limit before the connection closed.
// Its length announced (beyond the limit, refused at once), unannounced, or in chunks.
TEST(SyncHttpClient, AnEndlessAnswerStopsBeingReadAtTheLimit)
{
    constexpr qint64 limite = 10 * 1024 * 1024;
    constexpr qint64 pedaco = 64 * 1024;
    constexpr qint64 semFim = (qint64(1) << 40) / pedaco;   // a terabyte: never sent whole
    const QByteArray corpo(pedaco, 'x');
    const struct {
        const char *forma;
        HttpStub::Answer resposta;
    } casos[] = {
        {"Content-Length", HttpStub::Answer::Streamed(corpo, semFim, true)},
        {"até o fim da conexão", HttpStub::Answer::Streamed(corpo, semFim, false)},
        {"em pedaços (chunked)", HttpStub::Answer::Chunked(corpo, semFim)},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.forma);
        HttpStub stub;
        stub.Script("/servico", c.resposta);
        SyncHttpClient http;
        http.SetMaxResponseBytes(limite);
        EXPECT_EQ(erroDe(http, QUrl(stub.BaseUrl() + u"/servico"_s)),
                  u"A resposta do servidor 127.0.0.1:%1 passou do limite de 10 MB; a leitura foi interrompida."_s.arg(
                      stub.Port()));
        // the limit, the client's small receive buffers and what the server's system took
        // into its own send buffer
        EXPECT_LT(stub.BytesStreamed(), limite + 8 * 1024 * 1024);
    }
}
