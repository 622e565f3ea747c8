// Correction letters sent over both channels from branches of a small store: the refusals
// before anything is sent, the middleware's and the NF-e program's answers turned into the
// letter's protocol and date or into the error shown, and the event's print.
#include "ambiente_documentos.h"
#include "documents/ljucartacorrecaodfe.h"
#include "documents/ljuclientws.h"
#include "foundation/ljulojaraexception.h"
#include "platform/data/connection.h"
#include "programanfe.h"
#include "support/httpstub.h"
#include "support/testdb.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QIODevice>
#include <QRegularExpression>
#include <QString>
#include <QTime>
#include <gtest/gtest.h>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Branch 001 with its middleware on the loopback (the port set by each test) and its exchange
// folder on a share; 002 without a middleware address, 003 without its port and exchange
// folder, 004 without a city. Series "1 " printed as "1" and "A'" printed as "7".
const char *const kLoja = R"SQL(
INSERT INTO tt_mun (codigo, nomcid, sigest, codibg) VALUES (3550308, 'SAO PAULO', 'SP', '3550308');
INSERT INTO td_fil (codfil, nomfil, cgcfil, filati, ufloja, codcid, ip_middle, porta_middle, patnfe) VALUES
  ('001', 'MATRIZ', '12345678000190', 'T', 'SP', 3550308, '127.0.0.1', 1, '\\SERVIDOR\NFE\MATRIZ'),
  ('002', 'SEM IP', '12345678000271', 'T', 'SP', 3550308, NULL, 8080, '\\SERVIDOR\NFE\MATRIZ'),
  ('003', 'SEM PORTA', '12345678000352', 'T', 'SP', 3550308, '127.0.0.1', NULL, NULL),
  ('004', 'SEM CIDADE', '12345678000433', 'T', 'SP', NULL, '127.0.0.1', 8080, '\\SERVIDOR\NFE\MATRIZ');
INSERT INTO td_ser (codser, desser, modnot, serext) VALUES
  ('1 ', 'SERIE 1', '55', '1'), ('A''', 'SERIE COM APOSTROFO', '55', '7');
)SQL";

const QString kTexto = u"Correção do endereço do destinatário"_s;
const QByteArray kLogin = "/middleware/rest/TConexaoAPI/ConectaMiddleware";
const QByteArray kCarta = "/middleware/rest/TNFeAPI/CartaCorrecao";
const QByteArray kImprime = "/middleware/rest/TNFeAPI/ImprimeEventoNFe";
const QByteArray kSessao42 = R"({"result":{"SessaoID":42}})";

class CartaCorrecao : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        suite_ = new DatabaseSuite(u"carta_correcao_dfe"_s);
        suite_->Exec(QString::fromUtf8(kLoja));
    }
    static void TearDownTestSuite()
    {
        delete suite_;
        suite_ = nullptr;
    }

    CartaCorrecao()
    {
        suite_->Exec(u"UPDATE td_fil SET porta_middle = %1 WHERE codfil = '001'"_s.arg(stub_.Port()));
    }

    // The messaging of the installation: "0" middleware, "1" NF-e program.
    static void Canal(const QString &sisdfe) { suite_->Exec(u"UPDATE tt_cfg SET sisdfe = '%1'"_s.arg(sisdfe)); }

    static std::unique_ptr<TCartaCorrecaoDFe> Cria()
    {
        const ConnectionParams p = testdb::params(suite_->Name());
        return std::make_unique<TCartaCorrecaoDFe>(p.host + u':' + QString::number(p.port), p.database, p.user,
                                                   p.password, 1);
    }

    QString Arquivo(const QString &nome) const { return share_.Arquivo(nome); }

    // The message of the send, or empty when it went through.
    QString Envia(TCartaCorrecaoDFe &carta, const QString &filial, const QString &texto, const QString &modelo = u"55"_s,
                  const QString &serie = u"1 "_s, const QString &numero = u"   123"_s, bool sefaz = true)
    {
        return erroDe([&] { carta.EnviaCartaCorrecao(filial, u"001"_s, sessao_, sefaz, texto, numero, modelo, serie); });
    }

    inline static DatabaseSuite *suite_ = nullptr;
    AmbienteDocumentos ambiente_;
    HttpStub stub_;
    Compartilhamento share_{ambiente_, u"\\\\SERVIDOR\\NFE\\MATRIZ"_s};
    qint64 sessao_ = 5;
};

} // namespace

