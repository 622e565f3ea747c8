// Inventories on the large store of bench/gera_estoque.sql: loading the items of an inventory
// of five items, of ten thousand, of one department and of a whole branch (each order of the
// screen for the department), each beside a plain select of the inventory's TT_IIN rows by key
// in the same run; applying the department's, the ten thousand items' and the branch's (rolled
// back, so every run applies the same counts); an item by number as the save reads the items it
// changed, beside a plain select of one item by key; finding an inventory by number. The plans printed
// are those of the program's own statements with the values bound as the program binds them (the
// items' under the server's settings of their load).
// The search dialog's statement over a thousand and two inventories (no filter, by title, by an
// item they hold, by state and creator) beside a plain select of a header by key.
// Run only these with: bench/run.sh --benchmark_filter=Inventario
#include "fumaca.h"
#include "loja_estoque.h"
#include "mediana.h"
#include "planos.h"
#include "platform/data/connection.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "stock/ljdinven.h"
#include "stock/ljdlcinv.h"
#include "stock/ljflcinv.h"
#include "support/testdb.h"

#include <QCheckBox>
#include <QDate>
#include <QDateTime>
#include <QTime>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QString>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <vector>

using namespace Qt::StringLiterals;

namespace inventario_bench {

// Two open inventories of branch 001, main stock, with two counts in three typed: the
// department 3 and every balance row of the branch.
const char kInventarios[] = R"(
SET search_path = "LOJARA", public, oracle, pg_catalog;
INSERT INTO td_med (codtab, unimed) VALUES ('UN', 'UNIDADE') ON CONFLICT DO NOTHING;
-- the user who creates the inventories and applies them
INSERT INTO tt_usu (filusu, codusu, apeusu, nomusu) VALUES ('001', '     2', 'CONTADOR', 'CONTADOR DE ESTOQUE')
  ON CONFLICT DO NOTHING;
DELETE FROM tt_iin WHERE codfil = '001' AND sequen BETWEEN '     80001' AND '     90003';
DELETE FROM tt_inv WHERE codfil = '001' AND sequen BETWEEN '     80001' AND '     90003';
INSERT INTO tt_inv (codfil, sequen, titinv, filcri, codcri, datcri, flgest, codmul) VALUES
  ('001', '     90001', 'DEPARTAMENTO 3', '001', '     2', timestamp '2025-12-01 08:00', 'A', 0),
  ('001', '     90002', 'FILIAL INTEIRA', '001', '     2', timestamp '2025-12-02 08:00', 'A', 0),
  ('001', '     90003', 'DEZ MIL ITENS', '001', '     2', timestamp '2025-12-03 08:00', 'A', 0);
-- a thousand earlier inventories of five items each, most of them applied
INSERT INTO tt_inv (codfil, sequen, titinv, filcri, codcri, datcri, filenc, codenc, datenc, flgest, codmul)
SELECT '001', lpad((80000 + i)::text, 10), 'CONTAGEM ' || i, '001', '     2',
       timestamp '2024-01-01 08:00' + i * interval '12 hours',
       CASE WHEN i % 10 <> 0 THEN '001' END, CASE WHEN i % 10 <> 0 THEN '     2' END,
       CASE WHEN i % 10 <> 0 THEN timestamp '2024-01-01 18:00' + i * interval '12 hours' END,
       CASE WHEN i % 10 <> 0 THEN 'E' ELSE 'A' END, 0
  FROM generate_series(1, 1000) i;
INSERT INTO tt_iin (codfil, sequen, numite, filmat, codmat, codcor, codtam, qtdest, reserv, conult)
SELECT '001', lpad((80000 + i)::text, 10), k + 1, gra.filmat, gra.codmat, gra.codcor, gra.codtam, 1, 0, 1
  FROM generate_series(1, 1000) i CROSS JOIN generate_series(0, 4) k
  JOIN tt_gra gra ON gra.sequen = 1 + (i * 97 + k * 7919) % (SELECT count(*) FROM tt_gra);
INSERT INTO tt_iin (codfil, sequen, numite, filmat, codmat, codcor, codtam, qtdest, reserv, conult)
SELECT '001', '     90001', row_number() OVER (ORDER BY sal.filmat, sal.codmat, sal.codcor, sal.codtam),
       sal.filmat, sal.codmat, sal.codcor, sal.codtam, sal.qtdest, sal.reserv,
       CASE WHEN sal.sequen % 3 <> 0 THEN sal.qtdest + sal.sequen % 3 - 1 END
  FROM tt_sal sal JOIN tt_pro pro ON pro.filmat = sal.filmat AND pro.codmat = sal.codmat
 WHERE sal.codfil = '001' AND sal.codmul = 0 AND pro.depart = 3;
INSERT INTO tt_iin (codfil, sequen, numite, filmat, codmat, codcor, codtam, qtdest, reserv, conult)
SELECT '001', '     90002', row_number() OVER (ORDER BY sal.filmat, sal.codmat, sal.codcor, sal.codtam),
       sal.filmat, sal.codmat, sal.codcor, sal.codtam, sal.qtdest, sal.reserv,
       CASE WHEN sal.sequen % 3 <> 0 THEN sal.qtdest + sal.sequen % 3 - 1 END
  FROM tt_sal sal WHERE sal.codfil = '001' AND sal.codmul = 0;
INSERT INTO tt_iin (codfil, sequen, numite, filmat, codmat, codcor, codtam, qtdest, reserv, conult)
SELECT '001', '     90003', row_number() OVER (ORDER BY sal.sequen), sal.filmat, sal.codmat, sal.codcor, sal.codtam,
       sal.qtdest, sal.reserv, CASE WHEN sal.sequen % 3 <> 0 THEN sal.qtdest + sal.sequen % 3 - 1 END
  FROM (SELECT * FROM tt_sal WHERE codfil = '001' AND codmul = 0 ORDER BY sequen LIMIT 10000) sal;
ANALYZE tt_inv;
ANALYZE tt_iin;
)";

