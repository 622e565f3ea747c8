// The database installs from nothing, a second run changes nothing, and the demo store loads.
#include "dbtest.h"

#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QString>
#include <QVariant>


TEST(Instalacao, SchemaInstallsFromNothingTwiceOverAndTheDemoStoreLoads)
{
    const QString banco = QStringLiteral("t_instalacao_%1").arg(QCoreApplication::applicationPid());
    testdb::dropDatabase(banco);
    QString saida;
    ASSERT_EQ(dbtest::AplicaInstalador(banco, false, &saida), 0) << saida.toStdString();
    {
        Connection c(QStringLiteral("instalacao"));
        c.Open(testdb::params(banco));
        // objects re-created by a run would get new ids (triggers are dropped and created again)
        const QString marca = QStringLiteral(
            "SELECT (SELECT count(*) FROM pg_class WHERE relnamespace = (SELECT oid FROM pg_namespace WHERE nspname = current_schema())) || '/' || "
            "(SELECT max(oid::text::bigint) FROM pg_trigger) || '/' || (SELECT max(oid::text::bigint) FROM pg_proc)");
        const QVariant antes = dbtest::Valor(c, marca);
        EXPECT_EQ(dbtest::Numero(c, QStringLiteral("SELECT count(*) FROM tt_pro")), 0.0);
        EXPECT_EQ(dbtest::Numero(c, QStringLiteral("SELECT count(*) FROM td_mul WHERE codtab = 0")), 1.0);

        // a second run applies nothing
        ASSERT_EQ(dbtest::AplicaInstalador(banco, false, &saida), 0) << saida.toStdString();
        EXPECT_FALSE(saida.contains(QStringLiteral("ERROR"))) << saida.toStdString();
        EXPECT_EQ(dbtest::Valor(c, marca), antes);

        // the demo store: two branches, products with grades, barcodes, prices, a kit, balances
        // (the catalogue counts take in the three products the item searches are shown on, the
        // tailoring service of the delivery day, the sunscreen kept by batch and the two pieces
        // of furniture to assemble, whose sales add their two movements)
        ASSERT_EQ(dbtest::AplicaInstalador(banco, true, &saida), 0) << saida.toStdString();
        ASSERT_EQ(dbtest::AplicaInstalador(banco, true, &saida), 0) << saida.toStdString();
        struct Caso { const char *sql; double esperado; };
        const Caso casos[] = {
            {"SELECT count(*) FROM td_fil WHERE filati = 'T'", 2},
            {"SELECT count(*) FROM tt_pro", 12},
            {"SELECT count(*) FROM tt_gra", 22},
            {"SELECT count(*) FROM tt_ean", 18},
            {"SELECT count(*) FROM tt_ean WHERE length(codean) = 13", 18},
            {"SELECT count(*) FROM tv_var", 22},
            {"SELECT count(*) FROM tt_kit WHERE codmat = '    4'", 2},
            {"SELECT count(*) FROM tt_pxf", 14},
            // balances: bought 20 black M T-shirts, 2 moved to the showroom, 4 sold on note 3001
            // and 1 of them returned
            {"SELECT qtdest FROM tt_sal WHERE codfil = '001' AND codmat = '    1' AND codcor = 1 AND codtam = 12 AND codmul = 0", 15},
            {"SELECT qtdest FROM tt_sal WHERE codfil = '001' AND codmat = '    1' AND codcor = 1 AND codtam = 12 AND codmul = 1", 2},
            {"SELECT SALDOKIT(TRUNC(Agora()), '001', '    4', 100, 100, '001', 0)", 15},
            {"SELECT SaldoEmTransito('001', '    1', 1, 12)", 24},
            {"SELECT PedidoPendente('001', '001', '    2', 3, 12)", 8},
            {"SELECT qtdest FROM tt_sal WHERE codfil = '002' AND codmat = '    3' AND codmul = 0", 6},
            {"SELECT CustoMedio('001', '001', '    1', 1, 12, 3)", 18.5},
            // 4 jeans received in Campinas on an invoice without entry date: the balance, the
            // day's summary and the average cost count them alike
            {"SELECT qtdest FROM tt_sal WHERE codfil = '002' AND codmat = '    2' AND codcor = 3 AND codtam = 12 AND codmul = 0", 4},
            {"SELECT SaldoDaFilial(TRUNC(Agora()), '001', '    2', 3, 12, '002')", 4},
            {"SELECT CustoMedio('002', '001', '    2', 3, 12, 1)", 4},
            {"SELECT CustoMedio('002', '001', '    2', 3, 12, 3)", 62},
            // the socks, bought by the box, are kept by the unit: 5 boxes in, 4 units out, and
            // the delivery day's note sells 2 boxes of 12
            {"SELECT ATUALIZAMOV('001', '001', '    5', 100, 32, 0)", 2.6667},
            {"SELECT qtdest FROM tt_sal WHERE codfil = '001' AND codmat = '    5' AND codtam = 31 AND codmul = 0", 32},
            // the sunscreen's two entries, the remittance of future-delivery sales and the applied
            // inventory add four days of movement, the furniture's sales two, the entries of the
            // T-shirt's and the socks' batches twelve
            {"SELECT count(*) FROM tr_mov", 49},
        };
        for (const Caso &k : casos)
            EXPECT_EQ(dbtest::Numero(c, QString::fromUtf8(k.sql)), k.esperado) << k.sql;
        c.Close();
    }
    testdb::dropDatabase(banco);
}