TEST_F(CartaCorrecao, RefusalsComeBeforeAnythingIsSent)
{
    auto carta = Cria();
    const struct {
        const char *canal, *filial;
        QString texto;
        const char *modelo, *erro;
    } casos[] = {
        // 14 visible characters with blanks around them
        {"0", "001", u"   Curto demais.   "_s, "55", "Texto de correção de NF-e precisa ter no mínimo 15 caracteres!"},
        {"1", "001", u"  Curto demais. "_s, "55", "Texto de correção de NF-e precisa ter no mínimo 15 caracteres!"},
        {"0", "001", kTexto, "65", "Modelo da Nota não definido com NF-e!"},
        {"1", "001", kTexto, "", "Modelo da Nota não definido com NF-e!"},
        {"0", "004", kTexto, "55", "Não foi possível carregar configuração da Filial!"},
        {"1", "999", kTexto, "55", "Não foi possível carregar configuração da Filial!"},
        {"0", "002", kTexto, "55", "Não foram encontradas as configurações de IP e Porta do Middleware da Filial. "
                                   "Informe em LJConfig >> Outros >> Filiais >> Middleware"},
        {"0", "003", kTexto, "55", "Não foram encontradas as configurações de IP e Porta do Middleware da Filial. "
                                   "Informe em LJConfig >> Outros >> Filiais >> Middleware"},
        {"1", "003", kTexto, "55", "Não foi possível criar o arquivo de correção!\r\nDetalhe: TRetornoNFE: Caminho "
                                   "de integração com NF-e (PATNFE) não informado!"},
        {"3", "001", kTexto, "55", "Mensageria para Documento Fiscal Eletrônico inválida."},
    };
    for (const auto &c : casos) {
        Canal(QString::fromUtf8(c.canal));
        EXPECT_EQ(Envia(*carta, QString::fromUtf8(c.filial), c.texto, QString::fromUtf8(c.modelo)),
                  QString::fromUtf8(c.erro))
            << c.canal << " " << c.filial;
        EXPECT_EQ(carta->ProtocoloEvento(), QString());
    }
    EXPECT_TRUE(stub_.Requests().isEmpty());
    EXPECT_TRUE(QDir(share_.Local()).isEmpty());
}

