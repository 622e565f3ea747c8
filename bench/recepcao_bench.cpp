// The goods receipt's searches on the purchasing store of bench/gera_estoque.sql (a receipt
// for every tenth order): the receipt by its supplier invoice key as the receiving screen reads
// it (header, then its items), the lookup dialog's search of a period with and without a
// supplier, and the import's search of a supplier's order items, all of them and by a typed
// order key. Each is timed on a data module that searched before (median of the rounds) and,
// apart, as a new dialog's first search on a new session (its statements prepared and planned
// there; connecting is not timed); beside them, in the same run, a plain select of one receipt
// by its primary key. Each statement's plan, with the values bound, is printed once.
//
// The OK's check of 50 new references, line by line as the screen makes it, beside the plain
// indexed selects of the same texts as grade references and barcodes.
//
// The save of a new receipt of 200 lines, each giving its grade item a new reference (the
// grade's per-row triggers, the old reference kept as a barcode), is timed beside, in the same
// run and on the same 200 grade items, one plain UPDATE of their references and one plain
// INSERT ... SELECT of the 200 item rows. The references are put back at the end.
//
// Environment as bench/estoque_bench.cpp (LJ_BENCH_ITENS, LJ_BENCH_MOVIMENTOS,
// LJ_BENCH_ESTOQUE_DB). Run only these with: bench/run.sh --benchmark_filter=Recepcao
#include "fumaca.h"
#include "loja_estoque.h"
#include "mediana.h"
#include "planos.h"
#include "platform/data/connection.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/data/unitofwork.h"
#include "purchasing/ljdrecpro.h"
#include "purchasing/ljfacharec.h"
#include "support/testdb.h"

#include <QDate>
#include <QDateTime>
#include <QElapsedTimer>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

using namespace Qt::StringLiterals;

