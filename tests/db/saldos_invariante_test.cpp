// The guard of the stock tables: whatever mix of documents the stations write, the balances
// (tt_sal), the daily summaries (tr_mov) and the batch balances (tt_slt, tt_lot.qtdest) the
// documents' triggers leave are exactly what the full rebuild (ATUALIZAMOV, recalcula_saldo_lote)
// gives from the documents. A random mix with a fixed seed: postings of several rows in one
// statement, transfers, purchases with and without an entry date, sales, returns and reserving
// lines, DAVs, cancellations, documents moved in time (back-dated days shift every later day),
// edits and deletes, sales turned into exchanges or returns by a line added, turned around or
// cancelled, or by their nature, DAV items invoiced into sale lines; the same mix from two
// stations writing the same documents at once; and two stations changing one document, or
// naming the same batches or balances, at once: the second waits for the first (a lock seen in
// pg_locks, never a deadlock) and counts what the first committed.
#include "dbtest.h"
#include "logistics/ljualtent.h"
#include "platform/data/unitofwork.h"
#include "support/answerer_script.h"
#include "support/outrasessao.h"

#include <gtest/gtest.h>
#include <QSet>
#include <QString>
#include <QStringList>
#include <memory>
#include <random>
#include <utility>
#include <vector>

using testdb::OutraSessao;
using namespace Qt::StringLiterals;

namespace {

// Natures: 1 a sale, 2 a sale return (an entry document), 3 a shipment whose code inside the
// state is an entry one and outside it an exit (the sale's ufloja chooses); a batch of the socks.
const char *const kExtra = R"SQL(
INSERT INTO td_nat (codtab, nature, natden, natfor) VALUES
  (1, 'VENDA DE MERCADORIA', '5102', '6102'), (2, 'DEVOLUÇÃO DE VENDA', '1202', '2202'),
  (3, 'REMESSA', '1949', '5949');
INSERT INTO tt_lot (codfil, sequen, filmat, codmat, codcor, codtam, numlot) VALUES
  ('001', '      9101', '001', '  177', 100, 31, 'L-G1'), ('001', '      9102', '001', '  177', 100, 32, 'L-G2');
)SQL";

struct Item {
    const char *codmat;
    int cor;
    int tam;
};

// The T-shirts, the cap, the socks by the unit and by the box of 12 (kept under the unit).
const Item kItens[] = {{"  174", 1, 11}, {"  174", 1, 12}, {"  174", 2, 11}, {"  175", 100, 100},
                       {"  177", 100, 31}, {"  177", 100, 32}};

class SaldosInvariante : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        suite_ = std::make_unique<DatabaseSuite>(u"saldos_invariante"_s);
        suite_->Exec(QString::fromUtf8(dbtest::kLojaFixture));
        suite_->Exec(QString::fromUtf8(kExtra));
    }
    static void TearDownTestSuite() { suite_.reset(); }
    // a case that failed half-way leaves no transaction open for the next one
    void TearDown() override
    {
        if (G().InTransaction())
            G().Rollback();
    }
    static Connection &G() { return suite_->Geral(); }

    // What the triggers left and not the rebuild ("-"), and what the rebuild gives and they did
    // not ("+"), sorted; empty when they agree.
    static QString DiferencaDaReconstrucao() { return dbtest::DiferencaDaReconstrucao(G()); }

    static inline std::unique_ptr<DatabaseSuite> suite_;
};

// Builds the statements of the random mix.
class Mistura {
public:
    // New documents are numbered from `primeiro` on; a line added to a sale already written takes
    // the sale's last number plus `passoLinha` (two stations adding lines to one sale at once
    // take different numbers).
    explicit Mistura(unsigned semente, int primeiro = 9000, int passoLinha = 1)
        : gerador_(semente), compras_(primeiro), vendas_(primeiro), davs_(primeiro), passoLinha_(passoLinha)
    {
    }

    int Ate(int n) { return std::uniform_int_distribution<int>(0, n - 1)(gerador_); }
    const Item &UmItem() { return kItens[Ate(6)]; }
    // A moment in the first ten days of March, in random order: most documents are back-dated.
    QString Momento() { return u"'2026-03-%1 %2:%3'"_s.arg(1 + Ate(10), 2, 10, QLatin1Char('0')).arg(8 + Ate(10)).arg(Ate(6) * 10, 2, 10, QLatin1Char('0')); }
    QString Filial() { return Ate(4) == 0 ? u"'002'"_s : u"'001'"_s; }
    QString Quantidade(int max) { return QString::number(1 + Ate(max)); }

    // A posting of one to four rows in one statement: entries and exits, a transfer's two rows,
    // socks of a batch.
    QString Lancamento()
    {
        QStringList v;
        const int n = 1 + Ate(4);
        for (int i = 0; i < n; ++i) {
            const Item &it = UmItem();
            const QString quando = Momento();
            const QString qtd = (Ate(3) == 0 ? u"-"_s : QString()) + Quantidade(9);
            QString lote = u"NULL, NULL"_s;
            if (QString::fromLatin1(it.codmat) == u"  177"_s && Ate(2) == 0)
                lote = Ate(2) == 0 ? u"'001', '      9101'"_s : u"'001', '      9102'"_s;
            const QString mul = Ate(5) == 0 ? u"1"_s : u"0"_s;
            if (Ate(5) == 0) {   // a transfer: out of 001, into 002
                const QString tq = Quantidade(5);
                v << u"('001', '001', '%1', %2, %3, %4, %5, -%6, -%6 * 10, 2, %7)"_s.arg(
                    QString::fromLatin1(it.codmat)).arg(it.cor).arg(it.tam).arg(mul, quando, tq, lote);
                v << u"('002', '001', '%1', %2, %3, %4, %5, %6, %6 * 10, 2, NULL, NULL)"_s.arg(
                    QString::fromLatin1(it.codmat)).arg(it.cor).arg(it.tam).arg(mul, quando, tq);
                continue;
            }
            v << u"(%1, '001', '%2', %3, %4, %5, %6, %7, %7 * 10, 3, %8)"_s.arg(Filial(), QString::fromLatin1(it.codmat))
                     .arg(it.cor).arg(it.tam).arg(mul, quando, qtd, lote);
        }
        return u"INSERT INTO tt_lan (codfil, filmat, codmat, codcor, codtam, codmul, datmov, qtdmov, vlrmov, tiplan, "
               "fillot, seqlot) VALUES "_s + v.join(u", "_s);
    }

    QString Compra()
    {
        ++compras_;
        const QString seq = u"lpad('%1', 10)"_s.arg(compras_);
        const QString datas = Ate(4) == 0 ? u"NULL, "_s + Momento() : Momento() + u", NULL"_s;
        QString s = u"INSERT INTO tt_com (codfil, sequen, codser, numnot, datope, datcmp) VALUES (%1, %2, '1', '%3', %4);"_s
                        .arg(Filial(), seq).arg(compras_).arg(datas);
        QStringList v;
        const int n = 1 + Ate(3);
        for (int i = 1; i <= n; ++i) {
            const Item &it = UmItem();
            const QString sit = Ate(6) == 0 ? u"'T'"_s : u"'N'"_s;
            const QString fre = Ate(2) == 0 ? u"CAST(NULL AS numeric)"_s : u"0.%1"_s.arg(1 + Ate(9));
            const QString mul = Ate(5) == 0 ? u"1"_s : u"0"_s;
            v << u"(%1, '001', '%2', %3, %4, %5, %5 * 7, 1.%6, %7, %8, %9)"_s.arg(i).arg(QString::fromLatin1(it.codmat))
                     .arg(it.cor).arg(it.tam).arg(Quantidade(20)).arg(Ate(99)).arg(fre, sit, mul);
        }
        s += u"INSERT INTO tt_ico (codfil, sequen, numite, filmat, codmat, codcor, codtam, qtdmov, vlrmov, cusrep, "
             "cusfre, sitmov, codmul) SELECT com.codfil, com.sequen, v.* FROM tt_com com, (VALUES "_s
             + v.join(u", "_s) + u") AS v WHERE com.sequen = "_s + seq;
        return s;
    }

    // A sale of one to three lines: sales, returns (negative lines), reserving lines, lines
    // posted ('S', 'C') or not ('A'), of another branch's stock or of a branch or sub-stock the
    // database does not hold, of the show-room stock, the socks by the box.
    QString Venda()
    {
        ++vendas_;
        const QString seq = u"lpad('%1', 10)"_s.arg(vendas_);
        const QString quando = Momento();
        const int nat = Ate(5) == 0 ? 2 : (Ate(6) == 0 ? 3 : 1);
        QString s = u"INSERT INTO tt_ven (codfil, sequen, codser, numecf, numnot, dathor, flgest, codnat, ufloja) "
                    "VALUES ('001', %1, '1', '001', '%2', %3, 'A', %4, %5);"_s.arg(seq).arg(vendas_).arg(
                        quando, QString::number(nat), Ate(2) == 0 ? u"'T'"_s : u"'F'"_s);
        QStringList v;
        const int n = 1 + Ate(3);
        for (int i = 1; i <= n; ++i)
            v << Linha(i, quando);
        s += u"INSERT INTO tt_ive (codfil, sequen, numite, filmat, codmat, codcor, codtam, qtdmov, vlrmov, lanest, "
             "qtdpen, qtdfut, ven_dathor, filres, codmul, sitmov) SELECT '001', "_s + seq
             + u", v.n, '001', v.m, v.c, v.t, v.q, v.vl, v.l, v.p::numeric, v.f::numeric, v.d::timestamp, v.r, v.u, 'N' "
               "FROM (VALUES "_s
             + v.join(u", "_s) + u") AS v(n, m, c, t, q, vl, l, p, f, d, r, u)"_s;
        return s;
    }

