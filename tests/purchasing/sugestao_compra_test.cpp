// The purchase suggestion on the real server: the statement MontaSQLSugestao writes for each
// setting opens, gives the figures a buyer reads on the suggestion store (need, pending orders,
// customer orders, suggested boxes, the monthly sales and their average, the depot limit),
// filters by what the buyer types as typed, binds every value so searches share one prepared
// statement; and the purchasing routines it calls, each on hand-worked figures.
#include "fixture_sugestao.h"

#include "platform/data/connection.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "purchasing/ljusugcom_sql.h"
#include "support/arquivos.h"
#include "support/outrasessao.h"
#include "support/testdb.h"

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QIODevice>
#include <QLocale>
#include <QMap>
#include <QScopeGuard>
#include <QString>
#include <QStringList>
#include <QTime>
#include <QVariant>
#include <gtest/gtest.h>
#include <cmath>
#include <functional>

using namespace Qt::StringLiterals;

namespace {

DatabaseSuite *suite = nullptr;

QVariant valor(const QString &sql)
{
    Query q(&suite->Geral());
    q.SQL().SetText(sql);
    q.Open();
    return q.IsEmpty() ? QVariant() : q.Fields(0).Value();
}
double numero(const QString &sql) { return valor(sql).toDouble(); }
QString texto(const QString &sql) { return valor(sql).toString(); }

// The settings of the searches below: June 2026 evaluated, series starting with it, rows
// without depot stock or need kept, the T-shirt's family of products only.
TConfiguracaoSugestao base()
{
    TConfiguracaoSugestao c;
    c.periodoInicio = QDate(2026, 6, 1);
    c.periodoFim = QDate(2026, 6, 30);
    c.estoqueAte = QDate(2026, 7, 30);
    c.meses = 13;
    c.mesAtual = true;
    c.comSemSaldoDeposito = true;
    c.comSemNecessidade = true;
    c.usuario = u"COMPRADOR"_s;
    c.ordenacao = 1;
    return c;
}

// The base settings narrowed to the supplier 701/780 or to the department 71.
TConfiguracaoSugestao baseDoFornecedorOuDepartamento(bool fornecedor)
{
    TConfiguracaoSugestao c = base();
    if (fornecedor) {
        c.filfor = u"701"_s;
        c.codfor = u"   780"_s;
    } else {
        c.departamento = 71;
    }
    return c;
}

// One row of the result: its columns by name.
using Linha = QMap<QString, QVariant>;

// The rows of a search, keyed by product code and branch ("781" or "781/701").
QMap<QString, Linha> pesquisa(const TConfiguracaoSugestao &c, Query *q = nullptr)
{
    Query proprio(&suite->Geral());
    Query &alvo = q ? *q : proprio;
    MontaSQLSugestao(alvo, c);
    alvo.Open();
    QMap<QString, Linha> rows;
    for (; !alvo.Eof(); alvo.Next()) {
        Linha l;
        for (int i = 0; i < alvo.FieldCount(); ++i)
            l.insert(alvo.Fields(i).FieldName().toUpper(), alvo.Fields(i).Value());
        QString chave = l.value(u"CODMAT"_s).toString().trimmed();
        if (!l.value(u"CODFIL"_s).isNull())
            chave += u"/"_s + l.value(u"CODFIL"_s).toString();
        rows.insert(chave, l);
    }
    alvo.Close();
    return rows;
}

double n(const Linha &l, const char *coluna) { return l.value(QString::fromLatin1(coluna)).toDouble(); }

} // namespace

class SugestaoCompraTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        suite = new DatabaseSuite(u"sugestao_compra"_s);
        suite->Exec(QString::fromUtf8(kFixtureSugestao));
    }
    static void TearDownTestSuite()
    {
        delete suite;
        suite = nullptr;
    }
};

// ---------------------------------------------------------------- the statement's figures

TEST_F(SugestaoCompraTest, CompanyWideRowsCarryTheCompanyNeedAndTheDepotsPendingOrders)
{
    const auto rows = pesquisa(base());
    // the kit never appears; the sock and the cap appear without class level or state tax
    ASSERT_EQ(rows.keys(), (QStringList{u"781"_s, u"782"_s, u"783"_s}));
    const Linha &cam = rows[u"781"_s];
    EXPECT_TRUE(cam.value(u"CODFIL"_s).isNull());
    EXPECT_EQ(cam.value(u"FILIAL"_s).toString(), u"TODAS"_s);
    // minimum 30 + 10, balance 8 + 5, every pending order 4 + 7: need 16
    EXPECT_DOUBLE_EQ(n(cam, "CRESCI"), 16);
    EXPECT_DOUBLE_EQ(n(cam, "QTDENC"), 2);        // the open customer order, not the linked one
    EXPECT_DOUBLE_EQ(n(cam, "NECESS"), 18);
    EXPECT_DOUBLE_EQ(n(cam, "QTDPEN"), 4);        // the installation's depot only
    EXPECT_DOUBLE_EQ(n(cam, "SUGCOM"), 3.3333);   // 16 / 12 per box + 2
    EXPECT_DOUBLE_EQ(n(cam, "SALREADEP"), 45);
    EXPECT_DOUBLE_EQ(n(cam, "NECESS_DISP"), 18);
    EXPECT_DOUBLE_EQ(n(cam, "RESICM"), 18);
    EXPECT_EQ(cam.value(u"CLASS1"_s).toString(), u"BASICOS"_s);
    EXPECT_EQ(cam.value(u"NOMEUSU"_s).toString(), u"COMPRADOR"_s);
    // conversion factor 0 or none divides by 1; a negative depot balance limits the need
    EXPECT_DOUBLE_EQ(n(rows[u"782"_s], "SUGCOM"), 17);
    EXPECT_DOUBLE_EQ(n(rows[u"782"_s], "NECESS_DISP"), -3);
    EXPECT_DOUBLE_EQ(n(rows[u"783"_s], "SUGCOM"), 4);
    EXPECT_DOUBLE_EQ(n(rows[u"783"_s], "NECESS_DISP"), 4);
    EXPECT_DOUBLE_EQ(n(rows[u"783"_s], "RESICM"), 0);
}

TEST_F(SugestaoCompraTest, PerBranchRowsCarryEachBranchsNeedAndPendingOrders)
{
    auto c = base();
    c.filiais = {u"701"_s, u"702"_s};
    const auto rows = pesquisa(c);
    const Linha &a = rows[u"781/701"_s], &b = rows[u"781/702"_s];
    EXPECT_EQ(a.value(u"FILIAL"_s).toString(), u"701 (LOJA CENTRO)"_s);
    EXPECT_EQ(a.value(u"CODDEP"_s).toString(), u"709"_s);
    // 701: minimum 30, balance 8, its own order 7; 702: minimum 10, balance 5
    EXPECT_DOUBLE_EQ(n(a, "CRESCI"), 15);
    EXPECT_DOUBLE_EQ(n(a, "QTDPEN"), 7);
    EXPECT_DOUBLE_EQ(n(a, "SUGCOM"), 3.25);
    EXPECT_DOUBLE_EQ(n(b, "CRESCI"), 5);
    EXPECT_DOUBLE_EQ(n(b, "QTDPEN"), 0);
    EXPECT_DOUBLE_EQ(n(b, "QTDENC"), 0);
    EXPECT_DOUBLE_EQ(n(a, "NECEMP"), 0);
    // the closed shop and the depot (which does not buy) give no row
    EXPECT_FALSE(rows.contains(u"781/703"_s));
    EXPECT_FALSE(rows.contains(u"781/709"_s));

    // the per-branch print adds the company's need to each branch's row
    c.necessidadeEmpresa = true;
    EXPECT_DOUBLE_EQ(n(pesquisa(c)[u"781/702"_s], "NECEMP"), 16);
}