const QString kDepartamento = u"     90001"_s;
const QString kFilial = u"     90002"_s;
const QString kDezMil = u"     90003"_s;
const QString kCinco = u"     80001"_s;

struct Ambiente {
    QString banco;
    Connection *geral = nullptr;
    Ambiente()
    {
        banco = BancoLojaEstoque();
        QElapsedTimer relogio;
        relogio.start();
        testdb::superuserExec(banco, QString::fromUtf8(kInventarios));
        std::fprintf(stderr, "inventários: %.1f s\n", relogio.elapsed() / 1000.0);
        geral = new Connection(u"InventarioBench"_s);
        geral->Open(testdb::params(banco));
        TdmInventario dm(nullptr, geral);
        dm.AbreItens(u"001"_s, kDezMil, 0, 0, false);
        {
            // under the server's settings of the load, given back after
            const auto ajustes = TdmInventario::AjustesDoServidor(dm.CargaPorFaixa(u"001"_s, kDezMil));
            for (const auto &[nome, valor] : ajustes)
                geral->ExecuteDirect(u"SET %1 = '%2'"_s.arg(nome, valor));
            ImprimePlano("itens do inventário (Nome)", *dm.quDin_ItensInventario);
            for (const auto &a : ajustes)
                geral->ExecuteDirect(u"RESET %1"_s.arg(a.first));
        }
        Query item(geral);
        ItemPorNumero(item, 1);
        ImprimePlano("item por número", item);
    }
    // The program's statement of the items the save changed, for one number.
    static void ItemPorNumero(Query &q, int numite)
    {
        if (q.SQL().Count() == 0)
            q.SQL().SetText(TdmInventario::SqlItensPorNumero());
        q.Close();
        q.ParamByName(u"CODFIL"_s).SetAsString(u"001"_s);
        q.ParamByName(u"SEQUEN"_s).SetAsString(kDezMil);
        q.ParamByName(u"NUMITES"_s).SetAsString(u"{%1}"_s.arg(numite));
        q.Open();
    }
};

