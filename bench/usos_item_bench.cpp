// The four checks with which "Exclui" of the product screen asks whether the database uses a
// grade item (inventories, sale items, barcodes, sales or authorisations and DAV items), on the
// large store of bench/gera_estoque.sql with its movements, to which one item in ten gets a sale
// item, one in twenty an inventory line, one in ten an authorisation and one in fifteen a DAV
// item. Each round takes an item the server has not read yet, runs the screen's own checks on it
// (ItemGradeEmInventario, ItemGradeEmItemVenda, ItemGradeComReferenciaVenda,
// VerificaVendaItemGrade) and, in the same run on the same connection, a select of that item by
// key from TT_GRA. The medians of each are printed with the plan of each check's statement,
// which must reach its table through the item index.
// Environment: as the stock benchmarks (LJ_BENCH_ITENS, LJ_BENCH_MOVIMENTOS, LJ_BENCH_ESTOQUE_DB).
// Run only this one with: bench/run.sh --benchmark_filter=Produto_UsosItem
#include "conexoes_sessao.h"
#include "loja_estoque.h"
#include "mediana.h"
#include "foundation/ljufnger_dialeto.h"
#include "fumaca.h"
#include "platform/data/connection.h"
#include "platform/data/query.h"
#include "platform/folders.h"
#include "products/ljdcdpro.h"
#include "products/ljfcdpro.h"
#include "shell/ljfprinc_sessao.h"
#include "support/answerer_script.h"
#include "support/testdb.h"

#include <QElapsedTimer>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

using namespace Qt::StringLiterals;

namespace usos_item_bench {

// The uses, laid once (a reused store keeps them); grade item n of the store is product n / 10
// (branch 1 + p / 90000, code p % 90000 + 1), colour (n % 10) / 2 + 1, size 11 + n % 2. The
// foreign keys' checks are off, as in a bulk load: the headers these lines hang from are not
// what the checks read.
const char *const kUsos = R"SQL(
SET search_path = "LOJARA", public, oracle, pg_catalog;
SET session_replication_role = replica;
CREATE TEMP TABLE usos_itens AS
SELECT n, to_char(1 + (n / 10) / 90000, 'FM000')::char(3) AS filmat, lpad(((n / 10) % 90000 + 1)::text, 5)::char(5) AS codmat,
       (n % 10) / 2 + 1 AS codcor, 11 + n % 2 AS codtam
  FROM generate_series(0, (SELECT count(*) FROM tt_gra) - 1) n
 WHERE NOT EXISTS (SELECT 1 FROM tt_aut WHERE codfil = '001' AND sequen = 'U000000003');
INSERT INTO tt_ive (codfil, sequen, numite, filmat, codmat, codcor, codtam)
SELECT '001', 'U' || lpad((n / 1000)::text, 9, '0'), n, filmat, codmat, codcor, codtam FROM usos_itens WHERE n % 10 = 0;
INSERT INTO tt_iin (codfil, sequen, numite, filmat, codmat, codcor, codtam)
SELECT '001', 'U' || lpad((n / 1000)::text, 9, '0'), n, filmat, codmat, codcor, codtam FROM usos_itens WHERE n % 20 = 5;
INSERT INTO tt_aut (codfil, sequen, filmat, codmat, codcor, codtam)
SELECT '001', 'U' || lpad(n::text, 9, '0'), filmat, codmat, codcor, codtam FROM usos_itens WHERE n % 10 = 3;
INSERT INTO tt_ior (codfil, tipped, numped, numite, filmat, codmat, codcor, codtam)
SELECT '001', 'D', lpad((n / 100)::text, 8, '0'), n, filmat, codmat, codcor, codtam FROM usos_itens WHERE n % 15 = 7;
RESET session_replication_role;
DROP TABLE usos_itens;
ANALYZE tt_ive;
ANALYZE tt_iin;
ANALYZE tt_aut;
ANALYZE tt_ior;
)SQL";

constexpr int kRodadas = 41;

struct Ambiente {
    QString banco;
    QTemporaryDir pasta;
    ConexoesSessaoEmprestadas conexoes;
    std::unique_ptr<ScriptedAnswerer> respostas;
    std::unique_ptr<TdmProduto> dm;
    std::unique_ptr<TfrmProduto> tela;
    qint64 itens = 0;

    Ambiente()
    {
        banco = BancoLojaEstoque();
        QElapsedTimer relogio;
        relogio.start();
        testdb::superuserExec(banco, QString::fromUtf8(kUsos));
        std::fprintf(stderr, "usos dos itens: %.1f s\n", relogio.elapsed() / 1000.0);
        SetUserTemporaryFolder(pasta.path() + u"/tmp"_s);
        conexoes.geral->Close();
        conexoes.geral->Open(testdb::params(banco));
        conexoes.db->Close();
        conexoes.db->Open(testdb::params(banco));
        DefineTipoBanco(1);
        respostas = std::make_unique<ScriptedAnswerer>();
        dm = std::make_unique<TdmProduto>();
        tela = std::make_unique<TfrmProduto>();
        Query q(conexoes.geral);
        q.SQL().SetText(u"SELECT count(*) FROM tt_gra"_s);
        q.Open();
        itens = q.Fields(0).AsString().toLongLong();
    }
    ~Ambiente()
    {
        tela.reset();
        dm.reset();
        respostas.reset();
        conexoes.Devolve();
        SetUserTemporaryFolder(QString());
    }
};

