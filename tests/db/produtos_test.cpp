// Product master tables: keys as stored, the invariants the database keeps, numbering of
// rows, the foreign keys duplication discovers, and the rich-text reader.
#include "dbtest.h"

#include "platform/exception.h"

#include <gtest/gtest.h>
#include <QScopeGuard>
#include <QString>
#include <QStringList>


namespace {

// Runs the product tests against one database, created and loaded with the shop fixture before the
// first test and deleted after the last. The tests send SQL through G() and compare what comes
// back; Recusa covers the statements the database must refuse. What a test changes stays for the
// tests after it, unless it opens a transaction and rolls it back or works in a database of its
// own. A new test should therefore use product codes and price tables of its own, or put back what
// it altered.
class Produtos : public ::testing::Test {
protected:
    // GoogleTest calls this once for the whole suite, not once per test, so the fixture is loaded
    // a single time.
    static void SetUpTestSuite()
    {
        suite_ = new DatabaseSuite(QStringLiteral("produtos"));
        suite_->Exec(QString::fromUtf8(dbtest::kLojaFixture));
    }
    static void TearDownTestSuite()
    {
        // Deleting here rather than leaving it to static destruction ends the suite database while
        // the test program is still fully running; the null makes a later use through G() fail at
        // once.
        delete suite_;
        suite_ = nullptr;
    }
    // Valid only between SetUpTestSuite and TearDownTestSuite, since it dereferences suite_
    // without a check.
    static Connection &G() { return suite_->Geral(); }

    // Runs a statement that must be refused; returns the server's message.
    static QString Recusa(const QString &sql)
    {
        // Just EDatabaseError counts as a refusal; another exception leaves the helper and fails
        // the test. Call it outside a transaction: after an error PostgreSQL rejects further
        // statements of the same transaction until it is rolled back.
        try {
            dbtest::Executa(G(), sql);
        } catch (const EDatabaseError &e) {
            return e.Message();
        }
        // An accepted statement is reported without stopping the test. The empty string returned
        // next also fails the caller's own check, whether that looks for a fragment of the message
        // or for a non-empty one.
        ADD_FAILURE() << "aceito: " << sql.toStdString();
        return {};
    }
    static DatabaseSuite *suite_;
};
// The static member needs this one definition outside the class; it stays null until the suite is
// set up.
DatabaseSuite *Produtos::suite_ = nullptr;

} // namespace

TEST_F(Produtos, KeysAreComparedAsStored)
{
    // The codes are stored right-aligned with leading blanks, and those blanks take part in the
    // comparison. Code that looks a product up must pad the number first.
    const QString sql = QStringLiteral("SELECT desmat FROM tt_pro WHERE filmat = :filmat::text AND codmat = :codmat::text");
    EXPECT_EQ(dbtest::Valor(G(), sql, {{QStringLiteral("filmat"), QStringLiteral("001")},
                               {QStringLiteral("codmat"), QStringLiteral("  174")}}).toString(),
              QStringLiteral("CAMISETA"));
    // The same product without its two blanks matches no row, which Valor reports as an invalid
    // QVariant rather than as an empty string.
    EXPECT_FALSE(dbtest::Valor(G(), sql, {{QStringLiteral("filmat"), QStringLiteral("001")},
                                  {QStringLiteral("codmat"), QStringLiteral("174")}}).isValid());
    // The brackets make the leading blanks visible in the result, so a trimmed key could not pass
    // unnoticed.
    EXPECT_EQ(dbtest::Valor(G(), QStringLiteral("SELECT '[' || codmat::text || ']' FROM tt_gra WHERE refpro = 'BON'")).toString(),
              QStringLiteral("[  175]"));
}

// Each refusal is checked by a fragment of its message where several rules could reject the row,
// so that the right rule is shown to have acted. Product 900 is created without a grade type and
// then carried through the states that the rules distinguish.
TEST_F(Produtos, GradeItemsUseTheFamiliesOfTheProductsGradeType)
{
    // size 100 belongs to the single-item family, not to the sizes of grade type 1
    EXPECT_TRUE(Recusa(QStringLiteral("INSERT INTO tt_gra (filmat, codmat, codcor, codtam) VALUES ('001', '  174', 1, 100)"))
                    .contains(QStringLiteral("não pertence ao tipo de grade 1")));
    // The family rule holds for updates as well as inserts: colour 100 is accepted further down
    // under grade type 2, but not for an item of a type 1 product.
    EXPECT_TRUE(Recusa(QStringLiteral("UPDATE tt_gra SET codcor = 100 WHERE refpro = 'CAM-PT-P'"))
                    .contains(QStringLiteral("não pertence")));
    // a product without grade type has no grade items
    dbtest::Executa(G(), QStringLiteral("INSERT INTO tt_pro (filmat, codmat, desmat) VALUES ('001', '  900', 'SEM GRADE')"));
    // The colour and size exist for grade type 1, so what is refused here is the product's null
    // codgra, not the codes.
    EXPECT_TRUE(Recusa(QStringLiteral("INSERT INTO tt_gra (filmat, codmat, codcor, codtam) VALUES ('001', '  900', 1, 11)"))
                    .contains(QStringLiteral("não tem tipo de grade")));
    // and a grade item belongs to an existing product
    EXPECT_FALSE(Recusa(QStringLiteral("INSERT INTO tt_gra (filmat, codmat, codcor, codtam) VALUES ('001', '  901', 1, 11)"))
                     .isEmpty());
    // the grade type changes only while there is no grade item
    EXPECT_TRUE(Recusa(QStringLiteral("UPDATE tt_pro SET codgra = 2 WHERE codmat = '  174'"))
                    .contains(QStringLiteral("já tem itens de grade")));
    // Allowed because the insert above was refused and product 900 still has no grade item. The
    // next insert depends on this change, since 100/100 is a pair of grade type 2.
    dbtest::Executa(G(), QStringLiteral("UPDATE tt_pro SET codgra = 2 WHERE codmat = '  900'"));
    dbtest::Executa(G(), QStringLiteral("INSERT INTO tt_gra (filmat, codmat, codcor, codtam, refpro) VALUES ('001', '  900', 100, 100, 'SG')"));
    // Names codgra with the value it already has, now that a grade item exists. It must pass: the
    // rule looks at whether the value changes, not at whether the column is in the SET list, so a
    // save that writes all the columns still works.
    dbtest::Executa(G(), QStringLiteral("UPDATE tt_pro SET desmat = 'SEM GRADE 2', codgra = 2 WHERE codmat = '  900'"));
}

