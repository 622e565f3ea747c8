// Matching purchase-order items with the customer-order lines waiting for them, on the real
// tables: whole lines, the split of the last one, rematching after a change, final lines left
// alone; the signature counter and the authorisation switch.
#include "foundation/ljufnger_dialeto.h"
#include "foundation/ljufnger_encomendas.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/exception.h"
#include "support/testdb.h"

#include <gtest/gtest.h>
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QTime>
#include <QVariant>
#include <memory>

namespace {

const char *const kCadastro = R"SQL(
INSERT INTO td_fil (codfil, nomfil, filati) VALUES ('001', 'MATRIZ', 'T');
INSERT INTO td_div (codtab, nomdiv) VALUES (1, 'COR');
INSERT INTO tt_div (codite, coddiv, nomite, orddiv) VALUES (1, 1, 'PRETO', 1), (2, 1, 'BRANCO', 2);
INSERT INTO td_sub (codtab, nomsub) VALUES (1, 'TAMANHO');
INSERT INTO tt_sub (codite, codsub, nomite, ordsub) VALUES (12, 1, 'M', 2);
INSERT INTO td_gra (codtab, nomgra, coddiv, codsub) VALUES (1, 'COR E TAMANHO', 1, 1);
INSERT INTO tt_pro (filmat, codmat, desmat, codgra) VALUES ('001', '  174', 'CAMISETA', 1);
INSERT INTO tt_gra (filmat, codmat, codcor, codtam, refpro) VALUES
  ('001', '  174', 1, 12, 'CAM-PT-M'), ('001', '  174', 2, 12, 'CAM-BR-M');
)SQL";

// Purchase order 1 of branch 001, item 1: 6 black M shirts. Customer orders (DAVs) 100, 101
// and 102 wait for 2, 3 and 4 of them; DAV 103's line of 5 was received ('R') through this
// item and DAV 104's line (1) was cancelled ('C'); a white shirt waits for another item.
const char *const kEncomendas = R"SQL(
DELETE FROM tt_ivexipe; DELETE FROM tt_ior; DELETE FROM tt_ipe; DELETE FROM tt_ped;
INSERT INTO tt_ped (codfil, numped, flgest) VALUES ('001', '       1', 'A');
INSERT INTO tt_ipe (codfil, numped, numite, filmat, codmat, codcor, codtam, flgest, qtdite, qtdcan) VALUES
  ('001', '       1', 1, '001', '  174', 1, 12, 'A', 6, 0);
INSERT INTO tt_ior (codfil, tipped, numped, numite, filmat, codmat, codcor, codtam, qtdite, vlrcus, atu_em) VALUES
  ('001', 'P', '     100', 1, '001', '  174', 1, 12, 2, 20, '2000-01-01'),
  ('001', 'P', '     101', 1, '001', '  174', 1, 12, 3, 30, '2000-01-01'),
  ('001', 'P', '     102', 1, '001', '  174', 1, 12, 4, 40, '2000-01-01'),
  ('001', 'P', '     103', 1, '001', '  174', 1, 12, 5, 50, '2000-01-01'),
  ('001', 'P', '     104', 1, '001', '  174', 1, 12, 1, 10, '2000-01-01');
INSERT INTO tt_ivexipe (codfil, filive, seqive, numive, filped, tipped, numped, numite, filmat, codmat, codcor, codtam,
                        qtdenc, flgest, filipe, numipe, iteipe, datope) VALUES
  ('001', NULL, NULL, NULL, '001', 'P', '     102', 1, '001', '  174', 1, 12, 4, 'A', NULL, NULL, NULL, '2026-03-02 14:35'),
  ('001', NULL, NULL, NULL, '001', 'P', '     100', 1, '001', '  174', 1, 12, 2, 'A', NULL, NULL, NULL, '2026-03-02 10:00'),
  ('001', NULL, NULL, NULL, '001', 'P', '     101', 1, '001', '  174', 1, 12, 3, 'A', NULL, NULL, NULL, '2026-03-02 11:00'),
  ('001', NULL, NULL, NULL, '001', 'P', '     103', 1, '001', '  174', 1, 12, 5, 'R', '001', '       1', 1, '2026-03-01 09:00'),
  ('001', NULL, NULL, NULL, '001', 'P', '     104', 1, '001', '  174', 1, 12, 1, 'C', '001', '       1', 1, '2026-03-01 09:00'),
  ('001', '001', '        77', 3, NULL, NULL, NULL, NULL, '001', '  174', 2, 12, 2, 'A', NULL, NULL, NULL, '2026-03-02 12:00');
)SQL";

