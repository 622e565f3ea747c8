// The tables of the sale documents against the real server: salespeople rows and correction
// letters numbered by the database, the documents' change log, and a series found as stored.
#include "dbtest.h"

#include <gtest/gtest.h>
#include <memory>
#include <QString>
#include <QStringList>


namespace {

class DocumentosVenda : public ::testing::Test {
protected:
    void SetUp() override { suite_ = std::make_unique<DatabaseSuite>(QStringLiteral("documentos_venda")); }
    void TearDown() override { suite_.reset(); }

    Connection &G() { return suite_->Geral(); }

    std::unique_ptr<DatabaseSuite> suite_;
};

// A sale of branch 001 on ECF 001, note 100: %1 its sequence, %2 its series, %3 the reduction
// counter.
const QString kVenda = QStringLiteral(
    "INSERT INTO tt_ven (codfil, sequen, numecf, codser, numnot, cnt_ro, filcli, codcli, signat) "
    "VALUES ('001', '%1', '001', '%2', '   100', %3, '001', '     7', 2)");

// A salesperson row as the sale-document maintenance inserts it: no sequence, no kind, the DAV
// and the inclusion date empty; %1 the salesperson.
const QString kVendedorDaManutencao = QStringLiteral(
    "INSERT INTO tt_vdd (codfil, filped, tipped, numped, filven, seqven, datinc, filvdd, codvdd) "
    "VALUES ('001', '', '', '', '001', '         1', NULL, '001', '%1')");

} // namespace

// The files of the sale-document tables run again over a database that holds them: nothing is
// created twice, nothing is lost, and each rule still applies once.
TEST_F(DocumentosVenda, SchemaAndRulesRunAgainOverThemselves)
{
    dbtest::Executa(G(), kVenda.arg(QStringLiteral("         1"), QStringLiteral("1 ")).arg(5));
    dbtest::Executa(G(), kVendedorDaManutencao.arg(QStringLiteral("    11")));
    const QString marca = QStringLiteral(
        "SELECT (SELECT count(*) FROM information_schema.columns WHERE table_schema = current_schema() "
        "        AND table_name IN ('tt_ven','tt_ive','tt_vdd','tt_ccc','tt_cms','tp_ven','tl_ven','tt_cee')) "
        "|| '/' || (SELECT count(*) FROM pg_trigger WHERE NOT tgisinternal AND tgrelid IN "
        "           ('tt_ven'::regclass, 'tt_vdd'::regclass, 'tt_cee'::regclass)) "
        "|| '/' || (SELECT count(*) FROM pg_indexes WHERE schemaname = current_schema() "
        "           AND tablename IN ('tt_vdd','tt_ccc','tt_cms','tp_ven','tl_ven'))");
    const QString antes = dbtest::Valor(G(), marca).toString();
    suite_->Exec(QStringLiteral("SET client_min_messages = warning"));   // "already exists, skipping"
    for (int vez = 0; vez < 2; ++vez) {
        for (const char *arquivo : {"db/schema/160_documentos_venda.sql", "db/functions/160_documentos_venda.sql"}) {
            const QString sql = dbtest::LerArquivo(QString::fromUtf8(arquivo));
            ASSERT_FALSE(sql.isEmpty()) << arquivo;
            EXPECT_NO_THROW(suite_->Exec(sql)) << arquivo << " vez " << vez;
        }
    }
    EXPECT_EQ(dbtest::Valor(G(), marca).toString(), antes);
    // the rows are still there, the next salesperson is numbered once after them, and a change
    // of the sale is logged once
    dbtest::Executa(G(), kVendedorDaManutencao.arg(QStringLiteral("    12")));
    EXPECT_EQ(dbtest::Coluna(G(), QStringLiteral("SELECT '[' || sequen || ']' || codvdd FROM tt_vdd ORDER BY sequen")),
              (QStringList{"[         1]    11", "[         2]    12"}));
    dbtest::Executa(G(), QStringLiteral("UPDATE tt_ven SET imprim = 'T'"));
    EXPECT_EQ(dbtest::Coluna(G(), QStringLiteral("SELECT msglog FROM tl_ven ORDER BY datope, ctid")),
              (QStringList{"Inclusão", "IMPRIM: (vazio) -> T"}));
}