Ambiente &ambiente()
{
    static Ambiente *a = new Ambiente;
    return *a;
}

// 0 the department, 1 the whole branch, 2 ten thousand items, 3 five items.
QString numero(int64_t qual)
{
    static const QString numeros[] = {kDepartamento, kFilial, kDezMil, kCinco};
    return numeros[qual];
}

void BM_InventarioCarga(benchmark::State &state)
{
    Ambiente &a = ambiente();
    TdmInventario dm(nullptr, a.geral);
    const QString seq = numero(state.range(0));
    for (auto _ : state) {
        dm.AbreItens(u"001"_s, seq, 0, int(state.range(1)), false);
        benchmark::DoNotOptimize(dm.quDin_ItensInventario->RecordCount());
    }
    state.counters["itens"] = dm.quDin_ItensInventario->RecordCount();
}

// The same rows by key, without joins: what the load adds to reading them.
void BM_InventarioSelectIIN(benchmark::State &state)
{
    Ambiente &a = ambiente();
    Query q(a.geral);
    q.SQL().SetText(u"SELECT * FROM TT_IIN WHERE CODFIL = :CODFIL AND SEQUEN = :SEQUEN"_s);
    for (auto _ : state) {
        q.Close();
        q.ParamByName(u"CODFIL"_s).SetAsString(u"001"_s);
        q.ParamByName(u"SEQUEN"_s).SetAsString(numero(state.range(0)));
        q.Open();
        benchmark::DoNotOptimize(q.RecordCount());
    }
    state.counters["itens"] = q.RecordCount();
}

// Each load beside the plain select of its rows, in this order.
BENCHMARK(BM_InventarioCarga)->Args({3, 0})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_InventarioSelectIIN)->Arg(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_InventarioCarga)->Args({2, 0})->Args({2, 2})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_InventarioSelectIIN)->Arg(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_InventarioCarga)
    ->ArgsProduct({{0}, {0, 1, 2, 3, 4, 5, 6, 7, 8}})
    ->Iterations(Vezes(1))
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_InventarioSelectIIN)->Arg(0)->Iterations(Vezes(1))->Unit(benchmark::kMillisecond);
BENCHMARK(BM_InventarioCarga)->Args({1, 0})->Args({1, 2})->Iterations(Vezes(1))->Unit(benchmark::kMillisecond);
BENCHMARK(BM_InventarioSelectIIN)->Arg(1)->Iterations(Vezes(1))->Unit(benchmark::kMillisecond);

