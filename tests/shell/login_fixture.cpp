/*
 * Gives login tests a complete world: a database with branches, login roles and user rows, private
 * folders, and the three global objects a login touches. The constructor builds it in dependency
 * order, from database to settings to rows to session objects, and the destructor takes it down
 * with the suite last. criaUsuario pairs a role made by criaPapel with the program's own row and
 * permissions, while Exec and Valor reach the same database as superuser beside the program's
 * shared connection.
 */
#include "login_fixture.h"

#include "foundation/ljucrmd5.h"
#include "foundation/ljufnger_usuarios.h"
#include "foundation/ljusegurdll.h"
#include "platform/folders.h"
#include "shell/ljddb.h"
#include "shell/ljfdummy.h"
#include "shell/ljfprinc.h"
#include "shell/ljfprinc_sessao.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <QUuid>
#include <QVariant>
#include <memory>

using namespace Qt::StringLiterals;

namespace login_fixture {

Mundo::Mundo(const QString &nome) : suite_(std::make_unique<DatabaseSuite>(nome))
{
    // Private folders: the settings file and the temporary files; the program's configuration.
    pastaTemporaria_ = pasta_.path() + u"/tmp"_s;
    // Both folders lie inside pasta_, so settings and temporary files vanish with the fixture. The
    // setters and the environment variable act on the whole process, so they come before the
    // aliases and the session are set up.
    SetUserTemporaryFolder(pastaTemporaria_);
    SetUserDataFolder(pasta_.path() + u"/dados"_s);
    qputenv("LOJARA_CONFIG", (pasta_.path() + u"/lojara.conf"_s).toLocal8Bit());
    GravaAlias(u"LOJARA_POSTGRESQL"_s, {u"127.0.0.1"_s, testdb::cluster().port, Banco()});
    // The ".invalid" domain is reserved and never resolves, which makes this alias fail on the
    // host name while its port and database are right.
    GravaAlias(u"NAO_EXISTE"_s, {u"servidor-inexistente.invalid"_s, testdb::cluster().port, Banco()});
    SigningPassPhrases frases;
    for (int i = 0; i < SigningPassPhrases::kKeyTypes; ++i)
        frases.phrases[std::size_t(i)] = u"frase de teste %1"_s.arg(i);
    SetSigningPassPhrases(frases);

    // Six hex digits make names such as "T3FA91C_GER". PostgreSQL roles belong to the whole
    // cluster, not to one database, so without the prefix parallel test processes would share
    // roles and passwords.
    prefixo_ = u"T"_s + QUuid::createUuid().toString(QUuid::Id128).left(6).toUpper() + u"_"_s;

    Exec(u"INSERT INTO td_fil (codfil, nomfil, cgcfil, filati) VALUES"
         " ('001', 'LOJA UM', '12345678000190', 'T'),"
         " ('002', 'LOJA DOIS', '12.345.678/0002-71', 'T'),"
         " ('003', 'LOJA FECHADA', NULL, 'F')"_s);
    // No WHERE: all three branches, the inactive one included, point to this test cluster, so the
    // rows must exist first.
    Exec(u"UPDATE td_fil SET servid = '127.0.0.1:%1', datbas = '%2'"_s.arg(testdb::cluster().port).arg(Banco()));
    Exec(u"UPDATE tt_cfg SET nomemp = 'EMPRESA DE TESTE'"_s);

    const QString md5 = DigestParaHex(MD5Texto(kSenha));
    criaUsuario(Gerente(), u"    11"_s, kSenha, 2, md5, {}, {}, {}, u"generate_series(1, 1000)"_s);
    criaUsuario(Vendedor(), u"    12"_s, kSenha, 2, md5, {}, {}, {}, u"307"_s);
    criaUsuario(Vinculado(), u"    13"_s, kSenha, 2, md5, {}, {}, u"002"_s, u"307"_s);
    // No MD5 here, only the two older digests. They are computed from branch, user code and
    // password, so the code must keep the same leading blanks as the row.
    criaUsuario(Antigo(), u"    14"_s, u"antiga"_s, 2, {}, CodificaSenha(u"001"_s, u"    14"_s, 1, u"antiga"_s),
                CodificaSenha(u"001"_s, u"    14"_s, 2, u"antiga"_s), {}, u"307"_s);
    criaUsuario(Inativo(), u"    15"_s, kSenha, -2, md5, {}, {}, {}, u"307"_s);
    // The series stops at 306, one short of the login permission 307; Gerente()'s 1 to 1000
    // includes it.
    criaUsuario(SemAcesso(), u"    16"_s, kSenha, 2, md5, {}, {}, {}, u"generate_series(1, 306)"_s);
    criaPapel(SemCadastro(), kSenha);

    InicializaSessao();
    dm_ = std::make_unique<TdmGeral>();
    menu_ = std::make_unique<TfrmMenu>();
    dummy_ = std::make_unique<TDUMMY>();
}

Mundo::~Mundo()
{
    // Explicit resets because member order would destroy dm_ before menu_. The suite goes after
    // the objects that use its database, and pasta_ is removed only after this body.
    dummy_.reset();
    menu_.reset();
    dm_.reset();
    suite_.reset();
    SetUserTemporaryFolder(QString());
    SetUserDataFolder(QString());
}

void Mundo::criaPapel(const QString &nome, const QString &senha)
{
    // The role is created only if missing, but the password is set either way. Double quotes keep
    // the upper-case name, which PostgreSQL would otherwise fold to lower case.
    testdb::superuserExec(
        u"postgres"_s,
        u"DO $$ BEGIN IF NOT EXISTS (SELECT 1 FROM pg_roles WHERE rolname = '%1') THEN "
        "CREATE ROLE \"%1\" LOGIN; END IF; END $$; ALTER ROLE \"%1\" PASSWORD '%2'"_s.arg(nome, senha));
    // Grants on schema objects are stored per database, so this runs on the suite's database. ALL
    // TABLES covers the tables that exist at this moment.
    Exec(u"GRANT USAGE ON SCHEMA \"LOJARA\" TO \"%1\";"
         "GRANT SELECT, INSERT, UPDATE, DELETE ON ALL TABLES IN SCHEMA \"LOJARA\" TO \"%1\";"
         "GRANT USAGE, SELECT, UPDATE ON ALL SEQUENCES IN SCHEMA \"LOJARA\" TO \"%1\""_s.arg(nome));
}

void Mundo::criaUsuario(const QString &apelido, const QString &codigo, const QString &senha, int signat,
                        const QString &csenha, const QString &senha1, const QString &senha2, const QString &filatv,
                        const QString &permissoes)
{
    auto texto = [](const QString &v) { return v.isEmpty() ? u"NULL"_s : u"'"_s + v + u"'"_s; };
    criaPapel(apelido, senha);
    Exec(u"INSERT INTO tt_usu (filusu, codusu, apeusu, nomusu, signat, csenha, senha1, senha2, filatv)"
         " VALUES ('001', '%1', '%2', 'USUARIO %2', %3, %4, %5, %6, %7)"_s.arg(codigo, apelido)
             .arg(signat)
             .arg(texto(csenha), texto(senha1), texto(senha2), texto(filatv)));
    // permissoes: "generate_series(a, b)" or one number
    const QString origem =
        permissoes.startsWith(u"generate"_s) ? permissoes + u" AS v(n)"_s : u"(VALUES (%1)) AS v(n)"_s.arg(permissoes);
    // Both forms yield rows v(n): "307" becomes (VALUES (307)) and inserts one permission,
    // "generate_series(1, 306)" inserts 306.
    Exec(u"INSERT INTO user_permission (filusu, codusu, numper) SELECT '001', '%1', n FROM %2"_s.arg(codigo, origem));
}

void Mundo::Exec(const QString &sql) { testdb::superuserExec(Banco(), sql); }

QVariant Mundo::Valor(const QString &sql)
{
    // Stays invalid when the connection or the query fails or no row comes back; otherwise it
    // holds the first column of the first row.
    QVariant valor;
    {
        // The inner block ends the life of db and the query before removeDatabase, since Qt warns
        // and leaves queries unusable if a connection is removed while still in use.
        QSqlDatabase db = QSqlDatabase::addDatabase(u"QPSQL"_s, u"login-fixture-valor"_s);
        db.setHostName(testdb::cluster().socketDir);
        db.setPort(testdb::cluster().port);
        db.setDatabaseName(Banco());
        db.setUserName(u"postgres"_s);
        if (db.open()) {
            QSqlQuery q(db);
            if (q.exec(sql) && q.next())
                valor = q.value(0);
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(u"login-fixture-valor"_s);
    return valor;
}

void Mundo::ReconectaGeralComoDono()
{
    SharedDatabase().Close();
    SharedDatabase().Open(testdb::params(Banco()));
}

} // namespace login_fixture
