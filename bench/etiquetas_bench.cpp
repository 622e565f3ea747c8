// The product label searches on the large store of bench/gera_estoque.sql, given a price in two
// price tables for every grade item: "Cadastro" with a name filter and "Compra / Transferência"
// over one month of purchases (with every column, and with the columns the label screen
// loads), each beside the plain TV_IPR_FAST select of the same items.
// Run only these with: bench/run.sh --benchmark_filter=Etiquetas
#include "loja_estoque.h"
#include "platform/data/connection.h"
#include "platform/data/query.h"
#include "platform/exception.h"
#include "shipping/ljdetqpr.h"
#include "support/testdb.h"

#include <benchmark/benchmark.h>
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>
#include <QVariant>

using namespace Qt::StringLiterals;

namespace etiquetas_bench {

// Two price tables of branch 001 with a price of every grade item, written once (without the
// tables' triggers, as the store itself was generated).
const char *const kPrecos = R"SQL(
SET session_replication_role = replica;
INSERT INTO td_moe (codtab, desmoe) VALUES ('0', 'REAL') ON CONFLICT DO NOTHING;
INSERT INTO tt_tpr (codfil, codpre, despre) VALUES ('001', 1, 'VAREJO'), ('001', 2, 'ATACADO')
ON CONFLICT DO NOTHING;
INSERT INTO tt_pre (filpre, codpre, filmat, codmat, codcor, codtam, precov, codmoe)
SELECT '001', t.codpre, gra.filmat, gra.codmat, gra.codcor, gra.codtam, 10 + gra.sequen % 90 + t.codpre, '0'
  FROM tt_gra gra CROSS JOIN (VALUES (1), (2)) t(codpre)
   ON CONFLICT DO NOTHING;
-- the generated purchases carry no state: they are entered ones; and, generated without the
-- triggers, their items lack what tg_ico_dados_compra keeps of them
UPDATE tt_com SET flgest = 'A' WHERE flgest IS NULL;
SELECT completa_itens_compra();
RESET session_replication_role;
ANALYZE tt_com;
ANALYZE tt_ico;
ANALYZE tt_pre;
ANALYZE tt_tpr;
)SQL";

// Products whose name holds "1234", and purchases of June 2025.
const QString kNome = u"1234"_s;
const QDate kMesDe(2025, 6, 1), kMesAte(2025, 6, 30);

Connection &conexao()
{
    static Connection *c = [] {
        const QString banco = BancoLojaEstoque();
        testdb::superuserExec(banco, QString::fromUtf8(kPrecos));
        auto *con = new Connection(u"EtiquetasBench"_s);
        con->Open(testdb::params(banco));
        return con;
    }();
    return *c;
}

FiltrosEtiqueta filtros(int selecao)
{
    FiltrosEtiqueta f;
    f.selecao = selecao;
    f.priceBranch = f.secondPriceBranch = f.workBranch = u"001"_s;
    f.priceTable = 1;
    f.secondPriceTable = 2;
    f.dateFrom = kMesDe;
    f.dateTo = kMesAte;
    f.ordering = 1;
    return f;
}

// limitadas: the columns the label screen loads (the screen's search); otherwise every column.
void pesquisa(benchmark::State &state, const FiltrosEtiqueta &f, bool limitadas = false)
{
    TdmEtiquetasProd dm(conexao());
    dm.SetColunasLimitadas(limitadas);
    int linhas = 0, colunas = 0;
    try {
        for (auto _ : state) {
            dm.BuildSearch(f);
            dm.DinProduto->Open();
            linhas = dm.DinProduto->RecordCount();
            colunas = dm.DinProduto->FieldCount();
            dm.DinProduto->Close();
        }
    } catch (const Exception &e) {
        state.SkipWithError(e.Message().toStdString().c_str());
        return;
    }
    state.counters["linhas"] = linhas;
    state.counters["colunas"] = colunas;
}

void consulta(benchmark::State &state, const QString &sql, const QVariantMap &params = {})
{
    Query q(&conexao());
    q.SQL().SetText(sql);
    int linhas = 0;
    for (auto _ : state) {
        for (auto it = params.cbegin(); it != params.cend(); ++it)
            q.ParamByName(it.key()).SetValue(it.value());
        q.Open();
        linhas = q.RecordCount();
        q.Close();
    }
    state.counters["linhas"] = linhas;
}

void BM_EtiquetasCadastroNome(benchmark::State &state)
{
    FiltrosEtiqueta f = filtros(kSelecaoCadastro);
    f.nameContains = kNome;
    pesquisa(state, f);
}
BENCHMARK(BM_EtiquetasCadastroNome)->Unit(benchmark::kMillisecond);

void BM_EtiquetasCadastroNomeBase(benchmark::State &state)
{
    consulta(state,
             QStringLiteral("SELECT IPR.* FROM TV_IPR_FAST IPR WHERE IPR.SIGNAT >= 0 AND IPR.DESMAT LIKE :NOME"
                            " ORDER BY IPR.DESMAT, IPR.ESPMAT, IPR.REFBAS"),
             QVariantMap{{u"NOME"_s, QString(u"%"_s + kNome + u"%"_s)}});
}
BENCHMARK(BM_EtiquetasCadastroNomeBase)->Unit(benchmark::kMillisecond);

void BM_EtiquetasCompraMes(benchmark::State &state)
{
    FiltrosEtiqueta f = filtros(kSelecaoCompra);
    f.quantityPurchased = true;
    f.quantityInformed = false;
    pesquisa(state, f);
}
BENCHMARK(BM_EtiquetasCompraMes)->Unit(benchmark::kMillisecond);

// The same search as the label screen runs it: only the columns its list and prints read.
void BM_EtiquetasCompraMesTela(benchmark::State &state)
{
    FiltrosEtiqueta f = filtros(kSelecaoCompra);
    f.quantityPurchased = true;
    f.quantityInformed = false;
    pesquisa(state, f, true);
}
BENCHMARK(BM_EtiquetasCompraMesTela)->Unit(benchmark::kMillisecond);

void BM_EtiquetasCompraMesBase(benchmark::State &state)
{
    consulta(state, QStringLiteral(
        "SELECT IPR.* FROM TV_IPR_FAST IPR"
        " WHERE IPR.SIGNAT >= 0 AND (IPR.FILMAT, IPR.CODMAT, IPR.CODCOR, IPR.CODTAM) IN"
        "   (SELECT ICO.FILMAT, ICO.CODMAT, ICO.CODCOR, ICO.CODTAM FROM TT_ICO ICO"
        "     INNER JOIN TT_COM COM ON COM.CODFIL = ICO.CODFIL AND COM.SEQUEN = ICO.SEQUEN"
        "     WHERE COM.DATOPE BETWEEN :DE AND :ATE)"
        " ORDER BY IPR.DESMAT, IPR.ESPMAT, IPR.REFBAS"),
             QVariantMap{{u"DE"_s, QDateTime(kMesDe, QTime(0, 0))},
              {u"ATE"_s, QDateTime(kMesAte, QTime(23, 59, 59))}});
}
BENCHMARK(BM_EtiquetasCompraMesBase)->Unit(benchmark::kMillisecond);

} // namespace etiquetas_bench
