// The synchronous HTTP client against a real server on the loopback: the body as its length,
// its chunks or the connection's end delimit it, and an answer past the size limit given up
// with the peer no longer read, in each of those three forms; and against hostile peers: a
// header section without end, two lengths, a peer that drips or says nothing, a certificate
// no authority signed.
#include "platform/synchttp.h"
#include "support/httpstub.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>
#include <QString>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QUrl>
#include <gtest/gtest.h>
#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>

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

namespace {

// A peer on the loopback that answers outside the rules. It reads the request, then sends what
// its kind says: a fixed answer and the connection's end, or without end (fed as the client
// reads, never far ahead), a byte at a time every few milliseconds, or nothing at all. It runs
// on the test's thread: the client's own waiting loop serves it.
class PeerHostil : public QObject {
public:
    enum class Tipo { Fixo, CabecalhosSemFim, ContinueSemFim, Gotejando, Calado };
    explicit PeerHostil(Tipo tipo, const QByteArray &fixo = QByteArray()) : tipo_(tipo), fixo_(fixo)
    {
        servidor_.listen(QHostAddress::LocalHost);
        QObject::connect(&servidor_, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *s = servidor_.nextPendingConnection())
                QObject::connect(s, &QTcpSocket::readyRead, this, [this, s] { responde(s); });
        });
    }
    QString Url() const { return u"http://127.0.0.1:%1/servico"_s.arg(servidor_.serverPort()); }
    quint16 Porta() const { return servidor_.serverPort(); }
    // What the client took of what was sent (written to the system, not merely queued).
    qint64 Enviados() const { return enviados_; }

private:
    void responde(QTcpSocket *s)
    {
        s->readAll();
        if (iniciado_)
            return;
        iniciado_ = true;
        QObject::connect(s, &QTcpSocket::bytesWritten, this, [this, s](qint64 n) {
            enviados_ += n;
            alimenta(s);
        });
        switch (tipo_) {
        case Tipo::Fixo:
            s->write(fixo_);
            s->disconnectFromHost();
            return;
        case Tipo::CabecalhosSemFim:
            s->write("HTTP/1.1 200 OK\r\n");
            alimenta(s);
            return;
        case Tipo::ContinueSemFim:
            alimenta(s);
            return;
        case Tipo::Gotejando: {
            auto *gota = new QTimer(s);
            QObject::connect(gota, &QTimer::timeout, s, [s, i = 0]() mutable {
                static const QByteArray texto = "HTTP/1.1 200 OK\r\nX-Devagar: " + QByteArray(100000, 'a');
                s->write(texto.mid(i++ % texto.size(), 1));
            });
            gota->start(20);
            return;
        }
        case Tipo::Calado:
            return;
        }
    }
    // Keeps a little ahead of the client while it reads.
    void alimenta(QTcpSocket *s)
    {
        if (tipo_ != Tipo::CabecalhosSemFim && tipo_ != Tipo::ContinueSemFim)
            return;
        static const QByteArray cabecalho = "X-Enchimento: " + QByteArray(1000, 'a') + "\r\n";
        static const QByteArray continua = "HTTP/1.1 100 Continue\r\n\r\n";
        const QByteArray &pedaco = tipo_ == Tipo::CabecalhosSemFim ? cabecalho : continua;
        while (s->state() == QAbstractSocket::ConnectedState && s->bytesToWrite() < 64 * 1024)
            s->write(pedaco);
    }

    Tipo tipo_;
    QByteArray fixo_;
    QTcpServer servidor_;
    bool iniciado_ = false;
    qint64 enviados_ = 0;
};

QString falhaDe(const SyncHttpClient &http, const QString &url, HttpResponse *resposta = nullptr)
{
    try {
        const HttpResponse r = http.Post(QUrl(url), "{}");
        if (resposta)
            *resposta = r;
    } catch (const EHttpError &e) {
        return e.Message();
    }
    return QString();
}

// A self-signed certificate and its key for 127.0.0.1: no authority the client trusts signed it.
std::pair<QSslCertificate, QSslKey> CertificadoProprio()
{
    EVP_PKEY *chave = EVP_EC_gen("P-256");
    X509 *x = X509_new();
    X509_set_version(x, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(x), 1);
    X509_gmtime_adj(X509_getm_notBefore(x), -60);
    X509_gmtime_adj(X509_getm_notAfter(x), 3600);
    X509_set_pubkey(x, chave);
    X509_NAME *nome = X509_get_subject_name(x);
    X509_NAME_add_entry_by_txt(nome, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char *>("127.0.0.1"), -1, -1, 0);
    X509_set_issuer_name(x, nome);
    X509_sign(x, chave, EVP_sha256());
    const auto pem = [](auto escreve) {
        BIO *b = BIO_new(BIO_s_mem());
        escreve(b);
        char *dados = nullptr;
        const long n = BIO_get_mem_data(b, &dados);
        QByteArray r(dados, int(n));
        BIO_free(b);
        return r;
    };
    const QByteArray certificado = pem([x](BIO *b) { PEM_write_bio_X509(b, x); });
    const QByteArray privada = pem([chave](BIO *b) { PEM_write_bio_PrivateKey(b, chave, nullptr, nullptr, 0, nullptr, nullptr); });
    X509_free(x);
    EVP_PKEY_free(chave);
    return {QSslCertificate(certificado, QSsl::Pem), QSslKey(privada, QSsl::Ec, QSsl::Pem)};
}

} // namespace

