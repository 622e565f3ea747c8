// The sale-document routines against the real server: the text choice, the direction of a
// document, a partner's address in one text and the delivered, returned and pending
// quantities of a sale item.
#include "dbtest.h"

#include <gtest/gtest.h>
#include <cmath>
#include <memory>
#include <QString>
#include <QStringList>


namespace {

// Natures: 10 sale (5102 in the state, 6102 outside), 11 return (1202 / 2202), 12 sale for
// future delivery (5922 / 6922) whose remittances go out under 13 (5117 / 6117), 14 a
// nature without codes.
// Documents (branch 001): 1 a sale of 2 caps, in the state; 2 the same nature, outside the
// state; 3 a return under the return nature; 4 an exchange: 1 cap back, 1 cap out; 5 two
// returned caps under the sale nature; 6 a sale whose only return line is cancelled; 7 a
// return nature, outside the state; 8 without nature or lines; 9 cancelled.
const char *const kDocumentos = R"SQL(
INSERT INTO td_nat (codtab, nature, natden, natfor, natfud, tipnat) VALUES
  (13, 'REMESSA ENTREGA FUTURA', '5117', '6117', NULL, NULL),
  (10, 'VENDA', '5102', '6102', NULL, NULL),
  (11, 'DEVOLUCAO', '1202', '2202', NULL, 'D'),
  (12, 'VENDA ENTREGA FUTURA', '5922', '6922', 13, NULL),
  (14, 'SEM CODIGO', NULL, NULL, NULL, NULL);
INSERT INTO tt_ven (codfil, sequen, codnat, ufloja, flgest) VALUES
  ('001', '         1', 10, 'T', 'A'), ('001', '         2', 10, 'F', 'A'),
  ('001', '         3', 11, 'T', 'A'), ('001', '         4', 10, 'T', 'A'),
  ('001', '         5', 10, 'T', 'A'), ('001', '         6', 10, 'T', 'A'),
  ('001', '         7', 11, 'F', 'A'), ('001', '         8', NULL, NULL, 'A'),
  ('001', '         9', 14, 'T', 'C');
INSERT INTO tt_ive (codfil, sequen, numite, filmat, codmat, codcor, codtam, qtdmov, sitmov, filori, numori, iteori) VALUES
  ('001', '         1', 1, '001', '  175', 100, 100, 2, 'N', NULL, NULL, NULL),
  ('001', '         2', 1, '001', '  175', 100, 100, 2, 'N', NULL, NULL, NULL),
  ('001', '         3', 1, '001', '  175', 100, 100, 1, 'N', NULL, NULL, NULL),
  ('001', '         4', 1, '001', '  175', 100, 100, -1, 'N', '001', '         1', 1),
  ('001', '         4', 2, '001', '  175', 100, 100, 1, 'N', NULL, NULL, NULL),
  ('001', '         5', 1, '001', '  175', 100, 100, -2, 'N', '001', '         1', 1),
  ('001', '         6', 1, '001', '  175', 100, 100, 3, 'N', NULL, NULL, NULL),
  ('001', '         6', 2, '001', '  175', 100, 100, -1, 'C', NULL, NULL, NULL),
  ('001', '         7', 1, '001', '  175', 100, 100, 1, 'N', NULL, NULL, NULL);
)SQL";

class RotinasVendas : public ::testing::Test {
protected:
    void SetUp() override
    {
        suite_ = std::make_unique<DatabaseSuite>(QStringLiteral("rotinas_vendas"));
        suite_->Exec(QString::fromUtf8(dbtest::kLojaFixture));
        suite_->Exec(QString::fromUtf8(kDocumentos));
    }
    void TearDown() override { suite_.reset(); }

    Connection &G() { return suite_->Geral(); }

    QString Texto(const QString &expr) { return dbtest::Texto(G(), expr); }

    std::unique_ptr<DatabaseSuite> suite_;
};

} // namespace

// The choice gives the first result only on equal texts; a NULL on either side, or a
// char column's padding, behaves as the server's comparison does.
TEST_F(RotinasVendas, IifCharCharChoosesOnEquality)
{
    struct Caso {
        const char *expr;
        const char *esperado;
    } const casos[] = {
        {"IIF_CHAR_CHAR('T', 'T', '3', '1')", "3"},
        {"IIF_CHAR_CHAR('F', 'T', '3', '1')", "1"},
        {"IIF_CHAR_CHAR(NULL, 'T', '3', '1')", "1"},
        {"IIF_CHAR_CHAR(NULL, NULL, '3', '1')", "1"},
        {"IIF_CHAR_CHAR('t', 'T', '3', '1')", "1"},
        {"IIF_CHAR_CHAR('T'::char(3), 'T', '3', '1')", "3"},
        {"IIF_CHAR_CHAR('AB', 'A', 'igual', 'diferente')", "diferente"},
        {"IIF_CHAR_CHAR('A', 'A', NULL, 'x')", "<null>"},
    };
    for (const Caso &c : casos)
        EXPECT_EQ(Texto(QString::fromUtf8(c.expr)), QString::fromUtf8(c.esperado)) << c.expr;

    // as the print of a sale's items uses it: a kit printed by its components shows the
    // ordinary items and the components, otherwise the ordinary items and the header
    suite_->Exec(QStringLiteral(
        "INSERT INTO tt_ive (codfil, sequen, numite, filmat, codmat, codcor, codtam, qtdmov, sitkit, impkit) VALUES "
        "('001', '         8', 1, '001', '  175', 100, 100, 1, '2', NULL), "
        "('001', '         8', 2, '001', '  175', 100, 100, 1, '1', 'T'), "
        "('001', '         8', 3, '001', '  175', 100, 100, 1, '3', 'T'), "
        "('001', '         8', 4, '001', '  175', 100, 100, 1, '1', 'F'), "
        "('001', '         8', 5, '001', '  175', 100, 100, 1, '3', 'F')"));
    EXPECT_EQ(dbtest::Coluna(G(), QStringLiteral("SELECT numite::text FROM tt_ive WHERE sequen = '         8' "
                                         "AND sitkit IN ('2', IIF_CHAR_CHAR(impkit, 'T', '3', '1')) ORDER BY numite")),
              (QStringList{"1", "3", "4"}));
}

