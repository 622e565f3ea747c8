// Picking scans stored one by one: each "1X<reference>" typed at the picking screen offscreen,
// timed from Enter to its return (the scan's transaction committed, the lines shown again), with
// the round trips to the server counted from libpq's message trace (each simple query and each
// Sync of the extended protocol is one round trip). Beside it, in the same run and on the same
// server, the plainest write there is: one row updated and committed. Both again while a second
// session scans other products of the same document in a loop. The medians, round trips and
// ratios are printed at the end.
// Run only these with: bench/run.sh --benchmark_filter=Separacao
#include "conexoes_sessao.h"
#include "fumaca.h"
#include "mediana.h"

#include "platform/data/connection.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/data/unitofwork.h"
#include "platform/folders.h"
#include "platform/widgets/maskedit.h"
#include "shell/ljfprinc_sessao.h"
#include "shipping/ljdsepme.h"
#include "shipping/ljfsepme.h"
#include "support/answerer_script.h"
#include "support/arquivos.h"
#include "support/testdb.h"

#include <postgresql/libpq-fe.h>

#include <QApplication>
#include <QBitArray>
#include <QByteArray>
#include <QElapsedTimer>
#include <QList>
#include <QSqlDriver>
#include <QString>
#include <QTemporaryDir>
#include <QTest>
#include <QVariant>
#include <QWidget>
#include <algorithm>
#include <atomic>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <thread>
#include <vector>
#include <memory>

using namespace Qt::StringLiterals;

namespace separacao_bench {

constexpr int kProdutos = 100;   // items of the DAV, one product each, 100000 units to pick
const QString kPedido = u"00088888"_s;

const char *const kDocumento = R"SQL(
INSERT INTO tt_pro (filmat, codmat, desmat, espmat, codgra, tippro, unidad)
SELECT '001', lpad((200 + g)::text, 5), 'PRODUTO DE LEITURA ' || g, 'MODELO ' || g, 2, '0', 'UN'
  FROM generate_series(1, 100) g;
INSERT INTO tt_gra (filmat, codmat, codcor, codtam, refpro)
SELECT '001', lpad((200 + g)::text, 5), 100, 100, 'L' || lpad(g::text, 4, '0') FROM generate_series(1, 100) g;
INSERT INTO tt_orc (codfil, tipped, numped, flgest, ped_em) VALUES ('001', 'O', '00088888', 'A', localtimestamp(0));
INSERT INTO tt_ior (codfil, tipped, numped, numite, ordite, filmat, codmat, codcor, codtam, qtdite, vlrite, flgest)
SELECT '001', 'O', '00088888', g, g, '001', lpad((200 + g)::text, 5), 100, 100, 100000, 1, 'A'
  FROM generate_series(1, 100) g;
ANALYZE tt_gra;
ANALYZE tt_ior;
)SQL";

// Counts the round trips of one connection while it lives: libpq writes every message it sends
// to a trace; a simple query ("Query") or the end of an extended one ("Sync") waits for the
// server once.
class ContaIdasEVoltas {
public:
    explicit ContaIdasEVoltas(Connection &c)
    {
        const QVariant h = c.Database().driver()->handle();
        conexao_ = h.isValid() ? *static_cast<PGconn *const *>(h.constData()) : nullptr;
        arquivo_ = open_memstream(&texto_, &tamanho_);
        if (conexao_ && arquivo_) {
            PQtrace(conexao_, arquivo_);
            PQsetTraceFlags(conexao_, PQTRACE_SUPPRESS_TIMESTAMPS);
        }
    }
    ~ContaIdasEVoltas()
    {
        if (conexao_)
            PQuntrace(conexao_);
        if (arquivo_)
            std::fclose(arquivo_);
        std::free(texto_);
    }
    long Total()
    {
        std::fflush(arquivo_);
        long n = 0;
        for (const QByteArray &linha : QByteArray(texto_, qsizetype(tamanho_)).split('\n')) {
            const QList<QByteArray> campos = linha.split('\t');
            if (campos.size() >= 3 && campos.at(0) == "F" && (campos.at(2) == "Query" || campos.at(2) == "Sync"))
                ++n;
        }
        return n;
    }

private:
    PGconn *conexao_ = nullptr;
    FILE *arquivo_ = nullptr;
    char *texto_ = nullptr;
    size_t tamanho_ = 0;
};

