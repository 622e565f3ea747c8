// The product and stock statements run on the real tables and stock routines of a small store:
// balances now and at the end of a past day, kits, the stock grid by reference, base reference
// and barcode, batch and real balances, and the characteristics pivot.
#include "foundation/ljufnger_dialeto.h"
#include "foundation/ljufnger_saldos.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/exception.h"
#include "platform/folders.h"
#include "support/answerer_script.h"
#include "support/testdb.h"

#include "platform/widgets/dbgrid.h"
#include <gtest/gtest.h>
#include <QDate>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace {

// Two active branches and a closed one; the main stock, an active show-room stock and an
// inactive one. Shirt "  174" in black M (CAM-PT-M, barcode 7890000000017), black P and white
// M; a cap; a kit of two black M shirts and one cap. Branch 001 bought 10 shirts and 4 caps on
// 01/03/2026, moved 3 shirts to the show-room on 03/03 and took 2 out on 05/03; branch 002
// bought 1500 shirts. One shirt is reserved in 001, which also has 8 on a pending order.
const char *const kLoja = R"SQL(
INSERT INTO td_fil (codfil, nomfil, filati) VALUES ('001', 'MATRIZ', 'T'), ('002', 'FILIAL', 'T'), ('003', 'FECHADA', 'F');
INSERT INTO td_mul (codtab, desmul, mulati) VALUES (1, 'MOSTRUARIO', 'T'), (2, 'AVARIAS', 'F');
INSERT INTO td_lan (codtab, deslan, sinlan) VALUES (2, 'TRANSFERENCIA', '*');
INSERT INTO td_div (codtab, nomdiv) VALUES (1, 'COR'), (2, 'UNICO');
INSERT INTO tt_div (codite, coddiv, nomite, orddiv) VALUES (1, 1, 'PRETO', 1), (2, 1, 'BRANCO', 2), (100, 2, 'UN', 1);
INSERT INTO td_sub (codtab, nomsub) VALUES (1, 'TAMANHO'), (2, 'UNICO');
INSERT INTO tt_sub (codite, codsub, nomite, ordsub) VALUES (11, 1, 'P', 1), (12, 1, 'M', 2), (100, 2, 'UN', 1);
INSERT INTO td_gra (codtab, nomgra, coddiv, codsub) VALUES (1, 'COR E TAMANHO', 1, 1), (2, 'UNICO', 2, 2);
INSERT INTO tt_cli (filcli, codcli, nomcli) VALUES ('001', '     1', 'CLIENTE UM');
INSERT INTO tt_pro (filmat, codmat, desmat, refbas, codgra) VALUES
  ('001', '  174', 'CAMISETA', 'CAM', 1), ('001', '  175', 'BONE', 'BONB', 2), ('001', '  176', 'KIT', 'KITB', 2);
INSERT INTO tt_gra (filmat, codmat, codcor, codtam, refpro, locali) VALUES
  ('001', '  174', 1, 11, 'CAM-PT-P', 'A0'), ('001', '  174', 1, 12, 'CAM-PT-M', 'A1'),
  ('001', '  174', 2, 12, 'CAM-BR-M', 'A2'), ('001', '  175', 100, 100, 'BON', 'C1'),
  ('001', '  176', 100, 100, 'KIT', NULL);
INSERT INTO tt_kit (filmat, codmat, codcor, codtam, filite, codite, corite, tamite, qtdite) VALUES
  ('001', '  176', 100, 100, '001', '  174', 1, 12, 2), ('001', '  176', 100, 100, '001', '  175', 100, 100, 1);
INSERT INTO tt_com (codfil, sequen, codser, numnot, datope) VALUES
  ('001', '         1', '1', '10', '2026-03-01 09:00'), ('002', '         1', '1', '11', '2026-03-01 09:00');
INSERT INTO tt_ico (codfil, sequen, numite, filmat, codmat, codcor, codtam, qtdmov, vlrmov, vlr_cm, vlrcmg, cusrep, cusfre) VALUES
  ('001', '         1', 1, '001', '  174', 1, 12, 10, 100, 100, 90, 11, 0.5),
  ('001', '         1', 2, '001', '  175', 100, 100, 4, 60, 60, 60, 16, 0.2),
  ('002', '         1', 1, '001', '  174', 1, 12, 1500, 18000, 18000, 18000, 13, 0.7);
