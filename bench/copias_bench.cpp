// The copies of the product registration: duplicating a product of 400 grade items (20 colours
// x 20 sizes, a price in each of 20 tables, a supplier row, a purchase reference and a custom
// row per item) with one item left out, and replicating 10 of its items to 200 products of the
// same grade type. Each round runs the program's statements (as the dialogs build and run them)
// in a transaction rolled back at its end, then the same rows written by hand, one INSERT ...
// SELECT per table, in another. The medians are printed side by side with the rows each wrote
// and the program's statements.
// Run only these with: bench/run.sh --benchmark_filter=Copias
#include "conexoes_sessao.h"
#include "mediana.h"
#include "foundation/ljufnger_dialeto.h"
#include "fumaca.h"
#include "platform/data/connection.h"
#include "platform/data/query.h"
#include "platform/exception.h"
#include "products/ljddupro.h"
#include "products/ljdrepgra.h"
#include "support/testdb.h"

#include <QElapsedTimer>
#include <QList>
#include <QString>
#include <QStringList>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <functional>
#include <vector>

using namespace Qt::StringLiterals;

namespace copias_bench {

// The source 001/ 9300 of grade 70 (colours 701-720, sizes 801-820) and the products 001/ 9301 to
// 001/ 9500 of the same grade, each with the item (721, 821). The triggers and foreign-key checks
// are off, as in a bulk load; the rows are consistent.
const char *const kLojaCopias = R"SQL(
SET search_path = "LOJARA", public, oracle, pg_catalog;
SET session_replication_role = replica;
ALTER TABLE tp_gra ADD COLUMN obsgra varchar(20);
INSERT INTO td_fil (codfil, nomfil, filati, ufloja) VALUES ('001', 'LOJA 1', 'T', 'SP') ON CONFLICT (codfil) DO NOTHING;
INSERT INTO td_div (codtab, nomdiv) VALUES (70, 'COR');
INSERT INTO tt_div (codite, coddiv, nomite, nomext, orddiv) SELECT 700 + c, 70, 'COR ' || c, 'COR ' || c, c FROM generate_series(1, 21) c;
INSERT INTO td_sub (codtab, nomsub) VALUES (70, 'TAMANHO');
INSERT INTO tt_sub (codite, codsub, nomite, nomext, ordsub, fatcon) SELECT 800 + t, 70, 'T' || t, 'T' || t, t, 1 FROM generate_series(1, 21) t;
INSERT INTO td_gra (codtab, nomgra, coddiv, codsub) VALUES (70, 'GRADE DAS CÓPIAS', 70, 70);
INSERT INTO tt_tpr (codfil, codpre, despre, codmoe, varejo) SELECT '001', 100 + n, 'TABELA ' || n, 'R', 1 FROM generate_series(1, 20) n;
INSERT INTO tt_cli (filcli, codcli, nomcli) VALUES ('001', '   301', 'FORNECEDOR 301') ON CONFLICT DO NOTHING;
INSERT INTO tt_pro (filmat, codmat, desmat, refbas, codgra, tippro, unidad, unifor, valcon)
SELECT '001', lpad((9300 + p)::text, 5), 'PRODUTO ' || p, 'C' || p, 70, '0', 'UN', 'UN', 1 FROM generate_series(0, %1) p;
INSERT INTO tt_gra (filmat, codmat, codcor, codtam, refpro, graati, unidad, unifor, valcon, cusrep)
SELECT '001', ' 9300', 700 + c, 800 + t, 'C9300-' || c || '-' || t, 'T', 'UN', 'UN', 1, 10
  FROM generate_series(1, 20) c, generate_series(1, 20) t;
INSERT INTO tt_gra (filmat, codmat, codcor, codtam, refpro, graati, unidad, unifor, valcon, cusrep)
SELECT '001', lpad((9300 + p)::text, 5), 721, 821, 'C' || p || '-U', 'T', 'UN', 'UN', 1, 12 FROM generate_series(1, %1) p;
INSERT INTO tt_pre (filpre, codpre, filmat, codmat, codcor, codtam, precov, codmoe, flgest)
SELECT '001', 100 + n, filmat, codmat, codcor, codtam, 20 + n, 'R', 'T' FROM tt_gra CROSS JOIN generate_series(1, 20) n;
INSERT INTO tt_pxf (filmat, codmat, codcor, codtam, filfor, codfor, tipfor, ordped, precom)
SELECT filmat, codmat, codcor, codtam, '001', '   301', 'F', 1, 10 FROM tt_gra WHERE codmat = ' 9300';
INSERT INTO tt_ref (filmat, codmat, codcor, codtam, filfor, codfor, tipfor, reffor)
SELECT filmat, codmat, codcor, codtam, '001', '   301', 'F', 'F' || refpro FROM tt_gra WHERE codmat = ' 9300';
INSERT INTO tp_gra (filmat, codmat, codcor, codtam, obsgra) SELECT filmat, codmat, codcor, codtam, 'OBS' FROM tt_gra WHERE codmat = ' 9300';
RESET session_replication_role;
ANALYZE;
)SQL";

