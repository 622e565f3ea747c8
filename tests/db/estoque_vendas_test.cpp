// Sale documents and DAVs in the stock against the real server: sales, returns and cancelled
// documents in the balance and the daily summary, reservations of DAV items and sale items, the
// stock turn they give, and the rebuild giving the figures the documents' triggers left.
#include "dbtest.h"
#include "support/outrasessao.h"

#include <gtest/gtest.h>
#include <memory>
#include <QString>
#include <QStringList>

using testdb::OutraSessao;
using namespace Qt::StringLiterals;

namespace {

// Natures: 1 a sale (5102 in the state), 2 a sale return (1202: an entry document).
const char *const kNaturezas = R"SQL(
INSERT INTO td_nat (codtab, nature, natden, natfor) VALUES
  (1, 'VENDA DE MERCADORIA', '5102', '6102'), (2, 'DEVOLUÇÃO DE VENDA', '1202', '2202');
)SQL";

// Black P T-shirts (  174/1/11) in branch 001, main stock, worked by hand:
//   01/03 entry of 20                                          balance 20
//   02/03 sale 1: 3 out (90.00), a second line of 2 cancelled;
//         sale 2: 1 out (30.00), no moment on the line: the sale's   sold 4 (120.00), balance 16
//   03/03 sale 3, an exchange: 2 out (60.00), 1 back (30.00)   sold 1 (30.00), balance 15
//   04/03 sale 4 under the return nature: 2 in (60.00)         fiscal -2 (-60.00), balance 17
//   05/03 sale 5: a return line alone, 1 in (30.00)            fiscal -1 (-30.00), balance 18
//         sale 6, cancelled: 5 out                             nothing
//   06/03 sale 7: 4 sold for delivery, 1 of them in the future  reserves 3, moves nothing
const char *const kVendas = R"SQL(
INSERT INTO tt_lan (codfil, filmat, codmat, codcor, codtam, codmul, datmov, qtdmov, vlrmov, tiplan, docume)
VALUES ('001', '001', '  174', 1, 11, 0, '2026-03-01 10:00', 20, 200, 3, 'ENT');
INSERT INTO tt_ven (codfil, sequen, codser, numecf, numnot, dathor, flgest, codnat, ufloja)
SELECT '001', lpad(v.s, 10), '1', '001', lpad(v.s, 6), v.quando::timestamp, v.flgest, v.nat, 'T'
  FROM (VALUES ('1', '2026-03-02 10:00', 'A', 1), ('2', '2026-03-02 15:00', 'A', 1),
               ('3', '2026-03-03 10:00', 'A', 1), ('4', '2026-03-04 10:00', 'A', 2),
               ('5', '2026-03-05 10:00', 'A', 1), ('6', '2026-03-05 11:00', 'C', 1),
               ('7', '2026-03-06 10:00', 'A', 1)) AS v(s, quando, flgest, nat);
INSERT INTO tt_ive (codfil, sequen, numite, filmat, codmat, codcor, codtam, qtdmov, vlrmov, lanest, sitmov,
                    qtdpen, qtdfut, ven_dathor)
SELECT '001', lpad(v.s, 10), v.item, '001', '  174', 1, 11, v.qtd, v.vlr, v.lanest, v.sitmov, v.pen, v.fut,
       ven.dathor
  FROM (VALUES ('1', 1, 3, 90, 'S', 'N', NULL, NULL), ('1', 2, 2, 60, 'S', 'C', NULL, NULL),
               ('2', 1, 1, 30, 'S', 'N', NULL, NULL),
               ('3', 1, 2, 60, 'S', 'N', NULL, NULL), ('3', 2, -1, -30, 'S', 'N', NULL, NULL),
               ('4', 1, 2, 60, 'S', 'N', NULL, NULL),
               ('5', 1, -1, -30, 'S', 'N', NULL, NULL),
               ('6', 1, 5, 150, 'S', 'N', NULL, NULL),
               ('7', 1, 4, 120, 'R', 'N', 4, 1)) AS v(s, item, qtd, vlr, lanest, sitmov, pen, fut)
  JOIN tt_ven ven ON ven.codfil = '001' AND ven.sequen = lpad(v.s, 10);
UPDATE tt_ive SET ven_dathor = NULL WHERE sequen = lpad('2', 10);
)SQL";

