// Opening a product on the product registration screen: a product of 400 grade items (20
// colours x 20 sizes) with a price in each of 20 price tables and a balance in each of 5
// branches, its barcodes, suppliers, references, nutrition facts and custom fields item by item,
// among other products of 4 items with the same kinds of rows (3000 of them; LJ_BENCH_PRODUTOS
// changes that). Each round first loads the product into the screen as the clerk's code does
// (CarregaProduto from browse mode; a new screen's first load is timed apart, on the session
// whose statements are prepared already and on a new session, where they are prepared and
// planned anew), then opens every list of the screen's data module for the product key,
// one after the other as the load does (the stock list with the statement the screen installs
// when it is created), and then reads the same rows with a plain select of each table by the
// key on the same connection. The medians of the whole product and of each list are printed
// beside the plain selects', then each list's plan and the time the server takes to plan it:
// each must find the product's rows through an index (a list whose plan scans its own table
// whole is flagged, and its plan shown again with sequential scans off, to tell a small table
// from a missing index).
// Produto_AberturaLojaGrande does the same on the million-item store of bench/gera_estoque.sql
// (loja_estoque.h: LJ_BENCH_ITENS, LJ_BENCH_MOVIMENTOS, LJ_BENCH_ESTOQUE_DB), where the same
// 400-item product is written once with the same rows, under a code of its own, beside the
// store's 100,000 products; a reused store keeps it.
// Run only these with: bench/run.sh --benchmark_filter=Produto_Abertura
#include "support/paths.h"
#include "conexoes_sessao.h"
#include "loja_estoque.h"
#include "mediana.h"
#include "planos.h"
#include "foundation/ljufnger_dialeto.h"
#include "fumaca.h"
#include "platform/data/connection.h"
#include "platform/data/query.h"
#include "platform/folders.h"
#include "products/ljdcdpro.h"
#include "products/ljfcdpro.h"
#include "shell/ljfprinc_sessao.h"
#include "support/answerer_script.h"
#include "support/arquivos.h"
#include "support/testdb.h"

#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QIODevice>
#include <QLineEdit>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QVariant>
#include <benchmark/benchmark.h>
#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <vector>

using namespace Qt::StringLiterals;

