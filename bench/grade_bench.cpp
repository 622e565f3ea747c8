// The grade-item lookup's search on the large store of bench/gera_estoque.sql, worked through
// the dialog offscreen (the text typed, Pesquisar as the user's F4, the result read through):
// by barcode ("Referência Venda"), grade reference ("Referência Grade"), basic-reference prefix
// ("Referência Básica" with "%") and words ("Palavras associadas ao produto": three words, one of
// them in every item). Each mode searches several values the server has not seen, once each,
// and gives the median; beside it, in the same run, the median of an indexed select of the same
// grade items by key from TT_GRA (no view), with the ratio. For the choice of design it also
// runs, at the server, the search's own keys-first statement and the same conditions as one
// statement over the lean view TV_IPR_BUSCA joined as the search's text joins its view.
// Everything runs twice: after a fresh ANALYZE, and after 10% more grade items were added
// without one (searching values of the new items); the added items are removed at the end.
// The plans' scans and indexes are printed with the figures. Then a word put in 200,000 items by
// renaming one colour of the five (the rename timed, beside the same statement with the
// triggers off), searched through the dialog: the time to its first page of rows (warm and on a
// new session, with its planning and execution at the server) and to pages 2, 10 and 40,
// beside plain selects of its first 300 items in the search's order by the search's condition
// and by the colour, each warm and on a new session. Then a word in 20,000 items: its first
// page and "Marcar todos", beside plain selects of its keys, of its items with the grid's
// columns and of its first 300 items, with the plans.
// Environment: as the stock benchmarks (LJ_BENCH_ITENS, LJ_BENCH_MOVIMENTOS, LJ_BENCH_ESTOQUE_DB).
// Run only these with: bench/run.sh --benchmark_filter=Grade
#include "conexoes_sessao.h"
#include "mediana.h"
#include "pagina_bench.h"
#include "planos.h"
#include "foundation/ljufnger_dialeto.h"
#include "fumaca.h"
#include "loja_estoque.h"
#include "lookups/ljdlcgra.h"
#include "lookups/ljflcgra.h"
#include "platform/widgets/dbgrid.h"
#include "platform/answerer.h"
#include "platform/data/connection.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/folders.h"
#include "shell/ljfprinc_sessao.h"
#include "support/answerer_script.h"
#include "support/testdb.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QList>
#include <QPushButton>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <vector>
#include <functional>

using namespace Qt::StringLiterals;

namespace grade_bench {

// Retail prices of every item in table 001/1, the configuration pointing at it, and an
// especificação for the words (idempotent: a reused store keeps what it has).
const char *const kPrecos = R"SQL(
SET search_path = "LOJARA", public, oracle, pg_catalog;
INSERT INTO tt_tpr (codfil, codpre, despre, codmoe, varejo) VALUES ('001', 1, 'VAREJO', 'R', 1)
ON CONFLICT DO NOTHING;
INSERT INTO tt_pre (filpre, codpre, filmat, codmat, codcor, codtam, precov, flgest)
SELECT '001', 1, gra.filmat, gra.codmat, gra.codcor, gra.codtam, 10 + gra.sequen % 90, 'T'
  FROM tt_gra gra
 WHERE NOT EXISTS (SELECT 1 FROM tt_pre p WHERE p.filpre = '001' AND p.codpre = 1);
UPDATE tt_pro SET espmat = 'MODELO ' || (CASE WHEN codmat::int % 2 = 0 THEN 'BÁSICO' ELSE 'ESPECIAL' END)
 WHERE espmat IS NULL;
UPDATE tt_cfg SET filpre = '001', codpre = '1';
)SQL";

// Grade items n (0-based) of the generated store: product n / 10, colour (n % 10) / 2 + 1, size
// 11 + n % 2, grade reference 'R' || n, barcode 7890000000000 + n; product p: branch
// 1 + p / 90000, code p % 90000 + 1, basic reference 'B' || p, description 'PRODUTO ' || p.
// The items [%1, %2) are added here as the generator makes them, with their price and words,
// the triggers off (as a bulk load does) and no ANALYZE.
const char *const kMaisItens = R"SQL(
SET search_path = "LOJARA", public, oracle, pg_catalog;
SET session_replication_role = replica;
INSERT INTO tt_pro (filmat, codmat, desmat, espmat, refbas, codgra, depart, class1, unidad)
SELECT to_char(1 + p / 90000, 'FM000'), lpad((p % 90000 + 1)::text, 5), 'PRODUTO ' || p,
       'MODELO ' || (CASE WHEN (p % 90000 + 1) % 2 = 0 THEN 'BÁSICO' ELSE 'ESPECIAL' END), 'B' || p, 1,
       p % 20, p % 200, 'UN'
  FROM generate_series(%1 / 10, %2 / 10 - 1) p;
INSERT INTO tt_gra (filmat, codmat, codcor, codtam, sequen, refpro, locali)
SELECT to_char(1 + (n / 10) / 90000, 'FM000'), lpad(((n / 10) % 90000 + 1)::text, 5),
       (n % 10) / 2 + 1, 11 + n % 2, n + 1, 'R' || n, 'L' || n % 1000
  FROM generate_series(%1, %2 - 1) n;
INSERT INTO tt_ean (codfil, sequen, codean, filmat, codmat, codcor, codtam)
SELECT '001', n + 1, (7890000000000 + n)::text, to_char(1 + (n / 10) / 90000, 'FM000'),
       lpad(((n / 10) % 90000 + 1)::text, 5), (n % 10) / 2 + 1, 11 + n % 2
  FROM generate_series(%1, %2 - 1) n;
INSERT INTO tt_pre (filpre, codpre, filmat, codmat, codcor, codtam, precov, flgest)
SELECT '001', 1, gra.filmat, gra.codmat, gra.codcor, gra.codtam, 10 + gra.sequen % 90, 'T'
  FROM tt_gra gra WHERE gra.sequen > %1 AND gra.refpro LIKE 'R%';
RESET session_replication_role;
)SQL";

// The items added by kMaisItens, removed.
const char *const kMenosItens = R"SQL(
SET search_path = "LOJARA", public, oracle, pg_catalog;
CREATE TEMP TABLE produtos_bench AS
SELECT to_char(1 + p / 90000, 'FM000')::char(3) AS filmat, lpad((p % 90000 + 1)::text, 5)::char(5) AS codmat
  FROM generate_series(%1 / 10, %2 / 10 - 1) p;
