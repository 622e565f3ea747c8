// The statements of the stock and average-cost builders, as they will be composed, run on the
// database objects they rely on and give the balances and costs of the documents.
#include "dbtest.h"

#include "platform/data/field.h"
#include "platform/data/query.h"

#include <gtest/gtest.h>
#include <QString>
#include <QStringList>


namespace {

// Shares one database among the tests of the suite: set-up loads the documents, a test composes a
// statement, and Linhas turns its rows into text to compare. The expected numbers rest on the same
// few documents, so a row added here, or a test that changes data, can shift the results of the
// other tests.
class SqlSaldos : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        suite_ = new DatabaseSuite(QStringLiteral("sql_saldos"));
        suite_->Exec(QString::fromUtf8(dbtest::kLojaFixture));
        // Codes are padded on the left with blanks ('  174', '         1') and must be written the
        // same way in the statements that filter on them. For item 174 in branch 001, 10 units
        // come in, 3 move from sub-stock 0 to 1, and 2 go out on 05/03. No tt_sal row is inserted
        // here, so the UPDATE has to come after whatever creates it; matching no row would raise
        // no error and only show later as a missing reservation and location.
        suite_->Exec(QStringLiteral(R"SQL(
INSERT INTO tt_com (codfil, sequen, codser, numnot, datope) VALUES
  ('001', '         1', '1', '10', '2026-03-01 09:00'), ('002', '         1', '1', '11', '2026-03-01 09:00');
INSERT INTO tt_ico (codfil, sequen, numite, filmat, codmat, codcor, codtam, qtdmov, vlrmov, vlr_cm, vlrcmg, cusrep, cusfre) VALUES
  ('001', '         1', 1, '001', '  174', 1, 12, 10, 100, 100, 90, 11, 0.5),
  ('001', '         1', 2, '001', '  175', 100, 100, 4, 60, 60, 60, 16, 0.2),
  ('002', '         1', 1, '001', '  174', 1, 12, 6, 72, 72, 72, 13, 0.7);
INSERT INTO tt_lan (codfil, filmat, codmat, codcor, codtam, codmul, datmov, qtdmov, vlrmov, docume, tiplan) VALUES
  ('001', '001', '  174', 1, 12, 0, '2026-03-03 10:00', -3, -30, 'T1', 2),
  ('001', '001', '  174', 1, 12, 1, '2026-03-03 10:00', 3, 30, 'T1', 2),
  ('001', '001', '  174', 1, 12, 0, '2026-03-05 10:00', -2, -20, 'S1', 4);
UPDATE tt_sal SET reserv = 1, local1 = 'R1' WHERE codfil = '001' AND codmat = '  174' AND codcor = 1 AND codtam = 12 AND codmul = 0;
INSERT INTO tt_ean (codfil, codean, filmat, codmat, codcor, codtam) VALUES ('001', '7890000000017', '001', '  174', 1, 12);
)SQL"));
    }
    static void TearDownTestSuite()
    {
        delete suite_;
        suite_ = nullptr;
    }
    // Valid only between SetUpTestSuite and TearDownTestSuite, as the suite pointer is null
    // outside them.
    static Connection &G() { return suite_->Geral(); }

    // Every row as "COL=value;COL=value..." for the columns asked.
    static QStringList Linhas(const QString &sql, const QStringList &colunas)
    {
        Query q(&G());
        q.SQL().SetText(sql);
        q.Open();
        QStringList out;
        // Rows keep the order of the statement, so a test that compares whole lists depends on its
        // ORDER BY. A statement without rows gives an empty list.
        for (q.First(); !q.Eof(); q.Next()) {
            QStringList l;
            // Values are compared as text, so the number of decimals is part of the expectation: a
            // quantity reads 5.0000, while a quantity times a price reads 80.00000000.
            for (const QString &c : colunas)
                l << c + QLatin1Char('=') + q.FieldByName(c).AsString();
            out << l.join(QLatin1Char(';'));
        }
        return out;
    }
    static DatabaseSuite *suite_;
};
DatabaseSuite *SqlSaldos::suite_ = nullptr;