TEST_F(Produtos, ReferencesAreUnique)
{
    // Here any refusal is enough; the message is not compared, only that there is one.
    EXPECT_FALSE(Recusa(QStringLiteral("UPDATE tt_gra SET refpro = 'CAM-PT-M' WHERE refpro = 'CAM-PT-P'")).isEmpty());
    EXPECT_FALSE(Recusa(QStringLiteral("UPDATE tt_pro SET refbas = 'CAM' WHERE codmat = '  175'")).isEmpty());
    // a basic reference may not be the reference of any grade item
    EXPECT_TRUE(Recusa(QStringLiteral("INSERT INTO tt_pro (filmat, codmat, desmat, refbas) VALUES ('001', '  902', 'X', 'BON')"))
                    .contains(QStringLiteral("já é a referência de um item de grade")));
    // Checks the rule on an update too, after the insert above: a basic reference that is already
    // taken is refused when an existing product tries to adopt it.
    EXPECT_FALSE(Recusa(QStringLiteral("UPDATE tt_pro SET refbas = 'KIT' WHERE codmat = '  177'")).isEmpty());
    // empty references may repeat
    dbtest::Executa(G(), QStringLiteral("UPDATE tt_gra SET refpro = NULL WHERE refpro IN ('MEI-UN', 'MEI-CX')"));
    // Puts the two references back, because the database is shared and other tests find rows by
    // reference. With refpro null the rows can be told apart only by size, 31 and 32.
    dbtest::Executa(G(), QStringLiteral("UPDATE tt_gra SET refpro = 'MEI-UN' WHERE codmat = '  177' AND codtam = 31"));
    dbtest::Executa(G(), QStringLiteral("UPDATE tt_gra SET refpro = 'MEI-CX' WHERE codmat = '  177' AND codtam = 32"));
}

// A column default applies only when the insert leaves the column out; an explicit NULL overrides
// it. Both ways of writing the row are tried, because the numbering has to cover both.
TEST_F(Produtos, TheDatabaseNumbersRowsWhetherTheInsertOmitsOrEmptiesTheSequence)
{
    dbtest::Executa(G(), QStringLiteral("INSERT INTO tt_ean (codfil, sequen, codean, filmat, codmat, codcor, codtam) VALUES "
                                "('001', NULL, '7891234500017', '001', '  174', 1, 11)"));
    dbtest::Executa(G(), QStringLiteral("INSERT INTO tt_ean (codfil, codean, filmat, codmat, codcor, codtam) VALUES "
                                "('001', '7891234500024', '001', '  174', 1, 12)"));
    // Two rows were inserted, so two distinct numbers prove that both were filled and that they
    // differ. The figure relies on no other test adding rows to tt_ean.
    EXPECT_EQ(dbtest::Numero(G(), QStringLiteral("SELECT count(DISTINCT sequen) FROM tt_ean WHERE sequen IS NOT NULL")), 2.0);
    dbtest::Executa(G(), QStringLiteral("INSERT INTO tt_tpr (codfil, codpre, despre) VALUES ('001', 7, 'PROMO')"));
    // Numbers many rows in a single statement, one price per grade item, where a number computed
    // once for the statement would repeat.
    dbtest::Executa(G(), QStringLiteral("INSERT INTO tt_pre (filpre, sequen, codpre, filmat, codmat, codcor, codtam, precov) "
                                "SELECT '001', NULL, 7, filmat, codmat, codcor, codtam, 10 FROM tt_gra"));
    // Compared with the count of tt_gra and not with a constant, because other tests may have
    // added grade items by now.
    EXPECT_EQ(dbtest::Numero(G(), QStringLiteral("SELECT count(DISTINCT sequen) FROM tt_pre WHERE codpre = 7")),
              dbtest::Numero(G(), QStringLiteral("SELECT count(*) FROM tt_gra")));
    EXPECT_EQ(dbtest::Numero(G(), QStringLiteral("SELECT count(*) FROM tt_gra WHERE sequen IS NULL")), 0.0);
    // a grade item's balance rows go with it when it is removed before any movement
    dbtest::Executa(G(), QStringLiteral("INSERT INTO tt_pro (filmat, codmat, desmat, codgra) VALUES ('001', '  903', 'TEMP', 2)"));
    dbtest::Executa(G(), QStringLiteral("INSERT INTO tt_gra (filmat, codmat, codcor, codtam) VALUES ('001', '  903', 100, 100)"));
    // Nothing in the test writes to tt_sal: the nine rows come from inserting the grade item
    // alone.
    EXPECT_EQ(dbtest::Numero(G(), QStringLiteral("SELECT count(*) FROM tt_sal WHERE codmat = '  903'")), 9.0);
    // The balance rows refer to the grade item by foreign key, so this delete succeeds only if
    // they are removed along with it.
    dbtest::Executa(G(), QStringLiteral("DELETE FROM tt_gra WHERE codmat = '  903'"));
    EXPECT_EQ(dbtest::Numero(G(), QStringLiteral("SELECT count(*) FROM tt_sal WHERE codmat = '  903'")), 0.0);
}

