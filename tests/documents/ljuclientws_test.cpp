// The middleware client against a scripted HTTP server on the loopback: the login and the
// signed request as they go on the wire, the session id, the one new login after an expired
// session, the answer model, and every way a call fails (message, dated log, nothing taken as
// done).
#include "ambiente_documentos.h"
#include "documents/ljuapiresult.h"
#include "documents/ljuclientws.h"
#include "documents/ljufuncoeswindows.h"
#include "documents/ljujsonutil.h"
#include "foundation/ljulojaraexception.h"
#include "foundation/ljuversao.h"
#include "support/httpstub.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QRegularExpression>
#include <QString>
#include <QTime>
#include <gtest/gtest.h>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

const QByteArray kLogin = "/middleware/rest/TConexaoAPI/ConectaMiddleware";
const QByteArray kCarta = "/middleware/rest/TNFeAPI/CartaCorrecao";
const QByteArray kSessao42 = R"({"result":{"SessaoID":42}})";
const QByteArray kCartaAceita =
    R"({"result":{"controle":{"err":false,"cod":"1","msg":"OK"},"conteudo":{"str":"135240000001","date":"10/05/2024 14:31:00"}}})";

QString base(const HttpStub &stub) { return stub.BaseUrl() + u"/middleware/rest/"_s; }

// The Dados of a correction letter with accents, a line break, a tab, quotes and slashes.
JsonValue dadosCarta()
{
    JsonValue d = JsonValue::Object();
    d.Add(u"FILIAL"_s, TJSONUtil::Texto(u"001"_s, false))
        .Add(u"CNPJ"_s, TJSONUtil::Texto(u"12345678000190"_s, false))
        .Add(u"SERIE"_s, TJSONUtil::Texto(u"1"_s, false))
        .Add(u"NUMEROECF"_s, TJSONUtil::Texto(u"000"_s, false))
        .Add(u"NUMERONOTA"_s, TJSONUtil::Numero(123))
        .Add(u"TEXTOCARTA"_s, TJSONUtil::Texto(u"Correção: \"peso\" 10/20 kg\r\n\tRevisão"_s, false))
        .Add(u"DATA"_s, TJSONUtil::Texto(u"10/05/2024 14:30:00"_s, false));
    return d;
}

// The "Dados" part of a recorded request body.
QByteArray dadosEnviados(const QByteArray &corpo)
{
    const qsizetype i = corpo.indexOf("\"Dados\":");
    const qsizetype f = corpo.indexOf(",\"Assinatura\"");
    return i < 0 || f < 0 ? QByteArray() : corpo.mid(i, f - i);
}

} // namespace

TEST(TClientWS, LoginGoesAsTheProtocolSays)
{
    AmbienteDocumentos ambiente;
    HttpStub stub;
    stub.Script(kLogin, HttpStub::Answer::Json(kSessao42));
    EXPECT_EQ(TClientWS::Conecta(base(stub), false), 42);

    ASSERT_EQ(stub.Requests().size(), 1);
    const HttpStub::Request &r = stub.Requests().first();
    EXPECT_EQ(r.method, "POST");
    EXPECT_EQ(r.path, kLogin);
    EXPECT_EQ(r.Header("Content-Type"), "application/json;charset=UTF-8");
    EXPECT_EQ(r.Header("Authorization"), "Basic bG9qYXJhOjI0NjgxMA==");   // lojara:246810
    const QString corpo = QString::fromUtf8(r.body);
    const QRegularExpression data(uR"x("DataSolicitacao":"(\d\d\\/\d\d\\/\d{4} \d\d:\d\d:\d\d)")x"_s);
    EXPECT_TRUE(data.match(corpo).hasMatch()) << r.body.toStdString();
    QString semData = corpo;
    semData.replace(data, uR"("DataSolicitacao":"D")"_s);
    const QString esperado = uR"({"VersaoLayout":2,"CodigoEmpresa":0,"UserOS":"%1","DataSolicitacao":"D",)"
                             uR"("NomeMaquina":"%2","VersaoBase":210,"NomeSistema":"LojaraDelivery","VersaoSistema":"%3"})"_s
                                 .arg(TFuncoesWindows::UsuarioWindows(), TFuncoesWindows::NomeComputador(),
                                      ObtemVersaoSistema());
    EXPECT_EQ(semData, esperado);
}