ANALYZE produtos_bench;
-- nothing else refers to these items: the foreign keys' checks (and triggers) are off
SET session_replication_role = replica;
DELETE FROM tt_pre t USING produtos_bench n WHERE t.filmat = n.filmat AND t.codmat = n.codmat;
DELETE FROM tt_ean t USING produtos_bench n WHERE t.filmat = n.filmat AND t.codmat = n.codmat;
DELETE FROM tt_gra t USING produtos_bench n WHERE t.filmat = n.filmat AND t.codmat = n.codmat;
DELETE FROM tt_pro t USING produtos_bench n WHERE t.filmat = n.filmat AND t.codmat = n.codmat;
RESET session_replication_role;
DROP TABLE produtos_bench;
)SQL";

// The search's conditions as one statement over the lean view, joined as the search's own text
// joins TV_IPR_FAST (%1: the mode's join, %2: its condition, with the dialog's parameter names).
const char *const kUmComando = R"SQL(
SELECT CAST('F' AS CHAR(1)) AS VIRTUAL, IPR.REFPRO,IPR.DESMAT,IPR.ESPMAT, IPR.ITEDIV AS DIVISAO,IPR.ITESUB AS SUBDIVISAO, MAR.DESMAR AS MARCA,
CLI.NOMCLI,CLI.ULTNOM,IPR.FILMAT,IPR.CODMAT,IPR.CODCOR,IPR.CODTAM,IPR.SIGNAT,IPR.REFBAS,PRE.PRECOV,IPR.FLGSER,IPR.USABON,IPR.QTDBON,
CAST((SELECT MIN(EAN.CODEAN) FROM TT_EAN EAN
WHERE EAN.FILMAT = IPR.FILMAT AND EAN.CODMAT = IPR.CODMAT AND EAN.CODCOR = IPR.CODCOR AND EAN.CODTAM = IPR.CODTAM
)AS VARCHAR(20)) AS CODEAN, IPR.QTDMUL, CFG.ARREDONDAM
FROM TV_IPR_BUSCA IPR INNER JOIN TT_PRE PRE ON PRE.FILMAT = IPR.FILMAT
AND PRE.CODMAT = IPR.CODMAT AND PRE.CODCOR = IPR.CODCOR AND PRE.CODTAM = IPR.CODTAM
LEFT OUTER JOIN TT_REL REL ON IPR.FILMAR = REL.FILPAR AND IPR.CODMAR = REL.CODPAR AND IPR.TIPMAR = REL.TIPPAR
LEFT OUTER JOIN TT_CLI CLI ON REL.FILPAR = CLI.FILCLI AND REL.CODPAR = CLI.CODCLI
LEFT OUTER JOIN TT_MAR MAR ON IPR.FILMAR = MAR.FILMAR AND IPR.CODMAR = MAR.CODMAR AND IPR.ITEMAR = MAR.ITEMAR
%1
CROSS JOIN TT_CFG CFG
WHERE (PRE.FILMAT, PRE.CODMAT, PRE.CODCOR, PRE.CODTAM) not in
(select Coalesce(FILMAT_AUX, '000'), CODMAT_AUX, CODCOR_AUX, CODTAM_AUX from TT_CFG)
AND PRE.FILPRE = CFG.FILPRE
AND PRE.CODPRE = CAST(CFG.CODPRE AS INTEGER)
%2
AND IPR.SIGNAT > 0
ORDER BY IPR.DESMAT, IPR.ESPMAT, IPR.ITEDIV, IPR.ITESUB
)SQL";

struct Modo {
    const char *nome;
    const char *caixa;   // the reference box ticked, or none
    const char *edit;
    QString juncao, condicao;   // of the one-statement variant
    // the text typed for grade item n
    std::function<QString(qint64)> texto;
};

QString PalavrasDoItem(qint64 n)
{
    const qint64 p = n / 10;
    return u"produto %1 %2"_s.arg(p).arg((p % 90000 + 1) % 2 == 0 ? u"basico"_s : u"especial"_s);
}

const Modo kModos[] = {
    {"código de barras", "ckREFEAN", "edREFEAN",
     u"INNER JOIN TT_EAN EAN ON EAN.FILMAT = IPR.FILMAT AND EAN.CODMAT = IPR.CODMAT AND EAN.CODCOR = IPR.CODCOR AND EAN.CODTAM = IPR.CODTAM"_s,
     u"AND EAN.CODEAN = :CODEAN"_s, [](qint64 n) { return QString::number(7890000000000LL + n); }},
    {"referência de grade", "CheckBoxRef", "edReferencia", QString(), u"AND IPR.REFPRO = :REFPRO"_s,
     [](qint64 n) { return u"R%1"_s.arg(n); }},
    {"prefixo da referência básica", "ckREFBAS", "edREFBAS", QString(), u"AND IPR.REFBAS LIKE :REFBAS"_s,
     [](qint64 n) { return u"B%1%"_s.arg(n / 10); }},
    {"palavras", nullptr, "edFonetica", QString(),
     u"and (IPR.filmat,IPR.codmat,IPR.codcor,IPR.codtam) in (select filmat,codmat,codcor,codtam from produtos_nomes(:GRAFIA,:PALAVRAS))"_s,
     PalavrasDoItem},
};
const int kValores = Tamanho(7, 1);   // values searched per mode and phase

struct Ambiente {
    QString banco;
    QTemporaryDir pasta;
    ConexoesSessaoEmprestadas conexoes;
    Connection *db = nullptr;
    QString apelidoAntes;
    ScriptedAnswerer *respostas = nullptr;
    TdmAchaGra *dm = nullptr;
    qint64 itens = 0;        // grade items of the store as generated
    bool maisItens = false;  // the 10% more are in