TEST_F(Produtos, ChildTablesDeclareTheirForeignKeysToProductAndGradeItem)
{
    // Reads the catalogue instead of trusting a list in the code. DISTINCT names a table once even
    // when it has several keys to the same target, and the ORDER BY repeats the aggregated
    // expression because PostgreSQL requires that together with DISTINCT.
    const QString sql = QStringLiteral(
        "SELECT string_agg(DISTINCT c.conrelid::regclass::text, ',' ORDER BY c.conrelid::regclass::text) FROM pg_constraint c "
        "WHERE c.contype = 'f' AND c.confrelid = :tabela::text::regclass");
    // The comparison is exact, so a new table with a foreign key to tt_gra fails here until it is
    // added to the list in alphabetical order.
    EXPECT_EQ(dbtest::Valor(G(), sql, {{QStringLiteral("tabela"), QStringLiteral("tt_gra")}}).toString(),
              QStringLiteral("tp_gra,tr_mov,tt_crtxgra,tt_ctt,tt_cxg,tt_dxg,tt_ean,tt_ico,tt_ict,tt_ifc,tt_iin,tt_ior,tt_ipe,"
                             "tt_irc,tt_itp,tt_ive,tt_kit,tt_lan,tt_lot,tt_nut,tt_pre,tt_pxf,tt_ref,tt_sal,tt_sim"));
    // Tables such as tt_cxg are in both lists: they hold one key to the product and another to the
    // grade item.
    EXPECT_EQ(dbtest::Valor(G(), sql, {{QStringLiteral("tabela"), QStringLiteral("tt_pro")}}).toString(),
              QStringLiteral("tp_pro,tt_cfg,tt_crtxpro,tt_cxg,tt_gra,tt_ifo,tt_imu,tt_iuf,tt_ncm"));
    // the pairs of columns of one of them, as the duplication reads them
    EXPECT_EQ(dbtest::Valor(G(), QStringLiteral(
                  "SELECT string_agg(a.attname || '=' || r.attname, ',' ORDER BY k.i) FROM pg_constraint c "
                  "CROSS JOIN LATERAL unnest(c.conkey, c.confkey) WITH ORDINALITY AS k(col, rcol, i) "
                  "JOIN pg_attribute a ON a.attrelid = c.conrelid AND a.attnum = k.col "
                  "JOIN pg_attribute r ON r.attrelid = c.confrelid AND r.attnum = k.rcol "
                  "WHERE c.conname = 'fk_kit_componente'")).toString(),
              QStringLiteral("filite=filmat,codite=codmat,corite=codcor,tamite=codtam"));
    // a product-level sales suggestion has no grade item; an item-level one needs both halves
    dbtest::Executa(G(), QStringLiteral("INSERT INTO tt_cxg (codfil, filmat, codmat, filcxg, codcxg) VALUES ('001', '001', '  174', '001', '  175')"));
    // A colour without a size is half a grade item key. An ordinary foreign key is not checked
    // when one of its columns is null, so this refusal has to be asserted separately from the key
    // itself.
    EXPECT_FALSE(Recusa(QStringLiteral("INSERT INTO tt_cxg (codfil, filmat, codmat, codcor) VALUES ('001', '001', '  174', 1)")).isEmpty());
}

TEST_F(Produtos, ItemViewJoinsProductGradeNamesAndRetailPrice)
{
    // COALESCE is needed because one null operand makes the whole concatenation null; these items
    // have no retail price, hence the final dash. Sorting by orddiv and ordsub puts PRETO before
    // BRANCO and P before M, which alphabetical order would reverse.
    EXPECT_EQ(dbtest::Coluna(G(), QStringLiteral("SELECT refpro || '|' || nompro || '|' || itediv || '|' || itesub || '|' || "
                                         "nomdiv || '|' || nomsub || '|' || COALESCE(precov::text, '-') FROM tv_ipr "
                                         "WHERE codmat = '  174' ORDER BY orddiv, ordsub")),
              (QStringList{"CAM-PT-P|CAMISETA|PRETO|P|COR|TAMANHO|-", "CAM-PT-M|CAMISETA|PRETO|M|COR|TAMANHO|-",
                           "CAM-BR-P|CAMISETA|BRANCO|P|COR|TAMANHO|-", "CAM-BR-M|CAMISETA|BRANCO|M|COR|TAMANHO|-"}));
    // Equal counts show that the fast view neither loses grade items nor repeats them through its
    // joins.
    EXPECT_EQ(dbtest::Numero(G(), QStringLiteral("SELECT count(*) FROM tv_ipr_fast")), dbtest::Numero(G(), QStringLiteral("SELECT count(*) FROM tt_gra")));
}

TEST_F(Produtos, Rtf2TxtReadsTheTextOfARichTextValue)
{
    struct Caso { const char *rtf; const char *texto; };
    // In the first case the font table is dropped, the escape e1 becomes á, the blank after the
    // paragraph mark belongs to the mark, and the closing mark leaves no line break at the end. In
    // the second, one of the two blanks after b0 ends the control word and the other is text,
    // while escaped braces stay as braces. Text that is not rich text comes back unchanged.
    const Caso casos[] = {
        {R"({\rtf1\ansi{\fonttbl{\f0 Arial;}}\f0\fs20 Bolo de fub\'e1\par 2 ovos\par})", "Bolo de fubá\n2 ovos"},
        {R"({\rtf1{\colortbl;\red0\green0\blue0;}\b Negrito\b0  e \{chaves\}})", "Negrito e {chaves}"},
        {"texto simples", "texto simples"},
    };
    // The value is bound as a parameter, so its backslashes and quotes need no escaping in the
    // SQL.
    for (const Caso &c : casos)
        EXPECT_EQ(dbtest::Valor(G(), QStringLiteral("SELECT Rtf2Txt(:r::text)"), {{QStringLiteral("r"), QString::fromUtf8(c.rtf)}}).toString(),
                  QString::fromUtf8(c.texto)) << c.rtf;
}