namespace produto_bench {

// The product 001/%2 (grade 50: colours 501-520, sizes 601-620; %5 of each) and the products 001/%3+1..
// of colours 501-502 and sizes 601-602; %1: how many of those (at least one: the first item of
// the first names the others' similar item, sales suggestion, kit component and production
// index). %4: the tables analysed afterwards (empty: all). The triggers and foreign-key checks
// are off, as in a bulk load; the rows are consistent among themselves.
const char *const kLoja = R"SQL(
SET search_path = "LOJARA", public, oracle, pg_catalog;
SET session_replication_role = replica;
INSERT INTO td_fil (codfil, nomfil, filati, ufloja)
SELECT lpad(f::text, 3, '0'), 'LOJA ' || f, 'T', 'SP' FROM generate_series(1, 5) f
ON CONFLICT (codfil) DO NOTHING;
INSERT INTO td_div (codtab, nomdiv) VALUES (50, 'COR DA COLEÇÃO');
INSERT INTO tt_div (codite, coddiv, nomite, nomext, orddiv)
SELECT 500 + c, 50, 'COR ' || c, 'COR ' || c, c FROM generate_series(1, 20) c;
INSERT INTO td_sub (codtab, nomsub) VALUES (50, 'NUMERAÇÃO');
INSERT INTO tt_sub (codite, codsub, nomite, nomext, ordsub, fatcon)
SELECT 600 + t, 50, 'N' || t, 'NÚMERO ' || t, t, 1 FROM generate_series(1, 20) t;
INSERT INTO td_gra (codtab, nomgra, coddiv, codsub) VALUES (50, 'COLEÇÃO', 50, 50);
INSERT INTO tt_tpr (codfil, codpre, despre, codmoe, varejo)
SELECT '001', 100 + n, 'TABELA ' || n, 'R', 1 FROM generate_series(1, 20) n;
CREATE TEMP TABLE pb_pro AS
SELECT '001'::char(3) AS filmat, lpad('%2', 5)::char(5) AS codmat, %5 AS k
UNION ALL
SELECT '001', lpad((%3 + p)::text, 5), 2 FROM generate_series(1, %1) p;
INSERT INTO tt_pro (filmat, codmat, desmat, codgra, tippro, unidad, unifor, valcon)
SELECT filmat, codmat, CASE WHEN codmat = lpad('%2', 5) THEN 'TÊNIS DA COLEÇÃO' ELSE 'PRODUTO ' || trim(codmat) END, 50, '0',
       'UN', 'UN', 1
  FROM pb_pro;
CREATE TEMP TABLE pb_gra AS
SELECT p.filmat, p.codmat, 500 + c AS codcor, 600 + t AS codtam, (c - 1) * p.k + t AS n
  FROM pb_pro p CROSS JOIN LATERAL generate_series(1, p.k) c CROSS JOIN LATERAL generate_series(1, p.k) t;
INSERT INTO tt_gra (filmat, codmat, codcor, codtam, refpro, precom, cusrep, graati, unidad, unifor, valcon)
SELECT filmat, codmat, codcor, codtam, 'G' || trim(codmat) || '-' || codcor || '-' || codtam, 10, 11, 'T', 'UN',
       'UN', 1
  FROM pb_gra;
INSERT INTO tp_pro (filmat, codmat) SELECT filmat, codmat FROM pb_pro;
INSERT INTO tp_gra (filmat, codmat, codcor, codtam) SELECT filmat, codmat, codcor, codtam FROM pb_gra;
INSERT INTO tt_pre (filpre, codpre, filmat, codmat, codcor, codtam, precov, codmoe, flgest)
SELECT '001', 100 + t.n, g.filmat, g.codmat, g.codcor, g.codtam, 20 + t.n, 'R', 'T'
  FROM pb_gra g CROSS JOIN generate_series(1, 20) t(n);
INSERT INTO tt_sal (codfil, filmat, codmat, codcor, codtam, codmul, qtdest)
SELECT lpad(f::text, 3, '0'), g.filmat, g.codmat, g.codcor, g.codtam, 0, (g.n + f) % 7
  FROM pb_gra g CROSS JOIN generate_series(1, 5) f;
INSERT INTO tt_ean (codfil, codean, filmat, codmat, codcor, codtam, usoean)
SELECT '001', (7891000000000 + row_number() OVER ())::text, filmat, codmat, codcor, codtam, 1 FROM pb_gra;
INSERT INTO tt_pxf (filmat, codmat, codcor, codtam, filfor, codfor, tipfor, precom)
SELECT filmat, codmat, codcor, codtam, '001', '   101', 1, 10 FROM pb_gra;
INSERT INTO tt_ref (filmat, codmat, codcor, codtam, filfor, codfor, tipfor, reffor)
SELECT filmat, codmat, codcor, codtam, '001', '   101', 1, 'F' || trim(codmat) || '.' || n FROM pb_gra;
INSERT INTO tt_nut (filmat, codmat, codcor, codtam, porcao, valcal)
SELECT filmat, codmat, codcor, codtam, '1 un', 0 FROM pb_gra;
INSERT INTO tt_iuf (filmat, codmat, estado, regesp, resicm, lucsub)
SELECT p.filmat, p.codmat, uf, 0, 1, 0 FROM pb_pro p CROSS JOIN unnest(ARRAY['SP', 'RJ', 'MG', 'PR', 'SC']) uf;
INSERT INTO tt_imu (filmat, codmat, codcid, sittri) SELECT filmat, codmat, 3550308, 'N' FROM pb_pro;
INSERT INTO tt_ifo (codfil, filmat, codmat, filfor, codfor, uf_ori, icmtip)
SELECT '001', p.filmat, p.codmat, '001', '   101', uf, '0' FROM pb_pro p CROSS JOIN unnest(ARRAY['SP', 'RJ', 'MG']) uf;
-- on each product's first item: a discount, a similar item, a sales suggestion, a kit component
-- and a production index (naming the first item of the first of the others)
INSERT INTO tt_dxg (codfil, filmat, codmat, codcor, codtam, filfor, codfor, numdes, descon, tipdes)
SELECT '001', filmat, codmat, codcor, codtam, '001', '   101', 1, 5, '1' FROM pb_gra WHERE n = 1;
INSERT INTO tt_sim (codfil, filmat, codmat, codcor, codtam, filsim, codsim, corsim, tamsim)
SELECT '001', filmat, codmat, codcor, codtam, filmat, lpad((%3 + 1)::text, 5), 501, 601 FROM pb_gra WHERE n = 1;
INSERT INTO tt_cxg (codfil, filmat, codmat, filcxg, codcxg, corcxg, tamcxg)
SELECT '001', filmat, codmat, filmat, lpad((%3 + 1)::text, 5), 501, 601 FROM pb_gra WHERE n = 1;
INSERT INTO tt_kit (filmat, codmat, codcor, codtam, filite, codite, corite, tamite, qtdite)
SELECT filmat, codmat, codcor, codtam, filmat, lpad((%3 + 1)::text, 5), 501, 601, 1 FROM pb_gra WHERE n = 1
   AND codmat NOT IN (lpad('%2', 5), lpad((%3 + 1)::text, 5));
INSERT INTO tt_itp (codfil, filmat, codmat, codcor, codtam, filins, codins, corins, tamins, qtdins)
SELECT '001', filmat, codmat, codcor, codtam, filmat, lpad((%3 + 1)::text, 5), 501, 601, 2 FROM pb_gra WHERE n = 1;
-- the supplier of the references (the demo store has it)
INSERT INTO tt_cli (filcli, codcli, nomcli, ultnom) VALUES ('001', '   101', 'FORNECEDOR 101', 'F101')
ON CONFLICT DO NOTHING;
RESET session_replication_role;
DROP TABLE pb_gra;
DROP TABLE pb_pro;
ANALYZE %4;
)SQL";