TEST_F(SugestaoCompraTest, MonthlySalesFollowTheMonthsAndTheCurrentMonthFlag)
{
    struct Caso {
        const char *nome;
        int meses;
        bool mesAtual;
        double venda01, venda02, venda11, venda12, venda13, medven, totven;
        const char *peri01;
    };
    // sales in 701: May/25 100, Jun/25 3, Aug/25 20, May/26 4, Jun/26 6
    const Caso casos[] = {
        {"13 months from June 2026", 13, true, 6, 4, 20, 0, 3, 33.0 / 13, 33, "Jun/2026"},
        {"13 months from May 2026", 13, false, 4, 0, 0, 3, 100, 127.0 / 13, 127, "Mai/2026"},
        {"one month", 1, true, 6, 0, 0, 0, 0, 6, 6, "Jun/2026"},
        {"six months", 6, true, 6, 4, 0, 0, 0, 10.0 / 6, 10, "Jun/2026"},
        {"no month", 0, true, 0, 0, 0, 0, 0, 0, 0, "Jun/2026"},
        {"minus one", -1, true, 0, 0, 0, 0, 0, 0, 0, "Jun/2026"},
    };
    for (const Caso &k : casos) {
        SCOPED_TRACE(k.nome);
        auto c = base();
        c.meses = k.meses;
        c.mesAtual = k.mesAtual;
        const Linha l = pesquisa(c)[u"781"_s];
        EXPECT_DOUBLE_EQ(n(l, "VENDA01"), k.venda01);
        EXPECT_DOUBLE_EQ(n(l, "VENDA02"), k.venda02);
        EXPECT_DOUBLE_EQ(n(l, "VENDA11"), k.venda11);
        EXPECT_DOUBLE_EQ(n(l, "VENDA12"), k.venda12);
        EXPECT_DOUBLE_EQ(n(l, "VENDA13"), k.venda13);
        EXPECT_NEAR(n(l, "MEDVEN"), k.medven, 1e-9);
        EXPECT_DOUBLE_EQ(n(l, "TOTVEN"), k.totven);
        EXPECT_EQ(l.value(u"PERI01"_s).toString(), QString::fromUtf8(k.peri01));
        EXPECT_DOUBLE_EQ(n(l, "VENPER"), 6);   // June 2026, the evaluated period
    }
}

TEST_F(SugestaoCompraTest, EverySettingWritesAStatementTheServerRuns)
{
    const std::function<void(TConfiguracaoSugestao &)> variantes[] = {
        [](auto &c) { c.filiais = {u"701"_s}; },
        [](auto &c) { c.necessidadeEmpresa = true; },
        [](auto &c) { c.comparativo = 6; c.mesAtual = true; },
        [](auto &c) { c.comparativo = 6; c.mesAtual = false; },
        [](auto &c) { c.comparativo = 1; c.mesAtual = false; },
        [](auto &c) { c.comparativo = 2; },
        [](auto &c) { c.comparativo = 3; },
        [](auto &c) { c.comparativo = 4; },
        [](auto &c) { c.comparativo = 5; },
        [](auto &c) { c.transferenciaComoVenda = true; },
        [](auto &c) { c.transferenciaComoVenda = true; c.filiais = {u"701"_s, u"702"_s}; },
        [](auto &c) { c.transferenciaNaSugestao = true; },
        [](auto &c) { c.giroEstoque = true; c.giroEstoqueConfig = u"1"_s; c.diasSemPromocao = true; },
        [](auto &c) { c.giroEstoque = true; c.filiais = {u"702"_s}; },
        [](auto &c) { c.sugCompara = true; },
        [](auto &c) { c.estoques = {0, 7}; },
        [](auto &c) { c.filfor = u"701"_s; c.codfor = u"   780"_s; },
        [](auto &c) { c.ordemFornecedor = true; c.ordemDe = u"1"_s; c.ordemAte = u""_s; },
        [](auto &c) { c.filmar = u"701"_s; c.codmar = u"     1"_s; },
        [](auto &c) { c.marcaInicia = u"A"_s; c.marcaContem = u"B"_s; },
        [](auto &c) { c.departamento = 71; c.classes[0] = 71; c.classes[3] = 1; },
        [](auto &c) { c.filcla = u"701"_s; c.seqcla = u"         1"_s; },
        [](auto &c) { c.comDesativados = true; c.comForaDeLinha = true; },
        [](auto &c) { c.semItensPedidoAberto = true; },
        [](auto &c) { c.comSemSaldoDeposito = false; c.comSemNecessidade = false; },
        [](auto &c) { c.condicaoSaldo = u"AM"_s; },
        [](auto &c) { c.condicaoSaldo = u"PP"_s; },
        [](auto &c) { c.vendasDe = QDateTime(QDate(2026, 6, 1), QTime(0, 0)); c.vendasAte = QDateTime(QDate(2026, 6, 30), QTime(23, 59, 59)); },
        [](auto &c) { c.vendidoDesde = QDateTime(QDate(2026, 1, 1), QTime(8, 0)); },
        [](auto &c) { c.filpre1 = u"701"_s; c.codpre1 = 1; c.filpre2 = u"701"_s; c.codpre2 = 2; },
        [](auto &c) { c.periodoInicio = {}; c.periodoFim = {}; c.estoqueAte = {}; },
        [](auto &c) { c.ordenacao = -1; },
    };
    int i = 0;
    for (const auto &muda : variantes) {
        SCOPED_TRACE(i++);
        auto c = base();
        muda(c);
        EXPECT_NO_THROW(pesquisa(c));
    }
    for (int o = 0; o < 8; ++o) {
        SCOPED_TRACE(o);
        auto c = base();
        c.ordenacao = o;
        EXPECT_NO_THROW(pesquisa(c));
    }
}

TEST_F(SugestaoCompraTest, OrderingsTheComparisonAndTheOptionShapeTheStatement)
{
    Query q(&suite->Geral());
    const auto textoDe = [&](const TConfiguracaoSugestao &c) {
        MontaSQLSugestao(q, c);
        return q.SQL().Lines();
    };
    auto c = base();
    c.ordenacao = 3;
    EXPECT_EQ(textoDe(c).last(), u"ORDER BY REF.DEPART, REF.DESMAT, REF.ESPMAT, REF.CODFIL"_s);
    c.ordenacao = -1;
    EXPECT_FALSE(textoDe(c).last().startsWith(u"ORDER BY"_s));
    // comparison 6: the calculated order point and today's month
    c.comparativo = 6;
    EXPECT_TRUE(textoDe(c).contains(u"Split_Part_Number(T_5.CALCULAPONTODEPEDIDO, ';', 6) AS PTOPED,"_s));
    EXPECT_TRUE(textoDe(c).contains(u"MIN(TRUNC(Agora())) AS DATPERVEN,"_s));
    c.comparativo = 2;
    EXPECT_TRUE(textoDe(c).contains(u"T_5.PTOPEDCAD AS PTOPED,"_s));
    // the database option adds the suggestion kind to both calls of the need
    c.necessidadeEmpresa = true;
    c.sugCompara = true;
    EXPECT_EQ(textoDe(c).count(u",'C'"_s), 2);
    c.sugCompara = false;
    EXPECT_EQ(textoDe(c).count(u",'C'"_s), 0);
    // the average line by months
    const std::pair<int, QString> medias[] = {
        {-1, u"0.00 AS MEDVEN, "_s}, {0, u"0.00 AS MEDVEN, "_s}, {1, u"REF.VENDA01 AS MEDVEN,  "_s},
        {3, u"((REF.VENDA01+REF.VENDA02+REF.VENDA03)/3) AS MEDVEN, "_s}};
    for (const auto &[meses, linha] : medias) {
        c.meses = meses;
        EXPECT_TRUE(textoDe(c).contains(linha)) << meses;
    }
    EXPECT_EQ(ItensOrdenacao({u"LINHA"_s, u""_s}),
              (QStringList{u"Descrição e Divisão"_s, u"Referência"_s, u"Descrição e Sub-Divisão"_s,
                           u"Departamento"_s, u"LINHA"_s, u"Classe 2"_s, u"Classe 3"_s, u"Classe 4"_s}));
}

