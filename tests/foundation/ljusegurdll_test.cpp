/*
 * Checks how table rows are signed. A connection number and the pass phrase of a key type give a
 * hash that proves the caller; AssinaTab checks it, then turns table name, text and partner number
 * into 32 hex digits. AssinaTab reports a failure as text starting with "ERRO" in the place of the
 * signature, so whole strings are compared. Pass phrases and the connection number are state
 * shared by these functions, which the fixture saves, replaces or restores around each test.
 * Reference values computed outside the program pin the format.
 */
#include "foundation/ljusegur.h"
#include "foundation/ljusegurdll.h"
#include "foundation/ljucrmd5.h"

#include <QDate>
#include <QDateTime>
#include <QRegularExpression>
#include <QSettings>
#include <QString>
#include <QTemporaryDir>
#include <QTime>
#include <gtest/gtest.h>

namespace {
// Test pass phrases: 64 characters each, one per key type.
SigningPassPhrases testPassPhrases()
{
    SigningPassPhrases p;
    // With a one-digit number the prefix has 17 characters, and 47 fill characters bring it to 64.
    // The number makes the phrases differ, so a hash of one type cannot pass for another.
    for (int i = 0; i < SigningPassPhrases::kKeyTypes; ++i)
        p.phrases[std::size_t(i)] =
            QStringLiteral("chave-de-teste-%1-").arg(i) + QString(47, QLatin1Char('x'));
    return p;
}

class Signing : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Both values are saved before the test phrases go in; otherwise TearDown would restore
        // the test phrases.
        saved_ = CurrentSigningPassPhrases();
        savedId_ = CurrentConnectionId();
        SetSigningPassPhrases(testPassPhrases());
    }
    void TearDown() override
    {
        SetSigningPassPhrases(saved_);
        SetCurrentConnectionId(savedId_);
    }
    // The hash a caller of the given key type must present: the MD5 of the number's decimal text
    // followed by that type's pass phrase.
    static QString hashFor(int id, int keyType) { return AssinaturaMD5(keyType, QString::number(id)); }

    SigningPassPhrases saved_;
    QString savedId_;
};

// The path has to be non-empty for AssinaTab to accept it; the tests create no file there and
// still get signatures.
const QString kKeyPath = QStringLiteral("/opt/lojara/chvasn1.prv");
} // namespace

TEST_F(Signing, ConnectionHashAndSignatureMatchTheReferenceValues)
{
    EXPECT_EQ(VersaoAssinatura(), QLatin1String("7.00"));
    // MD5 of "123" followed by the type-0 pass phrase (computed outside the program).
    EXPECT_EQ(HashConexao(123), QLatin1String("7B12A2CB60C0F4621CA8CBDA0E79EE80"));
    // The connection hash is the key type 0 case of the general hash.
    EXPECT_EQ(hashFor(123, 0), HashConexao(123));
    EXPECT_NE(hashFor(123, 1), HashConexao(123));

    // First AES-128-ECB block of MD5Hex("TT_UID" + text + "0") under MD5(pass phrase 0), as
    // computed by the openssl command line.
    const QString signature =
        AssinaTab(QStringLiteral("TT_UID"), QStringLiteral("TEXTO DA LINHA"), 123, HashConexao(123), kKeyPath, 0);
    EXPECT_EQ(signature, QLatin1String("7F7B085B56D39325AAB5FE740862D74E"));
    // Deterministic: no salt, no time.
    EXPECT_EQ(AssinaTab(QStringLiteral("TT_UID"), QStringLiteral("TEXTO DA LINHA"), 123, HashConexao(123), kKeyPath, 0),
              signature);
    // Another id (with its own hash) signs the same text the same way.
    EXPECT_EQ(AssinaTab(QStringLiteral("TT_UID"), QStringLiteral("TEXTO DA LINHA"), 77, HashConexao(77), kKeyPath, 0),
              signature);
    // One letter in another case changes the signature, so the text is signed exactly as given.
    EXPECT_NE(AssinaTab(QStringLiteral("TT_UID"), QStringLiteral("TEXTO DA LINHa"), 123, HashConexao(123), kKeyPath, 0),
              signature);

    // Other pass phrases give other signatures.
    SigningPassPhrases other = testPassPhrases();
    // Phrase 0 feeds both the connection hash and the cipher key. HashConexao is called again
    // below, so the caller check still passes and the new key changes the signature.
    other.phrases[0] = QString(64, QLatin1Char('z'));
    SetSigningPassPhrases(other);
    EXPECT_NE(AssinaTab(QStringLiteral("TT_UID"), QStringLiteral("TEXTO DA LINHA"), 123, HashConexao(123), kKeyPath, 0),
              signature);
}