class Encomendas : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        suite_ = new DatabaseSuite(QStringLiteral("encomendas"));
        suite_->Exec(QString::fromUtf8(kCadastro));
    }
    static void TearDownTestSuite()
    {
        delete suite_;
        suite_ = nullptr;
    }
    void SetUp() override
    {
        DefineTipoBanco(1);
        suite_->Exec(QString::fromUtf8(kEncomendas));
    }
    void TearDown() override { DefineTipoBanco(0); }

    static Connection &G() { return suite_->Geral(); }

    // The purchase item as the purchase order's dataset holds it: its saved values and the
    // values before the change.
    static std::unique_ptr<Query> Itens(const QString &flgestAntes, double qtditeAntes)
    {
        auto q = std::make_unique<Query>(&G());
        q->SQL().SetText(QStringLiteral(
            "SELECT CODFIL, NUMPED, NUMITE, FILMAT, CODMAT, CODCOR, CODTAM, FLGEST, CAST(:OLD_FLG AS char(1)) AS OLD_FLGEST,"
            "       QTDITE, CAST(:OLD_QTD AS numeric) AS OLD_QTDITE, QTDCAN"
            "  FROM TT_IPE ORDER BY CODFIL, NUMPED, NUMITE"));
        q->ParamByName(QStringLiteral("OLD_FLG")).SetAsString(flgestAntes);
        q->ParamByName(QStringLiteral("OLD_QTD")).SetAsFloat(qtditeAntes);
        q->Open();
        return q;
    }
    static void Vincula(Query &itens)
    {
        G().StartTransaction();
        try {
            VinculaEncomendasItensPedido(itens);
        } catch (...) {
            G().Rollback();
            throw;
        }
        G().Commit();
    }
    // The lines as "DAV:quantity:state:purchase item", in DAV order.
    static QStringList Linhas()
    {
        Query q(&G());
        q.SQL().SetText(QStringLiteral(
            "SELECT COALESCE(TRIM(numped), 'V' || TRIM(seqive)) || ':' || TRIM(TO_CHAR(qtdenc, 'FM990.09')) || ':' || flgest || ':' ||"
            "       COALESCE(TRIM(filipe) || '/' || TRIM(numipe) || '/' || iteipe, '-') AS l"
            "  FROM tt_ivexipe ORDER BY numped NULLS LAST, flgest DESC, qtdenc"));
        q.Open();
        QStringList out;
        for (; !q.Eof(); q.Next())
            out << q.Fields(0).AsString();
        return out;
    }
    static DatabaseSuite *suite_;
};
DatabaseSuite *Encomendas::suite_ = nullptr;