    Ambiente()
    {
        banco = BancoLojaEstoque();
        QElapsedTimer relogio;
        relogio.start();
        testdb::superuserExec(banco, QString::fromUtf8(kPrecos));
        std::fprintf(stderr, "preços e configuração: %.1f s\n", relogio.elapsed() / 1000.0);
        SetUserTemporaryFolder(pasta.path() + u"/tmp"_s);
        conexoes.geral->Close();
        conexoes.geral->Open(testdb::params(banco));
        db = conexoes.db;
        db->Close();
        db->Open(testdb::params(banco));
        DefineTipoBanco(1);
        apelidoAntes = UsuarioApelido;
        UsuarioApelido = u"BENCH"_s;
        respostas = new ScriptedAnswerer();
        dm = new TdmAchaGra(*db);
        Query q(db);
        q.SQL().SetText(u"SELECT count(*) FROM tt_gra WHERE refpro LIKE 'R%'"_s);
        q.Open();
        itens = q.Fields(0).AsString().toLongLong();
    }
    ~Ambiente()
    {
        if (maisItens)
            MenosItens();
        SetModalRunner(nullptr);
        delete dm;
        delete respostas;
        UsuarioApelido = apelidoAntes;
        DefineTipoBanco(0);
        conexoes.Devolve();
        SetUserTemporaryFolder(QString());
    }
    void MenosItens()
    {
        testdb::superuserExec(banco, QString::fromUtf8(kMenosItens).arg(itens).arg(itens + itens / 10));
        maisItens = false;
    }
};

Ambiente *ambiente = nullptr;
Ambiente &amb()
{
    if (!ambiente)
        ambiente = new Ambiente();
    return *ambiente;
}

// What one mode measured in one phase.
struct Medida {
    double pesquisa = 0, chave = 0, chavesAntes = 0, umComando = 0;   // medians, ms
    int linhas = 0;
    QString texto;                                  // the search's statement
    QList<QList<std::pair<QString, QString>>> parametros;   // its values, per value searched
    QStringList chaves;                             // the keys found, per value ("VALUES" rows)
};
Medida g_medidas[2][std::size(kModos)];

// The grade items searched in a phase: spread over the store (phase 0) or over the items
// added (phase 1).
std::vector<qint64> Itens(int fase)
{
    const Ambiente &a = amb();
    std::vector<qint64> itens;
    for (int k = 0; k < kValores; ++k)
        itens.push_back(fase == 0 ? a.itens / 2 + 7 + k * 10007 : a.itens + a.itens / 20 + 7 + k * 1007);
    return itens;
}

QList<std::pair<QString, QString>> Parametros(Query &q)
{
    QList<std::pair<QString, QString>> r;
    for (Param *p : q.Params())
        r.append({p->Name(), p->AsString()});
    return r;
}

// Runs a statement with the values, rows read through; the time in nanoseconds.
qint64 Roda(Query &q, const QList<std::pair<QString, QString>> &valores)
{
    q.Close();
    for (const auto &[nome, valor] : valores)
        if (Param *p = q.FindParam(nome))
            p->SetAsString(valor);
    QElapsedTimer relogio;
    relogio.start();
    q.Open();
    for (q.First(); !q.Eof(); q.Next()) {
    }
    return relogio.nsecsElapsed();
}

void MedeModo(benchmark::State &state, int fase, int modo)
{
    Ambiente &a = amb();
    const Modo &m = kModos[modo];
    Medida &r = g_medidas[fase][modo];
    std::vector<qint64> tempos;
    auto *form = new TfrmAchaGra;
    QString nada;
    for (auto _ : state) {
        NoDialogo([&] { form->LocalizaGrade(nada); }, [&] {
            if (m.caixa)
                form->findChild<QCheckBox *>(QString::fromLatin1(m.caixa))->setChecked(true);
            auto *edicao = form->findChild<QLineEdit *>(QString::fromLatin1(m.edit));
            for (const qint64 n : Itens(fase)) {
                edicao->setText(m.texto(n));
                a.respostas->Clear();
                QElapsedTimer relogio;
                relogio.start();
                form->Pesquisar();
                Query &q = a.dm->qrDin_Grade();
                QStringList chaves;
                if (q.Active())
                    for (q.First(); !q.Eof(); q.Next())
                        chaves << u"('%1'::char(3),'%2'::char(5),%3,%4)"_s.arg(q.FieldByName(u"FILMAT"_s).AsString(),
                                                          q.FieldByName(u"CODMAT"_s).AsString(),
                                                          q.FieldByName(u"CODCOR"_s).AsString(),
                                                          q.FieldByName(u"CODTAM"_s).AsString());
                tempos.push_back(relogio.nsecsElapsed());
                r.linhas = int(chaves.size());
                r.chaves << chaves.join(u',');
                r.parametros << Parametros(q);
                r.texto = form->TextoPesquisa();
                if (chaves.isEmpty())
                    std::fprintf(stderr, "  %s: '%s' não achou itens\n", m.nome, qPrintable(m.texto(n)));
            }
        });
    }
    delete form;
    r.pesquisa = Mediana(tempos);
    state.counters["mediana_ms"] = r.pesquisa;
    state.counters["linhas"] = r.linhas;

    // the same grade items by key from the table; the search's statement and the one-statement
    // variant at the server, with the same values
    std::vector<qint64> chave, chavesAntes, umComando;
    Query porChave(a.db), antes(a.db), um(a.db);
    antes.SQL().SetText(r.texto);
    um.SQL().SetText(QString::fromUtf8(kUmComando).arg(m.juncao, m.condicao));
    for (int i = 0; i < r.chaves.size(); ++i) {
        if (r.chaves[i].isEmpty())
            continue;
        porChave.SQL().SetText(u"SELECT GRA.* FROM TT_GRA GRA WHERE (GRA.FILMAT, GRA.CODMAT, GRA.CODCOR, GRA.CODTAM) IN (VALUES %1)"_s
                                   .arg(r.chaves[i]));
        chave.push_back(Roda(porChave, {}));
        chavesAntes.push_back(Roda(antes, r.parametros[i]));
        umComando.push_back(Roda(um, r.parametros[i]));
    }
    r.chave = Mediana(chave);
    r.chavesAntes = Mediana(chavesAntes);
    r.umComando = Mediana(umComando);
    state.counters["por_chave_ms"] = r.chave;
}

// EXPLAIN of a statement with its values: the scans and indexes of the plan.
void Plano(const char *nome, const QString &texto, const QList<std::pair<QString, QString>> &valores)
{
    Query q(amb().db);
    q.SQL().SetText(u"EXPLAIN "_s + texto);
    for (const auto &[n, v] : valores)
        if (Param *p = q.FindParam(n))
            p->SetAsString(v);
    q.Open();
    QStringList plano;
    for (q.First(); !q.Eof(); q.Next())
        plano << q.Fields(0).AsString();
    std::fprintf(stderr, "  plano de %s:\n", nome);
    ImprimeVarredurasDoPlano(plano);
}