// Applying the department's, the ten thousand items' and the branch's: the header locked, the
// entries of every counted item written in one statement, the header closed; rolled back at the
// end of each run. Beside it, in the same transaction, the entries it wrote (read apart first)
// inserted into a copy of TT_LAN without triggers (aplica_por_copia: the apply's time over that
// copy's), and into one with TT_LAN's foreign keys and no other trigger (copia_com_chaves_ms);
// and what the balance triggers must write besides, each by one statement: the daily summaries
// of the apply's day for those items inserted into a copy of TR_MOV with its foreign key
// (copia_resumos_ms), and their balance rows updated (saldos_ms). With state.range(1) the
// inventory is applied at its own date, moved first to the middle of the store's past
// (2024-06-01): every day after it moves too.
void BM_InventarioAplica(benchmark::State &state)
{
    Ambiente &a = ambiente();
    TdmInventario dm(nullptr, a.geral);
    const QString seq = numero(state.range(0));
    const bool naData = state.range(1) != 0;
    a.geral->ExecuteDirect(u"CREATE TABLE IF NOT EXISTS bench_lan_inv (LIKE tt_lan INCLUDING DEFAULTS INCLUDING INDEXES)"_s);
    // the same copy with TT_LAN's foreign keys: what the row checks alone add to the insert
    a.geral->ExecuteDirect(u"DO $$ BEGIN IF to_regclass('bench_lan_inv_chaves') IS NULL THEN"
                           " CREATE TABLE bench_lan_inv_chaves (LIKE tt_lan INCLUDING DEFAULTS INCLUDING INDEXES);"
                           " ALTER TABLE bench_lan_inv_chaves ADD FOREIGN KEY (codfil) REFERENCES td_fil (codfil),"
                           " ADD FOREIGN KEY (codmul) REFERENCES td_mul (codtab),"
                           " ADD FOREIGN KEY (tiplan) REFERENCES td_lan (codtab),"
                           " ADD FOREIGN KEY (filmat, codmat, codcor, codtam) REFERENCES tt_gra (filmat, codmat, codcor, codtam),"
                           " ADD FOREIGN KEY (fillot, seqlot) REFERENCES tt_lot (codfil, sequen);"
                           " END IF; END $$"_s);
    // a copy of the daily summaries with their foreign key
    a.geral->ExecuteDirect(u"DO $$ BEGIN IF to_regclass('bench_mov_inv_chaves') IS NULL THEN"
                           " CREATE TABLE bench_mov_inv_chaves (LIKE tr_mov INCLUDING DEFAULTS INCLUDING INDEXES);"
                           " ALTER TABLE bench_mov_inv_chaves"
                           " ADD FOREIGN KEY (filmat, codmat, codcor, codtam) REFERENCES tt_gra (filmat, codmat, codcor, codtam);"
                           " END IF; END $$"_s);
    QElapsedTimer relogio;
    std::vector<qint64> aplica, copia, copiaChaves, copiaResumos, saldos;
    int linhas = 0;
    for (auto _ : state) {
        state.PauseTiming();
        dm.AbreCabecalho(u"001"_s, seq);
        dm.quInventario->Edit();
        if (naData)
            dm.quInventario->FieldByName(u"DATCRI"_s).SetValue(QDateTime(QDate(2024, 6, 1), QTime(8, 0)));
        dm.AbreItens(u"001"_s, seq, 0, 0, false);
        a.geral->StartTransaction();
        state.ResumeTiming();
        relogio.start();
        dm.Aplica(naData, false, u"001"_s, u"     2"_s);
        aplica.push_back(relogio.nsecsElapsed());
        state.PauseTiming();
        // the entries it wrote, into a copy of TT_LAN without triggers, in one statement as well
        Query lidas(a.geral);
        lidas.SQL().SetText(u"SELECT count(*) FROM tt_lan WHERE docume = '001/' || TRIM(CAST(:S AS TEXT))"_s);
        lidas.ParamByName(u"S"_s).SetAsString(seq);
        lidas.Open();
        linhas = lidas.Fields(0).AsInteger();
        // read apart first, so the copy times the insert alone
        Query lidasCopia(a.geral);
        lidasCopia.SQL().SetText(u"CREATE TEMP TABLE bench_lan_lidas ON COMMIT DROP AS"
                                 " SELECT * FROM tt_lan WHERE docume = '001/' || TRIM(CAST(:S AS TEXT))"_s);
        lidasCopia.ParamByName(u"S"_s).SetAsString(seq);
        lidasCopia.ExecSQL();
        a.geral->ExecuteDirect(u"CREATE TEMP TABLE bench_mov_lidos ON COMMIT DROP AS"
                               " SELECT m.* FROM (SELECT DISTINCT codfil, codmul, filmat, codmat, codcor, codtam,"
                               "                         date_trunc('day', datmov) AS dia FROM bench_lan_lidas) l"
                               "   JOIN tr_mov m ON m.codfil = l.codfil AND m.codmul = l.codmul AND m.filmat = l.filmat"
                               "                AND m.codmat = l.codmat AND m.codcor = l.codcor AND m.codtam = l.codtam"
                               "                AND m.datmov = l.dia;"
                               "ANALYZE bench_lan_lidas; ANALYZE bench_mov_lidos"_s);
        const auto mede = [&](std::vector<qint64> &onde, const QString &sql) {
            relogio.start();
            Query q(a.geral);
            q.SQL().SetText(sql);
            q.ExecSQL();
            onde.push_back(relogio.nsecsElapsed());
        };
        mede(copia, u"INSERT INTO bench_lan_inv SELECT * FROM bench_lan_lidas"_s);
        mede(copiaChaves, u"INSERT INTO bench_lan_inv_chaves SELECT * FROM bench_lan_lidas"_s);
        mede(copiaResumos, u"INSERT INTO bench_mov_inv_chaves SELECT * FROM bench_mov_lidos"_s);
        mede(saldos, u"UPDATE tt_sal s SET qtdest = s.qtdest + 0 FROM (SELECT DISTINCT codfil, codmul, filmat, codmat,"
                     " codcor, codtam FROM bench_lan_lidas) l"
                     " WHERE s.codfil = l.codfil AND s.codmul = l.codmul AND s.filmat = l.filmat AND s.codmat = l.codmat"
                     " AND s.codcor = l.codcor AND s.codtam = l.codtam"_s);
        a.geral->Rollback();
        state.ResumeTiming();
    }
    state.counters["aplica_ms"] = Mediana(aplica);
    state.counters["copia_sem_gatilhos_ms"] = Mediana(copia);
    state.counters["copia_com_chaves_ms"] = Mediana(copiaChaves);
    state.counters["copia_resumos_ms"] = Mediana(copiaResumos);
    state.counters["saldos_ms"] = Mediana(saldos);
    state.counters["aplica_por_copia"] = Mediana(copia) > 0 ? Mediana(aplica) / Mediana(copia) : 0;
    state.counters["aplica_por_copia_com_chaves"] = Mediana(copiaChaves) > 0 ? Mediana(aplica) / Mediana(copiaChaves) : 0;
    state.counters["linhas"] = linhas;
}
BENCHMARK(BM_InventarioAplica)
    ->Args({0, 0})
    ->Args({2, 0})
    ->Args({2, 1})
    ->Args({0, 1})
    ->Args({1, 0})
    ->Iterations(Vezes(3))
    ->Unit(benchmark::kMillisecond);