TEST_F(Signing, CriptografaTextoPadsTheLastBlockWithZeros)
{
    // "abc" and 13 zero bytes, enciphered by the openssl command line.
    EXPECT_EQ(CriptografaTexto(QStringLiteral("abc")), QLatin1String("AA57454F75090C89A9778D26607FC41E"));
    // Empty text gives empty output, not a block of zeros.
    EXPECT_EQ(CriptografaTexto(QString()), QString());
    // Sixteen characters fill one block exactly, giving 16 bytes or 32 hex digits; a seventeenth
    // starts a second block and gives 64.
    EXPECT_EQ(CriptografaTexto(QString(16, QLatin1Char('A'))).size(), 32);   // no extra block
    EXPECT_EQ(CriptografaTexto(QString(17, QLatin1Char('A'))).size(), 64);
    // The signature is the first block of the cipher of the MD5 text.
    const QString md5 = MD5Hex(QStringLiteral("TT_UIDTEXTO DA LINHA0"));
    // The MD5 text has 32 characters, which make two blocks, and ECB enciphers each on its own.
    // The first 32 digits therefore depend on the first 16 characters alone, as the next check
    // shows by replacing the rest.
    EXPECT_EQ(CriptografaTexto(md5).left(32), QLatin1String("7F7B085B56D39325AAB5FE740862D74E"));
    EXPECT_EQ(CriptografaTexto(md5.left(16) + QString(16, QLatin1Char('0'))).left(32),
              QLatin1String("7F7B085B56D39325AAB5FE740862D74E"));
}

TEST_F(Signing, AssinaTabChecksItsParametersWithTheExactTexts)
{
    // Valid for id 5 with partner 0. The comparison is case-sensitive, so the lower-case form is
    // refused below.
    const QString ok = HashConexao(5);
    // The fields follow the parameter order of AssinaTab.
    struct Case { QString tab; QString text; int id; QString hash; QString key; int codemp; QString expected; };
    // Several cases break more than one rule to fix which message wins. TT_XYZ with partner 9
    // reports the table, and the TT_VEN cases report text, id, hash and key path in that order.
    // The TT_PRO case carries a valid hash of type 3, so its refusal comes from the table. The
    // last case shows that pCodemp selects the key type: a type 0 hash does not serve partner 3.
    const Case cases[] = {
        {QStringLiteral("tt_uid"), QStringLiteral("X"), 5, ok, kKeyPath, 0,
         QStringLiteral("ERRO [Assinatura da tt_uid]: Parâmetro [pTab] inválido: \"tt_uid\".")},
        {QStringLiteral("TT_XYZ"), QStringLiteral("X"), 5, ok, kKeyPath, 9,
         QStringLiteral("ERRO [Assinatura da TT_XYZ]: Parâmetro [pTab] inválido: \"TT_XYZ\".")},
        {QString(), QStringLiteral("X"), 5, ok, kKeyPath, 0,
         QStringLiteral("ERRO [Assinatura da ]: Parâmetro [pTab] inválido: \"\".")},
        {QStringLiteral("TT_PRO"), QStringLiteral("X"), 5, hashFor(5, 3), kKeyPath, 3,
         QStringLiteral("ERRO [Assinatura da TT_PRO]: Parceiro sem permissão para assinar a tabela [TT_PRO].")},
        {QStringLiteral("TT_ORC"), QStringLiteral("X"), 5, ok, kKeyPath, 9,
         QStringLiteral("ERRO [Assinatura da TT_ORC]: Parâmetro [pCodemp] inválido: \"9\".")},
        {QStringLiteral("TT_ORC"), QStringLiteral("X"), 5, ok, kKeyPath, -1,
         QStringLiteral("ERRO [Assinatura da TT_ORC]: Parâmetro [pCodemp] inválido: \"-1\".")},
        {QStringLiteral("TT_VEN"), QString(), 0, QString(), QString(), 0,
         QStringLiteral("ERRO [Assinatura da TT_VEN]: Parâmetro [pTexto] não informado.")},
        {QStringLiteral("TT_VEN"), QStringLiteral("X"), 0, QString(), QString(), 0,
         QStringLiteral("ERRO [Assinatura da TT_VEN]: Parâmetro [pID] não informado.")},
        {QStringLiteral("TT_VEN"), QStringLiteral("X"), 5, QString(), QString(), 0,
         QStringLiteral("ERRO [Assinatura da TT_VEN]: Parâmetro [pHashConexao] não informado.")},
        {QStringLiteral("TT_VEN"), QStringLiteral("X"), 5, ok, QString(), 0,
         QStringLiteral("ERRO [Assinatura da TT_VEN]: Parâmetro [pCaminhoChavePrivada] não informado.")},
        // The connection hash of another key type or another id does not prove the caller.
        {QStringLiteral("TT_VEN"), QStringLiteral("X"), 5, hashFor(5, 1), kKeyPath, 0,
         QStringLiteral("ERRO Hash de Conexão não Confere!")},
        {QStringLiteral("TT_VEN"), QStringLiteral("X"), 5, HashConexao(6), kKeyPath, 0,
         QStringLiteral("ERRO Hash de Conexão não Confere!")},
        {QStringLiteral("TT_VEN"), QStringLiteral("X"), 5, ok.toLower(), kKeyPath, 0,
         QStringLiteral("ERRO Hash de Conexão não Confere!")},
        {QStringLiteral("TT_ORC"), QStringLiteral("X"), 5, ok, kKeyPath, 3,
         QStringLiteral("ERRO Hash de Conexão não Confere!")},
    };
    for (const Case &c : cases)
        EXPECT_EQ(AssinaTab(c.tab, c.text, c.id, c.hash, c.key, c.codemp), c.expected)
            << c.tab.toStdString() << " " << c.codemp;
}

