// What the database does for purchasing, on the real server: receipts numbered by the database
// (distinct for two stations of one branch at once), a blank subseries stored as none and one
// receipt per invoice; the grade reference's named constraint; the state a save writes after
// the items ('Y') never replacing the order's own; UPDGRAIPE leaving the order item as its
// grade item's cost; TOTALVENDA counting what GIROESTOQUE counts; the purchase value with a
// supplier; the barcode's default branch and the item identifiers' sequence; the receipt's
// new-reference check and the order search by the supplier's number reading by index.
#include "fixture_pedidos.h"

#include "foundation/ljufnger_dialeto.h"
#include "platform/data/connection.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/exception.h"
#include "purchasing/ljdlcped.h"
#include "purchasing/ljdrecpro.h"
#include "support/testdb.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <gtest/gtest.h>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {

DatabaseSuite *suite = nullptr;

QVariant valor(Connection &c, const QString &sql)
{
    Query q(&c);
    q.SQL().SetText(sql);
    q.Open();
    return q.IsEmpty() ? QVariant() : q.Fields(0).Value();
}
QVariant valor(const QString &sql) { return valor(suite->Geral(), sql); }

// The error a statement raises (empty when it runs).
QString erro(Connection &c, const QString &sql)
{
    try {
        c.ExecuteDirect(sql);
    } catch (const EDatabaseError &e) {
        return e.Message();
    }
    return {};
}

// The plan of a query's statement with its values, its lines joined.
QString plano(Connection &c, const Query &consulta)
{
    Query e(&c);
    e.SQL().Assign(QStringList{u"EXPLAIN"_s} + consulta.SQL().Lines());
    for (Param *p : e.Params())
        p->SetValue(consulta.FindParam(p->Name())->Value());
    e.Open();
    QStringList linhas;
    for (; !e.Eof(); e.Next())
        linhas << e.Fields(0).AsString();
    return linhas.join(u'\n');
}

const QString kRecepcao = u"INSERT INTO tt_rcp (codfil, sequen, filfor, codfor, codser, subser, numnot, datrcp)"
                          " VALUES ('001', NULL, '001', '   500', '1', %1, '%2', localtimestamp(0))"_s;

} // namespace

class ComprasBancoTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        suite = new DatabaseSuite(u"compras_banco"_s);
        suite->Exec(QString::fromUtf8(kFixturePedidos));
    }
    static void TearDownTestSuite()
    {
        delete suite;
        suite = nullptr;
    }
};

TEST_F(ComprasBancoTest, TwoStationsAddingReceiptsOfOneBranchGetDistinctNumbers)
{
    Connection a(u"recepcao_a"_s), b(u"recepcao_b"_s);
    a.Open(testdb::params(suite->Name()));
    b.Open(testdb::params(suite->Name()));
    // the first station's receipt is not committed when the second adds and commits its own
    a.StartTransaction();
    a.ExecuteDirect(kRecepcao.arg(u"NULL"_s, u"      101"_s));
    b.StartTransaction();
    b.ExecuteDirect(kRecepcao.arg(u"NULL"_s, u"      102"_s));
    b.Commit();
    a.Commit();
    const QStringList numeros =
        valor(u"SELECT string_agg(sequen, ';' ORDER BY numnot) FROM tt_rcp WHERE numnot IN ('      101', '      102')"_s)
            .toString()
            .split(u';');
    ASSERT_EQ(numeros.size(), 2);
    EXPECT_NE(numeros[0], numeros[1]);
    for (const QString &n : numeros) {
        EXPECT_EQ(n.size(), 10) << n.toStdString();
        EXPECT_TRUE(n.startsWith(u' ')) << n.toStdString();   // right-aligned
    }
    // a receipt inserted without a state is open
    EXPECT_EQ(valor(u"SELECT string_agg(DISTINCT flgest, '') FROM tt_rcp"_s).toString(), u"A"_s);
}

