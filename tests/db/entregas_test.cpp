// The delivery tables against the real server: delivery items numbered, lettered and stamped
// by the database, loads and manifests with their lines and logs, assembly orders.
#include "dbtest.h"
#include "support/outrasessao.h"

#include "platform/exception.h"

#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <gtest/gtest.h>
#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <thread>

using testdb::OutraSessao;

namespace {

class Entregas : public ::testing::Test {
protected:
    void SetUp() override { suite_ = std::make_unique<DatabaseSuite>(QStringLiteral("entregas")); }
    void TearDown() override { suite_.reset(); }

    Connection &G() { return suite_->Geral(); }

    // The message of a statement that must be refused (empty when it was accepted).
    QString Recusa(const QString &sql)
    {
        try {
            dbtest::Executa(G(), sql);
        } catch (const EDatabaseError &e) {
            return e.Message();
        }
        return {};
    }

    std::unique_ptr<DatabaseSuite> suite_;
};

const QString kItemDav = QStringLiteral(
    "INSERT INTO tt_ivo (filvol, filped, tipped, numped, numite, filusu, codusu, flgest) "
    "VALUES ('001', '001', 'O', '00000123', %1, '001', '     1', 'A')");

} // namespace

// The files of the delivery tables run again over a database that holds them: nothing is
// created twice, nothing is lost, and the rules still apply once.
TEST_F(Entregas, SchemaAndRulesRunAgainOverThemselves)
{
    dbtest::Executa(G(), kItemDav.arg(1));
    const QString marca = QStringLiteral(
        "SELECT (SELECT count(*) FROM information_schema.columns WHERE table_schema = current_schema() "
        "        AND table_name IN ('tt_ivo','tt_vol','tt_rom','tt_iro','tl_rom','tl_iro','tt_mon','tl_mon','tt_usu')) "
        "|| '/' || (SELECT count(*) FROM pg_trigger WHERE NOT tgisinternal AND tgrelid IN "
        "           ('tt_ivo'::regclass, 'tt_rom'::regclass, 'tt_iro'::regclass, 'tt_mon'::regclass)) "
        "|| '/' || (SELECT count(*) FROM pg_indexes WHERE schemaname = current_schema() "
        "           AND tablename IN ('tt_ivo','tt_vol','tt_rom','tt_iro','tl_rom','tl_iro','tt_mon','tl_mon'))");
    const QString antes = dbtest::Valor(G(), marca).toString();
    suite_->Exec(QStringLiteral("SET client_min_messages = warning"));   // "already exists, skipping"
    for (const char *arquivo : {"db/schema/150_entregas.sql", "db/functions/150_entregas.sql"}) {
        const QString sql = dbtest::LerArquivo(QString::fromUtf8(arquivo));
        ASSERT_FALSE(sql.isEmpty()) << arquivo;
        EXPECT_NO_THROW(suite_->Exec(sql)) << arquivo;
    }
    EXPECT_EQ(dbtest::Valor(G(), marca).toString(), antes);
    EXPECT_EQ(dbtest::Valor(G(), QStringLiteral("SELECT fazmon FROM tt_usu WHERE codusu = '     1'")).toString(),
              QStringLiteral("F"));
    // the row is still there and the next item is numbered once, after it
    dbtest::Executa(G(), kItemDav.arg(2));
    EXPECT_EQ(dbtest::Coluna(G(), QStringLiteral("SELECT '[' || sequen || ']' FROM tt_ivo ORDER BY sequen")),
              (QStringList{"[         1]", "[         2]"}));
}