    // One sale line's values, numbered i, of a sale made at quando.
    QString Linha(int i, const QString &quando)
    {
        const Item &it = UmItem();
        const bool reserva = Ate(4) == 0;
        const QString qtd = (Ate(6) == 0 ? u"-"_s : QString()) + Quantidade(4);
        const QString lanest = reserva ? u"'R'"_s : Ate(8) == 0 ? u"'C'"_s : Ate(10) == 0 ? u"'A'"_s : u"'S'"_s;
        const QString filres = Ate(5) == 0 ? u"'002'"_s : Ate(12) == 0 ? u"'009'"_s : u"NULL"_s;
        const QString codmul = Ate(6) == 0 ? u"1"_s : Ate(15) == 0 ? u"7"_s : u"0"_s;
        return u"(%1, '%2', %3, %4, %5, %6, %7, %8, %9, %10, %11, %12)"_s.arg(i).arg(QString::fromLatin1(it.codmat))
            .arg(it.cor).arg(it.tam)
            .arg(qtd, qtd + u" * 30"_s, lanest, reserva ? u"4"_s : u"NULL"_s, reserva ? u"1"_s : u"NULL"_s,
                 Ate(4) == 0 ? u"NULL"_s : quando, filres, codmul);
    }

    // A line added to a sale already written (its sign at random: a sale may turn into an
    // exchange, a return into one).
    QString LinhaNova()
    {
        return u"INSERT INTO tt_ive (codfil, sequen, numite, filmat, codmat, codcor, codtam, qtdmov, vlrmov, lanest, "
               "qtdpen, qtdfut, ven_dathor, filres, codmul, sitmov) "
               "SELECT ven.codfil, ven.sequen, (SELECT COALESCE(max(i.numite), 0) + %1 FROM tt_ive i "
               "WHERE i.codfil = ven.codfil AND i.sequen = ven.sequen), "
               "'001', v.m, v.c, v.t, v.q, v.vl, v.l, v.p::numeric, v.f::numeric, v.d::timestamp, v.r, v.u, 'N' "
               "FROM (SELECT * FROM tt_ven ORDER BY random() LIMIT 1) ven, (VALUES "_s.arg(passoLinha_)
            + Linha(0, Momento()) + u") AS v(n, m, c, t, q, vl, l, p, f, d, r, u)"_s;
    }

    QString Dav()
    {
        ++davs_;
        const QString num = u"lpad('%1', 8, '0')"_s.arg(davs_);
        const Item &it = UmItem();
        return u"INSERT INTO tt_orc (codfil, tipped, numped, flgest, ped_em) VALUES ('001', 'O', %1, 'A', %2);"
               "INSERT INTO tt_ior (codfil, tipped, numped, numite, filmat, codmat, codcor, codtam, qtdite, flgest) "
               "VALUES ('001', 'O', %1, 1, '001', '%3', %4, %5, %6, 'R')"_s.arg(num, Momento(),
                                                                                 QString::fromLatin1(it.codmat))
            .arg(it.cor).arg(it.tam).arg(Quantidade(3));
    }

    // One step of the mix: a new document, or a change of one already written (the row picked at
    // random among those there are).
    QString Passo()
    {
        switch (Ate(21)) {
        case 0: case 1: case 2: case 3:
            return Lancamento();
        case 4: case 5:
            return Compra();
        case 6: case 7: case 8:
            return Venda();
        case 9:
            return Dav();
        case 10:   // a posting row moved in time, or changed in quantity
            return Ate(2) == 0
                       ? u"UPDATE tt_lan SET datmov = %1 WHERE sequen IN (SELECT sequen FROM tt_lan ORDER BY random() LIMIT 2)"_s.arg(Momento())
                       : u"UPDATE tt_lan SET qtdmov = qtdmov * 2, vlrmov = NULL WHERE sequen % 7 = (SELECT floor(random() * 7))"_s;
        case 11:   // cancelled, or deleted
            return Ate(2) == 0
                       ? u"UPDATE tt_lan SET sitmov = 'C' WHERE sequen = (SELECT sequen FROM tt_lan ORDER BY random() LIMIT 1)"_s
                       : u"DELETE FROM tt_lan WHERE sequen IN (SELECT sequen FROM tt_lan ORDER BY random() LIMIT 2)"_s;
        case 12:   // a purchase gets its entry date (or another, or loses it), an item cancelled or
                   // deleted, freight costs given or taken off
            switch (Ate(5)) {
            case 3:
                return u"UPDATE tt_ico SET cusfre = CASE WHEN cusfre IS NULL THEN 0.45 END WHERE random() < 0.2"_s;
            case 4:
                return u"UPDATE tt_com SET datope = NULL, datcmp = %1 WHERE sequen = (SELECT sequen FROM tt_com ORDER BY random() LIMIT 1)"_s.arg(Momento());
            case 0:
                return u"UPDATE tt_com SET datope = %1 WHERE sequen = (SELECT sequen FROM tt_com ORDER BY random() LIMIT 1)"_s.arg(Momento());
            case 1:
                return u"UPDATE tt_ico SET sitmov = CASE sitmov WHEN 'T' THEN 'N' ELSE 'C' END "
                       "WHERE (codfil, sequen, numite) = (SELECT codfil, sequen, numite FROM tt_ico ORDER BY random() LIMIT 1)"_s;
            default:
                return u"DELETE FROM tt_ico WHERE (codfil, sequen, numite) = "
                       "(SELECT codfil, sequen, numite FROM tt_ico ORDER BY random() LIMIT 1)"_s;
            }
        case 13:   // a sale cancelled, moved in time, or turned into a return
            switch (Ate(3)) {
            case 0:
                return u"UPDATE tt_ven SET flgest = 'C' WHERE sequen = (SELECT sequen FROM tt_ven ORDER BY random() LIMIT 1)"_s;
            case 1:
                return u"UPDATE tt_ven SET dathor = %1 WHERE sequen = (SELECT sequen FROM tt_ven ORDER BY random() LIMIT 1)"_s.arg(Momento());
            default:
                return u"UPDATE tt_ven SET codnat = 3 - codnat WHERE sequen = (SELECT sequen FROM tt_ven ORDER BY random() LIMIT 1)"_s;
            }
        case 14:   // a sale line cancelled, changed, moved, delivered or deleted
            switch (Ate(4)) {
            case 0:
                return u"UPDATE tt_ive SET sitmov = 'C' WHERE (sequen, numite) = (SELECT sequen, numite FROM tt_ive ORDER BY random() LIMIT 1)"_s;
            case 1:
                return u"UPDATE tt_ive SET qtdmov = qtdmov + 1, ven_dathor = %1 "
                       "WHERE (sequen, numite) = (SELECT sequen, numite FROM tt_ive ORDER BY random() LIMIT 1)"_s.arg(Momento());
            case 2:
                return u"UPDATE tt_ive SET lanest = 'S' WHERE lanest = 'R' AND sequen = (SELECT sequen FROM tt_ive ORDER BY random() LIMIT 1)"_s;
            default:
                return u"DELETE FROM tt_ive WHERE (sequen, numite) = (SELECT sequen, numite FROM tt_ive ORDER BY random() LIMIT 1)"_s;
            }
        case 15:   // a DAV given up, or its item
            return Ate(2) == 0
                       ? u"UPDATE tt_orc SET flgest = 'C' WHERE numped = (SELECT numped FROM tt_orc ORDER BY random() LIMIT 1)"_s
                       : u"UPDATE tt_ior SET qtdite = qtdite + 1 WHERE numped = (SELECT numped FROM tt_ior ORDER BY random() LIMIT 1)"_s;
        case 16:
            return LinhaNova();
        case 17:   // a line's quantity turned around (a sale line into a return, or back)
            return u"UPDATE tt_ive SET qtdmov = -qtdmov, vlrmov = -vlrmov "
                   "WHERE (sequen, numite) = (SELECT sequen, numite FROM tt_ive ORDER BY random() LIMIT 1)"_s;
        case 18:   // lines of several sales in one statement: to the other stock, a future quantity
                   // changed, a cancelled line taken back, a return's line cancelled
            switch (Ate(3)) {
            case 0:
                return u"UPDATE tt_ive SET codmul = 1 - COALESCE(codmul, 0), qtdfut = COALESCE(qtdfut, 0) + 1 "
                       "WHERE codmul IN (0, 1) AND random() < 0.3"_s;
            case 1:
                return u"UPDATE tt_ive SET sitmov = 'N' WHERE sitmov = 'C' AND random() < 0.5"_s;
            default:
                return u"UPDATE tt_ive SET sitmov = 'C' WHERE qtdmov < 0 AND random() < 0.3"_s;
            }
        case 19:   // a cancelled sale reopened, or its ufloja turned around
            return Ate(2) == 0
                       ? u"UPDATE tt_ven SET flgest = 'A' WHERE sequen = (SELECT sequen FROM tt_ven WHERE flgest = 'C' ORDER BY random() LIMIT 1)"_s
                       : u"UPDATE tt_ven SET ufloja = CASE ufloja WHEN 'T' THEN 'F' ELSE 'T' END "
                         "WHERE sequen = (SELECT sequen FROM tt_ven ORDER BY random() LIMIT 1)"_s;
        default:   // a DAV item invoiced into a sale line (it reserves until that line is gone)
            return u"UPDATE tt_ior SET filive = ive.codfil, seqive = ive.sequen, numive = ive.numite "
                   "FROM (SELECT codfil, sequen, numite, filmat, codmat, codcor, codtam FROM tt_ive ORDER BY random() LIMIT 1) ive "
                   "WHERE tt_ior.numped = (SELECT numped FROM tt_ior WHERE filive IS NULL ORDER BY random() LIMIT 1)"_s;
        }
    }

private:
    std::mt19937 gerador_;
    int compras_;
    int vendas_;
    int davs_;
    int passoLinha_;
};

TEST_F(SaldosInvariante, TheTriggersLeaveWhatTheFullRebuildGives)
{
    // the random picks of the statements themselves follow the same seed
    dbtest::Executa(G(), u"SELECT setseed(0.4242)"_s);
    Mistura m(20261214);
    for (int passo = 1; passo <= 960; ++passo) {
        const QString sql = m.Passo();
        G().ExecuteDirect(sql);
        if (passo % 40 == 0) {
            const QString d = DiferencaDaReconstrucao();
            ASSERT_TRUE(d.isEmpty()) << "after step " << passo << " (" << sql.toStdString() << "):\n"
                                     << d.toStdString();
        }
    }
    // the mix reached every kind of row it compares
    EXPECT_GT(dbtest::Numero(G(), u"SELECT count(*) FROM tr_mov WHERE qtdcom <> 0"_s), 0);
    EXPECT_GT(dbtest::Numero(G(), u"SELECT count(*) FROM tr_mov WHERE qtdven <> 0"_s), 0);
    EXPECT_GT(dbtest::Numero(G(), u"SELECT count(*) FROM tr_mov WHERE venfis <> 0"_s), 0);
    EXPECT_GT(dbtest::Numero(G(), u"SELECT count(*) FROM tt_sal WHERE reserv <> 0"_s), 0);
    EXPECT_GT(dbtest::Numero(G(), u"SELECT count(*) FROM tt_slt WHERE qtdest <> 0"_s), 0);
    EXPECT_GT(dbtest::Numero(G(), u"SELECT count(*) FROM tr_mov WHERE codfil = '002'"_s), 0);
    EXPECT_GT(dbtest::Numero(G(), u"SELECT count(*) FROM tr_mov WHERE codmul <> 0 AND numfre IS NOT NULL"_s), 0);
    EXPECT_GT(dbtest::Numero(G(), u"SELECT count(*) FROM tt_ven v WHERE tipovenda(v.codfil, v.sequen) = '*'"_s), 0);
    EXPECT_GT(dbtest::Numero(G(), u"SELECT count(*) FROM tt_ior WHERE filive IS NOT NULL"_s), 0);
}

