#include "platform/data/sqlparams.h"

#include <gtest/gtest.h>

TEST(SqlParams, FindsNamesOutsideQuotesCommentsAndCasts)
{
    struct Case { const char *sql; const char *positional; std::vector<QString> names; };
    const Case cases[] = {
        {"SELECT * FROM tt_pro WHERE filmat = :FILMAT AND codmat = :CODMAT",
         "SELECT * FROM tt_pro WHERE filmat = $1 AND codmat = $2", {"FILMAT", "CODMAT"}},
        {"SELECT :a::int + :b, :A || '-' || :b", "SELECT $1::int + $2, $1 || '-' || $2", {"a", "b"}},
        {"SELECT TO_DATE('31/05/2024 23:59:59','DD/MM/YYYY HH24:MI:SS'), ':naoparam'",
         "SELECT TO_DATE('31/05/2024 23:59:59','DD/MM/YYYY HH24:MI:SS'), ':naoparam'", {}},
        {"SELECT x::text -- :comentario\n/* :bloco */ FROM t", "SELECT x::text -- :comentario\n/* :bloco */ FROM t", {}},
        {"DO $$ BEGIN v := :x; END $$", "DO $$ BEGIN v := :x; END $$", {}},
        {"SELECT \"a:b\", 'it''s :x' FROM t WHERE c = :c_1", "SELECT \"a:b\", 'it''s :x' FROM t WHERE c = $1", {"c_1"}},
    };
    for (const Case &c : cases) {
        const ParsedSql p = ParseSqlParams(QString::fromUtf8(c.sql));
        EXPECT_EQ(p.positionalSql, QString::fromUtf8(c.positional)) << c.sql;
        EXPECT_EQ(p.names, c.names) << c.sql;
    }
}
