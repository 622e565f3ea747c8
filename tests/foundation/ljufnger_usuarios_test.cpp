// Users, passwords and permissions against the real server: finding users, both password
// digests, the password policy, expiry, password changes in TT_USU and on the server role,
// and permissions on a menu and a toolbar.
#include "foundation/ljucrmd5.h"
#include "foundation/ljufnger_dialeto.h"
#include "foundation/ljufnger_usuarios.h"
#include "foundation/ljusessao.h"
#include "platform/data/connection.h"
#include "platform/data/query.h"
#include "platform/exception.h"
#include "support/testdb.h"

#include <QAction>
#include <QBitArray>
#include <QFile>
#include <QIODevice>
#include <QScopeGuard>
#include <QMenu>
#include <QMenuBar>
#include <QString>
#include <QToolBar>
#include <QToolButton>
#include <QUuid>
#include <gtest/gtest.h>

namespace {
// Exercises user lookup, password digests, password policy, expiry, password changes and menu
// permissions, mostly against a real PostgreSQL server. The first tests need no database; the rest
// share one DatabaseSuite, whose user rows are written anew before each test, so a test may change
// them freely. Stored passwords are seeded as MD5 digests in hexadecimal, and the same digest is
// expected after a change. Where a test must prove that a password stays on the station, a guard
// turns on statement logging and the test reads what the server's log gained during the call.
QString md5(const QString &s) { return DigestParaHex(MD5Texto(s)); }
} // namespace

// The third argument chooses one of two digests of the same password, and both depend on the
// user's key. The pair for key 001 and 2 with "Velha9k", 5364440814 and 6070636086, is also what
// SetUp stores for the user BETO.
TEST(CodificaSenha, LegacyDigests)
{
    // Values computed independently with 60-digit decimal arithmetic.
    EXPECT_EQ(CodificaSenha(QStringLiteral("001"), QStringLiteral("2"), 1, QStringLiteral("Velha9k")), QStringLiteral("5364440814"));
    EXPECT_EQ(CodificaSenha(QStringLiteral("001"), QStringLiteral("2"), 2, QStringLiteral("Velha9k")), QStringLiteral("6070636086"));
    // Blanks around the password do not count: the result equals the digest of the bare "Velha9k"
    // above.
    EXPECT_EQ(CodificaSenha(QStringLiteral("001"), QStringLiteral("2"), 1, QStringLiteral(" Velha9k ")), QStringLiteral("5364440814"));
    // accented passwords are digested as single-byte text
    EXPECT_EQ(CodificaSenha(QStringLiteral("002"), QStringLiteral("15"), 1, QStringLiteral("ção1")), QStringLiteral("6207814079"));
    EXPECT_EQ(CodificaSenha(QStringLiteral("002"), QStringLiteral("15"), 2, QStringLiteral("ção1")), QStringLiteral("3353937116"));

    EXPECT_EQ(CodificaSenha(QStringLiteral("001"), QStringLiteral("2"), 1, QStringLiteral("   ")), QString());
    EXPECT_EQ(CodificaSenha(QStringLiteral(" "), QStringLiteral("2"), 1, QStringLiteral("x")), QString());
    // A blank user code gives an empty digest, not a conversion error, so blanks have to be
    // handled before the code is converted to a number. Only a code with other text in it, such as
    // "A1" below, throws.
    EXPECT_EQ(CodificaSenha(QStringLiteral("001"), QStringLiteral("  "), 1, QStringLiteral("x")), QString());
    EXPECT_THROW(CodificaSenha(QStringLiteral("001"), QStringLiteral("A1"), 1, QStringLiteral("x")), EConvertError);
}

// The digests a typed password is looked up by: a user code that is no number has no legacy
// pair (never an error), and the MD5 digest ignores the blanks around the password.
TEST(CalculaDigestosSenha, LegacyPairAndMd5OfTheTrimmedPassword)
{
    const DigestosSenha d = CalculaDigestosSenha(QStringLiteral("001"), QStringLiteral("2"), QStringLiteral(" Velha9k "));
    EXPECT_EQ(d.senha1, QStringLiteral("5364440814"));
    EXPECT_EQ(d.senha2, QStringLiteral("6070636086"));
    EXPECT_EQ(d.csenha, DigestParaHex(MD5Texto(QStringLiteral("Velha9k"))));
    // An MD5 digest has 16 bytes, hence 32 hexadecimal digits.
    EXPECT_EQ(d.csenha.size(), 32);

    DigestosSenha semNumero;
    // "A1" is the code that makes CodificaSenha throw. Here the exception must not come out: the
    // two legacy digests stay empty and the MD5 digest is still computed, because it does not
    // depend on the user code.
    ASSERT_NO_THROW(semNumero = CalculaDigestosSenha(QStringLiteral("001"), QStringLiteral("A1"), QStringLiteral("x")));
    EXPECT_TRUE(semNumero.senha1.isEmpty());
    EXPECT_TRUE(semNumero.senha2.isEmpty());
    EXPECT_EQ(semNumero.csenha, DigestParaHex(MD5Texto(QStringLiteral("x"))));
}

