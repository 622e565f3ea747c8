/*
 * Checks the general helpers one at a time: rounding and cutting numbers, padding, replacing and
 * searching text, converting text to integers, building a date range for SQL, and choosing a
 * field's mask and limits. The pure functions are driven mostly by tables of inputs and expected
 * results, with a loop that prints the failing row. The helpers that touch the disk run under a
 * fixture that points the per-user folders at a scratch folder before each test and clears them
 * afterwards, because that setting outlives a single test. The expected texts are exact, accents
 * and separators included, so a change of wording or format shows up here.
 */
#include "foundation/ljufnger_geral.h"
#include "platform/data/field.h"
#include "platform/exception.h"
#include "platform/folders.h"
#include "platform/sysutils.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIODevice>
#include <QObject>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QWidget>
#include <unistd.h>

namespace {

// One row of the rounding tables: the input, the number of decimals to keep and the exact double
// that must come back.
struct Figure {
    double value;
    int decimals;
    double expected;
};

// Exact equality on purpose: callers compare the rounded values with each other.
TEST(ArredondaDecimais, FollowsTheFormulaToTheBit)
{
    // The rows fix where the margin enters: it is added before scaling. 0.124999999995 + 1e-11 is
    // 0.125000000005, which times 100 gives 12.5000000005 and rounds to 13; added after scaling it
    // would leave 12.49999999951 and give 12. The same addition pulls negative halves toward zero:
    // -2.345 becomes -2.34499999999, scaled -234.499999999, so -234.
    const Figure figures[] = {
        {2.345, 2, 2.35},     // a positive half rounds up thanks to the added 1e-11
        {-2.345, 2, -2.34},   // a negative half goes toward zero
        {0.125, 2, 0.13},
        {-0.125, 2, -0.12},
        {1.005, 2, 1.01},
        {-1.005, 2, -1.0},
        {2.675, 2, 2.68},
        {10.0, 0, 10.0},
        {10.0, 4, 10.0},
        {0.0049999, 2, 0.0},
        {123.4565, 3, 123.457},
        {0.00005, 4, 0.0001},
        {-0.00005, 4, 0.0},
        {2.5, 0, 3.0},
        {-2.5, 0, -2.0},
        {-0.5, 0, 0.0},
        // Near the 1e-11 margin: the product lands exactly on a half once rounded to
        // double, and the processor's rounding takes the even neighbour.
        {0.12499999999, 2, 0.12},    // 12.5 -> 12
        {0.13499999999, 2, 0.14},    // 13.5 -> 14
        {2.49999999999, 0, 2.0},     // 0.5 -> 0
        {-2.35500000001, 2, -2.36},  // -35.5 -> -36
        // Just past the margin on either side.
        {0.12499999998, 2, 0.12},
        {0.124999999995, 2, 0.13},
        {-2.34500000001, 2, -2.35},
    };
    // The comparison uses ==, under which -0.0 equals 0.0, so the sign of a zero result for rows
    // such as -0.5 is not pinned down.
    for (const Figure &f : figures)
        EXPECT_EQ(ArredondaDecimais(f.value, f.decimals), f.expected)
            << f.value << " with " << f.decimals << " decimals";
}

// Unlike the rounding above, nothing is added first, so the stored binary value decides. 4.35 is
// held as slightly less than 4.35 and drops to 4.34, while 1.1 is held as slightly more and keeps
// its decimal.
TEST(TruncaDecimais, CutsTowardZeroWithoutMargin)
{
    const Figure figures[] = {
        {2.349, 2, 2.34},
        {-2.349, 2, -2.34},
        {2.345, 2, 2.34},
        {-2.345, 2, -2.34},
        {1.1, 1, 1.1},
        {7.0, 2, 7.0},
        {0.99999, 4, 0.9999},
        // No margin: a value stored just below its two decimals loses the last one.
        {2.34, 2, 2.33},
        {4.35, 2, 4.34},
        {-4.35, 2, -4.34},
    };
    for (const Figure &f : figures)
        EXPECT_EQ(TruncaDecimais(f.value, f.decimals), f.expected)
            << f.value << " with " << f.decimals << " decimals";
}

TEST(Preenchimento, PadsTheTrimmedTextAndNeverCuts)
{
    // One input serves both directions: left is the result of PreencheEsquerda and right that of
    // PreencheDireita.
    struct Case { QString text; QChar fill; int width; QString left, right; };
    // Trimming comes before counting: " 12 " becomes "12", which needs three zeros to reach width
    // 5. Tabs and line breaks are trimmed too. Width is a minimum, so text already that long comes
    // back whole, and empty text turns into fill alone.
    const Case cases[] = {
        {QStringLiteral(" 12 "), QLatin1Char('0'), 5, QStringLiteral("00012"), QStringLiteral("12000")},
        {QStringLiteral("123456"), QLatin1Char('0'), 4, QStringLiteral("123456"), QStringLiteral("123456")},
        {QStringLiteral("\t1\r\n"), QLatin1Char(' '), 3, QStringLiteral("  1"), QStringLiteral("1  ")},
        {QStringLiteral("abc"), QLatin1Char('*'), 3, QStringLiteral("abc"), QStringLiteral("abc")},
        {QString(), QLatin1Char(' '), 2, QStringLiteral("  "), QStringLiteral("  ")},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(PreencheEsquerda(c.text, c.fill, c.width), c.left) << c.text.toStdString();
        EXPECT_EQ(PreencheDireita(c.text, c.fill, c.width), c.right) << c.text.toStdString();
    }
    EXPECT_EQ(ZerosEsquerda(42, 5), QStringLiteral("00042"));
    EXPECT_EQ(ZerosEsquerda(123456, 4), QStringLiteral("123456"));
    EXPECT_EQ(ZerosEsquerda(-5, 4), QStringLiteral("00-5"));   // zeros go before the sign
}

TEST(SubstituiTexto, ReplacesEveryOccurrenceOnce)
{
    // The inserted text is not searched again. Three letters become six; scanning the replacement
    // would find a new "a" each time and not end.
    EXPECT_EQ(SubstituiTexto(QStringLiteral("aaa"), QStringLiteral("a"), QStringLiteral("aa"), false),
              QStringLiteral("aaaaaa"));
    // The last argument makes the search ignore case, and that covers accented letters: "PÃO"
    // matches "pão".
    EXPECT_EQ(SubstituiTexto(QStringLiteral("Pão pão PÃO"), QStringLiteral("pão"), QStringLiteral("x"), true),
              QStringLiteral("x x x"));
    EXPECT_EQ(SubstituiTexto(QStringLiteral("Pão pão PÃO"), QStringLiteral("pão"), QStringLiteral("x"), false),
              QStringLiteral("Pão x PÃO"));
    // An empty search text matches nothing and the input comes back unchanged.
    EXPECT_EQ(SubstituiTexto(QStringLiteral("abc"), QString(), QStringLiteral("x"), false), QStringLiteral("abc"));
    EXPECT_EQ(SubstituiTexto(QStringLiteral("a'b'"), QStringLiteral("'"), QStringLiteral("''"), false),
              QStringLiteral("a''b''"));
}

TEST(FiltrosDeTexto, KeepOnlyAsciiLettersAndDigits)
{
    // Accented letters are dropped, not turned into their plain form: "Ação" leaves "Ao". The
    // underscore goes as well.
    EXPECT_EQ(SomenteAlfanumericos(QStringLiteral("12.345-67/Ação çé_Z")), QStringLiteral("1234567AoZ"));
    // The mask does not select by position or by kind: "99.999" still lets the letters AB through,
    // and a mask of one "a" keeps all five characters. What counts in these cases is whether the
    // mask holds a 9, an A or an a; with "##-##" the result is empty.
    EXPECT_EQ(FiltraPorMascara(QStringLiteral("AB-12.3"), QStringLiteral("99.999")), QStringLiteral("AB123"));
    EXPECT_EQ(FiltraPorMascara(QStringLiteral("AB-12.3"), QStringLiteral("AAA")), QStringLiteral("AB123"));
    EXPECT_EQ(FiltraPorMascara(QStringLiteral("AB-12.3"), QStringLiteral("a")), QStringLiteral("AB123"));
    EXPECT_EQ(FiltraPorMascara(QStringLiteral("AB-12.3"), QStringLiteral("##-##")), QString());
}

TEST(Posicao, SearchesForwardAndBackward)
{
    // Positions are counted from 1, and 0 means not found. A start of 1 or more searches forward
    // from there; zero or less searches backward from the end.
    const QString text = QStringLiteral("abcabcab");   // "ab" at 1, 4 and 7
    struct Case { int start; int occurrence; int expected; };
    // Backward example: start -1 allows matches beginning at 6 or earlier, so the first found is 4
    // and the second is 1. Start -7 leaves position 0 as the limit, hence no match. An occurrence
    // of zero or less also gives 0.
    const Case cases[] = {
        {1, 1, 1}, {2, 1, 4}, {4, 1, 4}, {5, 1, 7}, {8, 1, 0}, {100, 1, 0},
        {1, 2, 4}, {1, 3, 7}, {1, 4, 0}, {5, 2, 0},
        // Backward: the last start allowed is Length - Length(sub) + 1 + start = 7 + start.
        {0, 1, 7}, {-1, 1, 4}, {-3, 1, 4}, {-4, 1, 1}, {-6, 1, 1}, {-7, 1, 0},
        {0, 2, 4}, {0, 3, 1}, {0, 4, 0}, {-1, 2, 1},
        {1, 0, 0}, {0, -1, 0},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(PosicaoOcorrencia(text, QStringLiteral("ab"), c.start, c.occurrence), c.expected)
            << "start " << c.start << ", occurrence " << c.occurrence;
        // PosicaoAPartir takes no occurrence number, so it must agree with PosicaoOcorrencia on
        // the rows that ask for the first one.
        if (c.occurrence == 1) {
            EXPECT_EQ(PosicaoAPartir(text, QStringLiteral("ab"), c.start), c.expected) << "start " << c.start;
        }
    }
    // Overlapping occurrences count, both ways.
    EXPECT_EQ(PosicaoOcorrencia(QStringLiteral("aaaa"), QStringLiteral("aa"), 1, 3), 3);
    // The last possible start is 4 - 2 + 1 = 3, and stepping back one character at a time finds 3,
    // 2 and then 1.
    EXPECT_EQ(PosicaoOcorrencia(QStringLiteral("aaaa"), QStringLiteral("aa"), 0, 3), 1);
    EXPECT_EQ(Posicao(QStringLiteral("abcabc"), QStringLiteral("ca")), 3);
    EXPECT_EQ(Posicao(QStringLiteral("abc"), QStringLiteral("x")), 0);
    EXPECT_EQ(Posicao(QStringLiteral("abc"), QString()), 0);
    EXPECT_EQ(Posicao(QStringLiteral("abc"), QStringLiteral("A")), 0);   // case counts
}

TEST(Escolhas, ReturnTheBranchOfTheFlag)
{
    EXPECT_EQ(EscolheTexto(true, QStringLiteral("S"), QStringLiteral("N")), QStringLiteral("S"));
    EXPECT_EQ(SeTexto(false, QStringLiteral("S"), QStringLiteral("N")), QStringLiteral("N"));
    EXPECT_EQ(SeInteiro(false, 1, 2), 2);
    EXPECT_EQ(SeReal(true, 1.5, 2.5), 1.5);
}

TEST(Conversoes, EmptyGivesTheDefaultAndBadTextRaises)
{
    // The default replaces empty text only; text that holds a number wins over it. ConverteInteiro
    // and ConverteInteiro64 give 0 for empty text.
    EXPECT_EQ(ConverteInteiroPadrao(QString(), 7), 7);
    EXPECT_EQ(ConverteInteiroPadrao(QStringLiteral("-12"), 7), -12);
    EXPECT_EQ(ConverteInteiro(QString()), 0);
    EXPECT_EQ(ConverteInteiro(QStringLiteral("0042")), 42);
    EXPECT_EQ(ConverteInteiro64(QString()), 0);
    EXPECT_EQ(ConverteInteiro64(QStringLiteral("9000000000")), Q_INT64_C(9000000000));
    // A single blank is an error, not empty text, and a decimal comma is refused. The last value
    // is a well-formed number that ConverteInteiro64 accepts, but it lies beyond the 32-bit range.
    for (const QString &bad : {QStringLiteral("12a"), QStringLiteral(" "), QStringLiteral("1,5"),
                               QStringLiteral("9000000000")}) {
        // Caught by hand instead of with EXPECT_THROW because the message is checked too: it must
        // quote the rejected text.
        try {
            ConverteInteiro(bad);
            ADD_FAILURE() << "no error for " << bad.toStdString();
        } catch (const EConvertError &e) {
            EXPECT_EQ(e.Message(), QStringLiteral("'%1' não é um valor inteiro válido").arg(bad));
        }
    }
    EXPECT_THROW(ConverteInteiro64(QStringLiteral("x")), EConvertError);
    EXPECT_EQ(DiaDaData(QDate(2024, 5, 31)), 31);
}

TEST(PeriodoSQL, CoversTheWholeOfBothDays)
{
    // BETWEEN includes both ends, so running from 00:00:00 to 23:59:59 makes a period with equal
    // dates cover that whole day, to the second.
    EXPECT_EQ(PeriodoSQL(QStringLiteral("N.DATEMI"), QDate(2024, 2, 1), QDate(2024, 2, 1)),
              QStringLiteral("N.DATEMI BETWEEN TO_DATE('01/02/2024 00:00:00','DD/MM/YYYY HH24:MI:SS') "
                             "AND TO_DATE('01/02/2024 23:59:59','DD/MM/YYYY HH24:MI:SS')"));
    // The first argument is copied into the condition as it stands, so an expression works as well
    // as a column name.
    EXPECT_EQ(PeriodoSQL(QStringLiteral("trunc(x)"), QDate(2023, 12, 31), QDate(2024, 1, 9)),
              QStringLiteral("trunc(x) BETWEEN TO_DATE('31/12/2023 00:00:00','DD/MM/YYYY HH24:MI:SS') "
                             "AND TO_DATE('09/01/2024 23:59:59','DD/MM/YYYY HH24:MI:SS')"));
}

TEST(FormataCampoNumerico, MaskAndBoundsFromPrecisionAndScale)
{
    // digits is the total precision P and decimals the scale S, which is counted within P.
    // maxDecimals, when larger than S, adds optional places to the mask.
    struct Case {
        FieldType type;
        int digits, decimals;
        bool negatives;
        int maxDecimals;
        QString mask;
        double maximum;
    };
    // The part before the point has P placeholders in these masks, without taking S off: 10,2
    // gives ten of them in "##,###,###,#0". The decimals end in 0, so all S places show; with S =
    // 2 and a maximum of 4 the mask gets "#0" plus "##". The limits do take S off: 10,2 leaves
    // eight nines before the point and two after it.
    const Case cases[] = {
        {FieldType::BCD, 10, 2, false, 0, QStringLiteral("##,###,###,#0.#0"), 99999999.99},
        {FieldType::Float, 10, 2, true, 0, QStringLiteral("##,###,###,#0.#0;-##,###,###,#0.#0"), 99999999.99},
        {FieldType::Integer, 5, 0, false, 0, QStringLiteral("###,#0"), 99999},
        {FieldType::SmallInt, 3, 0, false, 0, QStringLiteral("#,#0"), 999},
        {FieldType::LargeInt, 12, 0, false, 0, QStringLiteral("#,###,###,###,#0"), 999999999999.0},
        {FieldType::Float, 7, 4, false, 0, QStringLiteral("##,###,#0.###0"), 999.9999},
        {FieldType::Float, 12, 2, false, 4, QStringLiteral("#,###,###,###,#0.#0##"), 9999999999.99},
        {FieldType::Float, 12, 2, false, 2, QStringLiteral("#,###,###,###,#0.#0"), 9999999999.99},   // M = S: no more
        {FieldType::Float, 1, 0, false, 0, QStringLiteral("0"), 9},
        {FieldType::Integer, 7, 2, false, 0, QStringLiteral("##,###,#0.#0"), 99999},   // integer bounds use P - S
        {FieldType::BCD, 10, 6, false, 0, QStringLiteral("##,###,###,#0.#####0"), 9999.9999},   // four decimals kept
    };
    for (const Case &c : cases) {
        Field field(nullptr, 0, QStringLiteral("VALOR"), c.type, 0, false);
        // The table keeps plain int so that a failure prints numbers; a quint8 would be streamed
        // as a character.
        FormataCampoNumerico(&field, quint8(c.digits), quint8(c.decimals), c.negatives, quint8(c.maxDecimals));
        EXPECT_EQ(field.DisplayFormat(), c.mask) << c.digits << "," << c.decimals;
        EXPECT_DOUBLE_EQ(field.MaxValue(), c.maximum) << c.digits << "," << c.decimals;
        // The lower limit mirrors the upper one in every row, including those where negatives is
        // false. That flag changes the mask alone, by adding a second section with a minus sign.
        EXPECT_DOUBLE_EQ(field.MinValue(), -c.maximum) << c.digits << "," << c.decimals;
    }
    Field untouched(nullptr, 0, QStringLiteral("VALOR"), FieldType::Float, 0, false);
    untouched.SetDisplayFormat(QStringLiteral("0.0"));
    // A precision of zero means there is nothing to derive from, so the field keeps its own mask
    // and its limits stay unset, whatever the other arguments say.
    FormataCampoNumerico(&untouched, 0, 2, true, 4);
    EXPECT_EQ(untouched.DisplayFormat(), QStringLiteral("0.0"));
    EXPECT_EQ(untouched.MaxValue(), 0.0);
}

// The per-user folders are redirected to a scratch folder for each test.
class PastasTest : public ::testing::Test {
protected:
    // The check comes before the redirection: a fatal failure here makes the framework skip the
    // test body, so no test writes to the real user folders.
    void SetUp() override
    {
        ASSERT_TRUE(scratch_.isValid());
        SetUserTemporaryFolder(scratch_.filePath(QStringLiteral("tmp")));
        SetUserDataFolder(scratch_.filePath(QStringLiteral("dados")));
    }
    // Runs before scratch_ is destroyed, so the process is not left pointing at a deleted folder.
    // Empty text restores the default folders.
    void TearDown() override
    {
        SetUserTemporaryFolder(QString());
        SetUserDataFolder(QString());
    }
    // The marker text tells a file that could not be opened from an empty one, and it shows up in
    // the failure message.
    static QString readAll(const QString &path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QStringLiteral("<missing>");
    }
    // A new fixture object is built for each test, so each gets its own folder, deleted together
    // with its contents when the object goes.
    QTemporaryDir scratch_;
};

TEST_F(PastasTest, PathHelpersKeepOneTrailingSeparator)
{
    EXPECT_EQ(IncluiBarraFinal(QStringLiteral("/a/b")), QStringLiteral("/a/b/"));
    EXPECT_EQ(IncluiBarraFinal(QStringLiteral("/a/b/")), QStringLiteral("/a/b/"));
    // Empty text still gains the separator and therefore becomes the root folder.
    EXPECT_EQ(IncluiBarraDiretorio(QString()), QStringLiteral("/"));
    const QString program = PastaExecutavel();
    EXPECT_TRUE(program.endsWith(QLatin1Char('/')));
    EXPECT_TRUE(QFileInfo(program).isDir());
    // PastaAplicacao drops a leading slash or backslash before joining, since the program folder
    // already ends in a separator, and leaves exactly one at the end.
    EXPECT_EQ(PastaAplicacao(QStringLiteral("Relatorios")), program + QStringLiteral("Relatorios/"));
    EXPECT_EQ(PastaAplicacao(QStringLiteral("/Relatorios/")), program + QStringLiteral("Relatorios/"));
    EXPECT_EQ(PastaAplicacao(QStringLiteral("\\Logs")), program + QStringLiteral("Logs/"));
    EXPECT_EQ(PastaTemporaria(), scratch_.filePath(QStringLiteral("tmp")) + QLatin1Char('/'));
}

TEST_F(PastasTest, DefaultTemporaryFolderIsPrivateToTheUser)
{
    // Undoes the redirection made by SetUp, so that the built-in default is what gets tested.
    SetUserTemporaryFolder(QString());
    const QString folder = PastaTemporaria();
    ASSERT_FALSE(folder.isEmpty());
    EXPECT_TRUE(folder.startsWith(QDir::tempPath() + QLatin1Char('/')));
    EXPECT_TRUE(folder.endsWith(QLatin1Char('/')));
    const QFileInfo info(folder);
    EXPECT_EQ(info.ownerId(), ::getuid());
    // The system's temporary folder is shared between accounts, so the folder must belong to the
    // current user and give group and others neither read nor write permission.
    EXPECT_FALSE(info.permissions() & (QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther));
}

TEST_F(PastasTest, CriaCaminhoDiretoriosCreatesEveryLevel)
{
    const QString deep = scratch_.filePath(QStringLiteral("x/y/z"));
    EXPECT_TRUE(CriaCaminhoDiretorios(deep));
    EXPECT_TRUE(QFileInfo(deep).isDir());
    // Success means the folder exists afterwards, so a second call succeeds, and a trailing
    // separator makes no difference.
    EXPECT_TRUE(CriaCaminhoDiretorios(deep + QLatin1Char('/')));   // nothing left to create
    EXPECT_FALSE(CriaCaminhoDiretorios(QString()));
    // A plain file in the middle of the path blocks the creation of anything below it, and this
    // must come back as false.
    QFile blocker(scratch_.filePath(QStringLiteral("file")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    EXPECT_FALSE(CriaCaminhoDiretorios(scratch_.filePath(QStringLiteral("file/sub"))));
}

TEST_F(PastasTest, LocalizaComponenteIgnoresCase)
{
    QObject owner;
    // Both names match when case is ignored; the child created first must be the one returned.
    auto *first = new QObject(&owner);
    first->setObjectName(QStringLiteral("dmGeral"));
    auto *second = new QObject(&owner);
    second->setObjectName(QStringLiteral("DMGERAL"));
    EXPECT_EQ(LocalizaComponente(&owner, QStringLiteral("DmGeral")), first);
    EXPECT_EQ(LocalizaComponente(&owner, QStringLiteral("outro")), nullptr);

    // A top-level window is not a QObject child of the application, so passing qApp has to reach
    // the open windows by another way than the child list.
    QWidget window;
    window.setObjectName(QStringLiteral("frmMenu"));
    EXPECT_EQ(LocalizaComponente(qApp, QStringLiteral("FRMMENU")), &window);
}

TEST_F(PastasTest, PreparaDiretorioPrivadoBDERemovesOnlyStaleEngineFiles)
{
    // The private folder sits below the temporary one, in a subfolder named after the program
    // without its extension.
    const QString folder = PastaTemporaria() + QStringLiteral("Paradox/")
                           + ChangeFileExtension(ProgramFileName(), QString()) + QLatin1Char('/');
    ASSERT_TRUE(QDir().mkpath(folder));
    const QStringList stale = {QStringLiteral("PARADOX.LCK"), QStringLiteral("PDOXUSRS.LCK"),
                               QStringLiteral("SQL123.LOG"), QStringLiteral("BDES1.TMP"),
                               QStringLiteral("DEL1.MB"), QStringLiteral("DEL22.DB")};
    // Near misses: a .DB file without the name of a stale one, and a name that begins with SQL but
    // has another extension.
    const QStringList kept = {QStringLiteral("DADOS.DB"), QStringLiteral("SQL.TXT")};
    for (const QString &name : stale + kept) {
        // Opening for writing is enough to create an empty file, and it is closed at the end of
        // each pass, before the cleaning starts.
        QFile f(folder + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    EXPECT_TRUE(PreparaDiretorioPrivadoBDE());
    QStringList left = QDir(folder).entryList(QDir::Files, QDir::Name);
    EXPECT_EQ(left, QStringList({QStringLiteral("DADOS.DB"), QStringLiteral("SQL.TXT")}));

    QDir(folder).removeRecursively();
    EXPECT_TRUE(PreparaDiretorioPrivadoBDE());   // created again when missing
    EXPECT_TRUE(QFileInfo(folder).isDir());
}

TEST_F(PastasTest, GravaLogAppendsThreeLinesInTheDatedFolder)
{
    const QDate today = QDate::currentDate();
    const QString folder = scratch_.filePath(QStringLiteral("dados/Logs/")) + today.toString(QStringLiteral("yyyy/MM/dd/"));
    const QString file = folder + ChangeFileExtension(ProgramFileName(), QStringLiteral(".log"));

    // With the flag off the call must not even create the Logs folder, hence the check on the
    // folder and not on the file.
    GravaLog(QStringLiteral("nada"), false);
    EXPECT_FALSE(QFileInfo::exists(scratch_.filePath(QStringLiteral("dados/Logs"))));

    GravaLog(QStringLiteral("Requisição {\"a\":1}"), true);
    GravaLog(QStringLiteral("Resposta"), true);
    const QStringList lines = readAll(file).split(QLatin1Char('\n'));
    // Each entry writes an empty line, the time stamp and the text. Two entries make six line
    // breaks, and splitting on them gives seven pieces, the last one empty.
    ASSERT_EQ(lines.size(), 7) << readAll(file).toStdString();
    const QRegularExpression stamp(QStringLiteral("^\\d\\d/\\d\\d/\\d{4} \\d\\d:\\d\\d:\\d\\d$"));
    EXPECT_EQ(lines[0], QString());
    EXPECT_TRUE(stamp.match(lines[1]).hasMatch()) << lines[1].toStdString();
    EXPECT_TRUE(lines[1].startsWith(today.toString(QStringLiteral("dd/MM/yyyy"))));
    EXPECT_EQ(lines[2], QStringLiteral("Requisição {\"a\":1}"));
    EXPECT_EQ(lines[3], QString());
    EXPECT_TRUE(stamp.match(lines[4]).hasMatch());
    EXPECT_EQ(lines[5], QStringLiteral("Resposta"));
    EXPECT_EQ(lines[6], QString());   // the file ends with a line break

    // The name given goes between Logs and the date folders, and the result ends in a separator
    // ready for a file name.
    EXPECT_EQ(PastaLogDatada(QStringLiteral("Middleware"), QDate(2024, 5, 1)),
              scratch_.filePath(QStringLiteral("dados/Logs/Middleware/2024/05/01/")));
}

TEST_F(PastasTest, GravaLogIgnoresAnUnwritableFolder)
{
    // The data folder is a file: no folder can be made below it.
    const QString blocker = scratch_.filePath(QStringLiteral("bloqueio"));
    QFile f(blocker);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    SetUserDataFolder(blocker);
    // A log that cannot be written must not interrupt the caller, so the failure stays inside
    // GravaLog.
    EXPECT_NO_THROW(GravaLog(QStringLiteral("texto"), true));
    // The size still being zero shows that the text was not written into the blocking file
    // instead.
    EXPECT_EQ(QFileInfo(blocker).size(), 0);
}

TEST(Release, TextsOfReleaseAndBuild)
{
    // These values are fixed in the test, so they have to be changed together with the release and
    // build numbers. Passing true drops the "r" prefix.
    EXPECT_EQ(NumeroRelease(), 3);
    EXPECT_EQ(TextoRelease(), QStringLiteral("r3"));
    EXPECT_EQ(TextoRelease(true), QStringLiteral("3"));
    EXPECT_EQ(TextoBuild(), QStringLiteral("build 245"));
}

} // namespace