TEST_F(CartaCorrecao, MiddlewareAnswersBecomeTheLettersProtocolOrTheError)
{
    Canal(u"0"_s);
    auto carta = Cria();
    stub_.Script(kLogin, HttpStub::Answer::Json(kSessao42));
    const QString semRegistro = u": a carta de correção não foi registrada. Confira a situação da NF-e antes de "
                                "enviá-la de novo."_s;
    const struct {
        const char *nome;
        QByteArray resposta;
        QString erro;
        QString log;   // what the dated log keeps of a success refused
    } casos[] = {
        {"aceita", R"({"result":{"controle":{"err":false,"cod":"1","msg":"Evento registrado"},)"
                   R"("conteudo":{"str":"135240000001234","date":"10/05/2024 14:31:00"}}})", QString(), QString()},
        {"rejeitada", R"({"result":{"controle":{"err":true,"cod":"3","msg":"**ABORTE**Rejeição 573: Duplicidade"}}})",
         u"Rejeição 573: Duplicidade"_s, QString()},
        {"sem conteúdo", R"({"result":{"controle":{"err":false,"cod":"1","msg":"OK"}}})", u"Erro na leitura do Retorno!"_s,
         QString()},
        {"não JSON", "Service Unavailable", u"Retorno não é um JSON válido. [TClientWS.TrataRetorno]."_s, QString()},
        // a success without what makes it a registered event is not a letter sent
        {"sucesso sem protocolo", R"({"result":{"controle":{"err":false,"cod":"1","msg":"OK"},)"
                                  R"("conteudo":{"date":"10/05/2024 14:31:00"}}})",
         u"O Lojara Middleware respondeu sucesso, mas sem o protocolo do evento"_s + semRegistro,
         u"Retorno do Lojara Middleware rejeitado [TNFeAPI/CartaCorrecao]: sucesso sem o protocolo do evento."_s},
        {"protocolo cortado", R"({"result":{"controle":{"err":false,"cod":"1","msg":"OK"},)"
                              R"("conteudo":{"str":"13524","date":"10/05/2024 14:31:00"}}})",
         u"O Lojara Middleware respondeu sucesso, mas com o protocolo \"13524\", que não tem 15 dígitos"_s + semRegistro,
         u"\"str\":\"13524\""_s},
        {"data inválida", R"({"result":{"controle":{"err":false,"cod":"1","msg":"OK"},)"
                          R"("conteudo":{"str":"135240000001234","date":"31/02/2024 14:31:00"}}})",
         u"O Lojara Middleware respondeu sucesso, mas sem uma data válida do evento"_s + semRegistro,
         u"\"date\":\"31/02/2024 14:31:00\""_s},
    };
    for (const auto &c : casos)   // one answer per send, in order
        stub_.Script(kCarta, HttpStub::Answer::Json(c.resposta));
    for (const auto &c : casos) {
        // exactly 15 characters are enough
        EXPECT_EQ(Envia(*carta, u"001"_s, u"Quinze letras!!"_s), c.erro) << c.nome;
        if (c.erro.isEmpty()) {
            EXPECT_EQ(carta->ProtocoloEvento(), u"135240000001234"_s);
            EXPECT_EQ(carta->DataEvento(), QDateTime(QDate(2024, 5, 10), QTime(14, 31)));
        } else {
            EXPECT_EQ(carta->ProtocoloEvento(), QString()) << c.nome;
            EXPECT_FALSE(carta->DataEvento().isValid()) << c.nome;
        }
        if (!c.log.isEmpty()) {
            EXPECT_TRUE(ambiente_.Log().contains(c.log)) << c.nome << ": " << ambiente_.Log().toStdString();
        }
    }
    // every send logs in anew, whatever session it had
    EXPECT_EQ(stub_.RequestsTo(kLogin).size(), qsizetype(std::size(casos)));
    EXPECT_EQ(sessao_, 42);
    const QString corpo = QString::fromUtf8(stub_.RequestsTo(kCarta).first().body);
    const QRegularExpression dados(
        uR"(^\{"Parametros":\{"Id":42,"Dados":\{"FILIAL":"001","CNPJ":"12345678000190","SERIE":"1 ","NUMEROECF":"001",)"
        uR"("NUMERONOTA":123,"TEXTOCARTA":"Quinze letras!!","DATA":"\d\d\\/\d\d\\/\d{4} \d\d:\d\d:\d\d"\}\},)"
        uR"("Assinatura":"[0-9A-F]{32}"\}$)"_s);
    EXPECT_TRUE(dados.match(corpo).hasMatch()) << corpo.toStdString();
    // a number that is not a whole number stops the send
    EXPECT_EQ(Envia(*carta, u"001"_s, kTexto, u"55"_s, u"1 "_s, u"12A"_s), u"'12A' não é um valor inteiro válido"_s);
    EXPECT_EQ(stub_.RequestsTo(kCarta).size(), qsizetype(std::size(casos)));
}

TEST_F(CartaCorrecao, NFeProgramStatusesBecomeTheLettersProtocolOrTheError)
{
    Canal(u"1"_s);
    auto carta = Cria();
    const QString resposta = Arquivo(u"cc12345678000190001000000123.cce"_s);
    const struct {
        const char *cstat;
        const char *erro;   // empty: accepted
    } casos[] = {
        {"1", "Carta de correção rejeitada."},
        {"2", ""},
        {"02", ""},
        {"3", "Rejeição 594: O número do evento é maior que o permitido"},
        {"5", "Solicitação não enviada."},
        {"8", "Erro de importação. Erro: Rejeição 594: O número do evento é maior que o permitido"},
    };
    for (const auto &c : casos) {
        ProgramaNFe programa;
        programa.Responde(1, resposta,
                          "<versao>1.00\r\n<cnpj>12345678000190\r\n<serie>1\r\n<nnf>123\r\n<cstat>" + QByteArray(c.cstat)
                              + "\r\n<data>10/05/2024 14:31:00\r\n<nprot>135240000001234\r\n"
                                "<xmotivo>Rejeição 594: O número do evento é maior que o permitido\r\n");
        EXPECT_EQ(Envia(*carta, u"001"_s, kTexto, u"55"_s, u"1 "_s, u"   123"_s, false), QString::fromUtf8(c.erro))
            << c.cstat;
        if (!*c.erro) {
            EXPECT_EQ(carta->ProtocoloEvento(), u"135240000001234"_s) << c.cstat;
            EXPECT_EQ(carta->DataEvento(), QDateTime(QDate(2024, 5, 10), QTime(0, 0))) << c.cstat;
        } else {
            EXPECT_EQ(carta->ProtocoloEvento(), QString()) << c.cstat;
        }
        QFile pedido(Arquivo(u"cc12345678000190001000000123.erp"_s));
        ASSERT_TRUE(pedido.open(QIODevice::ReadOnly));
        EXPECT_EQ(pedido.readAll(), "<versao>1.00\r\n<cnpj>12345678000190\r\n<serie>1\r\n<nnf>123\r\n<xcorrecao>"
                                    + kTexto.toUtf8() + "\r\n<idsre>1\r\n");
        EXPECT_TRUE(QFile::exists(resposta + u".ok"_s));
    }
    EXPECT_TRUE(stub_.Requests().isEmpty());
}

