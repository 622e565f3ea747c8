// Text, number and system helpers: amounts in words, barcode and plate checks, rich text read
// and written, the hatched picture, table rights and the record-copy statements.
#include "foundation/ljufnger_dialeto.h"
#include "foundation/ljufnger_geral.h"
#include "foundation/ljufnger_texto.h"
#include "platform/data/connection.h"
#include "platform/data/query.h"
#include "platform/exception.h"
#include "support/answerer_script.h"
#include "support/testdb.h"

#include <QByteArray>
#include <QFile>
#include <QIODevice>
#include <QImage>
#include <QList>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QSysInfo>
#include <gtest/gtest.h>

TEST(NumeroPorExtenso, WordsOfTheDigits)
{
    const struct {
        const char *digitos;
        bool masculino;
        const char *palavras;
    } casos[] = {
        {"123", true, "cento e vinte e tres "},
        {"100", true, "cento "},
        {"15", true, "quinze "},
        {"10", true, "dez "},
        {"5", true, "cinco "},
        {"21", true, "vinte e um "},
        {"2", false, "duas "},
        {"1000", true, "um mil "},
        {"1001", true, "um mil um "},
        {"2000000", true, "dois milhoes,"},
        {"1000000", true, "um milhao,"},
        {"1234567", true, "um milhao,duzentos e trinta e quatro mil quinhentos e sessenta e sete "},
        {"0", true, ""},
        {"00", true, ""},
        {"", true, ""},
    };
    for (const auto &c : casos)
        EXPECT_EQ(NumeroPorExtenso(QString::fromLatin1(c.digitos), c.masculino), QString::fromLatin1(c.palavras))
            << c.digitos;
    EXPECT_THROW(NumeroPorExtenso(QStringLiteral("1.000"), true), EConvertError);
}

TEST(PlacaValida, ThreeLettersAndFourDigits)
{
    const struct {
        const char *placa;
        bool valida;
    } casos[] = {
        {"ABC1234", true}, {"abc1234", true}, {"ABC1234-SP", true}, {"ABC123", false}, {"AB12345", false},
        {"ABC1D34", false}, {"1BC1234", false}, {"", false}, {"ÁBC1234", false},
    };
    for (const auto &c : casos)
        EXPECT_EQ(PlacaValida(QString::fromUtf8(c.placa)), c.valida) << c.placa;
}

TEST(ConverteRTFTexto, PlainTextOfRichText)
{
    EXPECT_EQ(ConverteRTFTexto(QStringLiteral("   ")), QStringLiteral("   "));
    EXPECT_EQ(ConverteRTFTexto(QString()), QString());
    const QString rtf = QStringLiteral(
        "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fswiss Arial;}}{\\colortbl ;\\red255\\green0\\blue0;}\r\n"
        "{\\*\\generator Msftedit 5.41;}\\viewkind4\\uc1\\pard\\f0\\fs20 Entrega \\b urgente\\b0  ap\\'f3s as 18h\\par\r\n"
        "Port\\u227?o 2\\tab fundos \\{A\\}\\par\r\n}");
    EXPECT_EQ(ConverteRTFTexto(rtf), QStringLiteral("Entrega urgente após as 18h\r\nPortão 2\tfundos {A}\r\n"));
    // text that is not rich text is kept, line by line
    EXPECT_EQ(ConverteRTFTexto(QStringLiteral("linha 1\nlinha 2")), QStringLiteral("linha 1\r\nlinha 2\r\n"));
}

// What a user typed into a rich-text column comes back as typed, whatever its line breaks,
// braces, backslashes and accents.
TEST(ConverteRTFTexto, TypedTextStoredAsRichTextReadsBack)
{
    const struct {
        const char *digitado, *lido;
    } casos[] = {
        {"Entregar à tarde", "Entregar à tarde\r\n"},
        {"linha 1\nlinha 2\r\nlinha 3\rfim", "linha 1\r\nlinha 2\r\nlinha 3\r\nfim\r\n"},
        {"chaves {A} e barra \\ no meio", "chaves {A} e barra \\ no meio\r\n"},
        {"Ç € ção\n\nduas quebras", "Ç € ção\r\n\r\nduas quebras\r\n"},
    };
    for (const auto &c : casos) {
        const QString rtf = TextoParaRTF(QString::fromUtf8(c.digitado));
        EXPECT_TRUE(rtf.startsWith(QStringLiteral("{\\rtf1"))) << c.digitado;
        for (const QChar ch : rtf)
            EXPECT_LT(ch.unicode(), 128) << c.digitado;
        EXPECT_EQ(ConverteRTFTexto(rtf), QString::fromUtf8(c.lido)) << c.digitado;
    }
}