// Every writer leaves sequen, origem and temrom to the database; empty texts mean "none".
TEST_F(Entregas, DeliveryItemsGetTheirNumberOriginAndLoadLetterFromTheDatabase)
{
    struct Caso {
        const char *como;
        const char *sql;
        const char *esperado;   // sequen|origem|temrom
    };
    const Caso casos[] = {
        {"DAV item, sequen left out",
         "INSERT INTO tt_ivo (filvol, filped, tipped, numped, numite, flgest) VALUES ('001', '001', 'O', '00000123', 1, 'A')",
         "[         1]|O|F"},
        {"note item, sequen and the other groups sent empty",
         "INSERT INTO tt_ivo (filvol, sequen, filped, tipped, numped, numite, filive, seqive, numive, filipe, numipe, "
         "iteipe, filrom, seqrom) VALUES ('001', '', '', '', '', NULL, '001', '         7', 1, '', '', NULL, '', '')",
         "[         2]|V|F"},
        {"restock item on a load",
         "INSERT INTO tt_ivo (filvol, sequen, filipe, numipe, iteipe, filrom, seqrom, flgest) "
         "VALUES ('001', NULL, '001', '00000001', 1, '001', '        12', 'P')",
         "[         3]|R|T"},
        {"a number sent by the writer is kept",
         "INSERT INTO tt_ivo (filvol, sequen, filped, tipped, numped, numite) VALUES ('001', '        40', '001', 'O', '00000123', 2)",
         "[        40]|O|F"},
        {"and the next numbers run after it",
         "INSERT INTO tt_ivo (filvol, filped, tipped, numped, numite) VALUES ('001', '001', 'O', '00000123', 3)",
         "[        41]|O|F"},
        {"another branch",
         "INSERT INTO tt_ivo (filvol, filive, seqive, numive) VALUES ('002', '002', '         3', 1)",
         "[        42]|V|F"},
    };
    for (const Caso &k : casos) {
        dbtest::Executa(G(), QString::fromUtf8(k.sql));
        EXPECT_EQ(dbtest::Valor(G(), QStringLiteral("SELECT '[' || sequen || ']|' || COALESCE(origem, '-') || '|' || temrom "
                                            "FROM tt_ivo ORDER BY sequen DESC LIMIT 1")).toString(),
                  QString::fromUtf8(k.esperado))
            << k.como;
    }
    // empty texts of the other groups were stored as NULL
    EXPECT_EQ(dbtest::Numero(G(), QStringLiteral("SELECT count(*) FROM tt_ivo WHERE sequen = '         2' AND filped IS NULL "
                                         "AND numped IS NULL AND filipe IS NULL AND filrom IS NULL")), 1.0);

    // the load letter follows the load as the distribution moves the item
    struct Passo {
        const char *sql;
        const char *temrom;
    };
    const Passo passos[] = {
        {"UPDATE tt_ivo SET filrom = '001', seqrom = '        12', flgest = 'P' WHERE sequen = '         1'", "T"},
        {"UPDATE tt_ivo SET seqrom = NULL WHERE sequen = '         1'", "F"},
        {"UPDATE tt_ivo SET seqrom = '        13' WHERE sequen = '         1'", "T"},
        {"UPDATE tt_ivo SET filrom = '', seqrom = '' WHERE sequen = '         1'", "F"},
    };
    for (const Passo &p : passos) {
        dbtest::Executa(G(), QString::fromUtf8(p.sql));
        EXPECT_EQ(dbtest::Valor(G(), QStringLiteral("SELECT temrom FROM tt_ivo WHERE sequen = '         1'")).toString(),
                  QString::fromUtf8(p.temrom))
            << p.sql;
    }
    EXPECT_EQ(dbtest::Numero(G(), QStringLiteral("SELECT count(*) FROM tt_ivo WHERE sequen = '         1' AND filrom IS NULL "
                                         "AND seqrom IS NULL")), 1.0);
}