// The current multi-sub-stock statement for sub-stocks 0 and 1.
QString SaldoAtual(const QString &ref, bool kit, const QString &data)
{
    // Builds the three columns of one sub-stock: n is the suffix of the column names and cod the
    // CODTAB it picks. For example qtd(2, 1) gives QTD2, RES2 and SLD2 summed over the rows of
    // sub-stock 1, with other rows adding 0.
    auto qtd = [&](int n, int cod) {
        // The date is filled in before this text goes into the larger template. A %1 left inside
        // it would be taken by the later arg calls there, which always replace the lowest marker
        // still present.
        const QString q = kit ? QStringLiteral("SALDOKIT(To_date('%1','DD/MM/YYYY'),SAL.FILMAT,SAL.CODMAT,SAL.CODCOR,SAL.CODTAM,GRA.CODFIL,MUL.CODTAB)").arg(data)
                              : QStringLiteral("SAL.QTDEST");
        // Both sides are coalesced before the subtraction, because a null balance or reservation
        // would make the whole difference null. With 5 in stock and 1 reserved it gives 4.
        const QString s = kit ? QStringLiteral("COALESCE(SALDOKIT(To_date('%1','DD/MM/YYYY'),SAL.FILMAT,SAL.CODMAT,SAL.CODCOR,SAL.CODTAM,GRA.CODFIL,MUL.CODTAB),0) - COALESCE(SAL.RESERV,0)").arg(data)
                              : QStringLiteral("COALESCE(SAL.QTDEST,0) - COALESCE(SAL.RESERV,0)");
        return QStringLiteral("SUM(CASE MUL.CODTAB WHEN %1 THEN %2 ELSE 0 END) AS QTD%3, "
                              "SUM(CASE MUL.CODTAB WHEN %1 THEN SAL.RESERV ELSE 0 END) AS RES%3, "
                              "SUM(CASE MUL.CODTAB WHEN %1 THEN %4 ELSE 0 END) AS SLD%3, ").arg(cod).arg(q).arg(n).arg(s);
    };
    // Grouping leaves out the sub-stock, so its rows merge into one per item and branch. Prices
    // are therefore taken with MAX, while the totals multiply row by row before adding: 5 * 10 + 3
    // * 10 = 80 for branch 001.
    QString sql = QStringLiteral(" SELECT GRA.REFPRO, SAL.CODFIL, MAX(SAL.PRECMP) AS VLRUNI, MAX(SAL.REPCMP) AS VLRREP, MAX(SAL.FRECMP) AS VLRFRE, ")
                  + qtd(1, 0) + qtd(2, 1) +
                  QStringLiteral("SUM(SAL.QTDEST * COALESCE(SAL.PRECMP,0)) AS TOTCOM, SUM(SAL.QTDEST * COALESCE(SAL.REPCMP,0)) AS TOTREP, "
                                 "SUM(SAL.QTDEST * COALESCE(SAL.FRECMP,0)) AS TOTFRE, MAX(SAL.FILMAT) AS FILMAT, MAX(SAL.CODMAT) AS CODMAT, "
                                 "MAX(SAL.CODCOR) AS CODCOR, MAX(SAL.CODTAM) AS CODTAM, "
                                 "MAX(SaldoEmTransito(SAL.FILMAT,SAL.CODMAT,SAL.CODCOR,SAL.CODTAM,SAL.CODMUL,SAL.CODFIL)) AS EM_TRANSITO, "
                                 "MAX(SaldoVinculoFuturo(SAL.CODFIL,NULL,SAL.FILMAT,SAL.CODMAT,SAL.CODCOR,SAL.CODTAM,SAL.CODMUL)) AS NF_PENDENTE, ");
    // The same k is the measure asked of CustoMedio and the suffix of the column. In the test
    // below measure 1 gives the quantity held and measure 3 the unit cost.
    for (int k = 1; k <= 5; ++k)
        sql += QStringLiteral("COALESCE(CustoMedio(SAL.CODFIL,SAL.FILMAT,SAL.CODMAT,SAL.CODCOR,SAL.CODTAM,%1,TO_DATE( '%2', 'DD/MM/YYYY')),0) AS CUSTOMEDIO%1, ")
                   .arg(k).arg(data);
    // Crossing the items with the active branches comes first, and balances are joined to that.
    // The branch code selected and grouped is SAL.CODFIL, so it is null where no balance row
    // exists. No column of VAR is read, yet a second TV_VAR row for an item would multiply the
    // sums.
    sql += QStringLiteral(
        "COALESCE(PedidoPendente(SAL.CODFIL,SAL.FILMAT,SAL.CODMAT,SAL.CODCOR,SAL.CODTAM),0) AS QTDPED "
        "  FROM (SELECT GRA.REFPRO, GRA.FILMAT, GRA.CODMAT, GRA.CODCOR, GRA.CODTAM, FIL.CODFIL "
        "       FROM TT_GRA GRA, TD_FIL FIL "
        "       WHERE GRA.REFPRO = '%1' AND FIL.FILATI = 'T') GRA "
        "       LEFT OUTER JOIN TT_SAL SAL ON GRA.CODFIL = SAL.CODFIL  AND GRA.FILMAT = SAL.FILMAT "
        "                                 AND GRA.CODMAT = SAL.CODMAT AND GRA.CODCOR = SAL.CODCOR "
        "                                 AND GRA.CODTAM = SAL.CODTAM "
        "       LEFT OUTER JOIN TD_MUL MUL ON SAL.CODMUL = MUL.CODTAB "
        "       LEFT OUTER JOIN TV_VAR VAR ON VAR.FILMAT = GRA.FILMAT AND VAR.CODMAT = GRA.CODMAT "
        "                                 AND VAR.CODCOR = GRA.CODCOR AND VAR.CODTAM = GRA.CODTAM "
        " group by SAL.CODFIL, SAL.FILMAT, SAL.CODMAT, SAL.CODCOR, SAL.CODTAM, GRA.REFPRO "
        " order by sal.codfil asc").arg(ref);
    return sql;
}