// White M T-shirts (  174/2/12): 10 in branch 001 and DAV 001/O/00000001 of 01/03 with
// item 1: 4 reserving; item 2: 2 open; item 3: 1 reserving in branch 002; item 4: 3
// reserving in the showroom (sub-stock 1).
const char *const kDav = R"SQL(
INSERT INTO tt_lan (codfil, filmat, codmat, codcor, codtam, codmul, datmov, qtdmov, vlrmov, tiplan, docume)
VALUES ('001', '001', '  174', 2, 12, 0, '2026-03-01 09:00', 10, 100, 3, 'ENT');
INSERT INTO tt_orc (codfil, tipped, numped, flgest, ped_em) VALUES ('001', 'O', '00000001', 'A', '2026-03-01 10:00');
INSERT INTO tt_ior (codfil, tipped, numped, numite, filmat, codmat, codcor, codtam, qtdite, flgest, filres, codmul)
VALUES ('001', 'O', '00000001', 1, '001', '  174', 2, 12, 4, 'R', NULL, 0),
       ('001', 'O', '00000001', 2, '001', '  174', 2, 12, 2, 'A', NULL, 0),
       ('001', 'O', '00000001', 3, '001', '  174', 2, 12, 1, 'R', '002', 0),
       ('001', 'O', '00000001', 4, '001', '  174', 2, 12, 3, 'R', NULL, 1);
)SQL";

// Socks are kept by the unit and sold by the box of 12 (  177/100/31 and 32): two boxes of
// batch 21 in, a DAV reserving one box of that batch, one unit of it sold.
const char *const kLote = R"SQL(
INSERT INTO tt_lot (codfil, sequen, filmat, codmat, codcor, codtam, numlot)
VALUES ('001', '        21', '001', '  177', 100, 32, 'L-MEIA');
INSERT INTO tt_lan (codfil, filmat, codmat, codcor, codtam, codmul, datmov, qtdmov, vlrmov, tiplan, docume, fillot, seqlot)
VALUES ('001', '001', '  177', 100, 32, 0, '2026-03-01 10:00', 2, 48, 3, 'CX', '001', '        21');
INSERT INTO tt_orc (codfil, tipped, numped, flgest, ped_em) VALUES ('001', 'O', '00000002', 'A', '2026-03-02 10:00');
INSERT INTO tt_ior (codfil, tipped, numped, numite, filmat, codmat, codcor, codtam, qtdite, flgest, fillot, seqlot)
VALUES ('001', 'O', '00000002', 1, '001', '  177', 100, 32, 1, 'R', '001', '        21');
INSERT INTO tt_ven (codfil, sequen, codser, numecf, numnot, dathor, flgest, codnat, ufloja)
VALUES ('001', lpad('8', 10), '1', '001', lpad('8', 6), '2026-03-03 10:00', 'A', 1, 'T');
INSERT INTO tt_ive (codfil, sequen, numite, filmat, codmat, codcor, codtam, qtdmov, vlrmov, lanest, ven_dathor, fillot, seqlot)
VALUES ('001', lpad('8', 10), 1, '001', '  177', 100, 31, 1, 3, 'S', '2026-03-03 10:00', '001', '        21');
)SQL";

class EstoqueVendas : public ::testing::Test {
protected:
    void SetUp() override
    {
        suite_ = std::make_unique<DatabaseSuite>(u"estoque_vendas"_s);
        suite_->Exec(QString::fromUtf8(dbtest::kLojaFixture));
        suite_->Exec(QString::fromUtf8(kNaturezas));
    }
    void TearDown() override { suite_.reset(); }

    Connection &G() { return suite_->Geral(); }
    void Sql(const char *sql) { G().ExecuteDirect(QString::fromUtf8(sql)); }

    // The item's summary rows in branch 001, main stock:
    // "day|salant|qtdven|vlrven|qtdcom|qtdout|venfis|venfin|closing".
    QStringList Resumo(int cor, int tam)
    {
        return dbtest::Coluna(G(), u"SELECT concat_ws('|', to_char(datmov, 'DD/MM'), salant, qtdven, vlrven, qtdcom, qtdout, "
                           "venfis, venfin, salant - qtdven + qtdcom + qtdout - venfis) "
                           "FROM tr_mov WHERE codfil = '001' AND codmul = 0 AND codmat = '  174' "
                           "AND codcor = :c::int AND codtam = :t::int ORDER BY datmov"_s,
                      {{u"c"_s, cor}, {u"t"_s, tam}});
    }