// The whole statement of a table of settings, line for line as tests/purchasing/golden holds it
// (a text that differs is written to the temporary folder for review).
TEST_F(SugestaoCompraTest, StatementsMatchTheirGoldenTexts)
{
    struct Caso {
        const char *nome;
        std::function<void(TConfiguracaoSugestao &)> muda;
    };
    const Caso casos[] = {
        {"empresa", [](auto &) {}},
        {"filiais", [](auto &c) {
             c.filiais = {u"701"_s, u"702"_s};
             c.meses = 1;
             c.mesAtual = false;
             c.comparativo = 6;
             c.transferenciaComoVenda = true;
             c.transferenciaNaSugestao = true;
             c.giroEstoque = true;
             c.diasSemPromocao = true;
             c.sugCompara = true;
             c.estoques = {0, 7};
             c.ordenacao = 7;
         }},
        {"impressao_filiais", [](auto &c) {
             c.necessidadeEmpresa = true;
             c.meses = 0;
             c.filfor = u"701"_s;
             c.codfor = u"   780"_s;
             c.ordemFornecedor = true;
             c.filmar = u"701"_s;
             c.codmar = u"     1"_s;
             c.produtoInicia = u"A"_s;
             c.produtoContem = u"B"_s;
             c.marcaInicia = u"C"_s;
             c.marcaContem = u"D"_s;
             c.departamento = 1;
             for (auto &k : c.classes)
                 k = 2;
             c.filcla = u"701"_s;
             c.seqcla = u"         1"_s;
             c.abc = u"A"_s;
             c.xyz = u"X"_s;
             c.semItensPedidoAberto = true;
             c.comSemSaldoDeposito = false;
             c.comSemNecessidade = false;
             c.condicaoSaldo = u"PP"_s;
             c.vendasDe = QDateTime(QDate(2026, 1, 1), QTime(0, 0));
             c.vendasAte = QDateTime(QDate(2026, 1, 31), QTime(23, 59, 59));
             c.vendidoDesde = QDateTime(QDate(2026, 1, 1), QTime(0, 0));
             c.ordenacao = -1;
         }},
        // six months before the current one, transfers counted as sales only, the daily
        // turnover rule, both price tables, deactivated and out-of-line products kept
        {"empresa_seis_meses", [](auto &c) {
             c.meses = 6;
             c.mesAtual = false;
             c.comparativo = 3;
             c.transferenciaComoVenda = true;
             c.giroEstoque = true;
             c.giroEstoqueConfig = u"1"_s;
             c.crescimento = 12.5;
             c.filpre1 = u"701"_s;
             c.codpre1 = 1;
             c.filpre2 = u"701"_s;
             c.codpre2 = 2;
             c.comDesativados = true;
             c.comForaDeLinha = true;
             c.condicaoSaldo = u"AM"_s;
             c.ordenacao = 3;
         }},
        // no months of sales, transfers in the suggestion only, working days, a supplier's order
        // range open at its upper end
        {"empresa_sem_meses", [](auto &c) {
             c.meses = -1;
             c.comparativo = 5;
             c.transferenciaNaSugestao = true;
             c.tipoDiaPontoPedido = u"U"_s;
             c.filfor = u"701"_s;
             c.codfor = u"   780"_s;
             c.ordemFornecedor = true;
             c.ordemDe = u"1"_s;
             c.ordenacao = 5;
         }},
        // one branch ticked, the current month first, comparison 1, the first ordering
        {"uma_filial", [](auto &c) {
             c.filiais = {u"701"_s};
             c.comparativo = 1;
             c.ordenacao = 0;
         }},
    };
    for (const Caso &k : casos) {
        SCOPED_TRACE(k.nome);
        auto c = base();
        k.muda(c);
        Query q(&suite->Geral());
        MontaSQLSugestao(q, c);
        const QString nome = u"sugestao_%1.sql"_s.arg(QString::fromLatin1(k.nome));
        const QString esperado = LeArquivoProjeto(u"tests/purchasing/golden/"_s + nome);
        const QString texto = q.SQL().Lines().join(u'\n') + u'\n';
        if (texto != esperado) {
            QFile f(QDir::tempPath() + u'/' + nome);
            if (f.open(QIODevice::WriteOnly))
                f.write(texto.toUtf8());
            ADD_FAILURE() << "the statement differs from its golden text; written to " << f.fileName().toStdString();
        }
        EXPECT_NO_THROW(pesquisa(c));
    }
}

// ---------------------------------------------------------------- typed values

TEST_F(SugestaoCompraTest, TypedTextsFilterAsTyped)
{
    struct Caso {
        const char *nome;
        std::function<void(TConfiguracaoSugestao &)> filtro;
        QStringList produtos;
    };
    const Caso casos[] = {
        {"an apostrophe is a letter", [](auto &c) { c.produtoContem = u"D'AGUA"_s; }, {u"782"_s}},
        {"starts with, apostrophe", [](auto &c) { c.produtoInicia = u"MEIA D'"_s; }, {u"782"_s}},
        {"a typed % matches anything", [](auto &c) { c.produtoContem = u"100%ALG"_s; }, {u"783"_s}},
        {"starts with, %", [](auto &c) { c.produtoInicia = u"B%ALGODAO"_s; }, {u"783"_s}},
        {"ABC A", [](auto &c) { c.abc = u"A"_s; }, {u"781"_s}},
        {"ABC B", [](auto &c) { c.abc = u"B"_s; }, {u"782"_s}},
        {"XYZ Z", [](auto &c) { c.xyz = u"Z"_s; }, {u"783"_s}},
        {"department", [](auto &c) { c.departamento = 72; }, {u"782"_s, u"783"_s}},
        {"supplier", [](auto &c) { c.filfor = u"701"_s; c.codfor = u"   780"_s; }, {u"781"_s, u"782"_s}},
        {"order range without upper limit", [](auto &c) { c.ordemFornecedor = true; c.ordemDe = u"5"_s; }, {u"782"_s}},
        {"order range", [](auto &c) { c.ordemFornecedor = true; c.ordemDe = u"1"_s; c.ordemAte = u"3"_s; }, {u"781"_s}},
        {"items of open orders left out", [](auto &c) { c.semItensPedidoAberto = true; }, {u"782"_s, u"783"_s}},
        {"minimum above the balance", [](auto &c) { c.condicaoSaldo = u"AM"_s; c.comSemNecessidade = false; },
         {u"781"_s, u"782"_s, u"783"_s}},
        {"with depot stock", [](auto &c) { c.comSemSaldoDeposito = false; }, {u"781"_s, u"783"_s}},
    };
    for (const Caso &k : casos) {
        SCOPED_TRACE(k.nome);
        auto c = base();
        k.filtro(c);
        EXPECT_EQ(pesquisa(c).keys(), k.produtos);
    }
}

TEST_F(SugestaoCompraTest, ValuesAreBoundAndSearchesShareOnePreparedStatement)
{
    Query q(&suite->Geral());
    auto c = base();
    c.crescimento = 12.5;
    c.periodoInicio = {};
    c.estoqueAte = {};
    const QLocale antes;
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    MontaSQLSugestao(q, c);
    QLocale::setDefault(antes);
    EXPECT_EQ(q.ParamByName(u"CRESCIMENTO"_s).Value().toString(), u"1.125"_s);
    EXPECT_EQ(q.ParamByName(u"DATINI"_s).Value().toString(), u"30/12/1899"_s);
    EXPECT_EQ(q.ParamByName(u"DATEST"_s).Value().toString(), u"30/12/1899"_s);
    EXPECT_EQ(FatorCrescimento(0), u"1"_s);
    EXPECT_FALSE(q.SQL().Text().contains(u"30/12/1899"_s));

    // two searches that differ only in the values typed: one statement, run twice
    auto a = base();
    a.produtoContem = u"CAMI"_s;
    a.filiais = {u"701"_s};
    auto b = a;
    b.produtoContem = u"O'"_s;
    b.filiais = {u"702"_s};
    b.crescimento = 30;
    MontaSQLSugestao(q, a);
    const QString textoA = q.SQL().Text();
    MontaSQLSugestao(q, b);
    EXPECT_EQ(q.SQL().Text(), textoA);

    testdb::PreparedRuns prepared(suite->Geral());
    EXPECT_EQ(pesquisa(a, &q).keys(), QStringList{u"781/701"_s});
    EXPECT_TRUE(pesquisa(b, &q).isEmpty());
    const auto uso = prepared.Since(u"%SUGESTAOCOMPRA%"_s);
    EXPECT_EQ(uso.statements, 1);
    EXPECT_EQ(uso.runs, 2);

    QStringList fixas{u"SUGCOM"_s};
    MontaSQLSugestao(q, a, &fixas);
    EXPECT_TRUE(fixas.isEmpty());
}