// The history statement (balances at the end of the date, from the daily summaries).
QString SaldoHistorico(const QString &ref, const QString &data)
{
    // Closing balance of one summary row: SALANT plus QTDCOM and QTDOUT, less QTDVEN and VENFIS.
    // Each term is coalesced, so a null, or a summary row not found by the left join, counts as 0
    // instead of voiding the result.
    const QString fech = QStringLiteral("COALESCE(MOV.SALANT,0)-COALESCE(MOV.QTDVEN,0)+COALESCE(MOV.QTDCOM,0)+COALESCE(MOV.QTDOUT,0)-COALESCE(MOV.VENFIS,0)");
    QString sql = QStringLiteral("select DAT.REFPRO as REFPRO, DAT.CODFIL, ");
    const int cods[] = {0, 1};
    // Reservations are not part of this statement: RES is a constant 0.00 and SLD repeats the
    // expression of QTD. The suffix n starts at 1, hence cods[n - 1].
    for (int n = 1; n <= 2; ++n)
        sql += QStringLiteral("SUM(CASE MUL.CODTAB WHEN %1 THEN %2 ELSE 0 END) AS QTD%3, 0.00 as RES%3, "
                              "SUM(CASE MUL.CODTAB WHEN %1 THEN %2 ELSE 0 END) AS SLD%3, ").arg(cods[n - 1]).arg(fech).arg(n);
    // Totals here are the summed balance times the highest cost, not a sum of products per row: (7
    // + 3) * 11 = 110. The CASE on QTDMOV divides by 1 when the quantity is 0, which avoids a
    // division by zero. The freight cost comes from FRE, a second join to TT_ICO through its own
    // keys, as it may lie in another entry.
    sql += QStringLiteral(
        "MAX(ICO.CUSREP) AS VLRREP, MAX(ICO.VLRMOV / CASE WHEN ICO.QTDMOV=0 THEN 1 ELSE ICO.QTDMOV END) AS VLRUNI, "
        "MAX(FRE.CUSFRE) AS VLRFRE, SUM(%1) *MAX(ICO.CUSREP) AS TOTREP, "
        "SUM(%1) *MAX(ICO.VLRMOV / CASE WHEN ICO.QTDMOV=0 THEN 1 ELSE ICO.QTDMOV END) AS TOTCOM, "
        "SUM(%1) *MAX(FRE.CUSFRE) AS TOTFRE, "
        "MAX(CASE MUL.CODTAB WHEN 0 THEN PedidoPendente(DAT.CODFIL,DAT.FILMAT,DAT.CODMAT,DAT.CODCOR,DAT.CODTAM) ELSE 0 END) AS QTDPED, "
        "MAX(SaldoEmTransito(DAT.FILMAT,DAT.CODMAT,DAT.CODCOR,DAT.CODTAM,DAT.CODMUL,DAT.CODFIL)) AS EM_TRANSITO, "
        "MAX(SaldoVinculoFuturo(DAT.CODFIL,NULL,DAT.FILMAT,DAT.CODMAT,DAT.CODCOR,DAT.CODTAM,DAT.CODMUL)) AS NF_PENDENTE, ").arg(fech);
    // Unlike the current statement, these columns are not coalesced, so a null from CustoMedio
    // stays null.
    for (int k = 1; k <= 5; ++k)
        sql += QStringLiteral("CustoMedio(DAT.CODFIL,DAT.FILMAT,DAT.CODMAT,DAT.CODCOR,DAT.CODTAM,%1,TO_DATE( '%2', 'DD/MM/YYYY')) AS CUSTOMEDIO%1, ")
                   .arg(k).arg(data);
    // Works in two steps: the inner query finds the latest DATMOV per sub-stock, and the outer one
    // joins TR_MOV again on that exact date to read its figures. An item without movements gets
    // sub-stock 0 and a null date; it survives the join to TD_MUL but matches no summary, so its
    // balance is 0. The limit of 23:59:59 lets in movements made during the day asked for.
    sql += QStringLiteral(
        "DAT.FILMAT,DAT.CODMAT,DAT.CODCOR,DAT.CODTAM "
        "  from (select PRO.REFPRO, PRO.FILMAT, PRO.CODMAT, PRO.CODCOR, PRO.CODTAM, PRO.CODFIL, "
        "               max(MOV.DATMOV) as DATMOV, COALESCE(MOV.CODMUL,0) AS CODMUL "
        "          from (SELECT GRA.REFPRO, GRA.FILMAT,GRA.CODMAT,GRA.CODCOR,GRA.CODTAM, FIL.CODFIL "
        "                  FROM TT_GRA GRA, TD_FIL FIL "
        "                  WHERE GRA.REFPRO = '%1' AND FIL.FILATI = 'T') PRO "
        "                LEFT JOIN TR_MOV MOV ON MOV.FILMAT = PRO.FILMAT AND MOV.CODMAT = PRO.CODMAT "
        "                                    AND MOV.CODCOR = PRO.CODCOR AND MOV.CODTAM = PRO.CODTAM "
        "                                    AND MOV.CODFIL = PRO.CODFIL AND MOV.DATMOV <= TO_DATE( '%2 23:59:59', 'DD/MM/YYYY HH24:MI:SS') "
        "         group by MOV.CODFIL, MOV.CODMUL, PRO.REFPRO, PRO.FILMAT, PRO.CODMAT, PRO.CODCOR, PRO.CODTAM, PRO.CODFIL "
        "        ) DAT INNER JOIN TD_MUL MUL ON MUL.CODTAB = DAT.CODMUL "
        "  LEFT JOIN TR_MOV MOV ON MOV.CODFIL = DAT.CODFIL AND MOV.FILMAT = DAT.FILMAT AND MOV.CODMAT = DAT.CODMAT "
        "        AND MOV.CODCOR = DAT.CODCOR AND MOV.CODTAM = DAT.CODTAM AND DAT.DATMOV = MOV.DATMOV AND DAT.CODMUL = MOV.CODMUL "
        "  LEFT JOIN TT_ICO ICO ON MOV.FILICO = ICO.CODFIL AND MOV.SEQICO = ICO.SEQUEN AND MOV.NUMICO = ICO.NUMITE "
        "  LEFT JOIN TT_ICO FRE ON MOV.FILFRE = FRE.CODFIL AND MOV.SEQFRE = FRE.SEQUEN AND MOV.NUMFRE = FRE.NUMITE "
        " group by DAT.CODFIL, DAT.FILMAT, DAT.CODMAT, DAT.CODCOR, DAT.CODTAM, DAT.REFPRO "
        " order by DAT.codfil asc").arg(ref, data);
    return sql;
}

} // namespace