void Relata(int fase)
{
    std::fprintf(stderr, "\n%s\n", fase == 0 ? "após ANALYZE" : "com 10% mais itens, sem ANALYZE");
    for (size_t i = 0; i < std::size(kModos); ++i) {
        const Medida &r = g_medidas[fase][i];
        std::fprintf(stderr,
                     "%s: %d linhas; pesquisa %.2f ms, por chave %.2f ms, razão %.1f; no servidor: "
                     "chaves antes %.2f ms, um comando na visão enxuta %.2f ms\n",
                     kModos[i].nome, r.linhas, r.pesquisa, r.chave, r.chave > 0 ? r.pesquisa / r.chave : 0.0,
                     r.chavesAntes, r.umComando);
        if (r.parametros.isEmpty())
            continue;
        Plano(kModos[i].nome, r.texto, r.parametros.first());
        if (QString::fromUtf8(kModos[i].edit) == u"edFonetica"_s)
            ImprimePlanoRotina(amb().banco, "produtos_nomes",
                               u"SELECT * FROM produtos_nomes(1, '%1')"_s.arg(PalavrasDoItem(Itens(fase).front())), 0);
    }
}

void BM_GradeAnalyze(benchmark::State &state)
{
    Ambiente &a = amb();
    for (auto _ : state) {
        for (const char *t : {"tt_gra", "tt_pro", "tt_ean", "tt_pre", "tt_div", "tt_sub", "tt_mar"})
            testdb::superuserExec(a.banco, u"VACUUM ANALYZE \"LOJARA\".%1"_s.arg(QString::fromLatin1(t)));
    }
}
BENCHMARK(BM_GradeAnalyze)->Unit(benchmark::kSecond)->Iterations(Vezes(1));

void BM_GradePesquisa(benchmark::State &state) { MedeModo(state, int(state.range(0)), int(state.range(1))); }
BENCHMARK(BM_GradePesquisa)->ArgsProduct({{0}, {0, 1, 2, 3}})->Unit(benchmark::kMillisecond)->Iterations(Vezes(1));

void BM_GradeMais10PorCento(benchmark::State &state)
{
    Ambiente &a = amb();
    for (auto _ : state) {
        testdb::superuserExec(a.banco, QString::fromUtf8(kMaisItens).arg(a.itens).arg(a.itens + a.itens / 10));
        a.maisItens = true;
    }
}
BENCHMARK(BM_GradeMais10PorCento)->Unit(benchmark::kSecond)->Iterations(Vezes(1));

BENCHMARK(BM_GradePesquisa)->ArgsProduct({{1}, {0, 1, 2, 3}})->Unit(benchmark::kMillisecond)->Iterations(Vezes(1));

// ---- a word in 200,000 items, and the rename that puts it there

// Colour 3 of the store's five (200,000 grade items) renamed, as a product screen renames it (one
// statement, every trigger on), and back, several times; beside it the same statement with the
// triggers off.
const char *const kRenomeia = "UPDATE \"LOJARA\".tt_div SET nomite = '%1' WHERE codite = 3";
struct Renomeacao {
    double comGatilhos = 0, semGatilhos = 0;   // medians, ms
} g_renomeacao;

void BM_GradeRenomeiaCor(benchmark::State &state)
{
    Ambiente &a = amb();
    std::vector<qint64> com, sem;
    Connection dono(u"BenchRenomeia"_s);
    dono.Open(testdb::params(a.banco));
    for (auto _ : state) {
        for (int vez = 0; vez < 5; ++vez) {
            const QString nome = vez % 2 ? u"COR 3"_s : u"LISTRADA"_s;
            QElapsedTimer relogio;
            relogio.start();
            dono.ExecuteDirect(QString::fromUtf8(kRenomeia).arg(nome));
            com.push_back(relogio.nsecsElapsed());
            dono.ExecuteDirect(u"ALTER TABLE \"LOJARA\".tt_div DISABLE TRIGGER USER"_s);
            relogio.restart();
            dono.ExecuteDirect(QString::fromUtf8(kRenomeia).arg(nome));
            sem.push_back(relogio.nsecsElapsed());
            dono.ExecuteDirect(u"ALTER TABLE \"LOJARA\".tt_div ENABLE TRIGGER USER"_s);
        }
    }
    // the word is in the colour's items from here on
    dono.ExecuteDirect(QString::fromUtf8(kRenomeia).arg(u"LISTRADA"_s));
    dono.Close();
    g_renomeacao = {Mediana(com), Mediana(sem)};
    state.counters["com_gatilhos_ms"] = g_renomeacao.comGatilhos;
    state.counters["sem_gatilhos_ms"] = g_renomeacao.semGatilhos;
}
BENCHMARK(BM_GradeRenomeiaCor)->Unit(benchmark::kMillisecond)->Iterations(Vezes(1));

// "listrada" typed in "Palavras associadas ao produto", Pesquisar: the time until the dialog
// shows its first page (searched again and again, each time from a result of one page), and
// until the grid read page 2, page 10 and page 40 (each page read when the grid reaches the last
// row read); then the first page on a new server session, with its statement's planning and
// execution (EXPLAIN ANALYZE) on a new session and warm, and the server's guess whether the word
// is common (the call before the search) on a new session and warm. Beside them, in the same
// run, plain selects of the first 300 items in the search's order, each on a new session and
// warm: by the search's own condition (the word in the item's product texts, colour, size or
// brand, as produtos_nomes_item tells it, LIMIT 300), and by the condition that picks the same
// rows straight away (the colour); 300 items of the colour by key; all the items of the colour.
PrimeiraPagina g_comum;
std::vector<qint64> g_pagina2, g_pagina10, g_pagina40, g_sessaoNova;
// the plain selects (new session, warm) and the guess (new session, warm)
std::vector<qint64> g_condicaoNova, g_condicaoQuente, g_mesmasNova, g_mesmasQuente, g_comunsNova, g_comunsQuente;
// the first page's statement at the server: planning and execution (EXPLAIN ANALYZE), and the
// whole call, on a new session and warm
struct Explicado {
    std::vector<qint64> planejamento, execucao, chamada;
};
Explicado g_explicaNova, g_explicaQuente;
QString g_textoComum;
QList<std::pair<QString, QString>> g_parametrosComum, g_parametrosPagina40;

