// The file exchange with the NF-e program in a folder standing for the branch's share: names and
// request bytes, the files of an earlier letter removed first, the wait for the answer, the
// answer's reading, and the answers that are rejected rather than taken as a sent letter.
#include "ambiente_documentos.h"
#include "documents/ljuretornonfe.h"
#include "foundation/ljulojaraexception.h"
#include "programanfe.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QIODevice>
#include <QString>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

const QString kCnpj = u"12345678000190"_s;
const QString kBase = u"cc12345678000190001000000123"_s;

QByteArray conteudo(const QString &caminho)
{
    QFile f(caminho);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<sem arquivo>");
}

// The exchange folder as the database keeps it (a share), and with its trailing separator.
const QString kCompartilhado = u"\\\\SERVIDOR\\NFE"_s;
const QString kArmazenada = kCompartilhado + u"\\"_s;

QString arquivo(const Compartilhamento &share, const QString &extensao) { return share.Arquivo(kBase + extensao); }

} // namespace

TEST(TRetornoNFE, BaseNamePadsEachPartWithZeros)
{
    const struct {
        const char *cnpj, *serie, *numero, *nome;
    } casos[] = {
        {"12345678000190", "1", "123", "cc12345678000190001000000123"},
        {" 345678000190 ", " 12 ", "  123456", "cc00345678000190012000123456"},
        // longer values stay whole
        {"123456780001901", "1234", "1234567890", "cc12345678000190112341234567890"},
    };
    for (const auto &c : casos)
        EXPECT_EQ(TRetornoNFE::NomeArquivo(QString::fromUtf8(c.cnpj), QString::fromUtf8(c.serie),
                                           QString::fromUtf8(c.numero)),
                  QString::fromUtf8(c.nome));
    EXPECT_EQ(TRetornoNFE::EsperaAtual().intervaloMs, 3000);
    EXPECT_EQ(TRetornoNFE::EsperaAtual().testes, 30);
}

TEST(TRetornoNFE, RequestIsWrittenByteForByteAfterTheEarlierLettersFilesAreGone)
{
    AmbienteDocumentos ambiente;
    Compartilhamento share(ambiente, kCompartilhado);
    for (const char *ext : {".erp", ".cce", ".cce.ok", ".ok", ".erro"})
        ProgramaNFe::Grava(arquivo(share, QString::fromLatin1(ext)), "da carta anterior");
    TRetornoNFE::GravaArquivoCorrecao(u" 12345678000190 "_s, u"1"_s, true,
                                      u"  Correção do endereço: Rua São João, 10  "_s, kArmazenada,
                                      u"123"_s);
    EXPECT_EQ(conteudo(arquivo(share, u".erp"_s)),
              "<versao>1.00\r\n<cnpj>12345678000190\r\n<serie>1\r\n<nnf>123\r\n"
              "<xcorrecao>Corre\xc3\xa7\xc3\xa3o do endere\xc3\xa7o: Rua S\xc3\xa3o Jo\xc3\xa3o, 10\r\n"
              "<idsre>0\r\n");
    for (const char *ext : {".cce", ".cce.ok", ".ok", ".erro"})
        EXPECT_FALSE(QFile::exists(arquivo(share, QString::fromLatin1(ext)))) << ext;

    // to the Receita Federal: line 6 says so; the request is replaced
    TRetornoNFE::GravaArquivoCorrecao(kCnpj, u"1"_s, false, u"Texto da segunda carta"_s,
                                      kArmazenada, u"123"_s);
    EXPECT_TRUE(conteudo(arquivo(share, u".erp"_s)).endsWith("<xcorrecao>Texto da segunda carta\r\n<idsre>1\r\n"));
}

TEST(TRetornoNFE, MissingFolderIsRefusedBeforeAnyFileIsTouched)
{
    AmbienteDocumentos ambiente;
    const QString vazio = u"TRetornoNFE: Caminho de integração com NF-e (PATNFE) não informado!"_s;
    const QString inexistente =
        u"TRetornoNFE: Caminho de integração com NF-e (PATNFE) não existe (ou não pode ser acessado)!"_s;
    EXPECT_EQ(erroDe([] { TRetornoNFE::ValidaPasta(QString()); }), vazio);
    EXPECT_EQ(erroDe([] { TRetornoNFE::ValidaPasta(u"   "_s); }), vazio);
    EXPECT_EQ(erroDe([&] { TRetornoNFE::ValidaPasta(ambiente.Pasta() + u"nao-existe"_s); }), inexistente);
    EXPECT_EQ(erroDe([] {
                  TRetornoNFE::GravaArquivoCorrecao(kCnpj, u"1"_s, true, u"Texto qualquer da carta"_s,
                                                    u"\\\\OUTRO\\NFE"_s, u"123"_s);
              }),
              inexistente);
    EXPECT_EQ(erroDe([] { TRetornoNFE::LeRetornoCorrecao(kCnpj, u"1"_s, QString(), u"123"_s); }), vazio);
}