const QString kFil = u"001"_s;
const QString kOrigem = u" 9300"_s;
constexpr int kRodadas = 5;
const int kProdutos = Tamanho(200, 10);   // the products the items are replicated to

// The columns a copy writes: every column but those the database numbers or computes and those
// named.
QStringList Colunas(Connection *db, const QString &tabela, const QStringList &fora)
{
    Query q(db);
    q.SQL().SetText(u"SELECT column_name FROM information_schema.columns WHERE table_schema = 'LOJARA' AND table_name = :T"
                    u"   AND COALESCE(column_default, '') NOT LIKE '%nextval%' AND is_identity = 'NO' AND is_generated = 'NEVER'"
                    u" ORDER BY ordinal_position"_s);
    q.ParamByName(u"T"_s).SetAsString(tabela);
    q.Open();
    QStringList colunas;
    for (; !q.Eof(); q.Next())
        if (!fora.contains(q.Fields(0).AsString(), Qt::CaseInsensitive))
            colunas << q.Fields(0).AsString();
    return colunas;
}

// The same rows by hand: INSERT INTO t (columns) SELECT the columns, the values given in place of
// theirs, FROM t [joined] WHERE the condition.
QString PorMao(Connection *db, const QString &tabela, const QStringList &fora, const QList<QPair<QString, QString>> &valores,
               const QString &de, const QString &condicao)
{
    const QStringList colunas = Colunas(db, tabela, fora);
    QStringList selecao;
    for (const QString &c : colunas) {
        QString v = u"t."_s + c;
        for (const auto &[coluna, valor] : valores)
            if (coluna.compare(c, Qt::CaseInsensitive) == 0)
                v = valor;
        selecao << v;
    }
    return u"INSERT INTO %1 (%2) SELECT %3 FROM %1 t %4 WHERE %5"_s.arg(tabela, colunas.join(u", "_s), selecao.join(u", "_s),
                                                                       de, condicao);
}

int Roda(Connection *db, const QStringList &comandos)
{
    int linhas = 0;
    Query q(db);
    for (const QString &c : comandos) {
        q.SQL().SetText(c);
        q.ExecSQL();
        linhas += std::max(q.RowsAffected(), 0);
    }
    return linhas;
}

struct Ambiente {
    QString banco;
    ConexoesSessaoEmprestadas conexoes;
    Connection *db = nullptr;
    Ambiente()
    {
        banco = testdb::createDatabase(u"copias_bench"_s);
        testdb::superuserExec(banco, QString::fromUtf8(kLojaCopias).arg(kProdutos));
        conexoes.geral->Close();
        conexoes.geral->Open(testdb::params(banco));
        db = conexoes.geral;
        DefineTipoBanco(1);
    }
    ~Ambiente()
    {
        DefineTipoBanco(0);
        conexoes.Devolve();
        testdb::dropDatabase(banco);
    }
    // Runs a copy in a transaction rolled back at its end; the time of the copy.
    qint64 Mede(const std::function<void()> &copia)
    {
        QElapsedTimer relogio;
        db->StartTransaction();
        try {
            relogio.start();
            copia();
            const qint64 ns = relogio.nsecsElapsed();
            db->Rollback();
            return ns;
        } catch (...) {
            db->Rollback();
            throw;
        }
    }
};