    // Every balance row of a grade item holding stock or a reservation:
    // "branch/sub-stock:qtdest-reserv" in key order.
    QString Saldos(const QString &codmat, int cor, int tam)
    {
        return dbtest::Valor(G(), u"SELECT string_agg(codfil || '/' || codmul || ':' || trim_scale(qtdest) || '-' "
                           "|| trim_scale(reserv), ' ' ORDER BY codfil, codmul) FROM tt_sal "
                           "WHERE codmat = :m::text AND codcor = :c::int AND codtam = :t::int "
                           "AND (qtdest <> 0 OR reserv <> 0)"_s,
                     {{u"m"_s, codmat}, {u"c"_s, cor}, {u"t"_s, tam}})
            .toString();
    }

    // Every figure the documents' triggers keep: balance rows, daily summaries, batch balances.
    QString Figuras()
    {
        return dbtest::Valor(G(), uR"(
SELECT (SELECT string_agg(concat_ws('|', codfil, codmul, codmat, codcor, codtam, qtdest, reserv, precmp), ';'
                          ORDER BY codfil, codmul, codmat, codcor, codtam)
          FROM tt_sal WHERE qtdest <> 0 OR reserv <> 0)
    || ' # ' ||
       (SELECT string_agg(concat_ws('|', codfil, codmul, codmat, codcor, codtam, datmov, salant, qtdven, vlrven,
                                    qtdcom, vlrcom, qtdout, vlrout, venfis, venfin, seqico), ';'
                          ORDER BY codfil, codmul, codmat, codcor, codtam, datmov) FROM tr_mov)
    || ' # ' ||
       (SELECT string_agg(concat_ws('|', codfil, codmul, fillot, seqlot, qtdest, reserv), ';'
                          ORDER BY codfil, codmul, fillot, seqlot) FROM tt_slt))"_s)
            .toString();
    }

    std::unique_ptr<DatabaseSuite> suite_;
};

} // namespace

TEST_F(EstoqueVendas, SalesReturnsAndCancelledDocumentsInTheBalanceAndTheDailySummary)
{
    Sql(kVendas);
    EXPECT_EQ(Resumo(1, 11), (QStringList{
                                 "01/03|0.0000|0.0000|0.00|0.0000|20.0000|0.0000|0.00|20.0000",
                                 "02/03|20.0000|4.0000|120.00|0.0000|0.0000|0.0000|0.00|16.0000",
                                 "03/03|16.0000|1.0000|30.00|0.0000|0.0000|0.0000|0.00|15.0000",
                                 "04/03|15.0000|0.0000|0.00|0.0000|0.0000|-2.0000|-60.00|17.0000",
                                 "05/03|17.0000|0.0000|0.00|0.0000|0.0000|-1.0000|-30.00|18.0000",
                             }));
    // the last closing balance is the stock; sale 7 reserves what it still has to deliver
    EXPECT_EQ(Saldos(u"  174"_s, 1, 11), u"001/0:18-3"_s);
    // the movement list shows every line, the cancelled ones and the reserving one as not
    // moving the stock, each signed as it moves
    EXPECT_EQ(dbtest::Coluna(G(), u"SELECT concat_ws(':', trim(seqori) || '/' || numori, tipmov, qtdmov, vlrmov, lanest, sitmov) "
                           "FROM tv_mov WHERE origem = 'IVE' AND codmat = '  174' ORDER BY datmov, seqori, numori"_s),
              (QStringList{"1/1:V:-3.0000:-90.00:S:N", "1/2:V:-2.0000:-60.00:S:C", "2/1:V:-1.0000:-30.00:S:N",
                           "3/1:V:-2.0000:-60.00:S:N", "3/2:V:1.0000:30.00:S:N", "4/1:E:2.0000:60.00:S:N",
                           "5/1:E:1.0000:30.00:S:N", "6/1:V:-5.0000:-150.00:S:C", "7/1:V:-4.0000:-120.00:R:N"}));
    EXPECT_EQ(dbtest::Valor(G(), u"SELECT docume || ' ' || nature || ' ' || codfil || '/' || codmul FROM tv_mov "
                           "WHERE origem = 'IVE' AND seqori = lpad('1', 10) AND numori = 1"_s)
                  .toString(),
              u"1-001-1 VENDA DE MERCADORIA 001/0"_s);

    // cancelling sale 2 gives its unit back from 02/03 on
    Sql("UPDATE tt_ven SET flgest = 'C' WHERE sequen = lpad('2', 10)");
    EXPECT_EQ(Resumo(1, 11).value(1), u"02/03|20.0000|3.0000|90.00|0.0000|0.0000|0.0000|0.00|17.0000"_s);
    EXPECT_EQ(Saldos(u"  174"_s, 1, 11), u"001/0:19-3"_s);
    // sale 4 given the sale nature takes its 2 units out instead of in
    Sql("UPDATE tt_ven SET codnat = 1 WHERE sequen = lpad('4', 10)");
    EXPECT_EQ(Resumo(1, 11).value(3), u"04/03|16.0000|2.0000|60.00|0.0000|0.0000|0.0000|0.00|14.0000"_s);
    EXPECT_EQ(Saldos(u"  174"_s, 1, 11), u"001/0:15-3"_s);
    // the cancelled line of sale 1 taken back, then the line deleted
    Sql("UPDATE tt_ive SET sitmov = 'N' WHERE sequen = lpad('1', 10) AND numite = 2");
    EXPECT_EQ(Saldos(u"  174"_s, 1, 11), u"001/0:13-3"_s);
    Sql("DELETE FROM tt_ive WHERE sequen = lpad('1', 10) AND numite = 2");
    EXPECT_EQ(Saldos(u"  174"_s, 1, 11), u"001/0:15-3"_s);
    // sale 7 delivered: the reservation becomes the exit
    Sql("UPDATE tt_ive SET lanest = 'S', qtdpen = 0 WHERE sequen = lpad('7', 10)");
    EXPECT_EQ(Saldos(u"  174"_s, 1, 11), u"001/0:11-0"_s);
    EXPECT_EQ(Resumo(1, 11).constLast(), u"06/03|15.0000|4.0000|120.00|0.0000|0.0000|0.0000|0.00|11.0000"_s);
}