TEST(TRetornoNFE, AnswerWrittenBeforeTheFourthTestIsReadThereAndMarkedProcessed)
{
    AmbienteDocumentos ambiente;
    Compartilhamento share(ambiente, kCompartilhado);
    ProgramaNFe programa;
    programa.Responde(4, arquivo(share, u".cce"_s),
                      "<versao>1.00\r\n<cnpj>12345678000190\r\n<serie>001\r\n<nnf>000000123\r\n<cstat>2\r\n"
                      "<dataemissao>09/05/2024\r\n<data>10/05/2024 14:31:00\r\n<nprot>135240000001234\r\n"
                      "<chnfe>35240512345678000190550010000001231000001234\r\n<outra>ignorada\r\n"
                      "<xmotivo>Evento registrado,\r\n e vinculado\r\n à NF-e\r\n");
    auto r = TRetornoNFE::LeRetornoCorrecao(kCnpj, u"1"_s, kArmazenada, u"123"_s);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(programa.Testes(), 4);
    EXPECT_EQ(r->Versao, u"1.00"_s);
    EXPECT_EQ(r->CStat, u"2"_s);
    EXPECT_EQ(r->Data, u"10/05/2024 14:31:00"_s);   // the later of the two date lines
    EXPECT_EQ(r->NProt, u"135240000001234"_s);
    EXPECT_EQ(r->ChNFe, u"35240512345678000190550010000001231000001234"_s);
    // the reason's lines joined without separators
    EXPECT_EQ(r->XMotivo, u"Evento registrado, e vinculado à NF-e"_s);
    EXPECT_FALSE(QFile::exists(arquivo(share, u".cce"_s)));
    EXPECT_TRUE(QFile::exists(arquivo(share, u".cce.ok"_s)));
}

TEST(TRetornoNFE, NoAnswerByTheLastTestGivesNone)
{
    AmbienteDocumentos ambiente;
    Compartilhamento share(ambiente, kCompartilhado);
    ProgramaNFe programa(5);
    EXPECT_EQ(TRetornoNFE::LeRetornoCorrecao(kCnpj, u"1"_s, kArmazenada, u"123"_s), nullptr);
    EXPECT_EQ(programa.Testes(), 5);
}

TEST(TRetornoNFE, HalfWrittenAnswerIsReadWholeOnceComplete)
{
    AmbienteDocumentos ambiente;
    Compartilhamento share(ambiente, kCompartilhado);
    ProgramaNFe programa;
    const QByteArray completa = "<versao>1.00\r\n<cnpj>12345678000190\r\n<cstat>2\r\n<data>10/05/2024\r\n"
                                "<nprot>135240000001234\r\n<xmotivo>Evento registrado\r\n";
    programa.Responde(2, arquivo(share, u".cce"_s), completa.left(30));
    programa.Responde(3, arquivo(share, u".cce"_s), completa.left(60));
    programa.Responde(4, arquivo(share, u".cce"_s), completa);
    auto r = TRetornoNFE::LeRetornoCorrecao(kCnpj, u"1"_s, kArmazenada, u"123"_s);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(programa.Testes(), 4);
    EXPECT_EQ(r->NProt, u"135240000001234"_s);
    EXPECT_EQ(r->XMotivo, u"Evento registrado"_s);
}