void Imprime(const char *nome, int rodadas, int comandos, int linhasPrograma, int linhasMao, const std::vector<qint64> &programa,
             const std::vector<qint64> &mao, benchmark::State &state)
{
    const double p = Mediana(programa), m = Mediana(mao);
    std::fprintf(stderr,
                 "\n%s, mediana de %d rodadas\n  programa: %d instruções, %d linhas, %.1f ms; INSERT ... SELECT por tabela:"
                 " %d linhas, %.1f ms; razão %.2f\n",
                 nome, rodadas, comandos, linhasPrograma, p, linhasMao, m, m > 0 ? p / m : 0);
    state.counters["programa_ms"] = p;
    state.counters["insert_select_ms"] = m;
    state.counters["razao"] = m > 0 ? p / m : 0;
}

// Each round the program's copy (its commands built and run, the rows they wrote counted) and
// the same rows by hand, each in a transaction rolled back; the medians printed side by side.
void Compara(benchmark::State &state, Ambiente &a, const char *nome, const std::function<QStringList()> &copia,
             const QString &contagem, const QStringList &porMao)
{
    std::vector<qint64> programa, mao;
    int comandos = 0, linhasPrograma = 0, linhasMao = 0, rodadas = 0;
    try {
        for (auto _ : state) {
            ++rodadas;
            programa.push_back(a.Mede([&] {
                comandos = int(copia().size());
                Query conta(a.db);
                conta.SQL().SetText(contagem);
                conta.Open();
                linhasPrograma = conta.Fields(0).AsInteger();
            }));
            mao.push_back(a.Mede([&] { linhasMao = Roda(a.db, porMao); }));
        }
    } catch (const std::exception &e) {
        state.SkipWithError(ExceptionText(e).toStdString().c_str());
        return;
    }
    Imprime(nome, rodadas, comandos, linhasPrograma, linhasMao, programa, mao, state);
}

void Copias_Duplicacao(benchmark::State &state)
{
    Ambiente a;
    TdmDuplicaProduto dm(*a.db);
    const QString novo = u" 9900"_s;
    // every item but the first, each with a new reference
    QList<ItemDuplicacao> itens;
    for (int c = 1; c <= 20; ++c)
        for (int t = 1; t <= 20; ++t)
            if (c > 1 || t > 1)
                itens.append({700 + c, 800 + t, u"D9900-%1-%2"_s.arg(c).arg(t)});
    // by hand: the product and each table below its items that holds rows of them
    const QString item = u"t.filmat = '001' AND t.codmat = ' 9300' AND (t.codcor, t.codtam) <> (701, 801)"_s;
    const QList<QPair<QString, QString>> chave{{u"filmat"_s, u"'001'"_s}, {u"codmat"_s, u"' 9900'"_s}};
    const QStringList porMao{
        PorMao(a.db, u"tt_pro"_s, {u"atu_em"_s, u"datcad"_s, u"codext"_s},
               chave + QList<QPair<QString, QString>>{{u"refbas"_s, u"'D9900'"_s}, {u"desmat"_s, u"'CÓPIA'"_s},
                                                     {u"espmat"_s, u"'CÓPIA'"_s}},
               QString(), u"t.filmat = '001' AND t.codmat = ' 9300'"_s),
        PorMao(a.db, u"tt_gra"_s, {u"atu_em"_s, u"sequen"_s, u"codext"_s, u"datcad"_s, u"codfis"_s},
               chave + QList<QPair<QString, QString>>{
                           {u"refpro"_s, u"'D9900-' || (t.codcor - 700) || '-' || (t.codtam - 800)"_s}},
               QString(), item),
        PorMao(a.db, u"tt_pre"_s, {u"atu_em"_s, u"sequen"_s}, chave, QString(), item),
        PorMao(a.db, u"tt_pxf"_s, {u"atu_em"_s}, chave, QString(), item),
        PorMao(a.db, u"tt_ref"_s, {u"atu_em"_s, u"sequen"_s}, chave, QString(), item),
        PorMao(a.db, u"tp_gra"_s, {}, chave, QString(), item),
    };
    Compara(
        state, a, "duplicação do produto de 400 itens com um item de fora",
        [&] {
            const QStringList c =
                dm.MontaComandos(kFil, kOrigem, kFil, novo, u"D9900"_s, u"CÓPIA"_s, u"CÓPIA"_s, itens, false);
            dm.ExecutaComandos(c, {});
            return c;
        },
        u"SELECT (SELECT count(*) FROM tt_pro WHERE codmat = ' 9900')"
        u" + (SELECT count(*) FROM tt_gra WHERE codmat = ' 9900')"
        u" + (SELECT count(*) FROM tt_pre WHERE codmat = ' 9900')"
        u" + (SELECT count(*) FROM tt_pxf WHERE codmat = ' 9900')"
        u" + (SELECT count(*) FROM tt_ref WHERE codmat = ' 9900')"
        u" + (SELECT count(*) FROM tp_gra WHERE codmat = ' 9900')"_s,
        porMao);
}
BENCHMARK(Copias_Duplicacao)->Iterations(Vezes(kRodadas))->Unit(benchmark::kMillisecond)->UseRealTime();