namespace {
// Rich texts that the program's reader and the server's Rtf2Txt read alike, each with its
// one line of text.
struct CasoRtf {
    const char *rtf;
    const char *texto;
};
const CasoRtf kCasosRtf[] = {
    // \uN gives its character and drops the one fallback character after it
    {R"({\rtf1\ansi\uc1 Cora\u231?\u227?o})", "Coração"},
    // ... or the \ucN characters the group asks for, also none
    {R"({\rtf1\uc2 \u8364EU 5 {\uc0\u8364 9}})", "€ 5 €9"},
    // a fallback written as a hexadecimal escape counts as one character
    {R"({\rtf1 Jos\u233\'e9!})", "José!"},
    // \ucN belongs to its group, and the end of a group ends the fallback
    {R"({\rtf1{\uc3\u233 ab}c\u233 xd})", "écéd"},
    // a negative N counts from 65536; two halves of a UTF-16 pair make one character
    {R"({\rtf1 \u-1279?m \u-10179?\u-8704?})", "ﬁm 😀"},
    // a font table without inner groups, and the other tables, leave no text behind
    {R"({\rtf1\ansi{\fonttbl\f0\fswiss\fcharset0 Arial;\f1\fnil Symbol;}{\colortbl ;\red255\green0\blue0;})"
     R"({\stylesheet{\s0 Normal;}}{\info{\author Ana}}{\*\generator Riched20 10.0;}\f0 Texto})",
     "Texto"},
    // a "\'" without two hexadecimal digits is text, and the reading goes on after it
    {R"({\rtf1 Item \'zz e \'-1 e \'4})", R"(Item \'zz e \'-1 e \'4)"},
    {R"({\rtf1 fim\'4)", R"(fim\'4)"},
    {R"({\rtf1 fim\')", R"(fim\')"},
    // well-formed escapes, also of the Windows-1252 characters above 0x7F
    {R"({\rtf1 fub\'e1 \'93ok\'94 \'80})", "fubá “ok” €"},
};
} // namespace

TEST(ConverteRTFTexto, UnicodeFontTablesAndMalformedEscapes)
{
    for (const CasoRtf &c : kCasosRtf)
        EXPECT_EQ(ConverteRTFTexto(QString::fromUtf8(c.rtf)), QString::fromUtf8(c.texto) + QStringLiteral("\r\n")) << c.rtf;
}

namespace {
// Plain texts as a user types them into an observation box; CR LF line ends are read as LF.
const char *const kTextosPlanos[] = {
    "",
    "uma linha",
    "duas\nlinhas",
    "linha em branco\n\nno meio",
    "termina com uma quebra\n",
    "\nabre com uma quebra",
    "Cora\xc3\xa7\xc3\xa3o {chaves} \\ barra, D'Avila",
    "\xe2\x82\xac 5 e \xf0\x9f\x98\x80",
    "da janela\r\ncom CR LF",
};
} // namespace

TEST(TextoParaRTF, PlainTextComesBackLineForLine)
{
    for (const char *caso : kTextosPlanos) {
        const QString texto = QString::fromUtf8(caso);
        const QString rtf = TextoParaRTF(texto);
        EXPECT_TRUE(rtf.startsWith(QStringLiteral("{\\rtf1"))) << caso;
        // only ASCII is stored: the rest goes as escapes the reader turns back
        for (const QChar c : rtf)
            EXPECT_LT(c.unicode(), 128) << caso;
        EXPECT_EQ(RTFParaTextoEdicao(rtf), QString(texto).remove(QLatin1Char('\r'))) << caso;
    }
}

TEST(GeraImagemHachurada, HatchedJpegOfTheRectangleSize)
{
    const QByteArray jpeg = GeraImagemHachurada(QRect(10, 20, 40, 24), Qt::black, Qt::white);
    ASSERT_TRUE(jpeg.startsWith("\xFF\xD8")) << "not a JPEG";
    const QImage imagem = QImage::fromData(jpeg, "JPEG");
    ASSERT_FALSE(imagem.isNull());
    EXPECT_EQ(imagem.size(), QSize(40, 24));
    auto escuro = [&](int x, int y) { return qGray(imagem.pixel(x, y)) < 100; };
    EXPECT_TRUE(escuro(4, 4));     // on the line from (0,8) to (8,0)
    EXPECT_TRUE(escuro(20, 4));    // on the line from (0,24) to (24,0)
    EXPECT_FALSE(escuro(1, 1));    // between the lines: the fill colour
    EXPECT_FALSE(escuro(12, 8));
}

TEST(SystemNames, UserAndComputer)
{
    EXPECT_FALSE(NomeUsuarioWindows().isEmpty());
    EXPECT_EQ(NomeComputador(), QSysInfo::machineHostName());
}