// The NF-e program caught writing its answer: cut inside the protocol, or with its reason still
// to come between the two reads of a test. Neither is taken; the whole answer is, once two reads
// of it agree.
TEST(TRetornoNFE, AnAnswerCaughtWhileWrittenIsTakenOnlyWhole)
{
    AmbienteDocumentos ambiente;
    Compartilhamento share(ambiente, kCompartilhado);
    const QByteArray inicio = "<versao>1.00\r\n<cnpj>12345678000190\r\n<serie>1\r\n<nnf>123\r\n<cstat>2\r\n"
                              "<data>10/05/2024 14:31:00\r\n";
    const QByteArray completa = inicio + "<nprot>135240000001234\r\n<xmotivo>Evento registrado e vinculado\r\n";
    {
        // cut inside <nprot>, then written whole before the next test
        ProgramaNFe programa;
        programa.Responde(1, arquivo(share, u".cce"_s), inicio + "<nprot>13524");
        programa.Responde(2, arquivo(share, u".cce"_s), completa);
        auto r = TRetornoNFE::LeRetornoCorrecao(kCnpj, u"1"_s, kArmazenada, u"123"_s);
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(programa.Testes(), 2);
        EXPECT_EQ(r->NProt, u"135240000001234"_s);
        EXPECT_EQ(r->XMotivo, u"Evento registrado e vinculado"_s);
    }
    {
        // whole lines up to the protocol at the first read, the reason added before the second
        ProgramaNFe programa;
        programa.Responde(1, arquivo(share, u".cce"_s), inicio + "<nprot>135240000001234\r\n");
        programa.RespondeNaConfirmacao(1, arquivo(share, u".cce"_s), completa);
        auto r = TRetornoNFE::LeRetornoCorrecao(kCnpj, u"1"_s, kArmazenada, u"123"_s);
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(programa.Testes(), 2);
        EXPECT_EQ(r->XMotivo, u"Evento registrado e vinculado"_s);
    }
    {
        // a writer that died inside the protocol: the cut file, unchanged at the next test, is refused
        ProgramaNFe programa;
        programa.Responde(1, arquivo(share, u".cce"_s), inicio + "<nprot>13524");
        const QString erro = erroDe([] { TRetornoNFE::LeRetornoCorrecao(kCnpj, u"1"_s, kArmazenada, u"123"_s); });
        EXPECT_EQ(erro, u"Arquivo de retorno da NF-e %1 rejeitado: a carta consta como aceita, mas o protocolo "
                        "\"13524\" (<nprot>) não tem 15 dígitos."_s.arg(QDir::toNativeSeparators(arquivo(share, u".cce"_s))));
        EXPECT_EQ(programa.Testes(), 2);
    }
}

// The NF-e program may leave out the line end of the answer's last line: a sound answer is taken
// once a second read, an interval later, finds it the same; one still growing then is read again
// at the next test.
TEST(TRetornoNFE, ASoundAnswerWithoutItsLastLineEndIsTakenWhenItStaysTheSame)
{
    AmbienteDocumentos ambiente;
    Compartilhamento share(ambiente, kCompartilhado);
    const QByteArray semFim = "<versao>1.00\r\n<cnpj>12345678000190\r\n<serie>1\r\n<nnf>123\r\n<cstat>2\r\n"
                              "<data>10/05/2024 14:31:00\r\n<nprot>135240000001234\r\n<xmotivo>Evento registrado";
    const struct {
        const char *nome;
        QByteArray lido;         // at the first test
        QByteArray confirmacao;  // written between that test's two reads (empty: nothing)
    } casos[] = {
        {"whole", semFim, QByteArray()},
        {"the reason still being written between the two reads", semFim.left(semFim.size() - 6), semFim},
    };
    for (const auto &c : casos) {
        QFile::remove(arquivo(share, u".cce.ok"_s));
        ProgramaNFe programa;
        programa.Responde(1, arquivo(share, u".cce"_s), c.lido);
        if (!c.confirmacao.isEmpty())
            programa.RespondeNaConfirmacao(1, arquivo(share, u".cce"_s), c.confirmacao);
        auto r = TRetornoNFE::LeRetornoCorrecao(kCnpj, u"1"_s, kArmazenada, u"123"_s);
        ASSERT_NE(r, nullptr) << c.nome;
        // taken at the first test whose two reads agree
        EXPECT_EQ(programa.Testes(), c.confirmacao.isEmpty() ? 1 : 2) << c.nome;
        EXPECT_EQ(r->NProt, u"135240000001234"_s) << c.nome;
        EXPECT_EQ(r->XMotivo, u"Evento registrado"_s) << c.nome;
        EXPECT_TRUE(QFile::exists(arquivo(share, u".cce.ok"_s))) << c.nome;
    }
}

