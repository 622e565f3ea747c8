// The recalculation of the suppliers' taxes of the purchase simulation against the demo store:
// which TT_IFC rows each queued change reaches, the engine's figures written back, the claim of
// the queue by the session, the failure that rolls everything back, and the screen's states.
#include "support/paths.h"
#include "foundation/ljufnger_dialeto.h"
#include "platform/answerer.h"
#include "platform/data/connection.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "pricing/ljdatuifc.h"
#include "pricing/ljfatuifc.h"
#include "pricing/pricing_forms.h"
#include "shell/ljfabricaformularios.h"
#include "support/answerer_script.h"
#include "support/arquivos.h"
#include "support/outrasessao.h"
#include "support/screenshot.h"
#include "support/testdb.h"

#include <QDialog>
#include <QDir>
#include <QLabel>
#include <QList>
#include <QObject>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <future>
#include <gtest/gtest.h>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// The demo store with the T-shirt's rows copied to branch 002, so a change of one buying branch
// is told from a change of all. Of the T-shirt's six items, black M (1/12) has no simulated
// price and white P (2/11) no supplier price of kind 'F': their rows are never calculated.
DatabaseSuite *NovaLoja(const QString &nome)
{
    auto *suite = new DatabaseSuite(nome);
    {
        const auto papeis = testdb::lockClusterRoles();
        const QStringList arquivos =
            QDir(testpaths::SourceDir() + QStringLiteral("/db/demo")).entryList({u"*.sql"_s}, QDir::Files, QDir::Name);
        for (const QString &a : arquivos)
            suite->Exec(LeArquivoProjeto(u"db/demo/"_s + a));
    }
    suite->Exec(uR"(
INSERT INTO tt_ifc (filmat, codmat, codcor, codtam, filfor, codfor, uf_ori, filcmp)
SELECT filmat, codmat, codcor, codtam, filfor, codfor, uf_ori, '002' FROM tt_ifc WHERE codmat = '    1';
UPDATE tt_pxf SET presim = 0 WHERE codmat = '    1' AND codcor = 1 AND codtam = 12;
UPDATE tt_pxf SET tipfor = 'R' WHERE codmat = '    1' AND codcor = 2 AND codtam = 11;
UPDATE tt_cli SET codfre_enc = 7 WHERE filcli = '001' AND codcli = '   102';
INSERT INTO td_rgc (codtab, desrgc, rgcati, flgenc) VALUES (2, 'ST', 'T', 'F');
UPDATE tt_pro SET codrgc = 2 WHERE filmat = '001' AND codmat = '    2';
DELETE FROM tm_ifc;)"_s);
    return suite;
}

QStringList Consulta(Connection &c, const QString &sql)
{
    Query q(&c);
    q.SQL().SetText(sql);
    q.Open();
    QStringList r;
    for (q.First(); !q.Eof(); q.Next())
        r << q.Fields(0).AsString();
    return r;
}

QString Valor(Connection &c, const QString &sql)
{
    const QStringList r = Consulta(c, sql);
    return r.isEmpty() ? QString() : r.first();
}

// The rows "codmat/codcor/codtam/filcmp" whose figures were written since the sentinel.
QStringList Calculadas(Connection &c)
{
    QStringList r = Consulta(c, u"SELECT trim(codmat) || '/' || codcor || '/' || codtam || '/' || filcmp FROM tt_ifc"
                                u" WHERE basicm IS DISTINCT FROM -1 AND basicm IS NOT NULL"_s);
    r.sort();
    return r;
}

// The T-shirt's calculable rows of the buying branches, and the jeans' of the sizes.
QStringList Camisetas(const QStringList &filiais, const QList<std::pair<int, int>> &itens = {{1, 11}, {1, 13}, {2, 12}, {2, 13}})
{
    QStringList r;
    for (const QString &f : filiais)
        for (const auto &[cor, tam] : itens)
            r << u"1/%1/%2/%3"_s.arg(cor).arg(tam).arg(f);
    return r;
}
QStringList Calcas(const QList<int> &tamanhos = {11, 12, 13})
{
    QStringList r;
    for (int t : tamanhos)
        r << u"2/3/%1/001"_s.arg(t);
    return r;
}

