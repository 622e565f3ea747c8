// A collector's file of 20,000 lines imported into an inventory of 20,000 items on the large
// store of bench/gera_estoque.sql, end to end as the inventory screen does it without its
// windows: the file read whole, staged and reviewed (rolled back), staged again, summed into the
// last counts and removed in one transaction, then the items loaded again through the import's
// own query. Beside it, in the same run, one multi-row insert of the same readings into TW_IIN
// and a plain select of them back.
// Run only these with: bench/run.sh --benchmark_filter=InventarioColetor
#include "fumaca.h"
#include "loja_estoque.h"
#include "media_passo.h"
#include "platform/data/connection.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/data/unitofwork.h"
#include "stock/ljucoletor.h"
#include "support/testdb.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QFile>
#include <QIODevice>
#include <QList>
#include <QString>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>

using namespace Qt::StringLiterals;

namespace inventario_coletor_bench {

const int kLinhas = Tamanho(20000, 200);
const QString kSequen = u"     99997"_s;

// 20,000 grade items of branch 001 spread over the store (idempotent).
const char *const kInventario = R"SQL(
SET search_path = "LOJARA", public, oracle, pg_catalog;
INSERT INTO td_med (codtab, unimed) VALUES ('UN', 'UNIDADE') ON CONFLICT DO NOTHING;
INSERT INTO tt_inv (codfil, sequen, titinv, flgest, codmul)
VALUES ('001', '     99997', 'BENCH IMPORTA COLETOR', 'A', 0) ON CONFLICT DO NOTHING;
INSERT INTO tt_iin (codfil, sequen, numite, filmat, codmat, codcor, codtam, qtdest, reserv)
SELECT '001', '     99997', row_number() OVER (ORDER BY gra.sequen), gra.filmat, gra.codmat, gra.codcor, gra.codtam, 3, 0
  FROM tt_gra gra
 WHERE gra.sequen IN (SELECT (g * 7907) % (SELECT max(sequen) FROM tt_gra) + 1 FROM generate_series(1, %1) g)
   AND NOT EXISTS (SELECT 1 FROM tt_iin WHERE codfil = '001' AND sequen = '     99997');
ANALYZE tt_iin;
)SQL";

struct Ambiente {
    QString banco;
    Connection *geral = nullptr;
    QTemporaryDir pasta;
    QString arquivo;
    LayoutColetor layout;
    LeiturasColetor leituras;

    Ambiente()
    {
        banco = BancoLojaEstoque();
        testdb::superuserExec(banco, QString::fromUtf8(kInventario).arg(kLinhas));
        testdb::superuserExec(banco, u"VACUUM ANALYZE \"LOJARA\".tw_iin"_s);
        geral = new Connection(u"InventarioColetorBench"_s);
        geral->Open(testdb::params(banco));
        // the file: a title line, then per item of the inventory its grade reference (3 of 10
        // lines), its barcode (5 of 10), its barcode with a leading zero (1 of 10) or an unknown
        // code (1 of 10), with a quantity of 1 to 3 and a decimal comma
        Query c(geral);
        c.SQL().SetText(u"SELECT gra.refpro, MIN(ean.codean) FROM tt_iin iin"
                        "  JOIN tt_gra gra ON gra.filmat = iin.filmat AND gra.codmat = iin.codmat"
                        "   AND gra.codcor = iin.codcor AND gra.codtam = iin.codtam"
                        "  LEFT JOIN tt_ean ean ON ean.filmat = gra.filmat AND ean.codmat = gra.codmat"
                        "   AND ean.codcor = gra.codcor AND ean.codtam = gra.codtam"
                        " WHERE iin.codfil = '001' AND iin.sequen = '     99997'"
                        " GROUP BY iin.numite, gra.refpro ORDER BY iin.numite"_s);
        c.Open();
        QByteArray texto = "REFERENCIA;QUANTIDADE\r\n";
        int i = 0;
        for (; !c.Eof() && i < kLinhas; c.Next(), ++i) {
            const QString ref = c.Fields(0).AsString().trimmed(), ean = c.Fields(1).AsString().trimmed();
            QString codigo;
            switch (i % 10) {
            case 0: case 1: case 2: codigo = ref; break;
            case 8: codigo = ean.isEmpty() ? ref : u"0"_s + ean; break;
            case 9: codigo = u"X"_s + QString::number(i); break;
            default: codigo = ean.isEmpty() ? ref : ean; break;
            }
            texto += (codigo + u";%1,5\r\n"_s.arg(1 + i % 3)).toLatin1();
        }
        for (; i < kLinhas; ++i)   // a store smaller than the file: the remaining lines unknown
            texto += (u"Y%1;1\r\n"_s.arg(i)).toLatin1();
        arquivo = pasta.filePath(u"coletor.txt"_s);
        QFile f(arquivo);
        if (!f.open(QIODevice::WriteOnly) || f.write(texto) != texto.size())
            qFatal("arquivo do coletor");
        f.close();
        layout.delimi = 59;
        layout.colref = 1;
        layout.colqtd = 2;
        layout.header = true;
        layout.sepdec = u","_s;
        leituras = LeArquivoColetor(arquivo, layout);
        std::fprintf(stderr, "arquivo do coletor: %d linhas lidas\n", int(leituras.size()));
    }
};

Ambiente &ambiente()
{
    static Ambiente *a = new Ambiente;
    return *a;
}