// ---------------------------------------------------------------- the routines

TEST_F(SugestaoCompraTest, NeedByComparisonAsTheBuyerReadsIt)
{
    struct Caso {
        int comparativo;
        const char *filial, *crescimento, *ptopedmax, *tipo, *datest;
        double necess;
        const char *regra;
    };
    // T-shirt in 701: balance 8, pending order 7 (position 15), minimum 30, order point 20,
    // replenishment 6, shelf stock 50; June 2026 sold 6 (0.2 a day); 1 Jul - 30 Dec 2025 sold 20
    const Caso casos[] = {
        {0, "'701'", "1", "0", "NULL", "'2026-12-31'", 15, "minimum 30 less 15"},
        {0, "NULL", "1", "0", "NULL", "'2026-12-31'", 16, "company: 40 less 13 and every order 11"},
        {0, "'701'", "1", "0", "'C'", "'2026-12-31'", 24, "15 rounded up to boxes of 12"},
        {1, "'701'", "1", "0", "NULL", "'2026-12-31'", 11, "below the order point: 20 + 6 less 15"},
        {2, "'701'", "1", "0", "NULL", "'2026-12-31'", 21.8, "0.2 a day x 184 days less 15"},
        {2, "'701'", "1.125", "0", "NULL", "'2026-12-31'", 26.4, "with 12.5% growth"},
        {2, "'701'", "1", "0", "NULL", "'2026-07-30'", 0, "30 days cover less than the position"},
        {3, "'701'", "1", "0", "NULL", "'2026-12-31'", 5, "a year earlier sold 20"},
        {4, "'701'", "1", "0", "NULL", "'2026-12-31'", 25, "20 x (6 now / 3 a year earlier)"},
        {5, "'701'", "1", "0", "NULL", "'2026-12-31'", 35, "shelf stock 50 less 15"},
        {6, "'701'", "1", "40", "NULL", "'2026-12-31'", 25, "maximum 40 less 15"},
    };
    for (const Caso &k : casos) {
        SCOPED_TRACE(k.regra);
        const QString sql = u"SELECT sugestaocompra(%1, timestamp '2026-06-01', timestamp '2026-06-30 23:59:59', "
                            "timestamp %2, '701', '  781', 701, 711, %3, '', %4, %5, 'F', 'F', %6)"_s
                                .arg(k.comparativo)
                                .arg(QString::fromLatin1(k.datest), QString::fromLatin1(k.filial),
                                     QString::fromLatin1(k.crescimento), QString::fromLatin1(k.ptopedmax),
                                     QString::fromLatin1(k.tipo));
        EXPECT_NEAR(numero(sql), k.necess, 1e-9);
    }
}

TEST_F(SugestaoCompraTest, OrderPointFiguresFromTheDailySales)
{
    // June 2026 in 701: 30 days, 6 sold on the 10th: mean 0.2, deviation sqrt(1.16)
    EXPECT_EQ(texto(u"SELECT calculapontodepedido(timestamp '2026-06-01', timestamp '2026-06-30 23:59:59', "
                    "'701', '  781', 701, 711, '701', 0, 10, 7, 0, NULL, 'C', 'T')"_s),
              u"0.0000;6.0000;6.0000;0.2000;1.0770;2.0000;1.4000;3.4000;30"_s);
    // working days: June's four Sundays are not counted
    EXPECT_EQ(texto(u"SELECT split_part_number(calculapontodepedido(timestamp '2026-06-01', "
                    "timestamp '2026-06-30', '701', '  781', 701, 711, '701', 0, 10, 7, 0, NULL, 'U', 'T'), ';', 9)"_s),
              u"26"_s);
    // before the first movement nothing counts; the company counts every branch
    EXPECT_EQ(texto(u"SELECT calculapontodepedido(timestamp '2020-01-01', timestamp '2020-12-31', "
                    "'701', '  781', 701, 711, NULL, 0, 10, 7, 0, NULL, 'C', 'T')"_s),
              u"0.0000;0.0000;0.0000;0.0000;0.0000;0.0000;0.0000;0.0000;0"_s);
    // safety stock 1.65 x sqrt(10 x 1.0770^2 + 0.2^2 x 2^2) (the deviation to 4 decimals); no start chosen: the zero date; no
    // keep-until: the end plus the A item's term of 7 days
    EXPECT_EQ(texto(u"SELECT pontodepedido('701', '  781', 701, 711, 'A', 'X', 1.65, 10, 2, '701', "
                    "timestamp '2026-06-01', timestamp '2026-06-30', timestamp '1899-12-30', 0)"_s),
              u"01/06/2026 00:00:00;30/06/2026 23:59:59;07/07/2026;7;5.6582"_s);
    EXPECT_EQ(texto(u"SELECT pontodepedido('701', '  781', 701, 711, 'C', 'Z', 0, 10, 2, NULL, "
                    "timestamp '1899-12-30', timestamp '2026-06-30', timestamp '2026-08-01', 6)"_s),
              u"30/12/1899 00:00:00;30/06/2026 23:59:59;01/08/2026;15.0;0"_s);
}

TEST_F(SugestaoCompraTest, TurnoverTransfersSalesCountAndTexts)
{
    // June 2026 in 701: 6 sold; balance 73 before, 67 after the 10th
    EXPECT_NEAR(numero(u"SELECT giroestoque(timestamp '2026-06-01', timestamp '2026-06-30', '701', '  781', "
                       "701, 711, '701', '0', 'T')"_s), round(6 / 70.0 * 1e4) / 1e4, 1e-9);
    EXPECT_NEAR(numero(u"SELECT giroestoque(timestamp '2026-06-01', timestamp '2026-06-30', '701', '  781', "
                       "701, 711, '701', '1', 'T')"_s), round(6 / 68.8 * 1e4) / 1e4, 1e-9);

    suite->Geral().StartTransaction();
    // the 10th on promotion: its sales and its day leave the turnover
    suite->Exec(u"INSERT INTO tt_tpr (codfil, codpre, despre, varejo) VALUES ('701', 1, 'VAREJO', 1);"
                "INSERT INTO tt_pre (filpre, sequen, codpre, filmat, codmat, codcor, codtam, precov)"
                " VALUES ('701', 7801, 1, '701', '  781', 701, 711, 10);"
                "INSERT INTO tt_cpm (filpre, seqpre, precop, datini, datval)"
                " VALUES ('701', 7801, 8, timestamp '2026-06-10', timestamp '2026-06-10 23:59:59');"_s);
    EXPECT_EQ(numero(u"SELECT giroestoque(timestamp '2026-06-01', timestamp '2026-06-30', '701', '  781', "
                     "701, 711, '701', '0', 'F')"_s), 0);
    EXPECT_EQ(texto(u"SELECT split_part(calculapontodepedido(timestamp '2026-06-01', timestamp '2026-06-30', "
                    "'701', '  781', 701, 711, '701', 0, 10, 7, 0, NULL, 'C', 'F'), ';', 9)"_s), u"29"_s);
    // 5 sent to shop 702 counts as a transfer, 2 sent to a customer does not
    suite->Exec(u"INSERT INTO tt_lan (codfil, filmat, codmat, codcor, codtam, datmov, qtdmov, fildes, coddes)"
                " VALUES ('701', '701', '  783', 702, 712, timestamp '2026-06-12 10:00', -5, '702', '     0'),"
                "        ('701', '701', '  783', 702, 712, timestamp '2026-06-13 10:00', -2, '701', '   780');"
                "INSERT INTO tt_ven (codfil, sequen, flgest) VALUES ('701', '      7801', 'N'), ('701', '      7802', 'C');"
                "INSERT INTO tt_ive (codfil, sequen, numite, filmat, codmat, codcor, codtam, qtdmov, ven_dathor, sitmov)"
                " VALUES ('701', '      7801', 1, '701', '  783', 702, 712, 1, timestamp '2026-06-20 10:00', 'N'),"
                "        ('701', '      7801', 2, '701', '  783', 702, 712, 2, timestamp '2026-06-20 10:00', 'N'),"
                "        ('701', '      7802', 1, '701', '  783', 702, 712, 1, timestamp '2026-06-21 10:00', 'N');"_s);
    EXPECT_EQ(numero(u"SELECT totaltransferencia(timestamp '2026-06-01', timestamp '2026-06-30', '701', '  783', 702, 712, '701')"_s), 5);
    EXPECT_EQ(numero(u"SELECT totaltransferencia(timestamp '2026-06-01', timestamp '2026-06-30', '701', '  783', 702, 712, NULL)"_s), 5);
    EXPECT_EQ(numero(u"SELECT totaltransferencia(timestamp '2026-06-13', timestamp '2026-06-30', '701', '  783', 702, 712, '701')"_s), 0);
    // one sale with two lines of the cap; the cancelled sale does not count
    EXPECT_EQ(numero(u"SELECT numerovendas(timestamp '2026-06-01', timestamp '2026-06-30', '701', '  783', 702, 712, '701', 0)"_s), 1);
    EXPECT_EQ(numero(u"SELECT numerovendas(timestamp '2026-06-01', timestamp '2026-06-30', '701', '  783', 702, 712, NULL, 1)"_s), 2);
    suite->Geral().Rollback();

    EXPECT_EQ(texto(u"SELECT nomemes(3, 3) || '/' || nomemes(12, 0)"_s), u"Mar/Dezembro"_s);
    EXPECT_TRUE(valor(u"SELECT nomemes(13, 3)"_s).isNull());
    EXPECT_EQ(numero(u"SELECT split_part_number('1;2,5;7.25', ';', 2) + split_part_number('1;2,5;7.25', ';', 3)"_s), 9.75);
    EXPECT_TRUE(valor(u"SELECT split_part_number('1;;3', ';', 2)"_s).isNull());
}

