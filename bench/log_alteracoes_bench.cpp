// The change log of products, grade items, prices and batches: the same statements with the log
// and with it switched off, on a product of 400 grade items (20 colours x 20 sizes) with a price
// in each of 20 price tables. Each round, inside a transaction rolled back at its end, runs one
// statement that changes all 8,000 prices, one that inserts 8,000 prices for 20 other tables,
// one that changes the 400 grade items, and 400 statements that change one price each (the way
// a row-by-row save writes); then the same inside a transaction whose first statement switches
// the log's triggers off. The statements of one row run first in each round. The medians are
// printed side by side with their ratio: a logged row should cost at most half as much again as
// an unlogged one.
// Run only this one with: bench/run.sh --benchmark_filter=Log_Alteracoes
#include "conexoes_sessao.h"
#include "fumaca.h"
#include "mediana.h"
#include "platform/data/connection.h"
#include "platform/data/query.h"
#include "platform/exception.h"
#include "support/testdb.h"

#include <QElapsedTimer>
#include <QString>
#include <QStringList>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <functional>
#include <vector>

using namespace Qt::StringLiterals;

namespace log_alteracoes_bench {

// The product 001/ 9200 of grade 60, prices in the tables 101-120 (121-140 stay empty for the
// insert). The triggers and foreign-key checks are off, as in a bulk load.
const char *const kLoja = R"SQL(
SET search_path = "LOJARA", public, oracle, pg_catalog;
SET session_replication_role = replica;
INSERT INTO td_fil (codfil, nomfil, filati, ufloja) VALUES ('001', 'LOJA 1', 'T', 'SP') ON CONFLICT (codfil) DO NOTHING;
INSERT INTO td_div (codtab, nomdiv) VALUES (60, 'COR');
INSERT INTO tt_div (codite, coddiv, nomite, nomext, orddiv) SELECT 700 + c, 60, 'COR ' || c, 'COR ' || c, c FROM generate_series(1, 20) c;
INSERT INTO td_sub (codtab, nomsub) VALUES (60, 'TAMANHO');
INSERT INTO tt_sub (codite, codsub, nomite, nomext, ordsub, fatcon) SELECT 800 + t, 60, 'T' || t, 'T' || t, t, 1 FROM generate_series(1, 20) t;
INSERT INTO td_gra (codtab, nomgra, coddiv, codsub) VALUES (60, 'GRADE DO LOG', 60, 60);
INSERT INTO tt_tpr (codfil, codpre, despre, codmoe, varejo) SELECT '001', 100 + n, 'TABELA ' || n, 'R', 1 FROM generate_series(1, 40) n;
INSERT INTO tt_pro (filmat, codmat, desmat, codgra, tippro, unidad, unifor, valcon) VALUES ('001', ' 9200', 'PRODUTO DO LOG', 60, '0', 'UN', 'UN', 1);
INSERT INTO tt_gra (filmat, codmat, codcor, codtam, refpro, graati, unidad, unifor, valcon, locali)
SELECT '001', ' 9200', 700 + c, 800 + t, 'LOG-' || c || '-' || t, 'T', 'UN', 'UN', 1, 'A1' FROM generate_series(1, 20) c, generate_series(1, 20) t;
INSERT INTO tt_pre (filpre, codpre, filmat, codmat, codcor, codtam, precov, codmoe, flgest)
SELECT '001', 100 + n, filmat, codmat, codcor, codtam, 20 + n, 'R', 'T' FROM tt_gra CROSS JOIN generate_series(1, 20) n WHERE codmat = ' 9200';
RESET session_replication_role;
ANALYZE;
)SQL";

const QString kSemLog = u"ALTER TABLE TT_PRO DISABLE TRIGGER TG_PRO_LOG_ALTERACAO;"
                        u" ALTER TABLE TT_GRA DISABLE TRIGGER TG_GRA_LOG_ALTERACAO;"
                        u" ALTER TABLE TT_PRE DISABLE TRIGGER TG_PRE_LOG_ALTERACAO;"
                        u" ALTER TABLE TT_PRE DISABLE TRIGGER TG_PRE_LOG_INCLUSAO"_s;

struct Medida {
    explicit Medida(const char *n) : nome(n) {}
    const char *nome;
    std::vector<qint64> comLog, semLog;
    int linhas = 0;
};

