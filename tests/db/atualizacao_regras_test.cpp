// An installation from before the rules the schema files add over rows a database already holds
// (unique logins and identities, foreign keys), with rows that break every one of them, upgraded
// by the installer: it never stops on those rows, says in Portuguese in its output and in the
// file it is given which rows break which rule and how to resolve them, and applies everything
// else; once the rows are resolved the next run enforces every rule as a new installation has
// it. (The login meanwhile: ljfsenha_test, "dois usuários pelo mesmo nome".)
#include "dbtest.h"

#include "foundation/ljucrmd5.h"
#include "platform/data/connection.h"
#include "support/testdb.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QIODevice>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// The installer as an installation of that time had it: the schema files named before `ate`.
void CopiaInstaladorAte(const QString &destino, const QString &ate)
{
    const QString db = dbtest::RaizDoProjeto() + QStringLiteral("/db");
    QDir().mkpath(destino + QStringLiteral("/schema"));
    for (const char *arquivo : {"apply.sh", "regras.sql", "reescritos.txt"}) {
        QFile::remove(destino + u'/' + QLatin1String(arquivo));
        ASSERT_TRUE(QFile::copy(db + u'/' + QLatin1String(arquivo), destino + u'/' + QLatin1String(arquivo))) << arquivo;
    }
    for (const QString &nome : QDir(db + QStringLiteral("/schema")).entryList({QStringLiteral("*.sql")}, QDir::Files))
        if (nome < ate && !QFile::exists(destino + QStringLiteral("/schema/") + nome))
            ASSERT_TRUE(QFile::copy(db + QStringLiteral("/schema/") + nome, destino + QStringLiteral("/schema/") + nome));
}

// The rows each stage of that installation was left with, written by other programs and by
// hand before the rules came (foreign keys not checked while they are written).
const char *const kGrade = "INSERT INTO td_fil (codfil, nomfil) VALUES ('001', 'MATRIZ');\n"
                           "INSERT INTO tt_pro (filmat, codmat, desmat) VALUES ('001', '   10', 'CAMISETA');\n"
                           "INSERT INTO tt_gra (filmat, codmat, codcor, codtam) VALUES ('001', '   10', 1, 1);\n";

struct Etapa {
    const char *ate;     // the schema files installed: those named before this
    QString linhas;      // what the installation then held
};

QString Md5(const QString &senha) { return DigestParaHex(MD5Texto(senha)); }

// The superuser on the database, over the cluster's socket.
ConnectionParams Superusuario(const QString &banco)
{
    ConnectionParams p = testdb::params(banco, QStringLiteral("postgres"), QString());
    p.host = testdb::cluster().socketDir;
    return p;
}

// Statements (separated by ";" at a line's end) run one by one as the superuser, with the
// triggers and foreign keys of the tables off, as rows written by hand or by another program.
void Escreve(const QString &banco, const QString &linhas)
{
    Connection c(QStringLiteral("atualizacao-escrita"));
    c.Open(Superusuario(banco));
    c.ExecuteDirect(QStringLiteral("SET search_path = \"LOJARA\", public, oracle, pg_catalog"));
    c.ExecuteDirect(QStringLiteral("SET session_replication_role = replica"));
    for (const QString &comando : linhas.split(QStringLiteral(";\n"), Qt::SkipEmptyParts))
        if (!comando.trimmed().isEmpty())
            c.ExecuteDirect(comando);
    c.Close();
}

// The rules a new installation has (the test template): each definition by its name.
QStringList Definicoes(Connection &c, const QStringList &regras)
{
    const QString lista = QStringLiteral("'") + regras.join(QStringLiteral("','")) + QStringLiteral("'");
    return dbtest::Coluna(c, QStringLiteral(
        "SELECT conname || ': ' || pg_get_constraintdef(oid) FROM pg_constraint WHERE conname IN (%1)"
        " UNION ALL SELECT indexname || ': ' || indexdef FROM pg_indexes WHERE indexname IN (%1)"
        "   AND indexname NOT IN (SELECT conname FROM pg_constraint) ORDER BY 1").arg(lista));
}

} // namespace

