// Two stations writing documents that name the same balance rows at once, on the small store of
// the stock guard and on the demo store: a posting against a till's two-line sale, the inventory
// apply against a posting, a purchase against a sale, two till sales, a sale whose lines another
// program inserts one statement at a time against a posting, a DAV changed together with its
// sale against a posting, and an invoice's entry date changed against a change of one of its
// lines (and, alike, against a line added to it). Each pair is brought to the point where each
// station waits, or would wait, at the other's lock (seen in pg_locks, a third session holding a
// row in between where one statement has to be caught half-way); both commit, nobody is refused
// as a deadlock, and the balances are what the full rebuild gives. The sale's balance rows stand
// in the table out of key order (the first one rewritten last), as a small store's rows do, so a
// lock taken in the table's order would cross one taken in key order. A posting of two balance
// rows that two tills sell by turns, each sale begun once the posting is seen waiting, gets
// through within a few turns, and one whose till comes back in a second statement for the row
// the posting took gets through as well.
#include "dbtest.h"
#include "support/estacoes.h"
#include "support/outrasessao.h"

#include <gtest/gtest.h>
#include <QString>
#include <QStringList>
#include <memory>
#include <utility>
#include <vector>

using testdb::OutraSessao;
using namespace Qt::StringLiterals;

namespace {

// Three balance rows of one branch and sub-stock 0 in key order: a < x < b. The third session
// holds x when a statement must be caught between a and b.
struct Itens {
    QString codmat;   // the product, as stored
    int corA, tamA, corX, tamX, corB, tamB;
};

// What one station sends, each statement in turn, in one transaction.
using Passos = QStringList;

enum class Fluxo {
    // both stations send one statement each: the first waits for the third session's row x,
    // the second comes after it; the third session lets go
    UmaInstrucao,
    // the main station sends its first statement, the second station waits for it, the main
    // station sends its second statement and commits
    DuasInstrucoes,
};

struct Par {
    const char *nome;
    Fluxo fluxo;
    Passos primeira;   // UmaInstrucao: the station that waits for x; DuasInstrucoes: the main station
    Passos segunda;
    int antes = 0;     // DuasInstrucoes: the main station's statements sent before the second one starts
    int mulSegura = 0; // UmaInstrucao: the sub-stock of the row the third session holds (x, or a's for a purchase)
    QString segura;    // UmaInstrucao: the statement the third session holds its row by, when not a balance row
};

class OrdemDasTravas : public ::testing::Test {
protected:
    // The pairs over the items of a store (documents numbered from `n`, so a store takes the
    // table more than once).
    static std::vector<Par> Pares(const Itens &i, int n)
    {
        const QString m = i.codmat;
        auto chave = [&](int cor, int tam, int mul = 0) {
            return u"'001', '001', '%1', %2, %3, %4"_s.arg(m).arg(cor).arg(tam).arg(mul);
        };
        const QString a = chave(i.corA, i.tamA), x = chave(i.corX, i.tamX), b = chave(i.corB, i.tamB);
        auto json = [&](int cor, int tam) {
            return uR"({"codfil": "001", "filmat": "001", "codmat": "%1", "codcor": %2, "codtam": %3, "codmul": 0})"_s
                .arg(m)
                .arg(cor)
                .arg(tam);
        };
        // the posting screen: its balance rows locked (trava_saldos), then its rows in one statement
        auto lancamento = [&](const QStringList &chaves, const QStringList &linhas) {
            return Passos{u"SELECT trava_saldos(CAST('[%1]' AS jsonb))"_s.arg(chaves.join(u", "_s)),
                          u"INSERT INTO tt_lan (codfil, filmat, codmat, codcor, codtam, codmul, datmov, qtdmov, vlrmov, "
                          "tiplan) VALUES "_s + linhas.join(u", "_s)};
        };
        auto linhaLan = [](const QString &k, int q) {
            return u"(%1, localtimestamp(0), %2, %3, 3)"_s.arg(k).arg(q).arg(q * 10);
        };
        const QString ja = json(i.corA, i.tamA), jx = json(i.corX, i.tamX), jb = json(i.corB, i.tamB);
        auto venda = [&](int numero) {
            return u"INSERT INTO tt_ven (codfil, sequen, codser, numecf, numnot, dathor, flgest, codnat, ufloja) "
                   "VALUES ('001', lpad('%1', 10), '1', '001', '%1', localtimestamp(0), 'A', 5102, 'T')"_s.arg(numero);
        };
        // a sale line (lanest 'S' moves stock; 'R' reserves what is pending delivery)
        auto linhaVen = [&](int numero, int item, int cor, int tam, const QString &lanest) {
            return u"('001', lpad('%1', 10), %2, '001', '%3', %4, %5, 1, 30, '%6', %7, localtimestamp(0), 0, 'N')"_s
                .arg(numero)
                .arg(item)
                .arg(m)
                .arg(cor)
                .arg(tam)
                .arg(lanest, lanest == u"R"_s ? u"1"_s : u"NULL"_s);
        };
        const QString linhas = u"INSERT INTO tt_ive (codfil, sequen, numite, filmat, codmat, codcor, codtam, qtdmov, vlrmov, "
                               "lanest, qtdpen, ven_dathor, codmul, sitmov) VALUES "_s;
        std::vector<Par> pares;
        // the posting waits for x holding a (the old trigger order: then b); the till's sale of b
        // and a comes in the table's order, b then a
        pares.push_back({"lançamento contra venda de duas linhas", Fluxo::UmaInstrucao,
                         lancamento({ja, jx, jb}, {linhaLan(a, 2), linhaLan(x, 2), linhaLan(b, 2)}),
                         {venda(n + 1), linhas + linhaVen(n + 1, 1, i.corA, i.tamA, u"S"_s) + u", "_s
                                            + linhaVen(n + 1, 2, i.corB, i.tamB, u"S"_s)}});
        // the inventory apply (its differences posted in one statement from its items) against a
        // posting
        pares.push_back({"aplicação de inventário contra lançamento", Fluxo::UmaInstrucao,
                         lancamento({ja, jx, jb}, {linhaLan(a, 1), linhaLan(x, 1), linhaLan(b, 1)}),
                         {u"INSERT INTO tt_inv (codfil, sequen, flgest, codmul) VALUES ('001', lpad('%1', 10), 'A', 0)"_s.arg(n + 2),
                          u"INSERT INTO tt_iin (codfil, sequen, numite, filmat, codmat, codcor, codtam, qtdest, conpri) "
                          "VALUES ('001', lpad('%1', 10), 1, '001', '%2', %3, %4, 0, 3), "
                          "       ('001', lpad('%1', 10), 2, '001', '%2', %5, %6, 0, 4)"_s.arg(n + 2)
                              .arg(m)
                              .arg(i.corA)
                              .arg(i.tamA)
                              .arg(i.corB)
                              .arg(i.tamB),
                          u"INSERT INTO tt_lan (codfil, filmat, codmat, codcor, codtam, datmov, qtdmov, vlrmov, tipmov, sitmov, "
                          "docume, tiplan, codmul) "
                          "SELECT iin.codfil, iin.filmat, iin.codmat, iin.codcor, iin.codtam, localtimestamp(0), "
                          "       iin.conpri - iin.qtdest, 0, 'A', 'N', trim(iin.codfil) || '/' || trim(iin.sequen), 1, "
                          "       COALESCE(inv.codmul, 0) "
                          "  FROM tt_iin iin JOIN tt_inv inv ON inv.codfil = iin.codfil AND inv.sequen = iin.sequen "
                          " WHERE iin.codfil = '001' AND iin.sequen = lpad('%1', 10)"_s.arg(n + 2)}});
        // a purchase of a and b locks every sub-stock of their items in key order (a's sub-stock 1
        // held by the third session); the sale of b and a in the table's order
        pares.push_back({"compra contra venda", Fluxo::UmaInstrucao,
                         {u"INSERT INTO tt_com (codfil, sequen, codser, numnot, datope) "
                          "VALUES ('001', lpad('%1', 10), '1', '%1', localtimestamp(0))"_s.arg(n + 3),
                          u"INSERT INTO tt_ico (codfil, sequen, numite, filmat, codmat, codcor, codtam, codmul, qtdmov, "
                          "vlrmov, cusrep, cusfre, sitmov) VALUES "
                          "('001', lpad('%1', 10), 1, '001', '%2', %3, %4, 0, 5, 35, 7.5, 0.4, 'N'), "
                          "('001', lpad('%1', 10), 2, '001', '%2', %5, %6, 0, 5, 35, 7.5, 0.4, 'N')"_s.arg(n + 3)
                              .arg(m)
                              .arg(i.corA)
                              .arg(i.tamA)
                              .arg(i.corB)
                              .arg(i.tamB)},
                         {venda(n + 4), linhas + linhaVen(n + 4, 1, i.corA, i.tamA, u"S"_s) + u", "_s
                                            + linhaVen(n + 4, 2, i.corB, i.tamB, u"S"_s)},
                         0, 1});
        // a till's sale reserving a and selling x and b (its rows taken in key order, with the
        // reservation) against a sale of b and a
        pares.push_back({"venda contra venda", Fluxo::UmaInstrucao,
                         {venda(n + 5), linhas + linhaVen(n + 5, 1, i.corA, i.tamA, u"R"_s) + u", "_s
                                            + linhaVen(n + 5, 2, i.corX, i.tamX, u"S"_s) + u", "_s
                                            + linhaVen(n + 5, 3, i.corB, i.tamB, u"S"_s)},
                         {venda(n + 6), linhas + linhaVen(n + 6, 1, i.corA, i.tamA, u"S"_s) + u", "_s
                                            + linhaVen(n + 6, 2, i.corB, i.tamB, u"S"_s)}});
        // another program writes a sale one line at a time: b, then a, while a posting of a and b
        // waits for b
        pares.push_back({"venda linha a linha contra lançamento", Fluxo::DuasInstrucoes,
                         {venda(n + 7), linhas + linhaVen(n + 7, 1, i.corB, i.tamB, u"S"_s),
                          linhas + linhaVen(n + 7, 2, i.corA, i.tamA, u"S"_s)},
                         lancamento({ja, jb}, {linhaLan(a, -1), linhaLan(b, -1)}), 2});
        // a DAV reserving b and invoiced for a into its sale: the DAV given up, then its sale
        // cancelled, in one transaction, while a posting of a and b waits for b
        pares.push_back({"DAV e sua venda contra lançamento", Fluxo::DuasInstrucoes,
                         {u"UPDATE tt_orc SET flgest = 'C' WHERE codfil = '001' AND tipped = 'O' AND numped = lpad('%1', 8)"_s
                              .arg(n + 8),
                          u"UPDATE tt_ven SET flgest = 'C' WHERE codfil = '001' AND sequen = lpad('%1', 10)"_s.arg(n + 8)},
                         lancamento({ja, jb}, {linhaLan(a, 1), linhaLan(b, 1)}), 1});
        // an invoice moved to the day before (its header, then every line of it) while a station
        // changes one of its lines (the line, then its balance rows): a third station holds the
        // invoice (a line of its own being added) until both are under way
        const QString nota = u"codfil = '001' AND sequen = lpad('%1', 10)"_s.arg(n + 9);
        const QString muda = u"UPDATE tt_com SET datope = date_trunc('day', localtimestamp(0)) - interval '14 hours' WHERE "_s + nota;
        const QString seguraNota = u"SELECT 1 FROM tt_com WHERE "_s + nota + u" FOR NO KEY UPDATE"_s;
        pares.push_back({"data de entrada da nota contra mudança de uma linha", Fluxo::UmaInstrucao, {muda},
                         {u"UPDATE tt_ico SET qtdmov = qtdmov + 2, vlrmov = vlrmov + 14 WHERE "_s + nota + u" AND numite = 1"_s},
                         0, 0, seguraNota});
        // alike, a line added to it: the new line waits for the invoice and counts at its new date
        pares.push_back({"data de entrada da nota contra linha nova", Fluxo::UmaInstrucao,
                         {u"UPDATE tt_com SET datope = datope - interval '1 day' WHERE "_s + nota},
                         {u"INSERT INTO tt_ico (codfil, sequen, numite, filmat, codmat, codcor, codtam, codmul, qtdmov, vlrmov, "
                          "cusrep, cusfre, sitmov) VALUES ('001', lpad('%1', 10), 2, '001', '%2', %3, %4, 0, 3, 21, 7.5, 0.4, 'N')"_s
                              .arg(n + 9)
                              .arg(m)
                              .arg(i.corB)
                              .arg(i.tamB)},
                         0, 0, seguraNota});
        return pares;
    }