// An answer file past 10 MB is refused at once, without being read.
TEST(TRetornoNFE, AnAnswerPastTheLimitIsRefusedUnread)
{
    AmbienteDocumentos ambiente;
    Compartilhamento share(ambiente, kCompartilhado);
    ProgramaNFe programa;
    programa.Responde(1, arquivo(share, u".cce"_s),
                      "<cstat>2\r\n<xmotivo>" + QByteArray(TRetornoNFE::kLimiteArquivo, 'x') + "\r\n");
    const QString erro = erroDe([] { TRetornoNFE::LeRetornoCorrecao(kCnpj, u"1"_s, kArmazenada, u"123"_s); });
    EXPECT_EQ(erro, u"Arquivo de retorno da NF-e %1 rejeitado: o arquivo passa do limite de 10 MB."_s.arg(
                        QDir::toNativeSeparators(arquivo(share, u".cce"_s))));
    EXPECT_EQ(programa.Testes(), 1);
}

TEST(TRetornoNFE, UnsoundAnswersAreRejectedNamingFileAndFault)
{
    AmbienteDocumentos ambiente;
    Compartilhamento share(ambiente, kCompartilhado);
    const QByteArray inicio = "<versao>1.00\r\n<cnpj>12345678000190\r\n<serie>1\r\n<nnf>123\r\n";
    const struct {
        const char *nome;
        QByteArray arquivo;
        const char *falha;
    } casos[] = {
        {"não UTF-8", inicio + "<cstat>1\r\n<xmotivo>Rejei\xe7\xe3o\r\n", "o conteúdo não é texto UTF-8 válido"},
        {"sem status", inicio + "<xmotivo>Sem status\r\n", "falta o status (<cstat>)"},
        {"status não inteiro", inicio + "<cstat>2a\r\n", "o status \"2a\" (<cstat>) não é um número inteiro"},
        {"aceita sem protocolo", inicio + "<cstat>2\r\n<data>10/05/2024\r\n",
         "a carta consta como aceita, mas falta o protocolo (<nprot>)"},
        {"aceita sem data", inicio + "<cstat>02\r\n<nprot>135240000001234\r\n<data>31/02/2024\r\n",
         "a carta consta como aceita, mas a data \"31/02/2024\" não é uma data válida"},
        {"protocolo curto", inicio + "<cstat>2\r\n<data>10/05/2024\r\n<nprot>13524\r\n",
         "a carta consta como aceita, mas o protocolo \"13524\" (<nprot>) não tem 15 dígitos"},
        {"protocolo com letras", inicio + "<cstat>2\r\n<data>10/05/2024\r\n<nprot>13524000000123A\r\n",
         "a carta consta como aceita, mas o protocolo \"13524000000123A\" (<nprot>) não tem 15 dígitos"},
        {"vazio", QByteArray(), "o arquivo está vazio"},
        {"outra nota", "<cnpj>12345678000190\r\n<nnf>124\r\n<cstat>2\r\n<nprot>1\r\n<data>10/05/2024\r\n",
         "o retorno é de outro documento: <nnf> \"124\" em vez de \"123\""},
        {"outro CNPJ", "<cnpj>12.345.678/0002-71\r\n<cstat>1\r\n",
         "o retorno é de outro documento: <cnpj> \"12.345.678/0002-71\" em vez de \"12345678000190\""},
        {"outra série", "<serie>2\r\n<cstat>5\r\n", "o retorno é de outro documento: <serie> \"2\" em vez de \"1\""},
    };
    for (const auto &c : casos) {
        ProgramaNFe programa;
        programa.Responde(3, arquivo(share, u".cce"_s), c.arquivo);
        const QString erro = erroDe(
            [&] { TRetornoNFE::LeRetornoCorrecao(kCnpj, u"1"_s, kArmazenada, u"123"_s); });
        const QString esperado = u"Arquivo de retorno da NF-e %1 rejeitado: %2."_s.arg(
            QDir::toNativeSeparators(arquivo(share, u".cce"_s)), QString::fromUtf8(c.falha));
        EXPECT_EQ(erro, esperado) << c.nome;
        // read again at the next test before it is rejected
        EXPECT_EQ(programa.Testes(), 4) << c.nome;
        EXPECT_TRUE(ambiente.Log().contains(esperado)) << c.nome;
        QFile::remove(arquivo(share, u".cce"_s));
    }
}