TEST_F(ComprasBancoTest, ABlankSubseriesIsStoredAsNoneAndAnInvoiceHasOneReceipt)
{
    Connection &c = suite->Geral();
    for (const char *subserie : {"'   '", "''"}) {
        ASSERT_TRUE(erro(c, u"DELETE FROM tt_rcp WHERE numnot = '      201'"_s).isEmpty());
        ASSERT_TRUE(erro(c, kRecepcao.arg(QString::fromLatin1(subserie), u"      201"_s)).isEmpty());
        EXPECT_EQ(valor(u"SELECT count(*) FROM tt_rcp WHERE numnot = '      201' AND subser IS NULL"_s).toInt(), 1)
            << subserie;
    }
    // the same invoice without subseries again: refused; with a subseries: another invoice
    EXPECT_TRUE(erro(c, kRecepcao.arg(u"NULL"_s, u"      201"_s)).contains(u"ak_rcp_nota"_s));
    EXPECT_TRUE(erro(c, kRecepcao.arg(u"'  1'"_s, u"      201"_s)).isEmpty());
    EXPECT_TRUE(erro(c, kRecepcao.arg(u"'  1'"_s, u"      201"_s)).contains(u"ak_rcp_nota"_s));
    // its items name the receipt and a grade item; they take no trigger
    const QString sequen = valor(u"SELECT sequen FROM tt_rcp WHERE numnot = '      201' AND subser IS NULL"_s).toString();
    EXPECT_TRUE(erro(c, u"INSERT INTO tt_irc VALUES ('001', '%1', 1, '001', '  700', 1, 11, 2.5, 'CAM-P')"_s.arg(sequen))
                    .isEmpty());
    EXPECT_TRUE(erro(c, u"INSERT INTO tt_irc VALUES ('001', '%1', 2, '001', '  999', 1, 11, 1, 'X')"_s.arg(sequen))
                    .contains(u"fk_irc_gra"_s));
    EXPECT_EQ(valor(u"SELECT count(*) FROM pg_trigger WHERE tgrelid IN ('tt_irc'::regclass, 'tt_ipe'::regclass)"
                    " AND NOT tgisinternal"_s).toInt(), 0);
}

TEST_F(ComprasBancoTest, ATakenGradeReferenceFailsNamingTheConstraint)
{
    const QString msg =
        erro(suite->Geral(), u"UPDATE tt_gra SET refpro = 'CAM-P' WHERE codmat = '  701'"_s);
    EXPECT_TRUE(msg.contains(u"AK_GRA_REFPRO"_s, Qt::CaseInsensitive)) << msg.toStdString();
    // items without a reference stay allowed, as many as there are
    EXPECT_TRUE(erro(suite->Geral(), u"UPDATE tt_gra SET refpro = NULL WHERE codmat IN ('  700', '  701');"
                                     "UPDATE tt_gra SET refpro = 'CAM-P' WHERE codmat = '  700';"
                                     "UPDATE tt_gra SET refpro = 'MEIA' WHERE codmat = '  701'"_s)
                    .isEmpty());
}

TEST_F(ComprasBancoTest, ASaveWritingStateYKeepsTheStateTheHeaderApplyWrote)
{
    Connection &c = suite->Geral();
    // the header apply writes the state, then the save writes 'Y' after the items
    for (const char *estado : {"A", "C", "2"}) {
        c.StartTransaction();
        c.ExecuteDirect(u"UPDATE tt_ped SET flgest = '%1' WHERE codfil = '001' AND numped = '      13'"_s
                            .arg(QString::fromLatin1(estado)));
        c.ExecuteDirect(u"UPDATE TT_PED SET FLGEST = 'Y' WHERE CODFIL = '001' AND NUMPED = lpad(trim('13'), 8, ' ')"_s);
        c.Commit();
        EXPECT_EQ(valor(u"SELECT flgest FROM tt_ped WHERE numped = '      13'"_s).toString(), QString::fromLatin1(estado));
    }
    // every update raises the header's row version
    const int antes = valor(u"SELECT versao FROM tt_ped WHERE numped = '      13'"_s).toInt();
    c.ExecuteDirect(u"UPDATE tt_ped SET observ = 'X' WHERE numped = '      13'"_s);
    EXPECT_EQ(valor(u"SELECT versao FROM tt_ped WHERE numped = '      13'"_s).toInt(), antes + 1);
}

