// The demo store's socks (MEI500: product 5, kept in units, size 31, also sold in boxes of 12,
// size 32) in branch 001, main stock: their real balance in units, and an entry that brings it
// to a given number of units.
#pragma once
#include "support/linhas_sql.h"
#include "support/testdb.h"

#include <QString>

inline double UnidadesMeia(Connection &leitura)
{
    using namespace Qt::StringLiterals;
    return LinhasSql(leitura, u"SELECT COALESCE(sum(qtdest - reserv), 0)::float8 FROM tt_sal WHERE codfil = '001'"
                              " AND codmat = '    5' AND codtam = 31 AND codmul = 0"_s)
        .value(0)
        .toDouble();
}

inline void AjustaUnidadesMeia(DatabaseSuite &suite, Connection &leitura, double unidades)
{
    using namespace Qt::StringLiterals;
    const double ajuste = unidades - UnidadesMeia(leitura);
    if (ajuste != 0)
        suite.Exec(u"INSERT INTO tt_lan (codfil, filmat, codmat, codcor, codtam, codmul, datmov, qtdmov, vlrmov, tiplan,"
                   " docume) VALUES ('001', '001', '    5', 100, 31, 0, localtimestamp(0), %1, 0, %2, 'AJUSTE')"_s
                       .arg(ajuste)
                       .arg(ajuste > 0 ? 3 : 5));
}