// One sale's changes step by step on a balance row nothing else touches (the damaged-goods stock
// of branch 002): after each, the balance row's stock and reservation and its day's sales and
// entry documents are what the rebuild gives and what the documents say. A DAV item invoiced into
// a sale line reserves only while that line is live (the line and its sale not cancelled, the
// line there); a sale whose direction changes (a return that gets a sale line, a sale given an
// entry nature) moves every line from the sales' columns to the entry documents' or back.
TEST_F(SaldosInvariante, SaleChangesMoveTheirLinesAndTheDavItemsInvoicedIntoThem)
{
    struct Passo {
        const char *oQue;
        const char *sql;
        const char *saldo; // (qtdest, reserv)
        const char *dia;   // (qtdven, venfis) of 2026-03-20; "-": no summary that day
    };
    const Passo passos[] = {
        {"a sale of 2, a reserving line of 1 and a DAV item of 3 not invoiced",
         "INSERT INTO tt_ven (codfil, sequen, codser, numecf, numnot, dathor, flgest, codnat, ufloja) "
         "VALUES ('001', lpad('9950', 10), '1', '001', '9950', '2026-03-20 10:00', 'A', 1, 'T');"
         "INSERT INTO tt_ive (codfil, sequen, numite, filmat, codmat, codcor, codtam, qtdmov, vlrmov, lanest, "
         "qtdpen, qtdfut, ven_dathor, filres, codmul, sitmov) VALUES "
         "('001', lpad('9950', 10), 1, '001', '  174', 2, 11, 2, 60, 'S', NULL, NULL, NULL, '002', 2, 'N'), "
         "('001', lpad('9950', 10), 2, '001', '  174', 2, 11, 1, 30, 'R', 1, 0, '2026-03-20 10:00', '002', 2, 'N');"
         "INSERT INTO tt_orc (codfil, tipped, numped, flgest, ped_em) VALUES ('001', 'O', '00009950', 'A', '2026-03-19 10:00');"
         "INSERT INTO tt_ior (codfil, tipped, numped, numite, filmat, codmat, codcor, codtam, qtdite, flgest, filres, codmul) "
         "VALUES ('001', 'O', '00009950', 1, '001', '  174', 2, 11, 3, 'R', '002', 2)",
         "(-2,4)", "(2,0)"},
        {"the DAV item invoiced into the sale line: the line holds the goods",
         "UPDATE tt_ior SET filive = '001', seqive = lpad('9950', 10), numive = 1 WHERE numped = '00009950'",
         "(-2,1)", "(2,0)"},
        {"the sale cancelled: nothing moves, the DAV item reserves again",
         "UPDATE tt_ven SET flgest = 'C' WHERE sequen = lpad('9950', 10)", "(0,3)", "-"},
        {"the sale reopened", "UPDATE tt_ven SET flgest = 'A' WHERE sequen = lpad('9950', 10)", "(-2,1)", "(2,0)"},
        {"the invoiced line cancelled", "UPDATE tt_ive SET sitmov = 'C' WHERE sequen = lpad('9950', 10) AND numite = 1",
         "(0,4)", "-"},
        {"the invoiced line taken back", "UPDATE tt_ive SET sitmov = 'N' WHERE sequen = lpad('9950', 10) AND numite = 1",
         "(-2,1)", "(2,0)"},
        {"a return of 1 the same day: an entry document",
         "INSERT INTO tt_ven (codfil, sequen, codser, numecf, numnot, dathor, flgest, codnat, ufloja) "
         "VALUES ('001', lpad('9951', 10), '1', '001', '9951', '2026-03-20 11:00', 'A', 1, 'T');"
         "INSERT INTO tt_ive (codfil, sequen, numite, filmat, codmat, codcor, codtam, qtdmov, vlrmov, lanest, filres, "
         "codmul, sitmov) VALUES ('001', lpad('9951', 10), 1, '001', '  174', 2, 11, -1, -30, 'S', '002', 2, 'N')",
         "(-1,1)", "(2,-1)"},
        {"the return gets a sale line of 3: an exchange, its returned line among the sales",
         "INSERT INTO tt_ive (codfil, sequen, numite, filmat, codmat, codcor, codtam, qtdmov, vlrmov, lanest, filres, "
         "codmul, sitmov) VALUES ('001', lpad('9951', 10), 2, '001', '  174', 2, 11, 3, 90, 'S', '002', 2, 'N')",
         "(-4,1)", "(4,0)"},
        {"that sale line cancelled: a return again",
         "UPDATE tt_ive SET sitmov = 'C' WHERE sequen = lpad('9951', 10) AND numite = 2", "(-1,1)", "(2,-1)"},
        {"the sale given an entry nature: its lines come in",
         "UPDATE tt_ven SET codnat = 2 WHERE sequen = lpad('9950', 10)", "(3,1)", "(0,-3)"},
        {"a nature whose code inside the state is an entry", "UPDATE tt_ven SET codnat = 3 WHERE sequen = lpad('9950', 10)",
         "(3,1)", "(0,-3)"},
        {"... and outside it an exit", "UPDATE tt_ven SET ufloja = 'F' WHERE sequen = lpad('9950', 10)", "(-1,1)",
         "(2,-1)"},
        {"the invoiced line deleted: the DAV item reserves again",
         "DELETE FROM tt_ive WHERE sequen = lpad('9950', 10) AND numite = 1", "(1,4)", "(0,-1)"},
        {"the DAV given up", "UPDATE tt_orc SET flgest = 'C' WHERE numped = '00009950'", "(1,1)", "(0,-1)"},
        {"the DAV taken back", "UPDATE tt_orc SET flgest = 'A' WHERE numped = '00009950'", "(1,4)", "(0,-1)"},
    };
    for (const Passo &p : passos) {
        SCOPED_TRACE(p.oQue);
        G().ExecuteDirect(QString::fromUtf8(p.sql));
        EXPECT_EQ(dbtest::Texto(G(), u"(SELECT (round(qtdest)::int, round(reserv)::int)::text FROM tt_sal "
                                     "WHERE codfil = '002' AND codmul = 2 AND codmat = '  174' AND codcor = 2 AND codtam = 11)"_s),
                  QString::fromLatin1(p.saldo));
        EXPECT_EQ(dbtest::Texto(G(), u"COALESCE((SELECT (round(qtdven)::int, round(venfis)::int)::text FROM tr_mov "
                                     "WHERE codfil = '002' AND codmul = 2 AND codmat = '  174' AND codcor = 2 AND codtam = 11 "
                                     "AND datmov = '2026-03-20'), '-')"_s),
                  QString::fromLatin1(p.dia));
        const QString d = DiferencaDaReconstrucao();
        EXPECT_TRUE(d.isEmpty()) << d.toStdString();
    }
}

// Two stations post the same balances in opposite orders at once: the second waits for the
// first (no deadlock), then adds its rows to what the first committed.
TEST_F(SaldosInvariante, TwoSessionsPostingTheSameBalancesTakeTurnsAndBothCount)
{
    G().StartTransaction();
    dbtest::Executa(G(), u"INSERT INTO tt_lan (codfil, filmat, codmat, codcor, codtam, codmul, datmov, qtdmov, vlrmov, tiplan) "
                 "VALUES ('001', '001', '  174', 1, 11, 0, '2026-03-05 10:00', 5, 50, 3), "
                 "       ('001', '001', '  175', 100, 100, 0, '2026-03-02 10:00', 7, 70, 3)"_s);
    OutraSessao outra(suite_->Name(), [](Connection &c) {
        dbtest::Executa(c, u"INSERT INTO tt_lan (codfil, filmat, codmat, codcor, codtam, codmul, datmov, qtdmov, vlrmov, tiplan) "
                   "VALUES ('001', '001', '  175', 100, 100, 0, '2026-03-01 10:00', -2, -20, 3), "
                   "       ('001', '001', '  174', 1, 11, 0, '2026-03-04 10:00', -1, -10, 3)"_s);
        c.ExecuteDirect(u"INSERT INTO tt_ven (codfil, sequen, codser, numecf, numnot, dathor, flgest, codnat, ufloja) "
                   "VALUES ('001', lpad('9900', 10), '1', '001', '9900', '2026-03-03 10:00', 'A', 1, 'T');"
                   "INSERT INTO tt_ive (codfil, sequen, numite, filmat, codmat, codcor, codtam, qtdmov, vlrmov, lanest, sitmov) "
                   "VALUES ('001', lpad('9900', 10), 1, '001', '  174', 1, 11, 1, 30, 'S', 'N')"_s);
        return u"ok"_s;
    });
    EXPECT_TRUE(outra.EsperaUmBloqueio(suite_->Db())) << "the second station did not wait for the first";
    dbtest::Executa(G(), u"INSERT INTO tt_lan (codfil, filmat, codmat, codcor, codtam, codmul, datmov, qtdmov, vlrmov, tiplan) "
                 "VALUES ('001', '001', '  174', 1, 11, 0, '2026-03-01 08:00', 3, 30, 3)"_s);
    G().Commit();
    EXPECT_EQ(outra.Resultado(), u"ok"_s);
    const QString d = DiferencaDaReconstrucao();
    EXPECT_TRUE(d.isEmpty()) << d.toStdString();
}