class AtualizaIFC : public ::testing::Test {
protected:
    void SetUp() override
    {
        DefineTipoBanco(1);
        suite.reset(NovaLoja(u"atuifc"_s));
    }
    void TearDown() override
    {
        SetModalRunner({});
        suite.reset();
    }
    Connection &Geral() { return suite->Geral(); }
    // The figures of every row set to a sentinel, the queue emptied and the entries queued.
    void Enfileira(const QList<std::pair<QString, QString>> &entradas)
    {
        suite->Exec(u"UPDATE tt_ifc SET basicm = -1; DELETE FROM tm_ifc;"_s);
        for (const auto &[origem, regist] : entradas) {
            Query q(&Geral());
            q.SQL().SetText(u"INSERT INTO tm_ifc (origem, regist, flgest) VALUES (:o, :r, 'N')"_s);
            q.ParamByName(u"o"_s).SetValue(origem);
            q.ParamByName(u"r"_s).SetValue(regist);
            q.ExecSQL();
        }
    }
    int Fila(const QString &estado)
    {
        return Valor(Geral(), u"SELECT count(*) FROM tm_ifc WHERE flgest = '"_s + estado + u"'"_s).toInt();
    }
    std::unique_ptr<DatabaseSuite> suite;
    ScriptedAnswerer respostas;
};

} // namespace

// Each queued change reaches exactly its rows, calculated once; a row without a simulated
// price keeps its old figures. The cases run in order on one store (the last two rebuild rows).
TEST_F(AtualizaIFC, EachOriginReachesExactlyItsRows)
{
    const QString sequenIfo =
        Valor(Geral(), u"SELECT sequen FROM tt_ifo WHERE filmat = '001' AND codmat = '    1'"_s);
    ASSERT_FALSE(sequenIfo.isEmpty());
    const QString ifoCamiseta = u"001"_s + sequenIfo.leftJustified(10, u' ');
    struct Caso {
        const char *nome;
        QList<std::pair<QString, QString>> fila;
        QStringList calculadas;
        int linhas;               // rows of TT_IFC afterwards
        const char *prepara = nullptr;
    };
    const QList<Caso> casos{
        {"DFIL: the buying branch", {{u"DFIL"_s, u"002"_s}}, Camisetas({u"002"_s}), 15},
        {"IFO: the supplier's taxes of the product in a state, any buying branch", {{u"IFO"_s, ifoCamiseta}},
         Camisetas({u"001"_s, u"002"_s}), 15},
        {"PRO: the product", {{u"PRO"_s, u"001    1"_s}}, Camisetas({u"001"_s, u"002"_s}), 15},
        {"PXF: the grade item and supplier", {{u"PXF"_s, u"001    11    11   001   101"_s}},
         Camisetas({u"001"_s, u"002"_s}, {{1, 11}}), 15},
        {"PXF of an item without a simulated price", {{u"PXF"_s, u"001    11    12   001   101"_s}}, {}, 15},
        {"CLI: the supplier", {{u"CLI"_s, u"001   102"_s}}, Calcas(), 15},
        {"IFC: one row", {{u"IFC"_s, u"001    12    13   001   101SP002"_s}}, Camisetas({u"002"_s}, {{2, 13}}), 15},
        {"DFRE: the suppliers of a freight table", {{u"DFRE"_s, u"7"_s}}, Calcas(), 15},
        {"DRGC: the products of a tax-regime class", {{u"DRGC"_s, u"2"_s}}, Calcas(), 15},
        {"GRA: the grade item, ten entries processed once",
         QList<std::pair<QString, QString>>(10, {u"GRA"_s, u"001    23    12   "_s}), Calcas({12}), 15},
        {"another origin, a blank key, a missing IFO row: nothing",
         {{u"XYZ"_s, u"001    1"_s}, {u"PRO"_s, u"        "_s}, {u"IFO"_s, u"001999999   "_s}}, {}, 15},
        {"IFO of a product without rows: one per grade item for TT_CFG.FILCMP, calculated",
         {{u"IFO"_s, ifoCamiseta}}, Camisetas({u"001"_s}), 9, "DELETE FROM tt_ifc WHERE codmat = '    1'"},
        {"CFG: emptied, one row per item, supplier and state for the buying branch",
         {{u"CFG"_s, u"CFG"_s}}, Camisetas({u"002"_s}) + QStringList{u"2/3/11/002"_s, u"2/3/12/002"_s, u"2/3/13/002"_s}, 9,
         "INSERT INTO tt_ifc (filmat, codmat, codcor, codtam, filfor, codfor, uf_ori, filcmp) "
         "SELECT filmat, codmat, codcor, codtam, filfor, codfor, uf_ori, '002' FROM tt_ifc; "
         "UPDATE tt_cfg SET filcmp = '002'"},
    };
    for (const Caso &caso : casos) {
        SCOPED_TRACE(caso.nome);
        if (caso.prepara)
            suite->Exec(QString::fromUtf8(caso.prepara));
        Enfileira(caso.fila);
        TfrmAtualizaIFC tela;
        tela.ProcessaFila();
        EXPECT_EQ(tela.Estado(), 'S');
        QStringList esperadas = caso.calculadas;
        esperadas.sort();
        EXPECT_EQ(Calculadas(Geral()), esperadas);
        EXPECT_EQ(tela.Atualizacoes.size(), esperadas.size());
        EXPECT_EQ(Valor(Geral(), u"SELECT count(*) FROM tt_ifc"_s).toInt(), caso.linhas);
        EXPECT_EQ(Valor(Geral(), u"SELECT count(*) FROM tm_ifc"_s).toInt(), 0);
    }
    // the rows of an item without a simulated price were inserted and left without figures
    EXPECT_EQ(Valor(Geral(), u"SELECT count(*) FROM tt_ifc WHERE basicm IS NULL AND filcmp = '002'"_s).toInt(), 2);
}