void Copias_Replicacao(benchmark::State &state)
{
    Ambiente a;
    TdmReplicaGrade dm(*a.db);
    // 10 items (colours 701-710, size 801) to the 200 products (10 in the smoke run)
    QStringList tupla, destinos;
    for (int c = 1; c <= 10; ++c)
        tupla << u"('001',' 9300',%1,801)"_s.arg(700 + c);
    for (int p = 1; p <= kProdutos; ++p)
        destinos << u"('001','%1')"_s.arg(QString::number(9300 + p).rightJustified(5, u' '));
    const QString pares = u"JOIN (SELECT o.codcor AS ocor, d.codmat AS dcod FROM generate_series(701, 710) o(codcor),"
                          u" generate_series(9301, %1) d0(n), LATERAL (SELECT lpad(d0.n::text, 5)::bpchar AS codmat) d)"
                          u" r ON t.codcor = r.ocor"_s.arg(9300 + kProdutos);
    const QString item = u"t.filmat = '001' AND t.codmat = ' 9300' AND t.codtam = 801"_s;
    const QList<QPair<QString, QString>> chave{{u"filmat"_s, u"'001'"_s}, {u"codmat"_s, u"r.dcod"_s}};
    const QStringList porMao{
        PorMao(a.db, u"tt_gra"_s, {u"atu_em"_s, u"sequen"_s, u"codext"_s, u"refpro"_s}, chave, pares, item),
        PorMao(a.db, u"tt_pre"_s, {u"atu_em"_s, u"sequen"_s, u"codext"_s, u"refpro"_s}, chave, pares, item),
        PorMao(a.db, u"tt_pxf"_s, {u"atu_em"_s, u"codext"_s}, chave, pares, item),
        PorMao(a.db, u"tt_ref"_s, {u"atu_em"_s, u"sequen"_s}, chave, pares, item),
        PorMao(a.db, u"tp_gra"_s, {}, chave, pares, item),
    };
    Compara(
        state, a, qPrintable(u"replicação de 10 itens para %1 produtos"_s.arg(kProdutos)),
        [&] {
            const QStringList c =
                dm.MontaComandos(tupla.join(u","_s), destinos.join(u","_s), PrecoReplica::MesmoDaOrigem);
            dm.ExecutaComandos(c, {});
            return c;
        },
        u"SELECT (SELECT count(*) FROM tt_gra WHERE codmat > ' 9300' AND codcor <> 721)"
        u" + (SELECT count(*) FROM tt_pre WHERE codmat > ' 9300' AND codcor <> 721)"
        u" + (SELECT count(*) FROM tt_pxf WHERE codmat > ' 9300')"
        u" + (SELECT count(*) FROM tt_ref WHERE codmat > ' 9300')"
        u" + (SELECT count(*) FROM tp_gra WHERE codmat > ' 9300')"_s,
        porMao);
}
BENCHMARK(Copias_Replicacao)->Iterations(Vezes(kRodadas))->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace copias_bench