TEST_F(EstoqueVendas, GiroEstoqueIsWhatTheSalesTookOutOverTheAverageBalance)
{
    Sql(kVendas);
    struct Caso { const char *chamada; double esperado; };
    const Caso casos[] = {
        // 02..03/03: sold 4 + 1; balance 20 at the end of 01/03, 15 at the end of 03/03: 5 / 17.5
        {"GiroEstoque(TO_DATE('02/03/2026','DD/MM/YYYY'), TO_DATE('03/03/2026','DD/MM/YYYY'), '001', '  174', 1, 11, '001')", 0.2857},
        // the charts pass no branch: every branch together, the same here
        {"GiroEstoque(TO_DATE('02/03/2026','DD/MM/YYYY'), TO_DATE('03/03/2026','DD/MM/YYYY'), '001', '  174', 1, 11, NULL)", 0.2857},
        // 02..05/03: 5 out, 3 back through entry documents: 2 over (20 + 18) / 2
        {"GiroEstoque(TO_DATE('02/03/2026','DD/MM/YYYY'), TO_DATE('05/03/2026','DD/MM/YYYY'), '001', '  174', 1, 11, NULL)", 0.1053},
        // no sales in branch 002
        {"GiroEstoque(TO_DATE('02/03/2026','DD/MM/YYYY'), TO_DATE('05/03/2026','DD/MM/YYYY'), '001', '  174', 1, 11, '002')", 0},
    };
    for (const Caso &c : casos)
        EXPECT_EQ(dbtest::Numero(G(), u"SELECT "_s + QString::fromUtf8(c.chamada)), c.esperado) << c.chamada;
}