// The tables the set-up writes, analysed after it on the large store.
const char *const kTabelasLoja = "td_fil, td_div, tt_div, td_sub, tt_sub, td_gra, tt_tpr, tt_pro, tt_gra, tp_pro, tp_gra, "
                                 "tt_pre, tt_sal, tt_ean, tt_pxf, tt_ref, tt_nut, tt_iuf, tt_imu, tt_ifo, tt_dxg, tt_sim, "
                                 "tt_cxg, tt_kit, tt_itp, tt_cli";

const QString kFilmat = u"001"_s;
// The 400-item product's code on the benchmark's own store and on the large store (where the
// codes up to 90000 are the store's products); the others follow the second number.
struct Codigos {
    const char *produto;
    int outros;
};
constexpr Codigos kCodigosLojaPropria{" 9000", 10000};
constexpr Codigos kCodigosLojaGrande{"95000", 95000};
constexpr int kRodadas = 31;
const int kRodadasNovas = Tamanho(7, 1);   // new screens and new sessions
const int kLado = Tamanho(20, 3);            // the product's colours, and its sizes

// The table each list reads the product's rows from.
const std::map<QString, QString> kTabelas{
    {u"Produto"_s, u"TT_PRO"_s},    {u"Grade"_s, u"TT_GRA"_s},        {u"PxF"_s, u"TT_PXF"_s},
    {u"Kit"_s, u"TT_KIT"_s},        {u"RefCompra"_s, u"TT_REF"_s},    {u"Preco"_s, u"TT_PRE"_s},
    {u"RefVenda"_s, u"TT_EAN"_s},   {u"qr_Estoque"_s, u"TT_SAL"_s},   {u"Descontos"_s, u"TT_DXG"_s},
    {u"qrDin_SugVen"_s, u"TT_CXG"_s}, {u"Similares"_s, u"TT_SIM"_s},  {u"qrIUF"_s, u"TT_IUF"_s},
    {u"qrIMU"_s, u"TT_IMU"_s},      {u"qrIFO"_s, u"TT_IFO"_s},        {u"qr_Nut"_s, u"TT_NUT"_s},
    {u"qr_Itp"_s, u"TT_ITP"_s},     {u"GradeTP"_s, u"TP_GRA"_s},      {u"ProdutoTP"_s, u"TP_PRO"_s},
};

QString Carga()
{
    QFile f(u"/proc/loadavg"_s);
    return f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll()).section(u' ', 0, 2) : QString();
}