TEST_F(Encomendas, ItemOfSixLinksTwoWholeLinesAndSplitsTheThird)
{
    auto itens = Itens(QStringLiteral("A"), 0);   // a new item
    Vincula(*itens);
    EXPECT_EQ(Linhas(), (QStringList{"100:2.0:E:001/1/1", "101:3.0:E:001/1/1", "102:1.0:E:001/1/1", "102:3.0:A:-",
                                     "103:5.0:R:001/1/1", "104:1.0:C:001/1/1", "V77:2.0:A:-"}));
    // the new waiting row carries the DAV item and the operation day of the split line
    Query novo(&G());
    novo.SQL().SetText(QStringLiteral("SELECT * FROM tt_ivexipe WHERE numped = '     102' AND flgest = 'A'"));
    novo.Open();
    ASSERT_EQ(novo.RecordCount(), 1);
    EXPECT_EQ(novo.FieldByName(QStringLiteral("FILPED")).AsString(), QStringLiteral("001"));
    EXPECT_EQ(novo.FieldByName(QStringLiteral("TIPPED")).AsString(), QStringLiteral("P"));
    EXPECT_EQ(novo.FieldByName(QStringLiteral("NUMITE")).AsInteger(), 1);
    EXPECT_TRUE(novo.FieldByName(QStringLiteral("FILIVE")).IsNull());
    EXPECT_EQ(novo.FieldByName(QStringLiteral("DATOPE")).AsDateTime(), QDateTime(QDate(2026, 3, 2), QTime(0, 0)));
    EXPECT_FALSE(novo.FieldByName(QStringLiteral("DATINC")).IsNull());
    // the DAV item of the split line was processed, and only that one
    Query ior(&G());
    ior.SQL().SetText(QStringLiteral("SELECT TRIM(numped) FROM tt_ior WHERE atu_em > '2001-01-01' ORDER BY numped"));
    ior.Open();
    ASSERT_EQ(ior.RecordCount(), 1);
    EXPECT_EQ(ior.Fields(0).AsString(), QStringLiteral("102"));
    EXPECT_EQ(itens->RecNo(), 1);
}

TEST_F(Encomendas, UnchangedOrCancelledItemsAreLeftAlone)
{
    const QStringList antes = Linhas();
    auto igual = Itens(QStringLiteral("A"), 6);
    Vincula(*igual);
    EXPECT_EQ(Linhas(), antes);

    // a cancelled item keeps the lines linked to it
    suite_->Exec(QStringLiteral("UPDATE tt_ivexipe SET flgest = 'E', filipe = '001', numipe = '       1', iteipe = 1 "
                                "WHERE numped = '     100';"
                                "UPDATE tt_ipe SET flgest = 'C'"));
    const QStringList ligadas = Linhas();
    auto cancelado = Itens(QStringLiteral("A"), 6);
    Vincula(*cancelado);
    EXPECT_EQ(Linhas(), ligadas);
}

TEST_F(Encomendas, ItemThatShrinksIsRematchedOldestOrdersFirst)
{
    auto novo = Itens(QStringLiteral("A"), 0);
    Vincula(*novo);
    // 6 becomes 5 less 1 cancelled: every line goes back to waiting and 4 are linked again
    suite_->Exec(QStringLiteral("UPDATE tt_ipe SET qtdite = 5, qtdcan = 1"));
    auto menor = Itens(QStringLiteral("A"), 6);
    Vincula(*menor);
    EXPECT_EQ(Linhas(), (QStringList{"100:2.0:E:001/1/1", "101:2.0:E:001/1/1", "101:1.0:A:-", "102:1.0:A:-", "102:3.0:A:-",
                                     "103:5.0:R:001/1/1", "104:1.0:C:001/1/1", "V77:2.0:A:-"}));
}

// Several new items in one call. Items of different grade items are matched at once, items
// sharing one one after the other in their order (the second takes what the first left,
// the first's split rest included); either way as if each were matched alone in turn.
TEST_F(Encomendas, SeveralItemsMatchedAsEachInTurn)
{
    const struct Caso {
        const char *nome;
        const char *itens;   // the order's items after the first
        QStringList linhas;
        QStringList davs;    // the DAV items processed
    } casos[] = {
        {"item 2 of another grade item",
         "INSERT INTO tt_ipe (codfil, numped, numite, filmat, codmat, codcor, codtam, flgest, qtdite, qtdcan) VALUES"
         "  ('001', '       1', 2, '001', '  174', 2, 12, 'A', 1, 0)",
         {"100:2.0:E:001/1/1", "101:3.0:E:001/1/1", "102:1.0:E:001/1/1", "102:3.0:A:-", "103:5.0:R:001/1/1",
          "104:1.0:C:001/1/1", "V77:1.0:E:001/1/2", "V77:1.0:A:-"},
         {"102"}},
        {"items 1 and 2 of one grade item, 4 each",
         "UPDATE tt_ipe SET qtdite = 4;"
         "INSERT INTO tt_ipe (codfil, numped, numite, filmat, codmat, codcor, codtam, flgest, qtdite, qtdcan) VALUES"
         "  ('001', '       1', 2, '001', '  174', 1, 12, 'A', 4, 0)",
         {"100:2.0:E:001/1/1", "101:1.0:E:001/1/2", "101:2.0:E:001/1/1", "102:3.0:E:001/1/2", "102:1.0:A:-",
          "103:5.0:R:001/1/1", "104:1.0:C:001/1/1", "V77:2.0:A:-"},
         {"101", "102"}},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        suite_->Exec(QString::fromUtf8(kEncomendas));
        suite_->Exec(QString::fromUtf8(c.itens));
        auto itens = Itens(QStringLiteral("A"), 0);
        Vincula(*itens);
        EXPECT_EQ(Linhas(), c.linhas);
        Query ior(&G());
        ior.SQL().SetText(QStringLiteral("SELECT TRIM(numped) FROM tt_ior WHERE atu_em > '2001-01-01' ORDER BY numped"));
        ior.Open();
        QStringList davs;
        for (; !ior.Eof(); ior.Next())
            davs << ior.Fields(0).AsString();
        EXPECT_EQ(davs, c.davs);
    }
}