TEST_F(SqlSaldos, CurrentBalancesPerBranchAndSubStock)
{
    // Branch 001 holds 10 - 3 - 2 = 5 in sub-stock 0 and 3 in sub-stock 1. CUSTOMEDIO1 is 8
    // because it covers both, and the reservation lowers only SLD1. Branch 002 keeps its 6 units
    // at 72 / 6 = 12 each.
    EXPECT_EQ(Linhas(SaldoAtual(QStringLiteral("CAM-PT-M"), false, QStringLiteral("31/12/2026")),
                     {"CODFIL", "QTD1", "RES1", "SLD1", "QTD2", "SLD2", "VLRUNI", "TOTCOM", "QTDPED", "CUSTOMEDIO1", "CUSTOMEDIO3"}),
              (QStringList{"CODFIL=001;QTD1=5.0000;RES1=1.0000;SLD1=4.0000;QTD2=3.0000;SLD2=3.0000;VLRUNI=10.0000;"
                           "TOTCOM=80.00000000;QTDPED=0;CUSTOMEDIO1=8.0000;CUSTOMEDIO3=10.0000",
                           "CODFIL=002;QTD1=6.0000;RES1=0.0000;SLD1=6.0000;QTD2=0.0000;SLD2=0.0000;VLRUNI=12.0000;"
                           "TOTCOM=72.00000000;QTDPED=0;CUSTOMEDIO1=6.0000;CUSTOMEDIO3=12.0000"}));
    // a kit's quantity is the number of kits its components make: 2 shirts + 1 cap
    EXPECT_EQ(Linhas(SaldoAtual(QStringLiteral("KIT"), true, QStringLiteral("31/12/2026")), {"CODFIL", "QTD1", "QTD2"}),
              (QStringList{"CODFIL=001;QTD1=2.5000;QTD2=0.0000", "CODFIL=002;QTD1=0.0000;QTD2=0.0000"}));
}