// The first 300 items of the word in the search's order, by the search's condition written as
// one plain select: the word (:W) in the item's product texts, colour, size or brand.
const char *const kCondicaoPesquisa = R"SQL(
SELECT GRA.REFPRO, PRO.DESMAT, PRO.ESPMAT, DV.NOMITE AS DIVISAO, SB.NOMITE AS SUBDIVISAO, PRO.REFBAS, PRE.PRECOV,
       GRA.FILMAT, GRA.CODMAT, GRA.CODCOR, GRA.CODTAM
  FROM TT_PRO PRO JOIN TT_GRA GRA ON GRA.FILMAT = PRO.FILMAT AND GRA.CODMAT = PRO.CODMAT
  JOIN TT_DIV DV ON DV.CODITE = GRA.CODCOR JOIN TT_SUB SB ON SB.CODITE = GRA.CODTAM
  JOIN TT_PRE PRE ON PRE.FILMAT = GRA.FILMAT AND PRE.CODMAT = GRA.CODMAT AND PRE.CODCOR = GRA.CODCOR
   AND PRE.CODTAM = GRA.CODTAM AND PRE.FILPRE = '001' AND PRE.CODPRE = 1
 WHERE produtos_nomes_item(produtos_nomes_padrao(produtos_nomes_dobra(:W)), :W, true, PRO.DESMAT, PRO.ESPMAT,
                         PRO.FILMAR, PRO.CODMAR, PRO.ITEMAR, GRA.CODCOR, GRA.CODTAM,
                         produtos_nomes_cores(produtos_nomes_padrao(produtos_nomes_dobra(:W)), :W, true),
                         produtos_nomes_tamanhos(produtos_nomes_padrao(produtos_nomes_dobra(:W)), :W, true),
                         produtos_nomes_marcas(produtos_nomes_padrao(produtos_nomes_dobra(:W)), :W, true))
 ORDER BY (PRO.DESMAT IS NULL), COALESCE(PRO.DESMAT, ''), (PRO.ESPMAT IS NULL), COALESCE(PRO.ESPMAT, ''),
          DV.NOMITE, SB.NOMITE, GRA.FILMAT, GRA.CODMAT, GRA.CODCOR, GRA.CODTAM
 LIMIT 300
)SQL";

// The first 300 striped items in the search's order, read plainly.
const char *const kMesmasTrezentas = R"SQL(
SELECT GRA.REFPRO, PRO.DESMAT, PRO.ESPMAT, DV.NOMITE, SB.NOMITE, GRA.FILMAT, GRA.CODMAT, GRA.CODCOR, GRA.CODTAM
  FROM TT_PRO PRO JOIN TT_GRA GRA ON GRA.FILMAT = PRO.FILMAT AND GRA.CODMAT = PRO.CODMAT
  JOIN TT_DIV DV ON DV.CODITE = GRA.CODCOR JOIN TT_SUB SB ON SB.CODITE = GRA.CODTAM
 WHERE GRA.CODCOR = :C
 ORDER BY PRO.DESMAT, PRO.ESPMAT, DV.NOMITE, SB.NOMITE, GRA.FILMAT, GRA.CODMAT, GRA.CODCOR, GRA.CODTAM
 LIMIT 300
)SQL";

// A new server session on the dialog's connection (its statements go with the old one).
void SessaoNova()
{
    Ambiente &a = amb();
    a.db->Close();
    a.db->Open(testdb::params(a.banco));
}

// EXPLAIN (ANALYZE, SUMMARY) of a statement with its values on the dialog's connection: the
// server's planning and execution times and the whole call (nanoseconds), and the plan's lines.
QStringList Explica(const QString &texto, const QList<std::pair<QString, QString>> &valores, Explicado &r)
{
    Query q(amb().db);
    q.SQL().SetText(u"EXPLAIN (ANALYZE, SUMMARY) "_s + texto);
    for (const auto &[n, v] : valores)
        if (Param *p = q.FindParam(n))
            p->SetAsString(v);
    QElapsedTimer relogio;
    relogio.start();
    q.Open();
    QStringList plano;
    for (q.First(); !q.Eof(); q.Next())
        plano << q.Fields(0).AsString();
    r.chamada.push_back(relogio.nsecsElapsed());
    for (const QString &linha : plano) {
        const QString l = linha.trimmed();
        const auto ms = [&l] { return qint64(l.section(u' ', 2, 2).toDouble() * 1e6); };
        if (l.startsWith(u"Planning Time:"_s))
            r.planejamento.push_back(ms());
        else if (l.startsWith(u"Execution Time:"_s))
            r.execucao.push_back(ms());
    }
    return plano;
}