// The supplier's sale of one unit at 100 within São Paulo, IPI 10 %, ICMS 18 %, to the buying
// branch (presumed profit, a contributor):
//   DESIPI 'T': the branch's regime (presumed profit) charges IPI  -> BASIPI = price = 100
//               VLRIPI = 10 % x 100                                 = 10
//               the price holds the IPI: net = 100 - 10             -> BASICM = 90
//               internal operation: the origin's internal rate      -> PERICM = 18
//               VLRICM = 18 % x 90                                  = 16.2
//   DESIPI 'F': IPI only informative                                -> BASIPI = VLRIPI = 0
//               net = 100                                           -> BASICM = 100, VLRICM = 18
//   no ST (FLGSUB 'F', MVA 0), no freight, insurance, expenses, discount or reduction: all 0.
TEST_F(AtualizaIFC, TheEnginesFiguresLandInTheRow)
{
    suite->Exec(uR"(
UPDATE tt_ifo SET icmtip = '0', flgsub = 'F', pericm_int_orig = 18, pericm_int_dest = 18, pericm_for_dest = 12,
                  redicm = 0, permva = 0, peripi = 10, flgred_icm_p_st = 'F'
 WHERE filmat = '001' AND codmat = '    1';
UPDATE tt_pxf SET presim = 100, dacsim = 0, fresim = 0 WHERE codmat = '    1' AND codcor = 1 AND codtam = 11;
UPDATE td_fil SET regtri = 'N', tipluc = NULL, trisim = NULL WHERE codfil = '001';)"_s);
    struct Caso {
        const char *desipi;
        double basipi, vlripi, basicm, vlricm;
    };
    for (const Caso &caso : {Caso{"T", 100, 10, 90, 16.2}, Caso{"F", 0, 0, 100, 18}}) {
        SCOPED_TRACE(caso.desipi);
        suite->Exec(u"UPDATE td_fil SET desipi = '"_s + QString::fromLatin1(caso.desipi) + u"' WHERE codfil = '001'"_s);
        Enfileira({{u"IFC"_s, u"001    11    11   001   101SP001"_s}});
        TfrmAtualizaIFC tela;
        tela.ProcessaFila();
        ASSERT_EQ(tela.Estado(), 'S');
        Query q(&Geral());
        q.SQL().SetText(u"SELECT * FROM tt_ifc WHERE codmat = '    1' AND codcor = 1 AND codtam = 11 AND filcmp = '001'"_s);
        q.Open();
        auto v = [&q](const char *c) { return q.FieldByName(QString::fromLatin1(c)).AsFloat(); };
        EXPECT_DOUBLE_EQ(v("BASIPI"), caso.basipi);
        EXPECT_DOUBLE_EQ(v("VLRIPI"), caso.vlripi);
        EXPECT_DOUBLE_EQ(v("BASICM"), caso.basicm);
        EXPECT_DOUBLE_EQ(v("VLRICM"), caso.vlricm);
        EXPECT_DOUBLE_EQ(v("PERICM"), 18);
        for (const char *zero : {"OUTTAX", "VLRFRE", "VLRSEG", "VLRIPIFRE", "BAS_ST", "VLR_ST", "LUCMVA", "DESRAT", "REDICM"})
            EXPECT_DOUBLE_EQ(v(zero), 0) << zero;
    }
}