TEST_F(CartaCorrecao, NFeProgramWithoutAnswerAndASeriesWithAnApostrophe)
{
    Canal(u"1"_s);
    auto carta = Cria();
    EXPECT_EQ(carta->SerieExterna(u"A'"_s), u"7"_s);
    EXPECT_EQ(carta->SerieExterna(u"1"_s), u"1"_s);
    {
        ProgramaNFe programa(3);
        EXPECT_EQ(Envia(*carta, u"001"_s, kTexto, u"55"_s, u"A'"_s),
                  u"Arquivo de correção cc12345678000190007000000123 não encontrado!"_s);
        EXPECT_EQ(programa.Testes(), 3);
        EXPECT_TRUE(QFile::exists(Arquivo(u"cc12345678000190007000000123.erp"_s)));
    }
    {
        ProgramaNFe programa;
        programa.Responde(2, Arquivo(u"cc12345678000190007000000123.cce"_s),
                          "<cnpj>12345678000190\r\n<serie>7\r\n<nnf>123\r\n<cstat>2\r\n<nprot>135240000000009\r\n"
                          "<data>11/05/2024\r\n");
        EXPECT_EQ(Envia(*carta, u"001"_s, kTexto, u"55"_s, u"A'"_s), QString());
        EXPECT_EQ(carta->ProtocoloEvento(), u"135240000000009"_s);
    }
}

TEST_F(CartaCorrecao, EventPrintGoesOnlyThroughTheMiddleware)
{
    auto carta = Cria();
    qint64 sessao = 0;
    auto imprime = [&](const QString &filial, const QString &protocolo) {
        return erroDe([&] { carta->ImprimeEvento(filial, u"001"_s, sessao, protocolo, u"   123"_s, u"1 "_s); });
    };
    EXPECT_EQ(imprime(u"001"_s, u"   "_s), u"Protocolo do Evento não informado."_s);

    Canal(u"1"_s);
    EXPECT_EQ(imprime(u"001"_s, u"135240000001"_s), QString());
    EXPECT_TRUE(stub_.Requests().isEmpty());

    Canal(u"0"_s);
    EXPECT_EQ(imprime(u"002"_s, u"135240000001"_s),
              u"Não foram encontradas as configurações de IP e Porta do Middleware da Filial. Informe em LJConfig >> "
              "Outros >> Filiais >> Middleware"_s);
    stub_.Script(kLogin, HttpStub::Answer::Json(kSessao42));
    stub_.Script(kImprime, HttpStub::Answer::Json(R"({"result":{"controle":{"err":false,"cod":"1","msg":"OK"}}})"));
    stub_.Script(kImprime, HttpStub::Answer::Json(R"({"result":{"controle":{"err":true,"cod":"3","msg":"Sem impressora"}}})"));
    EXPECT_EQ(imprime(u"001"_s, u"135240000001"_s), QString());
    EXPECT_EQ(imprime(u"001"_s, u"135240000001"_s), u"Sem impressora"_s);
    ASSERT_EQ(stub_.RequestsTo(kImprime).size(), 2);
    EXPECT_EQ(stub_.RequestsTo(kLogin).size(), 2);
    EXPECT_TRUE(stub_.RequestsTo(kImprime).first().body.startsWith(
        R"({"Parametros":{"Id":42,"Dados":{"Filial":"001","CNPJ":"12345678000190","Serie":"1 ","ECF":"001",)"
        R"("Numero":123,"ProtocoloEvento":"135240000001"}},"Assinatura":")"));
}