namespace recepcao_bench {

// One stored receipt of the store, its order and the supplier's.
struct Loja {
    QString banco;
    std::unique_ptr<Connection> geral;
    ChaveRecepcao chave;
    QString codfil, sequen;
    QDate data;
    // an authorised order (the import lists those and the delivered ones) and its supplier
    QString chavePedido, filfor, codfor;
};

Connection *novaConexao(const QString &banco)
{
    static int n = 0;
    auto *c = new Connection(u"RecepcaoBench%1"_s.arg(++n));
    c->Open(testdb::params(banco));
    return c;
}

Loja &loja()
{
    static Loja *l = nullptr;
    if (l)
        return *l;
    l = new Loja;
    l->banco = BancoLojaEstoque();
    l->geral.reset(novaConexao(l->banco));
    // a receipt without subseries from the middle of the generated ones, and its order
    Query q(l->geral.get());
    q.SQL().SetText(u"SELECT rcp.codfil, rcp.sequen, rcp.filfor, rcp.codfor, rcp.codser, rcp.numnot,"
                    "       CAST(rcp.datrcp AS DATE) AS dia"
                    "  FROM tt_rcp rcp"
                    " WHERE rcp.subser IS NULL"
                    " ORDER BY rcp.sequen OFFSET (SELECT count(*) / 4 FROM tt_rcp) LIMIT 1"_s);
    q.Open();
    if (q.IsEmpty())
        qFatal("a loja não tem recepções");
    l->codfil = q.FieldByName(u"CODFIL"_s).AsString();
    l->sequen = q.FieldByName(u"SEQUEN"_s).AsString();
    l->chave = ChaveRecepcao{q.FieldByName(u"FILFOR"_s).AsString(), q.FieldByName(u"CODFOR"_s).AsString(),
                             q.FieldByName(u"CODSER"_s).AsString(), QString(), q.FieldByName(u"NUMNOT"_s).AsString()};
    l->data = q.FieldByName(u"DIA"_s).AsDateTime().date();
    Query p(l->geral.get());
    p.SQL().SetText(u"SELECT codfil || numped, filfor, codfor FROM tt_ped WHERE flgest = '2' AND btrim(numped) ~ '^[0-9]+$'"
                    " ORDER BY btrim(numped)::integer OFFSET (SELECT count(*) / 2 FROM tt_ped WHERE flgest = '2') LIMIT 1"_s);
    p.Open();
    l->chavePedido = p.Fields(0).AsString();
    l->filfor = p.Fields(1).AsString();
    l->codfor = p.Fields(2).AsString();
    Query n(l->geral.get());
    n.SQL().SetText(u"SELECT (SELECT count(*) FROM tt_rcp), (SELECT count(*) FROM tt_ped),"
                    " (SELECT count(*) FROM tt_ped WHERE filfor = :F AND codfor = :C)"_s);
    n.ParamByName(u"F"_s).SetAsString(l->filfor);
    n.ParamByName(u"C"_s).SetAsString(l->codfor);
    n.Open();
    std::fprintf(stderr,
                 "recepção %s/%s: fornecedor %s/%s, nota %s, %s; pedido autorizado %s do fornecedor %s/%s (recepções %s, "
                 "pedidos %s, do fornecedor %s)\n",
                 qPrintable(l->codfil), qPrintable(l->sequen), qPrintable(l->chave.filfor), qPrintable(l->chave.codfor),
                 qPrintable(l->chave.numnot), qPrintable(l->data.toString(u"dd/MM/yyyy"_s)),
                 qPrintable(l->chavePedido), qPrintable(l->filfor), qPrintable(l->codfor),
                 qPrintable(n.Fields(0).AsString()), qPrintable(n.Fields(1).AsString()),
                 qPrintable(n.Fields(2).AsString()));
    return *l;
}

// The searches, each on the data modules given; the rows it found.
struct Modulos {
    TdmRecProduto *rec;
    TdmAchaRecProduto *acha;
};
using Busca = std::function<int(Modulos &)>;

int porChave(Modulos &m)
{
    Loja &l = loja();
    m.rec->AbreRecepcao(l.chave);
    const QString sequen = m.rec->qrDin_Recepcao->FieldByName(u"SEQUEN"_s).AsString();
    m.rec->AbreItens(m.rec->qrDin_Recepcao->FieldByName(u"CODFIL"_s).AsString(), sequen);
    return m.rec->qrDin_Recepcao->RecordCount() + m.rec->Item->RecordCount();
}

int periodo(Modulos &m, bool fornecedor)
{
    Loja &l = loja();
    // a month around the receipt (with the supplier: the whole two years of the store)
    const QDate de = fornecedor ? QDate(2024, 1, 1) : l.data.addDays(-15);
    const QDate ate = fornecedor ? QDate(2025, 12, 31) : l.data.addDays(15);
    m.acha->Pesquisa(de, ate, fornecedor ? l.chave.filfor : QString(), fornecedor ? l.chave.codfor : QString());
    return m.acha->qrDin_Recepcao->RecordCount();
}

int importacao(Modulos &m, bool todos)
{
    Loja &l = loja();
    m.rec->BuscaPedidos(l.filfor, l.codfor, todos ? QStringList() : QStringList{l.chavePedido}, todos, false);
    return m.rec->qrDin_BuscaPedidos->RecordCount();
}

void imprimePlano(const char *nome, const Query &q)
{
    static QStringList impressos;
    if (impressos.contains(QString::fromLatin1(nome)))
        return;
    impressos << QString::fromLatin1(nome);
    ImprimePlano(nome, q);
}

// Repeated searches on one session; a new session's first search apart.
void mede(benchmark::State &state, const char *nome, const Busca &busca, const std::function<const Query &(Modulos &)> &consulta)
{
    Loja &l = loja();
    TdmRecProduto rec(*l.geral);
    TdmAchaRecProduto acha(*l.geral);
    Modulos m{&rec, &acha};
    busca(m);
    imprimePlano(nome, consulta(m));

    double primeira = 0;
    {
        std::unique_ptr<Connection> nova(novaConexao(l.banco));
        TdmRecProduto rec2(*nova);
        TdmAchaRecProduto acha2(*nova);
        Modulos m2{&rec2, &acha2};
        QElapsedTimer t;
        t.start();
        busca(m2);
        primeira = t.nsecsElapsed() / 1e6;
    }

    Query plana(l.geral.get());
    plana.SQL().SetText(u"SELECT * FROM TT_RCP WHERE CODFIL = :CODFIL AND SEQUEN = :SEQUEN"_s);
    std::vector<qint64> tempos, temposPlana;
    int linhas = 0;
    QElapsedTimer t;
    for (auto _ : state) {
        t.start();
        linhas = busca(m);
        tempos.push_back(t.nsecsElapsed());
        state.SetIterationTime(tempos.back() / 1e9);
        t.start();
        plana.Close();
        plana.ParamByName(u"CODFIL"_s).SetAsString(l.codfil);
        plana.ParamByName(u"SEQUEN"_s).SetAsString(l.sequen);
        plana.Open();
        benchmark::DoNotOptimize(plana.RecordCount());
        temposPlana.push_back(t.nsecsElapsed());
    }
    state.counters["mediana_ms"] = Mediana(tempos);
    state.counters["primeira_ms"] = primeira;
    state.counters["select_ms"] = Mediana(temposPlana);
    state.counters["linhas"] = linhas;
    std::fprintf(stderr, "%s: mediana %.3f ms (primeira de um diálogo novo %.3f ms), select simples %.3f ms, %d linhas\n",
                 nome, Mediana(tempos), primeira, Mediana(temposPlana), linhas);
}

void BM_RecepcaoPorChave(benchmark::State &s)
{
    mede(s, "recepção pela chave da nota (cabeçalho e itens)", porChave,
         [](Modulos &m) -> const Query & { return *m.rec->qrDin_Recepcao; });
}
void BM_RecepcaoPesquisaPeriodo(benchmark::State &s)
{
    mede(s, "pesquisa de um mês", [](Modulos &m) { return periodo(m, false); },
         [](Modulos &m) -> const Query & { return *m.acha->qrDin_Recepcao; });
}
void BM_RecepcaoPesquisaFornecedor(benchmark::State &s)
{
    mede(s, "pesquisa de um fornecedor em dois anos", [](Modulos &m) { return periodo(m, true); },
         [](Modulos &m) -> const Query & { return *m.acha->qrDin_Recepcao; });
}
void BM_RecepcaoImportaPedidosFornecedor(benchmark::State &s)
{
    mede(s, "importação: todos os pedidos do fornecedor", [](Modulos &m) { return importacao(m, true); },
         [](Modulos &m) -> const Query & { return *m.rec->qrDin_BuscaPedidos; });
}
void BM_RecepcaoImportaPedidoDigitado(benchmark::State &s)
{
    mede(s, "importação: um pedido digitado", [](Modulos &m) { return importacao(m, false); },
         [](Modulos &m) -> const Query & { return *m.rec->qrDin_BuscaPedidos; });
}

// One grade item of the 200 the save gives new references.
struct ItemGrade {
    QString filmat, codmat;
    int codcor = 0, codtam = 0;
    QString refpro;
};

const int kLinhas = Tamanho(200, 20);
// The 200 grade items: products with a reference, from the middle of the store.
const QString kSqlItensGrade = uR"(SELECT filmat, codmat, codcor, codtam, refpro FROM tt_gra
 WHERE refpro IS NOT NULL
 ORDER BY filmat, codmat, codcor, codtam
OFFSET (SELECT count(*) / 3 FROM tt_gra) LIMIT 200)"_s;