void Log_Alteracoes(benchmark::State &state)
{
    const QString banco = testdb::createDatabase(u"log_bench"_s);
    testdb::superuserExec(banco, QString::fromUtf8(kLoja));
    ConexoesSessaoEmprestadas conexoes;
    Connection *c = conexoes.geral;
    c->Close();
    c->Open(testdb::params(banco));
    Query precos(c), insere(c), grade(c), umPreco(c), chaves(c);
    precos.SQL().SetText(u"UPDATE TT_PRE SET PRECOV = PRECOV + :V, ULTREA = localtimestamp(0)"
                         u" WHERE FILMAT = '001' AND CODMAT = ' 9200'"_s);
    insere.SQL().SetText(u"INSERT INTO TT_PRE (FILPRE, CODPRE, FILMAT, CODMAT, CODCOR, CODTAM, PRECOV, CODMOE, FLGEST)"
                         u" SELECT FILPRE, CODPRE + 20, FILMAT, CODMAT, CODCOR, CODTAM, PRECOV + :V, CODMOE, FLGEST"
                         u" FROM TT_PRE WHERE FILMAT = '001' AND CODMAT = ' 9200' AND CODPRE <= 120"_s);
    grade.SQL().SetText(u"UPDATE TT_GRA SET LOCALI = :L, MARKUP = :V WHERE FILMAT = '001' AND CODMAT = ' 9200'"_s);
    umPreco.SQL().SetText(u"UPDATE TT_PRE SET PRECOV = PRECOV + :V WHERE FILPRE = '001' AND SEQUEN = :S"_s);
    chaves.SQL().SetText(u"SELECT SEQUEN FROM TT_PRE WHERE FILMAT = '001' AND CODMAT = ' 9200' AND CODPRE = 101"_s);
    chaves.Open();
    std::vector<int> sequencias;
    for (; !chaves.Eof(); chaves.Next())
        sequencias.push_back(chaves.Fields(0).AsInteger());
    // the statements of one row first: what the session keeps from them must not slow the larger ones
    Medida medidas[] = {Medida("8.000 preços numa instrução"), Medida("8.000 preços incluídos numa instrução"),
                        Medida("400 itens de grade numa instrução"), Medida("400 preços, uma instrução cada")};
    QElapsedTimer relogio;
    int rodada = 0;
    try {
        for (auto _ : state) {
            ++rodada;
            for (const bool comLog : {true, false}) {
                const auto mede = [&](Medida &m, const std::function<int()> &passo) {
                    relogio.start();
                    m.linhas = passo();
                    (comLog ? m.comLog : m.semLog).push_back(relogio.nsecsElapsed());
                };
                c->StartTransaction();
                if (!comLog)
                    c->ExecuteDirect(kSemLog);
                mede(medidas[3], [&] {
                    int n = 0;
                    for (const int s : sequencias) {
                        umPreco.ParamByName(u"V"_s).SetAsInteger(rodada);
                        umPreco.ParamByName(u"S"_s).SetAsInteger(s);
                        umPreco.ExecSQL();
                        n += umPreco.RowsAffected();
                    }
                    return n;
                });
                mede(medidas[0], [&] {
                    precos.ParamByName(u"V"_s).SetAsInteger(rodada);
                    precos.ExecSQL();
                    return precos.RowsAffected();
                });
                mede(medidas[1], [&] {
                    insere.ParamByName(u"V"_s).SetAsInteger(rodada);
                    insere.ExecSQL();
                    return insere.RowsAffected();
                });
                mede(medidas[2], [&] {
                    grade.ParamByName(u"L"_s).SetAsString(u"B%1"_s.arg(rodada));
                    grade.ParamByName(u"V"_s).SetAsInteger(rodada);
                    grade.ExecSQL();
                    return grade.RowsAffected();
                });
                c->Rollback();
            }
        }
    } catch (const std::exception &e) {
        if (c->InTransaction())
            c->Rollback();
        state.SkipWithError(ExceptionText(e).toStdString().c_str());
    }
    std::fprintf(stderr, "\nregistro de alterações, mediana de %d rodadas (com registro / sem ele)\n", rodada);
    for (const Medida &m : medidas) {
        const double com = Mediana(m.comLog), sem = Mediana(m.semLog);
        std::fprintf(stderr, "  %-40s %5d linhas: com %.1f ms, sem %.1f ms, razão %.2f\n", m.nome, m.linhas, com, sem,
                     sem > 0 ? com / sem : 0);
    }
    state.counters["precos_razao"] = Mediana(medidas[0].semLog) > 0 ? Mediana(medidas[0].comLog) / Mediana(medidas[0].semLog) : 0;
    conexoes.Devolve();
    testdb::dropDatabase(banco);
}
BENCHMARK(Log_Alteracoes)->Iterations(Vezes(7))->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace log_alteracoes_bench
