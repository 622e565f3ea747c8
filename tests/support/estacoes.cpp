/*
 * Puts one database under concurrent writes from several stations and measures the outcome.
 * MisturaEstacoes only turns seeded draws into SQL text; RodaEstacoes gives each station a thread,
 * a connection and its own mix, and holds them at a latch until all are connected. Each thread
 * then runs one transaction at a time, adding to shared counters and a locked error map that the
 * caller hands back after joining the threads. A writing run needs the script of
 * DocumentosPartilhados in the database first, because the mix changes those documents.
 */
#include "support/estacoes.h"
#include "support/testdb.h"

#include "platform/data/connection.h"
#include "platform/exception.h"

#include <QElapsedTimer>
#include <QFile>
#include <QIODevice>
#include <QStringList>
#include <atomic>
#include <latch>
#include <mutex>
#include <thread>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace testdb {

namespace {
// The four values come in the order filmat, codmat, codcor, codtam, which the column lists of the
// inserts must keep.
QString chave(const ItemEstacao &it)
{
    return u"'%1', '%2', %3, %4"_s.arg(it.filmat, it.codmat).arg(it.codcor).arg(it.codtam);
}

// The processor seconds (user and system) a process of this machine has spent, 0 when it cannot
// be read (another machine's server).
double cpuProcesso(int pid)
{
    QFile f(u"/proc/%1/stat"_s.arg(pid));
    if (pid <= 0 || !f.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray linha = f.readAll();
    // the fields after the command's name, which may hold blanks: state is the third field, utime the 14th
    const QList<QByteArray> campos = linha.mid(linha.lastIndexOf(')') + 2).split(' ');
    // The split starts at the third field, so utime (14th) is at index 11 and stime (15th) at 12,
    // which takes at least 13 parts.
    if (campos.size() < 13)
        return 0;
    // Both counts are in clock ticks: at 100 ticks a second, 200 + 50 ticks give 2.5 seconds.
    return double(campos.at(11).toLongLong() + campos.at(12).toLongLong()) / double(sysconf(_SC_CLK_TCK));
}
} // namespace

// The items are held by reference, so the caller's vector must outlive this object, and it must
// not be empty or UmItem has nothing to draw.
MisturaEstacoes::MisturaEstacoes(unsigned semente, int estacao, const QString &base, const std::vector<ItemEstacao> &itens)
    : gerador_(semente), estacao_(estacao), base_(base), itens_(itens)
{
}

// Draws from 0 to n - 1, so n must be at least 1. Each call advances the generator: adding or
// reordering draws changes everything a given seed produces afterwards.
int MisturaEstacoes::Ate(int n) { return std::uniform_int_distribution<int>(0, n - 1)(gerador_); }
const ItemEstacao &MisturaEstacoes::UmItem() { return itens_[size_t(Ate(int(itens_.size())))]; }
// The SQL quotes are part of the result: base 123456 and sale 3 give '123456V003'.
QString MisturaEstacoes::Venda(int i) const { return u"'%1V%2'"_s.arg(base_).arg(i, 3, 10, QLatin1Char('0')); }
// Only the last four digits of the base are used: 123456 and DAV 3 give '34560003', so bases that
// end alike share DAV numbers.
QString MisturaEstacoes::Dav(int i) const { return u"'%1%2'"_s.arg(base_.right(4)).arg(i, 4, 10, QLatin1Char('0')); }
QString MisturaEstacoes::Compra(int i) const { return u"'%1C%2'"_s.arg(base_).arg(i, 3, 10, QLatin1Char('0')); }
// a number of this station's own, for new lines and documents
int MisturaEstacoes::Proximo() { return estacao_ * 10000 + ++contador_; }

// Sale lines numbered from `numite`, in one statement as a sale's save writes them.
QString MisturaEstacoes::Linhas(const QString &venda, int numite, int quantas)
{
    QStringList v;
    for (int i = 0; i < quantas; ++i) {
        const ItemEstacao &it = UmItem();
        // One line in four is of kind 'R' with qtdpen 3 and qtdfut 1; the others are 'S' with both
        // NULL.
        const bool reserva = Ate(4) == 0;
        v << u"('001', %1, %2, %3, %4, %4 * 30, %5, %6, %7, localtimestamp(0), %8, 'N')"_s.arg(venda)
                 .arg(numite + i)
                 .arg(chave(it))
                 .arg(1 + Ate(3))
                 .arg(reserva ? u"'R'"_s : u"'S'"_s, reserva ? u"3"_s : u"NULL"_s, reserva ? u"1"_s : u"NULL"_s,
                      Ate(4) == 0 ? u"1"_s : u"0"_s);
    }
    return u"INSERT INTO tt_ive (codfil, sequen, numite, filmat, codmat, codcor, codtam, qtdmov, vlrmov, lanest, qtdpen,"
           " qtdfut, ven_dathor, codmul, sitmov) VALUES "_s + v.join(u", "_s);
}

QString MisturaEstacoes::DocumentosPartilhados()
{
    // Builds 40 statements: a header and a line for each of 12 sales and 6 DAVs, and a header for
    // each of 4 invoices.
    QStringList s;
    for (int i = 0; i < kVendasPartilhadas; ++i) {
        s << u"INSERT INTO tt_ven (codfil, sequen, codser, numecf, numnot, dathor, flgest, codnat, ufloja)"
             " VALUES ('001', %1, '1', '001', '%2', localtimestamp(0), 'A', 1, 'T')"_s.arg(Venda(i)).arg(i);
        s << Linhas(Venda(i), 1, 1);
    }
    // Item 1 of each DAV has to exist, since Transacao raises the quantity of that very item.
    for (int i = 0; i < kDavsPartilhados; ++i) {
        s << u"INSERT INTO tt_orc (codfil, tipped, numped, flgest, ped_em) VALUES ('001', 'O', %1, 'A', localtimestamp(0))"_s
                 .arg(Dav(i));
        s << u"INSERT INTO tt_ior (codfil, tipped, numped, numite, filmat, codmat, codcor, codtam, qtdite, flgest)"
             " VALUES ('001', 'O', %1, 1, %2, 2, 'R')"_s.arg(Dav(i), chave(UmItem()));
    }
    for (int i = 0; i < kComprasPartilhadas; ++i)
        s << u"INSERT INTO tt_com (codfil, sequen, codser, numnot, datope) VALUES ('001', %1, '1', '%2', localtimestamp(0))"_s
                 .arg(Compra(i))
                 .arg(i);
    return s.join(u";"_s);
}

QString MisturaEstacoes::Transacao()
{
    // A single draw from 0 to 99 picks the kind against rising limits, so each kind's share is the
    // gap to the limit before it: 30, 18, 15, 10, 12, 9 and 6 percent.
    const int r = Ate(100);
    if (r < 30) {   // a posting of one to three rows
        QStringList v;
        for (int i = 1 + Ate(3); i > 0; --i) {
            const ItemEstacao &it = UmItem();
            // One row in three takes out 1 or 2, the others bring in 1 to 3, so the quantity is
            // never zero; -2 gives a value of -20 and tiplan 4.
            const int q = Ate(3) == 0 ? -1 - Ate(2) : 1 + Ate(3);
            v << u"('001', %1, %2, localtimestamp(0), %3, %3 * 10, 'A', 'N', 'BENCH-EST', %4)"_s.arg(chave(it))
                     .arg(Ate(4) == 0 ? 1 : 0)
                     .arg(q)
                     .arg(q > 0 ? 1 : 4);
        }
        return u"INSERT INTO tt_lan (codfil, filmat, codmat, codcor, codtam, codmul, datmov, qtdmov, vlrmov, tipmov,"
               " sitmov, docume, tiplan) VALUES "_s + v.join(u", "_s);
    }
    if (r < 48) {   // a new sale of its own, its lines in one statement
        const int n = Proximo();
        // Station 2's fifth number, 20005, with base 123456 gives '123N020005'. The N keeps it
        // apart from the shared sales, and the remainder keeps the counter to four digits.
        const QString venda = u"'%1N%2%3'"_s.arg(base_.left(3)).arg(estacao_, 2, 10, QLatin1Char('0')).arg(
            n % 10000, 4, 10, QLatin1Char('0'));
        return u"INSERT INTO tt_ven (codfil, sequen, codser, numecf, numnot, dathor, flgest, codnat, ufloja)"
               " VALUES ('001', %1, '1', '001', '%2', localtimestamp(0), 'A', 1, 'T');"_s.arg(venda).arg(n)
               + Linhas(venda, 1, 1 + Ate(3));
    }
    if (r < 63)   // a line added to a shared sale
        return Linhas(Venda(Ate(kVendasPartilhadas)), Proximo(), 1);
    if (r < 73) {   // a shared sale cancelled or reopened, or moved within the day
        const QString v = Venda(Ate(kVendasPartilhadas));
        // The first form toggles 'C' and 'A'; the second sets a time from minute 480 to 779, which
        // is 08:00 to 12:59 today.
        return Ate(2) == 0
                   ? u"UPDATE tt_ven SET flgest = CASE flgest WHEN 'C' THEN 'A' ELSE 'C' END WHERE codfil = '001' AND sequen = %1"_s.arg(v)
                   : u"UPDATE tt_ven SET dathor = date_trunc('day', localtimestamp(0)) + %1 * interval '1 minute'"
                     " WHERE codfil = '001' AND sequen = %2"_s.arg(480 + Ate(300)).arg(v);
    }
    if (r < 85) {   // a shared DAV: an item added or raised, the DAV given up or taken back
        const QString d = Dav(Ate(kDavsPartilhados));
        switch (Ate(3)) {
        case 0: {
            const ItemEstacao &it = UmItem();
            return u"INSERT INTO tt_ior (codfil, tipped, numped, numite, filmat, codmat, codcor, codtam, qtdite, flgest)"
                   " VALUES ('001', 'O', %1, %2, %3, %4, 'R')"_s.arg(d).arg(Proximo()).arg(chave(it)).arg(1 + Ate(2));
        }
        // Every station raises the same item 1 of a few DAVs, so these updates compete for the
        // same rows.
        case 1:
            return u"UPDATE tt_ior SET qtdite = qtdite + 1 WHERE codfil = '001' AND tipped = 'O' AND numped = %1"
                   " AND numite = 1"_s.arg(d);
        default:
            return u"UPDATE tt_orc SET flgest = CASE flgest WHEN 'C' THEN 'A' ELSE 'C' END"
                   " WHERE codfil = '001' AND tipped = 'O' AND numped = %1"_s.arg(d);
        }
    }
    if (r < 94) {   // a purchase line on a shared invoice
        const ItemEstacao &it = UmItem();
        return u"INSERT INTO tt_ico (codfil, sequen, numite, filmat, codmat, codcor, codtam, codmul, qtdmov, vlrmov, cusrep,"
               " cusfre, sitmov) VALUES ('001', %1, %2, %3, 0, %4, %4 * 7, 7.5, 0.4, 'N')"_s.arg(Compra(Ate(kComprasPartilhadas)))
            .arg(Proximo())
            .arg(chave(it))
            .arg(1 + Ate(5));
    }
    // a shared invoice's entry date moved within the day
    return u"UPDATE tt_com SET datope = date_trunc('day', localtimestamp(0)) + %1 * interval '1 minute'"
           " WHERE codfil = '001' AND sequen = %2"_s.arg(420 + Ate(300)).arg(Compra(Ate(kComprasPartilhadas)));
}

ResultadoEstacoes RodaEstacoes(const QString &banco, int estacoes, int transacoes, unsigned semente, const QString &base,
                               const std::vector<ItemEstacao> &itens, bool leitura, bool aquecer)
{
    std::atomic<int> confirmadas{0}, deadlocks{0}, recusas{0};
    std::atomic<long long> cpuMicros{0};
    std::mutex travaErros;
    ResultadoEstacoes resultado;
    // Counts the stations and the calling thread, so the clock can only start once every station
    // is connected and, if asked, warmed up.
    std::latch prontas(estacoes + 1);
    std::vector<std::thread> fios;
    for (int e = 1; e <= estacoes; ++e)
        fios.emplace_back([&, e] {
            // Static, so connection names stay distinct across repeated runs in one process as
            // well as between threads.
            static std::atomic<int> conexoes{0};
            Connection c(u"Estacao%1"_s.arg(++conexoes));
            c.Open(params(banco));
            // Seed 7 and station 3 give 7003. The warm-up uses a generator of its own, 7503, so
            // the measured transactions are the same with or without it.
            MisturaEstacoes m(semente * 1000u + unsigned(e), e, base, itens);
            if (aquecer) {
                // a station's session has run its statements before: one transaction of its own mix
                // written and taken back first, as a station does at the start of its day
                MisturaEstacoes primeira(semente * 1000u + unsigned(e) + 500u, e + 50, base, itens);
                // A refusal here is ignored and not counted; the warm-up is rolled back either
                // way.
                try {
                    c.StartTransaction();
                    c.ExecuteDirect(primeira.Transacao());
                } catch (const EDatabaseError &) {
                }
                if (c.InTransaction())
                    c.Rollback();
            }
            // Read after connecting and warming up, so that their processor time stays out of the
            // result.
            const double cpuAntes = cpuProcesso(c.BackendPid());
            prontas.arrive_and_wait();
            for (int t = 0; t < transacoes; ++t) {
                // the reading's key as the writing's first item would be drawn
                const QString sql = leitura ? u"SELECT qtdest FROM tt_sal WHERE codfil = '001' AND filmat = '%1' AND codmat = '%2'"
                                              " AND codcor = %3 AND codtam = %4 AND codmul = 0"_s
                                                  .arg(itens[size_t(t) % itens.size()].filmat, itens[size_t(t) % itens.size()].codmat)
                                                  .arg(itens[size_t(t) % itens.size()].codcor)
                                                  .arg(itens[size_t(t) % itens.size()].codtam)
                                            : m.Transacao();
                // The commit is inside the try as well, so a transaction refused only at commit
                // counts as a refusal and not as confirmed.
                try {
                    c.StartTransaction();
                    c.ExecuteDirect(sql);
                    c.Commit();
                    ++confirmadas;
                } catch (const EDatabaseError &erro) {
                    // The failed transaction must be closed before the next turn starts another on
                    // this connection.
                    if (c.InTransaction())
                        c.Rollback();
                    // 40P01 is PostgreSQL's SQLSTATE for a detected deadlock.
                    if (erro.SqlState() == u"40P01"_s)
                        ++deadlocks;
                    else
                        ++recusas;
                    const std::lock_guard<std::mutex> guarda(travaErros);
                    // Groups refusals by SQLSTATE and the text after "CONTEXT:", cut to 300
                    // characters; without that marker the SQLSTATE alone is the key.
                    ++resultado.erros[erro.SqlState() + u" "_s + erro.FullText().section(u"CONTEXT:"_s, 1).simplified().left(300)];
                }
            }
            // Must come before Close, while the server process of this session still has its /proc
            // entry. Whole microseconds let the threads add to one integer atomic.
            cpuMicros += static_cast<long long>((cpuProcesso(c.BackendPid()) - cpuAntes) * 1e6);
            c.Close();
        });
    prontas.arrive_and_wait();
    QElapsedTimer relogio;
    relogio.start();
    // The threads use this function's locals by reference, so all must end before the totals are
    // read and the function returns.
    for (std::thread &f : fios)
        f.join();
    resultado.segundos = double(relogio.nsecsElapsed()) / 1e9;
    resultado.confirmadas = confirmadas;
    resultado.deadlocks = deadlocks;
    resultado.recusas = recusas;
    resultado.cpuServidor = double(cpuMicros) / 1e6;
    return resultado;
}

} // namespace testdb