// The screen with the steps of the tabs' own work that are not built yet: those that open a
// list open it for the product, as their tabs will; the others do nothing.
class TelaBench : public TfrmProduto {
public:
    using TfrmProduto::TfrmProduto;
    void abre(Query *q)
    {
        Dados().AbreParaProduto(*q, Dados().Produto->FieldByName(u"FILMAT"_s).AsString(),
                                Dados().Produto->FieldByName(u"CODMAT"_s).AsString());
    }
    void OcultaItensInativos() override {}
    void MontaMenuDesativacao() override {}
    QString DescricaoInativacao(const QVariant &) override { return {}; }
    void cbTipoCloseUp() override {}
    void DBUSALOTClick() override {}
    void cbGradeCloseUp(QObject *) override {}
    void cbTIPMPBCloseUp() override {}
    bool ClasseCombustivel() override { return false; }
    void CarregaPersonalizadoGrade() override { abre(Dados().GradeTP); }
    void CarregaPersonalizadoProduto() override { abre(Dados().ProdutoTP); }
    void CarregaSugestoesVenda() override { abre(Dados().qrDin_SugVen); }
    void CarregaImpostosEstaduais() override { abre(Dados().qrIUF); }
    void CarregaImpostosMunicipais() override { abre(Dados().qrIMU); }
    void CarregaImpostosFornecedor() override { abre(Dados().qrIFO); }
    void CarregaModeloNCM() override {}
    void PreencheUFOrigem() override {}
    void tsImpostosComplementoShow() override {}
    void MostraServico() override {}
    // The product of the header loaded again from browse mode.
    void Carrega(const QString &codmat)
    {
        DefineEdicao(false);
        findChild<QComboBox *>(u"EditFilial"_s)->setCurrentText(kFilmat);
        findChild<QLineEdit *>(u"EditCodigo"_s)->setText(codmat.trimmed());
        CarregaProduto(false);
    }
};

// The statement with the product's key written in.
QString ComChave(QString sql, const QString &codmat)
{
    return sql.replace(u":FILMAT"_s, u"'%1'"_s.arg(kFilmat)).replace(u":CODMAT"_s, u"'%1'"_s.arg(codmat));
}

int Valor(Connection *db, const QString &sql)
{
    Query q(db);
    q.SQL().SetText(sql);
    q.Open();
    return q.Fields(0).AsInteger();
}

// The benchmark's own small store, in a database of its own dropped at the end, or the large
// store, where the product is written once.
enum class Loja { Propria, Grande };

struct Ambiente {
    Loja loja;
    QString banco;
    QString codmat;   // the 400-item product's
    QTemporaryDir pasta;
    ConexoesSessaoEmprestadas conexoes;
    std::unique_ptr<ScriptedAnswerer> respostas;
    std::unique_ptr<TdmProduto> dm;
    std::unique_ptr<TelaBench> tela;
    QString filialAntes;