// The first date falls between the transfer of 03/03 and the exit of 05/03, so sub-stock 0 still
// shows 10 - 3 = 7. QTD2 of branch 002 reads a bare 0 because only the literal of the ELSE is
// summed there, with no four-decimal value from sub-stock 1.
TEST_F(SqlSaldos, PastBalancesFromTheDailySummaries)
{
    // one row per active branch, each sub-stock at its last summary day on or before the date
    EXPECT_EQ(Linhas(SaldoHistorico(QStringLiteral("CAM-PT-M"), QStringLiteral("04/03/2026")),
                     {"CODFIL", "QTD1", "QTD2", "VLRREP", "VLRFRE", "TOTREP"}),
              (QStringList{"CODFIL=001;QTD1=7.0000;QTD2=3.0000;VLRREP=11.0000;VLRFRE=0.5000;TOTREP=110.00000000",
                           "CODFIL=002;QTD1=6.0000;QTD2=0;VLRREP=13.0000;VLRFRE=0.7000;TOTREP=78.00000000"}));
    // The exit at 10:00 on the very date asked is counted, 7 - 2 = 5, while sub-stock 1 still uses
    // its summary of 03/03. Taking first() needs at least one row and relies on the order by
    // branch to get 001.
    EXPECT_EQ(Linhas(SaldoHistorico(QStringLiteral("CAM-PT-M"), QStringLiteral("05/03/2026")), {"CODFIL", "QTD1", "QTD2"}).first(),
              QStringLiteral("CODFIL=001;QTD1=5.0000;QTD2=3.0000"));
}