void BM_GradePalavraComum(benchmark::State &state)
{
    Ambiente &a = amb();
    PrimeiraPagina &r = g_comum;
    auto *form = new TfrmAchaGra;
    QString nada;
    for (auto _ : state) {
        NoDialogo([&] { form->LocalizaGrade(nada); }, [&] {
            auto *edicao = form->findChild<QLineEdit *>(u"edFonetica"_s);
            // the first page, each search from the one page of the search before
            for (int vez = 0; vez < kValores; ++vez) {
                edicao->setText(vez % 2 ? u"LISTRADA"_s : u"listrada"_s);
                a.respostas->Clear();
                QElapsedTimer relogio;
                relogio.start();
                form->Pesquisar();
                r.primeira.push_back(relogio.nsecsElapsed());
                Query &q = a.dm->qrDin_Grade();
                r.linhas = q.Active() ? q.RecordCount() : 0;
                g_textoComum = form->TextoPesquisa();
                g_parametrosComum = Parametros(q);
            }
            // the grid at its last row: the next page, up to page 40
            for (int vez = 0; vez < 3; ++vez) {
                edicao->setText(u"listrada"_s);
                form->Pesquisar();
                Query &q = a.dm->qrDin_Grade();
                QElapsedTimer relogio;
                for (int pagina = 2; pagina <= 40; ++pagina) {
                    relogio.restart();
                    QTest::keyClick(form->Grade(), Qt::Key_End, Qt::ControlModifier);
                    QApplication::processEvents();
                    const qint64 t = relogio.nsecsElapsed();
                    if (pagina == 2) {
                        r.seguinte.push_back(t);
                        g_pagina2.push_back(t);
                    } else if (pagina == 10) {
                        g_pagina10.push_back(t);
                    } else if (pagina == 40) {
                        g_pagina40.push_back(t);
                        g_parametrosPagina40 = Parametros(q);
                    }
                }
                if (q.RecordCount() != 40 * 300)
                    std::fprintf(stderr, "  palavra comum: %d linhas lidas em 40 páginas\n", q.RecordCount());
            }
            // on a new session each: the search's first page; its statement explained; the
            // guess; the plain selects (each on a new session, then warm)
            const auto duasVezes = [&](const char *texto, const QList<std::pair<QString, QString>> &valores,
                                       std::vector<qint64> &nova, std::vector<qint64> &quente) {
                SessaoNova();
                Query q(a.db);
                q.SQL().SetText(QString::fromUtf8(texto));
                nova.push_back(Roda(q, valores));
                quente.push_back(Roda(q, valores));
            };
            for (int vez = 0; vez < 3; ++vez) {
                SessaoNova();
                edicao->setText(u"listrada"_s);
                QElapsedTimer relogio;
                relogio.start();
                form->Pesquisar();
                g_sessaoNova.push_back(relogio.nsecsElapsed());
                SessaoNova();
                Explica(g_textoComum, g_parametrosComum, g_explicaNova);
                Explica(g_textoComum, g_parametrosComum, g_explicaQuente);
                duasVezes("SELECT produtos_nomes_comuns(CAST(:G AS INTEGER), :W, CAST(:L AS INTEGER))",
                          {{u"G"_s, u"1"_s}, {u"W"_s, u"listrada"_s}, {u"L"_s, u"300"_s}}, g_comunsNova, g_comunsQuente);
                duasVezes(kCondicaoPesquisa, {{u"W"_s, u"listrada"_s}}, g_condicaoNova, g_condicaoQuente);
                duasVezes(kMesmasTrezentas, {{u"C"_s, u"3"_s}}, g_mesmasNova, g_mesmasQuente);
            }
        });
        Query todos(a.db), pagina(a.db);
        todos.SQL().SetText(u"SELECT GRA.* FROM TT_GRA GRA WHERE GRA.CODCOR = :C"_s);
        pagina.SQL().SetText(u"SELECT GRA.* FROM TT_GRA GRA WHERE GRA.CODCOR = :C"
                             " ORDER BY GRA.FILMAT, GRA.CODMAT, GRA.CODCOR, GRA.CODTAM LIMIT 300"_s);
        for (int vez = 0; vez < 3; ++vez) {
            r.simplesPagina.push_back(Roda(pagina, {{u"C"_s, u"3"_s}}));
            r.simplesTodos.push_back(Roda(todos, {{u"C"_s, u"3"_s}}));
            r.todos = todos.RecordCount();
        }
        // the plans of the first page and of the plain select by the search's condition
        std::fprintf(stderr, "  plano da primeira página (EXPLAIN ANALYZE, sessão aquecida):\n");
        Explicado descartado;
        for (const QString &linha : Explica(g_textoComum, g_parametrosComum, descartado))
            if (linha.contains(u"Scan"_s) || linha.contains(u"Time:"_s) || linha.contains(u"Loop"_s))
                std::fprintf(stderr, "    %s\n", qPrintable(linha.trimmed().left(150)));
        Query condicao(a.db);
        condicao.SQL().SetText(QString::fromUtf8(kCondicaoPesquisa));
        condicao.ParamByName(u"W"_s).SetAsString(u"listrada"_s);
        ImprimePlano("select simples pela condição da pesquisa", condicao);
    }
    delete form;
    r.Conta(state);
    state.counters["pagina40_ms"] = Mediana(g_pagina40);
    state.counters["sessao_nova_ms"] = Mediana(g_sessaoNova);
}
BENCHMARK(BM_GradePalavraComum)->Unit(benchmark::kMillisecond)->Iterations(Vezes(1));