TEST(TabelaCopiavel, TablesLeftOutOfCopies)
{
    const struct {
        quint8 dialeto;
        const char *tipo, *tabela;
        bool copiavel;
    } casos[] = {
        {0, "PRO", "TT_GRA", false}, {0, "PRO", "TT_CFG", false}, {0, "PRO", "TT_EAN", true},
        {0, "PRO", "TT_PRO", true},  {0, "GRA", "TT_EAN", false}, {0, "GRA", "TT_CSC", false},
        {0, "GRA", "TT_GRA", true},  {0, "", "TR_MOV", false},    {0, "GRA", "tt_ean", true},
        {1, "GRA", "tt_ean", false}, {1, "GRA", "TT_EAN", true},  {1, "PRO", "tt_ncm", false},
    };
    for (const auto &c : casos) {
        DefineTipoBanco(c.dialeto);
        EXPECT_EQ(TabelaCopiavel(QString::fromLatin1(c.tipo), QString::fromLatin1(c.tabela)), c.copiavel)
            << int(c.dialeto) << ' ' << c.tipo << ' ' << c.tabela;
    }
    DefineTipoBanco(0);
}

TEST(MontaInsertSelect, CopyStatementOfATable)
{
    const QList<QStringList> catalogo = {
        {QStringLiteral("TT_OUTRA"), QStringLiteral("X")},
        {QStringLiteral("TT_EAN"), QStringLiteral("FILMAT"), QStringLiteral("CODMAT"), QStringLiteral("CODEAN"),
         QStringLiteral("MAT"), QStringLiteral("OBS")},
    };
    // MAT is inside the key column names, so it takes a new value too
    EXPECT_EQ(MontaInsertSelect(QStringLiteral("TT_EAN"), {QStringLiteral("CODEAN")},
                                {QStringLiteral("FILMAT"), QStringLiteral("CODMAT")}, catalogo, true),
              QStringLiteral("INSERT INTO TT_EAN\r\n(FILMAT, CODMAT, CODEAN, MAT, OBS)\r\n(\r\n"
                             "SELECT ':NEW_FILMAT', ':NEW_CODMAT', ':NEW_CODEAN', ':NEW_MAT', OBS\r\n"
                             "  FROM TT_EAN\r\n WHERE \r\nFILMAT = ':OLD_FILMAT'\r\n   AND CODMAT = ':OLD_CODMAT'\r\n"
                             ":CLAUSULA_ESPECIAL\r\n)"));
    EXPECT_EQ(MontaInsertSelect(QStringLiteral("TT_OUTRA"), {}, {QStringLiteral("Y")}, catalogo, false),
              QStringLiteral("INSERT INTO TT_OUTRA\r\n(X)\r\n(\r\nSELECT X\r\n  FROM TT_OUTRA\r\n WHERE \r\n"
                             "Y = ':OLD_Y'\r\n)"));
}

// ---- against the server ----

class TextoServidor : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        suite = new DatabaseSuite(QStringLiteral("texto"));
        // The currency names of the configuration row.
        suite->Exec(QStringLiteral(
            "UPDATE tt_cfg SET singulint = 'REAL', pluralint = 'Reais', singuldec = 'CENTAVO', pluraldec = 'centavos'"));
    }
    static void TearDownTestSuite()
    {
        delete suite;
        suite = nullptr;
    }
    void SetUp() override { DefineTipoBanco(1); }
    void TearDown() override { DefineTipoBanco(0); }
    static DatabaseSuite *suite;
};
DatabaseSuite *TextoServidor::suite = nullptr;

TEST_F(TextoServidor, AmountsInWords)
{
    const struct {
        const char *numero;
        bool moeda, masculino;
        const char *extenso;
    } casos[] = {
        {"1,00", true, true, "um real"},
        {"2,50", true, true, "dois reais e cinquenta centavos"},
        {"-2,50", true, true, "dois reais e cinquenta centavos"},
        {"1,01", true, true, "um real e um centavo"},
        {"1234,5", true, true, "um mil duzentos e trinta e quatro reais e cinco centavos"},
        {"100,999", true, true, "cento reais e noventa e nove centavos"},
        {"2000000,00", true, true, "dois milhoes,reais"},
        {"15", true, true, "quinze reais"},
        {"2,50", false, true, "dois  e cinquenta "},
        {"2,02", false, false, "duas  e duas "},
    };
    for (const auto &c : casos)
        EXPECT_EQ(ValorPorExtenso(QString::fromLatin1(c.numero), c.moeda, c.masculino), QString::fromLatin1(c.extenso))
            << c.numero;
}

TEST_F(TextoServidor, ServerReadsRichTextAsTheProgramDoes)
{
    for (const CasoRtf &c : kCasosRtf) {
        Query q(&suite->Geral());
        q.SQL().Add(QStringLiteral("SELECT Rtf2Txt(:RTF::text) AS TEXTO"));
        q.ParamByName(QStringLiteral("RTF")).SetAsString(QString::fromUtf8(c.rtf));
        try {
            q.Open();
            EXPECT_EQ(q.FieldByName(QStringLiteral("TEXTO")).AsString(), QString::fromUtf8(c.texto)) << c.rtf;
        } catch (const EDatabaseError &e) {
            ADD_FAILURE() << c.rtf << ": " << e.Message().toStdString();
        }
    }
}