// Follows one row of each logged table through an insert and updates, then reads the log tables.
// The session's user must be in place before the first logged statement, because the expected rows
// carry his branch, code and access number.
TEST_F(Produtos, ChangesOfProductsGradeItemsPricesAndBatchesAreLogged)
{
    // the users and access rows the log names (created here while the tables are not installed)
    dbtest::Executa(G(), QStringLiteral(
        "CREATE TABLE IF NOT EXISTS tt_usu (filusu char(3), codusu varchar(6), apeusu varchar(20), signat integer);"
        "CREATE TABLE IF NOT EXISTS tt_uid (coduid integer, session_id integer, termin char(1));"
        "DELETE FROM tt_usu WHERE upper(apeusu) = 'LOJARA';"   // the owner's own user of db/base
        "INSERT INTO tt_usu (filusu, codusu, apeusu, signat) VALUES ('001', '    42', 'lojara', 2);"));
    // pg_backend_pid() ties access row 7 to this very connection; the log rows read below are
    // expected to carry that 7.
    dbtest::Executa(G(), QStringLiteral("INSERT INTO tt_uid (coduid, session_id, termin) VALUES (7, pg_backend_pid(), 'F')"));
    dbtest::Executa(G(), QStringLiteral("INSERT INTO tt_pro (filmat, codmat, desmat, codgra) VALUES ('001', '  950', 'LOGADO', 2)"));
    dbtest::Executa(G(), QStringLiteral("UPDATE tt_pro SET desmat = 'LOGADO 2', atu_em = localtimestamp WHERE codmat = '  950'"));
    // Touches only the time of change, which the log ignores, so the list below has two rows and
    // not three.
    dbtest::Executa(G(), QStringLiteral("UPDATE tt_pro SET atu_em = localtimestamp WHERE codmat = '  950'"));
    // Ordered by message because the rows may share the same second; D sorts before I, so the
    // change comes before the insertion.
    EXPECT_EQ(dbtest::Coluna(G(), QStringLiteral("SELECT msglog || '|' || filusu || '|' || trim(codusu) || '|' || coduid FROM tl_pro "
                                         "WHERE codmat = '  950' ORDER BY msglog")),
              (QStringList{"DESMAT: LOGADO -> LOGADO 2|001|42|7", "Inclusão|001|42|7"}));
    dbtest::Executa(G(), QStringLiteral("UPDATE tt_gra SET locali = 'B7', pesbru = 1.5 WHERE refpro = 'BON'"));
    // One update gives one log row with a line for each changed column. A null is written as
    // (vazio), and 1.5 appears with the column's four decimals. The insertion row is filtered out
    // because Valor reads a single value.
    EXPECT_EQ(dbtest::Valor(G(), QStringLiteral("SELECT msglog FROM tl_gra WHERE codmat = '  175' AND msglog <> 'Inclusão'")).toString(),
              QStringLiteral("LOCALI: C1 -> B7\nPESBRU: (vazio) -> 1.5000"));
    dbtest::Executa(G(), QStringLiteral("INSERT INTO tt_tpr (codfil, codpre, despre) VALUES ('001', 8, 'LOG')"));
    dbtest::Executa(G(), QStringLiteral("INSERT INTO tt_pre (filpre, codpre, filmat, codmat, codcor, codtam, precov) VALUES ('001', 8, '001', '  175', 100, 100, 20)"));
    dbtest::Executa(G(), QStringLiteral("UPDATE tt_pre SET precov = 18 WHERE codpre = 8"));
    // The price log is keyed by branch and sequence number and not by price table, so the join
    // through tt_pre is what picks out the rows of table 8.
    EXPECT_EQ(dbtest::Coluna(G(), QStringLiteral("SELECT log.msglog FROM tt_pre pre JOIN tl_pre log ON log.filpre = pre.filpre "
                                         "AND log.seqpre = pre.sequen WHERE pre.codpre = 8 ORDER BY log.msglog")),
              (QStringList{"Inclusão", "PRECOV: 20.0000 -> 18.0000"}));
    // a batch logs its own changes, not the balance its entries move
    dbtest::Executa(G(), QStringLiteral("INSERT INTO tt_lot (codfil, sequen, filmat, codmat, codcor, codtam, numlot) "
                                "VALUES ('001', '         5', '001', '  175', 100, 100, 'L5')"));
    // This entry raises the batch's balance from the database side; the update of tt_lot that it
    // causes must leave no trace in tl_lot.
    dbtest::Executa(G(), QStringLiteral("INSERT INTO tt_lan (codfil, filmat, codmat, codcor, codtam, datmov, qtdmov, tiplan, fillot, seqlot) "
                                "VALUES ('001', '001', '  175', 100, 100, '2026-03-01', 3, 3, '001', '         5')"));
    dbtest::Executa(G(), QStringLiteral("UPDATE tt_lot SET lotati = 'F' WHERE sequen = '         5'"));
    EXPECT_EQ(dbtest::Coluna(G(), QStringLiteral("SELECT msglog FROM tl_lot WHERE seqlot = '         5' ORDER BY msglog")),
              (QStringList{"Inclusão", "LOTATI: T -> F"}));
    // Proves that the balance really moved to 3, so its absence from the log is a choice of the
    // log and not the lack of a change.
    EXPECT_EQ(dbtest::Numero(G(), QStringLiteral("SELECT qtdest FROM tt_lot WHERE sequen = '         5'")), 3.0);
}

