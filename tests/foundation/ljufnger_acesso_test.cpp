// The access row of a connection: signed, written on the right connection, closing the rows
// of sessions that are gone, and refusing an outdated signing code.
#include "foundation/ljufnger_acesso.h"
#include "foundation/ljufnger_dialeto.h"
#include "foundation/ljufnger_mensagem.h"
#include "foundation/ljusegur.h"
#include "foundation/ljusegurdll.h"
#include "platform/data/connection.h"
#include "platform/data/query.h"
#include "platform/folders.h"
#include "support/answerer_script.h"
#include "support/testdb.h"

#include <QDateTime>
#include <QFile>
#include <QIODevice>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// A signing code that records what it was asked and signs with a readable text.
struct FakeSigning {
    // Meets the 7,00 that SetUp stores in the database. The installed function reads this field at
    // call time, so a test can change it without installing again.
    QString version = QStringLiteral("7.00");
    QString connectionId;
    QString failure;          // returned instead of a signature when set
    // Checked before failure, so it wins when both are set.
    bool raise = false;
    // These and the fields below are filled only by a successful signing; after a failure they
    // keep their earlier values.
    int coduid = 0, verbas = 0, sessionId = 0;
    QDateTime datope;
    QString rowText;

    // The functions hold a pointer to this object, so it must outlive their installation. The
    // fixture's TearDown installs the library's signing before the signer is destroyed.
    AccessSigning install()
    {
        AccessSigning s;
        s.versao = [this] { return version; };
        // The connection id grows with codemp, so the "4242" expected by the first test also shows
        // that 0 was passed.
        s.conecta = [](int codemp) { return 4242 + codemp; };
        s.defineConexaoAtual = [this](const QString &id) { connectionId = id; };
        s.assinaRegistroAcesso = [this](int c, const QString &u, const QString &m, const QDateTime &d, int vb,
                                        const QString &vs, const QString &ns, int sid) {
            if (raise)
                throw Exception(QStringLiteral("chave ausente"));
            if (!failure.isEmpty())
                return failure;
            coduid = c;
            verbas = vb;
            sessionId = sid;
            datope = d;
            // Joined in signing order, so swapped text arguments show up as a different string.
            rowText = QStringList{u, m, vs, ns}.join(QLatin1Char('|'));
            return QStringLiteral("A1B2C3D4E5F60718293A4B5C6D7E8F90");
        };
        SetAccessSigning(s);
        return s;
    }
};

} // namespace

// One database serves the whole suite, while the tables, signer and scratch folder are reset
// around each test. SetUp must run before any registration, since it installs the fake signer and
// the version and budget values that the expectations rely on.
class AcessoTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { suite = new DatabaseSuite(QStringLiteral("acesso")); }
    static void TearDownTestSuite() { delete suite; suite = nullptr; }
    void SetUp() override
    {
        DefineTipoBanco(1);
        // A fatal failure here keeps the test body from running without a folder.
        ASSERT_TRUE(scratch.isValid());
        SetUserTemporaryFolder(scratch.path());
        signer.install();
        // Removes rows and the ASSINS switch left by an earlier test and puts back the required
        // version, which the version tests overwrite. The 210 reappears in the expected rows.
        suite->Exec(QStringLiteral("DELETE FROM tt_uid; DELETE FROM tt_fun WHERE nomfun = 'ASSINS';"
                                   "UPDATE tt_idf SET verseg = '7,00', verbas = 210"));
    }
    void TearDown() override
    {
        // Replaces functions that point into this fixture's signer, which is about to be
        // destroyed.
        SetAccessSigning(LibraryAccessSigning());
        SetUserTemporaryFolder(QString());
        DefineTipoBanco(0);
    }

    // Without arguments the row gets the session id of the general connection. With a connection
    // and true, the statements run on that connection and the row carries its session id.
    void registra(Connection *uni = nullptr, bool onUni = false)
    {
        RegistraAcesso(QStringLiteral("maria"), QStringLiteral("CAIXA-01"), QStringLiteral("5.6-R3"),
                       QStringLiteral("LojaraDelivery"), uni, 5, onUni, QStringLiteral("T"), nullptr);
    }
    // Flattens each row into ten fields separated by bars, in key order. Null signatures become
    // "-", while other null columns come out empty, as in "1||||||-1|-|-|T".
    static QStringList rows()
    {
        // Reads through the session connection, whereas the default registration writes through
        // the general one, so the row has to be visible across sessions.
        Query q(&suite->Db());
        q.SQL() << QStringLiteral("SELECT concat(coduid,'|',useros,'|',nommaq,'|',verbas,'|',versis,'|',nomsis,'|',"
                                  "session_id,'|',coalesce(assina,'-'),'|',coalesce(assins,'-'),'|',termin) AS r"
                                  " FROM tt_uid ORDER BY coduid");
        q.Open();
        QStringList out;
        for (; !q.Eof(); q.Next())
            out << q.FieldByName(QStringLiteral("r")).AsString();
        return out;
    }
    QString log() const
    {
        // An unreadable log yields an empty string, so a check for a message in it fails instead
        // of passing unnoticed.
        QFile f(ArquivoLogErro());
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }

    static DatabaseSuite *suite;
    QTemporaryDir scratch;
    FakeSigning signer;
    // Gathers the messages shown to the user, which lets a test assert that there were none.
    ScriptedAnswerer answerer;
};
DatabaseSuite *AcessoTest::suite = nullptr;