// A tag n is governed by bit n - 1 of the array. In a menu, an item whose tag is missing, negative
// or beyond the array is left enabled and the walk goes on into its submenu; a tag within the
// array decides for the item. A toolbar follows the same numbering but hides the button instead of
// disabling it.
TEST(Permissoes, MenuItemsDisabledAndToolbarButtonsHidden)
{
    QBitArray permissoes(NumeroPermissoes, false);
    permissoes.setBit(4);   // permission 5
    permissoes.setBit(99);  // permission 100

    QMenuBar barra;
    QMenu *arquivo = barra.addMenu(QStringLiteral("Arquivo"));               // no tag
    QAction *p5 = arquivo->addAction(QStringLiteral("Cinco"));
    p5->setProperty("Tag", 5);
    QAction *p6 = arquivo->addAction(QStringLiteral("Seis"));
    p6->setProperty("Tag", 6);
    arquivo->addSeparator();
    QAction *livre = arquivo->addAction(QStringLiteral("Sem tag"));

    // Tag 1001 has no bit in the array, so the submenu itself is ungoverned, and the item inside
    // it is judged by its own tag 6, whose bit 5 is clear.
    QMenu *acima = arquivo->addMenu(QStringLiteral("Tag 1001"));            // beyond the entries
    acima->menuAction()->setProperty("Tag", 1001);
    QAction *dentroAcima = acima->addAction(QStringLiteral("Seis"));
    dentroAcima->setProperty("Tag", 6);

    QMenu *negativo = barra.addMenu(QStringLiteral("Negativo"));
    negativo->menuAction()->setProperty("Tag", -3);
    QAction *dentroNegativo = negativo->addAction(QStringLiteral("Seis"));
    dentroNegativo->setProperty("Tag", 6);

    // Bit 99 is set, so this menu is allowed, and that decision covers what is inside it. The
    // child carries the denied tag 6 to show that its own tag is not looked at.
    QMenu *governado = barra.addMenu(QStringLiteral("Tag 100"));          // governed: its children stay
    governado->menuAction()->setProperty("Tag", 100);
    QAction *dentroGovernado = governado->addAction(QStringLiteral("Seis"));
    dentroGovernado->setProperty("Tag", 6);

    QMenu *negado = barra.addMenu(QStringLiteral("Tag 7"));
    negado->menuAction()->setProperty("Tag", 7);

    AplicaPermissoesMenu(&barra, permissoes);
    EXPECT_TRUE(p5->isEnabled());
    EXPECT_FALSE(p6->isEnabled());
    EXPECT_TRUE(livre->isEnabled());
    EXPECT_TRUE(acima->menuAction()->isEnabled());
    EXPECT_FALSE(dentroAcima->isEnabled());
    EXPECT_FALSE(dentroNegativo->isEnabled());
    EXPECT_TRUE(governado->menuAction()->isEnabled());
    EXPECT_TRUE(dentroGovernado->isEnabled());
    EXPECT_FALSE(negado->menuAction()->isEnabled());
    EXPECT_TRUE(negado->menuAction()->isVisible());   // menu items are only disabled

    // granting the permission later enables the item again
    permissoes.setBit(5);
    // The second pass must set the enabled state both ways. If it only disabled items, p6 would
    // stay grey after its permission was granted.
    AplicaPermissoesMenu(&barra, permissoes);
    EXPECT_TRUE(p6->isEnabled());
    // Tag 6 must be denied again for the toolbar half below, which uses the same array.
    permissoes.clearBit(5);

    QToolBar ferramentas;
    QAction *b5 = ferramentas.addAction(QStringLiteral("b5"));
    b5->setProperty("Tag", 5);
    QAction *b6 = ferramentas.addAction(QStringLiteral("b6"));
    b6->setProperty("Tag", 6);
    QAction *b0 = ferramentas.addAction(QStringLiteral("b0"));
    QAction *bNeg = ferramentas.addAction(QStringLiteral("bNeg"));
    bNeg->setProperty("Tag", -1);
    QAction *b1001 = ferramentas.addAction(QStringLiteral("b1001"));
    b1001->setProperty("Tag", 1001);
    // Here the tag sits on the widget and not on the action that addWidget returns, so the code
    // has to look at both. Visibility is checked on the action, because a toolbar shows or hides
    // an embedded widget through its action. The toolbar takes ownership of the button.
    auto *botao = new QToolButton;
    botao->setProperty("Tag", 6);
    QAction *bWidget = ferramentas.addWidget(botao);

    AplicaPermissoesToolBar(&ferramentas, permissoes);
    EXPECT_TRUE(b5->isVisible());
    EXPECT_FALSE(b6->isVisible());
    EXPECT_TRUE(b0->isVisible());
    EXPECT_TRUE(bNeg->isVisible());
    EXPECT_TRUE(b1001->isVisible());
    EXPECT_FALSE(bWidget->isVisible());
}

// Every statement of the owner's new sessions on the suite's database logged with its
// parameters (the shared connection opened again under it) while the guard lives; what the
// server logged since the last call read from its log.
class RegistroDoServidor {
public:
    // The suite pointer must be set before a guard is built, since the initializer of registra_
    // already reads the database name. A log that cannot be opened does not throw; callers have to
    // check Aberto.
    RegistroDoServidor() : log_(testdb::cluster().dataDir + QStringLiteral("/server.log"))
    {
        testdb::superuserExec(QStringLiteral("postgres"), registra_.arg(QStringLiteral("SET log_statement = 'all'")));
        // PostgreSQL applies a setting made with ALTER ROLE only to sessions started afterwards.
        // Without closing and opening the shared connection, its statements would not be logged.
        suite->Geral().Close();
        suite->Geral().Open();
        if (log_.open(QIODevice::ReadOnly))
            log_.seek(log_.size());
    }
    // The setting is removed first and the connection opened again after it, because a running
    // session keeps the value it started with. In the other order, later tests would go on logging
    // every statement.
    ~RegistroDoServidor()
    {
        testdb::superuserExec(QStringLiteral("postgres"), registra_.arg(QStringLiteral("RESET log_statement")));
        suite->Geral().Close();
        suite->Geral().Open();
    }
    bool Aberto() const { return log_.isOpen(); }
    // The file keeps its read position, so each call returns only what was appended since the last
    // one. Calling it and dropping the result marks the starting point for the next step.
    QString Novo() { return QString::fromUtf8(log_.readAll()); }