// ---------------------------------------------------------------- the statement memo

namespace {

// Each routine alone, computed afresh: in a transaction that has written (a transaction id
// taken), where none of them keeps an answer for the next call.
QStringList sozinhas(const QStringList &chamadas)
{
    QStringList r;
    suite->Geral().StartTransaction();
    valor(u"SELECT txid_current()"_s);
    for (const QString &c : chamadas)
        r << texto(u"SELECT (%1)::text"_s.arg(c));
    suite->Geral().Rollback();
    return r;
}

// The calls in one statement, in the order given, as one text each.
QStringList numaInstrucao(const QStringList &chamadas)
{
    QStringList partes;
    for (const QString &c : chamadas)
        partes << u"(%1)::text"_s.arg(c);
    Query q(&suite->Geral());
    q.SQL().SetText(u"SELECT x FROM unnest(ARRAY["_s + partes.join(u", "_s) + u"]) WITH ORDINALITY AS u(x, n) ORDER BY n"_s);
    q.Open();
    QStringList r;
    for (; !q.Eof(); q.Next())
        r << q.Fields(0).AsString();
    return r;
}

// The T-shirt's sales in June 2026 in shop 702, where it has none, and its pending orders there:
// what the sale and the order item written by the tests below change.
const QStringList kVendasDe702 = {
    u"totalvenda(timestamp '2026-06-01', timestamp '2026-06-30', '701', '  781', 701, 711, '702')"_s,
    u"vendas_diarias(timestamp '2026-06-01', timestamp '2026-06-30 23:59:59', '701', '  781', 701, 711, '702')"_s,
    u"pedidopendente('702', '701', '  781', 701, 711, 'C')"_s,
};
const QString kVendaEm702 =
    u"INSERT INTO tr_mov (codfil, codmul, filmat, codmat, codcor, codtam, datmov, salant, qtdven, venfis)"
    " VALUES ('702', 0, '701', '  781', 701, 711, timestamp '2026-06-15', 5, 5, 0);"
    "INSERT INTO tt_ipe (codfil, numped, numite, filmat, codmat, codcor, codtam, flgest, qtdite, filent)"
    " VALUES ('701', '     782', 2, '701', '  781', 701, 711, 'A', 3, '702');"_s;
const QString kDesfazVendaEm702 =
    u"DELETE FROM tr_mov WHERE codfil = '702' AND codmat = '  781' AND datmov = timestamp '2026-06-15';"
    "DELETE FROM tt_ipe WHERE codfil = '701' AND numped = '     782' AND numite = 2;"_s;

// The body of a function that reads kVendasDe702, does what is between, and reads them again,
// returning both readings as "before / after".
QString leAntesEDepois(const QString &entre)
{
    QStringList partes;
    for (const QString &c : kVendasDe702)
        partes << u"(%1)::text"_s.arg(c);
    const QString leitura = partes.join(u" || ';' || "_s);
    return u"CREATE OR REPLACE FUNCTION pg_temp.antes_e_depois() RETURNS text LANGUAGE plpgsql AS $f$"
           " DECLARE antes text; BEGIN antes := %1; %2 RETURN antes || ' / ' || %1; END $f$"_s
        .arg(leitura, entre);
}

} // namespace