TEST_F(AcessoTest, WritesTheSignedRowWithNineOrTenColumns)
{
    // Read before registering, to compare with the session id in the row and in the signed values.
    const int pid = suite->Geral().BackendPid();
    registra();
    // The key is taken from the stored row because its starting number is not fixed here; the
    // second key is then checked relative to it.
    const QString key = rows().value(0).section(QLatin1Char('|'), 0, 0);
    EXPECT_EQ(rows(), QStringList({key + QStringLiteral("|maria|CAIXA-01|210|5.6-R3|LojaraDelivery|%1|"
                                                         "A1B2C3D4E5F60718293A4B5C6D7E8F90|-|F").arg(pid)}));
    // The signature was made over the row's own values, under a fresh connection id.
    EXPECT_EQ(signer.connectionId, QStringLiteral("4242"));
    // The signer saw the key that was stored, so the key must exist before signing takes place.
    EXPECT_EQ(signer.coduid, key.toInt());
    EXPECT_EQ(signer.sessionId, pid);
    EXPECT_EQ(signer.verbas, 210);
    EXPECT_EQ(signer.rowText, QStringLiteral("maria|CAIXA-01|5.6-R3|LojaraDelivery"));
    Query q(&suite->Db());
    q.SQL() << QStringLiteral("SELECT datope FROM tt_uid");
    q.Open();
    // The stored timestamp must equal the signed one exactly. If the database rounded it, the
    // signature could not be recomputed from the row.
    EXPECT_EQ(q.FieldByName(QStringLiteral("datope")).AsDateTime(), signer.datope);

    // With the feature switched on the ASSINS column is written too; keys keep coming from
    // ProximoCodigo.
    suite->Exec(QStringLiteral("INSERT INTO tt_fun VALUES ('ASSINS')"));
    registra();
    ASSERT_EQ(rows().size(), 2);
    EXPECT_EQ(rows().at(1).section(QLatin1Char('|'), 0, 0).toInt(), key.toInt() + 1);
    // Field 8, counting from 0, is the ASSINS column; it held "-" while the switch was absent.
    EXPECT_EQ(rows().at(1).section(QLatin1Char('|'), 8, 8), QStringLiteral("T"));
}