// A posting locks its balance rows before writing (trava_saldos), in the order the stock
// triggers take them whatever order the posting lists them in, a row another station is still
// creating waited for before any later one is held: a station that holds the first row and then
// moves the second is never left waiting for the posting (a deadlock, one of them refused).
// A purchase moves the last purchase pointers and costs of every sub-stock of its item in the
// branch, so it waits for a station posting into another sub-stock of that item, and both count
// (in February: the mix buys in March).
TEST_F(SaldosInvariante, APurchaseWaitsForAPostingIntoAnotherSubStockOfItsItem)
{
    dbtest::Executa(G(), u"INSERT INTO tt_lan (codfil, filmat, codmat, codcor, codtam, codmul, datmov, qtdmov, vlrmov, tiplan) "
                 "VALUES ('001', '001', '  175', 100, 100, 1, '2026-02-06 10:00', 4, 40, 3)"_s);
    G().StartTransaction();
    dbtest::Executa(G(), u"INSERT INTO tt_lan (codfil, filmat, codmat, codcor, codtam, codmul, datmov, qtdmov, vlrmov, tiplan) "
                 "VALUES ('001', '001', '  175', 100, 100, 1, '2026-02-08 10:00', 2, 20, 3)"_s);
    OutraSessao outra(suite_->Name(), [](Connection &c) {
        c.ExecuteDirect(u"INSERT INTO tt_com (codfil, sequen, codser, numnot, datope, datcmp) "
                   "VALUES ('001', lpad('9960', 10), '1', '9960', '2026-02-07 10:00', NULL);"
                   "INSERT INTO tt_ico (codfil, sequen, numite, filmat, codmat, codcor, codtam, codmul, qtdmov, vlrmov, "
                   "cusrep, cusfre, sitmov) VALUES ('001', lpad('9960', 10), 1, '001', '  175', 100, 100, 0, 6, 42, 7.5, 0.8, 'N')"_s);
        return u"ok"_s;
    });
    EXPECT_TRUE(outra.EsperaUmBloqueio(suite_->Db())) << "the purchase did not wait for the posting";
    G().Commit();
    EXPECT_EQ(outra.Resultado(), u"ok"_s);
    EXPECT_EQ(dbtest::Texto(G(), u"(SELECT trim(seqico) || '/' || numico FROM tr_mov WHERE codfil = '001' AND codmul = 1 "
                         "AND codmat = '  175' AND codcor = 100 AND codtam = 100 AND datmov = '2026-02-08')"_s),
              u"9960/1"_s);
    const QString d = DiferencaDaReconstrucao();
    EXPECT_TRUE(d.isEmpty()) << d.toStdString();
}

TEST_F(SaldosInvariante, APostingLocksItsBalancesInTheTriggersOrder)
{
    // the second balance is there; the first one (the T-shirt's damaged-goods stock) is being
    // created by the station's open transaction
    dbtest::Executa(G(), u"INSERT INTO tt_sal (codfil, filmat, codmat, codcor, codtam, codmul) "
                 "VALUES ('001', '001', '  175', 100, 100, 0) ON CONFLICT DO NOTHING"_s);
    G().StartTransaction();
    dbtest::Executa(G(), u"INSERT INTO tt_lan (codfil, filmat, codmat, codcor, codtam, codmul, datmov, qtdmov, vlrmov, tiplan) "
                 "VALUES ('001', '001', '  174', 1, 11, 2, '2026-03-06 10:00', 4, 40, 3)"_s);
    OutraSessao posting(suite_->Name(), [](Connection &c) {
        c.StartTransaction();
        const QString n = dbtest::Valor(c, u"SELECT trava_saldos(CAST('["
                                   "{\"codfil\": \"001\", \"filmat\": \"001\", \"codmat\": \"  175\", \"codcor\": 100, \"codtam\": 100, \"codmul\": 0},"
                                   "{\"codfil\": \"001\", \"filmat\": \"001\", \"codmat\": \"  174\", \"codcor\": 1, \"codtam\": 11, \"codmul\": 2}"
                                   "]' AS jsonb))"_s).toString();
        dbtest::Executa(c, u"INSERT INTO tt_lan (codfil, filmat, codmat, codcor, codtam, codmul, datmov, qtdmov, vlrmov, tiplan) "
                   "VALUES ('001', '001', '  175', 100, 100, 0, '2026-03-06 11:00', -1, -10, 3), "
                   "       ('001', '001', '  174', 1, 11, 2, '2026-03-06 11:00', -1, -10, 3)"_s);
        c.Commit();
        return n;
    });
    EXPECT_TRUE(posting.EsperaUmBloqueio(suite_->Db())) << "the posting did not wait for the station";
    // the station moves the second balance: the posting holds nothing yet
    dbtest::Executa(G(), u"INSERT INTO tt_lan (codfil, filmat, codmat, codcor, codtam, codmul, datmov, qtdmov, vlrmov, tiplan) "
                 "VALUES ('001', '001', '  175', 100, 100, 0, '2026-03-06 10:00', 2, 20, 3)"_s);
    G().Commit();
    EXPECT_EQ(posting.Resultado(), u"2"_s);
    EXPECT_EQ(dbtest::Valor(G(), u"SELECT qtdest FROM tt_sal WHERE codfil = '001' AND codmat = '  174' AND codcor = 1 "
                         "AND codtam = 11 AND codmul = 2"_s).toDouble(), 3);
    const QString d = DiferencaDaReconstrucao();
    EXPECT_TRUE(d.isEmpty()) << d.toStdString();
}

// A balance row that is not there (removed since its grade item was written) is created by the
// first document naming it and rebuilt from every document; one station creates it while another
// posts into it at once: the second waits for the first (a lock seen in pg_locks), then adds its
// movement to the row the first committed. The cap's show-room stock in branch 002, each case
// removing the row again first.
TEST_F(SaldosInvariante, ABalanceRowNotThereIsBuiltWholeByTheFirstDocumentNamingIt)
{
    const QString chave = u"codfil = '002' AND codmul = 1 AND filmat = '001' AND codmat = '  175' AND codcor = 100 "
                          "AND codtam = 100"_s;
    const auto remove = [&] {
        dbtest::Executa(G(), u"DELETE FROM tr_mov WHERE "_s + chave);
        dbtest::Executa(G(), u"DELETE FROM tt_sal WHERE "_s + chave);
    };
    const auto lanca = [](Connection &c, const char *dia, int qtd) {
        dbtest::Executa(c, u"INSERT INTO tt_lan (codfil, filmat, codmat, codcor, codtam, codmul, datmov, qtdmov, vlrmov, tiplan) "
                           "VALUES ('002', '001', '  175', 100, 100, 1, '%1', %2, %3, 3)"_s
                               .arg(QString::fromLatin1(dia)).arg(qtd).arg(qtd * 10));
    };
    const auto saldo = [&] {
        return dbtest::Valor(G(), u"SELECT qtdest FROM tt_sal WHERE "_s + chave).toDouble();
    };

    // one station: an entry, then a sale line the day before it
    remove();
    // what the documents already there hold (the mix may have run before)
    const double antes = dbtest::Valor(G(), u"SELECT COALESCE(sum(qtdmov), 0) FROM movimentos_saldo('002', '001', '  175', "
                                             "100, 100) WHERE codmul = 1"_s).toDouble();
    lanca(G(), "2026-05-12 10:00", 5);
    EXPECT_EQ(saldo(), antes + 5);
    remove();
    G().ExecuteDirect(u"INSERT INTO tt_ven (codfil, sequen, codser, numecf, numnot, dathor, flgest, codnat, ufloja) "
                      "VALUES ('002', lpad('9970', 10), '1', '001', '9970', '2026-05-11 10:00', 'A', 1, 'T');"
                      "INSERT INTO tt_ive (codfil, sequen, numite, filmat, codmat, codcor, codtam, qtdmov, vlrmov, lanest, "
                      "codmul, sitmov) VALUES ('002', lpad('9970', 10), 1, '001', '  175', 100, 100, 2, 60, 'S', 1, 'N')"_s);
    EXPECT_EQ(saldo(), antes + 3);
    QString d = DiferencaDaReconstrucao();
    EXPECT_TRUE(d.isEmpty()) << d.toStdString();

    // two stations
    remove();
    G().StartTransaction();
    lanca(G(), "2026-05-13 10:00", 4);
    OutraSessao outra(suite_->Name(), [&lanca](Connection &c) {
        lanca(c, "2026-05-13 11:00", -1);
        return u"ok"_s;
    });
    EXPECT_TRUE(outra.EsperaUmBloqueio(suite_->Db())) << "the second station did not wait for the first";
    G().Commit();
    EXPECT_EQ(outra.Resultado(), u"ok"_s);
    EXPECT_EQ(saldo(), antes + 3 + 4 - 1);
    d = DiferencaDaReconstrucao();
    EXPECT_TRUE(d.isEmpty()) << d.toStdString();
}