// A DAV item reserves until it is sold; the sale item it became holds the goods from then on,
// counted once whatever state the DAV item was left in.
TEST_F(EstoqueVendas, DavItemsReserveUntilTheSaleItemTheyBecameHoldsTheGoods)
{
    Sql(kDav);
    struct Passo { const char *sql; const char *saldos; };
    const Passo passos[] = {
        // items 1, 3 and 4 reserve, each in its branch and sub-stock; the open item 2 does not
        {"SELECT 1", "001/0:10-4 001/1:0-3 002/0:0-1"},
        // item 1 invoiced into sale 1, to be delivered, the DAV item still marked reserving
        {"INSERT INTO tt_ven (codfil, sequen, dathor, flgest, codnat, ufloja) "
         "VALUES ('001', lpad('1', 10), '2026-03-03 10:00', 'A', 1, 'T');"
         "INSERT INTO tt_ive (codfil, sequen, numite, filmat, codmat, codcor, codtam, qtdmov, lanest, qtdpen, ven_dathor) "
         "VALUES ('001', lpad('1', 10), 1, '001', '  174', 2, 12, 4, 'R', 4, '2026-03-03 10:00');"
         "UPDATE tt_ior SET filive = '001', seqive = lpad('1', 10), numive = 1 WHERE numped = '00000001' AND numite = 1",
         "001/0:10-4 001/1:0-3 002/0:0-1"},
        // the DAV item marked sold
        {"UPDATE tt_ior SET flgest = 'E' WHERE numped = '00000001' AND numite = 1", "001/0:10-4 001/1:0-3 002/0:0-1"},
        // one of the four goes to a future delivery
        {"UPDATE tt_ive SET qtdfut = 1 WHERE sequen = lpad('1', 10)", "001/0:10-3 001/1:0-3 002/0:0-1"},
        // the sale item posted: the goods leave
        {"UPDATE tt_ive SET lanest = 'S', qtdfut = 0, qtdpen = 0 WHERE sequen = lpad('1', 10)",
         "001/0:6-0 001/1:0-3 002/0:0-1"},
        // reservations made on or before the cut-off date are not counted
        {"UPDATE tt_cfg SET ignora_reserva = '2026-03-02'", "001/0:6-0"},
        {"UPDATE tt_cfg SET ignora_reserva = NULL", "001/0:6-0 001/1:0-3 002/0:0-1"},
        // the sale cancelled: its goods are back
        {"UPDATE tt_ven SET flgest = 'C' WHERE sequen = lpad('1', 10)", "001/0:10-0 001/1:0-3 002/0:0-1"},
        // a DAV item cancelled, then the whole DAV given up and taken back
        {"UPDATE tt_ior SET flgest = 'C' WHERE numped = '00000001' AND numite = 4", "001/0:10-0 002/0:0-1"},
        {"UPDATE tt_orc SET flgest = 'C' WHERE numped = '00000001'", "001/0:10-0"},
        {"UPDATE tt_orc SET flgest = 'A' WHERE numped = '00000001'", "001/0:10-0 002/0:0-1"},
        // item 1 reserving again: its sale is cancelled, so it holds the goods itself
        {"UPDATE tt_ior SET flgest = 'R' WHERE numped = '00000001' AND numite = 1", "001/0:10-4 002/0:0-1"},
        // divided in two (as the load distribution does): the same reservation
        {"UPDATE tt_ior SET qtdite = 3 WHERE numped = '00000001' AND numite = 1;"
         "INSERT INTO tt_ior (codfil, tipped, numped, numite, filmat, codmat, codcor, codtam, qtdite, flgest, codmul) "
         "VALUES ('001', 'O', '00000001', 5, '001', '  174', 2, 12, 1, 'R', 0)",
         "001/0:10-4 002/0:0-1"},
        {"DELETE FROM tt_ior WHERE numped = '00000001'", "001/0:10-0"},
    };
    for (const Passo &p : passos) {
        Sql(p.sql);
        EXPECT_EQ(Saldos(u"  174"_s, 2, 12), QString::fromUtf8(p.saldos)) << p.sql;
    }
}

// A package size reserves and sells units of the size that keeps its stock, and a batch named
// by the documents carries their reservations and sales.
TEST_F(EstoqueVendas, BatchesAndPackageSizesReserveAndSellOnTheRowsThatKeepTheirStock)
{
    Sql(kLote);
    // 24 units in, one sold; one box of 12 reserved
    EXPECT_EQ(Saldos(u"  177"_s, 100, 31), u"001/0:23-12"_s);
    EXPECT_EQ(Saldos(u"  177"_s, 100, 32), QString());
    EXPECT_EQ(dbtest::Valor(G(), u"SELECT qtdest || '-' || reserv FROM tt_slt WHERE fillot = '001' AND seqlot = '        21' "
                           "AND codfil = '001' AND codmul = 0"_s)
                  .toString(),
              u"23.0000-12.0000"_s);
    // the box row as the stock check reads it: 23 units are 1.9167 boxes, one reserved
    EXPECT_EQ(dbtest::Valor(G(), u"SELECT qtdest || '-' || reserv || '-' || salrea FROM tv_sle WHERE codfil = '001' "
                           "AND codmul = 0 AND codmat = '  177' AND tamori = 32"_s)
                  .toString(),
              u"1.9167-1.0000-0.9167"_s);
    // the reservation moved to no batch leaves the batch
    Sql("UPDATE tt_ior SET fillot = NULL, seqlot = NULL WHERE numped = '00000002'");
    EXPECT_EQ(dbtest::Numero(G(), u"SELECT reserv FROM tt_slt WHERE seqlot = '        21' AND codmul = 0"_s), 0.0);
    EXPECT_EQ(Saldos(u"  177"_s, 100, 31), u"001/0:23-12"_s);
}