    // The documents a pair changes that must be there before (the DAV and its sale).
    static QString Documentos(const Itens &i, int n)
    {
        return u"INSERT INTO tt_ven (codfil, sequen, codser, numecf, numnot, dathor, flgest, codnat, ufloja) "
               "VALUES ('001', lpad('%1', 10), '1', '001', '%1', localtimestamp(0), 'A', 5102, 'T');"
               "INSERT INTO tt_ive (codfil, sequen, numite, filmat, codmat, codcor, codtam, qtdmov, vlrmov, lanest, "
               "ven_dathor, codmul, sitmov) VALUES ('001', lpad('%1', 10), 1, '001', '%2', %3, %4, 1, 30, 'S', "
               "localtimestamp(0), 0, 'N');"
               "INSERT INTO tt_orc (codfil, tipped, numped, flgest, ped_em) "
               "VALUES ('001', 'O', lpad('%1', 8), 'A', localtimestamp(0));"
               "INSERT INTO tt_ior (codfil, tipped, numped, numite, filmat, codmat, codcor, codtam, qtdite, flgest, "
               "filive, seqive, numive) VALUES "
               "('001', 'O', lpad('%1', 8), 1, '001', '%2', %5, %6, 2, 'R', NULL, NULL, NULL), "
               "('001', 'O', lpad('%1', 8), 2, '001', '%2', %3, %4, 1, 'R', '001', lpad('%1', 10), 1);"
               // an entered invoice with a line of a
               "INSERT INTO tt_com (codfil, sequen, codser, numnot, datope) "
               "VALUES ('001', lpad('%7', 10), '1', '%7', date_trunc('day', localtimestamp(0)) + interval '8 hours');"
               "INSERT INTO tt_ico (codfil, sequen, numite, filmat, codmat, codcor, codtam, codmul, qtdmov, vlrmov, cusrep, "
               "cusfre, sitmov) VALUES ('001', lpad('%7', 10), 1, '001', '%2', %3, %4, 0, 4, 28, 7.5, 0.4, 'N')"_s.arg(n + 8)
            .arg(i.codmat)
            .arg(i.corA)
            .arg(i.tamA)
            .arg(i.corB)
            .arg(i.tamB)
            .arg(n + 9);
    }

