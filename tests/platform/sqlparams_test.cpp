/*
 * Runs ParseSqlParams over a table of statements and checks both results: the text with each
 * parameter rewritten as $n, and the list of names found.
 */
#include "platform/data/sqlparams.h"

#include <gtest/gtest.h>
#include <QString>
#include <vector>

TEST(SqlParams, FindsNamesOutsideQuotesCommentsAndCasts)
{
    // Entry n-1 of names belongs to $n, in order of first appearance; with no names the text must
    // come back unchanged.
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
        // escape strings: a backslash escapes the quote; a standard string ends at its quote
        {"SELECT E'a\\' :x', :y", "SELECT E'a\\' :x', $1", {"y"}},
        {"SELECT e'\\\\', :y", "SELECT e'\\\\', $1", {"y"}},
        {"SELECT 'a\\', :y", "SELECT 'a\\', $1", {"y"}},
        {"SELECT name'x', :y", "SELECT name'x', $1", {"y"}},
        // block comments nest
        {"SELECT /* a /* b */ :x ' */ :y", "SELECT /* a /* b */ :x ' */ $1", {"y"}},
        {"SELECT /* unterminated /* :x */ :y", "SELECT /* unterminated /* :x */ :y", {}},
        // "?" is left to the server (jsonb operators)
        {"SELECT j ? 'a', j ?| :k", "SELECT j ? 'a', j ?| $1", {"k"}},
    };
    for (const Case &c : cases) {
        const ParsedSql p = ParseSqlParams(QString::fromUtf8(c.sql));
        EXPECT_EQ(p.positionalSql, QString::fromUtf8(c.positional)) << c.sql;
        // This comparison is case-sensitive, so it also pins the spelling kept: "a", from the
        // first occurrence, not "A".
        EXPECT_EQ(p.names, c.names) << c.sql;
    }
}