// Goods coming back through a sale document enter at the average cost, not at the price they
// were sold for; the sales take their units out at it.
TEST_F(EstoqueVendas, ReturnsEnterTheAverageCostAtTheAverage)
{
    // 01/03 bought 10 for 100.00; 02/03 4 sold for 200.00; 03/03 1 back for 50.00 under the
    // return nature; 04/03 bought 5 for 80.00: 7 x 10.00 + 80.00 over 12 = 12.50
    Sql(R"SQL(
INSERT INTO tt_com (codfil, sequen, codser, numnot, datope) VALUES
  ('001', lpad('1', 10), '1', '1', '2026-03-01 09:00'), ('001', lpad('2', 10), '1', '2', '2026-03-04 09:00');
INSERT INTO tt_ico (codfil, sequen, numite, filmat, codmat, codcor, codtam, qtdmov, vlrmov, vlr_cm, vlrcmg, sitmov) VALUES
  ('001', lpad('1', 10), 1, '001', '  174', 2, 11, 10, 100, 100, 100, 'N'),
  ('001', lpad('2', 10), 1, '001', '  174', 2, 11, 5, 80, 80, 80, 'N');
INSERT INTO tt_ven (codfil, sequen, dathor, flgest, codnat, ufloja) VALUES
  ('001', lpad('1', 10), '2026-03-02 10:00', 'A', 1, 'T'), ('001', lpad('2', 10), '2026-03-03 10:00', 'A', 2, 'T');
INSERT INTO tt_ive (codfil, sequen, numite, filmat, codmat, codcor, codtam, qtdmov, vlrmov, lanest, ven_dathor) VALUES
  ('001', lpad('1', 10), 1, '001', '  174', 2, 11, 4, 200, 'S', '2026-03-02 10:00'),
  ('001', lpad('2', 10), 1, '001', '  174', 2, 11, 1, 50, 'S', '2026-03-03 10:00');
)SQL");
    struct Caso { int tipo; const char *data; double esperado; };
    const Caso casos[] = {
        {1, "02/03/2026", 6}, {3, "02/03/2026", 10}, {2, "02/03/2026", 60},
        {1, "03/03/2026", 7}, {3, "03/03/2026", 10}, {5, "03/03/2026", 10},
        {1, "04/03/2026", 12}, {3, "04/03/2026", 12.5}, {2, "04/03/2026", 150},
    };
    for (const Caso &c : casos)
        EXPECT_EQ(dbtest::Numero(G(), u"SELECT CustoMedio('001', '001', '  174', 2, 11, %1, TO_DATE('%2', 'DD/MM/YYYY'))"_s
                                  .arg(c.tipo)
                                  .arg(QString::fromUtf8(c.data))),
                  c.esperado)
            << c.tipo << " " << c.data;
}

// The points of sale that share the database may name a branch or a sub-stock it does not
// hold: the line is stored and moves nothing.
TEST_F(EstoqueVendas, LinesNamingAStockTheDatabaseDoesNotHoldAreStoredAndMoveNothing)
{
    Sql(R"SQL(
INSERT INTO tt_ven (codfil, sequen, dathor, flgest, codnat, ufloja) VALUES ('001', lpad('1', 10), '2026-03-02 10:00', 'A', 1, 'T');
INSERT INTO tt_ive (codfil, sequen, numite, filmat, codmat, codcor, codtam, qtdmov, lanest, codmul, filres, ven_dathor) VALUES
  ('001', lpad('1', 10), 1, '001', '  175', 100, 100, 1, 'S', 9, NULL, '2026-03-02 10:00'),
  ('001', lpad('1', 10), 2, '001', '  175', 100, 100, 1, 'S', 0, '009', '2026-03-02 10:00'),
  ('001', lpad('1', 10), 3, '001', '  175', 100, 100, 1, 'S', 0, '   ', '2026-03-02 10:00');
INSERT INTO tt_orc (codfil, tipped, numped, flgest, ped_em) VALUES ('001', 'O', '00000009', 'A', '2026-03-01 10:00');
INSERT INTO tt_ior (codfil, tipped, numped, numite, filmat, codmat, codcor, codtam, qtdite, flgest, codmul) VALUES
  ('001', 'O', '00000009', 1, '001', '  175', 100, 100, 2, 'R', 9),
  ('001', 'O', '00000009', 2, NULL, NULL, NULL, NULL, 1, 'R', 0);
)SQL");
    EXPECT_EQ(dbtest::Numero(G(), u"SELECT count(*) FROM tt_ive"_s), 3.0);
    // only the line of a blank reserving branch counts, in the sale's branch
    EXPECT_EQ(Saldos(u"  175"_s, 100, 100), u"001/0:-1-0"_s);
    EXPECT_EQ(dbtest::Numero(G(), u"SELECT count(*) FROM tt_sal WHERE codfil = '009' OR codmul = 9"_s), 0.0);
}