TEST_F(SqlSaldos, BalanceGridFindsTheItemByReferenceBaseReferenceOrBarcode)
{
    // The same text is tried by three routes joined with UNION ALL, which keeps duplicates. A text
    // that found an item by two routes would have its balance summed twice, 10 instead of 5.
    // GRA.CODFIL is in the grouping, so branches without balance rows keep separate lines with
    // their own code.
    auto grade = [](const QString &texto) {
        return QStringLiteral(
            "SELECT GRA.REFPRO, GRA.CODFIL, "
            "SUM(CASE MUL.CODTAB WHEN 0 THEN SAL.QTDEST ELSE 0 END) AS QTD1, "
            "CAST(BuscaLocalizacao(SAL.FILMAT, SAL.CODMAT, SAL.CODCOR, SAL.CODTAM, SAL.CODFIL, 0, GRA.LOCALI) AS VARCHAR(40)) AS LOC1, "
            "MAX(CASE  SAL.CODMUL WHEN 0 THEN PedidoPendente(GRA.CODFIL,GRA.FILMAT,GRA.CODMAT, GRA.CODCOR,GRA.CODTAM) ELSE 0 END) AS QTDPED, "
            "MIN(GRA.FILMAT) AS FILMAT "
            "  FROM ( SELECT GRA.REFPRO, GRA.FILMAT,GRA.CODMAT,GRA.CODCOR,GRA.CODTAM, FIL.CODFIL, GRA.LOCALI "
            "          FROM TD_FIL FIL CROSS JOIN TT_GRA GRA WHERE GRA.REFPRO = '%1' AND FIL.FILATI = 'T' "
            "        UNION ALL "
            "        SELECT GRA.REFPRO, GRA.FILMAT,GRA.CODMAT,GRA.CODCOR,GRA.CODTAM, FIL.CODFIL, GRA.LOCALI "
            "          FROM TD_FIL FIL CROSS JOIN TT_GRA GRA INNER JOIN TT_PRO PRO ON PRO.FILMAT = GRA.FILMAT AND PRO.CODMAT = GRA.CODMAT "
            "         WHERE PRO.REFBAS = '%1' AND FIL.FILATI = 'T' "
            "        UNION ALL "
            "        SELECT GRA.REFPRO, GRA.FILMAT,GRA.CODMAT,GRA.CODCOR,GRA.CODTAM, FIL.CODFIL, GRA.LOCALI "
            "          FROM TD_FIL FIL CROSS JOIN TT_GRA GRA INNER JOIN TT_EAN EAN ON EAN.FILMAT = GRA.FILMAT AND EAN.CODMAT = GRA.CODMAT "
            "               AND EAN.CODCOR = GRA.CODCOR AND EAN.CODTAM = GRA.CODTAM "
            "         WHERE EAN.CODEAN = '%1' AND FIL.FILATI = 'T' "
            "           ) GRA "
            "       LEFT OUTER JOIN TT_SAL SAL ON GRA.CODFIL = SAL.CODFIL AND GRA.FILMAT = SAL.FILMAT AND GRA.CODMAT = SAL.CODMAT "
            "            AND GRA.CODCOR = SAL.CODCOR AND GRA.CODTAM = SAL.CODTAM "
            "       LEFT OUTER JOIN TD_MUL MUL ON SAL.CODMUL = MUL.CODTAB "
            " group by SAL.CODFIL, SAL.FILMAT, SAL.CODMAT, SAL.CODCOR, SAL.CODTAM, GRA.REFPRO, GRA.CODFIL, GRA.LOCALI "
            " order by sal.codfil asc").arg(texto);
    };
    // R1 is the location that set-up wrote on the balance row of branch 001; branch 002 got no
    // such update and gives A1.
    const QStringList esperado{"REFPRO=CAM-PT-M;CODFIL=001;QTD1=5.0000;LOC1=R1",
                               "REFPRO=CAM-PT-M;CODFIL=002;QTD1=6.0000;LOC1=A1"};
    EXPECT_EQ(Linhas(grade(QStringLiteral("CAM-PT-M")), {"REFPRO", "CODFIL", "QTD1", "LOC1"}), esperado);
    // The barcode was registered with branch 001 only, but the join ignores EAN.CODFIL, so both
    // branches are found.
    EXPECT_EQ(Linhas(grade(QStringLiteral("7890000000017")), {"REFPRO", "CODFIL", "QTD1", "LOC1"}), esperado);
    // The base reference brings 4 items in each of the 2 active branches. Only the count is
    // checked, since ordering by branch alone leaves the order within a branch open.
    EXPECT_EQ(Linhas(grade(QStringLiteral("CAM")), {"REFPRO", "CODFIL"}).size(), 8);
}