TEST_F(ComprasBancoTest, UpdgraipeMakesTheOrderItemTheGradeItemsCostOrigin)
{
    struct Caso {
        const char *numero;   // as the save passes it
        int item;
        const char *linha;    // oricus|filped|numped|iteped|precom|daccus|ipicus|icmcus|perfre of the grade item
    };
    suite->Exec(u"UPDATE tt_ipe SET vlrfre = 21.6 WHERE numped = '      12' AND numite = 1"_s);
    const Caso casos[] = {
        // 4 boxes of 12 at 120.00 a box, 48.00 off 480.00, IPI 5 %, ICMS 18 %, freight 21.60
        {"12", 1, "P|001|      12|1|10.0000|-10.0000|5.0000|18.0000|5.0000"},
        // the stored number; no conversion factor, no discount, no taxes, no freight
        {"      12", 2, "P|001|      12|2|2.0000|0.0000|0.0000|0.0000|0.0000"},
    };
    for (const Caso &c : casos) {
        suite->Exec(u"SELECT UPDGRAIPE('001', '%1', %2);"_s.arg(QString::fromLatin1(c.numero)).arg(c.item));
        const QString linha = valor(
            u"SELECT gra.oricus || '|' || gra.filped || '|' || gra.numped || '|' || gra.iteped || '|' || gra.precom"
            " || '|' || gra.daccus || '|' || gra.ipicus || '|' || gra.icmcus || '|' || gra.perfre"
            "  FROM tt_ipe ipe JOIN tt_gra gra USING (filmat, codmat, codcor, codtam)"
            " WHERE ipe.numped = '      12' AND ipe.numite = %1"_s.arg(c.item)).toString();
        EXPECT_EQ(linha, QString::fromLatin1(c.linha)) << c.numero;
    }
    // an item that does not exist is no silent success
    EXPECT_TRUE(erro(suite->Geral(), u"SELECT UPDGRAIPE('001', '12', 99)"_s).contains(u"não encontrado"_s));
}

TEST_F(ComprasBancoTest, TotalvendaCountsWhatGiroestoqueDividesByTheAverageBalance)
{
    // the six months before this one; branch 001, then every branch
    const QString periodo = u"date_trunc('month', localtimestamp) - interval '6 months',"
                            " date_trunc('month', localtimestamp) - interval '1 day'"_s;
    struct Caso {
        const char *filial;   // NULL: every branch
        double vendido;
    };
    for (const Caso &c : {Caso{"'001'", 11}, Caso{"'002'", 10}, Caso{"NULL", 21}}) {
        const QString args = periodo + u", '001', '  700', 1, 11, "_s + QString::fromLatin1(c.filial);
        const double vendido = valor(u"SELECT TOTALVENDA("_s + args + u")"_s).toDouble();
        EXPECT_EQ(vendido, c.vendido) << c.filial;
        // the average of the balance the day before and at the end of the period, branch by branch
        const double medio = valor(
            u"SELECT sum(saldo_dia(date_trunc('month', localtimestamp) - interval '6 months' - interval '1 day',"
            " '001', '  700', 1, 11, fil.codfil, NULL) + saldo_dia(date_trunc('month', localtimestamp) - interval '1 day',"
            " '001', '  700', 1, 11, fil.codfil, NULL)) / 2 FROM td_fil fil WHERE %1 IS NULL OR fil.codfil = %1"_s
                .arg(QString::fromLatin1(c.filial))).toDouble();
        ASSERT_GT(medio, 0) << c.filial;
        EXPECT_NEAR(valor(u"SELECT GIROESTOQUE("_s + args + u")"_s).toDouble(),
                    std::round(vendido / medio * 10000) / 10000, 1e-9) << c.filial;
    }
    // nothing sold: 0, not NULL
    EXPECT_EQ(valor(u"SELECT TOTALVENDA(timestamp '2001-01-01', timestamp '2001-01-31', '001', '  700', 1, 11, '001')"_s)
                  .toDouble(), 0.0);
}