    static inline DatabaseSuite *suite = nullptr;

private:
    // QString::arg replaces the lowest numbered marker, so this call fills in the database name
    // and leaves %2 in place. The constructor and the destructor each put their own SET or RESET
    // clause there.
    const QString registra_ = QStringLiteral("ALTER ROLE \"LOJARA\" IN DATABASE \"%1\" %2").arg(suite->Name());
    QFile log_;
};

// The database is created once for all the tests of the fixture, and only the rows are renewed. A
// test that changes the schema, or creates a server role, has to undo that itself, as SetUp
// restores neither.
class UsuariosServidor : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        suite = new DatabaseSuite(QStringLiteral("usuarios"));
        // The log guard works on the same database, so it gets the pointer before a test can build
        // one.
        RegistroDoServidor::suite = suite;
    }
    static void TearDownTestSuite()
    {
        delete suite;
        suite = nullptr;
    }

    void SetUp() override
    {
        // The bank type outlives the test that sets it, so TearDown puts it back to 0 for tests of
        // other fixtures.
        DefineTipoBanco(1);
        // Each row serves a case: ANA has an external code and three permissions, CAIO is
        // deactivated by a negative SIGNAT, O'BRIEN has a quote in both name and password, and
        // LOJARA is the database owner. BETO has an empty CSENHA and only legacy digests. DANI is
        // linked to a partner whose name, document and contact phone the password policy looks at.
        // VALSEN and the expiry setting start as null.
        suite->Exec(QStringLiteral(
                        "DELETE FROM user_permission; DELETE FROM tt_usu; DELETE FROM tt_con;"
                        "DELETE FROM tt_cli WHERE filcli = '009';"
                        "UPDATE tt_cfg SET expirar_senha = NULL;"
                        "INSERT INTO tt_cli (filcli, codcli, nomcli, numdoc, datnas, signat)"
                        " VALUES ('009', '     7', 'DANIELA SOUZA', '12345678901', '1990-03-15', 2);"
                        "INSERT INTO tt_con (filcli, codcli, numcon, contat, telcon) VALUES ('009', '     7', 1, 'MARCOS', '99887766');"
                        "INSERT INTO tt_usu (filusu, codusu, apeusu, codext, nomusu, signat, csenha) VALUES"
                        " ('001', '1', 'ANA', '0000000012', 'Ana Lima', 2, '%1'),"
                        " ('001', '3', 'CAIO', '0000000013', 'Caio', -2, '%1'),"
                        " ('001', '5', 'O''BRIEN', NULL, 'Obrien', 2, '%2'),"
                        " ('001', '9', 'LOJARA', NULL, 'Dono', 2, '%1');"
                        "INSERT INTO tt_usu (filusu, codusu, apeusu, nomusu, signat, csenha, senha1, senha2) VALUES"
                        " ('001', '2', 'BETO', 'Beto', 2, '', '5364440814', '6070636086');"
                        "INSERT INTO tt_usu (filusu, codusu, apeusu, nomusu, signat, filcli, codcli) VALUES"
                        " ('009', '4', 'DANI', 'Dani', 2, '009', '     7');"
                        "INSERT INTO user_permission VALUES ('001', '1', 5), ('001', '1', 307), ('001', '1', 1000)")
                        .arg(md5(QStringLiteral("Segura7x")), md5(QStringLiteral("a'b c"))));
    }
    void TearDown() override { DefineTipoBanco(0); }

    // Returns the first column of the first row as text. No row and a null value both give
    // "<null>", so a test that expects a null has to be sure the row exists.
    static QString value(const QString &sql)
    {
        Query q(&suite->Db());
        q.SQL().Add(sql);
        q.Open();
        return q.IsEmpty() || q.Fields(0).IsNull() ? QStringLiteral("<null>") : q.Fields(0).AsString();
    }

    static DatabaseSuite *suite;
};
DatabaseSuite *UsuariosServidor::suite = nullptr;

// A nickname is found whatever its case and the blanks around it, and a short code is filled with
// zeros: "12" is looked up as 0000000012, which is ANA. "13" does match a stored code in the same
// way, but it belongs to the deactivated CAIO and is refused.
TEST_F(UsuariosServidor, LocalizaUsuarioFindsActiveUsersByNicknameOrCode)
{
    QString fil, cod;
    EXPECT_TRUE(LocalizaUsuario(QStringLiteral("  ana "), fil, cod));
    EXPECT_EQ(fil, QStringLiteral("001"));
    EXPECT_EQ(cod, QStringLiteral("1"));
    fil.clear();
    cod.clear();
    EXPECT_TRUE(LocalizaUsuario(QStringLiteral("12"), fil, cod));   // padded to ten digits
    EXPECT_EQ(cod, QStringLiteral("1"));

    // Recognizable values are put in the outputs so that the check after the refused lookups can
    // tell "left alone" from "cleared".
    fil = QStringLiteral("f");
    cod = QStringLiteral("c");
    EXPECT_FALSE(LocalizaUsuario(QStringLiteral("CAIO"), fil, cod));   // deactivated
    EXPECT_FALSE(LocalizaUsuario(QStringLiteral("13"), fil, cod));
    EXPECT_FALSE(LocalizaUsuario(QStringLiteral("X' OR '1'='1"), fil, cod));
    EXPECT_EQ(fil + cod, QStringLiteral("fc"));   // outputs unchanged
    EXPECT_TRUE(LocalizaUsuario(QStringLiteral("o'brien"), fil, cod));
    EXPECT_EQ(cod, QStringLiteral("5"));
}