// A missing rate stops the run: nothing written, the claims pending again, state E with the
// text in the log; Enter runs again once the rate is given.
TEST_F(AtualizaIFC, AMissingRateRollsTheRunBackAndEnterRetries)
{
    suite->Exec(u"UPDATE tt_ifo SET pericm_int_orig = 0.004 WHERE filmat = '001' AND codmat = '    1'"_s);
    Enfileira({{u"PRO"_s, u"001    1"_s}, {u"GRA"_s, u"001    23    12   "_s}});
    TfrmAtualizaIFC tela;
    tela.show();
    EXPECT_EQ(tela.Estado(), 'A');
    EXPECT_EQ(tela.size(), QSize(280, 85));
    tela.ProcessaFila();
    ASSERT_EQ(tela.Estado(), 'E');
    auto *log = tela.findChild<QPlainTextEdit *>(u"mm_Log"_s);
    EXPECT_EQ(log->toPlainText(),
              u"Erro ao processar registro. Erro: % ICMS Interno na Origem não informado. "
              u"Guia Impostos de Fornecedores do Cadastro de Produtos. Produto 001/    1 CAMISETA BÁSICA. UF SP. "
              u"Fornecedor 001/   101 CONFECÇÕES ARAPUÃ LTDA ARAPUÃ."_s);
    EXPECT_TRUE(tela.PermiteRepetir);
    EXPECT_TRUE(log->isVisible());
    EXPECT_FALSE(tela.findChild<QWidget *>(u"pn_ProgressBar"_s)->isVisible());
    EXPECT_EQ(tela.size(), QSize(450, 180));
    EXPECT_EQ(tela.findChild<QPlainTextEdit *>(u"mm_Mensagem"_s)->toPlainText(),
              u"Ocorreu um erro ao tentar atualizar os Impostos de Fornecedores\n"
              u"Pressione [ENTER] para tentar calcular novamente\nPressione [ESC] para fechar esta tela"_s);
    SalvaTela(&tela, u"atualizaifc_erro"_s);
    EXPECT_EQ(Calculadas(Geral()), QStringList{});
    EXPECT_EQ(Fila(u"N"_s), 2);
    EXPECT_EQ(Fila(u"P"_s), 0);

    suite->Exec(u"UPDATE tt_ifo SET pericm_int_orig = 18 WHERE filmat = '001' AND codmat = '    1';"
                u"DELETE FROM tm_ifc WHERE origem = 'IFO'"_s);
    QTest::keyClick(&tela, Qt::Key_Return);
    EXPECT_EQ(tela.Estado(), 'S');
    EXPECT_FALSE(tela.PermiteRepetir);
    QStringList esperadas = Camisetas({u"001"_s, u"002"_s}) + Calcas({12});
    esperadas.sort();
    EXPECT_EQ(Calculadas(Geral()), esperadas);
    EXPECT_EQ(Fila(u"N"_s) + Fila(u"P"_s), 0);
    SalvaTela(&tela, u"atualizaifc_sucesso"_s);
    QTest::keyClick(&tela, Qt::Key_Escape);
    EXPECT_FALSE(tela.isVisible());
}

// The callers' protocol: never shown with the simulated price switched off; shown when work is
// pending, running by itself and closing when done; the pause before closing when nothing is left.
TEST_F(AtualizaIFC, TheAutomaticScreenRunsAndClosesByItself)
{
    int mostradas = 0;
    SetModalRunner([&mostradas](QDialog &d) {
        ++mostradas;
        bool forcado = false;
        // a net for a screen that would never close: the test then fails instead of hanging
        QTimer rede;
        rede.setSingleShot(true);
        QObject::connect(&rede, &QTimer::timeout, &d, [&] {
            forcado = true;
            d.reject();
        });
        rede.start(120000);
        const int r = d.exec();
        EXPECT_FALSE(forcado);
        EXPECT_EQ(static_cast<TfrmAtualizaIFC &>(d).Estado(), 'S');
        return r;
    });
    QWidget dono;
    suite->Exec(u"UPDATE tt_cfg SET fpv_preco_simulado = 'F'"_s);
    Enfileira({{u"GRA"_s, u"001    23    12   "_s}});
    {
        TfrmAtualizaIFC tela;
        EXPECT_EQ(tela.ContaAtualizacoesPendentes(), 0);
    }
    ExecutaAtualizacaoImpostosFornecedor(&dono);
    EXPECT_EQ(mostradas, 0);
    EXPECT_EQ(Fila(u"N"_s), 1);

    suite->Exec(u"UPDATE tt_cfg SET fpv_preco_simulado = 'y'"_s);
    ExecutaAtualizacaoImpostosFornecedor(&dono);
    EXPECT_EQ(mostradas, 1);
    EXPECT_EQ(Fila(u"N"_s), 0);
    EXPECT_EQ(Calculadas(Geral()), Calcas({12}));
    EXPECT_TRUE(dono.findChildren<TfrmAtualizaIFC *>().isEmpty());

    // nothing pending any more when the screen runs: it waits, then closes
    TfrmAtualizaIFC::TempoFechamentoMs = 0;
    TfrmAtualizaIFC tela(&dono);
    tela.Automatico = true;
    ExecModal(tela);
    TfrmAtualizaIFC::TempoFechamentoMs = 500;
    EXPECT_EQ(mostradas, 2);
}