TEST(TClientWS, SessionIdIsReadOnlyFromTheCompactAnswer)
{
    AmbienteDocumentos ambiente;
    const struct {
        const char *nome;
        HttpStub::Answer resposta;
        qint64 sessao;       // when the login succeeds
        const char *erro;    // else a part of its message
    } casos[] = {
        {"compacta", HttpStub::Answer::Json(kSessao42), 42, nullptr},
        {"brancos em volta", HttpStub::Answer::Json("  {\"result\":{\"SessaoID\":9876543210}}\r\n"), 9876543210, nullptr},
        {"sem número", HttpStub::Answer::Json(R"({"result":{"SessaoID":}})"), 0, nullptr},
        {"status 401", HttpStub::Answer::Json("{}", 401, "Unauthorized"), -1, nullptr},
        {"com brancos dentro", HttpStub::Answer::Json(R"({"result": {"SessaoID": 42}})"), 0,
         "não é um valor inteiro válido"},
        {"texto", HttpStub::Answer::Json(R"({"result":{"SessaoID":"42"}})"), 0, "não é um valor inteiro válido"},
        {"corpo cortado", HttpStub::Answer::Of(HttpStub::Answer::Kind::Cut, kSessao42), 0,
         "encerrou a conexão antes de enviar a resposta completa"},
    };
    for (const auto &c : casos) {
        HttpStub stub;
        stub.Script(kLogin, c.resposta);
        qint64 sessao = 0;
        const QString erro = erroDe([&] { sessao = TClientWS::Conecta(base(stub), true); });
        if (!c.erro) {
            EXPECT_EQ(erro, QString()) << c.nome;
            EXPECT_EQ(sessao, c.sessao) << c.nome;
            continue;
        }
        EXPECT_TRUE(erro.startsWith(u"Erro ao realizar conexão com o Middleware: "_s)) << c.nome;
        EXPECT_TRUE(erro.endsWith(u" [TClientWS.Conecta]."_s)) << c.nome;
        EXPECT_TRUE(erro.contains(QString::fromUtf8(c.erro))) << c.nome << ": " << erro.toStdString();
    }
}

TEST(TClientWS, SignedRequestTextAndSignatureAreExact)
{
    AmbienteDocumentos ambiente;
    HttpStub stub;
    stub.Script(kLogin, HttpStub::Answer::Json(kSessao42));
    stub.Script(kCarta, HttpStub::Answer::Json(kCartaAceita));
    qint64 sessao = 0;
    QString resposta;
    // the base already ends in "/": no second slash
    TClientWS::ExecutaServico(base(stub), u"TNFeAPI/CartaCorrecao"_s, resposta, false, dadosCarta(), sessao);
    EXPECT_EQ(sessao, 42);
    EXPECT_EQ(resposta, QString::fromUtf8(kCartaAceita));
    ASSERT_EQ(stub.RequestsTo(kCarta).size(), 1);
    const HttpStub::Request &r = stub.RequestsTo(kCarta).first();
    EXPECT_EQ(r.Header("Authorization"), "Basic bG9qYXJhOjI0NjgxMA==");
    // Signed text: Id42DadosFILIAL001CNPJ12345678000190SERIE1NUMEROECF000NUMERONOTA123
    // TEXTOCARTACorreopeso1020kgRevisoDATA10052024143000, then the key "chave-de-teste-0".
    const QByteArray esperado =
        "{\"Parametros\":{\"Id\":42,\"Dados\":{\"FILIAL\":\"001\",\"CNPJ\":\"12345678000190\",\"SERIE\":\"1\","
        "\"NUMEROECF\":\"000\",\"NUMERONOTA\":123,\"TEXTOCARTA\":\"Corre\xc3\xa7\xc3\xa3o: \\\"peso\\\" 10\\/20 "
        "kgRevis\xc3\xa3o\",\"DATA\":\"10\\/05\\/2024 14:30:00\"}},\"Assinatura\":\"500D8B1F28489AF43EAD9DE0077C0C1A\"}";
    EXPECT_EQ(r.body, esperado);
}

TEST(TClientWS, UrlJoinsBaseAndServiceWithOneSlash)
{
    EXPECT_EQ(TClientWS::MontaURL(u"http://h:1/middleware/rest/"_s, u"S/T"_s), u"http://h:1/middleware/rest/S/T"_s);
    EXPECT_EQ(TClientWS::MontaURL(u" http://h:1/middleware/rest "_s, u"S/T"_s), u"http://h:1/middleware/rest/S/T"_s);
}