// The import, end to end.
void importa(benchmark::State &state)
{
    Ambiente &a = ambiente();
    Connection &g = *a.geral;
    double leitura = 0, revisao = 0, confirmacao = 0, recarga = 0;
    int revistas = 0, achadas = 0, itens = 0;
    MediaPasso(state, [&] {
        QElapsedTimer relogio;
        relogio.start();
        const LeiturasColetor leituras = LeArquivoColetor(a.arquivo, a.layout);
        leitura += relogio.restart() / 1000.0;
        {
            UnitOfWork unidade(g);
            PreparaLeituras(g, leituras, false, u"001"_s);
            Query q(&g);
            AbreRevisao(q);
            revistas = q.RecordCount();
            achadas = 0;
            for (q.First(); !q.Eof(); q.Next())
                achadas += q.FieldByName(u"ACHOU"_s).AsString() == u"T"_s;
        }   // rolled back: nothing waits on the review
        revisao += relogio.restart() / 1000.0;
        {
            UnitOfWork unidade(g);
            Query trava(&g);
            trava.SQL().SetText(u"SELECT FLGEST FROM TT_INV WHERE CODFIL = '001' AND SEQUEN = '     99997' FOR UPDATE"_s);
            trava.Open();
            Query contagens(&g);
            contagens.SQL().SetText(u"SELECT NUMITE, CONULT FROM TT_IIN WHERE CODFIL = '001' AND SEQUEN = '     99997'"
                                    " ORDER BY NUMITE"_s);
            contagens.Open();
            PreparaLeituras(g, leituras, false, u"001"_s);
            AplicaLeituras(g, u"001"_s, kSequen);
            unidade.Commit();
        }
        confirmacao += relogio.restart() / 1000.0;
        Query q(&g);
        q.SQL().SetText(SqlItensImportacao(0));
        q.ParamByName(u"CODFIL"_s).SetAsString(u"001"_s);
        q.ParamByName(u"SEQUEN"_s).SetAsString(kSequen);
        q.Open();
        itens = q.RecordCount();
        recarga += relogio.restart() / 1000.0;
    });
    const double n = double(state.iterations());
    state.counters["linhas"] = double(a.leituras.size());
    state.counters["revistas"] = revistas;
    state.counters["achadas"] = achadas;
    state.counters["itens"] = itens;
    state.counters["leitura_s"] = leitura / n;
    state.counters["revisao_s"] = revisao / n;
    state.counters["confirmacao_s"] = confirmacao / n;
    state.counters["recarga_s"] = recarga / n;
}
void BM_InventarioColetorImporta(benchmark::State &state) { importa(state); }
BENCHMARK(BM_InventarioColetorImporta)->Unit(benchmark::kMillisecond)->Iterations(Vezes(3))->UseManualTime();

// The same after statistics of the staging table were taken while another session's staged
// rows were not yet committed (the table then counts no rows in many pages).
void BM_InventarioColetorImportaEstatisticaVazia(benchmark::State &state)
{
    Ambiente &a = ambiente();
    {
        Connection outra(u"InventarioColetorBenchOutra"_s);
        outra.Open(testdb::params(a.banco));
        outra.StartTransaction();
        PreparaLeituras(outra, a.leituras, false, u"001"_s);
        testdb::superuserExec(a.banco, u"ANALYZE \"LOJARA\".tw_iin"_s);
        outra.Rollback();
    }
    importa(state);
    testdb::superuserExec(a.banco, u"VACUUM ANALYZE \"LOJARA\".tw_iin"_s);
}
BENCHMARK(BM_InventarioColetorImportaEstatisticaVazia)->Unit(benchmark::kMillisecond)->Iterations(Vezes(1))->UseManualTime();

// The same readings in one multi-row insert into TW_IIN and read back by a plain select, in a
// transaction rolled back.
void BM_InventarioColetorInsertSimples(benchmark::State &state)
{
    Ambiente &a = ambiente();
    Connection &g = *a.geral;
    QString insere = u"INSERT INTO TW_IIN (USERID, REFPRO, CODFIL, CONULT, ZERESQ) VALUES "_s;
    bool primeira = true;
    for (const LeituraColetor &l : a.leituras) {
        QString codigo = l.codigo;
        insere += (primeira ? QString() : u","_s) + u"(1, '"_s + codigo.replace(u"'"_s, u"''"_s) + u"', '001', "_s
                  + l.quantidade + u", 'F')"_s;
        primeira = false;
    }
    int lidas = 0;
    MediaPasso(state, [&] {
        UnitOfWork unidade(g);
        g.ExecuteDirect(insere);
        Query q(&g);
        q.SQL().SetText(u"SELECT REFPRO, CODFIL, CONULT, REFGRA FROM TW_IIN WHERE USERID = 1"_s);
        q.Open();
        lidas = q.RecordCount();
    });
    state.counters["linhas"] = lidas;
}
BENCHMARK(BM_InventarioColetorInsertSimples)->Unit(benchmark::kMillisecond)->Iterations(Vezes(3))->UseManualTime();

// The inventory's items by a plain select of their rows and grade references.
void BM_InventarioColetorSelectItens(benchmark::State &state)
{
    Ambiente &a = ambiente();
    Query q(a.geral);
    q.SQL().SetText(u"SELECT IIN.*, GRA.REFPRO FROM TT_IIN IIN JOIN TT_GRA GRA ON GRA.FILMAT = IIN.FILMAT"
                    " AND GRA.CODMAT = IIN.CODMAT AND GRA.CODCOR = IIN.CODCOR AND GRA.CODTAM = IIN.CODTAM"
                    " WHERE IIN.CODFIL = '001' AND IIN.SEQUEN = '     99997'"_s);
    MediaPasso(state, [&] {
        q.Close();
        q.Open();
    });
    state.counters["itens"] = q.RecordCount();
}
BENCHMARK(BM_InventarioColetorSelectItens)->Unit(benchmark::kMillisecond)->Iterations(Vezes(3))->UseManualTime();

} // namespace inventario_coletor_bench