// A day a posting adds points at the item's last purchase in the branch and at its last one with
// a freight cost, and the balance row takes the last one's costs: the latest by the moment the
// purchase counts, then by number and line; cancelled and in-transit lines do not count. Each
// case buys the T-shirt later than anything before it, then posts an entry the day after.
TEST_F(SaldosInvariante, ANewDayPointsAtTheLastPurchaseAndTheLastOneWithFreight)
{
    struct Compra {
        const char *sequen;
        int numite;
        const char *quando;
        const char *cusfre; // NULL: no freight cost
        char sitmov;
    };
    struct Caso {
        const char *nome;
        std::vector<Compra> compras;
        const char *entrada;
        const char *ultima;   // sequen/numite of the last purchase
        const char *comFrete; // ... and of the last one with a freight cost
        const char *custos;   // the balance row's (repcmp, frecmp)
    };
    const Caso casos[] = {
        {"the last one has a freight cost: both point at it",
         {{"      8101", 1, "2026-04-02 10:00", "0.30", 'N'}}, "2026-04-03 10:00",
         "      8101/1", "      8101/1", "(1.10,0.30)"},
        {"the last one has none: the freight at an earlier one",
         {{"      8102", 1, "2026-04-05 10:00", "0.40", 'N'}, {"      8103", 1, "2026-04-06 10:00", "NULL", 'N'}},
         "2026-04-07 10:00", "      8103/1", "      8102/1", "(1.10,)"},
        {"a later cancelled line and one in transit count for neither",
         {{"      8104", 1, "2026-04-09 10:00", "NULL", 'N'}, {"      8105", 1, "2026-04-10 10:00", "0.50", 'C'},
          {"      8106", 1, "2026-04-10 11:00", "0.60", 'T'}},
         "2026-04-11 10:00", "      8104/1", "      8102/1", "(1.10,)"},
        {"two lines of one purchase: the higher line first",
         {{"      8107", 1, "2026-04-13 10:00", "0.70", 'N'}, {"      8107", 2, "2026-04-13 10:00", "NULL", 'N'}},
         "2026-04-14 10:00", "      8107/2", "      8107/1", "(1.10,)"},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        QSet<QString> cabecalhos;
        for (const Compra &p : c.compras) {
            const QString seq = QString::fromLatin1(p.sequen);
            if (!cabecalhos.contains(seq)) {
                cabecalhos << seq;
                dbtest::Executa(G(), u"INSERT INTO tt_com (codfil, sequen, codser, numnot, datope, datcmp) "
                             "VALUES ('001', '%1', '1', '%2', '%3', '%3')"_s.arg(seq, seq.trimmed(), QString::fromLatin1(p.quando)));
            }
            dbtest::Executa(G(), u"INSERT INTO tt_ico (codfil, sequen, numite, filmat, codmat, codcor, codtam, qtdmov, vlrmov, "
                         "cusrep, cusfre, sitmov) VALUES ('001', '%1', %2, '001', '  174', 2, 11, 2, 20, 1.10, %3, '%4')"_s
                             .arg(seq).arg(p.numite).arg(QString::fromLatin1(p.cusfre), QChar::fromLatin1(p.sitmov)));
        }
        dbtest::Executa(G(), u"INSERT INTO tt_lan (codfil, filmat, codmat, codcor, codtam, codmul, datmov, qtdmov, vlrmov, tiplan) "
                     "VALUES ('001', '001', '  174', 2, 11, 0, '%1', 1, 10, 3)"_s.arg(QString::fromLatin1(c.entrada)));
        const QString dia = QString::fromLatin1(c.entrada).left(10);
        EXPECT_EQ(dbtest::Texto(G(), u"(SELECT seqico || '/' || numico FROM tr_mov WHERE codfil = '001' AND codmul = 0 "
                             "AND codmat = '  174' AND codcor = 2 AND codtam = 11 AND datmov = '%1')"_s.arg(dia)),
                  QString::fromLatin1(c.ultima));
        EXPECT_EQ(dbtest::Texto(G(), u"(SELECT seqfre || '/' || numfre FROM tr_mov WHERE codfil = '001' AND codmul = 0 "
                             "AND codmat = '  174' AND codcor = 2 AND codtam = 11 AND datmov = '%1')"_s.arg(dia)),
                  QString::fromLatin1(c.comFrete));
        EXPECT_EQ(dbtest::Texto(G(), u"(SELECT (CAST(repcmp AS numeric(15,2)), CAST(frecmp AS numeric(15,2)))::text FROM tt_sal WHERE codfil = '001' AND codmul = 0 "
                             "AND codmat = '  174' AND codcor = 2 AND codtam = 11)"_s),
                  QString::fromLatin1(c.custos));
    }
    const QString d = DiferencaDaReconstrucao();
    EXPECT_TRUE(d.isEmpty()) << d.toStdString();
}

// Purchase changes one at a time on the cap in branch 001, whose days of early January each hold an
// entry (the mix buys in March, later than all of them): after each, the last purchase the 2nd and
// the 6th point at ("sequen/line", then the last one with a freight cost; "-" none) is the one
// ultima_compra gives, and every table is what the rebuild gives. A purchase moves the pointers of
// the days from its own up to the next purchase only; one that stops counting hands those days to
// the one before it.
TEST_F(SaldosInvariante, APurchaseChangeMovesThePointersOfTheDaysUpToTheNextPurchase)
{
    const QString item = u"'001', '001', '  175', 100, 100"_s;
    auto compra = [&](const char *seq, const char *datope, const char *datcmp) {
        return u"INSERT INTO tt_com (codfil, sequen, codser, numnot, datope, datcmp) VALUES ('001', '      %1', '1', '%1', %2, %3)"_s
            .arg(QString::fromLatin1(seq), QString::fromLatin1(datope), QString::fromLatin1(datcmp));
    };
    auto linha = [&](const char *seq, int numite, const char *cusfre, const char *sitmov, int codmul) {
        return u"('001', '      %1', %2, '001', '  175', 100, 100, %3, 3, 30, 1.5, %4, '%5')"_s
            .arg(QString::fromLatin1(seq)).arg(numite).arg(codmul)
            .arg(QString::fromLatin1(cusfre), QString::fromLatin1(sitmov));
    };
    const QString linhas = u"INSERT INTO tt_ico (codfil, sequen, numite, filmat, codmat, codcor, codtam, codmul, qtdmov, vlrmov, "
                           "cusrep, cusfre, sitmov) VALUES "_s;
    QStringList entradas;
    for (int dia = 1; dia <= 10; ++dia)
        entradas << u"(%1, 0, '2026-01-%2 09:00', 5, 50, 3)"_s.arg(item).arg(dia, 2, 10, QLatin1Char('0'));
    dbtest::Executa(G(), u"INSERT INTO tt_lan (codfil, filmat, codmat, codcor, codtam, codmul, datmov, qtdmov, vlrmov, tiplan) "
                         "VALUES "_s + entradas.join(u", "_s));

    struct Caso {
        const char *nome;
        QString sql;
        const char *dia2;
        const char *dia6;
    };
    const Caso casos[] = {
        {"a purchase on the 3rd with a freight cost", compra("8201", "'2026-01-03 10:00'", "NULL") + u";"_s + linhas + linha("8201", 1, "0.2", "N", 0),
         "- -", "8201/1 8201/1"},
        {"a later one on the 5th without", compra("8202", "'2026-01-05 10:00'", "NULL") + u";"_s + linhas + linha("8202", 1, "NULL", "N", 0),
         "- -", "8202/1 8201/1"},
        {"one back-dated before both: the 2nd points at it, the 6th does not",
         compra("8203", "'2026-01-02 10:00'", "NULL") + u";"_s + linhas + linha("8203", 1, "0.3", "N", 0),
         "8203/1 8203/1", "8202/1 8201/1"},
        {"the 6th's purchase deleted: its days go to the one before it",
         u"DELETE FROM tt_ico WHERE sequen = '      8202'"_s, "8203/1 8203/1", "8201/1 8201/1"},
        {"a line in transit counts for neither", compra("8204", "'2026-01-04 10:00'", "NULL") + u";"_s + linhas + linha("8204", 1, "0.4", "T", 0),
         "8203/1 8203/1", "8201/1 8201/1"},
        {"... taken in, it does", u"UPDATE tt_ico SET sitmov = 'N' WHERE sequen = '      8204'"_s, "8203/1 8203/1", "8204/1 8204/1"},
        {"a purchase moved after a later one", u"UPDATE tt_com SET datope = '2026-01-05 10:00' WHERE sequen = '      8203'"_s,
         "- -", "8203/1 8203/1"},
        {"an invoice without an entry date counts at its purchase date", compra("8205", "NULL", "'2026-01-07 10:00'") + u";"_s + linhas + linha("8205", 1, "NULL", "N", 0),
         "- -", "8203/1 8203/1"},
        {"... then given an entry date before the others", u"UPDATE tt_com SET datope = '2026-01-01 10:00' WHERE sequen = '      8205'"_s,
         "8205/1 -", "8203/1 8203/1"},
        {"two lines of one item in one statement at the same moment as another: the higher number, then line",
         compra("8206", "'2026-01-05 10:00'", "NULL") + u";"_s + linhas + linha("8206", 1, "0.5", "N", 0) + u", "_s + linha("8206", 2, "NULL", "N", 0),
         "8205/1 -", "8206/2 8206/1"},
        {"the last line cancelled", u"UPDATE tt_ico SET sitmov = 'C' WHERE sequen = '      8206' AND numite = 2"_s, "8205/1 -", "8206/1 8206/1"},
        {"its freight cost taken off", u"UPDATE tt_ico SET cusfre = NULL WHERE sequen = '      8206' AND numite = 1"_s, "8205/1 -", "8206/1 8203/1"},
        {"a line of another sub-stock counts for the main stock's days",
         compra("8207", "'2026-01-06 08:00'", "NULL") + u";"_s + linhas + linha("8207", 1, "0.7", "N", 1), "8205/1 -", "8207/1 8207/1"},
        {"its invoice moved past the last day", u"UPDATE tt_com SET datope = '2026-01-12 10:00' WHERE sequen = '      8207'"_s,
         "8205/1 -", "8206/1 8203/1"},
        {"the cancelled line taken back and the first one deleted in one statement",
         u"WITH d AS (DELETE FROM tt_ico WHERE sequen = '      8206' AND numite = 1) "
         "UPDATE tt_ico SET sitmov = 'N' WHERE sequen = '      8206' AND numite = 2"_s, "8205/1 -", "8206/2 8203/1"},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        G().ExecuteDirect(c.sql);
        for (const auto &[dia, esperado] : {std::pair{"2026-01-02", c.dia2}, std::pair{"2026-01-06", c.dia6}})
            EXPECT_EQ(dbtest::Texto(G(), u"(SELECT COALESCE(trim(seqico) || '/' || numico, '-') || ' ' "
                                         "|| COALESCE(trim(seqfre) || '/' || numfre, '-') FROM tr_mov "
                                         "WHERE codfil = '001' AND codmul = 0 AND codmat = '  175' AND codcor = 100 "
                                         "AND codtam = 100 AND datmov = '%1')"_s.arg(QString::fromLatin1(dia))),
                      QString::fromLatin1(esperado))
                << dia;
        const QString d = DiferencaDaReconstrucao();
        EXPECT_TRUE(d.isEmpty()) << d.toStdString();
    }
}