    explicit Ambiente(Loja l = Loja::Propria) : loja(l)
    {
        const Codigos codigos = loja == Loja::Propria ? kCodigosLojaPropria : kCodigosLojaGrande;
        codmat = QString::fromLatin1(codigos.produto).rightJustified(5, u' ');
        QElapsedTimer relogio;
        relogio.start();
        banco = loja == Loja::Propria ? testdb::createDatabase(u"produto_bench"_s) : BancoLojaEstoque();
        conexoes.geral->Close();
        conexoes.geral->Open(testdb::params(banco));
        conexoes.db->Close();
        conexoes.db->Open(testdb::params(banco));
        const QString codigoSql = QString::fromLatin1(codigos.produto).trimmed();
        if (loja == Loja::Propria) {
            const QStringList demo = QDir(testpaths::SourceDir() + QStringLiteral("/db/demo"))
                                         .entryList({u"*.sql"_s}, QDir::Files, QDir::Name);
            for (const QString &arquivo : demo)
                conexoes.geral->ExecuteDirect(LeArquivoProjeto(u"db/demo/"_s + arquivo));
            const int outros = qEnvironmentVariableIsSet("LJ_BENCH_PRODUTOS")
                                   ? qEnvironmentVariableIntValue("LJ_BENCH_PRODUTOS")
                                   : Tamanho(3000, 30);
            testdb::superuserExec(banco, QString::fromUtf8(kLoja).arg(QString::number(std::max(outros, 1)), codigoSql,
                                                                      QString::number(codigos.outros), QString(),
                                                                      QString::number(kLado)));
            std::fprintf(stderr, "loja: produto de 400 itens e %d outros em %.1f s\n", outros, relogio.elapsed() / 1000.0);
        } else if (Valor(conexoes.geral, produto_bench::ComChave(u"SELECT COUNT(*) FROM TT_GRA WHERE FILMAT = :FILMAT AND CODMAT = :CODMAT"_s,
                                                  codmat))
                   == 0) {
            // the store's own products stay as generated; one more of 4 items for the references
            testdb::superuserExec(banco, QString::fromUtf8(kLoja).arg(u"1"_s, codigoSql, QString::number(codigos.outros),
                                                                      QString::fromLatin1(kTabelasLoja),
                                                                      QString::number(kLado)));
            std::fprintf(stderr, "loja grande: produto de 400 itens gravado em %.1f s\n", relogio.elapsed() / 1000.0);
        }
        SetUserTemporaryFolder(pasta.path() + u"/tmp"_s);
        DefineTipoBanco(1);
        filialAntes = FilialTrabalho;
        FilialTrabalho = kFilmat;
        respostas = std::make_unique<ScriptedAnswerer>();
        dm = std::make_unique<TdmProduto>();
        tela = std::make_unique<TelaBench>();
        tela->FormCreate();
    }
    ~Ambiente()
    {
        tela.reset();
        dm.reset();
        respostas.reset();
        FilialTrabalho = filialAntes;
        conexoes.Devolve();
        SetUserTemporaryFolder(QString());
        if (loja == Loja::Propria)
            testdb::dropDatabase(banco);
    }
    QString ComChave(const QString &sql) const { return produto_bench::ComChave(sql, codmat); }
};


// The plan's lines (EXPLAIN without running it).
QStringList Plano(Connection *db, const QString &sql)
{
    Query q(db);
    q.SQL().SetText(u"EXPLAIN "_s + sql);
    q.Open();
    QStringList linhas;
    for (q.First(); !q.Eof(); q.Next())
        linhas << q.Fields(0).AsString();
    return linhas;
}

// The time the server takes to plan the statement (EXPLAIN's summary, not run), in ms.
double TempoPlanejamento(Connection *db, const QString &sql)
{
    for (const QString &linha : Plano(db, u"(SUMMARY ON) "_s + sql))
        if (linha.trimmed().startsWith(u"Planning Time:"_s))
            return linha.section(u':', 1).trimmed().section(u' ', 0, 0).toDouble();
    return 0;
}

