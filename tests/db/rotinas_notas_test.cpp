// The routines of the DAV print and of the sale-document items against the real server: the
// situation that stands for a work-order flag, an item's quantity in its stock unit, the
// fiscal operation code of an item stored without one, and the documents linked to an item.
#include "dbtest.h"

#include <gtest/gtest.h>
#include <memory>
#include <QString>
#include <QStringList>


namespace {

class RotinasNotas : public ::testing::Test {
protected:
    void SetUp() override
    {
        suite_ = std::make_unique<DatabaseSuite>(QStringLiteral("rotinas_notas"));
        suite_->Exec(QString::fromUtf8(dbtest::kLojaFixture));
    }
    void TearDown() override { suite_.reset(); }

    Connection &G() { return suite_->Geral(); }

    QString Texto(const QString &expr) { return dbtest::Texto(G(), expr); }

    std::unique_ptr<DatabaseSuite> suite_;
};

} // namespace

// A flag gives the situation that stands for it: an active one before an inactive one, then
// the lowest code; nothing for a flag no situation carries. The DAV print compares it with
// the work orders' situations.
TEST_F(RotinasNotas, RetornaFlagGivesTheSituationOfAFlag)
{
    suite_->Exec(QStringLiteral(R"SQL(
INSERT INTO td_sit (codtab, dessit, sitati, flgsit) VALUES
  (1, 'ABERTA', 'T', 'A'), (2, 'CANCELADA (ANTIGA)', 'F', 'C'), (5, 'CANCELADA', 'T', 'C'),
  (4, 'CANCELADA PELO CLIENTE', 'T', 'C'), (7, 'FINALIZADA', 'F', 'F'), (3, 'EM TESTE', 'T', NULL);
INSERT INTO tt_wor (codfil, sequen, destar, filped, tipped, numped, codsit) VALUES
  ('001', '         1', 'INSTALAR', '001', 'S', '00000001', 1),
  ('001', '         2', 'CONFIGURAR', '001', 'S', '00000001', 4),
  ('001', '         3', 'TREINAR', '001', 'S', '00000001', 3);
)SQL"));
    struct Caso {
        const char *flag;
        const char *esperado;
    } const casos[] = {
        {"'C'", "4"},                 // 4 and 5 active: the lowest; 2 inactive comes after
        {"'C '", "4"},                // a char value's padding
        {"'A'", "1"},
        {"'F'", "7"},                 // only an inactive one carries it
        {"'X'", "<null>"},
        {"NULL", "<null>"},
        {"''", "<null>"},
    };
    for (const Caso &c : casos)
        EXPECT_EQ(Texto(QStringLiteral("RETORNAFLAG(%1)").arg(QString::fromUtf8(c.flag))), QString::fromUtf8(c.esperado))
            << c.flag;
    EXPECT_EQ(dbtest::Coluna(G(), QStringLiteral("SELECT wor.destar FROM tt_wor wor WHERE wor.codsit = RETORNAFLAG('C')")),
              QStringList{QStringLiteral("CONFIGURAR")});
}

// A quantity in the unit the stock is kept in: a box of 12 socks holds 12 units of the
// balance size; sizes without a balance size, the balance size itself and unknown sizes keep
// the quantity.
TEST_F(RotinasNotas, QtdConvertidaGivesTheQuantityInTheStockUnit)
{
    suite_->Exec(QStringLiteral("INSERT INTO tt_sub (codite, codsub, nomite, ordsub, fatcon) VALUES (33, 3, 'TERCO', 3, 0.3333)"));
    struct Caso {
        const char *args;
        const char *esperado;
    } const casos[] = {
        {"32, 2", "24.0000"},        // 2 boxes of 12
        {"32, 0.5", "6.0000"},       // half a box
        {"32, -1", "-12.0000"},      // a returned box
        {"31, 5", "5.0000"},         // the balance size itself
        {"12, 3", "3.0000"},         // a size of a family without balance size
        {"33, 0.5", "0.1667"},       // rounded to 4 decimals
        {"999, 2.5", "2.5000"},      // unknown size
        {"NULL, 4", "4.0000"},
        {"32, NULL", "<null>"},
        {"32::numeric, 1::integer", "12.0000"},
    };
    for (const Caso &c : casos)
        EXPECT_EQ(Texto(QStringLiteral("QTDCONVERTIDA(%1)::text").arg(QString::fromUtf8(c.args))), QString::fromUtf8(c.esperado))
            << c.args;

    // as the items tab calls it, on the item's columns
    suite_->Exec(QStringLiteral(
        "INSERT INTO tt_ven (codfil, sequen) VALUES ('001', '         1');"
        "INSERT INTO tt_ive (codfil, sequen, numite, filmat, codmat, codcor, codtam, qtdmov) VALUES "
        "('001', '         1', 1, '001', '  177', 100, 32, 3), ('001', '         1', 2, '001', '  177', 100, 31, 7)"));
    EXPECT_EQ(dbtest::Coluna(G(), QStringLiteral("SELECT CASE WHEN qtdmov = 0 THEN 0 ELSE QTDCONVERTIDA(codtam, qtdmov) END::text "
                                         "FROM tt_ive ORDER BY numite")),
              (QStringList{"36.0000", "7.0000"}));
}

// The fiscal operation code of an item stored without one: the code the state flag chooses,
// turned into the substitution code when the goods' ICMS was already paid by substitution or
// the document carries a substitution value; other codes as they are, in their written form.
TEST_F(RotinasNotas, NaturezaVendaGivesTheItemsCode)
{
    struct Caso {
        const char *o_que;
        const char *args;   // ufloja, icmtip, natden, natfor, substt
        const char *esperado;
    } const casos[] = {
        {"in the state", "'T', '0', '5102', '6102', 0", "5102"},
        {"outside the state", "'F', '0', '5102', '6102', 0", "6102"},
        {"substituted goods, in the state", "'T', '3', '5102', '6102', 0", "5405"},
        {"substituted goods, outside", "'F', '3', '5102', '6102', 0", "6404"},
        {"the store as substitute, resale", "'T', '0', '5102', '6102', 12.5", "5403"},
        {"the store as substitute, own production, outside", "'F', '0', '5101', '6101', 12.5", "6401"},
        {"substituted goods in a document with substitution", "'T', '3', '5102', '6102', 12.5", "5405"},
        {"exempt goods keep the code", "'T', '2', '5102', '6102', 12.5", "5102"},
        {"no tax type counts as taxed", "'T', NULL, '5102', '6102', 1", "5403"},
        {"blank tax type counts as taxed", "'T', ' ', '5101', '6101', 1", "5401"},
        {"no substitution value", "'T', '0', '5102', '6102', NULL", "5102"},
        {"written with a dot", "'T', '0', '5.102', '6.102', 5", "5.403"},
        {"written with a dot, substituted", "'F', '3', '5.102', '6.102', 0", "6.404"},
        {"a return keeps its code", "'T', '3', '1202', '2202', 0", "1202"},
        {"an export keeps its code", "'T', '3', '7102', '7102', 9", "7102"},
        {"a remittance keeps its code", "'T', '0', '5117', '6117', 9", "5117"},
        {"already a substitution code", "'T', '0', '5405', '6404', 9", "5405"},
        {"no state flag: the other code", "NULL, '0', '5102', '6102', 0", "6102"},
        {"the chosen code missing", "'T', '0', NULL, '6102', 0", "<null>"},
        {"the chosen code blank", "'T', '0', '  ', '6102', 0", "<null>"},
        {"not a four-digit code", "'T', '3', ' 51020 ', '6102', 0", "51020"},
    };
    for (const Caso &c : casos)
        EXPECT_EQ(Texto(QStringLiteral("NaturezaVenda(%1)").arg(QString::fromUtf8(c.args))), QString::fromUtf8(c.esperado))
            << c.o_que;

    // as the items tab shows it: the stored code first, else the routine on the columns' types
    suite_->Exec(QStringLiteral(R"SQL(
INSERT INTO td_nat (codtab, nature, natden, natfor) VALUES (10, 'VENDA', '5102', '6102');
INSERT INTO tt_ven (codfil, sequen, codnat, ufloja, substt) VALUES ('001', '         1', 10, 'T', 3.50);
INSERT INTO tt_ive (codfil, sequen, numite, filmat, codmat, codcor, codtam, qtdmov, icmtip, natfis) VALUES
  ('001', '         1', 1, '001', '  175', 100, 100, 1, '0', NULL),
  ('001', '         1', 2, '001', '  175', 100, 100, 1, '3', NULL),
  ('001', '         1', 3, '001', '  175', 100, 100, 1, '3', '5929');
)SQL"));
    EXPECT_EQ(dbtest::Coluna(G(), QStringLiteral(
                  "SELECT CAST(COALESCE(ive.natfis, NaturezaVenda(ven.ufloja, ive.icmtip, nat.natden, nat.natfor, ven.substt)) "
                  "AS VARCHAR(6)) FROM tt_ive ive JOIN tt_ven ven ON ven.codfil = ive.codfil AND ven.sequen = ive.sequen "
                  "JOIN td_nat nat ON nat.codtab = ven.codnat ORDER BY ive.numite")),
              (QStringList{"5403", "5405", "5929"}));
}

// The documents linked to a sale item: the one it points back to and the live documents
// that point back to it, once each, by date. Sale 1 sold caps (item 1) and T-shirts (item 2);
// 11 delivered 1 cap later, 12 took one back, 16 is an exchange that returned one and sold
// another; 13's line is cancelled, 14 is cancelled, 17 points at it from branch 002; 18 is
// a return whose origin was never recorded here.
TEST_F(RotinasNotas, NotasVinculadasListsTheLinkedDocuments)
{
    suite_->Exec(QStringLiteral(R"SQL(
INSERT INTO tt_ven (codfil, sequen, numecf, codser, numnot, dathor, flgest) VALUES
  ('001', '         1', '001', '1 ', '    10', '2024-03-01 10:00', 'A'),
  ('001', '        11', '001', '1 ', '    11', '2024-03-05 10:00', 'A'),
  ('001', '        12', '002', 'D ', '    12', '2024-03-03 10:00', 'A'),
  ('001', '        13', '001', '1 ', '    13', '2024-03-04 10:00', 'A'),
  ('001', '        14', '001', '1 ', '    14', '2024-03-02 10:00', 'C'),
  ('001', '        16', '001', '1 ', '    16', '2024-03-06 10:00', 'Q'),
  ('002', '        17', '001', '1 ', '    17', '2024-03-04 12:00', 'A'),
  ('001', '        18', '001', '1 ', '    18', '2024-03-07 10:00', 'A');
INSERT INTO tt_ive (codfil, sequen, numite, filmat, codmat, codcor, codtam, qtdmov, sitmov, filori, numori, iteori) VALUES
  ('001', '         1', 1, '001', '  175', 100, 100, 3, 'N', NULL, NULL, NULL),
  ('001', '         1', 2, '001', '  174', 1, 11, 1, 'N', NULL, NULL, NULL),
  ('001', '         1', 3, '001', '  174', 1, 12, 1, 'N', '001', '         1', 1),
  ('001', '        11', 1, '001', '  175', 100, 100, 1, 'N', '001', '         1', 1),
  ('001', '        11', 2, '001', '  175', 100, 100, 1, 'N', '001', '         1', 1),
  ('001', '        12', 1, '001', '  175', 100, 100, -1, 'N', '001', '         1', 1),
  ('001', '        13', 1, '001', '  175', 100, 100, -1, 'C', '001', '         1', 1),
  ('001', '        14', 1, '001', '  175', 100, 100, 1, 'N', '001', '         1', 1),
  ('001', '        16', 1, '001', '  175', 100, 100, -1, 'N', '001', '         1', 1),
  ('001', '        16', 2, '001', '  174', 1, 11, 1, 'N', '001', '         1', 2),
  ('002', '        17', 1, '001', '  175', 100, 100, -1, 'N', '001', '         1', 1),
  ('001', '        18', 1, '001', '  175', 100, 100, -1, 'N', '001', '       999', 4);
)SQL"));
    struct Caso {
        const char *o_que;
        const char *item;
        const char *esperado;   // lines joined by "|"
    } const casos[] = {
        {"the caps: return 12, branch 002's 17, remittance 11 (two lines, once), exchange 16",
         "'001', '         1', 1", "001-002/D-12|002-001/1-17|001-001/1-11|001-001/1-16"},
        {"the T-shirts: the exchange that sold them again", "'001', '         1', 2", "001-001/1-16"},
        {"a line of the sale pointing into the sale itself shows no document", "'001', '         1', 3", "<null>"},
        {"the remittance shows the sale it delivers", "'001', '        11', 1", "001-001/1-10"},
        {"the return shows the sale it came from", "'001', '        12', 1", "001-001/1-10"},
        {"a cancelled line still names its origin", "'001', '        13', 1", "001-001/1-10"},
        {"an origin not found is named by its key", "'001', '        18', 1", "001/999"},
        {"no links", "'001', '        16', 9", "<null>"},
        {"unknown item", "'003', '         1', 1", "<null>"},
    };
    for (const Caso &c : casos) {
        QString texto = Texto(QStringLiteral("NotasVinculadas(%1)").arg(QString::fromUtf8(c.item)));
        EXPECT_EQ(texto.replace(QStringLiteral("\r\n"), QStringLiteral("|")), QString::fromUtf8(c.esperado)) << c.o_que;
    }
}