// An inventory by its number, and one item of it by number.
void BM_InventarioPorNumero(benchmark::State &state)
{
    Ambiente &a = ambiente();
    TdmInventario dm(nullptr, a.geral);
    for (auto _ : state)
        benchmark::DoNotOptimize(dm.AbreCabecalho(u"001"_s, kFilial));
}
BENCHMARK(BM_InventarioPorNumero)->Unit(benchmark::kMillisecond);

// An item of the ten thousand by number, by the program's statement (the save's read of the
// items it changed), beside a plain select of one item by key.
void BM_InventarioItemPorNumero(benchmark::State &state)
{
    Ambiente &a = ambiente();
    Query q(a.geral);
    int n = 0;
    for (auto _ : state) {
        Ambiente::ItemPorNumero(q, 1 + (n++ * 7919) % 10000);
        benchmark::DoNotOptimize(q.RecordCount());
    }
}
BENCHMARK(BM_InventarioItemPorNumero)->Unit(benchmark::kMillisecond);

void BM_InventarioSelectItem(benchmark::State &state)
{
    Ambiente &a = ambiente();
    Query q(a.geral);
    q.SQL().SetText(u"SELECT NUMITE, CONULT FROM TT_IIN WHERE CODFIL = :CODFIL AND SEQUEN = :SEQUEN AND NUMITE = :NUMITE"_s);
    int n = 0;
    for (auto _ : state) {
        q.Close();
        q.ParamByName(u"CODFIL"_s).SetAsString(u"001"_s);
        q.ParamByName(u"SEQUEN"_s).SetAsString(kDezMil);
        q.ParamByName(u"NUMITE"_s).SetAsInteger(1 + (n++ * 7919) % 10000);
        q.Open();
        benchmark::DoNotOptimize(q.RecordCount());
    }
}
BENCHMARK(BM_InventarioSelectItem)->Unit(benchmark::kMillisecond);