// dathor is the time of every write; datsep the time the item was picked.
TEST_F(Entregas, DeliveryItemsAreStampedAtEachWriteAndWhenPicked)
{
    dbtest::Executa(G(), kItemDav.arg(1));
    // a writer's own dathor does not stand: the row carries the time of its last write
    dbtest::Executa(G(), QStringLiteral("UPDATE tt_ivo SET dathor = '2001-01-01', contem = 2"));
    EXPECT_EQ(dbtest::Numero(G(), QStringLiteral("SELECT count(*) FROM tt_ivo WHERE dathor >= agora() - interval '1 hour'")), 1.0);

    const QString agora = QStringLiteral("AGORA");
    struct Passo {
        const char *como;
        const char *sql;
        QString datsep;   // "AGORA": the time of the write; empty: NULL
    };
    const Passo passos[] = {
        {"counted, still open", "UPDATE tt_ivo SET contem = 3", {}},
        {"picked", "UPDATE tt_ivo SET flgest = 'P'", agora},
        {"a picking time set by a writer stays", "UPDATE tt_ivo SET datsep = '2026-01-05 10:00'", QStringLiteral("2026-01-05 10:00")},
        {"closed by the picking", "UPDATE tt_ivo SET flgest = 'E'", QStringLiteral("2026-01-05 10:00")},
        {"set to be returned", "UPDATE tt_ivo SET flgest = 'D'", QStringLiteral("2026-01-05 10:00")},
        {"opened again", "UPDATE tt_ivo SET flgest = 'A'", {}},
        {"missing", "UPDATE tt_ivo SET flgest = 'F'", {}},
        {"picked again", "UPDATE tt_ivo SET flgest = 'P'", agora},
    };
    for (const Passo &p : passos) {
        dbtest::Executa(G(), QString::fromUtf8(p.sql));
        const QString lido = dbtest::Valor(G(), QStringLiteral("SELECT CASE WHEN datsep IS NULL THEN '' "
                                                       "WHEN datsep = dathor THEN 'AGORA' "
                                                       "ELSE to_char(datsep, 'YYYY-MM-DD HH24:MI') END FROM tt_ivo"))
                                 .toString();
        EXPECT_EQ(lido, p.datsep) << p.como;
    }
    // an item inserted already picked (a split part of the distribution) carries its time
    dbtest::Executa(G(), QStringLiteral("INSERT INTO tt_ivo (filvol, filped, tipped, numped, numite, flgest, contem, signat) "
                                "VALUES ('001', '001', 'O', '00000123', 2, 'P', 1, 0)"));
    EXPECT_EQ(dbtest::Numero(G(), QStringLiteral("SELECT count(*) FROM tt_ivo WHERE numite = 2 AND datsep = dathor")), 1.0);
}

// Exactly one origin group, filled whole.
TEST_F(Entregas, ADeliveryItemWithoutExactlyOneWholeOriginIsRefused)
{
    struct Caso {
        const char *como;
        const char *valores;   // filped, tipped, numped, numite, filive, seqive, numive, filipe, numipe, iteipe
    };
    const Caso recusados[] = {
        {"DAV and note", "'001', 'O', '00000123', 1, '001', '         7', 1, NULL, NULL, NULL"},
        {"DAV and restock", "'001', 'O', '00000123', 1, NULL, NULL, NULL, '001', '00000001', 1"},
        {"note and restock", "NULL, NULL, NULL, NULL, '001', '         7', 1, '001', '00000001', 1"},
        {"none", "NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL"},
        {"only blanks", "'', ' ', '', NULL, '   ', '', NULL, '', '', NULL"},
        {"a DAV group without its item", "'001', 'O', '00000123', NULL, NULL, NULL, NULL, NULL, NULL, NULL"},
        {"a whole DAV group and a stray note branch", "'001', 'O', '00000123', 1, '001', NULL, NULL, NULL, NULL, NULL"},
    };
    for (const Caso &k : recusados) {
        const QString erro = Recusa(QStringLiteral("INSERT INTO tt_ivo (filvol, filped, tipped, numped, numite, filive, "
                                                   "seqive, numive, filipe, numipe, iteipe) VALUES ('001', %1)")
                                        .arg(QString::fromUtf8(k.valores)));
        EXPECT_TRUE(erro.contains(QStringLiteral("ck_ivo_origem"))) << k.como << ": " << erro.toStdString();
    }
    EXPECT_EQ(dbtest::Numero(G(), QStringLiteral("SELECT count(*) FROM tt_ivo")), 0.0);

    // an update that adds a second group is refused as well
    dbtest::Executa(G(), kItemDav.arg(1));
    EXPECT_TRUE(Recusa(QStringLiteral("UPDATE tt_ivo SET filive = '001', seqive = '         7', numive = 1"))
                    .contains(QStringLiteral("ck_ivo_origem")));
    EXPECT_EQ(dbtest::Valor(G(), QStringLiteral("SELECT origem FROM tt_ivo")).toString(), QStringLiteral("O"));
}