// The change log written by row, as the logs of products, grade items, prices and batches were
// once written: the rows it writes go to copies of the log tables, so that the statement log and
// it can be run on the same statements and compared.
const char *const kLogPorLinha = R"SQL(
CREATE TABLE ref_tl_pro (LIKE tl_pro);
CREATE TABLE ref_tl_gra (LIKE tl_gra);
CREATE TABLE ref_tl_pre (LIKE tl_pre);
CREATE TABLE ref_tl_lot (LIKE tl_lot);
CREATE FUNCTION ref_registra_log() RETURNS trigger
LANGUAGE plpgsql AS $$
DECLARE
  v_msg text;
  u record;
BEGIN
  IF TG_OP = 'INSERT' THEN
    v_msg := 'Inclusão';
  ELSE
    v_msg := descreve_alteracao(to_jsonb(OLD), to_jsonb(NEW),
                                CASE TG_TABLE_NAME WHEN 'tt_lot' THEN ARRAY['atu_em', 'qtdest']
                                                   ELSE ARRAY['atu_em'] END);
    IF v_msg IS NULL THEN
      RETURN NULL;
    END IF;
  END IF;
  u := usuario_da_sessao();
  IF TG_TABLE_NAME = 'tt_pro' THEN
    INSERT INTO ref_tl_pro (filmat, codmat, datope, msglog, filusu, codusu, coduid)
    VALUES (NEW.filmat, NEW.codmat, localtimestamp(0), v_msg, u.filusu, u.codusu, u.coduid);
  ELSIF TG_TABLE_NAME = 'tt_gra' THEN
    INSERT INTO ref_tl_gra (filmat, codmat, codcor, codtam, datope, msglog, filusu, codusu, coduid)
    VALUES (NEW.filmat, NEW.codmat, NEW.codcor, NEW.codtam, localtimestamp(0), v_msg, u.filusu, u.codusu, u.coduid);
  ELSIF TG_TABLE_NAME = 'tt_pre' THEN
    INSERT INTO ref_tl_pre (filpre, seqpre, datope, msglog, filusu, codusu)
    VALUES (NEW.filpre, NEW.sequen, localtimestamp(0), v_msg, u.filusu, u.codusu);
  ELSE
    INSERT INTO ref_tl_lot (fillot, seqlot, datope, msglog, filusu, codusu, coduid)
    VALUES (NEW.codfil, NEW.sequen, localtimestamp(0), v_msg, u.filusu, u.codusu, u.coduid);
  END IF;
  RETURN NULL;
END $$;
CREATE TRIGGER ref_log AFTER INSERT OR UPDATE ON tt_pro FOR EACH ROW EXECUTE FUNCTION ref_registra_log();
CREATE TRIGGER ref_log AFTER INSERT OR UPDATE ON tt_gra FOR EACH ROW EXECUTE FUNCTION ref_registra_log();
CREATE TRIGGER ref_log AFTER INSERT OR UPDATE ON tt_pre FOR EACH ROW EXECUTE FUNCTION ref_registra_log();
CREATE TRIGGER ref_log AFTER INSERT OR UPDATE ON tt_lot FOR EACH ROW EXECUTE FUNCTION ref_registra_log();
)SQL";

// Undoes kLogPorLinha. The triggers go before the function, because PostgreSQL will not drop a
// function that triggers still use. A table or trigger added there has to be removed here as well.
const char *const kSemLogPorLinha = R"SQL(
DROP TRIGGER ref_log ON tt_pro;
DROP TRIGGER ref_log ON tt_gra;
DROP TRIGGER ref_log ON tt_pre;
DROP TRIGGER ref_log ON tt_lot;
DROP FUNCTION ref_registra_log();
DROP TABLE ref_tl_pro, ref_tl_gra, ref_tl_pre, ref_tl_lot;
)SQL";