TEST_F(Encomendas, FractionalQuantitiesAreWrittenWithADot)
{
    suite_->Exec(QStringLiteral("UPDATE tt_ipe SET qtdite = 2.75"));
    auto itens = Itens(QStringLiteral("A"), 0);
    Vincula(*itens);
    EXPECT_EQ(Linhas().mid(0, 3), (QStringList{"100:2.0:E:001/1/1", "101:0.75:E:001/1/1", "101:2.25:A:-"}));
}

TEST_F(Encomendas, ADatabaseErrorReachesTheCallerWhoseTransactionIsUndone)
{
    // the split line's DAV item is gone: processing it fails and nothing stays linked
    suite_->Exec(QStringLiteral("DELETE FROM tt_ior WHERE numped = '     102'"));
    const QStringList antes = Linhas();
    auto itens = Itens(QStringLiteral("A"), 0);
    EXPECT_THROW(Vincula(*itens), EDatabaseError);
    EXPECT_EQ(Linhas(), antes);
}

TEST(AtualizaSIGNAT, CountsOnSaveAndFlipsOnDeactivation)
{
    Query q;
    q.AddFieldDef(QStringLiteral("SIGNAT"), FieldType::Integer);
    q.CreateDataSet();
    q.Append();
    Field &f = q.FieldByName(QStringLiteral("SIGNAT"));
    const struct { bool flag; QVariant antes; int depois; } casos[] = {
        {true, QVariant(), 3}, {true, 0, 3}, {true, 1, 2}, {true, 2, 3}, {true, 97, 98}, {true, 98, 2}, {true, 150, 2},
        {true, -1, -2}, {true, -97, -98}, {true, -98, -2}, {true, -150, -2},
        {false, 5, -5}, {false, -5, 5}, {false, QVariant(), -2}, {false, 98, -98},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.antes.toString().toStdString() + (c.flag ? " salvar" : " inverter"));
        f.SetValue(c.antes);
        AtualizaSIGNAT(c.flag, f);
        EXPECT_EQ(f.AsInteger(), c.depois);
    }
}

TEST_F(Encomendas, AuthorisationSwitchReadsTheConfiguration)
{
    suite_->Exec(QStringLiteral(
        "DO $$ BEGIN IF to_regclass('tt_cfg') IS NULL THEN "
        "CREATE TABLE tt_cfg (penaut char(1)); INSERT INTO tt_cfg VALUES ('F'); END IF; END $$"));
    const struct { const char *valor; bool exige; } casos[] = {{"T", true}, {"F", false}, {nullptr, false}};
    for (const auto &c : casos) {
        suite_->Exec(c.valor ? QStringLiteral("UPDATE tt_cfg SET penaut = '%1'").arg(QLatin1String(c.valor))
                             : QStringLiteral("UPDATE tt_cfg SET penaut = NULL"));
        EXPECT_EQ(ExigeAutorizacaoPedido(), c.exige) << (c.valor ? c.valor : "null");
    }
}

} // namespace