TEST_F(TextoServidor, ServerReadsTheProgramsRichText)
{
    for (const char *caso : kTextosPlanos) {
        Query q(&suite->Geral());
        q.SQL().Add(QStringLiteral("SELECT Rtf2Txt(:RTF::text) AS TEXTO"));
        q.ParamByName(QStringLiteral("RTF")).SetAsString(TextoParaRTF(QString::fromUtf8(caso)));
        q.Open();
        // the server drops the line breaks at the end
        QString esperado = QString::fromUtf8(caso).remove(QLatin1Char('\r'));
        while (esperado.endsWith(QLatin1Char('\n')))
            esperado.chop(1);
        EXPECT_EQ(q.FieldByName(QStringLiteral("TEXTO")).AsString(), esperado) << caso;
    }
}

TEST_F(TextoServidor, EanCheckDigitByTheServer)
{
    const struct {
        const char *codigo;
        bool valido;
    } casos[] = {
        {"7891000315507", true}, {"7891000315508", false}, {"96385074", true},      {"96385075", false},
        {"789100031550", false}, {"789100031550A", false}, {"9638507", false},      {"7891000'15507", false},
        {"7891000315507 ", false},   // the server's code is compared with the code as given
    };
    for (const auto &c : casos)
        EXPECT_EQ(EANValido(QString::fromLatin1(c.codigo)), c.valido) << c.codigo;
}

TEST_F(TextoServidor, TableRightsOfImportAndExport)
{
    suite->Exec(QStringLiteral("DELETE FROM tt_ied;"
                               "INSERT INTO tt_ied (tabela, import, export, inclui, altera, exclui, mantem)"
                               " VALUES ('TT_PRO', 'T', 'F', 'T', 'F', 'T', 'F')"));
    Connection &db = suite->Db();
    const bool esperado[6] = {true, false, true, false, true, false};
    for (int op = 0; op < 6; ++op) {
        EXPECT_EQ(PermiteOperacaoTabela(&db, QStringLiteral("tt_pro"), op), esperado[op]) << op;
        EXPECT_TRUE(PermiteOperacaoTabela(&db, QStringLiteral("TT_GRA"), op)) << op;   // no row: free
    }
    EXPECT_FALSE(PermiteOperacaoTabela(&db, QStringLiteral("TT_PRO"), 6));
    EXPECT_FALSE(PermiteOperacaoTabela(&db, QStringLiteral("TT_PRO"), -1));
    EXPECT_TRUE(PermiteOperacaoTabela(&db, QStringLiteral("TT_X' OR 'a'='a"), 1));

    ScriptedAnswerer answerer;
    EXPECT_FALSE(PermiteOperacaoTabela(nullptr, QStringLiteral("TT_PRO"), 0));
    EXPECT_FALSE(PermiteOperacaoTabela(&db, QStringLiteral("  "), 0));
    EXPECT_FALSE(PermiteOperacaoTabela(nullptr, QString(), 0));
    ASSERT_EQ(answerer.Shown().size(), 3);
    EXPECT_EQ(answerer.Shown()[0].text, QStringLiteral("Conexão não Informada!\r\n"));
    EXPECT_EQ(answerer.Shown()[0].caption, QStringLiteral("Erro"));
    EXPECT_EQ(answerer.Shown()[1].text, QStringLiteral("Tabela não Informada!\r\n"));
    EXPECT_EQ(answerer.Shown()[2].text, QStringLiteral("Conexão não Informada!\r\nTabela não Informada!\r\n"));
}

TEST_F(TextoServidor, TraceSwitchNeverHurtsTheSession)
{
    const QString arquivo = PastaExecutavel() + QStringLiteral("ALTERSYS.TXT");
    QFile::remove(arquivo);
    Connection &db = suite->Geral();
    AtivaTraceSQL();   // no file: nothing

    QFile f(arquivo);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    // The owner may not switch the statement log on: the failure is ignored, and a session
    // inside a transaction keeps it usable.
    AtivaTraceSQL();
    db.StartTransaction();
    AtivaTraceSQL();
    Query q(&db);
    q.SQL().Add(QStringLiteral("SELECT 1 AS UM FROM DUAL"));
    EXPECT_NO_THROW(q.Open());
    db.Rollback();
    DefineTipoBanco(0);
    AtivaTraceSQL();   // the Oracle statement fails here and is ignored
    EXPECT_NO_THROW(q.Open());
    QFile::remove(arquivo);
}