// Both logs fire on the same statements, one into the tl_ tables and the other into their ref_
// copies, and after each case the two sets must be equal. The cases are independent: each starts
// from the fixture plus the base rows and is rolled back at the end.
TEST_F(Produtos, TheChangeLogWritesTheRowsTheRowByRowLogWrote)
{
    // prices and batches of products 174 and 175 to change
    const QString base = QStringLiteral(
        "INSERT INTO tt_tpr (codfil, codpre, despre) VALUES ('001', 31, 'LOG A'), ('001', 32, 'LOG B'), ('001', 33, 'LOG C');"
        "INSERT INTO tt_pre (filpre, codpre, filmat, codmat, codcor, codtam, precov, codmoe, ultrea)"
        " SELECT '001', t, filmat, codmat, codcor, codtam, 10 + codtam / 10.0, CASE WHEN t = 31 THEN 'R' END,"
        "        CASE WHEN t = 32 THEN timestamp '2026-02-03 04:05:06' END"
        "   FROM tt_gra CROSS JOIN generate_series(31, 32) t WHERE codmat IN ('  174', '  175');"
        "INSERT INTO tt_lot (codfil, sequen, filmat, codmat, codcor, codtam, numlot, datval) VALUES"
        " ('001', '       901', '001', '  174', 1, 11, 'L901', NULL),"
        " ('001', '       902', '001', '  174', 1, 12, 'L902', timestamp '2027-01-01 00:00:00');");
    // The expected number is the sum over the four log tables, as counted in the statement log.
    struct Caso {
        const char *oque;
        const char *sql;
        int linhas;   // log rows each log writes
    };
    // An empty statement means that the base inserts are themselves the case: 5 grade items of
    // products 174 and 175 in two price tables give 10 prices, and 2 batches make 12. Rows of
    // tt_tpr are not logged. In the upsert case, two stored prices of colour 1 are updated and one
    // price enters table 33, which gives 3.
    const Caso casos[] = {
        {"the rows of each table inserted together", "", 12},
        {"many products, several columns each, texts with quotes and line breaks, empty values",
         "UPDATE tt_pro SET desmat = desmat || ' O''X', espmat = E'A\\nB', refbas = NULL, valcon = 2.5,"
         " datcad = timestamp '2026-05-06 07:08:09' WHERE codmat IN ('  174', '  175', '  177')", 3},
        {"grade items: a value emptied, a number set, a text changed",
         "UPDATE tt_gra SET locali = NULL, pesbru = 1.25, refpro = refpro || '-X' WHERE codmat = '  174'", 4},
        {"prices: the value, the currency emptied or set, the time emptied",
         "UPDATE tt_pre SET precov = precov * 2, codmoe = CASE WHEN codmoe IS NULL THEN 'D' END, ultrea = NULL"
         " WHERE codpre IN (31, 32)", 10},
        {"only the time of the change, or values set to what they were: nothing",
         "UPDATE tt_pre SET atu_em = timestamp '2020-01-01 00:00:00', precov = precov WHERE codpre = 31", 0},
        {"a batch's balance alone is no change of it; its other columns are",
         "UPDATE tt_lot SET qtdest = qtdest + 5, lotati = CASE WHEN sequen = '       902' THEN 'F' ELSE lotati END,"
         " datval = COALESCE(datval, timestamp '2028-02-02 00:00:00') WHERE sequen IN ('       901', '       902')", 2},
        {"a statement that matches nothing", "UPDATE tt_pro SET desmat = 'NADA' WHERE codmat = '99999'", 0},
        {"a price moved to another key in the statement that changes the others' values",
         "UPDATE tt_pre SET sequen = CASE WHEN codpre = 31 AND codtam = 11 THEN sequen + 900000 ELSE sequen END,"
         " precov = precov + 1 WHERE codpre = 31", 5},
        {"an insert that meets a stored row updates it",
         "INSERT INTO tt_pre (filpre, codpre, filmat, codmat, codcor, codtam, precov)"
         " SELECT '001', 31, filmat, codmat, codcor, codtam, 99 FROM tt_gra WHERE codmat = '  174' AND codcor = 1"
         " UNION ALL SELECT '001', 33, '001', '  175', 100, 100, 5"
         " ON CONFLICT (filpre, codpre, filmat, codmat, codcor, codtam) DO UPDATE SET precov = EXCLUDED.precov", 3},
        {"deletions are not logged", "DELETE FROM tt_pre WHERE codpre = 32", 0},
        {"a column added to a table after the log was written is logged too",
         "ALTER TABLE tt_gra ADD COLUMN extra_log numeric(9,2);"
         "UPDATE tt_gra SET extra_log = 1.5, locali = 'Z9' WHERE codmat = '  177'", 2},
        // statements of one row each, the way a row-by-row save writes
        {"one price changed by a statement of its own",
         "UPDATE tt_pre SET precov = 7, codmoe = NULL WHERE codpre = 31 AND codmat = '  175'", 1},
        {"one price set to what it was, another given only a time of change: nothing",
         "UPDATE tt_pre SET precov = precov WHERE codpre = 31 AND codmat = '  175';"
         "UPDATE tt_pre SET atu_em = timestamp '2020-01-01 00:00:00' WHERE codpre = 32 AND codmat = '  175'", 0},
        {"one price moved to another key",
         "UPDATE tt_pre SET sequen = sequen + 900000, precov = 1 WHERE codpre = 32 AND codmat = '  175'", 1},
        {"a product, a grade item and two batches, each by a statement of its own (one batch's balance alone)",
         "UPDATE tt_pro SET desmat = 'BONE AZUL', valcon = NULL WHERE codmat = '  175';"
         "UPDATE tt_gra SET locali = NULL WHERE refpro = 'BON';"
         "UPDATE tt_lot SET qtdest = qtdest + 1, datval = timestamp '2029-03-04 00:00:00' WHERE sequen = '       901';"
         "UPDATE tt_lot SET qtdest = qtdest + 2 WHERE sequen = '       902'", 3},
        {"an insert of one row that meets a stored row updates it",
         "INSERT INTO tt_pre (filpre, codpre, filmat, codmat, codcor, codtam, precov) VALUES ('001', 31, '001', '  175', 100, 100, 77)"
         " ON CONFLICT (filpre, codpre, filmat, codmat, codcor, codtam) DO UPDATE SET precov = EXCLUDED.precov", 1},
        // the columns of a logged table changed after the log was written, then statements of
        // one row and of several
        {"a column added, a statement of one row",
         "ALTER TABLE tt_gra ADD COLUMN extra_log numeric(9,2);"
         "UPDATE tt_gra SET extra_log = 2.5 WHERE refpro = 'BON'", 1},
        {"a column renamed",
         "ALTER TABLE tt_pre RENAME COLUMN desmax TO desmax_log;"
         "UPDATE tt_pre SET desmax_log = 5 WHERE codpre = 31;"
         "UPDATE tt_pre SET desmax_log = 6 WHERE codpre = 32 AND codmat = '  175'", 6},
        {"a column's type changed",
         "ALTER TABLE tt_lot ALTER COLUMN numlot TYPE text;"
         "UPDATE tt_lot SET numlot = numlot || '-B' WHERE sequen IN ('       901', '       902');"
         "UPDATE tt_lot SET numlot = 'L1' WHERE sequen = '       901'", 3},
        {"a column dropped",
         "ALTER TABLE tt_pre DROP COLUMN deside;"
         "UPDATE tt_pre SET precov = precov + 1 WHERE codpre = 31;"
         "UPDATE tt_pre SET precov = 2 WHERE codpre = 32 AND codmat = '  175'", 6},
        {"a column dropped with the type it was of",
         "CREATE DOMAIN lj_log_valor AS numeric(9,2);"
         "ALTER TABLE tt_gra ADD COLUMN extra_log lj_log_valor;"
         "DROP DOMAIN lj_log_valor CASCADE;"
         "UPDATE tt_gra SET locali = 'Q1' WHERE codmat = '  174';"
         "UPDATE tt_gra SET locali = 'Q2' WHERE refpro = 'BON'", 5},
    };
    // Installed outside the transactions of the cases, so that their rollbacks leave the copies
    // and the triggers in place.
    suite_->Exec(QString::fromUtf8(kLogPorLinha));
    // Runs even if an exception ends the test; otherwise the row triggers would go on firing in
    // the tests that follow. Each case's own guard is destroyed earlier, so its transaction has
    // ended before the objects are dropped.
    const auto fim = qScopeGuard([] { suite_->Exec(QString::fromUtf8(kSemLogPorLinha)); });
    const QStringList logs{QStringLiteral("tl_pro"), QStringLiteral("tl_gra"), QStringLiteral("tl_pre"),
                           QStringLiteral("tl_lot")};
    for (const Caso &c : casos) {
        // The checks below are the same for all the cases, so this puts the case's description
        // into their failure messages.
        SCOPED_TRACE(c.oque);
        // The transaction does two jobs. PostgreSQL also rolls back ALTER TABLE and DROP DOMAIN,
        // which lets several cases add the same extra_log column. And localtimestamp stands still
        // within a transaction, so both logs write the same datope and whole rows can be compared.
        G().StartTransaction();
        const auto desfaz = qScopeGuard([] { G().Rollback(); });
        const auto limpa = [&] {
            for (const QString &t : logs)
                dbtest::Executa(G(), QStringLiteral("DELETE FROM %1; DELETE FROM ref_%1").arg(t));
        };
        // The log tables hold rows written before the copies existed; left there, they would all
        // show up as differences.
        limpa();
        dbtest::Executa(G(), base);
        // Clears the log rows of the base inserts, so that only those of the case are compared and
        // counted. The first case skips this because those very rows are what it checks.
        if (*c.sql) {
            limpa();
            dbtest::Executa(G(), QString::fromUtf8(c.sql));
        }
        int linhas = 0;
        for (const QString &t : logs) {
            // Subtracts in both directions, so that a row present on one side only is reported
            // with its side. EXCEPT ALL keeps duplicates: a row logged twice by one log and once
            // by the other is a difference too.
            const QString diferentes = QStringLiteral(
                "SELECT string_agg(lado || ' ' || linha, ' | ') FROM ("
                " (SELECT 'só no log' AS lado, (x.*)::text AS linha FROM (SELECT * FROM %1 EXCEPT ALL SELECT * FROM ref_%1) x)"
                " UNION ALL"
                " (SELECT 'só no log por linha', (x.*)::text FROM (SELECT * FROM ref_%1 EXCEPT ALL SELECT * FROM %1) x)) d").arg(t);
            // string_agg over no rows gives null, which Texto shows as <null>; that is the sign of
            // equal logs. On a difference, the failure prints the rows themselves. The parentheses
            // turn the query into a scalar expression.
            EXPECT_EQ(dbtest::Texto(G(), QStringLiteral("(%1)").arg(diferentes)), QStringLiteral("<null>")) << t.toStdString();
            linhas += int(dbtest::Numero(G(), QStringLiteral("SELECT count(*) FROM %1").arg(t)));
        }
        // Equality alone would also hold if both logs wrote nothing, so the number of rows is
        // checked as well.
        EXPECT_EQ(linhas, c.linhas);
    }
}