INSERT INTO tt_lan (codfil, filmat, codmat, codcor, codtam, codmul, datmov, qtdmov, vlrmov, docume, tiplan) VALUES
  ('001', '001', '  174', 1, 12, 0, '2026-03-03 10:00', -3, -30, 'T1', 2),
  ('001', '001', '  174', 1, 12, 1, '2026-03-03 10:00', 3, 30, 'T1', 2),
  ('001', '001', '  174', 1, 12, 0, '2026-03-05 10:00', -2, -20, 'S1', 4);
UPDATE tt_sal SET reserv = 1, local1 = 'R1' WHERE codfil = '001' AND codmat = '  174' AND codcor = 1 AND codtam = 12 AND codmul = 0;
INSERT INTO tt_ean (codfil, codean, filmat, codmat, codcor, codtam) VALUES ('001', '7890000000017', '001', '  174', 1, 12);
INSERT INTO tt_ped (codfil, numped, flgest) VALUES ('001', '       1', 'A');
INSERT INTO tt_ipe (codfil, numped, numite, filmat, codmat, codcor, codtam, flgest, qtdite) VALUES
  ('001', '       1', 1, '001', '  174', 1, 12, 'A', 8);
INSERT INTO tt_lot (codfil, sequen, filmat, codmat, codcor, codtam, numlot, qtdini, qtdest) VALUES
  ('001', '         7', '001', '  175', 100, 100, 'L-7', 4, 4);
INSERT INTO tt_slt (codfil, codmul, fillot, seqlot, qtdest) VALUES ('001', 0, '001', '         7', 3.5);
INSERT INTO td_crt (codtab, descrt, usodet, ordcrt) VALUES
  (1, 'COR PREDOMINANTE', 'P', 2), (2, 'MATERIAL', 'P', 1), (3, 'TECIDO;BASE', 'G', 1), (4, 'SEGMENTO', 'C', 1);
INSERT INTO tt_crtxpro (filmat, codmat, codcrt, usodet, descrt) VALUES
  ('001', '  174', 2, 'P', 'ALGODÃO D''ÁGUA'), ('001', '  174', 1, 'P', 'AZUL\ESCURO');
INSERT INTO tt_crtxgra (filmat, codmat, codcor, codtam, codcrt, usodet, descrt) VALUES
  ('001', '  174', 1, 12, 3, 'G', 'MALHA');
INSERT INTO tt_crtxcli (filcli, codcli, codcrt, usodet, descrt) VALUES ('001', '     1', 4, 'C', 'VAREJO');
)SQL";

// The tests share one database that is filled once, so they may only read: a test that changed
// stock, orders or characteristics would alter the figures the others expect, whatever order they
// run in.
class SaldosBuilders : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        suite_ = new DatabaseSuite(QStringLiteral("saldos_builders"));
        // The script holds accented values such as those of the material characteristic, so it has
        // to be decoded as UTF-8 before it is run.
        suite_->Exec(QString::fromUtf8(kLoja));
    }
    static void TearDownTestSuite()
    {
        // The characteristics cache is held outside the fixture. Releasing it here keeps the list
        // read from this store from staying on for suites that run later in the same process.
        LiberaCaracteristicas();
        delete suite_;
        suite_ = nullptr;
    }
    // The bank type is set through a free function and outlives a test object, so it is chosen
    // before each test and put back to 0 afterwards.
    void SetUp() override { DefineTipoBanco(1); }
    void TearDown() override { DefineTipoBanco(0); }

    // Usable only between SetUpTestSuite and TearDownTestSuite, since it dereferences the suite
    // pointer without a check.
    static Connection &G() { return suite_->Geral(); }

    // Every row as "COL=value;..." for the columns asked.
    static QStringList Linhas(Query &q, const QStringList &colunas)
    {
        QStringList out;
        // Starts by moving to the first row, so a query that was already walked, such as one whose
        // totals have been summed, can still be listed from the top.
        for (q.First(); !q.Eof(); q.Next()) {
            QStringList l;
            for (const QString &c : colunas)
                l << c + QLatin1Char('=') + (q.FieldByName(c).IsNull() ? QStringLiteral("null") : q.FieldByName(c).AsString());
            out << l.join(QLatin1Char(';'));
        }
        return out;
    }
    static QStringList Linhas(const QString &sql, const QStringList &colunas)
    {
        Query q(&G());
        q.SQL().SetText(sql);
        q.Open();
        return Linhas(q, colunas);
    }
    // The day comes from the database clock, not from the machine running the test, because the
    // builder called without a day of its own decides by the server's day.
    static QDate HojeNoServidor()
    {
        Query q(&G());
        q.SQL().SetText(QStringLiteral("SELECT Agora() AS DATHOR FROM DUAL"));
        q.Open();
        return q.Fields(0).AsDateTime().date();
    }
    static DatabaseSuite *suite_;
};
DatabaseSuite *SaldosBuilders::suite_ = nullptr;