// The second station: scans the document's products one unit at a time on its own session,
// from the other end of the list, until told to stop.
class OutraEstacao {
public:
    explicit OutraEstacao(const QString &banco)
    {
        thread_ = std::thread([this, banco] {
            Connection c(u"SeparacaoBenchOutra"_s);
            c.Open(testdb::params(banco));
            TdmSeparacaoMer dados(c);
            Query q(&c);
            q.SQL().SetText(u"SELECT filvol, sequen FROM tt_ivo WHERE numped = '00088888' ORDER BY numite DESC"_s);
            q.Open();
            std::vector<LinhaContagem> linhas;
            for (q.First(); !q.Eof(); q.Next())
                linhas.push_back({q.Fields(0).AsString(), q.Fields(1).AsString(), 100000, 0, 0});
            q.Close();
            for (size_t i = 0; !para_; ++i) {
                std::vector<LinhaContagem> produto{linhas.at(i % linhas.size())};
                dados.GravaContagem(produto, {1, false, false, false, false});
                ++leituras_;
            }
        });
    }
    ~OutraEstacao()
    {
        para_ = true;
        thread_.join();
    }
    long Leituras() const { return leituras_; }

private:
    std::atomic<bool> para_{false};
    std::atomic<long> leituras_{0};
    std::thread thread_;
};

struct Ambiente {
    QString banco;
    QTemporaryDir pasta;
    ConexoesSessaoEmprestadas *sessao = nullptr;
    ScriptedAnswerer *respostas = nullptr;
    TfrmSeparacaoMer *tela = nullptr;

    Ambiente()
    {
        banco = testdb::createDatabase(u"separacao_bench"_s);
        testdb::superuserExec(banco, LeArquivoProjeto(u"db/demo/070_loja_demo.sql"_s));
        testdb::superuserExec(banco, QString::fromUtf8(kDocumento));
        SetUserTemporaryFolder(pasta.filePath(u"tmp"_s));
        SetUserDataFolder(pasta.filePath(u"dados"_s));
        sessao = new ConexoesSessaoEmprestadas;
        for (Connection *c : {sessao->geral, sessao->db}) {
            c->Close();
            c->Open(testdb::params(banco));
        }
        respostas = new ScriptedAnswerer;
        InicializaSessao();
        FilialTrabalho = UsuarioFilial = u"001"_s;
        UsuarioCodigo = u"     1"_s;
        PermissoesSessao = QBitArray(1000, true);
        dmSeparacaoMer = new TdmSeparacaoMer(*sessao->geral);
        tela = new TfrmSeparacaoMer;
        tela->setAttribute(Qt::WA_DeleteOnClose, false);
        tela->DefineModo(0);
        tela->resize(1200, 640);
        tela->show();
        auto *entrada = tela->findChild<MaskEdit *>(u"edEntrada"_s);
        QTest::keyClick(entrada, Qt::Key_F8);
        QTest::keyClicks(entrada, u"001O"_s + kPedido);
        tela->CarregaPedido();
    }
    ~Ambiente()
    {
        delete tela;
        delete dmSeparacaoMer;
        delete respostas;
        sessao->Devolve();
        delete sessao;
        SetUserTemporaryFolder(QString());
        SetUserDataFolder(QString());
        testdb::dropDatabase(banco);
    }
};

// The round trips per piece of work, over 50 of them done while the connection is traced; the
// preparation of each is not counted.
template <typename Prepara, typename Trabalho>
double IdasEVoltas(Connection &c, Prepara prepara, Trabalho trabalho)
{
    const int kVezes = Tamanho(50, 1);
    ContaIdasEVoltas contador(c);
    long total = 0;
    for (int i = 0; i < kVezes; ++i) {
        prepara();
        const long antes = contador.Total();
        trabalho();
        total += contador.Total() - antes;
    }
    return double(total) / kVezes;
}

struct Medida {
    double mediana = 0;        // ms
    double idasEVoltas = 0;    // per scan or write
};
Medida g_leitura, g_base, g_leituraOutra, g_baseOutra;