// Two stations change one document at once: the first holds its change open, the second's waits
// for it (a lock seen in pg_locks), and once both committed every table is what the rebuild
// gives: the second worked its change out from what the first committed, not from what it read
// before waiting. Sales of branch 001 move the stock of branch 002's damaged goods (filres,
// sub-stock 2); each case its own documents.
TEST_F(SaldosInvariante, AStationWaitsForAnotherChangingTheSameDocumentAndCountsWhatItCommitted)
{
    // A sale 77nn of 2 T-shirts (or of a cap, or a return of one T-shirt), a DAV 77nn of one cap.
    const auto venda = [](const char *n, const char *linha) {
        return u"INSERT INTO tt_ven (codfil, sequen, codser, numecf, numnot, dathor, flgest, codnat, ufloja) "
               "VALUES ('001', lpad('%1', 10), '1', '001', '%1', '2026-04-02 10:00', 'A', 1, 'T');"
               "INSERT INTO tt_ive (codfil, sequen, numite, filmat, codmat, codcor, codtam, qtdmov, vlrmov, lanest, "
               "qtdpen, qtdfut, ven_dathor, filres, codmul, sitmov) VALUES ('001', lpad('%1', 10), %2);"_s
            .arg(QString::fromLatin1(n), QString::fromLatin1(linha));
    };
    const auto dav = [](const char *n, const char *item) {
        return u"INSERT INTO tt_orc (codfil, tipped, numped, flgest, ped_em) VALUES ('001', 'O', '0000%1', 'A', "
               "'2026-04-02 09:00');"
               "INSERT INTO tt_ior (codfil, tipped, numped, numite, filmat, codmat, codcor, codtam, qtdite, flgest, filres, "
               "codmul, filive, seqive, numive) VALUES ('001', 'O', '0000%1', %2);"_s
            .arg(QString::fromLatin1(n), QString::fromLatin1(item));
    };
    const auto linha = [](const char *n, int numite, const char *qtd) {
        return u"INSERT INTO tt_ive (codfil, sequen, numite, filmat, codmat, codcor, codtam, qtdmov, vlrmov, lanest, "
               "filres, codmul, sitmov) VALUES ('001', lpad('%1', 10), %2, '001', '  174', 1, 12, %3, %3 * 30, 'S', "
               "'002', 2, 'N')"_s.arg(QString::fromLatin1(n)).arg(numite).arg(QString::fromLatin1(qtd));
    };
    const char *camisetas = "1, '001', '  174', 1, 12, 2, 60, 'S', NULL, NULL, NULL, '002', 2, 'N'";
    const char *bone = "1, '001', '  175', 100, 100, 2, 50, 'S', NULL, NULL, NULL, '002', 2, 'N'";
    struct Caso {
        const char *nome;
        QString preparo;  // committed first
        QString primeira; // the first station's change, held open
        QString segunda;  // the second station's, in a transaction of its own
    };
    const Caso casos[] = {
        {"a sale given an entry nature while a line of 3 is added: the new line comes in too",
         venda("7701", camisetas), u"UPDATE tt_ven SET codnat = 2 WHERE sequen = lpad('7701', 10)"_s, linha("7701", 2, "3")},
        {"a line of 3 added while the sale is cancelled: the new line moves nothing",
         venda("7702", camisetas), linha("7702", 2, "3"), u"UPDATE tt_ven SET flgest = 'C' WHERE sequen = lpad('7702', 10)"_s},
        {"two lines added to one return at once, each turning it into an exchange",
         venda("7703", "1, '001', '  174', 1, 12, -1, -30, 'S', NULL, NULL, NULL, '002', 2, 'N'"), linha("7703", 2, "3"),
         linha("7703", 3, "2")},
        {"a DAV given up while an item of 3 is added: the new item reserves nothing",
         dav("7704", "1, '001', '  175', 100, 100, 1, 'R', '002', 2, NULL, NULL, NULL"),
         u"UPDATE tt_orc SET flgest = 'C' WHERE numped = '00007704'"_s,
         u"INSERT INTO tt_ior (codfil, tipped, numped, numite, filmat, codmat, codcor, codtam, qtdite, flgest, filres, codmul) "
         "VALUES ('001', 'O', '00007704', 2, '001', '  175', 100, 100, 3, 'R', '002', 2)"_s},
        {"a DAV given up while its item is raised",
         dav("7705", "1, '001', '  175', 100, 100, 1, 'R', '002', 2, NULL, NULL, NULL"),
         u"UPDATE tt_orc SET flgest = 'C' WHERE numped = '00007705'"_s,
         u"UPDATE tt_ior SET qtdite = qtdite + 2 WHERE numped = '00007705'"_s},
        {"a DAV item invoiced into a sale line being cancelled: it reserves again",
         venda("7706", bone) + dav("7706", "1, '001', '  175', 100, 100, 2, 'R', '002', 2, NULL, NULL, NULL"),
         u"UPDATE tt_ive SET sitmov = 'C' WHERE sequen = lpad('7706', 10) AND numite = 1"_s,
         u"UPDATE tt_ior SET filive = '001', seqive = lpad('7706', 10), numive = 1 WHERE numped = '00007706'"_s},
        {"a DAV given up while the line its item was invoiced into is cancelled: it reserves nothing",
         venda("7707", bone) + dav("7707", "1, '001', '  175', 100, 100, 2, 'R', '002', 2, '001', lpad('7707', 10), 1"),
         u"UPDATE tt_ive SET sitmov = 'C' WHERE sequen = lpad('7707', 10) AND numite = 1"_s,
         u"UPDATE tt_orc SET flgest = 'C' WHERE numped = '00007707'"_s},
        {"a purchase's entry date moved back while a line of 6 is added: the line counts on the new day",
         u"INSERT INTO tt_lan (codfil, filmat, codmat, codcor, codtam, codmul, datmov, qtdmov, vlrmov, tiplan) VALUES "
         "('002', '001', '  175', 100, 100, 0, '2026-04-05 10:00', 2, 20, 3), "
         "('002', '001', '  175', 100, 100, 0, '2026-04-08 10:00', 1, 10, 3);"
         "INSERT INTO tt_com (codfil, sequen, codser, numnot, datope, datcmp) "
         "VALUES ('002', lpad('7708', 10), '1', '7708', '2026-04-10 10:00', NULL);"
         "INSERT INTO tt_ico (codfil, sequen, numite, filmat, codmat, codcor, codtam, codmul, qtdmov, vlrmov, cusrep, "
         "cusfre, sitmov) VALUES ('002', lpad('7708', 10), 1, '001', '  175', 100, 100, 0, 4, 28, 7, 0.5, 'N')"_s,
         u"UPDATE tt_com SET datope = '2026-04-03 10:00' WHERE codfil = '002' AND sequen = lpad('7708', 10)"_s,
         u"INSERT INTO tt_ico (codfil, sequen, numite, filmat, codmat, codcor, codtam, codmul, qtdmov, vlrmov, cusrep, "
         "cusfre, sitmov) VALUES ('002', lpad('7708', 10), 2, '001', '  175', 100, 100, 0, 6, 42, 7, 0.5, 'N')"_s},
        {"the load distribution's order releasing a reserving line while its sale is cancelled",
         venda("7709", "1, '001', '  175', 100, 100, 3, 150, 'R', 3, 3, '2026-04-02 10:00', '002', 2, 'N'"),
         u"UPDATE TT_IVE SET FLGFUT = 'E', QTDFUT = CAST('0.0000' AS NUMERIC)"
         " WHERE CODFIL = '001' AND SEQUEN = lpad('7709', 10) AND NUMITE = CAST('1' AS INTEGER)"_s,
         u"UPDATE tt_ven SET flgest = 'C' WHERE sequen = lpad('7709', 10)"_s},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        G().ExecuteDirect(c.preparo);
        G().StartTransaction();
        G().ExecuteDirect(c.primeira);
        OutraSessao segunda(suite_->Name(), [sql = c.segunda](Connection &s) {
            s.StartTransaction();
            s.ExecuteDirect(sql);
            s.Commit();
            return u"ok"_s;
        });
        EXPECT_TRUE(segunda.EsperaUmBloqueio(suite_->Db())) << "the second station did not wait for the first";
        G().Commit();
        EXPECT_EQ(segunda.Resultado(), u"ok"_s);
        const QString d = DiferencaDaReconstrucao();
        EXPECT_TRUE(d.isEmpty()) << d.toStdString();
    }
}

// A station posts socks of batch 9101 into branch 001 and, in the same transaction, of batch 9102;
// meanwhile another sells socks of both batches from branch 002, 9102 from the main stock and 9101
// from the show-room (its batch balances in key order name 9102 first). The sale takes the batches
// themselves in key order: it waits for the posting at 9101 holding nothing the posting needs
// next, and both count (no deadlock).
TEST_F(SaldosInvariante, ASaleTakesTheBatchesItNamesInKeyOrder)
{
    const QString lancamento = u"INSERT INTO tt_lan (codfil, filmat, codmat, codcor, codtam, codmul, datmov, qtdmov, "
                               "vlrmov, tiplan, fillot, seqlot) VALUES ('001', '001', '  177', 100, 31, 0, "
                               "'2026-04-12 10:00', 5, 50, 3, '001', '      %1')"_s;
    G().StartTransaction();
    dbtest::Executa(G(), lancamento.arg(9101));
    OutraSessao venda(suite_->Name(), [](Connection &c) {
        c.ExecuteDirect(u"INSERT INTO tt_ven (codfil, sequen, codser, numecf, numnot, dathor, flgest, codnat, ufloja) "
                        "VALUES ('001', lpad('7710', 10), '1', '001', '7710', '2026-04-12 11:00', 'A', 1, 'T');"
                        "INSERT INTO tt_ive (codfil, sequen, numite, filmat, codmat, codcor, codtam, qtdmov, vlrmov, lanest, "
                        "filres, codmul, sitmov, fillot, seqlot) VALUES "
                        "('001', lpad('7710', 10), 1, '001', '  177', 100, 31, 1, 5, 'S', '002', 0, 'N', '001', '      9102'), "
                        "('001', lpad('7710', 10), 2, '001', '  177', 100, 31, 1, 5, 'S', '002', 1, 'N', '001', '      9101')"_s);
        return u"ok"_s;
    });
    EXPECT_TRUE(venda.EsperaUmBloqueio(suite_->Db())) << "the sale did not wait for the posting";
    dbtest::Executa(G(), lancamento.arg(9102));
    G().Commit();
    EXPECT_EQ(venda.Resultado(), u"ok"_s);
    const QString d = DiferencaDaReconstrucao();
    EXPECT_TRUE(d.isEmpty()) << d.toStdString();
}