void Abertura(benchmark::State &state, Loja loja)
{
    Ambiente a(loja);
    const QList<Query *> listas = a.dm->DoProduto();
    std::vector<Query *> simples;
    std::vector<std::unique_ptr<Query>> donos;
    for (Query *q : listas) {
        auto s = std::make_unique<Query>(a.conexoes.geral);
        s->SQL().SetText(u"SELECT * FROM %1 WHERE FILMAT = :FILMAT AND CODMAT = :CODMAT"_s
                             .arg(kTabelas.at(q->objectName())));
        simples.push_back(s.get());
        donos.push_back(std::move(s));
    }
    const size_t n = size_t(listas.size());
    std::vector<std::vector<qint64>> tLista(n), tSimples(n);
    std::vector<qint64> totalLista, totalSimples;
    // a first round unmeasured: the statements are prepared once per dataset
    for (size_t i = 0; i < n; ++i) {
        a.dm->AbreParaProduto(*listas[int(i)], kFilmat, a.codmat);
        a.dm->AbreParaProduto(*simples[i], kFilmat, a.codmat);
    }
    const QString cargaAntes = Carga();
    QElapsedTimer relogio;
    // the screen's load: a new screen's first one apart, on this session (its statements are
    // prepared on it already) and on a new session, where every statement is prepared and planned
    // anew by a server process whose caches are cold; there the second load too (a prepared
    // statement's first runs are planned for their values each time). Each kRodadasNovas times.
    std::vector<qint64> tNovaTela, tNovaSessao, tSegundaSessao;
    for (int r = 0; r < kRodadasNovas; ++r) {
        {
            TelaBench nova;
            nova.FormCreate();
            nova.FormShow();
            relogio.start();
            nova.Carrega(a.codmat);
            tNovaTela.push_back(relogio.nsecsElapsed());
            nova.DefineEdicao(false);
        }
        a.conexoes.geral->Close();
        a.conexoes.geral->Open(testdb::params(a.banco));
        TelaBench nova;
        nova.FormCreate();
        nova.FormShow();
        relogio.start();
        nova.Carrega(a.codmat);
        tNovaSessao.push_back(relogio.nsecsElapsed());
        relogio.start();
        nova.Carrega(a.codmat);
        tSegundaSessao.push_back(relogio.nsecsElapsed());
        nova.DefineEdicao(false);
    }
    state.counters["primeira_carga_ms"] = Mediana(tNovaTela);
    state.counters["primeira_sessao_ms"] = Mediana(tNovaSessao);
    state.counters["segunda_sessao_ms"] = Mediana(tSegundaSessao);
    a.tela->FormShow();
    a.tela->Carrega(a.codmat);
    std::vector<qint64> tCarga;
    for (auto _ : state) {
        relogio.start();
        a.tela->Carrega(a.codmat);
        tCarga.push_back(relogio.nsecsElapsed());
        qint64 soma = 0;
        for (size_t i = 0; i < n; ++i) {
            relogio.start();
            a.dm->AbreParaProduto(*listas[int(i)], kFilmat, a.codmat);
            tLista[i].push_back(relogio.nsecsElapsed());
            soma += tLista[i].back();
        }
        totalLista.push_back(soma);
        soma = 0;
        for (size_t i = 0; i < n; ++i) {
            relogio.start();
            a.dm->AbreParaProduto(*simples[i], kFilmat, a.codmat);
            tSimples[i].push_back(relogio.nsecsElapsed());
            soma += tSimples[i].back();
        }
        totalSimples.push_back(soma);
    }
    const double lista = Mediana(totalLista), simplesMs = Mediana(totalSimples);
    state.counters["carga_ms"] = Mediana(tCarga);
    state.counters["produto_ms"] = lista;
    state.counters["select_ms"] = simplesMs;
    state.counters["razao"] = simplesMs > 0 ? lista / simplesMs : 0;
    state.counters["grade"] = double(a.dm->Grade->RecordCount());
    state.counters["precos"] = double(a.dm->Preco->RecordCount());
    state.counters["estoque"] = double(a.dm->qr_Estoque->RecordCount());

    std::fprintf(stderr, "\nabertura do produto %s/%s (%s), mediana de %zu rodadas (carga antes %s, depois %s)\n",
                 qPrintable(kFilmat), qPrintable(a.codmat),
                 loja == Loja::Propria ? "loja do benchmark" : "loja de um milhão de itens", totalLista.size(), qPrintable(cargaAntes),
                 qPrintable(Carga()));
    // the server's planning of each list and select (with the key written in, as a prepared
    // statement's first runs plan it): what a new screen's first load pays on top
    std::vector<double> planoLista(n), planoSimples(n);
    double somaPlanoLista = 0, somaPlanoSimples = 0;
    for (size_t i = 0; i < n; ++i) {
        planoLista[i] = TempoPlanejamento(a.conexoes.geral, a.ComChave(listas[int(i)]->SQL().Text()));
        planoSimples[i] = TempoPlanejamento(a.conexoes.geral, a.ComChave(simples[i]->SQL().Text()));
        somaPlanoLista += planoLista[i];
        somaPlanoSimples += planoSimples[i];
    }
    state.counters["planejamento_ms"] = somaPlanoLista;
    std::fprintf(stderr, "  %-14s %-7s %7s %10s %10s %10s %10s\n", "lista", "tabela", "linhas", "lista ms", "select ms",
                 "plano l.", "plano s.");
    for (size_t i = 0; i < n; ++i) {
        Query *q = listas[int(i)];
        std::fprintf(stderr, "  %-14s %-7s %7d %10.3f %10.3f %10.3f %10.3f\n", qPrintable(q->objectName()),
                     qPrintable(kTabelas.at(q->objectName())), simples[i]->RecordCount(), Mediana(tLista[i]),
                     Mediana(tSimples[i]), planoLista[i], planoSimples[i]);
    }
    std::fprintf(stderr, "  %-14s %-7s %7s %10.3f %10.3f %10.3f %10.3f\n", "produto", "", "", lista, simplesMs,
                 somaPlanoLista, somaPlanoSimples);
    // the loads in their order: a load that grows from round to round keeps something of the
    // loads before it
    std::fprintf(stderr, "  CarregaProduto rodada a rodada (ms):");
    for (const qint64 t : tCarga)
        std::fprintf(stderr, " %.0f", t / 1e6);
    std::fprintf(stderr, "\n");
    const double primeiraSessao = state.counters["primeira_sessao_ms"].value;
    std::fprintf(stderr,
                 "  CarregaProduto: %.3f ms; primeira carga de uma tela nova %.3f ms; numa sessão nova %.3f ms, a segunda "
                 "nela %.3f ms (medianas de %d); selects simples %.3f ms\n",
                 Mediana(tCarga), state.counters["primeira_carga_ms"].value, primeiraSessao,
                 state.counters["segunda_sessao_ms"].value, kRodadasNovas, simplesMs);
    std::fprintf(stderr, "  planejamento das listas %.3f ms (dos selects simples %.3f ms); a primeira carga numa sessão "
                         "nova leva %.3f ms a mais que as seguintes\n",
                 somaPlanoLista, somaPlanoSimples, primeiraSessao - Mediana(tCarga));

    // Whether the session's statements run a cached generic plan or are planned again for their
    // values at every run (custom plans): the latter pay their planning at every load.
    {
        Query q(a.conexoes.geral);
        q.SQL().SetText(u"SELECT generic_plans, custom_plans, regexp_replace(left(statement, 300), '\\s+', ' ', 'g')"
                        " FROM pg_prepared_statements WHERE generic_plans + custom_plans >= %1"
                        " ORDER BY custom_plans DESC, generic_plans DESC"_s
                            .arg(kRodadas));
        q.Open();
        int replanejadas = 0;
        std::fprintf(stderr, "  comandos da sessão executados %d vezes ou mais: planos genéricos, planos para os valores, "
                             "início do texto\n", kRodadas);
        for (q.First(); !q.Eof(); q.Next()) {
            const int genericos = q.Fields(0).AsInteger(), proprios = q.Fields(1).AsInteger();
            replanejadas += proprios > 5 ? 1 : 0;
            std::fprintf(stderr, "    %5d %5d  %s\n", genericos, proprios, qPrintable(q.Fields(2).AsString().left(110)));
        }
        state.counters["replanejados"] = replanejadas;
    }

    // The plans; a list whose own table is scanned whole is shown again without sequential scans.
    QStringList varridas;
    for (Query *q : listas) {
        const QString sql = a.ComChave(q->SQL().Text());
        const QString tabela = kTabelas.at(q->objectName());
        std::fprintf(stderr, "  plano de %s:\n", qPrintable(q->objectName()));
        const QStringList plano = Plano(a.conexoes.geral, sql);
        ImprimeVarredurasDoPlano(plano);
        const QString seq = u"Seq Scan on "_s + tabela.toLower() + u' ';
        bool inteira = false;
        for (const QString &linha : plano)
            inteira = inteira || QString(linha + u' ').contains(seq);
        if (!inteira)
            continue;
        varridas << q->objectName();
        a.conexoes.geral->ExecuteDirect(u"SET enable_seqscan = off"_s);
        std::fprintf(stderr, "  plano de %s sem varredura sequencial:\n", qPrintable(q->objectName()));
        ImprimeVarredurasDoPlano(Plano(a.conexoes.geral, sql));
        a.conexoes.geral->ExecuteDirect(u"RESET enable_seqscan"_s);
    }
    std::fprintf(stderr, "listas que varrem a própria tabela inteira: %s\n",
                 varridas.isEmpty() ? "nenhuma" : qPrintable(varridas.join(u", "_s)));
}