// Two stations insert delivery items of one branch at the same time: neither waits for the
// other, and the numbers are distinct.
TEST_F(Entregas, TwoSessionsInsertingItemsOfOneBranchAtOnceGetDistinctNumbers)
{
    const QString banco = suite_->Name();
    // A opens a DAV for picking: two items inserted, not yet committed
    G().StartTransaction();
    dbtest::Executa(G(), kItemDav.arg(1));
    dbtest::Executa(G(), kItemDav.arg(2));
    // B, meanwhile, opens a sales note of the same branch and commits
    OutraSessao b(banco, [](Connection &c) {
        c.StartTransaction();
        dbtest::Executa(c, QStringLiteral("INSERT INTO tt_ivo (filvol, filive, seqive, numive, flgest) "
                                  "VALUES ('001', '001', '         7', 1, 'A')"));
        const QString seq = dbtest::Valor(c, QStringLiteral("SELECT sequen FROM tt_ivo WHERE filive = '001'")).toString();
        c.Commit();
        return seq;
    });
    const bool esperou = b.EsperaUmBloqueio(G());
    if (esperou)
        G().Commit();   // lets B end before the test fails
    EXPECT_FALSE(esperou) << "B's insert waited for A's transaction";
    const QString deB = b.Resultado();
    if (!esperou)
        G().Commit();
    EXPECT_EQ(deB, QStringLiteral("         3"));
    EXPECT_EQ(dbtest::Coluna(G(), QStringLiteral("SELECT '[' || sequen || ']' || origem FROM tt_ivo ORDER BY sequen")),
              (QStringList{"[         1]O", "[         2]O", "[         3]V"}));

    // a transaction that rolls back leaves a gap, never a repeated number
    G().StartTransaction();
    dbtest::Executa(G(), kItemDav.arg(3));
    G().Rollback();
    dbtest::Executa(G(), kItemDav.arg(3));
    EXPECT_EQ(dbtest::Valor(G(), QStringLiteral("SELECT sequen FROM tt_ivo WHERE numite = 3")).toString(),
              QStringLiteral("         5"));
}