// The password check is stricter about the user than LocalizaUsuario: the nickname must be in the
// stored case and the code must have all its ten digits. For the password, blanks around it are
// ignored but case counts.
TEST_F(UsuariosServidor, PasswordsByMd5AndByLegacyDigestReStoredAsMd5)
{
    QString fil, cod, permis;
    EXPECT_TRUE(ConfereUsuarioSenha(QStringLiteral("ANA"), QStringLiteral(" Segura7x "), fil, cod, permis));
    EXPECT_EQ(fil + QLatin1Char('/') + cod, QStringLiteral("001/1"));
    // The permissions come back as 1000 letters, permission n at index n - 1. ANA's rows 5, 307
    // and 1000 therefore give "S" at 4, 306 and 999, and "N" everywhere else, which the count of 3
    // confirms.
    ASSERT_EQ(permis.size(), 1000);
    EXPECT_EQ(permis.at(4), QLatin1Char('S'));
    EXPECT_EQ(permis.at(5), QLatin1Char('N'));
    EXPECT_EQ(permis.at(306), QLatin1Char('S'));
    EXPECT_EQ(permis.at(999), QLatin1Char('S'));
    EXPECT_EQ(permis.count(QLatin1Char('S')), 3);

    EXPECT_FALSE(ConfereUsuarioSenha(QStringLiteral("ANA"), QStringLiteral("segura7x"), fil, cod, permis));
    EXPECT_FALSE(ConfereUsuarioSenha(QStringLiteral("ana"), QStringLiteral("Segura7x"), fil, cod, permis));   // as typed
    EXPECT_TRUE(ConfereUsuarioSenha(QStringLiteral("0000000012"), QStringLiteral("Segura7x"), fil, cod, permis));
    EXPECT_FALSE(ConfereUsuarioSenha(QStringLiteral("12"), QStringLiteral("Segura7x"), fil, cod, permis));

    // the owner's user holds every permission
    EXPECT_TRUE(ConfereUsuarioSenha(QStringLiteral("LOJARA"), QStringLiteral("Segura7x"), fil, cod, permis));
    // User 9 has no rows in user_permission, so the full set comes from being the owner.
    EXPECT_EQ(permis, QString(1000, QLatin1Char('S')));

    // legacy digests (CSENHA empty)
    permis.clear();
    EXPECT_FALSE(ConfereUsuarioSenha(QStringLiteral("BETO"), QStringLiteral("Velha9x"), fil, cod, permis));
    // BETO's CSENHA is empty, so an empty password must not pass by matching an empty column.
    EXPECT_FALSE(ConfereUsuarioSenha(QStringLiteral("BETO"), QStringLiteral(""), fil, cod, permis));
    EXPECT_TRUE(ConfereUsuarioSenha(QStringLiteral("BETO"), QStringLiteral("Velha9k"), fil, cod, permis));
    EXPECT_EQ(cod, QStringLiteral("2"));
    EXPECT_EQ(permis, QString(1000, QLatin1Char('N')));

    // the login re-stores the password as MD5: the legacy digests are cleared
    QString erro;
    // The new password is the old one. Its text does not change, only the way it is stored: one
    // MD5 digest takes the place of the legacy pair.
    AlteraSenha(QStringLiteral("BETO"), QStringLiteral("Velha9k"), erro);
    EXPECT_EQ(erro, QString());
    // A null would turn the whole concatenation into null, so coalesce writes "-" for it. The
    // expected "|-|-" thus proves that the legacy columns are null and not empty strings.
    EXPECT_EQ(value(QStringLiteral("SELECT csenha||'|'||coalesce(senha1,'-')||'|'||coalesce(senha2,'-') FROM tt_usu WHERE apeusu = 'BETO'")),
              md5(QStringLiteral("Velha9k")) + QStringLiteral("|-|-"));
    EXPECT_TRUE(ConfereUsuarioSenha(QStringLiteral("BETO"), QStringLiteral("Velha9k"), fil, cod, permis));
    EXPECT_FALSE(ConfereUsuarioSenha(QStringLiteral("BETO"), QStringLiteral("Velha9x"), fil, cod, permis));
}

TEST_F(UsuariosServidor, QuotesInUserNamesAndPasswordsKeepTheirMeaning)
{
    QString fil, cod, permis;
    EXPECT_TRUE(ConfereUsuarioSenha(QStringLiteral("O'BRIEN"), QStringLiteral("a'b c"), fil, cod, permis));
    EXPECT_EQ(cod, QStringLiteral("5"));
    EXPECT_FALSE(ConfereUsuarioSenha(QStringLiteral("X' OR '1'='1"), QStringLiteral("Segura7x"), fil, cod, permis));
    // If the name were pasted into the statement, the quote would close the text and the dashes
    // would turn the rest into a comment. It has to be compared as a plain value, and no user has
    // that name.
    EXPECT_FALSE(ConfereUsuarioSenha(QStringLiteral("ANA' --"), QStringLiteral("x"), fil, cod, permis));
    EXPECT_FALSE(ExisteUsuarioBanco(QStringLiteral("X' OR '1'='1")));
    EXPECT_EQ(ValidaPoliticaSenha(QStringLiteral("O'BRIEN"), QStringLiteral("Xk7m2q9"), QStringLiteral("Xk7m2q9")), QString());
    EXPECT_FALSE(SenhaExpirada(QStringLiteral("O'BRIEN")));

    QString erro;
    // This password has five characters and a quote, which ValidaPoliticaSenha would refuse.
    // AlteraSenha stores it all the same: it does not apply the policy, so a caller has to check
    // it beforehand.
    AlteraSenha(QStringLiteral("O'BRIEN"), QStringLiteral("n'ova"), erro);
    EXPECT_EQ(erro, QString());
    EXPECT_TRUE(ConfereUsuarioSenha(QStringLiteral("O'BRIEN"), QStringLiteral("n'ova"), fil, cod, permis));
    // only that row changed
    EXPECT_EQ(value(QStringLiteral("SELECT count(*) FROM tt_usu WHERE csenha = '%1'").arg(md5(QStringLiteral("n'ova")))),
              QStringLiteral("1"));
}