const QDate kDia(2026, 3, 31);

TEST_F(SaldosBuilders, CurrentBalancesOfEachStockTablePerActiveBranch)
{
    const QDate hoje(2026, 4, 10);
    // The day passed first stands for the server's day. It is not past the cut-off in the fifth
    // argument, so current balances are used. Stocks are numbered by their place in the list:
    // stock 0 fills QTD1 and stock 1 fills QTD2. The blanks around the reference must be ignored.
    const QString sql = MontaSQLSaldoMultiploEm(hoje, QStringLiteral(" CAM-PT-M "), {0, 1}, false, hoje, hoje);
    // Branch 001 has 10 - 3 - 2 = 5 shirts in the main stock, 4 after the reservation, and 3 in
    // the show-room. Its unit cost is 100 / 10 = 10, and TOTCOM is (5 + 3) * 10 = 80; the 8 on
    // order match that quantity only by coincidence, as branch 002 shows with 1500 * 12 = 18000
    // and no order. The closed branch 003 gives no row.
    EXPECT_EQ(Linhas(sql, {"REFPRO", "CODFIL", "QTD1", "RES1", "SLD1", "QTD2", "RES2", "SLD2", "VLRUNI", "VLRREP",
                           "TOTCOM", "QTDPED", "CUSTOMEDIO1", "CUSTOMEDIO3", "CUSTOMEDIO5"}),
              (QStringList{"REFPRO=CAM-PT-M;CODFIL=001;QTD1=5.0000;RES1=1.0000;SLD1=4.0000;QTD2=3.0000;RES2=0.0000;"
                           "SLD2=3.0000;VLRUNI=10.0000;VLRREP=11.0000;TOTCOM=80.00000000;QTDPED=8.0000;"
                           "CUSTOMEDIO1=8.0000;CUSTOMEDIO3=10.0000;CUSTOMEDIO5=9.0000",
                           "REFPRO=CAM-PT-M;CODFIL=002;QTD1=1500.0000;RES1=0.0000;SLD1=1500.0000;QTD2=0.0000;RES2=0.0000;"
                           "SLD2=0.0000;VLRUNI=12.0000;VLRREP=13.0000;TOTCOM=18000.00000000;QTDPED=0;"
                           "CUSTOMEDIO1=1500.0000;CUSTOMEDIO3=12.0000;CUSTOMEDIO5=12.0000"}));

    // a kit counts the kits its components make in each stock table (2 shirts and 1 cap)
    const QString kit = MontaSQLSaldoMultiploEm(hoje, QStringLiteral("KIT"), {0, 1}, true, hoje, hoje);
    // The scarcest component decides: 5 shirts / 2 = 2.5 against 4 caps / 1 = 4. The reserved
    // shirt is not taken off, which would give 2. The show-room has shirts but no cap, and so has
    // branch 002, so both make 0 kits.
    EXPECT_EQ(Linhas(kit, {"CODFIL", "QTD1", "SLD1", "QTD2"}),
              (QStringList{"CODFIL=001;QTD1=2.5000;SLD1=2.5000;QTD2=0.0000",
                           "CODFIL=002;QTD1=0.0000;SLD1=0.0000;QTD2=0.0000"}));
    // the kit balance is taken at the balance date: before the purchases there is none
    const QString antes = MontaSQLSaldoMultiploEm(hoje, QStringLiteral("KIT"), {0}, true, hoje, QDate(2026, 2, 28));
    // The cut-off still selects the current form here, so it is the last argument alone that
    // brings the kits down to zero. The branches keep their rows.
    EXPECT_EQ(Linhas(antes, {"CODFIL", "QTD1"}), (QStringList{"CODFIL=001;QTD1=0.0000", "CODFIL=002;QTD1=0.0000"}));
}