// The routines that keep their last answer for the statement, asked as the suggestion asks
// them (the same again, the months of one item one after another) and mixed with other items,
// branches and periods: in one statement each gives, text for text, what it gives alone; and
// they did keep their answers there.
TEST_F(SugestaoCompraTest, RoutinesKeptForTheStatementGiveWhatTheyComputeAlone)
{
    QStringList chamadas;
    // the T-shirt's months in 701 from June 2026 back to May 2025, then the periods the search
    // adds up, one cutting a month that sold, and the months of other items and branches
    for (int i = 0; i < 14; ++i) {
        const QDate mes = QDate(2026, 6, 1).addMonths(-i);
        chamadas << u"totalvenda(timestamp '%1 23:59:59', timestamp '%2 23:59:59', '701', '  781', 701, 711, '701')"_s
                        .arg(mes.toString(u"yyyy-MM-dd"_s), mes.addMonths(1).addDays(-1).toString(u"yyyy-MM-dd"_s));
    }
    chamadas << u"totalvenda(timestamp '2025-05-20', timestamp '2026-06-30 23:59:59', '701', '  781', 701, 711, '701')"_s
             << u"totalvenda(timestamp '2025-06-16', timestamp '2025-08-10', '701', '  781', 701, 711, '701')"_s
             << u"totalvenda(timestamp '2026-06-01', timestamp '2026-06-30', '701', '  781', 701, 711, NULL)"_s
             << u"totalvenda(timestamp '2026-05-01', timestamp '2026-05-31', '701', '  781', 701, 711, NULL)"_s
             << u"totalvenda(timestamp '2026-06-01', timestamp '2026-06-30', '701', '  782', 702, 712, '701')"_s
             << u"totalvenda(timestamp '2026-05-01', timestamp '2026-05-31', '701', '  781', 701, 711, '701')"_s;
    // a row's figures, then its need, then the next row's
    for (const char *filial : {"'701'", "'701'", "NULL", "'702'", "'701'"})
        chamadas << u"vendas_diarias(timestamp '2026-01-01', timestamp '2026-06-30 23:59:59', '701', '  781', 701, 711, %1)"_s
                        .arg(QLatin1StringView(filial));
    chamadas << u"vendas_diarias(timestamp '2026-01-01', timestamp '2026-06-30 23:59:59', '701', '  781', 701, 711, '701', NULL, 'T')"_s
             << u"vendas_diarias(timestamp '2026-01-01', timestamp '2026-06-30 23:59:59', '701', '  781', 701, 711, '701', 'U', 'T')"_s
             << u"vendas_diarias(timestamp '2025-05-01', timestamp '2025-08-31 23:59:59', '701', '  781', 701, 711, '701')"_s;
    // a period's sales after its daily figures: from the figures when no summary is left out
    chamadas << u"vendas_diarias(timestamp '2026-01-01', timestamp '2026-06-30 23:59:59', '701', '  781', 701, 711, '701')"_s
             << u"totalvenda(timestamp '2026-02-01', timestamp '2026-06-30 23:59:59', '701', '  781', 701, 711, '701')"_s
             << u"totalvenda(timestamp '2026-05-06', timestamp '2026-06-30', '701', '  781', 701, 711, '701')"_s
             << u"totalvenda(timestamp '2026-01-01', timestamp '2026-06-29', '701', '  781', 701, 711, '701')"_s
             << u"totalvenda(timestamp '2026-05-05', timestamp '2026-06-30', '701', '  781', 701, 711, '701')"_s;
    for (const char *filial : {"'701'", "'701'", "'709'", "NULL", "'709'", "'702'"})
        chamadas << u"pedidopendente(%1, '701', '  781', 701, 711, 'C')"_s.arg(QLatin1StringView(filial));
    chamadas << u"giroestoque(timestamp '2026-06-01', timestamp '2026-06-30', '701', '  781', 701, 711, '701', '0', 'T')"_s
             << u"calculapontodepedido(timestamp '2026-01-01', timestamp '2026-06-30 23:59:59', '701', '  781', 701, 711, '701', 0, 10, 7, 2, NULL, NULL, 'T')"_s
             << u"sugestaocompra(2, timestamp '2026-01-01', timestamp '2026-06-30 23:59:59', timestamp '2026-12-31', '701', '  781', 701, 711, '701', '', 1, 0, 'F', 'F', NULL)"_s
             << u"pontodepedido('701', '  781', 701, 711, 'A', 'X', 1.65, 10, 2, '701', timestamp '2026-01-01', timestamp '2026-06-30', timestamp '2026-12-31', 2)"_s;
    const QStringList esperadas = sozinhas(chamadas);

    // outside a transaction, the statement's last texts being what each routine kept
    const QStringList guardadas = {u"current_setting('lj_memo.totalvenda_chave', true)"_s,
                                   u"current_setting('lj_memo.vendas_diarias_chave', true)"_s,
                                   u"current_setting('lj_memo.pedidopendente_chave', true)"_s};
    const QStringList obtidas = numaInstrucao(chamadas + chamadas + guardadas);
    ASSERT_EQ(obtidas.size(), 2 * chamadas.size() + guardadas.size());
    for (qsizetype i = 0; i < 2 * chamadas.size(); ++i)
        EXPECT_EQ(obtidas[i], esperadas[i % chamadas.size()]) << qPrintable(chamadas[i % chamadas.size()]);
    EXPECT_EQ(esperadas[0], u"6.0000"_s);   // June 2026 in 701
    for (qsizetype i = 2 * chamadas.size(); i < obtidas.size(); ++i)
        EXPECT_FALSE(obtidas[i].isEmpty()) << qPrintable(guardadas[i - 2 * chamadas.size()]);
}

// The daily figures with and without the promotion days, asked one after the other as the
// order point and the need ask them, for an item on promotion on the day it sold and for one
// never on promotion (whose two sets of figures are the same): in one statement each call gives
// what it gives alone, the period's sales after them included.
TEST_F(SugestaoCompraTest, DailyFiguresWithoutPromotionDaysKeptApartFromThoseOfEveryDay)
{
    suite->Exec(u"INSERT INTO tt_tpr (codfil, codpre, despre, varejo) VALUES ('701', 1, 'VAREJO', 1);"
                "INSERT INTO tt_pre (filpre, sequen, codpre, filmat, codmat, codcor, codtam, precov)"
                " VALUES ('701', 7811, 1, '701', '  781', 701, 711, 10);"
                "INSERT INTO tt_cpm (filpre, seqpre, precop, datini, datval)"
                " VALUES ('701', 7811, 8, timestamp '2026-06-10', timestamp '2026-06-10 23:59:59');"_s);
    struct Desfaz {
        ~Desfaz()
        {
            suite->Exec(u"DELETE FROM tt_cpm WHERE filpre = '701' AND seqpre = 7811;"
                        "DELETE FROM tt_pre WHERE filpre = '701' AND sequen = 7811;"
                        "DELETE FROM tt_tpr WHERE codfil = '701' AND codpre = 1;"_s);
        }
    } desfaz;

    const QString periodo = u"timestamp '2026-01-01', timestamp '2026-06-30 23:59:59'"_s;
    QStringList chamadas;
    // the T-shirt, on promotion on the 10th of June (6 sold), in 701 and in 702 (no sales)
    for (const char *filial : {"'701'", "'702'"})
        for (const char *dias : {"NULL, 'T'", "NULL, 'F'", "NULL, 'T'", "'U', 'F'", "'U', 'T'", "NULL, 'F'"})
            chamadas << u"vendas_diarias(%1, '701', '  781', 701, 711, %2, %3)"_s.arg(periodo, QLatin1StringView(filial),
                                                                                     QLatin1StringView(dias));
    // the period's sales after figures that left the promotion day out, then after all days
    chamadas << u"vendas_diarias(%1, '701', '  781', 701, 711, '701', NULL, 'F')"_s.arg(periodo)
             << u"totalvenda(timestamp '2026-02-01', timestamp '2026-06-30 23:59:59', '701', '  781', 701, 711, '701')"_s
             << u"vendas_diarias(%1, '701', '  781', 701, 711, '701', NULL, 'T')"_s.arg(periodo)
             << u"totalvenda(timestamp '2026-02-01', timestamp '2026-06-30 23:59:59', '701', '  781', 701, 711, '701')"_s;
    // the sock, never on promotion: without the promotion days as with every day
    chamadas << u"vendas_diarias(%1, '701', '  782', 702, 712, '701', NULL, 'T')"_s.arg(periodo)
             << u"vendas_diarias(%1, '701', '  782', 702, 712, '701', NULL, 'F')"_s.arg(periodo);
    // a row's order point without the promotion days, then its need from the mean of every day
    chamadas << u"calculapontodepedido(%1, '701', '  781', 701, 711, '701', 0, 10, 7, 2, NULL, NULL, 'F')"_s.arg(periodo)
             << u"sugestaocompra(2, %1, timestamp '2026-12-31', '701', '  781', 701, 711, '701', '', 1, 0, 'F', 'F', NULL)"_s
                    .arg(periodo);
    const QStringList esperadas = sozinhas(chamadas);
    const QStringList obtidas = numaInstrucao(chamadas);
    ASSERT_EQ(obtidas.size(), chamadas.size());
    for (qsizetype i = 0; i < chamadas.size(); ++i)
        EXPECT_EQ(obtidas[i], esperadas[i]) << qPrintable(chamadas[i]);
    // the promotion day's sales left out, and kept with every day
    EXPECT_NE(esperadas[0], esperadas[1]);
    EXPECT_NE(esperadas[12], esperadas[14]);
    EXPECT_EQ(esperadas[16], esperadas[17]);
}