// The first broken rule gives the message, so the order of the checks shows in the results.
// "a#b!1" breaks both length and character rules and reports the length; "345678" is a run of
// digits too, but is reported as personal data.
TEST_F(UsuariosServidor, PasswordPolicyRules)
{
    const QString obrigatoria = QStringLiteral("A Senha é obrigatória!");
    const QString minimo = QStringLiteral("A Senha deve ter no mínimo 6 caracteres!");
    const QString caracteres = QStringLiteral("A Senha pode apenas conter caracteres numéricos e alfanuméricos!");
    const QString confere = QStringLiteral("A senha não confere com sua confirmação!");
    const QString apelido = QStringLiteral("A senha não pode conter o apelido do usuário!");
    const QString pessoal = QStringLiteral("A senha não pode conter nomes relacionados ao cliente!");
    const QString sequencia = QStringLiteral("A senha não pode ser uma sequência de caracteres!");
    const QString iguais = QStringLiteral("A senha não pode ter uma sequência de números iguais!");
    // Three neighbouring characters that rise or fall by one make a sequence, and three equal ones
    // make a repetition. "abc5x9" and "q7x987" fail, while "Abc7x9" passes because the codes of
    // "A" and "b" are not adjacent. "887766" has only pairs, so it is refused for DANI, whose
    // contact's phone is 99887766, and accepted for ANA, who has no partner.
    const struct {
        const char *senha, *confirmacao;
        QString mensagem;
    } casos[] = {
        {"", "", obrigatoria},
        {"Xk7m2q9", "", obrigatoria},
        {"", "Xk7m2q9", obrigatoria},
        {"ab1", "ab1", minimo},
        {"a#b!1", "a#b!1", minimo},            // five characters with symbols: the length first
        {"ab c12x", "ab c12x", caracteres},    // seven characters with a blank
        {"Xk7m2q9!", "Xk7m2q9!", caracteres},
        {"Xk7m2q9", "Xk7m2q8", confere},
        {"Xk7m2q9", "xk7m2q9", confere},
        {"q7danI9", "q7danI9", apelido},        // the nickname in another case, inside
        {"DANI", "DANI", minimo},
        {"345678", "345678", pessoal},         // inside the partner's document
        {"887766", "887766", pessoal},         // inside a contact's phone
        {"ANIELA", "ANIELA", pessoal},         // inside the partner's name
        {"abc5x9", "abc5x9", sequencia},
        {"x9CBA7", "x9CBA7", sequencia},
        {"Abc123", "Abc123", sequencia},       // "Abc" is not a run, "123" is
        {"q7x987", "q7x987", sequencia},
        {"Abc7x9", "Abc7x9", QString()},
        {"a1b2c3", "a1b2c3", QString()},
        {"a111bx", "a111bx", iguais},
        {"xkAAAp", "xkAAAp", iguais},
        {"Xk7m2q9", "Xk7m2q9", QString()},
    };
    for (const auto &c : casos)
        EXPECT_EQ(ValidaPoliticaSenha(QStringLiteral("DANI"), QString::fromLatin1(c.senha), QString::fromLatin1(c.confirmacao)),
                  c.mensagem)
            << c.senha;
    // another user: the partner's data do not count
    EXPECT_EQ(ValidaPoliticaSenha(QStringLiteral("ANA"), QStringLiteral("887766"), QStringLiteral("887766")), QString());
}

// The policy check compares the password with the user's personal data on the station: with
// every statement of the session logged, the server never sees the password, accepted or
// refused, and the check still finds it in a partner's document, a contact's phone, a name.
TEST_F(UsuariosServidor, ThePolicyCheckNeverSendsThePassword)
{
    const QString pessoal = QStringLiteral("A senha não pode conter nomes relacionados ao cliente!");
    RegistroDoServidor registro;
    ASSERT_TRUE(registro.Aberto());
    // "ANIELA" is found inside DANIELA SOUZA, while "aniela" is accepted: personal data are
    // compared with case, unlike the nickname, which is found as "danI" in the policy test.
    const struct {
        const char *senha;
        QString mensagem;
    } casos[] = {
        {"Q7m2x9k4", QString()},
        {"345678", pessoal},   // inside the partner's document
        {"887766", pessoal},   // inside a contact's phone
        {"ANIELA", pessoal},   // inside the partner's name
        {"aniela", QString()}, // the name in another case
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.senha);
        const QString senha = QString::fromLatin1(c.senha);
        // Drops what was logged so far, so that each case is judged by its own statements.
        registro.Novo();
        EXPECT_EQ(ValidaPoliticaSenha(QStringLiteral("DANI"), senha, senha), c.mensagem);
        const QString registrado = registro.Novo();
        // Without this check the next one would also pass if nothing had been logged. It proves
        // that the query for the user's data did reach the log.
        EXPECT_TRUE(registrado.contains(QStringLiteral("TT_USU USU"))) << registrado.right(2000).toStdString();
        // The refused passwords are parts of data the server holds, but statement logging records
        // the statements and their parameters, not the rows returned. A match here could therefore
        // only come from something the program sent.
        EXPECT_FALSE(registrado.contains(senha)) << registrado.right(2000).toStdString();
    }
}

// Expiry is off while the setting is null or 0. Once it is on, a password is good only if its
// validity date lies after today: tomorrow passes, today and yesterday are expired. A user without
// a date, and a nickname that does not exist, count as expired too.
TEST_F(UsuariosServidor, ExpiryOfPasswords)
{
    EXPECT_FALSE(SenhaExpirada(QStringLiteral("ANA")));   // expiry off (null)
    suite->Exec(QStringLiteral("UPDATE tt_cfg SET expirar_senha = 0"));
    EXPECT_FALSE(SenhaExpirada(QStringLiteral("ANA")));
    suite->Exec(QStringLiteral("UPDATE tt_cfg SET expirar_senha = 30"));
    EXPECT_TRUE(SenhaExpirada(QStringLiteral("ANA")));    // no validity date
    suite->Exec(QStringLiteral("UPDATE tt_usu SET valsen = current_date + 1 WHERE apeusu = 'ANA'"));
    EXPECT_FALSE(SenhaExpirada(QStringLiteral("ANA")));
    suite->Exec(QStringLiteral("UPDATE tt_usu SET valsen = current_date WHERE apeusu = 'ANA'"));
    EXPECT_TRUE(SenhaExpirada(QStringLiteral("ANA")));
    suite->Exec(QStringLiteral("UPDATE tt_usu SET valsen = current_date - 1 WHERE apeusu = 'ANA'"));
    EXPECT_TRUE(SenhaExpirada(QStringLiteral("ANA")));
    EXPECT_TRUE(SenhaExpirada(QStringLiteral("NINGUEM")));
}