// The search dialog's own statement, built from its filters and opened as "Pesquisar" opens it.
void BM_InventarioPesquisa(benchmark::State &state)
{
    Ambiente &a = ambiente();
    TdmAchaInv dm(nullptr, a.geral);
    TfrmAchaInv form(nullptr, &dm);
    const auto caixa = [&](const char *nome) { form.findChild<QCheckBox *>(QString::fromLatin1(nome))->setChecked(true); };
    switch (state.range(0)) {
    case 1:
        caixa("ckTitulo");
        form.findChild<QLineEdit *>(u"edTitulo"_s)->setText(u"CONTAGEM 77"_s);
        break;
    case 2:
        caixa("ckItem");
        form.findChild<QLineEdit *>(u"edReferencia"_s)->setText(u"R30"_s);
        break;
    case 3: {
        caixa("ckStatus");
        form.findChild<QComboBox *>(u"cbStatus"_s)->setCurrentIndex(0);
        caixa("ckCriador");
        auto *c = form.findChild<QComboBox *>(u"cbCriador"_s);
        c->addItem(u"CONTADOR"_s);
        c->setCurrentIndex(0);
        break;
    }
    default:
        break;
    }
    TextoComValores sql;
    form.MontaPesquisa(sql);
    Query &q = *dm.dinBusca;
    sql.Aplica(q);
    for (auto _ : state) {
        q.Close();
        q.Open();
        for (q.First(); !q.Eof(); q.Next()) {
        }
    }
    state.counters["linhas"] = q.RecordCount();
    static bool impresso[4] = {};
    if (!impresso[state.range(0)]) {
        impresso[state.range(0)] = true;
        QString texto = sql.Linhas().join(u'\n');
        texto.replace(u":TITINV"_s, u"'%CONTAGEM 77%'"_s).replace(u":REFPRO"_s, u"'R30'"_s)
            .replace(u":USUCRI"_s, u"'CONTADOR'"_s);
        ImprimePlano(a.geral, qPrintable(u"pesquisa de inventário %1"_s.arg(state.range(0))), texto);
    }
}
BENCHMARK(BM_InventarioPesquisa)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

// A header by key without joins, and the dialog's check of a typed key.
void BM_InventarioSelectINV(benchmark::State &state)
{
    Ambiente &a = ambiente();
    Query q(a.geral);
    q.SQL().SetText(u"SELECT * FROM TT_INV WHERE CODFIL = :CODFIL AND SEQUEN = :SEQUEN"_s);
    int n = 0;
    for (auto _ : state) {
        q.Close();
        q.ParamByName(u"CODFIL"_s).SetAsString(u"001"_s);
        q.ParamByName(u"SEQUEN"_s).SetAsString(QString::number(80001 + (n++ * 7) % 1000).rightJustified(10, u' '));
        q.Open();
        benchmark::DoNotOptimize(q.RecordCount());
    }
}
BENCHMARK(BM_InventarioSelectINV)->Unit(benchmark::kMillisecond);

void BM_InventarioConfirma(benchmark::State &state)
{
    Ambiente &a = ambiente();
    TdmAchaInv dm(nullptr, a.geral);
    int n = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(
            dm.ExisteInventario(u"001"_s, QString::number(80001 + (n++ * 7) % 1000).rightJustified(10, u' ')));
}
BENCHMARK(BM_InventarioConfirma)->Unit(benchmark::kMillisecond);

} // namespace inventario_bench