TEST_F(SqlSaldos, AverageCostMovementQueryOpensWithThePreviousBalance)
{
    // Recalculates just the item and branch that the query filters on, before tv_cusmed is read.
    dbtest::Executa(G(), QStringLiteral("SELECT CALCULACUSTOMEDIO('001', '001', '  174', '1', '12')"));
    // The opening row is dated on the first day but takes its figures from the day before, through
    // add_day(DATMOV,-1); its condition tests the balance on the first day itself. Both halves of
    // the UNION ALL must list their columns in the same order, since they are matched by position.
    auto consulta = [](const QString &ini, const QString &fim) {
        // The period is filtered twice: a range widened by one day on each side, then an exact
        // test on datfis for series CF and TK and on datmov for the others. The opening row has a
        // null codser, which falls to the ELSE and passes because its datmov is the first day. Its
        // ORD_CM of 0 puts it ahead of the movements of that day.
        return QStringLiteral(
            "select IPR.DEPART, initcap(lower(cm.nature)) as nature, cm.docume,cm.qtdmov,cm.tipmov, cm.datmov,cm.ord_cm, "
            "CASE WHEN TIPMOV<>'S' THEN cm.DATMOV END AS data, cm.SAL_CM AS saldo, cm.GER_FINANC, cm.FIS_FINANC, "
            "CASE cm.QTDMOV WHEN 0 THEN 0 ELSE cm.FIS_CUSTO_UNI END AS FIS_CUSTO_UNI "
            "from (SELECT TO_CHAR('SALDO ANTERIOR') AS NATURE, TO_CHAR(NULL) AS DOCUME, 0.00 AS QTDMOV, 0.00 AS GER_CUSTO, "
            "0.00 AS FIS_CUSTO, 0.00 AS GER_CUSTO_UNI, 0.00 AS FIS_CUSTO_UNI, TO_CHAR('S') AS TIPMOV, "
            "CODFIL,FILMAT,CODMAT,CODCOR,CODTAM, DATMOV, 0 AS ORD_CM, TO_NUMBER(NULL) AS VLRMOV, "
            "CUSTOMEDIO(CODFIL,FILMAT,CODMAT,CODCOR,CODTAM,1,add_day(DATMOV,-1),'T','T') AS SAL_CM, "
            "CUSTOMEDIO(CODFIL,FILMAT,CODMAT,CODCOR,CODTAM,5,add_day(DATMOV,-1),'T','T') AS GER_FINANC, "
            "CUSTOMEDIO(CODFIL,FILMAT,CODMAT,CODCOR,CODTAM,3,add_day(DATMOV,-1),'T','T') AS FIS_FINANC, "
            "cast(null as char(2)) as codser, trunc(datmov) as datfis "
            "FROM (select codfil, filmat, codmat, codcor, codtam, TO_DATE('%1','DD/MM/YYYY') AS DATMOV from tt_sal "
            "where codmul=0 and codfil = '001' and filmat = '001' and codmat = '  174' and codcor = 1 and codtam = 12 "
            "group by codfil, filmat, codmat, codcor, codtam) INT "
            "WHERE CUSTOMEDIO(CODFIL,FILMAT,CODMAT,CODCOR,CODTAM,1,DATMOV)>0 "
            "UNION ALL "
            "SELECT NATURE, DOCUME, QTDMOV, GER_CUSTO, FIS_CUSTO, GER_CUSTO_UNI, FIS_CUSTO_UNI, TIPMOV, "
            "CODFIL,FILMAT,CODMAT,CODCOR,CODTAM,DATMOV, ORD_CM,VLRMOV, SAL_CM, GER_FINANC,FIS_FINANC, CODSER,DATFIS "
            "FROM tv_cusmed "
            ") CM left join tv_ipr ipr on ipr.filmat = cm.filmat and ipr.codmat = cm.codmat and ipr.codtam = cm.codtam "
            "and ipr.codcor = cm.codcor "
            "where cm.codfil='001' and cm.filmat='001' and cm.codmat='  174' and cm.codcor=1 and cm.codtam=12 "
            "and datmov between add_day(TO_DATE('%1 00:00:00','DD/MM/YYYY HH24:MI:SS'),-1) "
            "and add_day(TO_DATE('%2 23:59:59','DD/MM/YYYY HH24:MI:SS'),1) "
            "and case when codser in ('CF','TK') then "
            "case when datfis >= TO_DATE('%1 00:00:00','DD/MM/YYYY HH24:MI:SS') and "
            "datfis <= TO_DATE('%2 23:59:59','DD/MM/YYYY HH24:MI:SS') then 1 else 0 end "
            "else "
            "case when datmov >= TO_DATE('%1 00:00:00','DD/MM/YYYY HH24:MI:SS') and "
            "datmov <= TO_DATE('%2 23:59:59','DD/MM/YYYY HH24:MI:SS') then 1 else 0 end "
            "end = 1 "
            "order by trunc(datmov), abs(CM.ord_cm),DATMOV").arg(ini, fim);
    };
    // the transfer between sub-stocks is not a cost movement; the exit of 05/03 is
    EXPECT_EQ(Linhas(consulta(QStringLiteral("02/03/2026"), QStringLiteral("31/03/2026")),
                     {"NATURE", "TIPMOV", "QTDMOV", "SALDO", "FIS_FINANC", "ORD_CM"}),
              (QStringList{"NATURE=Saldo Anterior;TIPMOV=S;QTDMOV=0.00;SALDO=10.0000;FIS_FINANC=10.0000;ORD_CM=0",
                           "NATURE=Saída;TIPMOV=A;QTDMOV=-2.0000;SALDO=8.0000;FIS_FINANC=10.0000;ORD_CM=2"}));
    // an item without a positive balance on the first day has no opening row
    EXPECT_EQ(Linhas(consulta(QStringLiteral("28/02/2026"), QStringLiteral("01/03/2026")), {"NATURE", "QTDMOV"}),
              (QStringList{"NATURE=Compra;QTDMOV=10.0000"}));
}