QList<ItemGrade> leItensGrade(Connection &c)
{
    Query q(&c);
    q.SQL().SetText(kSqlItensGrade);
    q.Open();
    QList<ItemGrade> itens;
    for (; !q.Eof(); q.Next())
        itens << ItemGrade{q.Fields(0).AsString(), q.Fields(1).AsString(), q.Fields(2).AsInteger(), q.Fields(3).AsInteger(),
                           q.Fields(4).AsString()};
    return itens;
}

void executa(Connection &c, const QString &sql, const QList<QPair<QString, QVariant>> &valores = {})
{
    Query q(&c);
    q.SQL().SetText(sql);
    for (const auto &v : valores)
        q.ParamByName(v.first).SetValue(v.second);
    q.ExecSQL();
}

void BM_RecepcaoGrava200NovasReferencias(benchmark::State &state)
{
    Loja &l = loja();
    Connection &c = *l.geral;
    const QList<ItemGrade> originais = leItensGrade(c);
    if (originais.size() < kLinhas)
        qFatal("a loja tem menos de 200 itens de grade com referência");
    Query usuario(&c);
    usuario.SQL().SetText(u"SELECT filusu, codusu FROM tt_rcp WHERE codfil = :CODFIL AND sequen = :SEQUEN"_s);
    usuario.ParamByName(u"CODFIL"_s).SetAsString(l.codfil);
    usuario.ParamByName(u"SEQUEN"_s).SetAsString(l.sequen);
    usuario.Open();
    const QString filusu = usuario.Fields(0).AsString(), codusu = usuario.Fields(1).AsString();
    const QString marca = QString::number(QDateTime::currentSecsSinceEpoch() % 100000);

    std::vector<qint64> tempos, temposUpdate, temposInsert;
    QStringList notas;
    int rodada = 0;
    QElapsedTimer t;
    for (auto _ : state) {
        ++rodada;
        // the receipt as the screen leaves it before OK: a new header, 200 lines with new references
        const QList<ItemGrade> itens = leItensGrade(c);
        TdmRecProduto rec(c);
        const QString nota = u"7%1%2"_s.arg(marca).arg(rodada, 3, 10, QLatin1Char('0')).right(9);
        notas << nota.rightJustified(9, u' ');
        const ChaveRecepcao chave = ChaveRecepcao{l.chave.filfor, l.chave.codfor, u"BQ"_s, QString(), nota}.Normalizada();
        rec.AbreRecepcao(chave);
        rec.NovaRecepcao(chave, QString(), l.codfil, filusu, codusu, QDateTime::currentDateTime());
        rec.AbreItens(l.codfil, QString());
        rec.ProtegeCamposItem(false);
        Query &item = *rec.Item;
        for (int i = 0; i < kLinhas; ++i) {
            const ItemGrade &g = itens.at(i);
            item.Append();
            rec.CompletaItem(l.codfil, QString());
            item.FieldByName(u"FILMAT"_s).SetValue(g.filmat);
            item.FieldByName(u"CODMAT"_s).SetValue(g.codmat);
            item.FieldByName(u"CODCOR"_s).SetValue(g.codcor);
            item.FieldByName(u"CODTAM"_s).SetValue(g.codtam);
            item.FieldByName(u"CODBUS"_s).SetValue(g.refpro);
            item.FieldByName(u"REFPRO"_s).SetValue(g.refpro);
            item.FieldByName(u"QTDITE"_s).SetValue(i + 1);
            item.FieldByName(u"NOVAREF"_s).SetValue(u"BQ%1R%2I%3"_s.arg(marca).arg(rodada).arg(i));
            item.Post();
        }
        rec.ProtegeCamposItem(true);
        t.start();
        rec.GravaRecepcao(QDateTime::currentDateTime());
        tempos.push_back(t.nsecsElapsed());
        state.SetIterationTime(tempos.back() / 1e9);

        // the same 200 grade items and rows, by one plain statement each, in one transaction
        rec.AbreRecepcao(chave);
        const QString sequen = rec.qrDin_Recepcao->FieldByName(u"SEQUEN"_s).AsString();
        UnitOfWork plana(c);
        t.start();
        executa(c,
                u"UPDATE tt_gra g SET refpro = :PREFIXO || e.n"
                "  FROM (SELECT filmat, codmat, codcor, codtam, row_number() OVER () AS n FROM ("_s +
                    kSqlItensGrade + u") x) e"
                                     " WHERE g.filmat = e.filmat AND g.codmat = e.codmat AND g.codcor = e.codcor"
                                     " AND g.codtam = e.codtam"_s,
                {{u"PREFIXO"_s, u"BQ%1P%2N"_s.arg(marca).arg(rodada)}});
        temposUpdate.push_back(t.nsecsElapsed());
        t.start();
        executa(c,
                u"INSERT INTO tt_irc (codfil, sequen, numite, filmat, codmat, codcor, codtam, qtdite, codbus)"
                " SELECT :CODFIL, :SEQUEN, 1000 + row_number() OVER (), filmat, codmat, codcor, codtam, 1, refpro"
                "   FROM ("_s + kSqlItensGrade + u") x"_s,
                {{u"CODFIL"_s, l.codfil}, {u"SEQUEN"_s, sequen}});
        temposInsert.push_back(t.nsecsElapsed());
        plana.Commit();
    }

    // the store as it was: the receipts gone, the references back, the barcodes left by the
    // old references removed
    {
        UnitOfWork volta(c);
        for (const QString &nota : notas) {
            const QList<QPair<QString, QVariant>> chave = {
                {u"FILFOR"_s, l.chave.filfor}, {u"CODFOR"_s, l.chave.codfor}, {u"NUMNOT"_s, nota}};
            executa(c,
                    u"DELETE FROM tt_irc WHERE (codfil, sequen) IN (SELECT codfil, sequen FROM tt_rcp"
                    " WHERE filfor = :FILFOR AND codfor = :CODFOR AND codser = 'BQ' AND numnot = :NUMNOT)"_s,
                    chave);
            executa(c, u"DELETE FROM tt_rcp WHERE filfor = :FILFOR AND codfor = :CODFOR AND codser = 'BQ' AND numnot = :NUMNOT"_s,
                    chave);
        }
        executa(c, u"DELETE FROM tt_ean WHERE usoean = 0 AND codean LIKE :MARCA"_s, {{u"MARCA"_s, u"BQ%1%"_s.arg(marca)}});
        for (const ItemGrade &g : originais) {
            executa(c,
                    u"DELETE FROM tt_ean WHERE usoean = 0 AND codean = :REFPRO AND filmat = :FILMAT AND codmat = :CODMAT"
                    " AND codcor = :CODCOR AND codtam = :CODTAM"_s,
                    {{u"REFPRO"_s, g.refpro}, {u"FILMAT"_s, g.filmat}, {u"CODMAT"_s, g.codmat}, {u"CODCOR"_s, g.codcor},
                     {u"CODTAM"_s, g.codtam}});
            executa(c,
                    u"UPDATE tt_gra SET refpro = :REFPRO WHERE filmat = :FILMAT AND codmat = :CODMAT"
                    " AND codcor = :CODCOR AND codtam = :CODTAM"_s,
                    {{u"REFPRO"_s, g.refpro}, {u"FILMAT"_s, g.filmat}, {u"CODMAT"_s, g.codmat}, {u"CODCOR"_s, g.codcor},
                     {u"CODTAM"_s, g.codtam}});
        }
        volta.Commit();
    }
    state.counters["mediana_ms"] = Mediana(tempos);
    state.counters["update_simples_ms"] = Mediana(temposUpdate);
    state.counters["insert_simples_ms"] = Mediana(temposInsert);
    std::fprintf(stderr,
                 "gravação de uma recepção nova de %d linhas com referências novas: mediana %.3f ms; "
                 "um UPDATE simples das %d referências %.3f ms, um INSERT ... SELECT simples das %d linhas %.3f ms\n",
                 kLinhas, Mediana(tempos), kLinhas, Mediana(temposUpdate), kLinhas, Mediana(temposInsert));
}