// The direction of a document: an exchange when its live lines go both ways, an entry when
// they all come back or the fiscal code the document's state flag picks is an entry code,
// else an exit.
TEST_F(RotinasVendas, TipoVendaTellsExitEntryAndExchange)
{
    struct Caso {
        const char *o_que;
        const char *sequen;
        const char *esperado;
    } const casos[] = {
        {"sale in the state, 5102", "         1", "+"},
        {"sale outside the state, 6102", "         2", "+"},
        {"return nature in the state, 1202, positive line", "         3", "-"},
        {"one cap back and one out: exchange", "         4", "*"},
        {"only returned lines under a sale nature", "         5", "-"},
        {"the cancelled return line does not make an exchange", "         6", "+"},
        {"return nature outside the state, 2202", "         7", "-"},
        {"no nature, no lines", "         8", "+"},
        {"nature without codes", "         9", "+"},
        {"unknown document", "        99", "<null>"},
    };
    for (const Caso &c : casos)
        EXPECT_EQ(Texto(QStringLiteral("TipoVenda('001', '%1')").arg(QString::fromUtf8(c.sequen))),
                  QString::fromUtf8(c.esperado))
            << c.o_que;

    // the code ufloja picks, not the other one: in the state under a nature whose outside
    // code is an entry one
    dbtest::Executa(G(), QStringLiteral("UPDATE td_nat SET natfor = '2202' WHERE codtab = 10"));
    EXPECT_EQ(Texto(QStringLiteral("TipoVenda('001', '         1')")), QStringLiteral("+"));
    EXPECT_EQ(Texto(QStringLiteral("TipoVenda('001', '         2')")), QStringLiteral("-"));
    // the report's column as the maintenance shows it
    EXPECT_EQ(Texto(QStringLiteral("string_agg(CASE TipoVenda(codfil, sequen) WHEN '+' THEN 'S' WHEN '-' THEN 'E' "
                                   "ELSE 'T' END, '' ORDER BY sequen) FROM tt_ven")),
              QStringLiteral("SEETESESS"));
}

