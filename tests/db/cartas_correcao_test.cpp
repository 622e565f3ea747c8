// Correction letters: the database numbers a letter inserted with an empty sequence (right-
// aligned, 10 characters, one after the other) and stamps its moment; a given sequence stays.
#include "dbtest.h"

#include <gtest/gtest.h>
#include <QString>
#include <QStringList>


TEST(CartasCorrecao, EmptySequenceAndMomentAreFilledByTheDatabase)
{
    DatabaseSuite suite(QStringLiteral("cartas_correcao"));
    Connection &c = suite.Geral();
    const QString insere = QStringLiteral(
        "INSERT INTO tt_cee (codfil, sequen, datinc, indemi, textoc, filven, seqven) "
        "VALUES ('001', %1, NULL, 'S', 'TEXTO', '001', '         7')");
    dbtest::Executa(c, insere.arg(QStringLiteral("NULL")));
    dbtest::Executa(c, insere.arg(QStringLiteral("''")));
    dbtest::Executa(c, insere.arg(QStringLiteral("'       900'")));
    const QStringList sequencias =
        dbtest::Coluna(c, QStringLiteral("SELECT sequen FROM tt_cee ORDER BY sequen"));
    ASSERT_EQ(sequencias.size(), 3);
    EXPECT_EQ(sequencias.at(2), QStringLiteral("       900"));
    for (const QString &s : sequencias) {
        EXPECT_EQ(s.size(), 10) << s.toStdString();
        EXPECT_TRUE(s.startsWith(QLatin1Char(' '))) << s.toStdString();
    }
    EXPECT_NE(sequencias.at(0), sequencias.at(1));
    EXPECT_EQ(dbtest::Numero(c, QStringLiteral("SELECT count(*) FROM tt_cee WHERE datinc IS NULL")), 0.0);
}