TEST_F(AcessoTest, ClosesTheRowsOfSessionsThatAreGone)
{
    // The session connection stays open for the whole test, so its id stands for a live session.
    const int livePid = suite->Db().BackendPid();
    // Negative ids cannot belong to a running server process, so -7 and -8 are certain to be gone.
    // The row already marked T must simply stay so.
    suite->Exec(QStringLiteral("INSERT INTO tt_uid (coduid, useros, session_id, termin) VALUES"
                               " (9001, 'morta', -7, 'F'), (9002, 'viva', %1, 'F'), (9003, 'antiga', -8, 'T')")
                    .arg(livePid));
    // The statements run on the session connection here: its row carries its own session id.
    registra(&suite->Db(), true);
    // Reads through the other connection this time, because the registration ran on the session
    // connection.
    Query q(&suite->Geral());
    q.SQL() << QStringLiteral("SELECT useros, termin, session_id FROM tt_uid ORDER BY coduid DESC");
    q.Open();
    QStringList got;
    for (; !q.Eof(); q.Next())
        got << q.FieldByName(QStringLiteral("useros")).AsString() + QLatin1Char('=')
                   + q.FieldByName(QStringLiteral("termin")).AsString();
    // Descending keys put the three prepared rows first; the new key is below 9001, so maria comes
    // last. Only morta changed.
    EXPECT_EQ(got, QStringList({"antiga=T", "viva=F", "morta=T", "maria=F"}));
    q.Last();
    EXPECT_EQ(q.FieldByName(QStringLiteral("session_id")).AsInteger(), livePid);

    // A later registration from another session leaves the open rows of live sessions open.
    registra();
    Query open(&suite->Geral());
    open.SQL() << QStringLiteral("SELECT COUNT(*) AS n FROM tt_uid WHERE termin = 'F'");
    open.Open();
    // Three open rows remain: viva and the first maria, both on the session connection, and the
    // row just added.
    EXPECT_EQ(open.FieldByName(QStringLiteral("n")).AsInteger(), 3);
}

TEST_F(AcessoTest, TheRowOfAClosedConnectionIsClosedByTheNextRegistration)
{
    // Kept outside the block below, since the id is needed after the connection has ended.
    int deadPid = 0;
    {
        // The block's end destroys this connection and so ends its server session.
        Connection other(QStringLiteral("AcessoEncerrada"));
        other.Open(testdb::params(suite->Name()));
        deadPid = other.BackendPid();
        registra(&other, true);
    }   // the connection ends here
    // Wait, on the server, until its session is gone from the server's list.
    bool gone = false;
    // The server may drop the session a little after the client disconnects. The count limits the
    // wait, and each pass costs a round trip to the server.
    for (int i = 0; i < 1000000 && !gone; ++i) {
        Query q(&suite->Db());
        q.SQL() << QStringLiteral("SELECT COUNT(*) AS n FROM tv_pg_stat_activity WHERE procpid = :P");
        q.ParamByName(QStringLiteral("P")).SetAsInteger(deadPid);
        q.Open();
        gone = q.FieldByName(QStringLiteral("n")).AsInteger() == 0;
    }
    // Without this the next registration could still find the session alive and leave its row
    // open, which would look like a different error.
    ASSERT_TRUE(gone);

    registra();
    Query q(&suite->Db());
    q.SQL() << QStringLiteral("SELECT session_id, termin FROM tt_uid ORDER BY coduid");
    q.Open();
    // Rows come in key order: first that of the ended session, now closed, then the new one, still
    // open.
    ASSERT_EQ(q.RecordCount(), 2);
    EXPECT_EQ(q.FieldByName(QStringLiteral("session_id")).AsInteger(), deadPid);
    EXPECT_EQ(q.FieldByName(QStringLiteral("termin")).AsString(), QStringLiteral("T"));
    q.Next();
    EXPECT_EQ(q.FieldByName(QStringLiteral("termin")).AsString(), QStringLiteral("F"));
}

