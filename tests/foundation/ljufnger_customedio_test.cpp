// The average-cost movement query run on the stored cost movements of a shirt: the opening
// "SALDO ANTERIOR" row, the fiscal day of coupons, the period summary and the sold items.
#include "foundation/ljufnger_customedio.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "support/testdb.h"

#include <gtest/gtest.h>
#include <QDate>
#include <QString>
#include <QStringList>

namespace {

// Shirt CAM-PT-M in branch 001: 10 bought on 01/03/2026 (legal cost 100, managerial 90),
// 3 moved to the show-room on 03/03 (not a cost movement), 2 taken out on 05/03. Two coupons
// (series CF) are added to the stored cost movements: CF1 made at 00:30 on 10/03 but booked
// on the fiscal day 09/03, CF2 made at 01:00 on 01/04 and booked on 31/03. A cap was bought
// and never sold; the shirt was sold on 20/03 (daily summary).
const char *const kMovimentos = R"SQL(
INSERT INTO td_fil (codfil, nomfil, filati) VALUES ('001', 'MATRIZ', 'T');
INSERT INTO td_mul (codtab, desmul, mulati) VALUES (1, 'MOSTRUARIO', 'T');
INSERT INTO td_lan (codtab, deslan, sinlan) VALUES (2, 'TRANSFERENCIA', '*');
INSERT INTO td_div (codtab, nomdiv) VALUES (1, 'COR'), (2, 'UNICO');
INSERT INTO tt_div (codite, coddiv, nomite, orddiv) VALUES (1, 1, 'PRETO', 1), (100, 2, 'UN', 1);
INSERT INTO td_sub (codtab, nomsub) VALUES (1, 'TAMANHO'), (2, 'UNICO');
INSERT INTO tt_sub (codite, codsub, nomite, ordsub) VALUES (12, 1, 'M', 2), (100, 2, 'UN', 1);
INSERT INTO td_gra (codtab, nomgra, coddiv, codsub) VALUES (1, 'COR E TAMANHO', 1, 1), (2, 'UNICO', 2, 2);
INSERT INTO tt_pro (filmat, codmat, desmat, refbas, codgra, depart, class1) VALUES
  ('001', '  174', 'CAMISETA', 'CAM', 1, 3, 31), ('001', '  175', 'BONE', 'BONB', 2, 4, 41);
INSERT INTO tt_gra (filmat, codmat, codcor, codtam, refpro) VALUES
  ('001', '  174', 1, 12, 'CAM-PT-M'), ('001', '  175', 100, 100, 'BON');
INSERT INTO tt_com (codfil, sequen, codser, numnot, datope) VALUES ('001', '         1', '1', '10', '2026-03-01 09:00');
INSERT INTO tt_ico (codfil, sequen, numite, filmat, codmat, codcor, codtam, qtdmov, vlrmov, vlr_cm, vlrcmg) VALUES
  ('001', '         1', 1, '001', '  174', 1, 12, 10, 100, 100, 90),
  ('001', '         1', 2, '001', '  175', 100, 100, 4, 60, 60, 60);
INSERT INTO tt_lan (codfil, filmat, codmat, codcor, codtam, codmul, datmov, qtdmov, vlrmov, docume, tiplan) VALUES
  ('001', '001', '  174', 1, 12, 0, '2026-03-03 10:00', -3, -30, 'T1', 2),
  ('001', '001', '  174', 1, 12, 1, '2026-03-03 10:00', 3, 30, 'T1', 2),
  ('001', '001', '  174', 1, 12, 0, '2026-03-05 10:00', -2, -20, 'S1', 4);
SELECT CALCULACUSTOMEDIO('001', '001', '  174', '1', '12');
SELECT CALCULACUSTOMEDIO('001', '001', '  175', '100', '100');
INSERT INTO tt_cusmed (codfil, filmat, codmat, codcor, codtam, ord_cm, datmov, datfis, tipmov, nature, docume, codser,
                       qtdmov, vlrmov, ger_custo, fis_custo, ger_custo_uni, fis_custo_uni, sal_cm, ger_financ, fis_financ) VALUES
  ('001', '001', '  174', 1, 12, 3, '2026-03-10 00:30', '2026-03-09', 'V', 'VENDA CUPOM', 'CF1', 'CF', -1, -15, -9, -10, 9, 10, 7, 9, 10),
  ('001', '001', '  174', 1, 12, 4, '2026-04-01 01:00', '2026-03-31', 'V', 'VENDA CUPOM', 'CF2', 'CF', -1, -15, -9, -10, 9, 10, 6, 9, 10);
INSERT INTO tr_mov (codfil, codmul, filmat, codmat, codcor, codtam, datmov, salant, qtdven) VALUES
  ('001', 0, '001', '  174', 1, 12, '2026-03-20', 5, 1);
)SQL";

class CustoMedio : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        suite_ = new DatabaseSuite(QStringLiteral("custo_medio"));
        suite_->Exec(QString::fromUtf8(kMovimentos));
    }
    static void TearDownTestSuite()
    {
        delete suite_;
        suite_ = nullptr;
    }
    static QStringList Linhas(const QString &sql, const QStringList &colunas)
    {
        Query q(&suite_->Geral());
        q.SQL().SetText(sql);
        q.Open();
        QStringList out;
        for (q.First(); !q.Eof(); q.Next()) {
            QStringList l;
            for (const QString &c : colunas)
                l << c + QLatin1Char('=') + (q.FieldByName(c).IsNull() ? QStringLiteral("null") : q.FieldByName(c).AsString());
            out << l.join(QLatin1Char(';'));
        }
        return out;
    }
    static QString Camisa(const QDate &ini, const QDate &fim, bool agrupado)
    {
        return SQLMovimentoCustoMedio(QStringLiteral("001"), QStringLiteral("001"), QStringLiteral("  174"), 1, 12,
                                      ini, fim, agrupado, true);
    }
    static DatabaseSuite *suite_;
};
DatabaseSuite *CustoMedio::suite_ = nullptr;

