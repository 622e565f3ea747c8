// The collector import and the price formation's searches on the large store of
// bench/gera_estoque.sql:
//   - a 20,000-line collector file staged as the import stages it (one insert a line, the
//     database finding each code's grade reference), reviewed, summed into an inventory of
//     20,000 items and removed, in one transaction; beside it the plain select of a grade item
//     by its reference;
//   - the price formation's search (view, supplier, price tables' states) by product key on
//     both views and by supplier on the purchases' view; beside it the plain indexed select of
//     the product's work rows.
// The plans' scans are printed at the end. Environment: as the stock benchmarks
// (LJ_BENCH_ITENS, LJ_BENCH_MOVIMENTOS, LJ_BENCH_ESTOQUE_DB).
// Run only these with: bench/run.sh --benchmark_filter='Coletor|Fpv'
#include "fumaca.h"
#include "loja_estoque.h"
#include "media_passo.h"
#include "planos.h"
#include "platform/data/connection.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "support/testdb.h"

#include <QElapsedTimer>
#include <QString>
#include <QStringList>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <utility>
#include <vector>

using namespace Qt::StringLiterals;

namespace coletor_fpv_bench {

const int kLinhas = Tamanho(20000, 200);   // lines of the file and items of the inventory

// The inventory the collector file is counted into: 20,000 grade items of branch 001 spread
// over the store (idempotent).
const char *const kInventario = R"SQL(
SET search_path = "LOJARA", public, oracle, pg_catalog;
INSERT INTO tt_inv (codfil, sequen, titinv, flgest, codmul)
VALUES ('001', '     99999', 'BENCH COLETOR', 'A', 0) ON CONFLICT DO NOTHING;
INSERT INTO tt_iin (codfil, sequen, numite, filmat, codmat, codcor, codtam, qtdest, reserv)
SELECT '001', '     99999', row_number() OVER (ORDER BY gra.sequen), gra.filmat, gra.codmat, gra.codcor, gra.codtam, 0, 0
  FROM tt_gra gra
 WHERE gra.sequen IN (SELECT (g * 7919) % (SELECT max(sequen) FROM tt_gra) + 1 FROM generate_series(1, %1) g)
   AND NOT EXISTS (SELECT 1 FROM tt_iin WHERE codfil = '001' AND sequen = '     99999');
ANALYZE tt_iin;
ANALYZE tw_fpv;
ANALYZE tt_pre;
)SQL";

// The statements of the import (the reading staged under the session, the review, the sum
// into the last counts, the removal of the staging rows).
const QString kEstagia = u"INSERT INTO TW_IIN ( USERID, REFPRO, CODFIL, CONULT, ZERESQ ) "
                         "VALUES ( USERENV('SESSIONID'), TRIM(:REFPRO::text), '001', :CONULT::numeric , 'F' )"_s;
const QString kRevisao = uR"(SELECT WIIN.CODFIL, WIIN.REFPRO, CASE WHEN GRA.REFPRO IS NULL THEN 'F' ELSE 'T' END AS ACHOU,
       TRIM(COALESCE(PRO.DESECF, PRO.DESMAT)) AS NOMPRO, WIIN.CONULT
  FROM TW_IIN WIIN
  LEFT JOIN TT_GRA GRA ON GRA.REFPRO = WIIN.REFGRA
  LEFT JOIN TT_PRO PRO ON PRO.FILMAT = GRA.FILMAT AND PRO.CODMAT = GRA.CODMAT
 WHERE WIIN.USERID = USERENV('SESSIONID')
 ORDER BY 3, 2)"_s;
const QString kSoma = uR"(UPDATE TT_IIN IIN
   SET CONULT = (SELECT SUM(WIIN.CONULT)
                   FROM TW_IIN WIIN
                   JOIN TT_GRA GRA ON GRA.REFPRO = WIIN.REFGRA
                  WHERE WIIN.USERID = USERENV('SESSIONID')
                    AND GRA.FILMAT = IIN.FILMAT AND GRA.CODMAT = IIN.CODMAT
                    AND GRA.CODCOR = IIN.CODCOR AND GRA.CODTAM = IIN.CODTAM)
 WHERE IIN.CODFIL = '001' AND IIN.SEQUEN = '     99999')"_s;