// What ATUALIZAMOV rebuilds from the documents is what their triggers left, and a second run
// changes nothing.
TEST_F(EstoqueVendas, AtualizaMovRebuildsWhatTheDocumentsTriggersLeft)
{
    Sql(kVendas);
    Sql(kDav);
    Sql(kLote);
    // a sale of the DAV's item, in its showroom
    Sql("INSERT INTO tt_ven (codfil, sequen, dathor, flgest, codnat, ufloja) VALUES "
        "('001', lpad('9', 10), '2026-03-07 10:00', 'A', 1, 'T');"
        "INSERT INTO tt_ive (codfil, sequen, numite, filmat, codmat, codcor, codtam, qtdmov, vlrmov, lanest, codmul, "
        "ven_dathor) VALUES ('001', lpad('9', 10), 1, '001', '  174', 2, 12, 2, 40, 'S', 1, '2026-03-07 10:00')");
    const QString certo = Figuras();
    ASSERT_FALSE(certo.isEmpty());

    // every row that keeps stock gone wrong (a box keeps none: it reads the unit's)
    G().ExecuteDirect(u"UPDATE tt_sal SET qtdest = qtdest + 7, reserv = 99 WHERE codtam <> 32;"
                      "UPDATE tr_mov SET salant = 77, qtdven = 1, venfis = 3;"
                      "DELETE FROM tr_mov WHERE datmov = '2026-03-03';"
                      "UPDATE tt_slt SET qtdest = 999, reserv = 999"_s);
    ASSERT_NE(Figuras(), certo);
    const QString todos = u"SELECT count(ATUALIZAMOV(codfil, filmat, codmat, codcor, codtam, codmul)) FROM tt_sal"_s;
    dbtest::Numero(G(), todos);
    EXPECT_EQ(Figuras(), certo);
    dbtest::Numero(G(), todos);
    EXPECT_EQ(Figuras(), certo);
}

// Two workstations reserve one item at once: the second waits for the first one's balance row
// and then counts both reservations.
TEST_F(EstoqueVendas, TwoSessionsReservingOneItemAtOnceBothCount)
{
    Sql("INSERT INTO tt_orc (codfil, tipped, numped, flgest, ped_em) VALUES "
        "('001', 'O', '00000001', 'A', '2026-03-01 10:00'), ('001', 'O', '00000002', 'A', '2026-03-01 11:00')");
    G().StartTransaction();
    dbtest::Executa(G(), u"INSERT INTO tt_ior (codfil, tipped, numped, numite, filmat, codmat, codcor, codtam, qtdite, flgest) "
                  "VALUES ('001', 'O', '00000001', 1, '001', '  175', 100, 100, 2, 'R')"_s);
    OutraSessao outra(suite_->Name(), [](Connection &c) {
        dbtest::Executa(c, u"INSERT INTO tt_ior (codfil, tipped, numped, numite, filmat, codmat, codcor, codtam, qtdite, flgest) "
                   "VALUES ('001', 'O', '00000002', 1, '001', '  175', 100, 100, 3, 'R')"_s);
        return u"ok"_s;
    });
    EXPECT_TRUE(outra.EsperaUmBloqueio(G())) << "the second reservation did not wait for the first";
    G().Commit();
    EXPECT_EQ(outra.Resultado(), u"ok"_s);
    EXPECT_EQ(Saldos(u"  175"_s, 100, 100), u"001/0:0-5"_s);
}