void Produto_Abertura(benchmark::State &state) { Abertura(state, Loja::Propria); }
BENCHMARK(Produto_Abertura)->Iterations(Vezes(kRodadas))->Unit(benchmark::kMillisecond)->UseRealTime();

// The same on the million-item store.
void Produto_AberturaLojaGrande(benchmark::State &state) { Abertura(state, Loja::Grande); }
BENCHMARK(Produto_AberturaLojaGrande)->Iterations(Vezes(kRodadas))->Unit(benchmark::kMillisecond)->UseRealTime();

// Showing the price tab of the 400-item product with no price row: every table's row of every
// item created at once, the screen's rows read again, completed and filtered to the item; then
// showing it again, with nothing to create; beside a plain INSERT ... SELECT of the same rows and
// a select of them by the product key, in the same run.
// Run only this one with: bench/run.sh --benchmark_filter=Produto_AbaPrecos
void Produto_AbaPrecos(benchmark::State &state)
{
    Ambiente a;
    Connection *db = a.conexoes.geral;
    const QString apaga = a.ComChave(u"DELETE FROM TT_PRE WHERE FILMAT = :FILMAT AND CODMAT = :CODMAT"_s);
    const QString insere = a.ComChave(uR"(INSERT INTO TT_PRE (FILPRE, CODPRE, FILMAT, CODMAT, CODCOR, CODTAM, ULTREA,
                    CODMOE, FLGEST, DESIDE)
SELECT TPR.CODFIL, TPR.CODPRE, GRA.FILMAT, GRA.CODMAT, GRA.CODCOR, GRA.CODTAM, AGORA(), '0', 'T', 0
  FROM TT_GRA GRA, TT_TPR TPR
 WHERE GRA.FILMAT = :FILMAT AND GRA.CODMAT = :CODMAT)"_s);
    Query seleciona(db);
    seleciona.SQL().SetText(u"SELECT * FROM TT_PRE WHERE FILMAT = :FILMAT AND CODMAT = :CODMAT"_s);
    a.tela->FormShow();
    // what showing the tab runs
    const auto mostra = [&a] {
        a.tela->CriaPrecosFaltantes();
        a.tela->CompletaPrecosItemGrade();
        Query &g = *a.dm->Grade;
        Query &p = *a.dm->Preco;
        const QString filtro = u"CODCOR = "_s + g.FieldByName(u"CODCOR"_s).AsString().trimmed() + u" AND CODTAM = "_s
                               + g.FieldByName(u"CODTAM"_s).AsString().trimmed();
        if (filtro != p.Filter()) {
            p.SetFiltered(false);
            p.SetFilter(filtro);
            p.SetFiltered(true);
        }
    };
    std::vector<qint64> tPrimeira, tSegunda, tSimples;
    int criadas = 0, linhas = 0, visiveis = 0, simples = 0;
    QElapsedTimer relogio;
    for (auto _ : state) {
        db->ExecuteDirect(apaga);
        a.tela->Carrega(a.codmat);
        relogio.start();
        mostra();
        tPrimeira.push_back(relogio.nsecsElapsed());
        criadas = Valor(db, a.ComChave(u"SELECT COUNT(*) FROM TT_PRE WHERE FILMAT = :FILMAT AND CODMAT = :CODMAT"_s));
        relogio.start();
        mostra();
        tSegunda.push_back(relogio.nsecsElapsed());
        visiveis = a.dm->Preco->RecordCount();
        a.dm->Preco->SetFiltered(false);
        linhas = a.dm->Preco->RecordCount();
        a.dm->Preco->SetFiltered(true);

        db->ExecuteDirect(apaga);
        relogio.start();
        db->ExecuteDirect(insere);
        a.dm->AbreParaProduto(seleciona, kFilmat, a.codmat);
        tSimples.push_back(relogio.nsecsElapsed());
        simples = seleciona.RecordCount();
    }
    state.counters["primeira_ms"] = Mediana(tPrimeira);
    state.counters["segunda_ms"] = Mediana(tSegunda);
    state.counters["insert_select_ms"] = Mediana(tSimples);
    state.counters["criadas"] = criadas;
    std::fprintf(stderr,
                 "\naba de preços do produto %s/%s, mediana de %zu rodadas: %d linhas criadas, %d na tela, %d do item\n"
                 "  primeira vez %.3f ms, segunda %.3f ms; INSERT ... SELECT e select simples de %d linhas %.3f ms\n",
                 qPrintable(kFilmat), qPrintable(a.codmat), tPrimeira.size(), criadas, linhas, visiveis,
                 Mediana(tPrimeira), Mediana(tSegunda), simples, Mediana(tSimples));
}
BENCHMARK(Produto_AbaPrecos)->Iterations(Vezes(11))->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace produto_bench