TEST_F(SaldosBuilders, PastBalancesAreRebuiltFromTheDailySummaries)
{
    const QDate hoje(2026, 4, 10);
    const QDate corte(2026, 4, 9);   // the server is past the cut-off: history
    const QString em4 = MontaSQLSaldoMultiploEm(hoje, QStringLiteral("CAM-PT-M"), {0, 1}, false, corte, QDate(2026, 3, 4));
    // At the end of 4 March the transfer has happened but the withdrawal of 2 has not: 10 - 3 = 7,
    // with 3 in the show-room. TOTREP is (7 + 3) * 11 = 110. The reservation of 1 does not appear
    // in the past form, so RES1 is zero and SLD1 equals QTD1.
    EXPECT_EQ(Linhas(em4, {"CODFIL", "QTD1", "RES1", "SLD1", "QTD2", "VLRREP", "VLRFRE", "TOTREP"}),
              (QStringList{"CODFIL=001;QTD1=7.0000;RES1=0.00;SLD1=7.0000;QTD2=3.0000;VLRREP=11.0000;VLRFRE=0.5000;TOTREP=110.00000000",
                           "CODFIL=002;QTD1=1500.0000;RES1=0.00;SLD1=1500.0000;QTD2=0;VLRREP=13.0000;VLRFRE=0.7000;TOTREP=19500.00000000"}));
    const QString em5 = MontaSQLSaldoMultiploEm(hoje, QStringLiteral("CAM-PT-M"), {0, 1}, false, corte, QDate(2026, 3, 5));
    // Movements of the asked day count in full: the 2 shirts taken out at 10:00 on 5 March bring 7
    // down to 5.
    EXPECT_EQ(Linhas(em5, {"CODFIL", "QTD1", "QTD2"}).first(), QStringLiteral("CODFIL=001;QTD1=5.0000;QTD2=3.0000"));
}

TEST_F(SaldosBuilders, ServerDayChoosesCurrentOrHistory)
{
    const QDate hoje = HojeNoServidor();
    const QString atual = MontaSQLSaldoMultiplo(QStringLiteral("CAM-PT-M"), {0}, false, hoje, hoje);
    // The two forms return equal balances for today, so only the statement text can tell which one
    // was chosen: the current form joins the balance table, the past form the daily movements.
    EXPECT_TRUE(atual.contains(QStringLiteral("LEFT OUTER JOIN TT_SAL SAL")));
    EXPECT_FALSE(atual.contains(QStringLiteral("TR_MOV")));
    // A cut-off of yesterday puts the server's day past it, which switches to the past form even
    // though the balance asked for is today's.
    const QString historico = MontaSQLSaldoMultiplo(QStringLiteral("CAM-PT-M"), {0}, false, hoje.addDays(-1), hoje);
    EXPECT_TRUE(historico.contains(QStringLiteral("LEFT JOIN TR_MOV MOV")));
    // both run; the current one gives the balances of today
    EXPECT_EQ(Linhas(atual, {"CODFIL", "QTD1"}), (QStringList{"CODFIL=001;QTD1=5.0000", "CODFIL=002;QTD1=1500.0000"}));
    EXPECT_EQ(Linhas(historico, {"CODFIL", "QTD1"}), (QStringList{"CODFIL=001;QTD1=5.0000", "CODFIL=002;QTD1=1500.0000"}));
}

TEST_F(SaldosBuilders, QuotesInTypedTextsCannotBreakTheStatements)
{
    const QDate hoje(2026, 4, 10);
    // Pasted in raw, the first text would leave a literal open and the second would make the
    // condition true for every row. Finding no row, with no error, shows that both are compared as
    // ordinary text, in the current form and in the past one.
    for (const QString &ref : {QStringLiteral("CAM'"), QStringLiteral("X' OR '1'='1")}) {
        SCOPED_TRACE(ref.toStdString());
        EXPECT_TRUE(Linhas(MontaSQLSaldoMultiploEm(hoje, ref, {0}, false, hoje, hoje), {"CODFIL"}).isEmpty());
        EXPECT_TRUE(Linhas(MontaSQLSaldoMultiploEm(hoje, ref, {0}, false, hoje.addDays(-1), hoje), {"CODFIL"}).isEmpty());
        EXPECT_FALSE(ReferenciaEhKit(ref));
        EXPECT_EQ(SaldoLote(G(), QStringLiteral("001"), QStringLiteral("001"), ref, 0), 0.0);
    }
}