// The new digest is compared with the stored one. The same password keeps the old date,
// 2020-05-10, so nobody extends the validity by typing the current password again; a different one
// moves it to today plus the 30 days configured.
TEST_F(UsuariosServidor, ChangingAPasswordMovesTheValidityOnlyWhenItChanges)
{
    QString erro;
    suite->Exec(QStringLiteral("UPDATE tt_cfg SET expirar_senha = 30;"
                               "UPDATE tt_usu SET valsen = DATE '2020-05-10' WHERE apeusu = 'ANA'"));
    AlteraSenha(QStringLiteral("ANA"), QStringLiteral("Segura7x"), erro);   // the same password again
    EXPECT_EQ(erro, QString());
    EXPECT_EQ(value(QStringLiteral("SELECT to_char(valsen, 'YYYY-MM-DD') FROM tt_usu WHERE apeusu = 'ANA'")),
              QStringLiteral("2020-05-10"));

    AlteraSenha(QStringLiteral("ANA"), QStringLiteral("Outra8k "), erro);   // stored as given, untrimmed
    EXPECT_EQ(erro, QString());
    // The server does the comparison with its own date, the same clock SenhaExpirada is tested
    // against, so the station's date plays no part.
    EXPECT_EQ(value(QStringLiteral("SELECT (valsen = current_date + 30)::text FROM tt_usu WHERE apeusu = 'ANA'")),
              QStringLiteral("true"));
    EXPECT_EQ(value(QStringLiteral("SELECT csenha FROM tt_usu WHERE apeusu = 'ANA'")), md5(QStringLiteral("Outra8k ")));

    suite->Exec(QStringLiteral("UPDATE tt_cfg SET expirar_senha = NULL"));
    AlteraSenha(QStringLiteral("ANA"), QStringLiteral("Terceira9"), erro);
    EXPECT_EQ(erro, QString());
    // With expiry off, a changed password loses its old date instead of keeping it.
    EXPECT_EQ(value(QStringLiteral("SELECT valsen FROM tt_usu WHERE apeusu = 'ANA'")), QStringLiteral("<null>"));

    // a nickname without a row changes nothing and says so
    AlteraSenha(QStringLiteral("NINGUEM"), QStringLiteral("Terceira9"), erro);
    EXPECT_TRUE(erro.startsWith(QStringLiteral("Não foi possível alterar a senha do sistema!\r\n"))) << erro.toStdString();
    // A failed change must not leave a transaction open on the shared connection, where later
    // statements would fall into it.
    EXPECT_FALSE(suite->Geral().InTransaction());
}

TEST_F(UsuariosServidor, ChangingAPasswordChangesTheServerRole)
{
    // An upper-case login role whose name holds a quote, as the login field types it.
    const QString role = QStringLiteral("D'AVILA_") + QUuid::createUuid().toString(QUuid::Id128).left(8).toUpper();
    // Double quotes make PostgreSQL keep the upper case and the apostrophe of the name. In the
    // INSERT below the same name is a text value, so there the apostrophe is doubled instead.
    const QString quotedRole = QLatin1Char('"') + role + QLatin1Char('"');
    testdb::superuserExec(QStringLiteral("postgres"),
                          QStringLiteral("CREATE ROLE %1 LOGIN PASSWORD 'velha1'").arg(quotedRole));
    suite->Exec(QStringLiteral("INSERT INTO tt_usu (filusu, codusu, apeusu, signat) VALUES ('001', '8', '%1', 2)")
                    .arg(QString(role).replace(QLatin1Char('\''), QStringLiteral("''"))));

    // Tries a real login with the role on a separate connection, which is the only direct proof of
    // the role's password. A failure of any kind counts as a refusal.
    auto connects = [&](const QString &password) {
        Connection c(QStringLiteral("role-check"));
        try {
            c.Open(testdb::params(suite->Name(), role, password));
            c.Close();
            return true;
        } catch (const Exception &) {
            return false;
        }
    };
    EXPECT_TRUE(ExisteUsuarioBanco(role));
    EXPECT_FALSE(ExisteUsuarioBanco(role.toLower()));
    // Shows that the role can log in with its first password. Otherwise the refusal of that
    // password at the end would prove nothing.
    ASSERT_TRUE(connects(QStringLiteral("velha1")));

    QString erro;
    // The quote and the SQL after it must become part of the password. The login with this exact
    // text afterwards shows that they did.
    const QString nova = QStringLiteral("Nova' ; DROP ROLE x; --");
    AlteraSenha(role, nova, erro);
    EXPECT_EQ(erro, QString());
    EXPECT_TRUE(connects(nova));
    EXPECT_FALSE(connects(QStringLiteral("velha1")));
    EXPECT_EQ(value(QStringLiteral("SELECT csenha FROM tt_usu WHERE codusu = '8'")), md5(nova));

    // Roles belong to the whole server and not to the suite's database, so this one would remain
    // after the database is gone. The random part of the name keeps runs apart.
    testdb::superuserExec(QStringLiteral("postgres"), QStringLiteral("DROP ROLE %1").arg(quotedRole));
}