TEST_F(Signing, PartnersSignOnlyTheirTables)
{
    // Error texts never match this pattern, so a match tells a signature from a failure.
    static const QRegularExpression hex32(QStringLiteral("^[0-9A-F]{32}$"));
    for (const QString &tab : SignableTables()) {
        // The tables a partner may sign; the others must be refused even with a valid hash.
        const bool allowed = tab == QLatin1String("TT_ORC") || tab == QLatin1String("TT_IOR")
                             || tab == QLatin1String("TT_UID");
        const QString own = AssinaTab(tab, QStringLiteral("X"), 9, HashConexao(9), kKeyPath, 0);
        EXPECT_TRUE(hex32.match(own).hasMatch()) << own.toStdString();
        // The hash is right for key type 3, so a refusal can come only from the table.
        const QString partner = AssinaTab(tab, QStringLiteral("X"), 9, hashFor(9, 3), kKeyPath, 3);
        EXPECT_EQ(hex32.match(partner).hasMatch(), allowed) << partner.toStdString();
        // The partner number is part of the signed text.
        if (allowed) {
            // Table, text and id are equal in both calls, so the difference comes from the final 0
            // or 3 of the signed text.
            EXPECT_NE(partner, own) << tab.toStdString();
        }
    }
    // Pins the list's size, since the loop above would pass without checking anything on an empty
    // list. A new table changes this count and needs a decision on partner access.
    EXPECT_EQ(SignableTables().size(), 27);
}

TEST_F(Signing, MissingPassPhraseIsReportedNotSigned)
{
    SigningPassPhrases none = testPassPhrases();
    // The phrases of the other types stay in place, so type 3 can still build its hash.
    none.phrases[0].clear();
    SetSigningPassPhrases(none);
    EXPECT_EQ(AssinaturaTexto(5, QStringLiteral("X"), QStringLiteral("Y"), kKeyPath, 0),
              QStringLiteral("ERRO Chave de assinatura do tipo 0 não configurada."));
    // Type 3 proves the caller, but the cipher needs pass phrase 0: the failure must not come
    // back as a signature made of the error text.
    EXPECT_EQ(AssinaTab(QStringLiteral("TT_ORC"), QStringLiteral("X"), 5, hashFor(5, 3), kKeyPath, 3),
              QStringLiteral("ERRO Chave de assinatura do tipo 0 não configurada."));
    // Here the message comes back without the "ERRO" prefix, so a caller that looks for the prefix
    // must add the check itself.
    EXPECT_EQ(CriptografaTexto(QStringLiteral("abc")),
              QStringLiteral("Chave de assinatura do tipo 0 não configurada."));
    // Key type 9 is out of range, and AssinaturaMD5 throws where the functions above return text.
    EXPECT_THROW(AssinaturaMD5(9, QStringLiteral("X")), ESigningError);
}