TEST(TClientWS, ExpiredSessionGetsOneNewLoginWithTheSameDados)
{
    AmbienteDocumentos ambiente;
    // The expiry seen in the answer's text, and only in the parsed message (its "]" escaped).
    const QByteArray expiradas[] = {
        R"({"result":{"controle":{"err":true,"cod":"-1","msg":"ID de acesso expirado [Lojara Middleware]."}}})",
        R"({"result":{"controle":{"err":true,"cod":"-1","msg":"ID de acesso expirado [Lojara Middleware\u005d."}}})",
    };
    for (const QByteArray &expirada : expiradas) {
        // once: a new login (session 8) and the same Dados again
        {
            HttpStub stub;
            stub.Script(kLogin, HttpStub::Answer::Json(R"({"result":{"SessaoID":7}})"));
            stub.Script(kLogin, HttpStub::Answer::Json(R"({"result":{"SessaoID":8}})"));
            stub.Script(kCarta, HttpStub::Answer::Json(expirada));
            stub.Script(kCarta, HttpStub::Answer::Json(kCartaAceita));
            qint64 sessao = 0;
            auto r = TClientWS::ExecutaServicoAPI(base(stub), u"TNFeAPI/CartaCorrecao"_s, false, dadosCarta(), sessao);
            EXPECT_FALSE(r->Controle().err) << expirada.toStdString();
            EXPECT_EQ(r->Conteudo().str, u"135240000001"_s);
            EXPECT_EQ(sessao, 8);
            EXPECT_EQ(stub.RequestsTo(kLogin).size(), 2);
            const QList<HttpStub::Request> envios = stub.RequestsTo(kCarta);
            ASSERT_EQ(envios.size(), 2);
            EXPECT_TRUE(envios[0].body.startsWith("{\"Parametros\":{\"Id\":7,"));
            EXPECT_TRUE(envios[1].body.startsWith("{\"Parametros\":{\"Id\":8,"));
            EXPECT_FALSE(dadosEnviados(envios[0].body).isEmpty());
            EXPECT_EQ(dadosEnviados(envios[0].body), dadosEnviados(envios[1].body));
        }
        // twice: the error, after exactly one new login
        {
            HttpStub stub;
            stub.Script(kLogin, HttpStub::Answer::Json(kSessao42));
            stub.Script(kCarta, HttpStub::Answer::Json(expirada));
            qint64 sessao = 0;
            const QString erro = erroDe([&] {
                TClientWS::ExecutaServicoAPI(base(stub), u"TNFeAPI/CartaCorrecao"_s, false, dadosCarta(), sessao);
            });
            EXPECT_EQ(erro, u"Erro ao executar serviço [TNFeAPI/CartaCorrecao] : O Lojara Middleware recusou a sessão "
                           "também depois de um novo login: ID de acesso expirado [Lojara Middleware]."_s);
            EXPECT_EQ(stub.RequestsTo(kLogin).size(), 2);
            EXPECT_EQ(stub.RequestsTo(kCarta).size(), 2);
        }
    }
}

TEST(TClientWS, AFailedCallEndsInAClearMessageAndTheDatedLog)
{
    AmbienteDocumentos ambiente;
    // long enough for a loaded machine's stub to answer; only the stalled answer waits for it
    ambiente.Configura(kConfigTempoLimiteMiddleware, u"4"_s);
    using K = HttpStub::Answer::Kind;
    const struct {
        const char *nome;
        bool recusa;                 // nothing listens on the port
        HttpStub::Answer carta;      // the service's answer
        const char *erro;            // the exception's message after the prefix, %1 the server
        const char *resultado;       // or the error result's message
    } casos[] = {
        {"recusada", true, {}, "Erro ao realizar conexão com o Middleware: O servidor %1 recusou a conexão. "
                               "[TClientWS.Conecta].", nullptr},
        {"parada", false, HttpStub::Answer::Of(K::Stall), "O servidor %1 não respondeu em 4 segundos.", nullptr},
        {"cortada", false, HttpStub::Answer::Of(K::Cut, kCartaAceita),
         "O servidor %1 encerrou a conexão antes de enviar a resposta completa.", nullptr},
        {"fechada", false, HttpStub::Answer::Of(K::Close),
         "O servidor %1 encerrou a conexão antes de enviar a resposta completa.", nullptr},
        {"status 500", false, HttpStub::Answer::Json("falhou", 500, "Internal Server Error"),
         "O servidor respondeu com o status HTTP 500 (Internal Server Error).", nullptr},
        {"não JSON", false, HttpStub::Answer::Json("<html>erro</html>"), nullptr,
         "Retorno não é um JSON válido. [TClientWS.TrataRetorno]."},
        {"JSON cortado", false, HttpStub::Answer::Json(kCartaAceita.left(40)), nullptr,
         "Retorno não é um JSON válido. [TClientWS.TrataRetorno]."},
    };
    for (const auto &c : casos) {
        HttpStub stub;
        stub.Script(kLogin, HttpStub::Answer::Json(kSessao42));
        stub.Script(kCarta, c.carta);
        if (c.recusa)
            stub.Refuse();
        const QString servidor = u"127.0.0.1:"_s + QString::number(stub.Port());
        qint64 sessao = 0;
        std::unique_ptr<TAPIResult> r;
        const QString erro = erroDe([&] {
            r = TClientWS::ExecutaServicoAPI(base(stub), u"TNFeAPI/CartaCorrecao"_s, false, dadosCarta(), sessao);
        });
        const QString esperado = QString::fromUtf8(c.erro ? c.erro : c.resultado).replace(u"%1"_s, servidor);
        if (c.erro) {
            EXPECT_EQ(erro, u"Erro ao executar serviço [TNFeAPI/CartaCorrecao] : "_s + esperado) << c.nome;
            EXPECT_EQ(r, nullptr) << c.nome;
        } else {
            ASSERT_NE(r, nullptr) << c.nome << ": " << erro.toStdString();
            EXPECT_TRUE(r->Controle().err) << c.nome;
            EXPECT_EQ(r->Controle().msg, esperado) << c.nome;
            EXPECT_FALSE(r->PossuiConteudo()) << c.nome;
        }
        EXPECT_TRUE(ambiente.Log().contains(esperado)) << c.nome;
    }
}

// An answer of 64 MB, its length announced, sent in chunks or ended by closing, sent as the
// client reads it, is refused once past 10 MB, and the client stops reading: the peer never
// gets to send the rest.
TEST(TClientWS, AnAnswerPastTheLimitIsRefusedReadingNoFurther)
{
    AmbienteDocumentos ambiente;
    constexpr qint64 pedaco = 64 * 1024;
    constexpr qint64 vezes = 64 * 1024 * 1024 / pedaco;
    const QByteArray corpo(pedaco, ' ');
    const struct {
        const char *anunciada;
        HttpStub::Answer resposta;
    } casos[] = {
        {"Content-Length", HttpStub::Answer::Streamed(corpo, vezes, true)},
        {"até o fim da conexão", HttpStub::Answer::Streamed(corpo, vezes, false)},
        {"em pedaços (chunked)", HttpStub::Answer::Chunked(corpo, vezes)},
    };
    for (const auto &[anunciada, resposta] : casos) {
        HttpStub stub;
        stub.Script(kLogin, HttpStub::Answer::Json(kSessao42));
        stub.Script(kCarta, resposta);
        qint64 sessao = 0;
        const QString erro = erroDe([&] {
            TClientWS::ExecutaServicoAPI(base(stub), u"TNFeAPI/CartaCorrecao"_s, false, dadosCarta(), sessao);
        });
        const QString esperado = u"Erro ao executar serviço [TNFeAPI/CartaCorrecao] : A resposta do servidor "
                                 "127.0.0.1:%1 passou do limite de 10 MB; a leitura foi interrompida."_s.arg(stub.Port());
        EXPECT_EQ(erro, esperado) << anunciada;
        EXPECT_TRUE(ambiente.Log().contains(esperado)) << anunciada;
        EXPECT_LT(stub.BytesStreamed(), 32 * 1024 * 1024) << anunciada;
    }
}

TEST(TClientWS, MissingSecretsStopTheCallBeforeAnythingIsSent)
{
    AmbienteDocumentos ambiente;
    HttpStub stub;
    stub.Script(kLogin, HttpStub::Answer::Json(kSessao42));
    stub.Script(kCarta, HttpStub::Answer::Json(kCartaAceita));
    qint64 sessao = 0;
    ambiente.Configura(kConfigSenhaMiddleware, QString());
    EXPECT_EQ(erroDe([&] {
                  TClientWS::ExecutaServicoAPI(base(stub), u"TNFeAPI/CartaCorrecao"_s, true, dadosCarta(), sessao);
              }),
              u"Erro ao executar serviço [TNFeAPI/CartaCorrecao] : Erro ao realizar conexão com o Middleware: A senha "
              "de acesso ao Lojara Middleware não está configurada (lojara.conf, grupo \"Middleware\", chave "
              "\"Senha\"). [TClientWS.Conecta]."_s);
    ambiente.Configura(kConfigSenhaMiddleware, kSenhaTeste);
    ambiente.SemChaveAssinatura();
    EXPECT_EQ(erroDe([&] {
                  TClientWS::ExecutaServicoAPI(base(stub), u"TNFeAPI/CartaCorrecao"_s, true, dadosCarta(), sessao);
              }),
              u"Erro ao executar serviço [TNFeAPI/CartaCorrecao] : A chave de assinatura do Lojara Middleware não está "
              "configurada (lojara.conf, grupo \"Assinatura\", chave \"Chave0\")."_s);
    EXPECT_TRUE(stub.Requests().isEmpty());
}

TEST(TClientWS, AnswersAreReadIntoTheResultModel)
{
    AmbienteDocumentos ambiente;
    const struct {
        const char *resposta;
        bool err;
        TCodigoRetorno cod;
        const char *msg;
    } casos[] = {
        {"não é JSON", true, TCodigoRetorno::Desconhecido, "Retorno não é um JSON válido. [TClientWS.TrataRetorno]."},
        {"[1,2]", true, TCodigoRetorno::Desconhecido, "Retorno não é um JSON válido. [TClientWS.TrataRetorno]."},
        {R"({"error":"Falha geral"})", true, TCodigoRetorno::Desconhecido, "Falha geral"},
        // without the "result" wrapper; the marker removed from the message
        {R"({"controle":{"err":true,"cod":"3","msg":"**ABORTE**Falha"}})", true, TCodigoRetorno::Codigo3, "Falha"},
        // without "controle": the object's text is the message, failed only with the marker
        {R"({"result":{"Texto":"**ABORTE**Sem controle"}})", true, TCodigoRetorno::Desconhecido,
         R"({"Texto":"Sem controle"})"},
        {R"({"result":{"ok":1}})", false, TCodigoRetorno::Desconhecido, R"({"ok":1})"},
        // a code sent as a number reads as 0
        {R"({"result":{"controle":{"err":false,"cod":2,"msg":"x"}}})", false, TCodigoRetorno::Desconhecido, "x"},
        // upper-case keys are found, mixed-case ones are not
        {R"({"result":{"controle":{"ERR":true,"COD":"-2","MSG":"Grande"}}})", true, TCodigoRetorno::CodigoMenos2,
         "Grande"},
        {R"({"result":{"controle":{"Err":true,"Cod":"7","Msg":"Mista"}}})", false, TCodigoRetorno::Desconhecido, ""},
    };
    for (const auto &c : casos) {
        auto r = TClientWS::TrataRetorno(QString::fromUtf8(c.resposta), true);
        EXPECT_EQ(r->Controle().err, c.err) << c.resposta;
        EXPECT_EQ(r->Controle().cod, c.cod) << c.resposta;
        EXPECT_EQ(r->Controle().msg, QString::fromUtf8(c.msg)) << c.resposta;
    }

    const QString completa = uR"({"result":{"controle":{"err":false,"cod":"1","msg":"OK"},"conteudo":{"int":7,)"
                             uR"("str":"P1","curr":12.3456,"bool":true,"date":"10/05/2024 14:30:00","livre":{"a":1}}}})"_s;
    auto r = TClientWS::TrataRetorno(completa, true);
    ASSERT_TRUE(r->PossuiConteudo());
    const TConteudo &c = r->Conteudo();
    EXPECT_EQ(c.int_, 7);
    EXPECT_EQ(c.str, u"P1"_s);
    EXPECT_EQ(c.curr, 123456);
    EXPECT_TRUE(c.bool_);
    EXPECT_EQ(c.date, QDateTime(QDate(2024, 5, 10), QTime(14, 30)));
    ASSERT_TRUE(c.livre.has_value());
    EXPECT_EQ(c.livre->value(u"a"_s).toInt(), 1);
    EXPECT_FALSE(TClientWS::TrataRetorno(completa, false)->PossuiConteudo());

    auto vazio = TClientWS::TrataRetorno(uR"({"result":{"controle":{},"conteudo":{}}})"_s, true);
    ASSERT_TRUE(vazio->PossuiConteudo());
    EXPECT_EQ(vazio->Conteudo().int_, 0);
    EXPECT_EQ(vazio->Conteudo().str, QString());
    EXPECT_FALSE(vazio->Conteudo().date.isValid());
    EXPECT_FALSE(vazio->Conteudo().livre.has_value());
}