// A manifest inserted as the manifest screen or the distribution insert it is open, has a
// creation time, and its closing writes the line the closing time is read from.
TEST_F(Entregas, AManifestIsCreatedOpenAndItsClosingIsLogged)
{
    // the manifest screen: no state, the station's clock; the distribution: no time
    dbtest::Executa(G(), QStringLiteral("INSERT INTO tt_rom (codfil, sequen, filmot, codmot, tipmot, filtra, codtra, tiptra, "
                                "vlrfre, placas, observ, filusu, codusu, datope, atu_em) VALUES ('001', "
                                "lpad(nextval('sqrom')::text, 10), '001', '    10', 'O', '001', '    11', 'T', 50, "
                                "'ABC1234', NULL, '001', '     1', '2026-03-01 08:00', '2026-03-01 08:00')"));
    dbtest::Executa(G(), QStringLiteral("INSERT INTO tt_rom (codfil, sequen, filmot, codmot, tipmot, placas, flgest) "
                                "VALUES ('001', lpad(nextval('sqrom')::text, 10), '001', '    10', 'O', 'ABC1234', 'A')"));
    EXPECT_EQ(dbtest::Coluna(G(), QStringLiteral("SELECT '[' || sequen || ']' || flgest || '|' || "
                                         "CASE WHEN datope >= agora() - interval '1 hour' THEN 'servidor' "
                                         "ELSE to_char(datope, 'YYYY-MM-DD HH24:MI') END FROM tt_rom ORDER BY sequen")),
              (QStringList{"[         1]A|2026-03-01 08:00", "[         2]A|servidor"}));

    // the closing time as the manifest screen reads it
    const QString datfec = QStringLiteral(
        "SELECT to_char(COALESCE((SELECT max(l.datope) FROM tl_rom l WHERE l.filrom = r.codfil AND l.seqrom = r.sequen "
        "  AND (upper(l.msglog) LIKE '%STATUS: DE A PARA F%' OR upper(l.msglog) LIKE '%STATUS: DE E PARA F%')), "
        "  r.datope), 'YYYY-MM-DD HH24:MI') FROM tt_rom r WHERE r.codfil = '001' AND r.sequen = '         1'");
    EXPECT_EQ(dbtest::Valor(G(), datfec).toString(), QStringLiteral("2026-03-01 08:00"));

    struct Passo {
        const char *como;
        const char *sql;
        const char *log;   // the log line the write adds ("" none)
    };
    const Passo passos[] = {
        {"signature only", "UPDATE tt_rom SET signat = 3", ""},
        {"closed by the distribution", "UPDATE tt_rom SET flgest = 'F', signat = 4", "STATUS: DE A PARA F"},
        {"reopened with a new plate", "UPDATE tt_rom SET flgest = 'A', placas = 'XYZ9876', atu_em = '2026-03-02 09:00'",
         "STATUS: DE F PARA A\nPLACAS: ABC1234 -> XYZ9876"},
        {"delivered", "UPDATE tt_rom SET flgest = 'E'", "STATUS: DE A PARA E"},
        {"saved unchanged", "UPDATE tt_rom SET atu_em = '2026-03-02 10:00'", ""},
        {"closed after delivery", "UPDATE tt_rom SET flgest = 'F'", "STATUS: DE E PARA F"},
    };
    for (const Passo &p : passos) {
        const double antes = dbtest::Numero(G(), QStringLiteral("SELECT count(*) FROM tl_rom WHERE seqrom = '         1'"));
        dbtest::Executa(G(), QString::fromUtf8(p.sql) + QStringLiteral(" WHERE codfil = '001' AND sequen = '         1'"));
        const QStringList novas = dbtest::Coluna(G(), QStringLiteral("SELECT msglog FROM tl_rom WHERE seqrom = '         1' "
                                                             "ORDER BY datope, ctid OFFSET %1").arg(antes));
        EXPECT_EQ(novas.join(QLatin1Char('|')), QString::fromUtf8(p.log)) << p.como;
    }
    // the closing time is now the time of a closing line, and the log names the session's user
    EXPECT_EQ(dbtest::Valor(G(), datfec).toString(),
              dbtest::Valor(G(), QStringLiteral("SELECT to_char(max(datope), 'YYYY-MM-DD HH24:MI') FROM tl_rom "
                                        "WHERE msglog LIKE 'STATUS: DE % PARA F%'")).toString());
    EXPECT_NE(dbtest::Valor(G(), datfec).toString(), QStringLiteral("2026-03-01 08:00"));
    EXPECT_EQ(dbtest::Coluna(G(), QStringLiteral("SELECT DISTINCT filusu || '/' || codusu FROM tl_rom")),
              QStringList{QStringLiteral("001/     1")});
    EXPECT_EQ(dbtest::Coluna(G(), QStringLiteral("SELECT msglog FROM tl_rom WHERE seqrom = '         2'")),
              QStringList{QStringLiteral("Inclusão")});
    EXPECT_TRUE(Recusa(QStringLiteral("UPDATE tt_rom SET vlrfre = -1 WHERE sequen = '         2'"))
                    .contains(QStringLiteral("ck_rom_vlrfre")));
}