TEST_F(Signing, AccessRowTextAndItsSignature)
{
    // Single-digit day, month and time parts show the zero padding: 05/03/2024 07:08:09.
    const QDateTime when(QDate(2024, 3, 5), QTime(7, 8, 9));
    // The parts are joined without separators, and texts are trimmed and put in upper case,
    // including ã. Thus "caixa01", 56 and "5.6-r3" run together as CAIXA01565.6-R3.
    EXPECT_EQ(AccessRowText(42, QStringLiteral(" joão "), QStringLiteral(" caixa01 "), when, 56,
                            QStringLiteral(" 5.6-r3 "), QStringLiteral(" lojara "), 31337),
              QStringLiteral("42JOÃO05/03/2024 07:08:09CAIXA01565.6-R3LOJARA31337"));
    // An invalid date adds nothing: 42, U, M, 1, V, S and 2 give 42UM1VS2.
    EXPECT_EQ(AccessRowText(42, QStringLiteral("u"), QStringLiteral("m"), QDateTime(), 1,
                            QStringLiteral("v"), QStringLiteral("s"), 2),
              QStringLiteral("42UM1VS2"));

    // An empty connection number counts as id 0, which AssinaTab reports as not given.
    SetCurrentConnectionId(QString());
    EXPECT_EQ(AssinaRegistroAcesso(42, QStringLiteral("u"), QStringLiteral("m"), when, 1,
                                   QStringLiteral("v"), QStringLiteral("s"), 2),
              QStringLiteral("ERRO [Assinatura da TT_UID]: Parâmetro [pID] não informado."));

    const int id = Conecta(0);
    EXPECT_GE(id, 1);
    EXPECT_LE(id, 999999998);
    // The test stores the number from Conecta itself, as text, because AssinaRegistroAcesso takes
    // the id from this shared value.
    SetCurrentConnectionId(QString::number(id));
    const QString signature = AssinaRegistroAcesso(42, QStringLiteral("u"), QStringLiteral("m"), when, 1,
                                                   QStringLiteral("v"), QStringLiteral("s"), 2);
    // An access row is signed as table TT_UID with partner 0, using the hash of the current
    // connection.
    EXPECT_EQ(signature, AssinaTab(QStringLiteral("TT_UID"),
                                   AccessRowText(42, QStringLiteral("u"), QStringLiteral("m"), when, 1,
                                                 QStringLiteral("v"), QStringLiteral("s"), 2),
                                   id, HashConexao(id), kKeyPath, 0));
    // Rules out that both sides above are the same error text.
    EXPECT_EQ(signature.size(), 32);
    EXPECT_TRUE(PrivateKeyPath().endsWith(QLatin1String("/chvasn1.prv")));
    EXPECT_TRUE(PublicKeyPath().endsWith(QLatin1String("/chvasn1.pub")));
    // Folder and file name are joined with a single slash.
    EXPECT_FALSE(PrivateKeyPath().contains(QLatin1String("//")));
}

TEST_F(Signing, PassPhrasesAreReadFromTheSettings)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("seguranca.ini"));
    {
        // The inner scope destroys this object, which writes its pending values to the file before
        // the file is read again.
        QSettings settings(file, QSettings::IniFormat);
        settings.setValue(QStringLiteral("Assinatura/Chave0"), QStringLiteral("frase zero"));
        settings.setValue(QStringLiteral("Assinatura/Chave8"), QStringLiteral("frase oito"));
    }
    QSettings settings(file, QSettings::IniFormat);
    const SigningPassPhrases read = ReadSigningPassPhrases(settings);
    EXPECT_EQ(read.phrases[0], QLatin1String("frase zero"));
    EXPECT_EQ(read.phrases[8], QLatin1String("frase oito"));
    // A missing key is read as an empty phrase, without an error; the failure comes when that type
    // is used.
    EXPECT_TRUE(read.phrases[1].isEmpty());
    SetSigningPassPhrases(read);
    // The number comes first and the phrase follows directly: "1" and "frase zero" give "1frase
    // zero".
    EXPECT_EQ(HashConexao(1), MD5Hex(QStringLiteral("1frase zero")));
}
