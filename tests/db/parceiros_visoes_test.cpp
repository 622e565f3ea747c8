// The partner views: every partner, and the partners of each role through their roles.
#include "dbtest.h"

#include <gtest/gtest.h>
#include <QString>
#include <QStringList>


// Seeds partners and their role rows in a fresh suite database, then compares each view's ordered
// list of keys with the expected one. Partner and role rows meet on branch plus code: code 1
// exists in both 001 and 002 with different roles, so a view matching on the code alone would list
// the wrong partner. The last check reads the supplier's own columns through tv_for.
TEST(ParceirosVisoes, EachRoleViewListsThePartnersOfItsRoleOnce)
{
    DatabaseSuite suite(QStringLiteral("parceiros_visoes"));
    Connection &c = suite.Geral();
    dbtest::Executa(c, QStringLiteral(
        "INSERT INTO tt_cli (filcli, codcli, nomcli, ultnom) VALUES "
        "('001', '     1', 'FORNECEDOR E PRODUTOR', 'FP'), ('001', '     2', 'TRANSPORTADORA', 'TR'), "
        "('001', '     3', 'CLIENTE', 'CL'), ('002', '     1', 'MOTORISTA E INDICADOR', 'MI');"
        "INSERT INTO tt_rel (filpar, codpar, tippar, atucus, preent, pripar, period, parped) VALUES "
        "('001', '     1', 'F', 'F', 1, 30, 30, 3), ('001', '     1', 'M', NULL, NULL, NULL, NULL, NULL), "
        "('001', '     2', 'T', NULL, NULL, NULL, NULL, NULL), ('001', '     2', 'A', NULL, NULL, NULL, NULL, NULL), "
        "('002', '     1', 'O', NULL, NULL, NULL, NULL, NULL), ('002', '     1', 'I', NULL, NULL, NULL, NULL, NULL);"));

    struct Caso { const char *visao; QStringList chaves; };
    // Partner 001/3 has no role row, so only tv_par lists it. 001/1 and 002/1 have two roles each,
    // so a view that joined the roles without filtering them would repeat the key.
    const Caso casos[] = {
        {"tv_par", {"001/     1", "001/     2", "001/     3", "002/     1"}},
        {"tv_mar", {"001/     1"}},
        {"tv_for", {"001/     1"}},
        {"tv_tra", {"001/     2"}},   // the customer-carrier role alone does not make a carrier
        {"tv_ind", {"002/     1"}},
        {"tv_mot", {"002/     1"}},
    };
    for (const Caso &k : casos) {
        const QString sql = QStringLiteral("SELECT filcli || '/' || codcli FROM %1 ORDER BY filcli, codcli")
                                .arg(QString::fromUtf8(k.visao));
        // Coluna returns the rows in query order and the whole list is compared, so a repeated
        // partner fails as surely as an absent one.
        EXPECT_EQ(dbtest::Coluna(c, sql), k.chaves) << k.visao;
        // the columns every partner search filters on
        EXPECT_NO_THROW(dbtest::Coluna(c, QStringLiteral("SELECT nomcli, ultnom, signat, numdoc, pp_flg, categ1, categ2, categ3 FROM %1")
                                      .arg(QString::fromUtf8(k.visao))))
            << k.visao;
    }

    // the supplier view under its other names, with the supplier's terms
    EXPECT_EQ(dbtest::Coluna(c, QStringLiteral(
                  "SELECT filpar || codpar || tippar || '|' || nomfor || '|' || ultfor || '|' || atucus || '|' "
                  "       || preent || '|' || pripar || '|' || period || '|' || parped FROM tv_for "
                  " WHERE filpar = '001' AND codpar = '     1'")),
              QStringList{QStringLiteral("001     1F|FORNECEDOR E PRODUTOR|FP|F|1|30|30|3")});
}
