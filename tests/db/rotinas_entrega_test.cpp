// The delivery routines against the real server: the quantity still to pick of a document
// item, the totals of a load, the creation of pending delivery items and the linking of
// delivery items to the manifests that carry their sales.
#include "dbtest.h"
#include "support/outrasessao.h"

#include "platform/exception.h"

#include <gtest/gtest.h>
#include <chrono>
#include <cmath>
#include <functional>
#include <future>
#include <memory>
#include <thread>
#include <QString>
#include <QStringList>

using testdb::OutraSessao;

namespace {

// DAV 1 (open) and DAV 2 (given up); sale 1 (open), 2 (cancelled), 3 and 4 (open). Grade
// items: the T-shirts weigh 0.333 and take 0.0125 m3 each, the cap 1.5 and 0.1, the socks
// have neither.
//   DAV 1 items: 1 goods, Entrega Direta, marked 'P', 5 units; 2 Loja Entrega 'P', 10 units
//   of which 4 delivered (qtdent), invoiced into sale item 1/7; 3 Venda sob Encomenda, not
//   marked, invoiced into 1/1; 4 Cliente Leva 'P'; 5 cancelled 'P'; 6 a service 'P'; 7 'P'
//   without quantity; 8 the new item of a partial separation of item 1, 'P', 2 units;
//   9 'P' 6 caps; 10 'P' socks invoiced into 1/3; 11-14 not marked, invoiced into 1/2 (type
//   1), 1/4 (1), 1/6 (Cliente Leva) and 2/1 (1). DAV 2 item 1: 'P' of a given-up DAV.
//   Sale 1 items: 1 three caps for 10.00; 2 socks, 24 units sold as 2 boxes of 12 (embori)
//   for 30.00; 3 twelve socks; 4 cancelled; 5 a cap not from a DAV; 6 two T-shirts for
//   40.00; 7 four T-shirts.
const char *const kDocumentos = R"SQL(
UPDATE tt_gra SET pesbru = 0.333, volume = 0.0125 WHERE codmat = '  174';
UPDATE tt_gra SET pesbru = 1.5, volume = 0.1 WHERE codmat = '  175';
UPDATE tt_gra SET pesbru = NULL, volume = NULL WHERE codmat = '  177';
INSERT INTO tt_orc (codfil, tipped, numped, flgest) VALUES
  ('001', 'O', '00000001', 'A'), ('001', 'O', '00000002', 'C');
INSERT INTO tt_ven (codfil, sequen, flgest) VALUES
  ('001', '         1', 'A'), ('001', '         2', 'C'), ('001', '         3', 'A'), ('001', '         4', 'A');
INSERT INTO tt_ive (codfil, sequen, numite, filmat, codmat, codcor, codtam, qtdmov, embori, embqtd, vlrmov, sitmov) VALUES
  ('001', '         1', 1, '001', '  175', 100, 100, 3, NULL, NULL, 10.00, 'N'),
  ('001', '         1', 2, '001', '  177', 100, 31, 24, 32, 2, 30.00, 'N'),
  ('001', '         1', 3, '001', '  177', 100, 31, 12, NULL, NULL, 15.00, 'N'),
  ('001', '         1', 4, '001', '  174', 1, 11, 1, NULL, NULL, 19.99, 'C'),
  ('001', '         1', 5, '001', '  175', 100, 100, 1, NULL, NULL, 5.00, 'N'),
  ('001', '         1', 6, '001', '  174', 2, 11, 2, NULL, NULL, 40.00, 'N'),
  ('001', '         1', 7, '001', '  174', 1, 12, 4, NULL, NULL, 80.00, 'N'),
  ('001', '         2', 1, '001', '  175', 100, 100, 1, NULL, NULL, 5.00, 'N'),
  ('001', '         3', 1, '001', '  175', 100, 100, 1, NULL, NULL, 5.00, 'N'),
  ('001', '         4', 1, '001', '  175', 100, 100, 1, NULL, NULL, 5.00, 'N');
INSERT INTO tt_ior (codfil, tipped, numped, numite, filmat, codmat, codcor, codtam, qtdite, qtdent,
                    tipent, flgivo, flgest, vlrite, serite, filive, seqive, numive, filori, tipori, numori, iteori) VALUES
  ('001', 'O', '00000001', 1, '001', '  174', 1, 11, 5, 0, '1', 'P', 'A', 19.99, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  ('001', 'O', '00000001', 2, '001', '  174', 1, 12, 10, 4, '2', 'P', 'E', 20.00, NULL, '001', '         1', 7, NULL, NULL, NULL, NULL),
  ('001', 'O', '00000001', 3, '001', '  175', 100, 100, 3, NULL, '7', 'A', 'E', 3.33, NULL, '001', '         1', 1, NULL, NULL, NULL, NULL),
  ('001', 'O', '00000001', 4, '001', '  175', 100, 100, 2, 0, '0', 'P', 'A', 5.00, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  ('001', 'O', '00000001', 5, '001', '  174', 2, 11, 1, 0, '1', 'P', 'C', 19.99, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  ('001', 'O', '00000001', 6, '001', '  175', 100, 100, 1, 0, '1', 'P', 'A', 7.00, 4, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  ('001', 'O', '00000001', 7, '001', '  174', 2, 12, NULL, NULL, '1', 'P', 'A', 19.99, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  ('001', 'O', '00000001', 8, '001', '  174', 1, 11, 2, 0, '1', 'P', 'A', 19.99, NULL, NULL, NULL, NULL, '001', 'O', '00000001', 1),
  ('001', 'O', '00000001', 9, '001', '  175', 100, 100, 6, 0, '2', 'P', 'A', 5.55, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  ('001', 'O', '00000001', 10, '001', '  177', 100, 31, 12, 0, '1', 'P', 'E', 1.25, NULL, '001', '         1', 3, NULL, NULL, NULL, NULL),
  ('001', 'O', '00000001', 11, '001', '  177', 100, 31, 2, 0, '1', 'A', 'E', 15.00, NULL, '001', '         1', 2, NULL, NULL, NULL, NULL),
  ('001', 'O', '00000001', 12, '001', '  174', 1, 11, 1, 0, '1', 'A', 'E', 19.99, NULL, '001', '         1', 4, NULL, NULL, NULL, NULL),
  ('001', 'O', '00000001', 13, '001', '  174', 2, 11, 2, 0, '0', 'A', 'E', 20.00, NULL, '001', '         1', 6, NULL, NULL, NULL, NULL),
  ('001', 'O', '00000001', 14, '001', '  175', 100, 100, 1, 0, '1', 'A', 'E', 5.00, NULL, '001', '         2', 1, NULL, NULL, NULL, NULL),
  ('001', 'O', '00000002', 1, '001', '  174', 1, 11, 1, 0, '1', 'P', 'A', 19.99, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL);
)SQL";

class RotinasEntrega : public ::testing::Test {
protected:
    void SetUp() override
    {
        suite_ = std::make_unique<DatabaseSuite>(QStringLiteral("rotinas_entrega"));
        suite_->Exec(QString::fromUtf8(dbtest::kLojaFixture));
        suite_->Exec(QString::fromUtf8(kDocumentos));
    }
    void TearDown() override { suite_.reset(); }

    Connection &G() { return suite_->Geral(); }

    // Every column of every delivery item, time stamps included: a run that writes a row
    // changes it even when it writes the same values.
    QString Retrato()
    {
        return dbtest::Valor(G(), QStringLiteral("SELECT count(*) || ':' || COALESCE(md5(string_agg(t::text, '|' "
                                         "ORDER BY filvol, sequen)), '') FROM tt_ivo t"))
            .toString();
    }

    QString Recusa(const QString &sql)
    {
        try {
            dbtest::Valor(G(), sql);
        } catch (const EDatabaseError &e) {
            return e.Message();
        }
        return {};
    }

    std::unique_ptr<DatabaseSuite> suite_;
};

const QString kDocumentoDoItem = QStringLiteral(
    "COALESCE(btrim(filped) || '/' || tipped || '/' || numped || '/' || numite, "
    "         'NF ' || btrim(filive) || '/' || btrim(seqive) || '/' || numive)");

} // namespace

// The quantity still to pick: the item's quantity by its source (qtdent over qtdite for a
// DAV item, embqtd when sold in a packaging), less picked rows ('P', 'E') and missing rows
// ('F') of the same origin, never below 0; open, cancelled and to-return rows hold nothing.
TEST_F(RotinasEntrega, QtdASepararTakesTheSourceQuantityLessPickedAndMissing)
{
    suite_->Exec(QStringLiteral(R"SQL(
INSERT INTO tt_ivo (filvol, filped, tipped, numped, numite, flgest, contem, qtdfal) VALUES
 ('001', '001', 'O', '00000001', 1, 'P', 2, NULL), ('001', '001', 'O', '00000001', 1, 'E', 1, NULL),
 ('001', '001', 'O', '00000001', 1, 'F', NULL, 1), ('001', '001', 'O', '00000001', 1, 'C', 3, NULL),
 ('001', '001', 'O', '00000001', 1, 'D', 5, NULL), ('001', '001', 'O', '00000001', 1, 'A', 4, NULL),
 ('001', '001', 'O', '00000001', 2, 'P', 3, NULL),
 ('001', '001', 'O', '00000001', 8, 'P', 5, NULL),
 ('001', '001', 'O', '00000001', 3, 'P', NULL, NULL), ('001', '001', 'O', '00000001', 3, 'F', NULL, NULL);
INSERT INTO tt_ivo (filvol, filive, seqive, numive, flgest, contem, qtdfal) VALUES
 ('001', '001', '         1', 2, 'P', 0.5, NULL),
 ('001', '001', '         1', 3, 'F', NULL, 12),
 ('001', '001', '         1', 7, 'P', 4, NULL);
)SQL"));
    struct Caso {
        const char *o_que;
        const char *args;
        double esperado;   // NaN: NULL
    };
    const double nulo = std::nan("");
    const Caso casos[] = {
        {"DAV item: 5 less 2 picked, 1 closed, 1 missing; C, D and A rows ignored",
         "NULL, NULL, NULL, '001', 'O', '00000001', 1", 1},
        {"DAV item with qtdent 4 over qtdite 10, 3 picked", "NULL, NULL, NULL, '001', 'O', '00000001', 2", 1},
        {"more picked than ordered stops at 0", "NULL, NULL, NULL, '001', 'O', '00000001', 8", 0},
        {"qtdent NULL, qtdite 3; empty counts hold nothing", "NULL, NULL, NULL, '001', 'O', '00000001', 3", 3},
        {"DAV item without quantity", "NULL, NULL, NULL, '001', 'O', '00000001', 7", 0},
        {"sale item sold in boxes: 2 boxes, not 24 units, less 0.5", "'001', '         1', 2, NULL, NULL, NULL, NULL", 1.5},
        {"sale item without delivery rows", "'001', '         1', 1, NULL, NULL, NULL, NULL", 3},
        {"sale item all missing", "'001', '         1', 3, NULL, NULL, NULL, NULL", 0},
        {"sale item 1/7: its own rows only (4 picked), not those of its DAV item", "'001', '         1', 7, NULL, NULL, NULL, NULL", 0},
        {"both groups: the DAV group counts", "'001', '         1', 7, '001', 'O', '00000001', 2", 1},
        {"unknown DAV item", "NULL, NULL, NULL, '001', 'O', '00000001', 99", nulo},
        {"unknown sale item", "'001', '         9', 1, NULL, NULL, NULL, NULL", nulo},
        {"no origin", "NULL, NULL, NULL, NULL, NULL, NULL, NULL", nulo},
        {"half a group", "NULL, NULL, NULL, '001', 'O', NULL, 1", nulo},
    };
    for (const Caso &c : casos) {
        const double v = dbtest::Numero(G(), QStringLiteral("SELECT qtd_a_separar(%1)").arg(QLatin1String(c.args)));
        if (std::isnan(c.esperado))
            EXPECT_TRUE(std::isnan(v)) << c.o_que << ": " << v;
        else
            EXPECT_DOUBLE_EQ(v, c.esperado) << c.o_que;
    }
    // called as the load distribution calls it, with a delivery item's own columns
    EXPECT_EQ(dbtest::Coluna(G(), QStringLiteral("SELECT DISTINCT qtd_a_separar(filive, seqive, numive, filped, tipped, numped, "
                                         "numite)::text FROM tt_ivo WHERE filped IS NOT NULL AND numite = 1")),
              QStringList{QStringLiteral("1.0000")});
}

// Load totals: the sum over the load's picked items of the distribution's truncated figures
// (weight, volume, value); items the distribution does not list, items not picked and items
// of other loads stay out.
TEST_F(RotinasEntrega, GrandezasCargaSumsTheTruncatedFiguresOfPickedItems)
{
    suite_->Exec(QStringLiteral(R"SQL(
INSERT INTO tt_rom (codfil, sequen, flgest) VALUES
  ('001', '         1', 'A'), ('001', '         2', 'F'), ('001', '         3', 'A');
INSERT INTO tt_ivo (filvol, filped, tipped, numped, numite, flgest, contem, filrom, seqrom) VALUES
 ('001', '001', 'O', '00000001', 1, 'P', 3, '001', '         1'),
 ('001', '001', 'O', '00000001', 8, 'P', 7, '001', '         1'),
 ('001', '001', 'O', '00000001', 2, 'A', 5, '001', '         1'),
 ('001', '001', 'O', '00000001', 3, 'P', 1, '001', '         1'),
 ('001', '001', 'O', '00000001', 4, 'P', 1, '001', '         1'),
 ('001', '001', 'O', '00000001', 5, 'P', 1, '001', '         1'),
 ('001', '001', 'O', '00000001', 1, 'P', NULL, '001', '         1'),
 ('001', '001', 'O', '00000001', 9, 'P', 2, '001', '         2');
INSERT INTO tt_ivo (filvol, filive, seqive, numive, flgest, contem, filrom, seqrom) VALUES
 ('001', '001', '         1', 2, 'P', 2, '001', '         1'),
 ('001', '001', '         1', 1, 'P', 2, '001', '         1'),
 ('001', '001', '         1', 4, 'P', 1, '001', '         1'),
 ('001', '001', '         1', 6, 'P', 1, '001', '         1'),
 ('001', '001', '         1', 5, 'E', 1, '001', '         1');
INSERT INTO tt_ivo (filvol, filipe, numipe, iteipe, flgest, contem, filrom, seqrom) VALUES
 ('001', '001', '00000001', 1, 'P', 1, '001', '         1');
)SQL"));
    // Load 1, by item (weight / volume / value):
    //   DAV 1/1, 3 T-shirts at 19.99:  0.999 -> 0.99   0.0375 -> 0.03   59.97
    //   DAV 1/8, 7 T-shirts at 19.99:  2.331 -> 2.33   0.0875 -> 0.08   139.93
    //   sale 1/2, 2 boxes, 30.00/24:   0               0                2.50
    //   sale 1/1, 2 caps, 10.00/3:     3.00            0.20             6.666 -> 6.66
    //   sale 1/6, 1 T-shirt, 40.00/2:  0.333 -> 0.33   0.0125 -> 0.01   20.00
    //   left out: open DAV 1/2, DAV 1/3 not marked 'P', DAV 1/4 Cliente Leva, cancelled DAV
    //   1/5, picked with no count, cancelled sale 1/4, closed sale 1/5, the restock item.
    // Truncating the sum instead would give 3.33 and 0.12.
    struct Caso {
        const char *tipo;
        const char *carga;
        double esperado;
    };
    const Caso casos[] = {
        {"P", "         1", 6.65}, {"V", "         1", 0.32}, {"N", "         1", 229.06},
        {"P", "         2", 3.00}, {"V", "         2", 0.20}, {"N", "         2", 11.10},
        {"P", "         3", 0},    {"V", "         3", 0},    {"N", "         3", 0},
        {"N", "         9", 0},
    };
    for (const Caso &c : casos)
        EXPECT_DOUBLE_EQ(dbtest::Numero(G(), QStringLiteral("SELECT CAST(grandezas_carga('%1', '001', '%2') AS FLOAT)")
                                         .arg(QLatin1String(c.tipo), QLatin1String(c.carga))),
                         c.esperado)
            << c.tipo << " [" << c.carga << "]";
    EXPECT_FALSE(Recusa(QStringLiteral("SELECT grandezas_carga('X', '001', '         1')")).isEmpty());
    EXPECT_FALSE(Recusa(QStringLiteral("SELECT grandezas_carga(NULL, '001', '         1')")).isEmpty());
}

// Pending delivery items: DAV items marked 'P' of a delivered type, goods, with a quantity,
// not cancelled, and delivery sale items, each once, never an item whose goods already have
// a row through its DAV item or its sale item. A second run changes nothing; the new item of
// a partial separation gets its row once marked.
TEST_F(RotinasEntrega, CriaSeparacaoCreatesEachPendingItemOnce)
{
    // already handed over: DAV item 9, and sale item 1/3 (which DAV item 10 was invoiced into)
    suite_->Exec(QStringLiteral(
        "INSERT INTO tt_ivo (filvol, filped, tipped, numped, numite, flgest) VALUES ('001', '001', 'O', '00000001', 9, 'P');"
        "INSERT INTO tt_ivo (filvol, filive, seqive, numive, flgest) VALUES ('001', '001', '         1', 3, 'A');"));
    const QString antigos = QStringLiteral("'001/O/00000001/9', 'NF 001/1/3'");
    dbtest::Valor(G(), QStringLiteral("SELECT cria_separacao('F')"));
    const QString novos = QStringLiteral(
        "SELECT %1 || ' ' || filvol || ' ' || flgest || origem || temrom || ' ' || signat || ' ' "
        "       || COALESCE(contem::text, '-') || ' ' || COALESCE(filrom, '-') "
        "       || CASE WHEN filusu = (SELECT u.filusu FROM usuario_da_sessao() u) "
        "                AND codusu = (SELECT u.codusu FROM usuario_da_sessao() u) "
        "               THEN ' sessao' ELSE ' outro' END "
        "  FROM tt_ivo WHERE %1 NOT IN (%2) ORDER BY sequen").arg(kDocumentoDoItem, antigos);
    // DAV 1/2 takes the row for sale item 1/7; sale items 1/1 and 1/2 come from DAV items of
    // type 7 and 1 not marked 'P'; nothing for DAV items 3-7, 10-14, DAV 2, sale items 1/3-1/6
    // and sale 2
    const QStringList esperado{
        QStringLiteral("001/O/00000001/1 001 AOF 0 - - sessao"),
        QStringLiteral("001/O/00000001/2 001 AOF 0 - - sessao"),
        QStringLiteral("001/O/00000001/8 001 AOF 0 - - sessao"),
        QStringLiteral("NF 001/1/1 001 AVF 0 - - sessao"),
        QStringLiteral("NF 001/1/2 001 AVF 0 - - sessao"),
    };
    EXPECT_EQ(dbtest::Coluna(G(), novos), esperado);

    const QString retrato = Retrato();
    dbtest::Valor(G(), QStringLiteral("SELECT cria_separacao('F')"));
    dbtest::Valor(G(), QStringLiteral("SELECT cria_separacao('T')"));
    dbtest::Valor(G(), QStringLiteral("SELECT cria_separacao_full('T')"));
    EXPECT_EQ(Retrato(), retrato);

    // a partial separation divides DAV item 1: the new item 15 is inserted 'A', then marked
    dbtest::Executa(G(), QStringLiteral(
        "INSERT INTO tt_ior (codfil, tipped, numped, numite, filmat, codmat, codcor, codtam, qtdite, qtdent, "
        "                    tipent, flgivo, flgest, vlrite, filori, tipori, numori, iteori) "
        "VALUES ('001', 'O', '00000001', 15, '001', '  174', 1, 11, 1, 0, '1', 'A', 'A', 19.99, "
        "        '001', 'O', '00000001', 1)"));
    dbtest::Valor(G(), QStringLiteral("SELECT cria_separacao_full('T')"));
    EXPECT_EQ(Retrato(), retrato);
    dbtest::Executa(G(), QStringLiteral("UPDATE tt_ior SET flgivo = 'P' WHERE numped = '00000001' AND numite = 15"));
    dbtest::Valor(G(), QStringLiteral("SELECT cria_separacao('F')"));
    EXPECT_EQ(dbtest::Coluna(G(), novos), QStringList(esperado) << QStringLiteral("001/O/00000001/15 001 AOF 0 - - sessao"));
    const QString depois = Retrato();
    dbtest::Valor(G(), QStringLiteral("SELECT cria_separacao('F')"));
    EXPECT_EQ(Retrato(), depois);

    // a wrong letter is an error the caller reports, and creates nothing
    for (const char *letra : {"'X'", "NULL", "''"})
        EXPECT_FALSE(Recusa(QStringLiteral("SELECT cria_separacao(%1)").arg(QLatin1String(letra))).isEmpty()) << letra;
    EXPECT_EQ(Retrato(), depois);
}

// The routine only looks at DAV items that could still lead to a row; each way a row comes
// about is found: a cancelled DAV item still hands its sale item over, a given-up DAV's
// invoiced item too, and a DAV item whose sale link is half filled counts as not invoiced.
// A sale item one of whose DAV items has a row, and an unmarked item never invoiced, get none.
TEST_F(RotinasEntrega, CriaSeparacaoFindsEveryWayARowComesAbout)
{
    suite_->Exec(QStringLiteral(R"SQL(
INSERT INTO tt_orc (codfil, tipped, numped, flgest) VALUES ('001', 'O', '00000003', 'A'), ('001', 'O', '00000004', 'C');
INSERT INTO tt_ven (codfil, sequen, flgest) VALUES ('001', '         5', 'A');
INSERT INTO tt_ive (codfil, sequen, numite, filmat, codmat, codcor, codtam, qtdmov, vlrmov, sitmov) VALUES
  ('001', '         5', 1, '001', '  175', 100, 100, 1, 5.00, 'N'),
  ('001', '         5', 2, '001', '  175', 100, 100, 2, 10.00, 'N'),
  ('001', '         5', 3, '001', '  175', 100, 100, 3, 15.00, 'N');
INSERT INTO tt_ior (codfil, tipped, numped, numite, filmat, codmat, codcor, codtam, qtdite, qtdent,
                    tipent, flgivo, flgest, vlrite, filive, seqive, numive) VALUES
  ('001', 'O', '00000003', 1, '001', '  175', 100, 100, 1, 0, '1', 'P', 'C', 5.00, '001', '         5', 1),
  ('001', 'O', '00000003', 2, '001', '  175', 100, 100, 2, 0, '2', 'P', 'A', 5.00, '001', '         5', NULL),
  ('001', 'O', '00000003', 3, '001', '  175', 100, 100, 2, 0, '1', 'A', 'E', 5.00, '001', '         5', 3),
  ('001', 'O', '00000003', 4, '001', '  175', 100, 100, 1, 0, '0', 'P', 'E', 5.00, '001', '         5', 3),
  ('001', 'O', '00000003', 5, '001', '  175', 100, 100, 1, 0, '1', 'A', 'A', 5.00, NULL, NULL, NULL),
  ('001', 'O', '00000004', 1, '001', '  175', 100, 100, 2, 0, '7', 'P', 'A', 5.00, '001', '         5', 2);
INSERT INTO tt_ivo (filvol, filped, tipped, numped, numite, flgest) VALUES ('001', '001', 'O', '00000003', 4, 'E');
)SQL"));
    dbtest::Valor(G(), QStringLiteral("SELECT cria_separacao('F')"));
    const QString novos = QStringLiteral("SELECT %1 || ' ' || flgest || origem FROM tt_ivo "
                                         "WHERE (numped IN ('00000003', '00000004') OR seqive = '         5') "
                                         "  AND flgest = 'A' ORDER BY sequen")
                              .arg(kDocumentoDoItem);
    EXPECT_EQ(dbtest::Coluna(G(), novos), (QStringList{
                                      QStringLiteral("001/O/00000003/2 AO"),   // sale link without item number
                                      QStringLiteral("NF 001/5/1 AV"),         // its DAV item is cancelled
                                      QStringLiteral("NF 001/5/2 AV"),         // its DAV was given up
                                  }));
    const QString retrato = Retrato();
    dbtest::Valor(G(), QStringLiteral("SELECT cria_separacao('T')"));
    EXPECT_EQ(Retrato(), retrato);
}

// Two stations open the distribution at once: the second waits for the first's creation to
// commit and then finds nothing left to create, so no item gets two pending rows. (Without
// earlier rows, DAV items 9 and 10 get theirs, and sale item 1/3 none through DAV item 10.)
TEST_F(RotinasEntrega, CriaSeparacaoOnTwoSessionsAtOnceCreatesEachItemOnce)
{
    const QString banco = suite_->Name();
    G().StartTransaction();
    dbtest::Valor(G(), QStringLiteral("SELECT cria_separacao('F')"));
    OutraSessao b(banco, [](Connection &c) {
        c.StartTransaction();
        dbtest::Valor(c, QStringLiteral("SELECT cria_separacao('T')"));
        c.Commit();
        return QStringLiteral("ok");
    });
    const bool esperou = b.EsperaUmBloqueio(G());
    G().Commit();
    EXPECT_TRUE(esperou) << "B created its rows without waiting for A's";
    EXPECT_EQ(b.Resultado(), QStringLiteral("ok"));
    EXPECT_EQ(dbtest::Coluna(G(), QStringLiteral("SELECT d || ' x' || count(*) FROM (SELECT %1 AS d FROM tt_ivo) t "
                                         "GROUP BY d ORDER BY d")
                              .arg(kDocumentoDoItem)),
              (QStringList{"001/O/00000001/1 x1", "001/O/00000001/10 x1", "001/O/00000001/2 x1",
                           "001/O/00000001/8 x1", "001/O/00000001/9 x1", "NF 001/1/1 x1", "NF 001/1/2 x1"}));
}

// Manifest links: the delivery items of each active line's sale and of the DAV items invoiced
// into it take the manifest as their load, unless they are on a live load already (set by the
// distribution) or cancelled; cancelled lines and cancelled manifests link nothing. A second
// run changes nothing.
TEST_F(RotinasEntrega, VinculaRomaneioLinksActiveLinesWithoutOverwritingLoads)
{
    suite_->Exec(QStringLiteral(R"SQL(
INSERT INTO tt_rom (codfil, sequen, flgest) VALUES
  ('001', '        10', 'A'), ('001', '        11', 'C'), ('001', '        12', 'A'), ('001', '        13', 'F');
INSERT INTO tt_iro (codfil, sequen, filven, seqven, seqcan, flgest) VALUES
 ('001', '        10', '001', '         1', '', 'N'),
 ('001', '        10', '001', '         3', '', 'C'),
 ('001', '        11', '001', '         4', '', 'N');
INSERT INTO tt_ivo (filvol, sequen, filive, seqive, numive, flgest, filrom, seqrom) VALUES
 ('001', '       101', '001', '         1', 1, 'A', NULL, NULL),
 ('001', '       103', '001', '         1', 2, 'P', '001', '        12'),
 ('001', '       105', '001', '         1', 3, 'C', NULL, NULL),
 ('001', '       106', '001', '         3', 1, 'A', NULL, NULL),
 ('001', '       107', '001', '         4', 1, 'A', NULL, NULL),
 ('001', '       109', '001', '         1', 5, 'P', '001', '        99');
INSERT INTO tt_ivo (filvol, sequen, filped, tipped, numped, numite, flgest, filrom, seqrom) VALUES
 ('001', '       102', '001', 'O', '00000001', 2, 'P', NULL, NULL),
 ('001', '       104', '001', 'O', '00000001', 10, 'F', '001', '        11'),
 ('001', '       108', '001', 'O', '00000001', 1, 'A', NULL, NULL),
 ('001', '       110', '001', 'O', '00000001', 11, 'A', '001', '        13');
)SQL"));
    dbtest::Valor(G(), QStringLiteral("SELECT vincula_romaneio()"));
    const QStringList esperado{
        QStringLiteral("101 10 T"),   // sale 1's item on no load
        QStringLiteral("102 10 T"),   // DAV item 2, invoiced into sale 1
        QStringLiteral("103 12 T"),   // set by the distribution: kept
        QStringLiteral("104 10 T"),   // DAV item 10 (into sale 1) on a cancelled load: relinked
        QStringLiteral("105 - F"),    // a cancelled delivery item
        QStringLiteral("106 - F"),    // sale 3: its line is cancelled
        QStringLiteral("107 - F"),    // sale 4: its manifest is cancelled
        QStringLiteral("108 - F"),    // DAV item 1, not invoiced
        QStringLiteral("109 10 T"),   // on a load that no longer exists: relinked
        QStringLiteral("110 13 T"),   // DAV item 11 (into sale 1) on a closed load: kept
    };
    const QString sql = QStringLiteral(
        "SELECT btrim(sequen) || ' ' || COALESCE(btrim(seqrom), '-') || ' ' || temrom FROM tt_ivo ORDER BY sequen");
    EXPECT_EQ(dbtest::Coluna(G(), sql), esperado);
    EXPECT_EQ(dbtest::Numero(G(), QStringLiteral("SELECT count(*) FROM tt_ivo WHERE seqrom = '        10' AND filrom <> '001'")), 0);

    const QString retrato = Retrato();
    dbtest::Valor(G(), QStringLiteral("SELECT vincula_romaneio()"));
    EXPECT_EQ(Retrato(), retrato);

    // sale 1 also on a second active manifest (a state the index that keeps one active line
    // per sale refuses, dropped here for the routine's sake): an item on no load goes to the manifest whose
    // line was written last (10, though 14 is the higher number); items on a load stay
    suite_->Exec(QStringLiteral(
        "DROP INDEX ux_iro_venda_ativa;"
        "INSERT INTO tt_rom (codfil, sequen, flgest) VALUES ('001', '        14', 'A');"
        "INSERT INTO tt_iro (codfil, sequen, filven, seqven, seqcan, flgest) "
        "  VALUES ('001', '        14', '001', '         1', '', 'N');"
        "ALTER TABLE tt_iro DISABLE TRIGGER USER;"
        "UPDATE tt_iro SET atu_em = atu_em - interval '1 day' WHERE sequen = '        14';"
        "ALTER TABLE tt_iro ENABLE TRIGGER USER;"
        "UPDATE tt_ivo SET filrom = NULL, seqrom = NULL WHERE sequen = '       101';"));
    dbtest::Valor(G(), QStringLiteral("SELECT vincula_romaneio()"));
    EXPECT_EQ(dbtest::Coluna(G(), QStringLiteral("SELECT btrim(sequen) || ' ' || btrim(seqrom) FROM tt_ivo "
                                         "WHERE sequen IN ('       101', '       102') ORDER BY sequen")),
              (QStringList{QStringLiteral("101 10"), QStringLiteral("102 10")}));
    suite_->Exec(QStringLiteral(
        "ALTER TABLE tt_iro DISABLE TRIGGER USER;"
        "UPDATE tt_iro SET atu_em = atu_em + interval '2 days' WHERE sequen = '        14';"
        "ALTER TABLE tt_iro ENABLE TRIGGER USER;"
        "UPDATE tt_ivo SET filrom = NULL, seqrom = NULL WHERE sequen = '       101';"));
    dbtest::Valor(G(), QStringLiteral("SELECT vincula_romaneio()"));
    EXPECT_EQ(dbtest::Coluna(G(), QStringLiteral("SELECT btrim(sequen) || ' ' || btrim(seqrom) FROM tt_ivo "
                                         "WHERE sequen IN ('       101', '       102') ORDER BY sequen")),
              (QStringList{QStringLiteral("101 14"), QStringLiteral("102 10")}));
}

// Every free item is looked at, however it came to be free: on half a load, on a cancelled
// load (a sale's item) or on one that no longer exists (a DAV item's). Items with no sale
// (a restock item, a DAV item that no longer exists) and cancelled items stay as they are.
TEST_F(RotinasEntrega, VinculaRomaneioLooksAtEveryFreeItem)
{
    suite_->Exec(QStringLiteral(R"SQL(
INSERT INTO tt_rom (codfil, sequen, flgest) VALUES ('001', '        10', 'A'), ('001', '        11', 'C');
INSERT INTO tt_iro (codfil, sequen, filven, seqven, seqcan, flgest) VALUES ('001', '        10', '001', '         1', '', 'N');
INSERT INTO tt_ivo (filvol, sequen, filive, seqive, numive, flgest, filrom, seqrom) VALUES
 ('001', '       201', '001', '         1', 1, 'A', '002', NULL),
 ('001', '       202', '001', '         1', 5, 'P', '001', '        11'),
 ('001', '       206', '001', '         1', 2, 'C', '001', '        11');
INSERT INTO tt_ivo (filvol, sequen, filped, tipped, numped, numite, flgest, filrom, seqrom) VALUES
 ('001', '       203', '001', 'O', '00000001', 2, 'P', '001', '        98'),
 ('001', '       205', '001', 'O', '00000001', 99, 'A', NULL, NULL);
INSERT INTO tt_ivo (filvol, sequen, filipe, numipe, iteipe, flgest) VALUES ('001', '       204', '001', '00000001', 1, 'A');
)SQL"));
    dbtest::Valor(G(), QStringLiteral("SELECT vincula_romaneio()"));
    EXPECT_EQ(dbtest::Coluna(G(), QStringLiteral("SELECT btrim(sequen) || ' ' || COALESCE(filrom, '-') || '/' "
                                         "       || COALESCE(btrim(seqrom), '-') || ' ' || temrom "
                                         "  FROM tt_ivo ORDER BY sequen")),
              (QStringList{
                  QStringLiteral("201 001/10 T"),   // half a load (a branch, no number)
                  QStringLiteral("202 001/10 T"),   // sale item on a cancelled load
                  QStringLiteral("203 001/10 T"),   // DAV item (invoiced into sale 1) on a load gone
                  QStringLiteral("204 -/- F"),      // restock item
                  QStringLiteral("205 -/- F"),      // DAV item that does not exist
                  QStringLiteral("206 001/11 T"),   // cancelled
              }));
    const QString retrato = Retrato();
    dbtest::Valor(G(), QStringLiteral("SELECT vincula_romaneio()"));
    EXPECT_EQ(Retrato(), retrato);
}