// A line sent with empty times gets them; cancelling it gives it a number of its own, so the
// same sale saves again beside it; its log follows it.
TEST_F(Entregas, ACancelledManifestLineGetsItsOwnNumberAndTheSaleSavesAgainBesideIt)
{
    dbtest::Executa(G(), QStringLiteral("INSERT INTO tt_rom (codfil, sequen, filusu, codusu) VALUES ('001', '         1', '001', '     1')"));
    const QString linha = QStringLiteral(
        "INSERT INTO tt_iro (codfil, sequen, filven, seqven, seqcan, flgest, entreg, datent, observ, filcli, codcli, "
        "filusu, codusu, filalt, codalt, datope, atu_em) VALUES ('001', '         1', '001', '        77', "
        "'         0', 'N', 'A', NULL, NULL, '001', '    20', '001', '     1', NULL, NULL, NULL, NULL)");
    dbtest::Executa(G(), linha);
    EXPECT_EQ(dbtest::Numero(G(), QStringLiteral("SELECT count(*) FROM tt_iro WHERE datope IS NOT NULL AND atu_em IS NOT NULL")), 1.0);

    // the manifest screen writes the line back with datope empty and the old key
    dbtest::Executa(G(), QStringLiteral("UPDATE tt_iro SET datope = '2026-03-01 08:00' WHERE seqven = '        77'"));
    dbtest::Executa(G(), QStringLiteral("UPDATE tt_iro SET flgest = 'C', filalt = '001', codalt = '     9', datope = NULL, "
                                "atu_em = NULL WHERE codfil = '001' AND sequen = '         1' AND filven = '001' "
                                "AND seqven = '        77' AND seqcan = '         0'"));
    const QString seqcan1 = dbtest::Valor(G(), QStringLiteral("SELECT seqcan FROM tt_iro WHERE flgest = 'C'")).toString();
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^ *[1-9][0-9]*$")).match(seqcan1).hasMatch()) << seqcan1.toStdString();
    EXPECT_EQ(seqcan1.size(), 10);
    EXPECT_EQ(dbtest::Valor(G(), QStringLiteral("SELECT to_char(datope, 'YYYY-MM-DD HH24:MI') || '|' || (atu_em IS NOT NULL) "
                                        "FROM tt_iro WHERE flgest = 'C'")).toString(),
              QStringLiteral("2026-03-01 08:00|true"));

    // the sale is listed again on the same manifest, and cancelled again: another number
    dbtest::Executa(G(), linha);
    dbtest::Executa(G(), QStringLiteral("UPDATE tt_iro SET flgest = 'C' WHERE seqcan = '         0'"));
    dbtest::Executa(G(), linha);
    EXPECT_EQ(dbtest::Coluna(G(), QStringLiteral("SELECT flgest FROM tt_iro ORDER BY seqcan = '         0', seqcan")),
              (QStringList{"C", "C", "N"}));
    EXPECT_EQ(dbtest::Numero(G(), QStringLiteral("SELECT count(DISTINCT seqcan) FROM tt_iro")), 3.0);

    // each line's log is found by its own key
    const QString log = QStringLiteral("SELECT string_agg(msglog, '|' ORDER BY datope, ctid) FROM tl_iro "
                                       "WHERE codfil = '001' AND sequen = '         1' AND filven = '001' "
                                       "AND seqven = '        77' AND seqcan = :c::text");
    EXPECT_EQ(dbtest::Valor(G(), log, {{QStringLiteral("c"), seqcan1}}).toString(),
              QStringLiteral("Inclusão|STATUS: DE N PARA C\nCODALT: (vazio) ->      9\nFILALT: (vazio) -> 001"));
    EXPECT_EQ(dbtest::Valor(G(), log, {{QStringLiteral("c"), QStringLiteral("         0")}}).toString(), QStringLiteral("Inclusão"));

    // a line cancelled before it was ever stored is saved with a number of its own as well
    dbtest::Executa(G(), QString(linha).replace(QStringLiteral("'        77'"), QStringLiteral("'        78'"))
                     .replace(QStringLiteral("'N', 'A'"), QStringLiteral("'C', 'A'")));
    EXPECT_NE(dbtest::Valor(G(), QStringLiteral("SELECT btrim(seqcan) FROM tt_iro WHERE seqven = '        78'")).toString(),
              QStringLiteral("0"));
}