// Another program sharing the database, under a role that may not use the owner's schema,
// changes and drops its own tables and types: the log's watch over the columns of the logged
// tables lets those commands through, and the log goes on writing.
TEST_F(Produtos, CommandsOverOtherTablesPassTheLogsWatchOverItsTablesColumns)
{
    // Roles belong to the whole server and outlive the suite's database, so the role may be there
    // from an earlier run; CREATE ROLE has no IF NOT EXISTS, hence the block.
    testdb::superuserExec(QStringLiteral("postgres"), QStringLiteral(
        "DO $$ BEGIN IF NOT EXISTS (SELECT 1 FROM pg_roles WHERE rolname = 'lj_outro_programa') THEN"
        " CREATE ROLE lj_outro_programa LOGIN PASSWORD 'outro'; END IF; END $$"));
    // The schema, unlike the role, belongs to one database, so it is created in the suite's own.
    // Owning it lets the role create tables there without rights over the owner's schema.
    testdb::superuserExec(suite_->Name(), QStringLiteral(
        "CREATE SCHEMA IF NOT EXISTS outro_programa AUTHORIZATION lj_outro_programa"));
    {
        Connection outro(QStringLiteral("outro_programa"));
        outro.Open(testdb::params(suite_->Name(), QStringLiteral("lj_outro_programa"), QStringLiteral("outro")));
        // The order matters: the search path comes first so that the plain names fall in the
        // role's own schema, and each later command works on what the earlier ones left. Dropping
        // the type with CASCADE also removes column c, a column change that no ALTER TABLE
        // announces.
        const char *const comandos[] = {
            "SET search_path = outro_programa",
            "CREATE TABLE avulsa (a integer)",
            "ALTER TABLE avulsa ADD COLUMN b text",
            "CREATE TYPE par AS (x integer)",
            "ALTER TABLE avulsa ADD COLUMN c par",
            "DROP TYPE par CASCADE",
            "ALTER TABLE avulsa DROP COLUMN a",
            "DROP TABLE avulsa",
        };
        for (const char *sql : comandos)
            EXPECT_NO_THROW(dbtest::Executa(outro, QString::fromUtf8(sql))) << sql;
        outro.Close();
    }
    // the owner's own table that is not logged
    G().StartTransaction();
    // Takes back both the added column and the new locali, so the tests that follow find the
    // tables as they were.
    const auto desfaz = qScopeGuard([] { G().Rollback(); });
    EXPECT_NO_THROW(dbtest::Executa(G(), QStringLiteral("ALTER TABLE tt_tpr ADD COLUMN extra_log integer")));
    // Read rather than written as a constant, because another test changes this same item: it is
    // C1 after the fixture and B7 after the logging test.
    const QString antes = dbtest::Texto(G(), QStringLiteral("(SELECT locali FROM tt_gra WHERE refpro = 'BON')"));
    dbtest::Executa(G(), QStringLiteral("UPDATE tt_gra SET locali = 'W1' WHERE refpro = 'BON'"));
    // The filter on W1 leaves out the item's earlier log rows; finding the new one shows that the
    // log still works after the commands above.
    EXPECT_EQ(dbtest::Coluna(G(), QStringLiteral("SELECT msglog FROM tl_gra WHERE codmat = '  175' AND msglog LIKE '%W1'")),
              QStringList{QStringLiteral("LOCALI: %1 -> W1").arg(antes)});
}