// ---- a word in 20,000 items: "xadrez" added to the especificação of 2,000 products spread over
// the name order; its first page, and "Marcar todos" in the multi-select dialog (the rows not
// read yet read in one statement, every row ticked), beside plain selects: the keys of its items
// by the word's condition (the products' texts, the one source holding it; its plan printed),
// the same items with the grid's columns in the search's order, and its first 300 items in the
// search's order by that condition and (once: it takes seconds) by the search's own condition.
// The plans of the first page and of the rows left, with their planning and execution.
const char *const kXadrez = R"SQL(
SET search_path = "LOJARA", public, oracle, pg_catalog;
SET session_replication_role = replica;
UPDATE tt_pro SET espmat = espmat || ' XADREZ' WHERE codmat::int % 50 = 7 AND espmat NOT LIKE '% XADREZ';
RESET session_replication_role;
ANALYZE tt_pro;
)SQL";
const char *const kSemXadrez = R"SQL(
SET search_path = "LOJARA", public, oracle, pg_catalog;
SET session_replication_role = replica;
UPDATE tt_pro SET espmat = left(espmat, -7) WHERE espmat LIKE '% XADREZ';
RESET session_replication_role;
ANALYZE tt_pro;
)SQL";
const char *const kChavesXadrez = R"SQL(
SELECT GRA.FILMAT, GRA.CODMAT, GRA.CODCOR, GRA.CODTAM
  FROM TT_PRO PRO JOIN TT_GRA GRA ON GRA.FILMAT = PRO.FILMAT AND GRA.CODMAT = PRO.CODMAT
 WHERE produtos_nomes_produto(PRO.DESMAT, PRO.ESPMAT) LIKE :P
)SQL";
// The same keys with the products always found through their word index (the server may read
// every product for the select above, as the sample of ANALYZE makes it guess).
const char *const kChavesIndiceXadrez = R"SQL(
SELECT GRA.FILMAT, GRA.CODMAT, GRA.CODCOR, GRA.CODTAM
  FROM produtos_nomes_produtos(:P) PRO JOIN TT_GRA GRA ON GRA.FILMAT = PRO.FILMAT AND GRA.CODMAT = PRO.CODMAT
)SQL";
// The same items with the grid's columns (the price of the configured table, the first
// barcode, the colour and size names), in the search's order.
const char *const kLinhasXadrez = R"SQL(
SELECT GRA.REFPRO, PRO.DESMAT, PRO.ESPMAT, DV.NOMITE, SB.NOMITE, PRO.REFBAS, PRE.PRECOV,
       (SELECT MIN(EAN.CODEAN) FROM TT_EAN EAN WHERE EAN.FILMAT = GRA.FILMAT AND EAN.CODMAT = GRA.CODMAT
           AND EAN.CODCOR = GRA.CODCOR AND EAN.CODTAM = GRA.CODTAM) AS CODEAN,
       GRA.FILMAT, GRA.CODMAT, GRA.CODCOR, GRA.CODTAM
  FROM TT_PRO PRO JOIN TT_GRA GRA ON GRA.FILMAT = PRO.FILMAT AND GRA.CODMAT = PRO.CODMAT
  JOIN TT_PRE PRE ON PRE.FILMAT = GRA.FILMAT AND PRE.CODMAT = GRA.CODMAT AND PRE.CODCOR = GRA.CODCOR
   AND PRE.CODTAM = GRA.CODTAM AND PRE.FILPRE = '001' AND PRE.CODPRE = 1
  JOIN TT_DIV DV ON DV.CODITE = GRA.CODCOR JOIN TT_SUB SB ON SB.CODITE = GRA.CODTAM
 WHERE produtos_nomes_produto(PRO.DESMAT, PRO.ESPMAT) LIKE :P
 ORDER BY PRO.DESMAT, PRO.ESPMAT, DV.NOMITE, SB.NOMITE, GRA.FILMAT, GRA.CODMAT, GRA.CODCOR, GRA.CODTAM
)SQL";
const char *const kPrimeirasXadrez = R"SQL(
SELECT GRA.REFPRO, PRO.DESMAT, PRO.ESPMAT, DV.NOMITE, SB.NOMITE, GRA.FILMAT, GRA.CODMAT, GRA.CODCOR, GRA.CODTAM
  FROM TT_PRO PRO JOIN TT_GRA GRA ON GRA.FILMAT = PRO.FILMAT AND GRA.CODMAT = PRO.CODMAT
  JOIN TT_DIV DV ON DV.CODITE = GRA.CODCOR JOIN TT_SUB SB ON SB.CODITE = GRA.CODTAM
 WHERE produtos_nomes_produto(PRO.DESMAT, PRO.ESPMAT) LIKE :P
 ORDER BY PRO.DESMAT, PRO.ESPMAT, DV.NOMITE, SB.NOMITE, GRA.FILMAT, GRA.CODMAT, GRA.CODCOR, GRA.CODTAM
 LIMIT 300
)SQL";
struct Xadrez {
    std::vector<qint64> primeira, marcaTodos, chaves, chavesIndice, linhas_, primeirasSimples, condicao;
    int linhas = 0, marcadas = 0, lidasAntes = 0;
    QString texto;
    QList<std::pair<QString, QString>> parametros, parametrosResto;
} g_xadrez;

void BM_GradePalavra20Mil(benchmark::State &state)
{
    Ambiente &a = amb();
    Xadrez &r = g_xadrez;
    testdb::superuserExec(a.banco, QString::fromUtf8(kXadrez));
    auto *form = new TfrmAchaGra;
    for (auto _ : state) {
        for (int vez = 0; vez <= 5; ++vez) {
            // the last time only the plans' values: those of the rows left after page 2
            const bool valores = vez == 5;
            QStringList escolhidas;
            NoDialogo(
                [&] {
                    form->SelecionaGrades(escolhidas, nullptr, u"1"_s, false, 0, QString(), QString(), -1, QString(),
                                          QString(), true, false, false, QString(), QString(), QString());
                },
                [&] {
                    form->findChild<QLineEdit *>(u"edFonetica"_s)->setText(vez % 2 ? u"XADREZ"_s : u"xadrez"_s);
                    a.respostas->Clear();
                    QElapsedTimer relogio;
                    relogio.start();
                    form->Pesquisar();
                    Query &q = a.dm->qrDin_Grade();
                    if (valores) {
                        r.parametros = Parametros(q);
                        QTest::keyClick(form->Grade(), Qt::Key_End, Qt::ControlModifier);
                        QApplication::processEvents();
                        for (auto &[nome, valor] : r.parametrosResto = Parametros(q)) {
                            if (nome == u"LINHAS_PAGINA"_s)
                                valor = QString();
                            else if (nome == u"MARCA_PAGINA"_s)
                                valor = u"T"_s;
                        }
                        return;
                    }
                    r.primeira.push_back(relogio.nsecsElapsed());
                    r.lidasAntes = q.Active() ? q.RecordCount() : 0;
                    r.texto = form->TextoPesquisa();
                    relogio.restart();
                    form->findChild<QPushButton *>(u"bt_MarcaTodos"_s)->click();
                    r.marcaTodos.push_back(relogio.nsecsElapsed());
                    r.linhas = q.RecordCount();
                    r.marcadas = 0;
                    const int virtual_ = q.FieldByName(u"VIRTUAL"_s).Index();
                    for (int i = 0; i < q.RecordCount(); ++i)
                        r.marcadas += q.ValueAt(i, virtual_).toString() == u"T"_s;
                });
        }
        Query chaves(a.db), chavesIndice(a.db), linhas(a.db), primeiras(a.db);
        chaves.SQL().SetText(QString::fromUtf8(kChavesXadrez));
        chavesIndice.SQL().SetText(QString::fromUtf8(kChavesIndiceXadrez));
        linhas.SQL().SetText(QString::fromUtf8(kLinhasXadrez));
        primeiras.SQL().SetText(QString::fromUtf8(kPrimeirasXadrez));
        for (int vez = 0; vez < 5; ++vez) {
            r.chaves.push_back(Roda(chaves, {{u"P"_s, u"%XADREZ%"_s}}));
            r.chavesIndice.push_back(Roda(chavesIndice, {{u"P"_s, u"%XADREZ%"_s}}));
            r.linhas_.push_back(Roda(linhas, {{u"P"_s, u"%XADREZ%"_s}}));
            r.primeirasSimples.push_back(Roda(primeiras, {{u"P"_s, u"%XADREZ%"_s}}));
        }
        Query condicao(a.db);
        condicao.SQL().SetText(QString::fromUtf8(kCondicaoPesquisa));
        r.condicao.push_back(Roda(condicao, {{u"W"_s, u"xadrez"_s}}));
        ImprimePlano("chaves dos itens da palavra (select simples)", chaves);
        ImprimePlano("chaves dos itens da palavra pelo índice de palavras", chavesIndice);
        ImprimePlano("primeiras 300 pela condição da pesquisa (select simples)", condicao);
        // the search's own plans, with the server's actual rows and times
        for (const auto &[nome, valores] : {std::pair{"primeira página", r.parametros}, std::pair{"o resto de \"Marcar todos\"", r.parametrosResto}}) {
            Explicado tempos;
            const QStringList plano = Explica(r.texto, valores, tempos);
            std::fprintf(stderr, "  plano de palavra em 20000 itens, %s (EXPLAIN ANALYZE):\n", nome);
            for (const QString &linha : plano)
                if (linha.contains(u"Scan"_s) || linha.contains(u"Loop"_s) || linha.contains(u"Time:"_s)
                    || linha.contains(u"Sort Method"_s))
                    std::fprintf(stderr, "    %s\n", qPrintable(linha.trimmed().left(150)));
        }
    }
    delete form;
    SetModalRunner(nullptr);
    testdb::superuserExec(a.banco, QString::fromUtf8(kSemXadrez));
    state.counters["marca_todos_ms"] = Mediana(r.marcaTodos);
    state.counters["chaves_ms"] = Mediana(r.chaves);
}
BENCHMARK(BM_GradePalavra20Mil)->Unit(benchmark::kMillisecond)->Iterations(Vezes(1));