// Two stations move future-delivery items to another delivery type at once: A all of sale 7801's
// T-shirts and part of its caps, B all of sale 7802's caps and part of its T-shirts (each line
// reserving what is pending less its future quantity). Each statement of the move takes only its
// own balance rows, in the order its kind of change comes; so the move locks every balance row it
// will name, in key order, right after the sales and DAVs. A third station holds A half-way (a DAV
// item A divides later), B then waits for A without holding any of A's rows, and both count.
TEST_F(SaldosInvariante, TwoFutureDeliveryMovesTakeTheirBalancesInKeyOrder)
{
    ScriptedAnswerer respostas;
    G().ExecuteDirect(uR"SQL(
UPDATE td_fil SET mul_tipent2 = 1 WHERE codfil = '001';
INSERT INTO tt_ven (codfil, sequen, codser, numecf, numnot, dathor, flgest, codnat, ufloja) VALUES
  ('001', lpad('7801', 10), '1', '001', '7801', '2026-04-14 10:00', 'A', 1, 'T'),
  ('001', lpad('7802', 10), '1', '001', '7802', '2026-04-14 10:00', 'A', 1, 'T');
INSERT INTO tt_ive (codfil, sequen, numite, filmat, codmat, codcor, codtam, codmul, qtdmov, vlrmov, lanest, qtdpen,
                    qtdfut, flgfut, ven_dathor, sitmov) VALUES
  ('001', lpad('7801', 10), 1, '001', '  174', 1, 11, 0, 4, 120, 'R', 4, 1, 'F', '2026-04-14 10:00', 'N'),
  ('001', lpad('7801', 10), 2, '001', '  175', 100, 100, 0, 4, 200, 'R', 4, 1, 'F', '2026-04-14 10:00', 'N'),
  ('001', lpad('7802', 10), 1, '001', '  175', 100, 100, 0, 4, 200, 'R', 4, 1, 'F', '2026-04-14 10:00', 'N'),
  ('001', lpad('7802', 10), 2, '001', '  174', 1, 11, 0, 4, 120, 'R', 4, 1, 'F', '2026-04-14 10:00', 'N');
INSERT INTO tt_orc (codfil, tipped, numped, flgest, ped_em) VALUES
  ('001', 'O', '00007801', 'E', '2026-04-14 09:00'), ('001', 'O', '00007802', 'E', '2026-04-14 09:00');
INSERT INTO tt_ior (codfil, tipped, numped, numite, ordite, filmat, codmat, codcor, codtam, tipent, codmul, qtdite,
                    flgest, filive, seqive, numive) VALUES
  ('001', 'O', '00007801', 1, 1, '001', '  174', 1, 11, '5', 0, 4, 'E', '001', lpad('7801', 10), 1),
  ('001', 'O', '00007801', 2, 2, '001', '  175', 100, 100, '5', 0, 4, 'E', '001', lpad('7801', 10), 2),
  ('001', 'O', '00007802', 1, 1, '001', '  175', 100, 100, '5', 0, 4, 'E', '001', lpad('7802', 10), 1),
  ('001', 'O', '00007802', 2, 2, '001', '  174', 1, 11, '5', 0, 4, 'E', '001', lpad('7802', 10), 2);
)SQL"_s);
    // the grid row of a sale item as the future-delivery screen holds it, moving `entregar` to type 2
    const auto linha = [](const char *venda, int numite, double entregar) {
        QStringList colunas{u"ior.codfil AS ior_codfil"_s, u"ior.tipped AS ior_tipped"_s, u"ior.numped AS ior_numped"_s,
                            u"ior.numite AS ior_numite"_s};
        for (const ColunaDividida &c : ColunasDivididasDav())
            colunas << u"ior.%1 AS ior_%1"_s.arg(c.nome.toLower());
        Query q(&G());
        q.SQL().SetText(u"SELECT ive.*, %1 FROM tt_ive ive JOIN tt_ior ior ON ior.filive = ive.codfil "
                        "AND ior.seqive = ive.sequen AND ior.numive = ive.numite "
                        "WHERE ive.sequen = lpad('%2', 10) AND ive.numite = %3"_s
                            .arg(colunas.join(u", "_s), QString::fromLatin1(venda))
                            .arg(numite));
        q.Open();
        LinhaTipoEntrega l = LinhaTipoEntrega::DaGrade(q);
        l.Define(u"ENTREGAR"_s, entregar);
        l.Define(u"FATCON"_s, 1);
        l.Define(u"QTDITE"_s, l.Numero(u"IOR_QTDITE"_s));
        l.Define(u"TIPENT"_s, u"2"_s);
        l.Define(u"CANCELA_ORIGINAL"_s, entregar == l.Numero(u"QTDMOV"_s) ? u"T"_s : u"F"_s);
        l.Define(u"QTDFUT"_s, l.Numero(u"QTDFUT"_s) - entregar);
        l.Define(u"QTDPEN"_s, l.Numero(u"QTDPEN"_s) - entregar);
        l.Define(u"FILEND"_s, QString());
        l.Define(u"NUMEND"_s, QVariant());
        l.Define(u"FILLOT"_s, QString());
        l.Define(u"SEQLOT"_s, QString());
        return l;
    };
    const QList<LinhaTipoEntrega> a{linha("7801", 1, 4), linha("7801", 2, 2)};
    const QList<LinhaTipoEntrega> b{linha("7802", 1, 4), linha("7802", 2, 2)};
    const auto move = [](const QList<LinhaTipoEntrega> &linhas) {
        return [linhas](Connection &c) {
            c.StartTransaction();
            AlteraTiposEntrega(c, linhas, {});
            c.Commit();
            return u"ok"_s;
        };
    };
    // the third station holds the cap of DAV 7801, which A divides after its T-shirts' rows
    G().StartTransaction();
    dbtest::Valor(G(), u"SELECT numite FROM tt_ior WHERE numped = '00007801' AND numite = 2 FOR UPDATE"_s);
    OutraSessao estacaoA(suite_->Name(), move(a));
    EXPECT_TRUE(estacaoA.EsperaUmBloqueio(suite_->Db())) << "A did not reach the DAV item held";
    OutraSessao estacaoB(suite_->Name(), move(b));
    EXPECT_TRUE(estacaoB.EsperaUmBloqueio(suite_->Db())) << "B did not wait for A";
    G().Rollback();
    EXPECT_EQ(estacaoA.Resultado(), u"ok"_s);
    EXPECT_EQ(estacaoB.Resultado(), u"ok"_s);
    const QString d = DiferencaDaReconstrucao();
    EXPECT_TRUE(d.isEmpty()) << d.toStdString();
}

// The changes of the two-station mix: a few sales, DAVs and purchases of its own, created first,
// and at each step one of them picked, each station given a random change of it (its header, a
// line added, changed, cancelled or deleted, a DAV item invoiced into a line of one of the sales
// or taken out of it, the load distribution's release of a reserving line, a posting of the
// item), so that the two meet on the same document at most steps.
class DocumentosPartilhados {
public:
    DocumentosPartilhados(unsigned semente, int primeiro) : gerador_(semente), primeiro_(primeiro) {}

    int Ate(int n) { return std::uniform_int_distribution<int>(0, n - 1)(gerador_); }
    // A moment in the first days of May, in random order.
    QString Momento() { return u"'2026-05-%1 %2:00'"_s.arg(1 + Ate(8), 2, 10, QLatin1Char('0')).arg(8 + Ate(10)); }
    QString Venda(int i) const { return u"lpad('%1', 10)"_s.arg(primeiro_ + i); }
    QString Dav(int i) const { return u"'%1'"_s.arg(primeiro_ + i, 8, 10, QLatin1Char('0')); }
    QString Compra(int i) const { return u"lpad('%1', 10)"_s.arg(primeiro_ + i); }
    static QString FilialCompra(int i) { return i % 2 ? u"'002'"_s : u"'001'"_s; }

    // The documents, each with a line.
    QString Cria()
    {
        QStringList s;
        for (int i = 0; i < kVendas; ++i) {
            s << u"INSERT INTO tt_ven (codfil, sequen, codser, numecf, numnot, dathor, flgest, codnat, ufloja) "
                 "VALUES ('001', %1, '1', '001', '%2', %3, 'A', 1, 'T')"_s.arg(Venda(i)).arg(primeiro_ + i).arg(Momento());
            s << LinhaVenda(i);
        }
        for (int i = 0; i < kDavs; ++i) {
            s << u"INSERT INTO tt_orc (codfil, tipped, numped, flgest, ped_em) VALUES ('001', 'O', %1, 'A', %2)"_s.arg(
                Dav(i), Momento());
            s << ItemDav(i);
        }
        for (int i = 0; i < kCompras; ++i) {
            s << u"INSERT INTO tt_com (codfil, sequen, codser, numnot, datope, datcmp) VALUES (%1, %2, '1', '%3', %4, NULL)"_s
                     .arg(FilialCompra(i), Compra(i))
                     .arg(primeiro_ + i)
                     .arg(Momento());
            s << LinhaCompra(i);
        }
        return s.join(u";\n"_s);
    }

    // One station's change of document `doc` (0 to Documentos() - 1).
    static constexpr int Documentos() { return kVendas + kDavs + kCompras; }
    QString Mudanca(int doc)
    {
        if (Ate(8) == 0)
            return Lancamento();
        if (doc < kVendas)
            return MudancaVenda(doc);
        if (doc < kVendas + kDavs)
            return MudancaDav(doc - kVendas);
        return MudancaCompra(doc - kVendas - kDavs);
    }

private:
    static constexpr int kVendas = 4, kDavs = 3, kCompras = 2;

    const Item &UmItem() { return kItens[Ate(6)]; }
    QString Lote(const Item &it)
    {
        if (QString::fromLatin1(it.codmat) != u"  177"_s || Ate(2) == 0)
            return u"NULL, NULL"_s;
        return Ate(2) == 0 ? u"'001', '      9101'"_s : u"'001', '      9102'"_s;
    }
    QString Filial() { return Ate(3) == 0 ? u"'002'"_s : u"NULL"_s; }
    QString Mul() { return Ate(3) == 0 ? u"1"_s : u"0"_s; }