TEST_F(AcessoTest, RefusesAnOutdatedOrUnknownSigningVersion)
{
    // verseg is the version the database requires, with null for an SQL null; library is what the
    // signer reports.
    struct Case { const char *verseg; const char *library; const char *message; };
    // Null and empty requirements count as not configured. An empty or 2.3 library asks for an
    // update, whereas 7.00 against 7,5 is reported as below the minimum. Messages repeat the
    // requirement as stored, so 7.50 is not normalised.
    const Case cases[] = {
        {nullptr, "7.00", "A versão da LJSEGUR.dll não foi configurada no banco de dados."},
        {"", "7.00", "A versão da LJSEGUR.dll não foi configurada no banco de dados."},
        {"7,00", "", "É necessário atualizar a versão da LJSEGUR.dll para: 7,00!"},
        {"7,00", "2.3", "É necessário atualizar a versão da LJSEGUR.dll para: 7,00!"},
        {"7,5", "7.00", "A LJSEGUR.dll está com uma versão inferior a mínima exigida pelo sistema(7,5)."},
        {"7.50", "7.00", "A LJSEGUR.dll está com uma versão inferior a mínima exigida pelo sistema(7.50)."},
        {"sete", "7.00", "Except ao Converte versão para numerico."},
        {"7,00", "7.x", "Except ao Converte versão para numerico."},
    };
    for (const Case &c : cases) {
        // Starts each case with one open row of a session that cannot exist, so the closing step
        // can be seen apart from the insertion.
        suite->Exec(QStringLiteral("DELETE FROM tt_uid; INSERT INTO tt_uid (coduid, session_id, termin) VALUES (1, -1, 'F')"));
        Query set(&suite->Geral());
        // The cast gives the parameter a type even when it is sent as null.
        set.SQL() << QStringLiteral("UPDATE tt_idf SET verseg = CAST(:V AS VARCHAR)");
        if (c.verseg)
            set.ParamByName(QStringLiteral("V")).SetAsString(QString::fromUtf8(c.verseg));
        else
            set.ParamByName(QStringLiteral("V")).Clear();
        set.ExecSQL();
        signer.version = QString::fromUtf8(c.library);
        const QString expected = QString::fromUtf8(c.message);
        try {
            registra();
            ADD_FAILURE() << "accepted " << (c.verseg ? c.verseg : "null") << " with " << c.library;
        } catch (const EDLLError &e) {
            EXPECT_EQ(e.Message(), expected);
        }
        // Logged; nothing inserted, but the dead session's row was already closed.
        EXPECT_TRUE(log().contains(QStringLiteral("-RegistraAcesso:-\n") + expected + QLatin1Char('\n'))) << qPrintable(expected);
        // The T shows that dead sessions are closed before the version is checked, and that the
        // refusal does not undo it.
        EXPECT_EQ(rows(), QStringList({"1||||||-1|-|-|T"})) << qPrintable(expected);
    }
    // Refusals reach the caller as exceptions and the log; no message was shown in any of the
    // cases.
    EXPECT_TRUE(answerer.Shown().isEmpty());
}

TEST_F(AcessoTest, AcceptsTheRequiredVersionWrittenWithEitherSeparator)
{
    // The library stays at 7.00, so equal and lower requirements pass, and blanks around the
    // number are ignored.
    for (const char *verseg : {"7,00", "7.00", "6,9", " 2.4 "}) {
        suite->Exec(QStringLiteral("UPDATE tt_idf SET verseg = '%1'").arg(QString::fromLatin1(verseg)));
        EXPECT_NO_THROW(registra()) << verseg;
    }
    // Each registration adds a row; later ones do not replace those before.
    EXPECT_EQ(rows().size(), 4);
}

TEST_F(AcessoTest, ASigningFailureIsNeverStoredAsASignature)
{
    const QString prefix = QStringLiteral("Erro ao gerar assinatura do registro de acesso [TT_UID]: ");
    // The signer returns this text where a signature belongs; the leading "ERRO " is what marks it
    // as an error. The expected message has that word removed and the rest kept after the prefix.
    signer.failure = QStringLiteral("ERRO [Assinatura da TT_UID]: Hash de conexão inválido");
    try {
        registra();
        ADD_FAILURE() << "an error text was taken for a signature";
    } catch (const EDLLError &) {
        // A signing failure must surface as a plain Exception, not as the EDLLError used for
        // version refusals.
        ADD_FAILURE() << "not a version failure";
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(), prefix + QStringLiteral("[Assinatura da TT_UID]: Hash de conexão inválido"));
    }
    signer.failure.clear();
    signer.raise = true;
    try {
        registra();
        ADD_FAILURE() << "a raising signer was ignored";
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(), prefix + QStringLiteral("chave ausente"));
    }
    // Neither the returned error text nor the exception left a row behind.
    EXPECT_TRUE(rows().isEmpty());
    EXPECT_TRUE(log().contains(prefix + QStringLiteral("chave ausente")));

    // No signing code installed at all.
    SetAccessSigning(AccessSigning());
    // With nothing installed, the refusal comes as an EDLLError and again no row is written.
    EXPECT_THROW(registra(), EDLLError);
    EXPECT_TRUE(rows().isEmpty());
}