// Installed by a user who may not create event triggers, the log has no watch over the logged
// tables' columns: each statement then checks them itself, and a column added or dropped after
// the log was written is logged as it stands.
TEST_F(Produtos, WithoutTheWatchTheLogChecksTheTablesColumnsItself)
{
    // A database of its own, because removing the watch and generating the log again would change
    // the behaviour under the other tests.
    const QString banco = testdb::createDatabase(QStringLiteral("log_sem_vigia"));
    // Dropping event triggers needs the superuser, but the log must be generated as the owner
    // would do it. So the triggers go first, and the role and search path are changed before the
    // generator is called.
    testdb::superuserExec(banco, QStringLiteral(
        "DO $$ DECLARE e record; BEGIN"
        " FOR e IN SELECT evtname FROM pg_event_trigger WHERE evtfoid::regproc::text LIKE '%log_acompanha_colunas' LOOP"
        " EXECUTE format('DROP EVENT TRIGGER %I', e.evtname); END LOOP; END $$;"
        "SET ROLE \"LOJARA\"; SET search_path = \"LOJARA\", public, oracle, pg_catalog;"
        "SELECT gera_registra_log_alteracoes()"));
    {
        // The inner block ends the connection before the database is dropped; PostgreSQL does not
        // drop a database that still has sessions unless it is forced.
        Connection c(QStringLiteral("sem_vigia"));
        c.Open(testdb::params(banco));
        c.ExecuteDirect(QString::fromUtf8(dbtest::kLojaFixture));
        // Added after the log was generated, so the log can know of the column only by looking at
        // the table again when a statement runs.
        dbtest::Executa(c, QStringLiteral("ALTER TABLE tt_gra ADD COLUMN extra_log numeric(9,2)"));
        // This update touches one row and the next one four; both sizes of statement are tried
        // again after the column is dropped.
        dbtest::Executa(c, QStringLiteral("UPDATE tt_gra SET extra_log = 1.5 WHERE refpro = 'BON'"));
        dbtest::Executa(c, QStringLiteral("UPDATE tt_gra SET extra_log = 2.5 WHERE codmat = '  174'"));
        dbtest::Executa(c, QStringLiteral("ALTER TABLE tt_gra DROP COLUMN extra_log"));
        dbtest::Executa(c, QStringLiteral("UPDATE tt_gra SET locali = 'Z1' WHERE refpro = 'BON'"));
        dbtest::Executa(c, QStringLiteral("UPDATE tt_gra SET locali = 'Z2' WHERE codmat = '  174'"));
        // Ten rows are expected: 1 and 4 for the added column, then 1 and 4 for locali once it is
        // gone. Dropping the column logs nothing by itself, and the later messages do not mention
        // it. Product 175 comes first and last because the order is by message before code.
        EXPECT_EQ(dbtest::Coluna(c, QStringLiteral("SELECT trim(codmat) || ' ' || msglog FROM tl_gra WHERE msglog <> 'Inclusão'"
                                                   " ORDER BY msglog, codmat")),
                  (QStringList{"175 EXTRA_LOG: (vazio) -> 1.50", "174 EXTRA_LOG: (vazio) -> 2.50", "174 EXTRA_LOG: (vazio) -> 2.50",
                               "174 EXTRA_LOG: (vazio) -> 2.50", "174 EXTRA_LOG: (vazio) -> 2.50", "174 LOCALI: A1 -> Z2",
                               "174 LOCALI: A1 -> Z2", "174 LOCALI: A2 -> Z2", "174 LOCALI: A2 -> Z2", "175 LOCALI: C1 -> Z1"}));
        c.Close();
    }
    testdb::dropDatabase(banco);
}

// The table is asked for in upper case, as Oracle's dictionary would name it, and is found after
// CapsLock has treated the name; the columns come back in lower case. A column added to tt_kit has
// to be added to this list too.
TEST_F(Produtos, DictionaryViewListsTheColumnsOfTheOwnersTables)
{
    EXPECT_EQ(dbtest::Coluna(G(), QStringLiteral("SELECT substr(COLUMN_NAME, 1, 30) AS COLUNA FROM ALL_TAB_COLUMNS "
                                         "WHERE TABLE_NAME = CapsLock(:TABELA::text) AND OWNER = QualDono() ORDER BY COLUMN_NAME"),
                     {{QStringLiteral("TABELA"), QStringLiteral("TT_KIT")}}),
              (QStringList{"brinde", "codcor", "codite", "codmat", "codtam", "corite", "filite", "filmat", "flgimp",
                           "qtdite", "sequen", "tamite"}));
}