// A search's months, period, turnover, sales count and pending orders are what the routines
// give alone for the row's own arguments.
TEST_F(SugestaoCompraTest, SearchRowsCarryWhatTheRoutinesGiveAlone)
{
    auto c = base();
    c.filiais = {u"701"_s, u"702"_s};
    c.comparativo = 2;
    c.giroEstoque = true;
    c.giroEstoqueConfig = u"0"_s;
    const auto rows = pesquisa(c);
    for (const QString &chave : {u"781/701"_s, u"781/702"_s, u"782/701"_s}) {
        SCOPED_TRACE(qPrintable(chave));
        ASSERT_TRUE(rows.contains(chave));
        const Linha &l = rows[chave];
        const QString grade = u"'%1', '%2', %3, %4"_s.arg(l.value(u"FILMAT"_s).toString(), l.value(u"CODMAT"_s).toString(),
                                                        l.value(u"CODCOR"_s).toString(), l.value(u"CODTAM"_s).toString());
        const QString filial = u"'%1'"_s.arg(l.value(u"CODFIL"_s).toString());
        const QString item = grade + u", "_s + filial;
        const QString ate = l.value(u"DATAVAFIM"_s).toDateTime().toString(u"yyyy-MM-dd HH:mm:ss"_s);
        const QString de = l.value(u"DATINI"_s).toDateTime().toString(u"yyyy-MM-dd HH:mm:ss"_s);
        const QDate ultimo = l.value(u"DATPERVEN"_s).toDate();
        QStringList chamadas, colunas;
        for (int i = 1; i <= 13; ++i) {
            const QDate mes = QDate(ultimo.year(), ultimo.month(), 1).addMonths(1 - i);
            chamadas << u"CAST(totalvenda(timestamp '%1', timestamp '%2', %3) AS NUMERIC(9,0))"_s
                            .arg(mes.toString(u"yyyy-MM-dd"_s), mes.addMonths(1).addDays(-1).toString(u"yyyy-MM-dd"_s), item);
            colunas << u"VENDA"_s + QString::number(i).rightJustified(2, u'0');
        }
        chamadas << u"CAST(totalvenda(timestamp '%1', timestamp '%2', %3) AS NUMERIC(9,0))"_s.arg(de, ate, item)
                 << u"CAST(giroestoque(timestamp '%1', timestamp '%2', %3, '0', 'T') AS NUMERIC(6,4))"_s
                        .arg(QDate(ultimo.year(), ultimo.month(), 1).toString(u"yyyy-MM-dd"_s),
                             ultimo.toString(u"yyyy-MM-dd"_s), item)
                 << u"CAST(numerovendas(timestamp '%1', timestamp '%2', %3, 0) AS NUMERIC(9,0))"_s.arg(de, ate, item)
                 << u"CAST(pedidopendente(%1, %2, 'C') AS NUMERIC(12,4))"_s.arg(filial, grade);
        colunas << u"VENPER"_s << u"GIREST"_s << u"NUMVEN"_s << u"QTDPEN"_s;
        const QStringList esperadas = sozinhas(chamadas);
        for (qsizetype i = 0; i < colunas.size(); ++i)
            EXPECT_EQ(l.value(colunas[i]).toDouble(), esperadas[i].toDouble()) << qPrintable(colunas[i]);
    }
    EXPECT_EQ(rows[u"781/701"_s].value(u"VENDA01"_s).toDouble(), 6);
}

// A search whose figures were worked out as sets before its statement (PlanoSugestao) gives
// every row and column the routines give row by row: company-wide and per branch, the
// company's need beside each branch's, the comparisons of the period's days, of a year before
// and of the maximum, working days, a promotion day left out, both rules of the turnover,
// transfers as sales, months before the current one. The T-shirt is on promotion on the 10th
// of June.
TEST_F(SugestaoCompraTest, FiguresWorkedOutAsSetsGiveWhatTheRoutinesGiveRowByRow)
{
    suite->Exec(u"INSERT INTO tt_tpr (codfil, codpre, despre, varejo) VALUES ('701', 1, 'VAREJO', 1);"
                "INSERT INTO tt_pre (filpre, sequen, codpre, filmat, codmat, codcor, codtam, precov)"
                " VALUES ('701', 7811, 1, '701', '  781', 701, 711, 10);"
                "INSERT INTO tt_cpm (filpre, seqpre, precop, datini, datval)"
                " VALUES ('701', 7811, 8, timestamp '2026-06-10', timestamp '2026-06-10 23:59:59');"_s);
    const auto desfaz = qScopeGuard([] {
        suite->Exec(u"DELETE FROM tt_cpm WHERE filpre = '701' AND seqpre = 7811;"
                    "DELETE FROM tt_pre WHERE filpre = '701' AND sequen = 7811;"
                    "DELETE FROM tt_tpr WHERE codfil = '701' AND codpre = 1;"_s);
    });
    struct Caso {
        const char *nota;
        std::function<void(TConfiguracaoSugestao &)> muda;
    };
    const Caso casos[] = {
        {"company-wide, the period's days, the first and last balances", [](auto &c) {
             c.departamento = 71;
             c.comparativo = 2;
             c.giroEstoque = true;
             c.giroEstoqueConfig = u"0"_s;
         }},
        {"per branch, the supplier's items", [](auto &c) {
             c.filfor = u"701"_s;
             c.codfor = u"   780"_s;
             c.filiais = {u"701"_s, u"702"_s};
             c.comparativo = 2;
             c.giroEstoque = true;
         }},
        {"the per-branch print with the company's need, the order point", [](auto &c) {
             c.departamento = 71;
             c.necessidadeEmpresa = true;
             c.comparativo = 1;
         }},
        {"a year before, transfers as sales", [](auto &c) {
             c.filfor = u"701"_s;
             c.codfor = u"   780"_s;
             c.comparativo = 4;
             c.transferenciaComoVenda = true;
             c.transferenciaNaSugestao = true;
         }},
        {"working days, the promotion day left out", [](auto &c) {
             c.departamento = 71;
             c.classes[0] = 71;
             c.comparativo = 2;
             c.tipoDiaPontoPedido = u"U"_s;
             c.diasSemPromocao = true;
             c.giroEstoque = true;
         }},
        {"the daily balances, the maximum, six months before the current one", [](auto &c) {
             c.departamento = 71;
             c.filiais = {u"701"_s};
             c.comparativo = 6;
             c.mesAtual = false;
             c.meses = 6;
             c.giroEstoque = true;
             c.giroEstoqueConfig = u"1"_s;
         }},
    };
    for (const Caso &k : casos) {
        SCOPED_TRACE(k.nota);
        auto c = base();
        k.muda(c);
        const auto linhaPorLinha = pesquisa(c);
        QMap<QString, Linha> comFiguras;
        double guardadas = 0;
        {
            PlanoSugestao plano(suite->Geral(), c);
            plano.PreparaFiguras();
            guardadas = numero(u"SELECT count(*) FROM lj_sug_linhas"_s);
            comFiguras = pesquisa(c);
        }
        EXPECT_GT(guardadas, 0);
        ASSERT_FALSE(linhaPorLinha.isEmpty());
        EXPECT_EQ(comFiguras.keys(), linhaPorLinha.keys());
        for (auto it = linhaPorLinha.cbegin(); it != linhaPorLinha.cend(); ++it)
            for (auto col = it.value().cbegin(); col != it.value().cend(); ++col)
                EXPECT_EQ(comFiguras[it.key()].value(col.key()).toString(), col.value().toString())
                    << qPrintable(it.key() + u' ' + col.key());
    }
    // the search over, the routines compute afresh
    EXPECT_EQ(texto(u"SELECT current_setting('lj_sug.busca', true)"_s), QString());
}

// The memory the figures take for hashing is theirs alone: the statement that follows them in
// the same transaction is planned under the session's setting (a department's search) or under
// the default a supplier's search pins.
TEST_F(SugestaoCompraTest, TheFiguresMemoryForHashingStaysTheirsWithinATransaction)
{
    Connection &c = suite->Geral();
    c.ExecuteDirect(u"SET work_mem = '8MB'"_s);
    const auto volta = qScopeGuard([&c] { c.ExecuteDirect(u"RESET work_mem"_s); });
    const struct {
        const char *nota;
        bool fornecedor;
        const char *durante;
    } casos[] = {{"a department's search", false, "8MB"}, {"a supplier's search", true, "4MB"}};
    for (const auto &k : casos) {
        SCOPED_TRACE(k.nota);
        const auto cfg = baseDoFornecedorOuDepartamento(k.fornecedor);
        c.StartTransaction();
        {
            PlanoSugestao plano(c, cfg);
            plano.PreparaFiguras();
            EXPECT_GT(numero(u"SELECT count(*) FROM lj_sug_linhas"_s), 0);
            EXPECT_EQ(texto(u"SELECT current_setting('work_mem')"_s), QString::fromLatin1(k.durante));
        }
        c.Rollback();
    }
}