TEST_F(SaldosBuilders, StockGridByReferenceBaseReferenceOrBarcode)
{
    QTemporaryDir pasta;
    SetUserTemporaryFolder(pasta.path());
    ScriptedAnswerer respostas;
    Query q(&suite_->Db(), nullptr, AccessLayer::UniDAC);
    TSaldosGrid grid;

    // The same query and grid serve all five searches of this test, so every load has to replace
    // the statement, columns and totals of the one before.
    ASSERT_TRUE(CarregaSaldosGrid(q, grid, QStringLiteral("CAM-PT-M")));
    const QString tab = QStringLiteral("\t");
    // Each entry is field, width, title, a flag and a group heading, split by tabs. The main stock
    // comes first, then the active extra stocks; AVARIAS is inactive and gets no columns. Each
    // stock brings four numbered fields.
    EXPECT_EQ(grid.Colunas,
              (QStringList{"CODFIL\t3\t Filial \t\t",
                           "QTD1\t10\tSaldo\tF\tESTOQUE PRINCIPAL", "RES1\t10\tReserva~Atual\tF\tESTOQUE PRINCIPAL",
                           "SLD1\t10\tSaldo~Real\tF\tESTOQUE PRINCIPAL", QString::fromUtf8("LOC1\t30\tLocalizações\tF\tESTOQUE PRINCIPAL"),
                           "QTD2\t10\tSaldo\tF\tMOSTRUARIO", "RES2\t10\tReserva~Atual\tF\tMOSTRUARIO",
                           "SLD2\t10\tSaldo~Real\tF\tMOSTRUARIO", QString::fromUtf8("LOC2\t30\tLocalizações\tF\tMOSTRUARIO"),
                           "QTDPED\t10\tPedido~Pendente\t\t", "DESMUL\t30\tEstoque\t\t"}));
    // A location set on the balance row wins, as R1 does for the main stock of branch 001. Where
    // the balance has none, the location of the grade item, A1, is shown.
    const QStringList esperado{"REFPRO=CAM-PT-M;CODFIL=001;QTD1=5.0000;RES1=1.0000;SLD1=4.0000;LOC1=R1;QTD2=3.0000;LOC2=A1;QTDPED=8.0000",
                               "REFPRO=CAM-PT-M;CODFIL=002;QTD1=1500.0000;RES1=0.0000;SLD1=1500.0000;LOC1=A1;QTD2=0.0000;LOC2=A1;QTDPED=0"};
    const QStringList colunas{"REFPRO", "CODFIL", "QTD1", "RES1", "SLD1", "LOC1", "QTD2", "LOC2", "QTDPED"};
    EXPECT_EQ(Linhas(q, colunas), esperado);
    EXPECT_EQ(grid.CamposTotalizados, (QStringList{"QTD1", "RES1", "SLD1", "QTD2", "RES2", "SLD2", "QTDPED"}));
    // Totals add up the branches: 5 + 1500 = 1505, and 4 + 1500 = 1504 for the balance less
    // reservations. The footers hold the same figures as text, with a dot for thousands, a comma
    // and four decimals.
    EXPECT_EQ(grid.Totais.value("QTD1"), 1505.0);
    EXPECT_EQ(grid.Rodapes.value("QTD1"), QStringLiteral("1.505,0000"));
    EXPECT_EQ(grid.Rodapes.value("SLD1"), QStringLiteral("1.504,0000"));
    EXPECT_EQ(grid.Rodapes.value("QTD2"), QStringLiteral("3,0000"));
    EXPECT_EQ(grid.Rodapes.value("QTDPED"), QStringLiteral("8,0000"));
    EXPECT_FALSE(q.FieldByName(QStringLiteral("QTD1")).DisplayFormat().isEmpty());
    EXPECT_EQ(q.FieldByName(QStringLiteral("QTDPED")).DisplayFormat(), q.FieldByName(QStringLiteral("SLD2")).DisplayFormat());

    // the barcode finds the same item; the base reference every grade item of the product
    ASSERT_TRUE(CarregaSaldosGrid(q, grid, QStringLiteral("7890000000017")));
    EXPECT_EQ(Linhas(q, colunas), esperado);
    ASSERT_TRUE(CarregaSaldosGrid(q, grid, QStringLiteral("CAM")));
    // Three grade items of the shirt times two active branches. Only the black M has stock, so the
    // footer stays at 1.505; a total carried over from the earlier loads would be larger.
    EXPECT_EQ(q.RecordCount(), 6);
    EXPECT_EQ(grid.Rodapes.value("QTD1"), QStringLiteral("1.505,0000"));

    // a kit shows whole kits
    ASSERT_TRUE(CarregaSaldosGrid(q, grid, QStringLiteral("KIT")));
    // The grid drops the fraction that the builder keeps: 2.5 kits become 2.
    EXPECT_EQ(Linhas(q, {"CODFIL", "QTD1", "SLD1", "QTD2"}),
              (QStringList{"CODFIL=001;QTD1=2;SLD1=2.0000;QTD2=0", "CODFIL=002;QTD1=0;SLD1=0.0000;QTD2=0"}));

    // a quote typed in the search is a character to look for
    ASSERT_TRUE(CarregaSaldosGrid(q, grid, QStringLiteral("CAM'")));
    // A search without matches is still a success: the load returns true with no rows, and no box
    // is shown.
    EXPECT_EQ(q.RecordCount(), 0);
    EXPECT_TRUE(respostas.Texts().isEmpty());
    SetUserTemporaryFolder(QString());
}