TEST(VersionNumberTest, EitherDecimalSeparator)
{
    // value has meaning only where ok is true.
    struct Case { const char *text; bool ok; double value; };
    // A comma and a point are equal as decimal separators, but only one may appear: "1,2.3" is
    // refused rather than read with a thousands separator.
    const Case cases[] = {{"7,00", true, 7.0}, {"7.00", true, 7.0}, {"7,5", true, 7.5}, {" 2.4 ", true, 2.4},
                          {"7", true, 7.0},   {"", false, 0},      {"1.2.3", false, 0}, {"1,2.3", false, 0},
                          {"abc", false, 0}};
    for (const Case &c : cases) {
        // A value that no accepted case expects, so a parser that reports success without setting
        // the result is caught.
        double v = -1;
        EXPECT_EQ(ParseVersionNumber(QString::fromLatin1(c.text), v), c.ok) << c.text;
        if (c.ok) {
            EXPECT_DOUBLE_EQ(v, c.value) << c.text;
        }
    }
}

TEST_F(AcessoTest, SignsWithTheRecordSigningLibrary)
{
    // The pass phrases are shared by the whole program, so they are saved here and put back at the
    // end.
    const SigningPassPhrases saved = CurrentSigningPassPhrases();
    SigningPassPhrases phrases;
    // Fills the phrase of every key type, so the test need not know which one signs access rows.
    for (int i = 0; i < SigningPassPhrases::kKeyTypes; ++i)
        phrases.phrases[i] = QStringLiteral("frase de teste %1").arg(i);
    SetSigningPassPhrases(phrases);
    SetAccessSigning(LibraryAccessSigning());
    // Runs with the library's signing, which has just replaced the fake installed by SetUp.
    registra();

    Query q(&suite->Db());
    q.SQL() << QStringLiteral("SELECT * FROM tt_uid");
    q.Open();
    ASSERT_EQ(q.RecordCount(), 1);
    const QString assina = q.FieldByName(QStringLiteral("assina")).AsString();
    EXPECT_EQ(assina.size(), 32);
    EXPECT_FALSE(CurrentConnectionId().isEmpty());
    // The stored signature is the one of the stored values.
    EXPECT_EQ(assina, AssinaRegistroAcesso(q.FieldByName(QStringLiteral("coduid")).AsInteger(),
                                           q.FieldByName(QStringLiteral("useros")).AsString(),
                                           q.FieldByName(QStringLiteral("nommaq")).AsString(),
                                           q.FieldByName(QStringLiteral("datope")).AsDateTime(),
                                           q.FieldByName(QStringLiteral("verbas")).AsInteger(),
                                           q.FieldByName(QStringLiteral("versis")).AsString(),
                                           q.FieldByName(QStringLiteral("nomsis")).AsString(),
                                           q.FieldByName(QStringLiteral("session_id")).AsInteger()));

    // Without the program's pass phrase the library answers with an "ERRO " text: no row.
    SetSigningPassPhrases(SigningPassPhrases());
    // Removes the row signed above, so the final emptiness check concerns only the failed attempt.
    suite->Exec(QStringLiteral("DELETE FROM tt_uid"));
    try {
        registra();
        ADD_FAILURE() << "signed without a pass phrase";
    } catch (const Exception &e) {
        // Only the prefix is compared, because the rest is the library's own wording.
        EXPECT_TRUE(e.Message().startsWith(QStringLiteral("Erro ao gerar assinatura do registro de acesso [TT_UID]: ")))
            << qPrintable(e.Message());
    }
    EXPECT_TRUE(rows().isEmpty());
    SetSigningPassPhrases(saved);
}