TEST_F(ComprasBancoTest, ThePurchaseValueWithASupplierIsItsOwnPriceElseTheItems)
{
    suite->Exec(u"UPDATE tt_pxf SET presim = 20, dacsim = -10 WHERE codfor = '   500';"
                "UPDATE tt_gra SET precom = 10.5 WHERE codmat = '  700'"_s);
    struct Caso {
        const char *tipo, *codfor;
        QVariant valor;
    };
    const Caso casos[] = {
        {"C", "   500", 11.25},   // the supplier's last price
        {"C", "   501", 10.5},    // no relation with that supplier: the grade item's
        {"S", "   500", 18.0},    // simulated 20 less 10 %
        {"S", "   501", QVariant()},
        {"R", "   500", QVariant()},   // the other kinds as without a supplier (no replacement cost)
    };
    for (const Caso &c : casos) {
        const QVariant v = valor(u"SELECT VALORESPRODUTO('%1', '001', '  700', 1, 11, '001', '001', '%2')"_s
                                     .arg(QString::fromLatin1(c.tipo), QString::fromLatin1(c.codfor)));
        if (c.valor.isValid())
            EXPECT_DOUBLE_EQ(v.toDouble(), c.valor.toDouble()) << c.tipo << c.codfor;
        else
            EXPECT_TRUE(!v.isValid() || v.isNull()) << c.tipo << c.codfor << " " << v.toString().toStdString();
    }
}

TEST_F(ComprasBancoTest, ABarcodeWithoutBranchAndAnItemIdentifierComeFromTheDatabase)
{
    DefineTipoBanco(1);   // the session's dialect: PostgreSQL
    suite->Exec(u"INSERT INTO tt_ean (codean, filmat, codmat, codcor, codtam, usoean) VALUES ('CAM-ANTIGA', '001', '  700', 1, 11, NULL)"_s);
    EXPECT_EQ(valor(u"SELECT codfil FROM tt_ean WHERE codean = 'CAM-ANTIGA'"_s).toString(),
              valor(u"SELECT codloj FROM tt_idf"_s).toString());
    const QString a = valor(SQLProximoValorSequencia(u"sqIPE"_s)).toString();
    const QString b = valor(SQLProximoValorSequencia(u"sqIPE"_s)).toString();
    EXPECT_EQ(b.trimmed().toLongLong(), a.trimmed().toLongLong() + 1);
}

// The receipt's check of a new reference (the trimmed grade reference and the trimmed barcode)
// and the order search by the supplier's order number find their rows by index: the
// statements as the data modules send them, planned on a store with many barcodes, whole-table
// reads discouraged.
TEST_F(ComprasBancoTest, NewReferenceCheckAndSuppliersOrderNumberReadByIndex)
{
    Connection &c = suite->Geral();
    c.StartTransaction();
    c.ExecuteDirect(u"INSERT INTO tt_ean (codean, filmat, codmat, codcor, codtam)"
                    " SELECT 'B' || n, '001', '  700', 1, 11 FROM generate_series(1, 5000) n;"
                    "ANALYZE tt_ean; SET LOCAL enable_seqscan = off"_s);
    TdmRecProduto recepcao(c);
    recepcao.qrDin_REF->ParamByName(u"REFPRO"_s).SetAsString(u"REF-NOVA"_s);
    const QString referencia = plano(c, *recepcao.qrDin_REF);
    EXPECT_TRUE(referencia.contains(u"ix_gra_refpro_aparada"_s)) << referencia.toStdString();
    EXPECT_TRUE(referencia.contains(u"ix_ean_codean_aparado"_s)) << referencia.toStdString();
    TdmAchaPed pedidos(c);
    FiltrosPedido f;
    f.pedfor = u"PF-7001"_s;
    pedidos.MontaPesquisa(f);
    const QString numero = plano(c, *pedidos.qrDin_Pedido);
    EXPECT_TRUE(numero.contains(u"ix_ped_pedfor"_s)) << numero.toStdString();
    c.Rollback();
}