TEST_F(SaldosBuilders, StockGridWidgetShowsTheBalancesAndTotals)
{
    ScriptedAnswerer respostas;
    Query q(&suite_->Db(), nullptr, AccessLayer::UniDAC);
    DBGrid grid;
    grid.resize(900, 300);
    grid.show();
    // This overload fills a real grid: the column entries arrive in Selected and the totals in the
    // footer. Only the start of each entry is compared, up to the tab after the title.
    ASSERT_TRUE(CarregaSaldosGrid(q, grid, QStringLiteral("CAM-PT-M")));
    EXPECT_EQ(grid.model()->rowCount(), 2);
    EXPECT_TRUE(grid.Selected().first().startsWith(QStringLiteral("CODFIL\t3\t Filial \t")));
    EXPECT_TRUE(grid.Selected().at(1).startsWith(QStringLiteral("QTD1\t10\tSaldo\t")));
    EXPECT_TRUE(grid.ShowFooter());
    EXPECT_EQ(grid.FooterValue(QStringLiteral("QTD1")), QStringLiteral("1.505,0000"));
    EXPECT_EQ(grid.FooterValue(QStringLiteral("QTDPED")), QStringLiteral("8,0000"));
}

TEST_F(SaldosBuilders, StockGridReportsErrorsInTheErrorBox)
{
    QTemporaryDir pasta;
    SetUserTemporaryFolder(pasta.path());
    ScriptedAnswerer respostas;
    // A query without a connection cannot be opened, which forces the error path without touching
    // the shared database.
    Query semConexao(nullptr, nullptr, AccessLayer::UniDAC);
    TSaldosGrid grid;
    EXPECT_FALSE(CarregaSaldosGrid(semConexao, grid, QStringLiteral("CAM-PT-M")));
    ASSERT_EQ(respostas.Shown().size(), 1);
    EXPECT_TRUE(respostas.Shown().first().text.startsWith(QStringLiteral("Ocorreu um erro ao buscar Saldo de Estoque\n\r")));
    // The box must carry more than the fixed opening text, so the reason of the failure has to
    // follow it.
    EXPECT_GT(respostas.Shown().first().text.size(), QStringLiteral("Ocorreu um erro ao buscar Saldo de Estoque\n\r").size());
    EXPECT_EQ(respostas.Shown().first().caption, QStringLiteral("Erro"));
    // the columns were set before the failing open
    EXPECT_EQ(grid.Colunas.first(), QStringLiteral("CODFIL\t3\t Filial \t\t"));
    SetUserTemporaryFolder(QString());
}