// The OK's check of 50 new references (none of them taken, so each is looked up as a grade
// reference and as a barcode), as the receiving screen makes it line by line through the data
// module; beside it, in the same run, the same 50 texts looked up by the plain indexed selects
// of a grade reference and of a barcode.
void BM_RecepcaoVerifica50NovasReferencias(benchmark::State &state)
{
    Loja &l = loja();
    Connection &c = *l.geral;
    TdmRecProduto rec(c);
    QStringList referencias;
    for (int i = 0; i < 50; ++i)
        referencias << u"NOVA%1X%2"_s.arg(QDateTime::currentSecsSinceEpoch() % 100000).arg(i);
    Query gra(&c), ean(&c);
    gra.SQL().SetText(u"SELECT filmat, codmat, codcor, codtam FROM tt_gra WHERE refpro = :REFPRO"_s);
    ean.SQL().SetText(u"SELECT filmat, codmat, codcor, codtam FROM tt_ean WHERE codean = :CODEAN"_s);
    rec.ReferenciaEmUso(referencias.first());
    std::vector<qint64> tempos, temposPlanos;
    int usadas = 0;
    QElapsedTimer t;
    for (auto _ : state) {
        t.start();
        usadas = 0;
        for (const QString &r : referencias)
            usadas += rec.ReferenciaEmUso(r).isEmpty() ? 0 : 1;
        tempos.push_back(t.nsecsElapsed());
        state.SetIterationTime(tempos.back() / 1e9);
        t.start();
        for (const QString &r : referencias) {
            gra.Close();
            gra.ParamByName(u"REFPRO"_s).SetAsString(r);
            gra.Open();
            ean.Close();
            ean.ParamByName(u"CODEAN"_s).SetAsString(r);
            ean.Open();
        }
        temposPlanos.push_back(t.nsecsElapsed());
    }
    imprimePlano("verificação de uma referência nova", *rec.qrDin_REF);
    state.counters["mediana_ms"] = Mediana(tempos);
    state.counters["selects_ms"] = Mediana(temposPlanos);
    std::fprintf(stderr,
                 "verificação de 50 referências novas: mediana %.3f ms; 50 selects indexados da referência e do código de "
                 "barras %.3f ms (razão %.1f); %d já usadas\n",
                 Mediana(tempos), Mediana(temposPlanos), Mediana(temposPlanos) > 0 ? Mediana(tempos) / Mediana(temposPlanos) : 0,
                 usadas);
}


BENCHMARK(BM_RecepcaoVerifica50NovasReferencias)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(Vezes(20));
BENCHMARK(BM_RecepcaoGrava200NovasReferencias)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(Vezes(10));
BENCHMARK(BM_RecepcaoPorChave)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(Vezes(50));
BENCHMARK(BM_RecepcaoPesquisaPeriodo)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(Vezes(50));
BENCHMARK(BM_RecepcaoPesquisaFornecedor)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(Vezes(50));
BENCHMARK(BM_RecepcaoImportaPedidosFornecedor)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(Vezes(50));
BENCHMARK(BM_RecepcaoImportaPedidoDigitado)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(Vezes(50));

} // namespace recepcao_bench