TEST_F(UsuariosServidor, ServerRoleThatCannotBeChangedIsReported)
{
    // The owner may not change a superuser's password: the system password stays changed.
    suite->Exec(QStringLiteral("INSERT INTO tt_usu (filusu, codusu, apeusu, signat) VALUES ('001', '6', 'postgres', 2)"));
    // The role part of AlteraSenha matters only if the server knows the role, so this is settled
    // first.
    ASSERT_TRUE(ExisteUsuarioBanco(QStringLiteral("postgres")));
    QString erro;
    AlteraSenha(QStringLiteral("postgres"), QStringLiteral("Qualquer1"), erro);
    EXPECT_TRUE(erro.startsWith(QStringLiteral("A senha no sistema foi alterada. \r\nMas não foi possível alterar a senha no banco!\r\n\r\n")))
        << erro.toStdString();
    EXPECT_GT(erro.size(), 80);
    // The two changes do not stand or fall together: the new digest is in the table although the
    // server refused the role, and the message tells the user so.
    EXPECT_EQ(value(QStringLiteral("SELECT csenha FROM tt_usu WHERE codusu = '6'")), md5(QStringLiteral("Qualquer1")));
    EXPECT_FALSE(suite->Geral().InTransaction());
}

// A new password reaches the server role only as the SCRAM verifier computed here: nothing the
// session sends (every statement and its parameters logged meanwhile) and no failed statement
// the server logs (the owner may not change a superuser's password) holds the password.
TEST_F(UsuariosServidor, ANewPasswordNeverReachesTheServerInClear)
{
    const QString role = QStringLiteral("SIGILO_") + QUuid::createUuid().toString(QUuid::Id128).left(8).toUpper();
    testdb::superuserExec(QStringLiteral("postgres"), QStringLiteral("CREATE ROLE \"%1\" LOGIN PASSWORD 'velha1'").arg(role));
    suite->Exec(QStringLiteral("INSERT INTO tt_usu (filusu, codusu, apeusu, signat) VALUES ('001', '6', 'postgres', 2),"
                               " ('001', '8', '%1', 2)").arg(role));
    // Declared before the log guard, so it is destroyed after it: the logging ends first and then
    // the role is dropped. It also runs when an ASSERT leaves the test early.
    const auto fim = qScopeGuard([&] {
        testdb::superuserExec(QStringLiteral("postgres"), QStringLiteral("DROP ROLE \"%1\"").arg(role));
    });
    RegistroDoServidor registro;
    ASSERT_TRUE(registro.Aberto());

    const struct {
        const char *caso;
        QString apelido;
        bool falha;   // the server refuses the change, and logs the statement it refused
    } casos[] = {
        {"a role changed", role, false},
        {"a superuser's role the owner may not change", QStringLiteral("postgres"), true},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.caso);
        // A random password cannot turn up in the log by coincidence, so finding it there would
        // mean that it was sent.
        const QString senha = QStringLiteral("Sigilo") + QUuid::createUuid().toString(QUuid::Id128).left(10);
        registro.Novo();
        QString erro;
        AlteraSenha(c.apelido, senha, erro);
        EXPECT_EQ(erro.startsWith(QStringLiteral("A senha no sistema foi alterada. ")), c.falha) << erro.toStdString();
        const QString registrado = registro.Novo();
        // Proves that the statement changing the role was captured, and that it carries a verifier
        // in place of the password.
        EXPECT_TRUE(registrado.contains(QStringLiteral("WITH PASSWORD 'SCRAM-SHA-256$")))
            << registrado.right(2000).toStdString();
        // PostgreSQL repeats the text of a failed statement in its log on a STATEMENT line. That
        // second copy is expected only for the refused change, and it must not hold the password
        // either.
        EXPECT_EQ(registrado.contains(QStringLiteral("STATEMENT:  ALTER USER")), c.falha);
        EXPECT_FALSE(registrado.contains(senha)) << registrado.right(2000).toStdString();
        EXPECT_EQ(value(QStringLiteral("SELECT csenha FROM tt_usu WHERE apeusu = '%1'").arg(c.apelido)), md5(senha));
        if (!c.falha) {
            Connection entra(QStringLiteral("sigilo-check"));
            // A log without the password is not enough: the verifier must also be the right one.
            // The server accepts the plain password at login only if the verifier was computed
            // from it.
            EXPECT_NO_THROW(entra.Open(testdb::params(suite->Name(), role, senha)));
        }
    }
}