TEST(AtualizacaoRegras, AnUpgradeNeverStopsOnRowsThatBreakARuleAndEnforcesItOnceTheyAreResolved)
{
    const QString banco = QStringLiteral("t_regras_%1").arg(QCoreApplication::applicationPid());
    testdb::dropDatabase(banco);
    QTemporaryDir pasta;
    ASSERT_TRUE(pasta.isValid());
    const QString antigo = pasta.filePath(QStringLiteral("db"));
    const QString avisos = pasta.filePath(QStringLiteral("avisos.txt"));
    const QString senha = Md5(QStringLiteral("Segura7x"));
    const Etapa etapas[] = {
        // users "ANA" and "ana"; an external code with and without its zeros
        {"051", QStringLiteral("INSERT INTO tt_usu (filusu, codusu, apeusu, nomusu, signat, csenha, codext) VALUES"
                               " ('001', '1', 'ANA', 'Ana Lima', 2, '%1', '0000000012'),"
                               " ('001', '5', 'ana', 'Ana Souza', 2, '%1', NULL),"
                               " ('001', '6', 'BIA', 'Bia', 2, '%1', '12'),"
                               " ('001', '7', 'BETO', 'Beto', 2, '%1', NULL);\n").arg(senha)},
        // a sale active on two manifests
        {"181", QStringLiteral("INSERT INTO tt_iro (codfil, sequen, filven, seqven, seqcan, flgest) VALUES"
                               " ('001', '         1', '001', '        77', '         0', 'N'),"
                               " ('001', '         2', '001', '        77', '         0', 'N');\n")},
        // a reason of a branch that is gone; one batch twice, of a supplier that is gone; entries,
        // sale and DAV items naming a batch, and an import, that are gone
        {"210", QString::fromLatin1(kGrade) + QStringLiteral(
                    "INSERT INTO td_lan (codtab, deslan, sinlan, fillan) VALUES (9, 'AJUSTE', '+', '999');\n"
                    "INSERT INTO tt_lot (codfil, sequen, filmat, codmat, codcor, codtam, numlot, filfor, codfor) VALUES"
                    " ('001', '1', '001', '   10', 1, 1, 'L1', '001', '    99'),"
                    " ('002', '2', '001', '   10', 1, 1, 'L1', '001', '    99');\n"
                    "INSERT INTO tt_lan (codfil, filmat, codmat, codcor, codtam, datmov, qtdmov, fillot, seqlot) VALUES"
                    " ('001', '001', '   10', 1, 1, localtimestamp(0), 1, '001', '999');\n"
                    "INSERT INTO tt_ive (codfil, sequen, numite, filmat, codmat, codcor, codtam, fillot, seqlot, filoip, seqoip)"
                    " VALUES ('001', '         5', 1, '001', '   10', 1, 1, '001', '999', '001', '       999');\n"
                    "INSERT INTO tt_ior (codfil, tipped, numped, numite, filmat, codmat, codcor, codtam, fillot, seqlot)"
                    " VALUES ('001', 'D', '       8', 1, '001', '  404', 1, 1, '001', '999');\n")},
        // a product and a grade item that are gone, named by an NCM, the configuration,
        // characteristics, a sales suggestion, a purchase-order item and a daily summary; two
        // purchase-order items of one identifier
        {"212", QStringLiteral(
                    "INSERT INTO tt_ncm (codncm, nomncm, filmat, codmat) VALUES ('99999999', 'NCM', '001', '  404');\n"
                    "INSERT INTO tt_cfg (filmat_aux) SELECT NULL WHERE NOT EXISTS (SELECT 1 FROM tt_cfg);\n"
                    "UPDATE tt_cfg SET filmat_aux = '001', codmat_aux = '  404';\n"
                    "INSERT INTO td_crt (codtab, descrt, usodet) VALUES (1, 'COR', 'P');\n"
                    "INSERT INTO tt_crtxpro (filmat, codmat, codcrt) VALUES ('001', '  404', 1);\n"
                    "INSERT INTO tt_crtxgra (filmat, codmat, codcor, codtam, codcrt) VALUES ('001', '  404', 1, 1, 1);\n"
                    "INSERT INTO tt_crtxend (filcli, codcli, filend, numend, codcrt) VALUES ('001', '    40', '001', 1, 1);\n"
                    "INSERT INTO tt_cxg (codfil, filmat, codmat, codcor, codtam, filcxg, codcxg, corcxg, tamcxg) VALUES"
                    " ('001', '001', '   10', 1, 1, '001', '  404', 1, 1);\n"
                    "INSERT INTO tt_ipe (codfil, numped, numite, filmat, codmat, codcor, codtam, sequen) VALUES"
                    " ('001', '       3', 1, '001', '  404', 1, 1, '         7'),"
                    " ('001', '       3', 2, '001', '   10', 1, 1, '         7');\n"
                    "INSERT INTO tr_mov (codfil, filmat, codmat, codcor, codtam, datmov) VALUES"
                    " ('001', '001', '  404', 1, 1, date_trunc('day', localtimestamp(0)));\n")},
    };
    for (const Etapa &e : etapas) {
        SCOPED_TRACE(e.ate);
        CopiaInstaladorAte(antigo, QString::fromLatin1(e.ate));
        QString saida;
        ASSERT_EQ(dbtest::AplicaInstaladorDe(antigo, banco, false, &saida), 0) << saida.toStdString();
        Escreve(banco, e.linhas);
        if (QByteArray(e.ate) == "051")
            // an installer of that time kept no pending rules
            testdb::superuserExec(banco, QStringLiteral(
                "DROP TABLE public.regras_pendentes; DROP PROCEDURE public.aplica_regra_unica, public.aplica_chave_estrangeira;"
                "DROP FUNCTION public.aplica_regra, public.regra_mostra, public.regras_reaplica, public.regras_relatorio;"));
    }

    // the upgrade to this version
    QString saida;
    ASSERT_EQ(dbtest::AplicaInstaladorDe(dbtest::RaizDoProjeto() + QStringLiteral("/db"), banco, false, &saida, avisos), 0)
        << saida.toStdString();
    QFile arquivo(avisos);
    ASSERT_TRUE(arquivo.open(QIODevice::ReadOnly));
    const QString relatorio = QString::fromUtf8(arquivo.readAll());
    arquivo.close();
    EXPECT_TRUE(saida.contains(relatorio.trimmed())) << saida.toStdString();
    EXPECT_FALSE(saida.contains(QStringLiteral("ERROR"))) << saida.toStdString();
    const QStringList regras{
        QStringLiteral("ux_tt_usu_apeusu"), QStringLiteral("ux_tt_usu_codext"), QStringLiteral("ux_iro_venda_ativa"),
        QStringLiteral("fk_dlan_fil"),      QStringLiteral("ak_lot_numlot"),    QStringLiteral("fk_lot_cli"),
        QStringLiteral("fk_lan_lot"),       QStringLiteral("fk_ive_lot"),       QStringLiteral("fk_ive_oip"),
        QStringLiteral("fk_ior_lot"),       QStringLiteral("fk_ncm_pro"),       QStringLiteral("fk_cfg_pro"),
        QStringLiteral("fk_crtxpro_pro"),   QStringLiteral("fk_crtxgra_gra"),   QStringLiteral("fk_crtxend_end"),
        QStringLiteral("fk_cxg_gra_sugerido"), QStringLiteral("fk_ior_gra"),    QStringLiteral("fk_ipe_gra"),
        QStringLiteral("fk_rmov_gra"),      QStringLiteral("ak_ipe_sequen"),    QStringLiteral("fk_dxi_ipe"),
    };
    EXPECT_TRUE(relatorio.startsWith(QStringLiteral(
        "ATENÇÃO: 21 regra(s) da atualização do banco não puderam ser aplicadas por causa de linhas que já estavam "
        "gravadas. Todo o resto da atualização foi aplicado.\n")))
        << relatorio.toStdString();
    for (const QString &regra : regras)
        EXPECT_TRUE(relatorio.contains(QStringLiteral("Regra \"%1\" de db/schema/").arg(regra))) << regra.toStdString();
    // the users, each by its key, and what to do
    EXPECT_TRUE(relatorio.contains(QStringLiteral(
        "\nRegra \"ux_tt_usu_apeusu\" de db/schema/051_usuarios_unicos.sql (tabela TT_USU): um usuário por apelido, sem "
        "distinguir maiúsculas de minúsculas nem contar os espaços em volta; enquanto houver dois, o login não aceita "
        "esse apelido.\n"
        "2 linha(s) a contrariam:\n"
        "  FILUSU=001, CODUSU=1, APEUSU=ANA, NOMUSU=Ana Lima, SIGNAT=2\n"
        "  FILUSU=001, CODUSU=5, APEUSU=ana, NOMUSU=Ana Souza, SIGNAT=2\n"
        "Como resolver: dê a cada um desses usuários um apelido só seu (ou apague o que sobrar) na tabela TT_USU.\n")))
        << relatorio.toStdString();
    EXPECT_TRUE(relatorio.contains(QStringLiteral(
        "  FILUSU=001, CODUSU=1, CODEXT=0000000012, APEUSU=ANA, SIGNAT=2\n"
        "  FILUSU=001, CODUSU=6, CODEXT=12, APEUSU=BIA, SIGNAT=2\n")))
        << relatorio.toStdString();
    // a foreign key: the row by its key and the values it names
    EXPECT_TRUE(relatorio.contains(QStringLiteral(
        "\nRegra \"fk_dlan_fil\" de db/schema/210_inventarios_coletor.sql (tabela TD_LAN): cada linha de TD_LAN com "
        "FILLAN preenchidos nomeia uma linha de TD_FIL (CODFIL).\n"
        "1 linha(s) a contrariam:\n"
        "  CODTAB=9, FILLAN=999\n"
        "Como resolver: crie em TD_FIL as linhas que faltam, corrija FILLAN nessas linhas de TD_LAN para os de uma linha "
        "que exista, ou apague-as.\n")))
        << relatorio.toStdString();
    // the discounts' link waits for the items' identifiers
    EXPECT_TRUE(relatorio.contains(QStringLiteral("Ela só pode ser aplicada depois da regra \"ak_ipe_sequen\", que está "
                                                  "pendente.\n")));

    Connection geral(QStringLiteral("atualizacao"));
    geral.Open(Superusuario(banco));
    geral.ExecuteDirect(QStringLiteral("SET search_path = \"LOJARA\", public, oracle, pg_catalog"));
    // everything else applied: every file recorded, the latest objects there
    const QStringList arquivos = QDir(dbtest::RaizDoProjeto() + QStringLiteral("/db/schema")).entryList({QStringLiteral("*.sql")})
                                 + QDir(dbtest::RaizDoProjeto() + QStringLiteral("/db/functions")).entryList({QStringLiteral("*.sql")})
                                 + QDir(dbtest::RaizDoProjeto() + QStringLiteral("/db/base")).entryList({QStringLiteral("*.sql")});
    EXPECT_EQ(dbtest::Numero(geral, QStringLiteral("SELECT count(*) FROM public.applied_scripts")), double(arquivos.size()));
    EXPECT_EQ(dbtest::Numero(geral, QStringLiteral("SELECT count(*) FROM pg_proc WHERE proname = 'aplica_movimentos'")), 1.0);
    EXPECT_EQ(dbtest::Numero(geral, QStringLiteral("SELECT count(*) FROM public.regras_pendentes")), double(regras.size()));

    // a run that finds the rows as they were changes nothing and says the same
    ASSERT_EQ(dbtest::AplicaInstalador(banco, false, &saida), 0) << saida.toStdString();
    EXPECT_TRUE(saida.contains(relatorio.trimmed()));

    // the rows resolved (by hand, the program's triggers off): the next run enforces every rule
    Escreve(banco, QStringLiteral(
        "UPDATE tt_usu SET apeusu = 'ANA.SOUZA' WHERE codusu = '5';\n"
        "UPDATE tt_usu SET codext = NULL WHERE codusu = '6';\n"
        "UPDATE tt_iro SET flgest = 'C' WHERE sequen = '         2';\n"
        "UPDATE td_lan SET fillan = '001' WHERE codtab = 9;\n"
        "UPDATE tt_lot SET numlot = 'L2' WHERE codfil = '002';\n"
        "INSERT INTO tt_cli (filcli, codcli, nomcli) VALUES ('001', '    99', 'FORNECEDOR');\n"
        "UPDATE tt_lan SET fillot = '001', seqlot = '1';\n"
        "UPDATE tt_ive SET fillot = NULL, seqlot = NULL, filoip = NULL, seqoip = NULL;\n"
        "UPDATE tt_ior SET fillot = NULL, seqlot = NULL, codmat = '   10';\n"
        "UPDATE tt_ncm SET filmat = NULL, codmat = NULL WHERE codncm = '99999999';\n"
        "UPDATE tt_cfg SET filmat_aux = NULL, codmat_aux = NULL;\n"
        "DELETE FROM tt_crtxpro;\n"
        "DELETE FROM tt_crtxgra;\n"
        "DELETE FROM tt_crtxend;\n"
        "UPDATE tt_cxg SET codcxg = '   10';\n"
        "UPDATE tt_ipe SET codmat = '   10', sequen = '         8' WHERE numite = 1;\n"
        "DELETE FROM tr_mov WHERE codmat = '  404';\n"));
    ASSERT_EQ(dbtest::AplicaInstaladorDe(dbtest::RaizDoProjeto() + QStringLiteral("/db"), banco, false, &saida, avisos), 0)
        << saida.toStdString();
    ASSERT_TRUE(arquivo.open(QIODevice::ReadOnly));
    EXPECT_EQ(arquivo.readAll(), QByteArray());
    EXPECT_FALSE(saida.contains(QStringLiteral("ATENÇÃO")));
    EXPECT_EQ(dbtest::Numero(geral, QStringLiteral("SELECT count(*) FROM public.regras_pendentes")), 0.0);
    {
        Connection modelo(QStringLiteral("modelo"));
        modelo.Open(testdb::params(QStringLiteral("lj_template")));
        const QStringList definicoes = Definicoes(modelo, regras);
        EXPECT_EQ(definicoes.size(), regras.size());
        EXPECT_EQ(Definicoes(geral, regras), definicoes);
    }
    geral.Close();
    testdb::dropDatabase(banco);
}