// Assembly orders are saved with an empty number, creator and change time: the database
// fills them and keeps their log.
TEST_F(Entregas, AssemblyOrdersSentWithEmptyKeysGetNumbersTheSessionsUserAndALog)
{
    const QString pedido = QStringLiteral(
        "INSERT INTO tt_mon (codfil, sequen, locali, tipmon, filusu, codusu, filres, codres, flgest, dathor, filive, "
        "seqive, iteive, filcli, codcli, atu_em, observ, filmat, codmat, codcor, codtam) VALUES ('001', '', 'U', '1', "
        "'', '', NULL, NULL, 'A', %1, %2, '001', '    20', NULL, NULL, '001', '  174', 1, 12)");
    dbtest::Executa(G(), pedido.arg(QStringLiteral("'2026-03-01 08:00'"), QStringLiteral("'001', '        77', 1")));
    dbtest::Executa(G(), pedido.arg(QStringLiteral("NULL"), QStringLiteral("NULL, NULL, NULL")));
    dbtest::Executa(G(), pedido.arg(QStringLiteral("NULL"), QStringLiteral("NULL, NULL, NULL")).replace(QStringLiteral("('001', ''"),
                                                                                                 QStringLiteral("('002', ''")));
    EXPECT_EQ(dbtest::Coluna(G(), QStringLiteral(
                              "SELECT codfil || '[' || sequen || ']' || filusu || '/' || codusu || '|' || "
                              "CASE WHEN dathor >= agora() - interval '1 hour' THEN 'servidor' ELSE to_char(dathor, 'YYYY-MM-DD HH24:MI') END "
                              "|| '|' || (atu_em IS NOT NULL) FROM tt_mon ORDER BY sequen")),
              (QStringList{"001[         1]001/     1|2026-03-01 08:00|true", "001[         2]001/     1|servidor|true",
                           "002[         3]001/     1|servidor|true"}));

    // the assembly control writes atu_em back as it read it: the database stamps the change
    dbtest::Executa(G(), QStringLiteral("UPDATE tt_mon SET flgest = 'E', filres = '001', codres = '     5', "
                                "atu_em = '2001-01-01' WHERE codfil = '001' AND sequen = '         1'"));
    EXPECT_EQ(dbtest::Numero(G(), QStringLiteral("SELECT count(*) FROM tt_mon WHERE sequen = '         1' "
                                         "AND atu_em >= agora() - interval '1 hour'")), 1.0);
    EXPECT_EQ(dbtest::Coluna(G(), QStringLiteral("SELECT msglog || '|' || filusu || '/' || codusu FROM tl_mon "
                                         "WHERE codfil = '001' AND sequen = '         1' ORDER BY datope, ctid")),
              (QStringList{"Inclusão|001/     1",
                           "CODRES: (vazio) ->      5\nFILRES: (vazio) -> 001\nFLGEST: A -> E|001/     1"}));
    // an order typed with its own creator keeps it
    dbtest::Executa(G(), pedido.arg(QStringLiteral("NULL"), QStringLiteral("NULL, NULL, NULL"))
                     .replace(QStringLiteral("'', '', NULL, NULL"), QStringLiteral("'002', '     8', NULL, NULL")));
    EXPECT_EQ(dbtest::Valor(G(), QStringLiteral("SELECT filusu || '/' || codusu FROM tt_mon WHERE sequen = '         4'")).toString(),
              QStringLiteral("002/     8"));
}