// An entry queued by another station while a run waits at a lock is neither claimed nor
// deleted by that run; the next run processes it. (The run is held where it reads the supplier
// prices, a table the other session holds whole.)
TEST_F(AtualizaIFC, AnEntryQueuedDuringARunWaitsForTheNextRun)
{
    Enfileira({{u"PRO"_s, u"001    1"_s}});
    const int pid = SessionConnection().BackendPid();
    std::promise<void> travou;
    testdb::OutraSessao outra(suite->Name(), [pid, &travou](Connection &c) {
        c.StartTransaction();
        c.ExecuteDirect(u"LOCK TABLE tt_pxf IN ACCESS EXCLUSIVE MODE"_s);
        travou.set_value();
        // the run waits for the table: the station queues a change of the jeans and lets go
        Query espera(&c);
        espera.SQL().SetText(u"SELECT count(*) FROM pg_locks WHERE pid = :p::int AND NOT granted"_s);
        espera.ParamByName(u"p"_s).SetValue(pid);
        for (;;) {
            espera.Open();
            const bool esperando = espera.Fields(0).AsInteger() > 0;
            espera.Close();
            if (esperando)
                break;
        }
        Query fila(&c);
        fila.SQL().SetText(u"INSERT INTO tm_ifc (origem, regist, flgest) VALUES ('GRA', '001    23    13   ', 'N')"_s);
        fila.ExecSQL();
        c.Commit();
        return u"ok"_s;
    });
    travou.get_future().wait();
    TfrmAtualizaIFC tela;
    tela.ProcessaFila();
    EXPECT_EQ(outra.Resultado(), u"ok"_s);
    EXPECT_EQ(tela.Estado(), 'S');
    QStringList esperadas = Camisetas({u"001"_s, u"002"_s});
    esperadas.sort();
    EXPECT_EQ(Calculadas(Geral()), esperadas);
    EXPECT_EQ(Consulta(Geral(), u"SELECT origem || '|' || regist || '|' || flgest FROM tm_ifc"_s),
              QStringList{u"GRA|001    23    13   |N"_s});

    tela.ProcessaFila();
    EXPECT_EQ(tela.Estado(), 'S');
    esperadas << u"2/3/13/001"_s;
    esperadas.sort();
    EXPECT_EQ(Calculadas(Geral()), esperadas);
    EXPECT_EQ(Valor(Geral(), u"SELECT count(*) FROM tm_ifc"_s).toInt(), 0);
}

// The start-up creates the screen and its data module through the form factory.
TEST_F(AtualizaIFC, TheFormFactoryCreatesTheScreenAndItsDataModule)
{
    RegisterPricingForms();
    std::unique_ptr<QObject> dm(CriaObjeto(u"dmAtualizaIFC"_s));
    EXPECT_NE(qobject_cast<TdmAtualizaIFC *>(dm.get()), nullptr);
    std::unique_ptr<QWidget> tela(CriaFormulario(u"frmAtualizaIFC"_s));
    auto *atualiza = qobject_cast<TfrmAtualizaIFC *>(tela.get());
    ASSERT_NE(atualiza, nullptr);
    EXPECT_EQ(atualiza->windowTitle(), u"Atualizando Simulação de Compra"_s);
    for (const char *nome : {"pn_ProgressBar", "ProgressBar", "pn_Geral", "pn_Mensagem", "im_Status", "mm_Mensagem", "mm_Log"})
        EXPECT_NE(atualiza->findChild<QWidget *>(QString::fromLatin1(nome)), nullptr) << nome;
}