    QString LinhaVenda(int i)
    {
        const Item &it = UmItem();
        const QString qtd = (Ate(5) == 0 ? u"-"_s : QString()) + QString::number(1 + Ate(4));
        const bool reserva = Ate(3) == 0;
        return u"INSERT INTO tt_ive (codfil, sequen, numite, filmat, codmat, codcor, codtam, qtdmov, vlrmov, lanest, "
               "qtdpen, qtdfut, ven_dathor, filres, codmul, sitmov, fillot, seqlot) VALUES ('001', %1, %2, '001', '%3', "
               "%4, %5, %6, %6 * 30, %7, %8, %9, %10, %11, %12, 'N', %13)"_s.arg(Venda(i))
            .arg(++linhas_[i])
            .arg(QString::fromLatin1(it.codmat))
            .arg(it.cor)
            .arg(it.tam)
            .arg(qtd, reserva ? u"'R'"_s : u"'S'"_s, reserva ? u"4"_s : u"NULL"_s, reserva ? u"1"_s : u"NULL"_s,
                 Ate(3) == 0 ? u"NULL"_s : Momento(), Filial(), Mul(), Lote(it));
    }
    QString ItemDav(int i)
    {
        const Item &it = UmItem();
        return u"INSERT INTO tt_ior (codfil, tipped, numped, numite, filmat, codmat, codcor, codtam, qtdite, flgest, "
               "filres, codmul, fillot, seqlot) VALUES ('001', 'O', %1, %2, '001', '%3', %4, %5, %6, 'R', %7, %8, %9)"_s
            .arg(Dav(i))
            .arg(++itens_[i])
            .arg(QString::fromLatin1(it.codmat))
            .arg(it.cor)
            .arg(it.tam)
            .arg(1 + Ate(3))
            .arg(Filial(), Mul(), Lote(it));
    }
    QString LinhaCompra(int i)
    {
        const Item &it = UmItem();
        return u"INSERT INTO tt_ico (codfil, sequen, numite, filmat, codmat, codcor, codtam, codmul, qtdmov, vlrmov, "
               "cusrep, cusfre, sitmov) SELECT com.codfil, com.sequen, %1, '001', '%2', %3, %4, %5, %6, %6 * 7, 1.%7, %8, "
               "%9 FROM tt_com com WHERE com.codfil = %10 AND com.sequen = %11"_s.arg(++comprados_[i])
            .arg(QString::fromLatin1(it.codmat))
            .arg(it.cor)
            .arg(it.tam)
            .arg(Mul())
            .arg(1 + Ate(9))
            .arg(Ate(99))
            .arg(Ate(2) == 0 ? u"CAST(NULL AS numeric)"_s : u"0.4"_s, Ate(6) == 0 ? u"'T'"_s : u"'N'"_s, FilialCompra(i),
                 Compra(i));
    }
    QString Lancamento()
    {
        const Item &it = UmItem();
        return u"INSERT INTO tt_lan (codfil, filmat, codmat, codcor, codtam, codmul, datmov, qtdmov, vlrmov, tiplan, "
               "fillot, seqlot) VALUES (%1, '001', '%2', %3, %4, %5, %6, %7, %7 * 10, 3, %8)"_s
            .arg(Ate(3) == 0 ? u"'002'"_s : u"'001'"_s, QString::fromLatin1(it.codmat))
            .arg(it.cor)
            .arg(it.tam)
            .arg(Mul(), Momento(), QString::number(Ate(3) == 0 ? -1 - Ate(3) : 1 + Ate(6)), Lote(it));
    }

    QString MudancaVenda(int i)
    {
        const QString v = Venda(i);
        const QString umaLinha = u"sequen = %1 AND numite = (SELECT numite FROM tt_ive WHERE sequen = %1 "
                                 "ORDER BY random() LIMIT 1)"_s.arg(v);
        switch (Ate(12)) {
        case 0: return u"UPDATE tt_ven SET flgest = CASE flgest WHEN 'C' THEN 'A' ELSE 'C' END WHERE sequen = %1"_s.arg(v);
        case 1: return u"UPDATE tt_ven SET dathor = %1 WHERE sequen = %2"_s.arg(Momento(), v);
        case 2: return u"UPDATE tt_ven SET codnat = %1 WHERE sequen = %2"_s.arg(1 + Ate(3)).arg(v);
        case 3: return u"UPDATE tt_ven SET ufloja = CASE ufloja WHEN 'T' THEN 'F' ELSE 'T' END WHERE sequen = %1"_s.arg(v);
        case 4: case 5: case 6: return LinhaVenda(i);
        case 7: return u"UPDATE tt_ive SET sitmov = CASE sitmov WHEN 'C' THEN 'N' ELSE 'C' END WHERE "_s + umaLinha;
        case 8: return u"UPDATE tt_ive SET qtdmov = -qtdmov, vlrmov = -vlrmov WHERE "_s + umaLinha;
        case 9:   // the load distribution's order of a reserving line: its future quantity released
            return u"UPDATE TT_IVE SET FLGFUT = 'E', QTDFUT = CAST('%1' AS NUMERIC) WHERE lanest = 'R' AND "_s.arg(Ate(2))
                   + umaLinha;
        case 10: return u"UPDATE tt_ive SET ven_dathor = %1, qtdmov = qtdmov + 1 WHERE "_s.arg(Momento()) + umaLinha;
        default: return u"DELETE FROM tt_ive WHERE "_s + umaLinha;
        }
    }
    QString MudancaDav(int i)
    {
        const QString d = Dav(i);
        const QString umItem = u"numped = %1 AND numite = (SELECT numite FROM tt_ior WHERE numped = %1 "
                               "ORDER BY random() LIMIT 1)"_s.arg(d);
        switch (Ate(9)) {
        case 0: return u"UPDATE tt_orc SET flgest = CASE flgest WHEN 'C' THEN 'A' ELSE 'C' END WHERE numped = %1"_s.arg(d);
        case 1: return u"UPDATE tt_orc SET ped_em = %1 WHERE numped = %2"_s.arg(Momento(), d);
        case 2: return ItemDav(i);
        case 3: return u"UPDATE tt_ior SET qtdite = qtdite + 1 WHERE "_s + umItem;
        case 4: return u"UPDATE tt_ior SET flgest = CASE flgest WHEN 'R' THEN 'A' ELSE 'R' END WHERE "_s + umItem;
        case 5: case 6: {   // invoiced into a line of one of the sales (it reserves until that line is gone)
            const QString v = Venda(Ate(kVendas));
            return u"UPDATE tt_ior SET filive = '001', seqive = %1, numive = (SELECT numite FROM tt_ive WHERE sequen = %1 "
                   "ORDER BY random() LIMIT 1) WHERE "_s.arg(v) + umItem;
        }
        case 7: return u"UPDATE tt_ior SET filive = NULL, seqive = NULL, numive = NULL WHERE "_s + umItem;
        default: return u"DELETE FROM tt_ior WHERE "_s + umItem;
        }
    }
    QString MudancaCompra(int i)
    {
        const QString c = Compra(i);
        const QString umaLinha = u"codfil = %1 AND sequen = %2 AND numite = (SELECT numite FROM tt_ico WHERE codfil = %1 "
                                 "AND sequen = %2 ORDER BY random() LIMIT 1)"_s.arg(FilialCompra(i), c);
        switch (Ate(7)) {
        case 0: return u"UPDATE tt_com SET datope = %1 WHERE codfil = %2 AND sequen = %3"_s.arg(Momento(), FilialCompra(i), c);
        case 1:
            return u"UPDATE tt_com SET datope = NULL, datcmp = %1 WHERE codfil = %2 AND sequen = %3"_s.arg(Momento(),
                                                                                                      FilialCompra(i), c);
        case 2: case 3: return LinhaCompra(i);
        case 4: return u"UPDATE tt_ico SET sitmov = CASE sitmov WHEN 'N' THEN 'C' WHEN 'C' THEN 'T' ELSE 'N' END WHERE "_s
                       + umaLinha;
        case 5: return u"UPDATE tt_ico SET qtdmov = qtdmov + 2, cusfre = CASE WHEN cusfre IS NULL THEN 0.6 END WHERE "_s
                       + umaLinha;
        default: return u"DELETE FROM tt_ico WHERE "_s + umaLinha;
        }
    }

    std::mt19937 gerador_;
    int primeiro_;
    int linhas_[kVendas] = {};
    int itens_[kDavs] = {};
    int comprados_[kCompras] = {};
};

// Two stations changing the same documents at once, seeded: at each step one document is picked,
// the first station holds its change of it open while the second makes its own (waiting for the
// first where they meet, a lock seen in pg_locks), then both commit; the second station's picks of
// a line follow a seed of its own. Several seeds, each on documents of its own; after every 40
// steps every table is what the full rebuild gives.
TEST_F(SaldosInvariante, TwoStationsChangingTheSameDocumentsLeaveWhatTheRebuildGives)
{
    int esperas = 0;
    int seed = 0;
    testdb::EstacaoFixa outra(suite_->Name());
    for (const unsigned semente : {7u, 1234u, 987654u}) {
        SCOPED_TRACE(semente);
        DocumentosPartilhados docs(semente, 6000 + 100 * seed++);
        std::mt19937 sorteio(semente);
        dbtest::Executa(G(), u"SELECT setseed(%1)"_s.arg(double(semente % 997) / 997.0));
        G().ExecuteDirect(docs.Cria());
        for (int passo = 1; passo <= 160; ++passo) {
            const int doc = std::uniform_int_distribution<int>(0, DocumentosPartilhados::Documentos() - 1)(sorteio);
            const QString sql1 = docs.Mudanca(doc);
            const QString sql2 = docs.Mudanca(doc);
            const double semente2 = std::uniform_real_distribution<double>(0, 1)(sorteio);
            G().StartTransaction();
            G().ExecuteDirect(sql1);
            outra.Comeca([sql2, semente2](Connection &c) {
                dbtest::Executa(c, u"SELECT setseed(%1)"_s.arg(semente2));
                c.StartTransaction();
                c.ExecuteDirect(sql2);
                c.Commit();
                return u"ok"_s;
            });
            if (outra.EsperaUmBloqueio(suite_->Db()))
                ++esperas;
            G().Commit();
            ASSERT_EQ(outra.Resultado(), u"ok"_s) << "step " << passo << ":\n" << sql1.toStdString() << "\n"
                                                  << sql2.toStdString();
            if (passo % 40 == 0) {
                const QString d = DiferencaDaReconstrucao();
                ASSERT_TRUE(d.isEmpty()) << "after step " << passo << ":\n" << sql1.toStdString() << "\n"
                                         << sql2.toStdString() << "\n" << d.toStdString();
            }
        }
    }
    // the stations met: the second waited for the first at many steps
    EXPECT_GT(esperas, 100);
}

} // namespace