TEST_F(SaldosBuilders, KitBatchAndRealBalances)
{
    EXPECT_TRUE(ReferenciaEhKit(QStringLiteral(" KIT ")));
    EXPECT_FALSE(ReferenciaEhKit(QStringLiteral("CAM-PT-M")));

    // The batch row itself holds 4 and its balance per stock holds 3.5, so the result proves that
    // the balance table is read. The sequence key is padded with blanks to ten characters.
    EXPECT_EQ(SaldoLote(G(), QStringLiteral("001"), QStringLiteral("001"), QStringLiteral("         7"), 0), 3.5);
    // A stock, branch or batch without a balance row gives zero rather than an error.
    EXPECT_EQ(SaldoLote(G(), QStringLiteral("001"), QStringLiteral("001"), QStringLiteral("         7"), 1), 0.0);
    EXPECT_EQ(SaldoLote(G(), QStringLiteral("002"), QStringLiteral("001"), QStringLiteral("         8"), 0), 0.0);

    const struct { const char *codmat; int cor, tam, mul; const char *fil; double saldo; } casos[] = {
        {"  174", 1, 12, 0, "001", 4.0},      // 5 less 1 reserved
        {"  174", 1, 12, 1, "001", 3.0},
        {"  174", 1, 12, 0, "002", 1500.0},
        {"  176", 100, 100, 0, "001", 2.5},   // kits made today
        {"  174", 9, 12, 0, "001", 0.0},      // no such item
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.codmat);
        // The stock goes between colour and size in this call, unlike the order in the table
        // above; all three are integers, so the compiler would not notice a swap. The kit gives 5
        // / 2 = 2.5, again without taking off the reserved shirt.
        EXPECT_EQ(SaldoRealItem(G(), QStringLiteral("001"), QLatin1String(c.codmat), c.cor, c.mul, c.tam, QLatin1String(c.fil)),
                  c.saldo);
    }
}