const QString kApaga = u"DELETE FROM TW_IIN WHERE USERID = USERENV('SESSIONID')"_s;

// The price formation's search: its columns from the view, the supplier, the price table's
// state.
QString BuscaFormacao(const QString &visao, const QString &condicoes)
{
    return uR"(SELECT FPV.*, CLI.NOMCLI AS FOR_NOMCLI, TPR.UF_TPR,
       COALESCE(FPV.VLR_VENPIS,0)+COALESCE(FPV.VLR_VENCOF,0)+COALESCE(FPV.VLRSOC,0)+COALESCE(FPV.VLRIRE,0)
       +COALESCE(FPV.VLRCOM,0)+COALESCE(FPV.VLROPE,0)+COALESCE(FPV.VLRIVE,0) AS TOTVEN,
       CASE WHEN FPV.PREPSI = 'T' AND FPV.PRECAL IS NOT NULL THEN PRECOPSICOLOGICO(FPV.PRECAL) END AS PRESUG,
       FPV.PRECAL * FPV.MULTIP AS EDPREMUL
  FROM TT_CLI CLI
 INNER JOIN )"_s + visao + uR"( FPV ON CLI.FILCLI = FPV.FILFOR AND CLI.CODCLI = FPV.CODFOR
 INNER JOIN (SELECT TPR.CODFIL, TPR.CODPRE, COALESCE(DES.UFLOJA, LOJ.UFLOJA) AS UF_TPR
               FROM TT_TPR TPR
               LEFT JOIN TD_FIL DES ON DES.CODFIL = TPR.FILDES
              CROSS JOIN (SELECT FIL.UFLOJA FROM TT_IDF IDF JOIN TD_FIL FIL ON FIL.CODFIL = IDF.CODLOJ) LOJ) TPR
         ON TPR.CODFIL = FPV.FILPRE AND TPR.CODPRE = FPV.CODPRE
 WHERE 1 = 1 )"_s + condicoes + u" ORDER BY FPV.DESMAT, FPV.ESPMAT, FPV.ORDDIV, FPV.ORDSUB, FPV.DESPRE, FPV.DOCUME, FPV.PRECAL "_s;
}

struct Amostra {
    QString filmat, codmat, filfor, codfor, refpro;
};

struct Ambiente {
    QString banco;
    Connection *geral = nullptr;
    std::vector<Amostra> amostras;
    QStringList codigos;   // the collector file: code per line
    QStringList planos;    // name and statement of each plan printed at the end

    Ambiente()
    {
        banco = BancoLojaEstoque();
        QElapsedTimer relogio;
        relogio.start();
        testdb::superuserExec(banco, QString::fromUtf8(kInventario).arg(kLinhas));
        // The staging table as its cleanup leaves it: no pages. Statistics taken while its
        // pages hold only dead or uncommitted rows say "no rows in many pages", and with them
        // the planner reads every staged row once per inventory item in the confirmation's sum
        // (minutes for this file in place of seconds).
        testdb::superuserExec(banco, u"VACUUM ANALYZE \"LOJARA\".tw_iin"_s);
        std::fprintf(stderr, "inventário do coletor: %.1f s\n", relogio.elapsed() / 1000.0);
        geral = new Connection(u"ColetorFpvBench"_s);
        geral->Open(testdb::params(banco));
        // 64 products with purchases, their suppliers and a grade reference of each
        Query q(geral);
        q.SQL().SetText(u"SELECT fpv.filmat, fpv.codmat, fpv.filfor, fpv.codfor, gra.refpro FROM tw_fpv fpv "
                        "JOIN tt_gra gra ON gra.filmat = fpv.filmat AND gra.codmat = fpv.codmat "
                        " AND gra.codcor = fpv.codcor AND gra.codtam = fpv.codtam "
                        "WHERE fpv.sequen IS NOT NULL AND fpv.numite = 1 AND mod(btrim(fpv.sequen)::bigint, 157) = 3 "
                        "ORDER BY fpv.codfil, fpv.sequen LIMIT 64"_s);
        q.Open();
        for (; !q.Eof(); q.Next())
            amostras.push_back({q.Fields(0).AsString(), q.Fields(1).AsString(), q.Fields(2).AsString(),
                                q.Fields(3).AsString(), q.Fields(4).AsString()});
        if (amostras.empty())
            qFatal("a loja não tem linhas de formação de preço");
        // the collector file: a grade reference in three lines of ten, a barcode in five, a
        // barcode read with a leading zero in one, an unknown code in one
        Query c(geral);
        c.SQL().SetText(u"SELECT gra.refpro, ean.codean FROM tt_gra gra JOIN tt_ean ean ON ean.filmat = gra.filmat "
                        " AND ean.codmat = gra.codmat AND ean.codcor = gra.codcor AND ean.codtam = gra.codtam "
                        "JOIN tt_iin iin ON iin.filmat = gra.filmat AND iin.codmat = gra.codmat "
                        " AND iin.codcor = gra.codcor AND iin.codtam = gra.codtam "
                        "WHERE iin.codfil = '001' AND iin.sequen = '     99999'"_s);
        c.Open();
        int i = 0;
        for (; !c.Eof() && codigos.size() < kLinhas; c.Next(), ++i) {
            const QString ref = c.Fields(0).AsString(), ean = c.Fields(1).AsString();
            switch (i % 10) {
            case 0: case 1: case 2: codigos << ref; break;
            case 8: codigos << u"0"_s + ean; break;
            case 9: codigos << u"X"_s + QString::number(i); break;
            default: codigos << ean; break;
            }
        }
    }
};