// A row another station keeps locked longer than a station waits (the grade item the rows to
// insert name, held by a product save say) ends the run in state E with the lock's message; the
// queue stays pending and nothing is written.
TEST_F(AtualizaIFC, ALockHeldTooLongEndsTheRunInStateE)
{
    testdb::reopenWithStationLockWait(SessionConnection());
    const QString sequenIfo =
        Valor(Geral(), u"SELECT sequen FROM tt_ifo WHERE filmat = '001' AND codmat = '    1'"_s);
    suite->Exec(u"DELETE FROM tt_ifc WHERE codmat = '    1'"_s);
    Enfileira({{u"IFO"_s, u"001"_s + sequenIfo.leftJustified(10, u' ')}});
    const int pid = SessionConnection().BackendPid();
    testdb::OutraSessao outra(suite->Name(), [pid](Connection &c) {
        c.StartTransaction();
        Query trava(&c);
        trava.SQL().SetText(u"SELECT 1 FROM tt_gra WHERE codmat = '    1' AND codcor = 1 AND codtam = 11 FOR UPDATE"_s);
        trava.Open();
        Query espera(&c);
        espera.SQL().SetText(u"SELECT count(*) FROM pg_locks WHERE pid = :p::int AND NOT granted"_s);
        espera.ParamByName(u"p"_s).SetValue(pid);
        auto esperando = [&espera] {
            espera.Open();
            const bool r = espera.Fields(0).AsInteger() > 0;
            espera.Close();
            return r;
        };
        // held until the run has waited and given up
        while (!esperando()) {
        }
        while (esperando()) {
        }
        c.Rollback();
        return u"ok"_s;
    });
    TfrmAtualizaIFC tela;
    tela.ProcessaFila();
    EXPECT_EQ(outra.Resultado(), u"ok"_s);
    EXPECT_EQ(tela.Estado(), 'E');
    const QString log = tela.findChild<QPlainTextEdit *>(u"mm_Log"_s)->toPlainText();
    EXPECT_TRUE(log.startsWith(u"ProcessaListas: Erro ao processar registros de Impostos de Fornecedores Calculados."_s))
        << log.toStdString();
    EXPECT_TRUE(log.contains(u"Tempo de espera esgotado: o registro está bloqueado por outra estação"_s))
        << log.toStdString();
    EXPECT_EQ(Calculadas(Geral()), QStringList{});
    EXPECT_EQ(Valor(Geral(), u"SELECT count(*) FROM tt_ifc WHERE codmat = '    1'"_s), u"0"_s);
    EXPECT_EQ(Fila(u"N"_s), 1);
}

// While another station's run holds a product's rows (its transaction open, the rows written),
// a station saving that product runs its own recalculation: it does not wait for the other,
// recalculates what no one holds, and leaves the held product's entry pending, saying so in
// its log; once the other station is done, the next pass recalculates the product.
TEST_F(AtualizaIFC, AProductAnotherStationsRunHoldsIsLeftForTheNextPass)
{
    testdb::reopenWithStationLockWait(SessionConnection());
    Enfileira({{u"PRO"_s, u"001    1"_s}, {u"GRA"_s, u"001    23    12   "_s}});
    std::promise<void> segurando;
    std::promise<void> terminou;
    std::shared_future<void> fim = terminou.get_future().share();
    testdb::OutraSessao outra(suite->Name(), [&segurando, fim](Connection &c) {
        c.StartTransaction();
        c.ExecuteDirect(u"UPDATE tt_ifc SET vlrseg = 0 WHERE codmat = '    1' AND codcor = 2 AND codtam = 13"_s);
        segurando.set_value();
        fim.wait();
        c.Rollback();
        return u"ok"_s;
    });
    segurando.get_future().wait();
    TfrmAtualizaIFC tela;
    tela.ProcessaFila();
    // the run ended while the other station still held its rows: it never waited for them
    terminou.set_value();
    EXPECT_EQ(outra.Resultado(), u"ok"_s);
    EXPECT_EQ(tela.Estado(), 'S') << tela.findChild<QPlainTextEdit *>(u"mm_Log"_s)->toPlainText().toStdString();
    EXPECT_EQ(tela.findChild<QPlainTextEdit *>(u"mm_Log"_s)->toPlainText(),
              u"Produto 001/1 em atualização em outra estação: fica para a próxima atualização."_s);
    EXPECT_EQ(Calculadas(Geral()), Calcas({12}));
    EXPECT_EQ(Consulta(Geral(), u"SELECT origem || '|' || regist || '|' || flgest || '|' || COALESCE(userid, 0) FROM tm_ifc"_s),
              QStringList{u"PRO|001    1|N|0"_s});

    TfrmAtualizaIFC proxima;
    proxima.ProcessaFila();
    EXPECT_EQ(proxima.Estado(), 'S');
    QStringList esperadas = Camisetas({u"001"_s, u"002"_s}) + Calcas({12});
    esperadas.sort();
    EXPECT_EQ(Calculadas(Geral()), esperadas);
    EXPECT_EQ(Valor(Geral(), u"SELECT count(*) FROM tm_ifc"_s), u"0"_s);
}