struct Item {
    QString filmat, codmat, codcor, codtam;
};

Item ItemDaLoja(qint64 n)
{
    const qint64 p = n / 10;
    return {QString::number(1 + p / 90000).rightJustified(3, u'0'), QString::number(p % 90000 + 1),
            QString::number((n % 10) / 2 + 1), QString::number(11 + n % 2)};
}

// The plan of a check's statement for an item, as the server plans it with the values bound.
QStringList Plano(Connection &db, const QString &tabela, const Item &i)
{
    Query q(&db);
    q.SQL().SetText(u"EXPLAIN SELECT 1 FROM %1 WHERE FILMAT = '%2' AND CODMAT = '%3' AND CODCOR = %4 AND CODTAM = %5"
                    u" FETCH FIRST 1 ROWS ONLY"_s.arg(tabela, i.filmat, i.codmat.rightJustified(5, u' '), i.codcor,
                                                      i.codtam));
    q.Open();
    QStringList linhas;
    for (; !q.Eof(); q.Next())
        linhas << q.Fields(0).AsString();
    return linhas;
}

void Produto_UsosItem(benchmark::State &state)
{
    static Ambiente *a = nullptr;
    if (!a)
        a = new Ambiente();
    TfrmProduto &t = *a->tela;
    struct Medida {
        const char *nome;
        std::function<bool(const Item &)> roda;
        std::vector<qint64> tempos;
        int achados = 0;
    };
    QString mensagem;
    Query chave(a->conexoes.geral);
    chave.SQL().SetText(u"SELECT * FROM TT_GRA WHERE FILMAT = :FILMAT AND CODMAT = :CODMAT"
                        u" AND CODCOR = CAST(:CODCOR AS INTEGER) AND CODTAM = CAST(:CODTAM AS INTEGER)"_s);
    std::vector<Medida> medidas{
        {"ItemGradeEmInventario",
         [&t](const Item &i) { return t.ItemGradeEmInventario(i.filmat, i.codmat, i.codcor, i.codtam); }, {}, 0},
        {"ItemGradeEmItemVenda",
         [&t](const Item &i) { return t.ItemGradeEmItemVenda(i.filmat, i.codmat, i.codcor, i.codtam); }, {}, 0},
        {"ItemGradeComReferenciaVenda",
         [&t](const Item &i) { return t.ItemGradeComReferenciaVenda(i.filmat, i.codmat, i.codcor, i.codtam); }, {}, 0},
        {"VerificaVendaItemGrade",
         [&t, &mensagem](const Item &i) {
             return t.VerificaVendaItemGrade(i.filmat, i.codmat, i.codcor, i.codtam, mensagem);
         },
         {},
         0},
        {"select do item por chave",
         [&chave](const Item &i) {
             chave.Close();
             chave.ParamByName(u"FILMAT"_s).SetAsString(i.filmat);
             chave.ParamByName(u"CODMAT"_s).SetAsString(i.codmat.rightJustified(5, u' '));
             chave.ParamByName(u"CODCOR"_s).SetAsString(i.codcor);
             chave.ParamByName(u"CODTAM"_s).SetAsString(i.codtam);
             chave.Open();
             const bool achou = !chave.IsEmpty();
             chave.Close();
             return achou;
         },
         {},
         0},
    };
    // items spread over the store, each read once
    static qint64 proximo = 7;
    for (auto _ : state) {
        const Item item = ItemDaLoja(proximo % a->itens);
        proximo += 24989;
        for (Medida &m : medidas) {
            QElapsedTimer relogio;
            relogio.start();
            const bool achou = m.roda(item);
            m.tempos.push_back(relogio.nsecsElapsed());
            m.achados += achou;
        }
    }
    std::fprintf(stderr, "\nusos de um item de grade numa loja de %lld itens, mediana de %zu itens\n", a->itens,
                 medidas.front().tempos.size());
    for (const Medida &m : medidas) {
        std::fprintf(stderr, "  %-28s %8.3f ms (%d itens com uso)\n", m.nome, Mediana(m.tempos), m.achados);
        state.counters[m.nome] = Mediana(m.tempos);
    }
    const Item exemplo = ItemDaLoja(1234567 % a->itens);
    for (const char *tabela : {"TT_IIN", "TT_IVE", "TT_EAN", "TT_AUT", "TT_IOR"}) {
        std::fprintf(stderr, "  plano em %s:\n", tabela);
        for (const QString &linha : Plano(*a->conexoes.geral, QString::fromLatin1(tabela), exemplo))
            std::fprintf(stderr, "    %s\n", qPrintable(linha));
    }
}


BENCHMARK(Produto_UsosItem)->Iterations(Vezes(kRodadas))->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace usos_item_bench