Ambiente &ambiente()
{
    static Ambiente *a = new Ambiente;
    return *a;
}

void registraPlano(const QString &nome, const QString &sql)
{
    Ambiente &a = ambiente();
    if (!a.planos.contains(nome))
        a.planos << nome << sql;
}

void BM_ColetorImporta20000Linhas(benchmark::State &state)
{
    Ambiente &a = ambiente();
    Connection &g = *a.geral;
    double estagio = 0, revisao = 0, soma = 0;
    int achados = 0;
    MediaPasso(state, [&] {
        QElapsedTimer relogio;
        g.StartTransaction();
        relogio.start();
        Query ins(&g);
        ins.SQL().SetText(kEstagia);
        for (int i = 0; i < a.codigos.size(); ++i) {
            ins.ParamByName(u"REFPRO"_s).SetValue(a.codigos[i]);
            ins.ParamByName(u"CONULT"_s).SetValue(1 + i % 3);
            ins.ExecSQL();
        }
        estagio += relogio.restart() / 1000.0;
        Query rev(&g);
        rev.SQL().SetText(kRevisao);
        rev.Open();
        achados = 0;
        for (; !rev.Eof(); rev.Next())
            achados += rev.Fields(2).AsString() == u"T"_s;
        revisao += relogio.restart() / 1000.0;
        Query upd(&g);
        upd.SQL().SetText(kSoma);
        upd.ExecSQL();
        Query del(&g);
        del.SQL().SetText(kApaga);
        del.ExecSQL();
        g.Commit();
        soma += relogio.restart() / 1000.0;
    });
    const double n = double(state.iterations());
    state.counters["linhas"] = double(a.codigos.size());
    state.counters["achadas"] = achados;
    state.counters["estagio_s"] = estagio / n;
    state.counters["revisao_s"] = revisao / n;
    state.counters["soma_s"] = soma / n;
    registraPlano(u"revisão do coletor"_s, kRevisao);
    registraPlano(u"soma nas contagens"_s, kSoma);
}
BENCHMARK(BM_ColetorImporta20000Linhas)->Unit(benchmark::kMillisecond)->Iterations(Vezes(3))->UseManualTime();

void BM_ColetorSelectIndexado(benchmark::State &state)
{
    Ambiente &a = ambiente();
    Query q(a.geral);
    q.SQL().SetText(u"SELECT GRA.REFPRO FROM TT_GRA GRA WHERE GRA.REFPRO = :R::text"_s);
    size_t i = 0;
    for (auto _ : state) {
        q.Close();
        q.ParamByName(u"R"_s).SetValue(a.amostras[i++ % a.amostras.size()].refpro);
        q.Open();
    }
}
BENCHMARK(BM_ColetorSelectIndexado)->Unit(benchmark::kMillisecond);