// A partner's address in one text: the parts trimmed, an empty part left out with its
// separator, a foreign address by its own text; the address is found by the partner, the
// branch that registered it and its number.
TEST_F(RotinasVendas, EnderecoCompletoJoinsTheFilledParts)
{
    suite_->Exec(QStringLiteral(R"SQL(
INSERT INTO tt_end (filcli, codcli, codfil, numend, endere, numero, comple, bairro, nomcid, sigest, codcep, codlog, flgnac, estran) VALUES
  ('001', '     1', '001', 1, 'RUA DAS FLORES', '120', 'APTO 3', 'CENTRO', 'CURITIBA', 'PR', '80010', '000', 'T', NULL),
  ('001', '     1', '002', 1, '  AV BRASIL ', NULL, '', NULL, NULL, 'SP', '01000', NULL, 'T', NULL),
  ('001', '     1', '001', 2, ' 5TH AVENUE 10 ', NULL, NULL, 'MANHATTAN', 'NEW YORK', NULL, NULL, NULL, 'F', ' 5th Avenue 10, New York '),
  ('001', '     1', '001', 3, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  ('001', '     1', '001', 4, NULL, 'S/N', NULL, 'JARDIM', 'LONDRINA', NULL, NULL, '123', NULL, NULL);
)SQL"));
    struct Caso {
        const char *args;
        const char *esperado;
    } const casos[] = {
        {"'001', '     1', '001', 1", "RUA DAS FLORES, 120 - APTO 3 - CENTRO - CURITIBA/PR - CEP 80010-000"},
        {"'001', '     1', '002', 1", "AV BRASIL - SP - CEP 01000"},
        {"'001', '     1', '001', 2", "5th Avenue 10, New York"},
        {"'001', '     1', '001', 3", "<null>"},
        {"'001', '     1', '001', 4", "S/N - JARDIM - LONDRINA - CEP 123"},
        {"'001', '     1', '001', 9", "<null>"},
        {"'001', '     2', '001', 1", "<null>"},
    };
    for (const Caso &c : casos)
        EXPECT_EQ(Texto(QStringLiteral("EnderecoCompleto(%1)").arg(QString::fromUtf8(c.args))),
                  QString::fromUtf8(c.esperado))
            << c.args;
    // as the delivery items' address key takes it
    EXPECT_EQ(Texto(QStringLiteral("CAST(EnderecoCompleto('001', '     1', '001', 1) AS VARCHAR(255))")),
              QStringLiteral("RUA DAS FLORES, 120 - APTO 3 - CENTRO - CURITIBA/PR - CEP 80010-000"));
}

// Delivered, returned and pending quantities of a sale item, from the live lines that point
// back to it. Sale 10 is for future delivery: item 1 of 10 caps, sent 3 + 1.5 (a cancelled
// line and a cancelled remittance do not count), 2 came back, so 3.5 are pending; item 3 of 4
// was sent 5 and 1 came back, nothing pending; item 2 is cancelled. Sale 1 is an ordinary
// sale (nothing pending) whose item 1 came back 1 (in the exchange) + 2. A return pointing to
// item 1 of sale 10 of another branch counts for that one only.
TEST_F(RotinasVendas, DeliveredReturnedAndPendingQuantities)
{
    suite_->Exec(QStringLiteral(R"SQL(
INSERT INTO tt_ven (codfil, sequen, codnat, ufloja, flgest) VALUES
  ('001', '        10', 12, 'T', 'A'), ('001', '        11', 13, 'T', 'A'), ('001', '        12', 13, 'T', 'C'),
  ('001', '        13', 13, 'F', 'Q'), ('001', '        14', 11, 'T', 'A');
INSERT INTO tt_ive (codfil, sequen, numite, filmat, codmat, codcor, codtam, qtdmov, sitmov, filori, numori, iteori) VALUES
  ('001', '        10', 1, '001', '  175', 100, 100, 10, 'N', NULL, NULL, NULL),
  ('001', '        10', 2, '001', '  175', 100, 100, 5, 'C', NULL, NULL, NULL),
  ('001', '        10', 3, '001', '  175', 100, 100, 4, 'N', NULL, NULL, NULL),
  ('001', '        11', 1, '001', '  175', 100, 100, 3, 'N', '001', '        10', 1),
  ('001', '        11', 2, '001', '  175', 100, 100, 2, 'C', '001', '        10', 1),
  ('001', '        11', 3, '001', '  175', 100, 100, 5, 'N', '001', '        10', 3),
  ('001', '        12', 1, '001', '  175', 100, 100, 4, 'N', '001', '        10', 1),
  ('001', '        13', 1, '001', '  175', 100, 100, 1.5, 'N', '001', '        10', 1),
  ('001', '        14', 1, '001', '  175', 100, 100, -2, 'N', '001', '        10', 1),
  ('001', '        14', 2, '001', '  175', 100, 100, -1, 'N', '001', '        10', 3),
  ('001', '        14', 3, '001', '  175', 100, 100, -7, 'N', '002', '        10', 1),
  ('001', '        14', 4, '001', '  175', 100, 100, -1, 'N', '001', '        10', 2);
)SQL"));
    struct Caso {
        const char *o_que;
        const char *item;   // codfil, sequen, numite
        const char *qtdmov;
        double entregue, devolvida, pendente;
    } const casos[] = {
        {"future sale item: sent 4.5, back 2, 10 ordered", "'001', '        10', 1", "10", 4.5, 2, 3.5},
        {"the quantity given is the one counted", "'001', '        10', 1", "8", 4.5, 2, 1.5},
        {"more sent and returned than ordered stops at 0", "'001', '        10', 3", "4", 5, 1, 0},
        {"cancelled item has nothing pending", "'001', '        10', 2", "5", 0, 1, 0},
        {"zero quantity", "'001', '        10', 1", "0", 4.5, 2, 0},
        {"no quantity", "'001', '        10', 1", "NULL", 4.5, 2, 0},
        {"ordinary sale: returns counted, nothing pending", "'001', '         1', 1", "2", 0, 3, 0},
        {"other branch's sale", "'002', '        10', 1", "10", 0, 7, 0},
        {"a remittance line itself", "'001', '        11', 1", "3", 0, 0, 0},
        {"unknown item", "'001', '        10', 9", "1", 0, 0, 0},
    };
    for (const Caso &c : casos) {
        const QString item = QString::fromUtf8(c.item);
        EXPECT_DOUBLE_EQ(dbtest::Numero(G(), QStringLiteral("SELECT QTDENTREGUE(%1)").arg(item)), c.entregue) << c.o_que;
        EXPECT_DOUBLE_EQ(dbtest::Numero(G(), QStringLiteral("SELECT QTDDEVOLVIDA(%1)").arg(item)), c.devolvida) << c.o_que;
        EXPECT_DOUBLE_EQ(dbtest::Numero(G(), QStringLiteral("SELECT QTDPENDENTE(%1, %2)").arg(item, QString::fromUtf8(c.qtdmov))),
                         c.pendente)
            << c.o_que;
    }
}