// A calculation the engine refuses (the supplier's state left blank) stops the run with the
// engine's messages; nothing is written.
TEST_F(AtualizaIFC, ARefusedCalculationStopsTheRunWithTheEnginesMessages)
{
    suite->Exec(uR"(
INSERT INTO tt_ifo (codfil, filmat, codmat, filfor, codfor, uf_ori, oripro, icmtip, flgsub, pericm_int_orig,
                    pericm_int_dest, pericm_for_dest, redicm, flgred_icm_p_st, permva, peripi)
VALUES ('001', '001', '    2', '001', '   102', '  ', '0', '0', 'F', 18, 18, 12, 0, 'F', 0, 0);
INSERT INTO tt_ifc (filmat, codmat, codcor, codtam, filfor, codfor, uf_ori, filcmp)
VALUES ('001', '    2', 3, 11, '001', '   102', '  ', '001');)"_s);
    Enfileira({{u"IFC"_s, u"001    23    11   001   102  001"_s}, {u"GRA"_s, u"001    23    12   "_s}});
    TfrmAtualizaIFC tela;
    tela.ProcessaFila();
    EXPECT_EQ(tela.Estado(), 'E');
    EXPECT_EQ(tela.findChild<QPlainTextEdit *>(u"mm_Log"_s)->toPlainText(),
              u"Erro ao processar registro. Erro: Erro ao calcular impostos: \n"
              u"É obrigatório informar uma sigla para o Estado |TImpostosUF.SetSiglaUF|.\n"
              u"É obrigatório informar um estado para a Filial |TImpostosFilial.Valida|.\n"
              u"Houve erro na validação da Filial |FDocumento.Filial.Valida|.\n"
              u"É obrigatório informar uma sigla para o Estado |TImpostosUF.Valida|.\n"
              u"Houve erro na validação do Estado de Origem |FDocumento.UFOrigem.Valida|.\n"_s);
    EXPECT_EQ(Calculadas(Geral()), QStringList{});
    EXPECT_EQ(Fila(u"N"_s), 2);
}

// The supplier's sale inside SP of a product under ST with a reduction of 50 % and an MVA of
// 10 %, 18 % both (the buying branch a contributor under presumed profit, no IPI):
//   own ICMS: base 100 - 50 % = 50                              -> BASICM 50, VLRICM 9
//   ST base: (100 - 50 %) + 10 %                                = 55 -> BAS_ST 55
//   ST: 18 % of 55 = 9.90, less the own ICMS on the full base 18.00 < 0 -> VLR_ST 0, never -8.10
TEST_F(AtualizaIFC, AnSTBelowTheOwnICMSDeductedIsStoredAsNone)
{
    suite->Exec(uR"(
UPDATE tt_ifo SET icmtip = '3', flgsub = 'F', pericm_int_orig = 18, pericm_int_dest = 18, pericm_for_dest = 12,
                  redicm = 50, permva = 10, peripi = 0, flgred_icm_p_st = 'F'
 WHERE filmat = '001' AND codmat = '    1';
UPDATE tt_pxf SET presim = 100, dacsim = 0, fresim = 0 WHERE codmat = '    1' AND codcor = 1 AND codtam = 11;
UPDATE td_fil SET regtri = 'N', tipluc = NULL, trisim = NULL, desipi = 'F' WHERE codfil = '001';)"_s);
    Enfileira({{u"IFC"_s, u"001    11    11   001   101SP001"_s}});
    TfrmAtualizaIFC tela;
    tela.ProcessaFila();
    ASSERT_EQ(tela.Estado(), 'S');
    EXPECT_EQ(Consulta(Geral(), u"SELECT round(basicm, 2) || ' ' || round(vlricm, 2) || ' ' || round(bas_st, 2) || ' '"
                                u" || round(vlr_st, 2) || ' ' || round(redicm, 2) || ' ' || round(lucmva, 2) FROM tt_ifc"
                                u" WHERE codmat = '    1' AND codcor = 1 AND codtam = 11 AND filcmp = '001'"_s),
              QStringList{u"50.00 9.00 55.00 0.00 50.00 10.00"_s});
}