void BM_GradeRazoes(benchmark::State &state)
{
    for (auto _ : state) {
    }
    const auto razao = [](double a, double b) { return b > 0 ? a / b : 0.0; };
    std::fprintf(stderr,
                 "\nrenomear a cor de 200000 itens: %.2f ms (mesmo comando sem gatilhos %.2f ms)\n"
                 "palavra em %d itens: primeira página (%d linhas) %.2f ms, página 2 %.2f ms, página 10 %.2f ms, "
                 "página 40 %.2f ms (razão página 40 / página 2: %.2f); de 300 itens da cor por chave %.2f ms, de "
                 "todos %.2f ms\n",
                 g_renomeacao.comGatilhos, g_renomeacao.semGatilhos, g_comum.todos, g_comum.linhas,
                 Mediana(g_comum.primeira), Mediana(g_pagina2), Mediana(g_pagina10), Mediana(g_pagina40),
                 razao(Mediana(g_pagina40), Mediana(g_pagina2)), Mediana(g_comum.simplesPagina),
                 Mediana(g_comum.simplesTodos));
    std::fprintf(stderr,
                 "  as primeiras 300 na ordem da pesquisa num select simples, sessão nova / aquecida: pela condição "
                 "da pesquisa %.2f / %.2f ms; pela cor %.2f / %.2f ms\n"
                 "  primeira página aquecida %.2f ms: razão %.2f do select pela condição da pesquisa, %.2f do select "
                 "pela cor\n"
                 "  sessão nova: primeira página %.2f ms: razão %.2f do select pela condição da pesquisa, %.2f do "
                 "select pela cor\n"
                 "  sessão nova / aquecida: palpite de palavra comum %.2f / %.2f ms; comando da primeira página no "
                 "servidor: planejamento %.2f / %.2f ms, execução %.2f / %.2f ms, chamada inteira %.2f / %.2f ms\n",
                 Mediana(g_condicaoNova), Mediana(g_condicaoQuente), Mediana(g_mesmasNova), Mediana(g_mesmasQuente),
                 Mediana(g_comum.primeira), razao(Mediana(g_comum.primeira), Mediana(g_condicaoQuente)),
                 razao(Mediana(g_comum.primeira), Mediana(g_mesmasQuente)), Mediana(g_sessaoNova),
                 razao(Mediana(g_sessaoNova), Mediana(g_condicaoNova)), razao(Mediana(g_sessaoNova), Mediana(g_mesmasNova)),
                 Mediana(g_comunsNova), Mediana(g_comunsQuente), Mediana(g_explicaNova.planejamento),
                 Mediana(g_explicaQuente.planejamento), Mediana(g_explicaNova.execucao), Mediana(g_explicaQuente.execucao),
                 Mediana(g_explicaNova.chamada), Mediana(g_explicaQuente.chamada));
    std::fprintf(stderr,
                 "palavra em %d itens: primeira página (%d linhas) %.2f ms; as primeiras 300 na ordem da pesquisa num "
                 "select simples: pela palavra nos textos dos produtos %.2f ms (razão %.2f), pela condição da pesquisa "
                 "%.2f ms (uma vez)\n"
                 "  \"Marcar todos\" %.2f ms (%d linhas, %d marcadas); select simples das chaves dos itens pela palavra "
                 "%.2f ms (razão %.2f), pelo índice de palavras %.2f ms (razão %.2f); select simples dos mesmos itens "
                 "com as colunas da grade, na ordem da pesquisa %.2f ms (razão %.2f)\n",
                 g_xadrez.linhas, g_xadrez.lidasAntes, Mediana(g_xadrez.primeira), Mediana(g_xadrez.primeirasSimples),
                 razao(Mediana(g_xadrez.primeira), Mediana(g_xadrez.primeirasSimples)), Mediana(g_xadrez.condicao),
                 Mediana(g_xadrez.marcaTodos), g_xadrez.linhas, g_xadrez.marcadas, Mediana(g_xadrez.chaves),
                 razao(Mediana(g_xadrez.marcaTodos), Mediana(g_xadrez.chaves)), Mediana(g_xadrez.chavesIndice),
                 razao(Mediana(g_xadrez.marcaTodos), Mediana(g_xadrez.chavesIndice)), Mediana(g_xadrez.linhas_),
                 razao(Mediana(g_xadrez.marcaTodos), Mediana(g_xadrez.linhas_)));
    if (!g_parametrosComum.isEmpty()) {
        Plano("palavra comum, primeira página", g_textoComum, g_parametrosComum);
        Plano("palavra comum, página 40", g_textoComum, g_parametrosPagina40);
    }
    Relata(0);
    Relata(1);
    delete ambiente;
    ambiente = nullptr;
}
BENCHMARK(BM_GradeRazoes)->Iterations(Vezes(1));

} // namespace grade_bench