TEST_F(SaldosBuilders, CharacteristicsPivotOneRowPerOwner)
{
    // The statement builders below take their columns from this cache, so it has to be loaded
    // before they are called.
    CarregaCaracteristicas();
    // Entries follow the order column, not the code: MATERIAL has order 1 and comes before code 1,
    // which has order 2. The code is padded to five digits.
    EXPECT_EQ(CaracteristicasCarregadas('P'), (QStringList{"00002;MATERIAL;", "00001;COR PREDOMINANTE;"}));
    // The semicolon separates the parts of an entry, so the one inside the name TECIDO;BASE is
    // removed, and the column is called TECIDOBASE too.
    EXPECT_EQ(CaracteristicasCarregadas('G'), (QStringList{"00003;TECIDOBASE;"}));
    EXPECT_TRUE(CaracteristicasCarregadas('E').isEmpty());

    // a value with a quote comes out as typed; a backslash comes out as a slash; no value is null
    Query q(&G());
    q.SQL().SetText(SQLCaracteristicasProduto(QStringLiteral("001"), QStringLiteral("  174"), QString(), QString()));
    q.Open();
    EXPECT_EQ(q.FieldNames(), (QStringList{"FILMAT", "CODMAT", "MATERIAL", "COR PREDOMINANTE"}));
    EXPECT_EQ(Linhas(q, {"FILMAT", "CODMAT", "MATERIAL", "COR PREDOMINANTE"}),
              (QStringList{QString::fromUtf8("FILMAT=001;CODMAT=  174;MATERIAL=ALGODÃO D'ÁGUA;COR PREDOMINANTE=AZUL/ESCURO")}));
    // A product with no characteristics of its own still gives one row, with every pivot column
    // null.
    EXPECT_EQ(Linhas(SQLCaracteristicasProduto(QStringLiteral("001"), QStringLiteral("  175"), QString(), QString()),
                     {"CODMAT", "MATERIAL", "COR PREDOMINANTE"}),
              (QStringList{"CODMAT=  175;MATERIAL=null;COR PREDOMINANTE=null"}));
    EXPECT_EQ(Linhas(SQLCaracteristicasGrade(QStringLiteral("001"), QStringLiteral("  174"), QStringLiteral("1"), QStringLiteral("12")),
                     {"FILMAT", "CODMAT", "CODCOR", "CODTAM", "TECIDOBASE"}),
              (QStringList{"FILMAT=001;CODMAT=  174;CODCOR=1;CODTAM=12;TECIDOBASE=MALHA"}));
    EXPECT_EQ(Linhas(SQLCaracteristicasCliente(QStringLiteral("001"), QStringLiteral("     1"), QString(), QString()),
                     {"CODCLI", "SEGMENTO"}),
              (QStringList{"CODCLI=     1;SEGMENTO=VAREJO"}));
    // a quote in a key is only a character of the key
    EXPECT_EQ(Linhas(SQLCaracteristicasProduto(QStringLiteral("0'1"), QStringLiteral("  174"), QString(), QString()),
                     {"FILMAT", "MATERIAL"}),
              (QStringList{"FILMAT=0'1;MATERIAL=null"}));

    // no key, no characteristics of the use, or no cache: the statement that selects no row
    EXPECT_EQ(SQLCaracteristicasProduto(QStringLiteral(" "), QString(), QString(), QString()),
              QStringLiteral("SELECT FILMAT, CODMAT FROM TT_CRTXPRO WHERE 1=0"));
    // All four keys are given, but no characteristic has this use, so there would be no column to
    // pivot. The statement keeps the key columns, so it can still be opened and read as an empty
    // result.
    const QString endereco = SQLCaracteristicasEndereco(QStringLiteral("001"), QStringLiteral("     1"), QStringLiteral("001"), QStringLiteral("1"));
    EXPECT_EQ(endereco, QStringLiteral("SELECT FILCLI, CODCLI, FILEND, NUMEND FROM TT_CRTXEND WHERE 1=0"));
    EXPECT_TRUE(Linhas(endereco, {"FILCLI"}).isEmpty());
    // TearDownTestSuite releases the cache once more, so a release with nothing loaded must work
    // as well.
    LiberaCaracteristicas();
    EXPECT_EQ(SQLCaracteristicasGrade(QStringLiteral("001"), QStringLiteral("  174"), QStringLiteral("1"), QStringLiteral("12")),
              QStringLiteral("SELECT FILMAT, CODMAT, CODCOR, CODTAM FROM TT_CRTXGRA  WHERE 1=0"));
}

TEST_F(SaldosBuilders, ForeignKeysOfTheGradeItemTableListItsChildTables)
{
    Query q(&G());
    q.SQL().SetText(SQLChavesEstrangeiras());
    // The table name is passed in capitals while the names returned are in lower case, so the
    // statement has to match it without regard to case.
    q.ParamByName(QStringLiteral("TABLE_NAME")).SetAsString(QStringLiteral("TT_GRA"));
    q.Open();
    QSet<QString> filhas;
    QStringList chaveDoSaldo;
    // A key of several columns returns one row per column, so its table comes up repeatedly and
    // the set keeps it once. The loop relies on Open leaving the query on the first row.
    for (; !q.Eof(); q.Next()) {
        filhas.insert(q.FieldByName(QStringLiteral("TABLE_NAME")).AsString());
        if (q.FieldByName(QStringLiteral("CONSTRAINT_NAME")).AsString() == QLatin1String("fk_sal_gra"))
            chaveDoSaldo << q.FieldByName(QStringLiteral("COLUMN_NAME")).AsString() + QLatin1Char('>')
                                + q.FieldByName(QStringLiteral("PKCOLUMN_NAME")).AsString();
    }
    for (const char *t : {"tt_sal", "tt_kit", "tt_ean", "tt_lan", "tt_lot", "tt_ico", "tp_gra"})
        EXPECT_TRUE(filhas.contains(QLatin1String(t))) << t;
    // The list goes from the table to those that refer to it, so the product table must not be in
    // it.
    EXPECT_FALSE(filhas.contains(QStringLiteral("tt_pro")));
    // The column pairs must come in key order, child column first, since they are gathered in the
    // order the rows arrive.
    EXPECT_EQ(chaveDoSaldo, (QStringList{"filmat>filmat", "codmat>codmat", "codcor>codcor", "codtam>codtam"}));
}

} // namespace