// Salespeople rows and correction letters inserted with an empty key get the next number their
// branch does not hold (right-aligned in 10); a salesperson row without kind is of kind 'O', so
// the maintenance, which lists only those, shows the rows it adds; a letter gets its moment.
TEST_F(DocumentosVenda, EmptyKeysAreNumberedByTheDatabase)
{
    // a salesperson row and a letter written with numbers of their own (a loaded letter 1 of
    // branch 001, as the demo store holds)
    dbtest::Executa(G(), QStringLiteral("INSERT INTO tt_vdd (codfil, sequen, filven, seqven, filvdd, codvdd, tipvdd) "
                                "VALUES ('001', '         2', '001', '         1', '001', '    10', 'O')"));
    dbtest::Executa(G(), QStringLiteral("INSERT INTO tt_cee (codfil, sequen, datinc, indemi, textoc, filven, seqven) "
                                "VALUES ('001', '         1', '2026-03-13 09:00', 'S', 'CARREGADA', '001', '         1')"));

    const QString vendedor = QStringLiteral(
        "SELECT codfil || '[' || sequen || ']' || tipvdd || '|' || COALESCE(filped || tipped || numped, 'sem DAV') "
        "FROM tt_vdd WHERE codvdd = '%1'");
    const QString carta = QStringLiteral(
        "SELECT codfil || '[' || sequen || ']' || CASE WHEN datinc >= agora() - interval '1 hour' THEN 'servidor' "
        "ELSE to_char(datinc, 'YYYY-MM-DD HH24:MI') END FROM tt_cee WHERE textoc = '%1'");
    const QString insereCarta = QStringLiteral(
        "INSERT INTO tt_cee (codfil, sequen, datinc, indemi, textoc, filven, seqven) "
        "VALUES ('%1', %2, NULL, 'S', '%3', '001', '         1')");
    struct Caso {
        const char *como;
        QString sql;
        QString leitura;
        const char *esperado;
    };
    const Caso casos[] = {
        {"maintenance row", kVendedorDaManutencao.arg(QStringLiteral("    11")), vendedor.arg(QStringLiteral("    11")),
         "001[         1]O|sem DAV"},
        {"blank number and kind, past the held 2",
         QStringLiteral("INSERT INTO tt_vdd (codfil, sequen, tipvdd, filven, seqven, filvdd, codvdd) "
                        "VALUES ('001', '', '', '001', '         1', '001', '    12')"),
         vendedor.arg(QStringLiteral("    12")), "001[         3]O|sem DAV"},
        {"NULL number and kind",
         QStringLiteral("INSERT INTO tt_vdd (codfil, sequen, tipvdd, filven, seqven, filvdd, codvdd) "
                        "VALUES ('001', NULL, NULL, '001', '         1', '001', '    13')"),
         vendedor.arg(QStringLiteral("    13")), "001[         4]O|sem DAV"},
        {"a DAV's row of another kind",
         QStringLiteral("INSERT INTO tt_vdd (codfil, filped, tipped, numped, datinc, filvdd, codvdd, tipvdd) "
                        "VALUES ('002', '002', 'O', '00000123', '2026-03-01', '001', '    14', 'V')"),
         vendedor.arg(QStringLiteral("    14")), "002[         5]V|002O00000123"},
        {"a number of its own is kept",
         QStringLiteral("INSERT INTO tt_vdd (codfil, sequen, filven, seqven, filvdd, codvdd) "
                        "VALUES ('001', '        90', '001', '         1', '001', '    15')"),
         vendedor.arg(QStringLiteral("    15")), "001[        90]O|sem DAV"},
        {"letter sent with a blank number, past the loaded 1",
         insereCarta.arg(QStringLiteral("001"), QStringLiteral("''"), QStringLiteral("CARTA A")),
         carta.arg(QStringLiteral("CARTA A")), "001[         2]servidor"},
        {"letter sent with a NULL number", insereCarta.arg(QStringLiteral("001"), QStringLiteral("NULL"), QStringLiteral("CARTA B")),
         carta.arg(QStringLiteral("CARTA B")), "001[         3]servidor"},
        {"letter of another branch", insereCarta.arg(QStringLiteral("002"), QStringLiteral("''"), QStringLiteral("CARTA C")),
         carta.arg(QStringLiteral("CARTA C")), "002[         4]servidor"},
    };
    for (const Caso &c : casos) {
        EXPECT_NO_THROW(dbtest::Executa(G(), c.sql)) << c.como;
        EXPECT_EQ(dbtest::Valor(G(), c.leitura).toString(), QString::fromUtf8(c.esperado)) << c.como;
    }
    // the loaded letter keeps its own moment; the sale's rows the maintenance lists
    EXPECT_EQ(dbtest::Valor(G(), carta.arg(QStringLiteral("CARREGADA"))).toString(), QStringLiteral("001[         1]2026-03-13 09:00"));
    EXPECT_EQ(dbtest::Numero(G(), QStringLiteral("SELECT count(*) FROM tt_vdd WHERE filven = '001' AND seqven = '         1' "
                                         "AND tipvdd = 'O'")),
              5.0);
}