TEST_F(CustoMedio, DetailedListOpensWithThePreviousBalance)
{
    EXPECT_EQ(Linhas(Camisa(QDate(2026, 3, 2), QDate(2026, 3, 9), false),
                     {"DEPART", "CLASS1", "NATURE", "TIPMOV", "QTDMOV", "DATA", "SALDO", "GER_FINANC", "FIS_FINANC", "ORD_CM",
                      "FIS_CUSTO_UNI", "FIS_MEDIO"}),
              (QStringList{"DEPART=3;CLASS1=31;NATURE=Saldo Anterior;TIPMOV=S;QTDMOV=0.00;DATA=null;SALDO=10.0000;"
                           "GER_FINANC=9.0000;FIS_FINANC=10.0000;ORD_CM=0;FIS_CUSTO_UNI=0;FIS_MEDIO=0.00",
                           QString::fromUtf8("DEPART=3;CLASS1=31;NATURE=Saída;TIPMOV=A;QTDMOV=-2.0000;DATA=05/03/2026 10:00:00;SALDO=8.0000;"
                                             "GER_FINANC=9.0000;FIS_FINANC=10.0000;ORD_CM=2;FIS_CUSTO_UNI=10.0000;FIS_MEDIO=10.0000"),
                           // made on 10/03, one day after the period, but booked on its last day
                           "DEPART=3;CLASS1=31;NATURE=Venda Cupom;TIPMOV=V;QTDMOV=-1.0000;DATA=10/03/2026 00:30:00;SALDO=7.0000;"
                           "GER_FINANC=9.0000;FIS_FINANC=10.0000;ORD_CM=3;FIS_CUSTO_UNI=10.0000;FIS_MEDIO=10.0000"}));
    // no positive balance before the first purchase: no opening row
    EXPECT_EQ(Linhas(Camisa(QDate(2026, 2, 20), QDate(2026, 3, 1), false), {"NATURE", "QTDMOV", "SALDO"}),
              (QStringList{"NATURE=Compra;QTDMOV=10.0000;SALDO=10.0000"}));
}

TEST_F(CustoMedio, CouponsCountOnTheirFiscalDay)
{
    // CF1 was made inside the period but booked the day before it: left out. CF2 was made one
    // day after the period but booked on its last day: listed.
    EXPECT_EQ(Linhas(Camisa(QDate(2026, 3, 10), QDate(2026, 3, 31), false), {"NATURE", "DOCUME", "SALDO"}),
              (QStringList{"NATURE=Saldo Anterior;DOCUME=null;SALDO=8.0000", "NATURE=Venda Cupom;DOCUME=CF2;SALDO=6.0000"}));
    EXPECT_EQ(Linhas(Camisa(QDate(2026, 3, 9), QDate(2026, 3, 9), false), {"NATURE", "DOCUME"}),
              (QStringList{"NATURE=Saldo Anterior;DOCUME=null", "NATURE=Venda Cupom;DOCUME=CF1"}));
}

TEST_F(CustoMedio, GroupedListReadsThePeriodSummary)
{
    // the month's summary: one row per nature and direction, from the summary of exactly
    // 01/03 to 31/03; the coupon of 01/04 belongs to April. The balance at the end of the
    // first day is positive, so the opening row (the balance of the day before: 0) is there.
    EXPECT_EQ(Linhas(Camisa(QDate(2026, 3, 1), QDate(2026, 3, 31), true), {"NATURE", "QTDMOV", "SALDO", "ORD_CM"}),
              (QStringList{"NATURE=Saldo Anterior;QTDMOV=0.00;SALDO=0;ORD_CM=0",
                           "NATURE=Compra;QTDMOV=10.0000;SALDO=10.0000;ORD_CM=1",
                           QString::fromUtf8("NATURE=Saída;QTDMOV=-2.0000;SALDO=8.0000;ORD_CM=2"),
                           "NATURE=Venda Cupom;QTDMOV=-1.0000;SALDO=7.0000;ORD_CM=3"}));
    // a period that is no summary period finds only the opening row
    EXPECT_EQ(Linhas(Camisa(QDate(2026, 3, 2), QDate(2026, 3, 31), true), {"NATURE", "SALDO"}),
              (QStringList{"NATURE=Saldo Anterior;SALDO=10.0000"}));
}

TEST_F(CustoMedio, EveryItemSoldInThePeriod)
{
    const QString sql = SQLMovimentoCustoMedio(QStringLiteral("001"), QString(), QString(), 0, 0,
                                               QDate(2026, 3, 2), QDate(2026, 3, 31), false, false);
    const QStringList linhas = Linhas(sql, {"CODMAT", "NATURE"});
    // the shirt, sold on 20/03, with its opening row; the cap, never sold, is left out
    ASSERT_FALSE(linhas.isEmpty());
    EXPECT_EQ(linhas.first(), QStringLiteral("CODMAT=  174;NATURE=Saldo Anterior"));
    for (const QString &l : linhas)
        EXPECT_TRUE(l.startsWith(QStringLiteral("CODMAT=  174;"))) << l.toStdString();
    EXPECT_EQ(linhas.size(), 4);
}

} // namespace