void buscaFormacao(benchmark::State &state, const QString &visao, bool porFornecedor)
{
    Ambiente &a = ambiente();
    const QString condicao = porFornecedor
        ? u"   AND FPV.FILFOR = :FILFOR  AND FPV.CODFOR =  :CODFOR   AND FPV.ATUCUS <> 'F'   AND FPV.TPR_SIGNAT >= 0"_s
        : u"   AND FPV.FILMAT     = :FILMAT AND FPV.CODMAT = :CODMAT   AND FPV.TPR_SIGNAT >= 0"_s
              + (visao == u"TV_FPV"_s ? u"   AND FPV.ATUCUS <> 'F'"_s : QString());
    const QString sql = BuscaFormacao(visao, condicao);
    Query q(a.geral);
    q.SQL().SetText(sql);
    size_t i = 0;
    int linhas = 0;
    for (auto _ : state) {
        const Amostra &am = a.amostras[i++ % a.amostras.size()];
        q.Close();
        if (porFornecedor) {
            q.ParamByName(u"FILFOR"_s).SetValue(am.filfor);
            q.ParamByName(u"CODFOR"_s).SetValue(am.codfor);
        } else {
            q.ParamByName(u"FILMAT"_s).SetValue(am.filmat);
            q.ParamByName(u"CODMAT"_s).SetValue(am.codmat);
        }
        q.Open();
        linhas += q.RecordCount();
    }
    state.counters["linhas"] = benchmark::Counter(linhas, benchmark::Counter::kAvgIterations);
    const Amostra &am = a.amostras.front();
    QString explicado = sql;
    explicado.replace(u":FILFOR"_s, u"'"_s + am.filfor + u"'"_s).replace(u":CODFOR"_s, u"'"_s + am.codfor + u"'"_s)
        .replace(u":FILMAT"_s, u"'"_s + am.filmat + u"'"_s).replace(u":CODMAT"_s, u"'"_s + am.codmat + u"'"_s);
    registraPlano(visao + (porFornecedor ? u" por fornecedor"_s : u" por produto"_s), explicado);
}

void BM_FpvCompraPorProduto(benchmark::State &state) { buscaFormacao(state, u"TV_FPV"_s, false); }
BENCHMARK(BM_FpvCompraPorProduto)->Unit(benchmark::kMillisecond);

void BM_FpvCadastroPorProduto(benchmark::State &state) { buscaFormacao(state, u"TV_FPV_SIM"_s, false); }
BENCHMARK(BM_FpvCadastroPorProduto)->Unit(benchmark::kMillisecond);

void BM_FpvCompraPorFornecedor(benchmark::State &state) { buscaFormacao(state, u"TV_FPV"_s, true); }
BENCHMARK(BM_FpvCompraPorFornecedor)->Unit(benchmark::kMillisecond);

void BM_FpvSelectIndexado(benchmark::State &state)
{
    Ambiente &a = ambiente();
    Query q(a.geral);
    q.SQL().SetText(u"SELECT * FROM TW_FPV WHERE FILMAT = :F AND CODMAT = :C"_s);
    size_t i = 0;
    for (auto _ : state) {
        const Amostra &am = a.amostras[i++ % a.amostras.size()];
        q.Close();
        q.ParamByName(u"F"_s).SetValue(am.filmat);
        q.ParamByName(u"C"_s).SetValue(am.codmat);
        q.Open();
    }
    // the plans, once every benchmark of this file has run (this function runs more than once
    // while the library settles the number of iterations)
    static bool impressos = false;
    if (std::exchange(impressos, true))
        return;
    for (int k = 0; k + 1 < a.planos.size(); k += 2)
        ImprimePlano(a.geral, qPrintable(a.planos[k]), a.planos[k + 1]);
    ImprimePlanoRotina(a.banco, "estágio de uma leitura (gatilho)",
                       u"INSERT INTO tw_iin (userid, refpro, codfil, conult, zeresq) VALUES (pg_backend_pid(), '0"_s
                           + a.codigos.value(5) + u"', '001', 1, 'F')"_s,
                       0);
}
BENCHMARK(BM_FpvSelectIndexado)->Unit(benchmark::kMillisecond);

} // namespace coletor_fpv_bench