// One user per login: a second user whose nickname or external code the login would take for
// another's (the nickname trimmed and in upper case, the code padded with zeros) is refused,
// a deactivated user's included; users without a code are many.
TEST_F(UsuariosServidor, ASecondUserOfTheSameLoginIsRefused)
{
    // The order matters. The refused ZECA cases fail on the code alone, as no ZECA exists yet; the
    // first accepted one creates the row that the updates at the end need. In " 000000013" the
    // blank is trimmed and the nine digits are filled to ten, which gives CAIO's 0000000013.
    const struct {
        const char *caso;
        const char *apelido, *codext;
        bool aceito;
    } casos[] = {
        {"the nickname in lower case", "ana", nullptr, false},
        {"the nickname with blanks around it", " ANA ", nullptr, false},
        {"a deactivated user's nickname", "CAIO", nullptr, false},
        {"a code as stored", "ZECA", "0000000012", false},
        {"a code without its zeros", "ZECA", "12", false},
        {"a code with a blank and a zero less", "ZECA", " 000000013", false},
        {"another nickname, no code", "ZECA", nullptr, true},
        {"a second user without a code", "ZULU", nullptr, true},
        {"an empty code is no code", "XUXA", "", true},
        {"another code", "XICO", "0000000014", true},
    };
    int codigo = 20;
    for (const auto &c : casos) {
        SCOPED_TRACE(c.caso);
        Query q(&suite->Db());
        q.SQL().Add(QStringLiteral("INSERT INTO tt_usu (filusu, codusu, apeusu, codext, signat) VALUES "
                                   "('002', :CODUSU, :APEUSU, :CODEXT, 2)"));
        // Every case gets a user code of its own, starting at 21, so a refusal cannot come from a
        // repeated key.
        q.ParamByName(QStringLiteral("CODUSU")).SetAsString(QString::number(++codigo));
        q.ParamByName(QStringLiteral("APEUSU")).SetAsString(QString::fromUtf8(c.apelido));
        // A null pointer stores a null code, while an empty string is stored as empty text. Both
        // must be allowed any number of times.
        if (c.codext)
            q.ParamByName(QStringLiteral("CODEXT")).SetAsString(QString::fromUtf8(c.codext));
        else
            q.ParamByName(QStringLiteral("CODEXT")).Clear();
        try {
            q.ExecSQL();
            EXPECT_TRUE(c.aceito);
        } catch (const EDatabaseError &e) {
            EXPECT_FALSE(c.aceito) << e.Message().toStdString();
            // 23505 is PostgreSQL's code for a unique violation, so a refusal for some other
            // reason fails the test.
            EXPECT_EQ(e.SqlState(), QStringLiteral("23505"));
        }
    }
    // changing a user into another's login is refused alike
    EXPECT_THROW(suite->Exec(QStringLiteral("UPDATE tt_usu SET apeusu = 'Beto' WHERE apeusu = 'ZECA'")), EDatabaseError);
    // "13" is filled to CAIO's 0000000013. The statement fails only because ZECA was inserted
    // above; without that row it would update nothing and raise no error.
    EXPECT_THROW(suite->Exec(QStringLiteral("UPDATE tt_usu SET codext = '13' WHERE apeusu = 'ZECA'")), EDatabaseError);
}

// In a database whose users were registered before logins were kept apart, a login two users
// answer to confirms nobody, whichever password is typed: the password is never checked against
// one row and the key taken from another.
TEST_F(UsuariosServidor, ALoginTwoUsersAnswerToConfirmsNobody)
{
    // The unique indexes would refuse the rows this test needs, so they are dropped to give the
    // state of such a database.
    suite->Exec(QStringLiteral("DROP INDEX ux_tt_usu_apeusu; DROP INDEX ux_tt_usu_codext"));
    // The doubled users are deleted before the indexes are created, since a unique index cannot be
    // built over duplicates. The guard runs even if the test stops early, because the other tests
    // use the same database and one of them relies on these indexes.
    const auto volta = qScopeGuard([] {
        suite->Exec(QStringLiteral("DELETE FROM tt_usu WHERE codusu IN ('31', '32');"
                                   "CREATE UNIQUE INDEX ux_tt_usu_apeusu ON tt_usu (upper(trim(apeusu)));"
                                   "CREATE UNIQUE INDEX ux_tt_usu_codext ON tt_usu (lpad(trim(codext), 10, '0'))"
                                   " WHERE trim(codext) <> ''"));
    });
    // User 31 shares ANA's nickname and user 32 shares her external code, so each kind of login is
    // ambiguous once. The cases below try the password of both users for each login, and all four
    // are refused.
    suite->Exec(QStringLiteral("INSERT INTO tt_usu (filusu, codusu, apeusu, codext, signat, csenha) VALUES"
                               " ('001', '31', 'ANA', '0000000077', 2, '%1'), ('001', '32', 'ZECA', '0000000012', 2, '%2')")
                    .arg(md5(QStringLiteral("Outra8k")), md5(QStringLiteral("Terceira9"))));
    const struct {
        const char *usuario, *senha;
    } casos[] = {
        {"ANA", "Segura7x"}, {"ANA", "Outra8k"}, {"0000000012", "Segura7x"}, {"0000000012", "Terceira9"},
    };
    for (const auto &c : casos) {
        QString fil = QStringLiteral("f"), cod = QStringLiteral("c"), permis;
        EXPECT_FALSE(ConfereUsuarioSenha(QString::fromUtf8(c.usuario), QString::fromUtf8(c.senha), fil, cod, permis))
            << c.usuario << " " << c.senha;
        EXPECT_EQ(fil + cod, QStringLiteral("fc"));
    }
    // one user of the login again: confirmed, with the state of that same row
    QString fil, cod, permis;
    int signat = 0;
    // User 31 still shares a nickname, but the code 0000000077 is his alone: what counts is how
    // many users answer to the login typed, not whether the user has a double elsewhere.
    EXPECT_TRUE(ConfereUsuarioSenha(QStringLiteral("0000000077"), QStringLiteral("Outra8k"), fil, cod, permis, &signat));
    EXPECT_EQ(cod, QStringLiteral("31"));
    EXPECT_EQ(signat, 2);
    // A deactivated user with the right password is confirmed, unlike in LocalizaUsuario. The
    // state is handed back through the optional last argument, so the caller has to look at it and
    // refuse the entry.
    EXPECT_TRUE(ConfereUsuarioSenha(QStringLiteral("CAIO"), QStringLiteral("Segura7x"), fil, cod, permis, &signat));
    EXPECT_EQ(signat, -2);
}

TEST_F(UsuariosServidor, OwnerOfTheDatabase)
{
    EXPECT_TRUE(ExisteUsuarioBanco(QStringLiteral("LOJARA")));
    // Role names are compared with case: LOJARA exists, lojara does not.
    EXPECT_FALSE(ExisteUsuarioBanco(QStringLiteral("lojara")));
    EXPECT_EQ(DonoBanco(true), QStringLiteral("LOJARA"));
    EXPECT_EQ(DonoBanco(), QStringLiteral("LOJARA"));
    // The two functions live in the database, and here they return the owner's name followed by
    // _DATA and _INDEX.
    EXPECT_EQ(value(QStringLiteral("SELECT localdado()||' '||localindice()")), QStringLiteral("LOJARA_DATA LOJARA_INDEX"));
}