// Every insert and change of a sale document writes its log line with the session's user; the
// record signature alone is no change.
TEST_F(DocumentosVenda, EachChangeOfASaleIsLogged)
{
    dbtest::Executa(G(), kVenda.arg(QStringLiteral("         1"), QStringLiteral("1 ")).arg(5));
    dbtest::Executa(G(), kVenda.arg(QStringLiteral("         2"), QStringLiteral("1 ")).arg(6));
    struct Passo {
        const char *como;
        const char *sql;
        const char *log;   // the log lines the write adds, joined by '|' ("" none)
    };
    const Passo passos[] = {
        {"signature only", "UPDATE tt_ven SET signat = 3", ""},
        {"customer and delivery address",
         "UPDATE tt_ven SET codcli = '     8', filent = '001', endent = 2, signat = 3",
         "CODCLI:      7 ->      8\nENDENT: (vazio) -> 2\nFILENT: (vazio) -> 001"},
        {"cancelled", "UPDATE tt_ven SET flgest = 'C', signat = 4", "STATUS: DE A PARA C"},
        {"saved unchanged", "UPDATE tt_ven SET observ = observ, signat = 5", ""},
        {"reopened with an observation", "UPDATE tt_ven SET flgest = 'A', observ = 'ENTREGAR A TARDE'",
         "STATUS: DE C PARA A\nOBSERV: (vazio) -> ENTREGAR A TARDE"},
        {"print flag", "UPDATE tt_ven SET imprim = 'F'", "IMPRIM: (vazio) -> F"},
    };
    for (const Passo &p : passos) {
        const double antes = dbtest::Numero(G(), QStringLiteral("SELECT count(*) FROM tl_ven WHERE seqven = '         1'"));
        dbtest::Executa(G(), QString::fromUtf8(p.sql) + QStringLiteral(" WHERE codfil = '001' AND sequen = '         1'"));
        const QStringList novas = dbtest::Coluna(G(), QStringLiteral("SELECT msglog FROM tl_ven WHERE seqven = '         1' "
                                                             "ORDER BY datope, ctid OFFSET %1").arg(antes));
        EXPECT_EQ(novas.join(QLatin1Char('|')), QString::fromUtf8(p.log)) << p.como;
    }
    EXPECT_EQ(dbtest::Coluna(G(), QStringLiteral("SELECT msglog FROM tl_ven WHERE seqven = '         2'")),
              QStringList{QStringLiteral("Inclusão")});
    EXPECT_EQ(dbtest::Coluna(G(), QStringLiteral("SELECT DISTINCT filven || '|' || filusu || '/' || codusu || '|' || "
                                         "(datope >= agora() - interval '1 hour') FROM tl_ven")),
              QStringList{QStringLiteral("001|001/     1|true")});
}

// A one-character series is stored left-aligned with its trailing blank and is found by the
// document's visible identity whether the lookup sends it as stored or as typed; documents that
// differ only in the reduction counter are told apart.
TEST_F(DocumentosVenda, ASeriesIsFoundAsStored)
{
    dbtest::Executa(G(), QStringLiteral("INSERT INTO td_ser (codser, desser, modnot) VALUES "
                                "('1 ', 'SERIE UM', '1'), ('10', 'SERIE DEZ', '55')"));
    dbtest::Executa(G(), kVenda.arg(QStringLiteral("         1"), QStringLiteral("1")).arg(5));
    dbtest::Executa(G(), kVenda.arg(QStringLiteral("         2"), QStringLiteral("1 ")).arg(6));
    dbtest::Executa(G(), kVenda.arg(QStringLiteral("         3"), QStringLiteral("10")).arg(5));

    EXPECT_EQ(dbtest::Coluna(G(), QStringLiteral("SELECT format('[%s]', codser) FROM tt_ven ORDER BY sequen")),
              (QStringList{"[1 ]", "[1 ]", "[10]"}));
    // the series as the series list gives it
    const QString daLista = dbtest::Valor(G(), QStringLiteral("SELECT codser FROM td_ser WHERE modnot = '1'")).toString();
    EXPECT_EQ(daLista, QStringLiteral("1 "));

    const QString busca = QStringLiteral(
        "SELECT v.sequen || '|' || s.modnot FROM tt_ven v JOIN td_ser s ON s.codser = v.codser "
        "WHERE v.codfil = :CODFIL AND v.numecf = :NUMECF AND v.codser = :CODSER AND v.numnot = :NUMNOT "
        "AND v.cnt_ro = :CNT_RO");
    struct Caso {
        QString serie;
        int cro;
        const char *esperado;   // "" not found
    };
    const Caso casos[] = {
        {daLista, 5, "         1|1"},
        {QStringLiteral("1"), 5, "         1|1"},
        {QStringLiteral("1 "), 6, "         2|1"},
        {QStringLiteral("10"), 5, "         3|55"},
        {QStringLiteral("1 "), 7, ""},
        {QStringLiteral("10"), 6, ""},
    };
    for (const Caso &c : casos) {
        const dbtest::Binds binds{{QStringLiteral("CODFIL"), QStringLiteral("001")},
                          {QStringLiteral("NUMECF"), QStringLiteral("001")},
                          {QStringLiteral("CODSER"), c.serie},
                          {QStringLiteral("NUMNOT"), QStringLiteral("   100")},
                          {QStringLiteral("CNT_RO"), c.cro}};
        EXPECT_EQ(dbtest::Coluna(G(), busca, binds).join(QLatin1Char(',')), QString::fromUtf8(c.esperado))
            << "[" << c.serie.toStdString() << "] " << c.cro;
    }
}