// Peers that break the rules: the header section is given up at 64 KB however it is made
// (endless header lines, endless interim answers), two different lengths are outside the
// protocol (the same one twice is not), a peer that drips is told apart from one that says
// nothing. The endless ones run with a long limit, so only the header cap ends them.
TEST(SyncHttpClient, HostilePeersAreToldApart)
{
    using T = PeerHostil::Tipo;
    const struct {
        const char *forma;
        T tipo;
        QByteArray fixo;
        int limiteMs;
        const char *falha;   // the message, %1 the port; null: answered
        QByteArray corpo;
    } casos[] = {
        {"cabeçalhos sem fim", T::CabecalhosSemFim, {}, 20000,
         "O cabeçalho da resposta do servidor 127.0.0.1:%1 passou do limite de 64 KB; a leitura foi interrompida.", {}},
        {"100 Continue sem fim", T::ContinueSemFim, {}, 20000,
         "O cabeçalho da resposta do servidor 127.0.0.1:%1 passou do limite de 64 KB; a leitura foi interrompida.", {}},
        {"dois Content-Length diferentes", T::Fixo,
         "HTTP/1.1 200 OK\r\nContent-Length: 5\r\nContent-Length: 7\r\n\r\nabcdefg", 20000,
         "O servidor 127.0.0.1:%1 enviou uma resposta fora do protocolo HTTP.", {}},
        {"o mesmo Content-Length duas vezes", T::Fixo,
         "HTTP/1.1 200 OK\r\nContent-Length: 5\r\ncontent-length: 5\r\n\r\nabcde", 20000, nullptr, "abcde"},
        {"um 100 Continue e a resposta", T::Fixo,
         "HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok", 20000, nullptr, "ok"},
        {"gotejando", T::Gotejando, {}, 1000,
         "O servidor 127.0.0.1:%1 enviou a resposta devagar demais: ela não chegou inteira em 1 segundo.", {}},
        {"calado", T::Calado, {}, 1000, "O servidor 127.0.0.1:%1 não respondeu em 1 segundo.", {}},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.forma);
        PeerHostil peer(c.tipo, c.fixo);
        SyncHttpClient http;
        http.SetTimeoutMs(c.limiteMs);
        HttpResponse resposta;
        const QString falha = falhaDe(http, peer.Url(), &resposta);
        if (c.falha) {
            EXPECT_EQ(falha, QString::fromUtf8(c.falha).arg(peer.Porta()));
        } else {
            EXPECT_EQ(falha, QString());
            EXPECT_EQ(resposta.status, 200);
            EXPECT_EQ(resposta.body, c.corpo);
        }
        // the limit, the client's small receive buffers and what the peer's system took
        EXPECT_LT(peer.Enviados(), 8 * 1024 * 1024);
    }
}

// A server whose certificate no trusted authority signed: the client refuses it and says so,
// and sends nothing.
TEST(SyncHttpClient, AnUntrustedCertificateIsRefused)
{
    if (!QSslSocket::supportsSsl())
        GTEST_SKIP() << "no TLS backend";
    const auto [certificado, chave] = CertificadoProprio();
    ASSERT_FALSE(certificado.isNull());
    ASSERT_FALSE(chave.isNull());
    QSslServer servidor;
    QSslConfiguration config = QSslConfiguration::defaultConfiguration();
    config.setLocalCertificate(certificado);
    config.setPrivateKey(chave);
    config.setPeerVerifyMode(QSslSocket::VerifyNone);
    servidor.setSslConfiguration(config);
    ASSERT_TRUE(servidor.listen(QHostAddress::LocalHost));
    int cifradas = 0;
    QByteArray recebido;
    QObject::connect(&servidor, &QSslServer::pendingConnectionAvailable, [&] {
        while (auto *s = qobject_cast<QSslSocket *>(servidor.nextPendingConnection())) {
            QObject::connect(s, &QSslSocket::encrypted, [&cifradas] { ++cifradas; });
            QObject::connect(s, &QSslSocket::readyRead, [s, &recebido] { recebido += s->readAll(); });
        }
    });
    SyncHttpClient http;
    http.SetTimeoutMs(20000);
    EXPECT_EQ(falhaDe(http, u"https://127.0.0.1:%1/servico"_s.arg(servidor.serverPort())),
              u"O certificado de segurança do servidor 127.0.0.1:%1 não é confiável e foi recusado; nada foi enviado."_s.arg(
                  servidor.serverPort()));
    EXPECT_EQ(cifradas, 0);
    EXPECT_TRUE(recebido.isEmpty());
}