// No search compiles its plan: with every price threshold of the server's compiler lowered to
// nothing, the search statement's plan has no compiling step, under the search's own settings
// (a supplier's and a department's) nor once they are put back.
TEST_F(SugestaoCompraTest, ASearchNeverCompilesItsPlan)
{
    Connection &c = suite->Geral();
    c.ExecuteDirect(u"SET jit_above_cost = 0; SET jit_inline_above_cost = 0; SET jit_optimize_above_cost = 0"_s);
    const auto volta = qScopeGuard([&c] {
        c.ExecuteDirect(u"RESET jit_above_cost; RESET jit_inline_above_cost; RESET jit_optimize_above_cost"_s);
    });
    const auto compilacao = [&c](const TConfiguracaoSugestao &cfg) {
        Query q(&c), e(&c);
        MontaSQLSugestao(q, cfg);
        e.SQL().Assign(QStringList{u"EXPLAIN"_s} + q.SQL().Lines());
        for (Param *p : e.Params())
            p->SetValue(q.ParamByName(p->Name()).Value());
        e.Open();
        QStringList linhas;
        for (; !e.Eof(); e.Next())
            if (e.Fields(0).AsString().contains(u"JIT"_s))
                linhas << e.Fields(0).AsString().trimmed();
        return linhas.join(u' ');
    };
    const struct {
        const char *nota;
        bool fornecedor;
    } casos[] = {{"a supplier's search", true}, {"a department's search", false}};
    for (const auto &k : casos) {
        SCOPED_TRACE(k.nota);
        const auto cfg = baseDoFornecedorOuDepartamento(k.fornecedor);
        {
            PlanoSugestao plano(c, cfg);
            plano.PreparaFiguras();
            EXPECT_FALSE(pesquisa(cfg).isEmpty());
            EXPECT_EQ(compilacao(cfg), QString());
        }
        EXPECT_EQ(compilacao(cfg), QString());
        EXPECT_EQ(texto(u"SELECT current_setting('jit')"_s), u"off"_s);
    }
}

// Two statements of one message read through two snapshots: a sale and an order item another
// station commits between them are in the second reading, not the first one's answer kept.
TEST_F(SugestaoCompraTest, AReadingAfterAnotherStationsCommitSeesItWithinOneMessage)
{
    const QStringList antes = sozinhas(kVendasDe702);
    valor(u"SELECT pg_advisory_lock(7801)"_s);
    testdb::OutraSessao leitora(suite->Name(), [](Connection &c) {
        c.ExecuteDirect(leAntesEDepois(u"PERFORM pg_advisory_lock(7801); PERFORM pg_advisory_unlock(7801);"_s));
        Query q(&c);
        q.SQL().SetText(u"SELECT pg_temp.antes_e_depois()"_s);
        q.Open();
        return q.Fields(0).AsString();
    });
    ASSERT_TRUE(leitora.EsperaUmBloqueio(suite->Db()));
    suite->Db().ExecuteDirect(kVendaEm702);
    valor(u"SELECT pg_advisory_unlock(7801)"_s);
    const QString lido = leitora.Resultado();
    const QStringList depois = sozinhas(kVendasDe702);
    suite->Db().ExecuteDirect(kDesfazVendaEm702);

    EXPECT_NE(antes, depois);
    EXPECT_EQ(lido, antes.join(u';') + u" / "_s + depois.join(u';'));
}

// A statement that writes a sale and an order item between two readings finds them in the
// second: nothing kept from before its own change is given back.
TEST_F(SugestaoCompraTest, AStatementThatWritesReadsItsOwnChange)
{
    const QStringList antes = sozinhas(kVendasDe702);
    suite->Exec(leAntesEDepois(kVendaEm702));
    const QString lido = texto(u"SELECT pg_temp.antes_e_depois()"_s);
    const QStringList depois = sozinhas(kVendasDe702);
    suite->Exec(kDesfazVendaEm702);

    EXPECT_NE(antes, depois);
    EXPECT_EQ(lido, antes.join(u';') + u" / "_s + depois.join(u';'));
}

// ---------------------------------------------------------------- the classes as letters

// The schema change that turns the stored ABC and XYZ classes into letters, run as it stands
// in its file on a grade table and views shaped as an installed store held them before it
// (numbers, with zeros, out-of-range and empty classes among them): 1-3 become A-C and X-Z,
// anything else none; the views are rebuilt over the letters and only those letters are taken.
TEST_F(SugestaoCompraTest, StoredClassNumbersBecomeLetters)
{
    const QString arquivo = LeArquivoProjeto(u"db/schema/350_sugestao_compra.sql"_s);
    const qsizetype de = arquivo.indexOf(u"DO $$"_s), ate = arquivo.indexOf(u"END $$;"_s, de);
    ASSERT_TRUE(de >= 0 && ate > de);
    const QString conversao = arquivo.mid(de, ate + 7 - de);

    suite->Geral().StartTransaction();
    suite->Exec(u"CREATE SCHEMA loja_antiga;"
                "CREATE TABLE loja_antiga.tt_gra (filmat char(3) NOT NULL, codmat char(5) NOT NULL,"
                " codcor integer NOT NULL, codtam integer NOT NULL, refpro varchar(20), graabc integer, graxyz integer,"
                " PRIMARY KEY (filmat, codmat, codcor, codtam));"
                "CREATE VIEW loja_antiga.tv_ipr AS SELECT filmat, codmat, codcor, codtam, refpro, graabc, graxyz"
                " FROM loja_antiga.tt_gra;"
                "CREATE VIEW loja_antiga.tv_ipr_fast AS SELECT * FROM loja_antiga.tv_ipr;"
                "INSERT INTO loja_antiga.tt_gra (filmat, codmat, codcor, codtam, refpro, graabc, graxyz) VALUES"
                " ('001', '  901', 1, 1, 'C1', 1, 1), ('001', '  901', 1, 2, 'C2', 2, 2), ('001', '  901', 1, 3, 'C3', 3, 3),"
                " ('001', '  901', 2, 1, 'C4', 0, 4), ('001', '  901', 2, 2, 'C5', NULL, NULL),"
                " ('001', '  901', 2, 3, 'C6', -1, 3), ('001', '  901', 3, 1, 'C7', 4, 0), ('001', '  901', 3, 2, 'C8', 3, NULL);"
                "SET LOCAL search_path = loja_antiga, \"LOJARA\", public, oracle, pg_catalog;"_s);
    suite->Exec(conversao);
    QStringList lidas;
    Query q(&suite->Geral());
    q.SQL().SetText(u"SELECT refpro, COALESCE(graabc, '-') || COALESCE(graxyz, '-') FROM loja_antiga.tv_ipr_fast"
                    " ORDER BY refpro"_s);
    q.Open();
    for (; !q.Eof(); q.Next())
        lidas << q.Fields(0).AsString() + u' ' + q.Fields(1).AsString();
    EXPECT_EQ(lidas, (QStringList{u"C1 AX"_s, u"C2 BY"_s, u"C3 CZ"_s, u"C4 --"_s, u"C5 --"_s, u"C6 -Z"_s, u"C7 --"_s,
                                  u"C8 C-"_s}));
    EXPECT_EQ(texto(u"SELECT format_type(atttypid, atttypmod) FROM pg_attribute"
                    " WHERE attrelid = 'loja_antiga.tt_gra'::regclass AND attname = 'graxyz'"_s),
              u"character(1)"_s);
    // a letter out of the classes is refused
    suite->Exec(u"SAVEPOINT fora"_s);
    EXPECT_THROW(suite->Exec(u"UPDATE loja_antiga.tt_gra SET graabc = 'D' WHERE refpro = 'C1'"_s), std::exception);
    suite->Exec(u"ROLLBACK TO SAVEPOINT fora"_s);
    EXPECT_THROW(suite->Exec(u"UPDATE loja_antiga.tt_gra SET graxyz = 'A' WHERE refpro = 'C1'"_s), std::exception);
    suite->Geral().Rollback();
    EXPECT_FALSE(valor(u"SELECT 1 FROM pg_namespace WHERE nspname = 'loja_antiga'"_s).isValid());
}