    // Runs every pair on the store of `suite`: the first balance row rewritten so that it stands
    // after the others in the table, the third session (this test's main connection) holding x
    // where a statement must be caught half-way.
    static void Percorre(DatabaseSuite &suite, const Itens &i, int n)
    {
        Connection &g = suite.Geral();
        auto onde = [&](int cor, int tam, const QString &t = u"tt_sal"_s) {
            return u"%1.codfil = '001' AND %1.filmat = '001' AND %1.codmat = '%2' AND %1.codcor = %3 AND %1.codtam = %4 "
                   "AND %1.codmul = 0"_s.arg(t, i.codmat)
                .arg(cor)
                .arg(tam);
        };
        dbtest::Executa(g, u"INSERT INTO td_nat (codtab, nature, natden, natfor) VALUES (5102, 'VENDA', '5102', '6102') "
                           "ON CONFLICT DO NOTHING"_s);
        g.ExecuteDirect(Documentos(i, n));
        for (const Par &par : Pares(i, n)) {
            SCOPED_TRACE(par.nome);
            // the balance rows rewritten in the opposite of key order
            g.ExecuteDirect(u"CREATE INDEX ix_sal_inverso ON tt_sal (codfil DESC, filmat DESC, codmat DESC, codcor DESC, "
                            "codtam DESC, codmul DESC); CLUSTER tt_sal USING ix_sal_inverso; DROP INDEX ix_sal_inverso"_s);
            const QString depois = u"(SELECT a.ctid > b.ctid FROM tt_sal a, tt_sal b WHERE %1 AND %2)"_s.arg(
                onde(i.corA, i.tamA, u"a"_s), onde(i.corB, i.tamB, u"b"_s));
            ASSERT_EQ(dbtest::Texto(g, depois), u"true"_s) << "the first balance row does not stand after the last";
            auto estacao = [](const Passos &passos) {
                return [passos](Connection &c) {
                    c.StartTransaction();
                    for (const QString &p : passos)
                        c.ExecuteDirect(p);
                    c.Commit();
                    return u"ok"_s;
                };
            };
            if (par.fluxo == Fluxo::UmaInstrucao) {
                g.StartTransaction();
                const QString segura = par.mulSegura == 0 ? onde(i.corX, i.tamX)
                                                          : onde(i.corA, i.tamA).replace(u"codmul = 0"_s,
                                                                                         u"codmul = %1"_s.arg(par.mulSegura));
                dbtest::Executa(g, par.segura.isEmpty() ? u"SELECT 1 FROM tt_sal WHERE "_s + segura + u" FOR UPDATE"_s
                                                        : par.segura);
                OutraSessao primeira(suite.Name(), estacao(par.primeira));
                EXPECT_TRUE(primeira.EsperaUmBloqueio(suite.Db())) << "the first station did not wait for x";
                OutraSessao segunda(suite.Name(), estacao(par.segunda));
                segunda.EsperaUmBloqueio(suite.Db());   // it waits for the first, or is done
                g.Commit();
                EXPECT_EQ(primeira.Resultado(), u"ok"_s);
                EXPECT_EQ(segunda.Resultado(), u"ok"_s);
            } else {
                g.StartTransaction();
                for (qsizetype k = 0; k < par.antes; ++k)
                    g.ExecuteDirect(par.primeira.at(k));
                OutraSessao segunda(suite.Name(), estacao(par.segunda));
                EXPECT_TRUE(segunda.EsperaUmBloqueio(suite.Db())) << "the second station did not wait for the first";
                QString erro;
                try {
                    for (qsizetype k = par.antes; k < par.primeira.size(); ++k)
                        g.ExecuteDirect(par.primeira.at(k));
                    g.Commit();
                } catch (const EDatabaseError &e) {
                    erro = e.SqlState() + u" "_s + e.Message();
                    g.Rollback();
                }
                EXPECT_EQ(erro, QString());
                EXPECT_EQ(segunda.Resultado(), u"ok"_s);
            }
            const QString d = dbtest::DiferencaDaReconstrucao(g);
            EXPECT_TRUE(d.isEmpty()) << d.toStdString();
        }
    }
};

// The small store of the stock guard: the T-shirt's black M, black G and white M.
TEST_F(OrdemDasTravas, OnTheSmallStoreTwoStationsTakeTurnsInsteadOfCrossing)
{
    DatabaseSuite suite(u"ordem_travas_pequena"_s);
    suite.Exec(QString::fromUtf8(dbtest::kLojaFixture));
    Percorre(suite, {u"  174"_s, 1, 11, 1, 12, 2, 11}, 7100);
}

// The demo store, as installed: the T-shirts' colour 1 sizes 11 and 12 and colour 2 size 11.
TEST_F(OrdemDasTravas, OnTheDemoStoreTwoStationsTakeTurnsInsteadOfCrossing)
{
    DatabaseSuite suite(u"ordem_travas_demo"_s);
    QString saida;
    ASSERT_EQ(dbtest::AplicaInstalador(suite.Name(), true, &saida), 0) << saida.toStdString();
    Percorre(suite, {u"    1"_s, 1, 11, 1, 12, 2, 11}, 7100);
}

// A posting of two balance rows, x then y, on the small store while two tills sell them by turns,
// each sale a transaction of its own begun once the posting is seen waiting; the till holding the
// row the posting waits for commits once the other's sale holds its row (or waits for the
// posting). The posting keeps each row it waited for
// while it waits for the next, so it commits within a few turns (one that let go of the row it
// had waited for whenever the next one was held never did). A till whose sale comes back in a
// second statement for the row the posting took while waiting for the till's own (another program
// writing a sale one line at a time) gets through as well: the posting lets go of it.
TEST_F(OrdemDasTravas, APostingThatTwoTillsSellByTurnsGetsThroughWithinAFewTurns)
{
    DatabaseSuite suite(u"ordem_travas_vez"_s);
    suite.Exec(QString::fromUtf8(dbtest::kLojaFixture));
    suite.Exec(u"INSERT INTO td_nat (codtab, nature, natden, natfor) VALUES (5102, 'VENDA', '5102', '6102')"_s);
    struct Linha {
        int cor, tam;
    };
    const Linha x{1, 11}, y{1, 12};
    const auto json = [](const Linha &l) {
        return uR"({"codfil": "001", "filmat": "001", "codmat": "  174", "codcor": %1, "codtam": %2, "codmul": 0})"_s
            .arg(l.cor)
            .arg(l.tam);
    };
    const auto linhaVenda = [](int numero, int item, const Linha &l) {
        return u"INSERT INTO tt_ive (codfil, sequen, numite, filmat, codmat, codcor, codtam, qtdmov, vlrmov, lanest, "
               "ven_dathor, codmul, sitmov) VALUES ('001', lpad('%1', 10), %2, '001', '  174', %3, %4, 1, 30, 'S', "
               "localtimestamp(0), 0, 'N')"_s.arg(numero)
            .arg(item)
            .arg(l.cor)
            .arg(l.tam);
    };
    const auto venda = [&](int numero, const Linha &l) -> QString {
        return u"INSERT INTO tt_ven (codfil, sequen, codser, numecf, numnot, dathor, flgest, codnat, ufloja) "
               "VALUES ('001', lpad('%1', 10), '1', '001', '%1', localtimestamp(0), 'A', 5102, 'T');"_s.arg(numero)
            + linhaVenda(numero, 1, l);
    };
    // a till: its sale written in a transaction left open, then committed
    const auto vende = [](testdb::EstacaoFixa &caixa, const QString &sql) {
        caixa.Comeca([sql](Connection &c) {
            if (!c.InTransaction())
                c.StartTransaction();
            c.ExecuteDirect(sql);
            return u"ok"_s;
        });
    };
    const auto confirma = [](testdb::EstacaoFixa &caixa) {
        caixa.Comeca([](Connection &c) {
            c.Commit();
            return u"ok"_s;
        });
        return caixa.Resultado();
    };
    const auto lancamento = [&](Connection &c) {
        c.StartTransaction();
        c.ExecuteDirect(u"SELECT trava_saldos(CAST('[%1, %2]' AS jsonb))"_s.arg(json(x), json(y)));
        c.ExecuteDirect(u"INSERT INTO tt_lan (codfil, filmat, codmat, codcor, codtam, codmul, datmov, qtdmov, vlrmov, tiplan) "
                        "VALUES ('001', '001', '  174', %1, %2, 0, localtimestamp(0), 5, 50, 3), "
                        "       ('001', '001', '  174', %3, %4, 0, localtimestamp(0), 5, 50, 3)"_s.arg(x.cor)
                            .arg(x.tam)
                            .arg(y.cor)
                            .arg(y.tam));
        c.Commit();
        return u"ok"_s;
    };
    int numero = 7300;

    {
        SCOPED_TRACE("caixas que se alternam");
        testdb::EstacaoFixa caixaX(suite.Name()), caixaY(suite.Name());
        vende(caixaX, venda(++numero, x));
        ASSERT_EQ(caixaX.Resultado(), u"ok"_s);
        OutraSessao posta(suite.Name(), lancamento);
        ASSERT_TRUE(posta.EsperaUmBloqueio(suite.Db())) << "the posting did not wait for the till";
        testdb::EstacaoFixa *segura = &caixaX, *outra = &caixaY;
        bool outraVendeX = false;
        int voltas = 0;
        bool passou = false;
        while (voltas < 12) {
            ++voltas;
            // the other till's sale has its row, or waits for the posting, before the first commits
            vende(*outra, venda(++numero, outraVendeX ? x : y));
            outra->EsperaUmBloqueio(suite.Db());
            EXPECT_EQ(confirma(*segura), u"ok"_s);
            if (!posta.EsperaUmBloqueio(suite.Db())) {
                passou = true;
                break;
            }
            // the posting waits for the till that has just sold
            EXPECT_EQ(outra->Resultado(), u"ok"_s);
            std::swap(segura, outra);
            outraVendeX = !outraVendeX;
        }
        if (passou) {
            EXPECT_EQ(outra->Resultado(), u"ok"_s);   // its sale waited for the posting, or had its row
            EXPECT_EQ(confirma(*outra), u"ok"_s);
        } else {
            EXPECT_EQ(confirma(*segura), u"ok"_s);   // the tills stop: the posting is let through
        }
        EXPECT_EQ(posta.Resultado(), u"ok"_s);
        EXPECT_TRUE(passou) << "the posting was still waiting after " << voltas << " turns";
        EXPECT_LE(voltas, 4);
    }
    {
        SCOPED_TRACE("caixa que volta à linha do lançamento");
        testdb::EstacaoFixa caixaX(suite.Name()), caixaY(suite.Name());
        vende(caixaX, venda(++numero, x));
        ASSERT_EQ(caixaX.Resultado(), u"ok"_s);
        OutraSessao posta(suite.Name(), lancamento);
        ASSERT_TRUE(posta.EsperaUmBloqueio(suite.Db())) << "the posting did not wait for the till";
        const int vendaY = ++numero;
        vende(caixaY, venda(vendaY, y));
        ASSERT_EQ(caixaY.Resultado(), u"ok"_s);
        EXPECT_EQ(confirma(caixaX), u"ok"_s);
        ASSERT_TRUE(posta.EsperaUmBloqueio(suite.Db())) << "the posting did not wait for the second till";
        // the second till's sale gets a line of x, in a statement of its own
        vende(caixaY, linhaVenda(vendaY, 2, x));
        EXPECT_EQ(caixaY.Resultado(), u"ok"_s);
        EXPECT_EQ(confirma(caixaY), u"ok"_s);
        EXPECT_EQ(posta.Resultado(), u"ok"_s);
    }
    EXPECT_EQ(dbtest::Texto(suite.Geral(), u"(SELECT count(*) FROM tt_lan WHERE codmat = '  174')"_s), u"4"_s);
    const QString d = dbtest::DiferencaDaReconstrucao(suite.Geral());
    EXPECT_TRUE(d.isEmpty()) << d.toStdString();
}

// Eight stations, each a session of its own, run a seeded mix of postings, till sales of their
// own and lines added to shared sales, shared sales cancelled, reopened and moved, DAV items
// reserving, raised and given up, purchase lines and invoices moved in time, on the seven items of
// the small store: every transaction commits (none refused as a deadlock) and the balances are
// what the rebuild gives.
TEST_F(OrdemDasTravas, EightStationsMixingTheirWritesOnTheSmallStoreLeaveWhatTheRebuildGives)
{
    DatabaseSuite suite(u"ordem_travas_estacoes"_s);
    suite.Exec(QString::fromUtf8(dbtest::kLojaFixture));
    suite.Exec(u"INSERT INTO td_nat (codtab, nature, natden, natfor) VALUES (1, 'VENDA DE MERCADORIA', '5102', '6102')"_s);
    const std::vector<testdb::ItemEstacao> itens = {{u"001"_s, u"  174"_s, 1, 11}, {u"001"_s, u"  174"_s, 1, 12},
                                                    {u"001"_s, u"  174"_s, 2, 11}, {u"001"_s, u"  174"_s, 2, 12},
                                                    {u"001"_s, u"  175"_s, 100, 100}, {u"001"_s, u"  177"_s, 100, 31},
                                                    {u"001"_s, u"  177"_s, 100, 32}};
    const QString base = u"710000"_s;
    testdb::MisturaEstacoes preparo(7u, 0, base, itens);
    suite.Exec(preparo.DocumentosPartilhados());
    const testdb::ResultadoEstacoes r = testdb::RodaEstacoes(suite.Name(), 8, 40, 11u, base, itens);
    QString erros;
    for (auto it = r.erros.cbegin(); it != r.erros.cend(); ++it)
        erros += u"%1x %2\n"_s.arg(it.value()).arg(it.key());
    EXPECT_EQ(r.deadlocks, 0) << erros.toStdString();
    EXPECT_EQ(r.recusas, 0) << erros.toStdString();
    EXPECT_EQ(r.confirmadas, 8 * 40);
    const QString d = dbtest::DiferencaDaReconstrucao(suite.Geral());
    EXPECT_TRUE(d.isEmpty()) << d.toStdString();
}

} // namespace