// Each scan of one unit, Enter to its return, the products taken in turn.
void Leituras(benchmark::State &state, bool comOutra, Medida &medida)
{
    Ambiente a;
    if (!a.tela->TemDocumento()) {
        state.SkipWithError("o pedido não abriu");
        return;
    }
    auto *entrada = a.tela->findChild<MaskEdit *>(u"edEntrada"_s);
    std::unique_ptr<OutraEstacao> outra = comOutra ? std::make_unique<OutraEstacao>(a.banco) : nullptr;
    std::vector<qint64> tempos;
    QElapsedTimer relogio;
    int i = 0;
    const auto digita = [&] { QTest::keyClicks(entrada, u"1XL%1"_s.arg(i++ % kProdutos + 1, 4, 10, QLatin1Char('0'))); };
    for (auto _ : state) {
        state.PauseTiming();
        digita();
        state.ResumeTiming();
        relogio.start();
        QTest::keyClick(entrada, Qt::Key_Return);
        tempos.push_back(relogio.nsecsElapsed());
    }
    // the round trips of some more scans, traced apart from the timing
    const double idasEVoltas = IdasEVoltas(*a.sessao->geral, digita, [&] { QTest::keyClick(entrada, Qt::Key_Return); });
    const QString alerta = a.tela->findChild<QWidget *>(u"gbProduto"_s)->property("title").toString();
    if (alerta != u"Produto"_s)
        state.SkipWithError("uma leitura foi recusada");
    medida = {Mediana(tempos), idasEVoltas};
    state.counters["mediana_ms"] = medida.mediana;
    state.counters["idas_e_voltas"] = medida.idasEVoltas;
    if (outra)
        state.counters["leituras_da_outra"] = double(outra->Leituras());
}

// One delivery item's count updated and committed, nothing else.
void Gravacoes(benchmark::State &state, bool comOutra, Medida &medida)
{
    Ambiente a;
    Connection &c = *a.sessao->geral;
    Query linhas(&c);
    linhas.SQL().SetText(u"SELECT filvol, sequen FROM tt_ivo WHERE numped = '00088888' ORDER BY numite"_s);
    linhas.Open();
    std::unique_ptr<OutraEstacao> outra = comOutra ? std::make_unique<OutraEstacao>(a.banco) : nullptr;
    Query grava(&c);
    grava.SQL().SetText(u"UPDATE tt_ivo SET contem = CAST(:CONTEM AS NUMERIC) WHERE filvol = :FILVOL AND sequen = :SEQUEN"_s);
    std::vector<qint64> tempos;
    QElapsedTimer relogio;
    int i = 0;
    const auto prepara = [&] {
        linhas.SetRecNo(i % kProdutos + 1);
        grava.ParamByName(u"CONTEM"_s).SetValue(QString::number(++i));
        grava.ParamByName(u"FILVOL"_s).SetValue(linhas.FieldByName(u"FILVOL"_s).AsString());
        grava.ParamByName(u"SEQUEN"_s).SetValue(linhas.FieldByName(u"SEQUEN"_s).AsString());
    };
    const auto grava1 = [&] {
        UnitOfWork unidade(c);
        grava.ExecSQL();
        unidade.Commit();
    };
    for (auto _ : state) {
        state.PauseTiming();
        prepara();
        state.ResumeTiming();
        relogio.start();
        grava1();
        tempos.push_back(relogio.nsecsElapsed());
    }
    medida = {Mediana(tempos), IdasEVoltas(c, prepara, grava1)};
    state.counters["mediana_ms"] = medida.mediana;
    state.counters["idas_e_voltas"] = medida.idasEVoltas;
}

void BM_SeparacaoGravacaoSimples(benchmark::State &state) { Gravacoes(state, false, g_base); }
void BM_SeparacaoLeitura(benchmark::State &state) { Leituras(state, false, g_leitura); }
void BM_SeparacaoGravacaoSimplesComOutraEstacao(benchmark::State &state) { Gravacoes(state, true, g_baseOutra); }
void BM_SeparacaoLeituraComOutraEstacao(benchmark::State &state)
{
    Leituras(state, true, g_leituraOutra);
    const auto linha = [](const char *nome, const Medida &m, const Medida &base) {
        std::fprintf(stderr, "separação, %s: leitura %.3f ms e %.1f idas e voltas; gravação simples %.3f ms e %.1f;"
                             " razões %.1f (tempo) e %.1f (idas e voltas)\n",
                     nome, m.mediana, m.idasEVoltas, base.mediana, base.idasEVoltas,
                     base.mediana > 0 ? m.mediana / base.mediana : 0.0,
                     base.idasEVoltas > 0 ? m.idasEVoltas / base.idasEVoltas : 0.0);
    };
    linha("sozinha", g_leitura, g_base);
    linha("com outra estação lendo o documento", g_leituraOutra, g_baseOutra);
}
BENCHMARK(BM_SeparacaoGravacaoSimples)->Unit(benchmark::kMillisecond)->Iterations(Vezes(400));
BENCHMARK(BM_SeparacaoLeitura)->Unit(benchmark::kMillisecond)->Iterations(Vezes(400));
BENCHMARK(BM_SeparacaoGravacaoSimplesComOutraEstacao)->Unit(benchmark::kMillisecond)->Iterations(Vezes(400));
BENCHMARK(BM_SeparacaoLeituraComOutraEstacao)->Unit(benchmark::kMillisecond)->Iterations(Vezes(400));

} // namespace separacao_bench