// Another station's run holds its entries (claimed, its transaction open: the server shows
// the rows locked by it): this station's run neither waits for them nor takes them. It works
// off its own entry at once and leaves the other's to that station.
TEST_F(AtualizaIFC, AnotherStationsRunHoldsOnlyItsOwnEntries)
{
    testdb::reopenWithStationLockWait(SessionConnection());
    Enfileira({{u"PRO"_s, u"001    1"_s}});
    std::promise<void> reivindicou;
    std::promise<void> terminou;
    std::shared_future<void> fim = terminou.get_future().share();
    const int pid = SessionConnection().BackendPid();
    testdb::OutraSessao outra(suite->Name(), [&reivindicou, fim](Connection &c) {
        c.StartTransaction();
        Query reivindica(&c);
        reivindica.SQL().SetText(u"UPDATE tm_ifc SET flgest = 'P', userid = pg_backend_pid() WHERE flgest = 'N'"_s);
        reivindica.ExecSQL();
        reivindicou.set_value();
        fim.wait();
        c.Rollback();
        return u"ok"_s;
    });
    reivindicou.get_future().wait();
    // the other station's open claim, as the server shows it (in this database: the other test
    // programs' databases on the server are copies of one template, with the same table oids)
    EXPECT_EQ(Valor(Geral(), u"SELECT count(*) FROM pg_locks l JOIN pg_class t ON t.oid = l.relation"
                             u" WHERE t.relname = 'tm_ifc' AND l.mode = 'RowExclusiveLock' AND l.granted"
                             u" AND l.database = (SELECT oid FROM pg_database WHERE datname = current_database())"
                             u" AND l.pid <> "_s + QString::number(pid)),
              u"1"_s);
    // this station saves a grade item: its own entry
    suite->Exec(u"INSERT INTO tm_ifc (origem, regist, flgest) VALUES ('GRA', '001    23    12   ', 'N')"_s);
    TfrmAtualizaIFC tela;
    tela.ProcessaFila();
    terminou.set_value();
    EXPECT_EQ(outra.Resultado(), u"ok"_s);
    EXPECT_EQ(tela.Estado(), 'S') << tela.findChild<QPlainTextEdit *>(u"mm_Log"_s)->toPlainText().toStdString();
    EXPECT_EQ(Calculadas(Geral()), Calcas({12}));
    EXPECT_EQ(Consulta(Geral(), u"SELECT origem || '|' || flgest FROM tm_ifc"_s), QStringList{u"PRO|N"_s});
}

// A long group steps the gauge once per row it reaches, not once for the whole group: a
// change of the buying branch over the store's rows, each old row and each new one a step.
TEST_F(AtualizaIFC, TheGaugeStepsOncePerRow)
{
    suite->Exec(u"UPDATE tt_cfg SET filcmp = '002'"_s);
    Enfileira({{u"CFG"_s, u"CFG"_s}});
    const int antigas = Valor(Geral(), u"SELECT count(*) FROM tt_ifc"_s).toInt();
    TfrmAtualizaIFC tela;
    tela.show();
    auto *barra = tela.findChild<QProgressBar *>(u"ProgressBar"_s);
    QList<int> passos;
    bool fotografou = false;
    QObject::connect(barra, &QProgressBar::valueChanged, &tela, [&](int valor) {
        passos << valor;
        if (!fotografou && valor >= 8) {
            fotografou = true;
            SalvaTela(&tela, u"atualizaifc_progresso"_s);
        }
    });
    tela.ProcessaFila();
    ASSERT_EQ(tela.Estado(), 'S');
    const int novas = Valor(Geral(), u"SELECT count(*) FROM tt_ifc"_s).toInt();
    EXPECT_EQ(novas, 9);
    EXPECT_EQ(barra->maximum(), antigas + novas);
    EXPECT_EQ(passos.size(), antigas + novas);
    for (int i = 0; i < passos.size(); ++i)
        EXPECT_EQ(passos.at(i), i + 1);
    EXPECT_TRUE(fotografou);
}
