// The purchase order saved as a buyer saves it, on the demo store's jeans supplier: a quantity
// typed and "O&K" pressed writes the items and the totals to the cent; the checks' messages in
// one box; a save after another station saved the order or deleted an item is refused with
// every edit kept; a failure in the middle of the writing leaves nothing written and a second
// OK writes each row once.
#include "fixture_tela_pedidos.h"
#include "sessao_compras.h"
#include "tela_pedido.h"

#include "foundation/ljfmsger.h"
#include "lookups/ljdlcgra.h"
#include "lookups/ljdlcref.h"
#include "lookups/ljflcgra.h"
#include "lookups/ljflcpar.h"
#include "lookups/ljflcref.h"
#include "platform/answerer.h"
#include "platform/data/connection.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/sysutils.h"
#include "platform/widgets/dbcontrols.h"
#include "platform/widgets/dbgrid.h"
#include "purchasing/ljdcdped.h"
#include "purchasing/ljfcdped.h"
#include "shell/ljfckaut.h"
#include "support/answerer_script.h"
#include "support/arquivos.h"
#include "support/celula_grade.h"
#include "support/linhas_sql.h"
#include "support/outrasessao.h"
#include "support/screenshot.h"
#include "support/testdb.h"

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QList>
#include <QLockFile>
#include <QObject>
#include <QPoint>
#include <QPushButton>
#include <QString>
#include <QStringList>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <QWidget>
#include <gtest/gtest.h>
#include <atomic>
#include <memory>
#include <thread>

using namespace Qt::StringLiterals;

namespace {

DatabaseSuite *suite = nullptr;
std::unique_ptr<QLockFile> papeis;

// Orders of the jeans supplier: 9301-9308 open with two items of 62.00, 9305's second item
// with discounts, 9307 in two instalments; 9311-9314 each with what one check refuses; 9315
// with several of them; 9310 cancelled; 9316 delivered.
// An audit of the item updates and a switch that makes them fail.
const char *const kFixtureGrava = R"SQL(
INSERT INTO tt_ped (codfil, numped, flgest, tipfor, filfor, codfor, filusu, codusu, codmoe, datped, datent, qtdtot, vlrtot,
                    vlrfre, descon, outtax, vlrbon, vlrliq, filend, numend, freori)
SELECT '001', lpad(n::text, 8, ' '), CASE n WHEN 9316 THEN 'E' WHEN 9310 THEN 'C' ELSE 'A' END, 'F', '001', '   102', '001', '     2', 0,
       timestamp '2025-06-01 10:00', CASE WHEN n = 9312 THEN timestamp '2025-05-20 10:00' END, 2, 124, 0,
       CASE WHEN n IN (9313, 9315) THEN -130 ELSE 0 END, 0, 0, CASE WHEN n IN (9313, 9315) THEN -6 ELSE 124 END,
       '001', 1, 'P'
  FROM generate_series(9301, 9316) n WHERE n <= 9308 OR n >= 9310;
INSERT INTO tt_ipe (codfil, numped, numite, ordite, sequen, filmat, codmat, codcor, codtam, codbus, flgest,
                    qtdped, valcon, qtdite, vlruni, vlrdes, vlrite, vlrfre, ipiite, icmite, basicm, vlricm, outicm,
                    iseicm, filent, codmul, codmoe, qtdcan, qtdent, vlrven)
SELECT '001', lpad(n::text, 8, ' '), i, i, lpad((n * 10 + i)::text, 10, ' '), '001', '    2', 3, 10 + i,
       CASE i WHEN 1 THEN 'CAL200-AZ-P' ELSE 'CAL200-AZ-M' END, CASE WHEN n = 9310 THEN 'C' ELSE 'A' END, 1, 1, 1, 62, 0, 62, 0,
       CASE WHEN n = 9315 AND i = 2 THEN NULL ELSE 0 END, CASE WHEN n IN (9311, 9315) AND i = 1 THEN NULL ELSE 12 END,
       62, 7.44, 0, 0, CASE WHEN n IN (9314, 9315) AND i = 2 THEN '0' ELSE '001' END, 0, 0, 0, 0, 0
  FROM generate_series(9301, 9316) n CROSS JOIN generate_series(1, 2) i WHERE n <= 9308 OR n >= 9310;

-- order 9307 paid in two instalments
INSERT INTO tt_cpe (codfil, numped, numpar, datven, vlrpar) VALUES
  ('001', '    9307', ' 1', timestamp '2025-07-01 00:00', 62), ('001', '    9307', ' 2', timestamp '2025-08-01 00:00', 62);

-- order 9305's second item with two discounts
INSERT INTO tt_dxi (codfil, numdes, seqipe, tipdes, descon) VALUES
  ('001', 1, '     93052', 1, -5), ('001', 2, '     93052', 1, -2);

CREATE TABLE teste_grava_log (numped char(8), numite integer);
CREATE TABLE teste_grava_falha (numped char(8));
CREATE FUNCTION teste_grava_ipe() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
  IF EXISTS (SELECT 1 FROM teste_grava_falha f WHERE f.numped = NEW.numped) THEN
    RAISE EXCEPTION 'Falha de teste ao gravar o item %.', NEW.numite;
  END IF;
  INSERT INTO teste_grava_log VALUES (NEW.numped, NEW.numite);
  RETURN NEW;
END $$;
CREATE TRIGGER teste_grava_ipe BEFORE UPDATE ON tt_ipe FOR EACH ROW EXECUTE FUNCTION teste_grava_ipe();
)SQL";

} // namespace

class GravaPedidoCompra : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        papeis = testdb::lockClusterRoles();
        suite = SuiteCompras(u"grava_pedido_compra"_s, {QString::fromUtf8(kFixtureTelaPedidos), QString::fromUtf8(kFixtureGrava)});
    }
    static void TearDownTestSuite()
    {
        delete suite;
        suite = nullptr;
        papeis.reset();
    }
    void SetUp() override
    {
        SessaoComprador();
        achaPar = std::make_unique<TfrmAchaPar>();
        autoriza = std::make_unique<TfrmAutoriza>();
        erroBanco.clear();
        SetModalRunner([this](QDialog &d) {
            if (auto *erro = qobject_cast<TfrmMsgDBError *>(&d)) {
                erroBanco << erro->TextoExibido();
                return int(QDialog::Accepted);
            }
            const int resposta = RespondeFilaIFC(d);
            return resposta >= 0 ? resposta : int(QDialog::Rejected);
        });
    }
    void TearDown() override
    {
        frm.reset();
        dm.reset();
        SetModalRunner(nullptr);
        autoriza.reset();
        achaPar.reset();
        if (suite->Geral().InTransaction())
            suite->Geral().Rollback();
    }

    // The screen with the order typed into the key bar and Enter pressed.
    void abre(int numero)
    {
        AbreTelaPedido(suite->Geral(), numero, dm, frm);
        ASSERT_TRUE(frm->EmEdicao);
        respostas.Clear();
    }
    template <typename T = QWidget> T *W(const char *nome) const { return FilhoTela<T>(*frm, nome); }
    // Types into a cell of the item row (from 1) on the items tab.
    void celula(int recno, const QString &campo, const QString &texto)
    {
        W<QTabWidget>("pcPedido")->setCurrentIndex(1);
        QApplication::processEvents();
        dm->Item->SetRecNo(recno);
        ASSERT_TRUE(DigitaCelulaGrade(W<DBGrid>("DBGridItens"), recno - 1, campo, texto)) << campo.toStdString();
    }
    // "O&K" clicked.
    void ok()
    {
        auto *b = W<QToolButton>("btOk");
        ASSERT_TRUE(b->isEnabled());
        QTest::mouseClick(b, Qt::LeftButton, Qt::NoModifier, QPoint(4, b->height() / 2));
        QApplication::processEvents();
    }
    QStringList mensagens()
    {
        QStringList t;
        for (const MessageRequest &m : respostas.Shown())
            t << m.caption + u": "_s + m.text;
        respostas.Clear();
        return t;
    }
    QStringList Le(const QString &sql) { return LinhasSql(suite->Geral(), sql); }
    // The stored header's state, version and figures.
    QStringList cabecalho(int numero)
    {
        return Le(u"SELECT flgest, versao, qtdtot, vlrtot, vlrliq FROM tt_ped WHERE codfil = '001' AND numped = '%1'"_s
                      .arg(numero, 8));
    }
    QStringList itensGravados(int numero)
    {
        return Le(u"SELECT numite, qtdped, vlrite FROM tt_ipe WHERE codfil = '001' AND numped = '%1' ORDER BY numite"_s
                      .arg(numero, 8));
    }
    double qtdNaTela(int recno) const
    {
        dm->Item->SetRecNo(recno);
        return dm->Item->FieldByName(u"QTDPED"_s).AsFloat();
    }

    std::unique_ptr<TdmPedCompra> dm;
    std::unique_ptr<TfrmPedCompra> frm;
    std::unique_ptr<TfrmAchaPar> achaPar;
    std::unique_ptr<TfrmAutoriza> autoriza;
    ScriptedAnswerer respostas;
    QStringList erroBanco;   // the texts the database error form showed
};

// A quantity typed and OK: the item, the header's totals (the sum of the stored items, to the
// cent) and its state as it was, the version raised by the save; the screen leaves edit mode.
TEST_F(GravaPedidoCompra, QuantidadeDigitadaGravaItemETotais)
{
    const QStringList antes = cabecalho(9301);
    ASSERT_EQ(antes.size(), 1);
    abre(9301);
    celula(1, u"QTDPED"_s, u"3"_s);
    ok();
    SalvaTela(frm.get(), u"pedido_gravado"_s);
    EXPECT_EQ(mensagens(), QStringList());
    EXPECT_FALSE(frm->EmEdicao);
    EXPECT_EQ(itensGravados(9301), (QStringList{u"1|3.00|186.00"_s, u"2|1.00|62.00"_s}));
    const int versao = antes.first().section(u'|', 1, 1).toInt();
    EXPECT_EQ(cabecalho(9301), QStringList{u"A|%1|4.00|248.00|248.00"_s.arg(versao + 2)});
    EXPECT_EQ(Le(u"SELECT sum(vlrite) = (SELECT vlrtot FROM tt_ped WHERE numped = '    9301') FROM tt_ipe "
                 "WHERE numped = '    9301'"_s),
              QStringList{u"True"_s});
    // what the screen shows is what was stored
    EXPECT_EQ(dm->Pedido->FieldByName(u"VLRTOT"_s).AsFloat(), 248.0);
}

// The checks: each order's messages in one box, in the order the user reads them, nothing
// written and the screen still editing.
TEST_F(GravaPedidoCompra, ChecagensNumaCaixa)
{
    struct Caso {
        int pedido;
        QString caixa;
    };
    const QList<Caso> casos = {
        {9311, u"Aviso: % ICMS não foi Informado no item nº1!"_s},
        {9312, u"Aviso: Data de entrega deve ser maior que a do pedido!"_s},
        {9313, u"Aviso: O valor de desconto é maior que o valor do pedido!\n\rO valor de total líquido é menor que zero!"_s},
        {9314, u"Aviso: Filial de Entrega não informado no item nº 2!"_s},
        {9315, u"Aviso: % ICMS não foi Informado no item nº1!\n\rIPI não foi Informado no item nº2!\n\r"
               "Filial de Entrega não informado no item nº 2!\n\rO valor de desconto é maior que o valor do pedido!\n\r"
               "O valor de total líquido é menor que zero!"_s},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.pedido);
        const QStringList antes = cabecalho(c.pedido);
        abre(c.pedido);
        ok();
        EXPECT_EQ(mensagens(), QStringList{c.caixa});
        EXPECT_TRUE(frm->EmEdicao);
        EXPECT_TRUE(W<QToolButton>("btOk")->isEnabled());
        EXPECT_EQ(cabecalho(c.pedido), antes);
    }
}

// A delivered order: OK writes nothing and leaves edit mode.
TEST_F(GravaPedidoCompra, PedidoEntregueNaoGrava)
{
    const QStringList antes = cabecalho(9316);
    abre(9316);
    if (W<QToolButton>("btOk")->isEnabled())
        ok();
    else
        ASSERT_TRUE(frm->SalvaPedido());
    EXPECT_EQ(mensagens(), QStringList());
    EXPECT_FALSE(frm->EmEdicao);
    EXPECT_EQ(cabecalho(9316), antes);
}

// Another station, on a connection of its own, saves the header or deletes an item after this
// one read the order: OK writes nothing, says why in Portuguese, and the typed quantity stays;
// also with the database error form hooked to the screen's datasets, as opening the screen
// from the menu hooks it.
TEST_F(GravaPedidoCompra, OutraEstacaoAlterouDepoisDaLeitura)
{
    struct Caso {
        int pedido;
        QString outra;   // what the other station commits
        QStringList itens;
        bool ligado;     // the error form hooked to the datasets
    };
    const QList<Caso> casos = {
        {9302, u"UPDATE tt_ped SET pedfor = 'OUTRA' WHERE codfil = '001' AND numped = '    9302'"_s,
         {u"1|1.00|62.00"_s, u"2|1.00|62.00"_s}, false},
        {9303, u"DELETE FROM tt_ipe WHERE codfil = '001' AND numped = '    9303' AND numite = 2"_s, {u"1|1.00|62.00"_s},
         false},
        {9306, u"UPDATE tt_ped SET observ = 'OUTRA' WHERE codfil = '001' AND numped = '    9306'"_s,
         {u"1|1.00|62.00"_s, u"2|1.00|62.00"_s}, true},
    };
    TfrmMsgDBError formulario;
    formulario.FormCreate();
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.pedido);
        abre(c.pedido);
        if (c.ligado)
            for (Query *q : dm->findChildren<Query *>())
                formulario.LigaDataSet(*q, false);
        celula(2, u"QTDPED"_s, u"4"_s);
        testdb::OutraSessao outra(suite->Name(), [sql = c.outra](Connection &conexao) {
            conexao.ExecuteDirect(sql);
            return QString();
        });
        ASSERT_EQ(outra.Resultado(), QString());
        const QStringList depoisDaOutra = cabecalho(c.pedido);
        ok();
        EXPECT_EQ(mensagens(), QStringList{u"Aviso: "_s + TfrmPedCompra::kPedidoAlteradoOutraEstacao});
        EXPECT_TRUE(frm->EmEdicao);
        EXPECT_TRUE(W<QToolButton>("btOk")->isEnabled());
        EXPECT_EQ(qtdNaTela(2), 4.0);
        EXPECT_EQ(itensGravados(c.pedido), c.itens);
        EXPECT_EQ(cabecalho(c.pedido), depoisDaOutra);
        EXPECT_FALSE(suite->Geral().InTransaction());
    }
}

// A failure in the middle of the writing: the Portuguese box, nothing written, the edit kept;
// once the cause is gone a second OK saves, each item written once (the save stamps every
// line, so both are written).
TEST_F(GravaPedidoCompra, FalhaNoMeioESegundoOkGravaUmaVez)
{
    const QStringList antes = cabecalho(9304);
    abre(9304);
    celula(1, u"QTDPED"_s, u"2"_s);
    suite->Exec(u"INSERT INTO teste_grava_falha VALUES ('    9304')"_s);
    ok();
    const QStringList caixa = mensagens() + erroBanco;
    ASSERT_EQ(caixa.size(), 1);
    EXPECT_TRUE(caixa.first().startsWith(u"Erro ao gravar pedido."_s)) << caixa.first().toStdString();
    EXPECT_TRUE(caixa.first().contains(u"Falha de teste ao gravar o item"_s)) << caixa.first().toStdString();
    EXPECT_TRUE(frm->EmEdicao);
    EXPECT_EQ(qtdNaTela(1), 2.0);
    EXPECT_EQ(cabecalho(9304), antes);
    EXPECT_EQ(itensGravados(9304), (QStringList{u"1|1.00|62.00"_s, u"2|1.00|62.00"_s}));

    suite->Exec(u"DELETE FROM teste_grava_falha"_s);
    ok();
    EXPECT_EQ(mensagens(), QStringList());
    EXPECT_FALSE(frm->EmEdicao);
    EXPECT_EQ(itensGravados(9304), (QStringList{u"1|2.00|124.00"_s, u"2|1.00|62.00"_s}));
    EXPECT_EQ(Le(u"SELECT numite, count(*) FROM teste_grava_log WHERE numped = '    9304' GROUP BY numite ORDER BY numite"_s),
              (QStringList{u"1|1"_s, u"2|1"_s}));
}

// An item with discounts deleted: the item and its discounts go, the totals follow.
TEST_F(GravaPedidoCompra, ItemComDescontosExcluido)
{
    abre(9305);
    W<QTabWidget>("pcPedido")->setCurrentIndex(1);
    QApplication::processEvents();
    dm->Item->SetRecNo(2);
    QTest::mouseClick(W<QToolButton>("btExcluiItem"), Qt::LeftButton);
    QApplication::processEvents();
    ok();
    EXPECT_EQ(mensagens() + erroBanco, QStringList());
    EXPECT_FALSE(frm->EmEdicao);
    EXPECT_EQ(itensGravados(9305), QStringList{u"1|1.00|62.00"_s});
    EXPECT_EQ(Le(u"SELECT count(*) FROM tt_dxi WHERE seqipe = '     93052'"_s), QStringList{u"0"_s});
    EXPECT_EQ(cabecalho(9305).value(0).section(u'|', 3, 4), u"62.00|62.00"_s);
}

// The IPI typed in one item rewrites its supplier relation's percentages and ICMS base; the
// other item's relation stays. With "Atualiza dados para a formação de preço" ticked each item
// becomes the cost origin of its grade item.
TEST_F(GravaPedidoCompra, ImpostosDoItemEFormacaoDePreco)
{
    const QString pxf = u"SELECT codtam, peripi, pericm, basicm FROM tt_pxf WHERE filfor = '001' AND codfor = '   102' "
                        "AND filmat = '001' AND codmat = '    2' AND codcor = 3 AND codtam IN (11, 12) ORDER BY codtam"_s;
    const QStringList antes = Le(pxf);
    ASSERT_EQ(antes.size(), 2);
    abre(9306);
    celula(1, u"IPIITE"_s, u"5"_s);
    W<QTabWidget>("pcPedido")->setCurrentIndex(0);
    QTest::mouseClick(W<QWidget>("DBATUPED"), Qt::LeftButton, Qt::NoModifier, QPoint(6, 6));
    QApplication::processEvents();
    ok();
    EXPECT_EQ(mensagens() + erroBanco, QStringList());
    EXPECT_FALSE(frm->EmEdicao);
    EXPECT_EQ(Le(pxf), (QStringList{u"11|5.0000|12.0000|100.0000"_s, antes.at(1)}));
    EXPECT_EQ(Le(u"SELECT codtam, oricus, trim(numped), iteped FROM tt_gra WHERE filmat = '001' AND codmat = '    2' "
                 "AND codcor = 3 AND codtam IN (11, 12) ORDER BY codtam"_s),
              (QStringList{u"11|P|9306|1"_s, u"12|P|9306|2"_s}));
}

// The instalments: once the order's value changes they no longer add up to it and the save says
// so with both figures; the second instalment typed to match, the save writes it once.
TEST_F(GravaPedidoCompra, ParcelasSeguemOValorLiquido)
{
    abre(9307);
    celula(1, u"QTDPED"_s, u"2"_s);
    ok();
    EXPECT_EQ(mensagens(), QStringList{u"Aviso: O total do parcelamento da compra (124,00) é diferente do valor líquido (186,00)!"_s});
    EXPECT_TRUE(frm->EmEdicao);

    W<QTabWidget>("pcPedido")->setCurrentIndex(0);
    QApplication::processEvents();
    dm->Condicoes->SetRecNo(2);
    ASSERT_TRUE(DigitaCelulaGrade(W<DBGrid>("DBGridCondicoes"), 1, u"VLRPAR"_s, u"124"_s));
    ok();
    EXPECT_EQ(mensagens() + erroBanco, QStringList());
    EXPECT_FALSE(frm->EmEdicao);
    EXPECT_EQ(Le(u"SELECT numpar, to_char(datven, 'DD/MM/YYYY'), vlrpar FROM tt_cpe WHERE numped = '    9307' ORDER BY numpar"_s),
              (QStringList{u" 1|01/07/2025|62.00"_s, u" 2|01/08/2025|124.00"_s}));
    EXPECT_EQ(cabecalho(9307).value(0).section(u'|', 4, 4), u"186.00"_s);
}

// Another station holds the order's header while this one saves: the save waits for it (seen
// in pg_locks), and once that station commits its own save of the header this one writes
// nothing, says why, and keeps the typed quantity.
TEST_F(GravaPedidoCompra, SalvaEsperaOutraEstacaoQueGravaPrimeiro)
{
    abre(9308);
    celula(1, u"QTDPED"_s, u"2"_s);
    const int pidTela = suite->Geral().BackendPid();
    std::atomic<bool> seguro{false};
    testdb::OutraSessao outra(suite->Name(), [pidTela, &seguro](Connection &c) {
        c.StartTransaction();
        Query trava(&c);
        trava.SQL().SetText(u"SELECT numped FROM tt_ped WHERE codfil = '001' AND numped = '    9308' FOR UPDATE"_s);
        trava.Open();
        seguro = true;
        // until the screen's save waits for this station's lock (bounded, should it never come)
        Query espera(&c);
        espera.SQL().SetText(u"SELECT count(*) FROM pg_locks WHERE pid = CAST(:PID AS INTEGER) AND NOT granted"
                             " AND (database IS NULL OR database = (SELECT oid FROM pg_database"
                             " WHERE datname = current_database()))"_s);
        bool esperou = false;
        for (int i = 0; i < 100000 && !esperou; ++i) {
            espera.Close();
            espera.ParamByName(u"PID"_s).SetValue(pidTela);
            espera.Open();
            esperou = espera.Fields(0).AsInteger() > 0;
        }
        c.ExecuteDirect(u"UPDATE tt_ped SET pedfor = 'OUTRA' WHERE codfil = '001' AND numped = '    9308'"_s);
        c.Commit();
        return esperou ? QString() : u"a gravação da tela não esperou"_s;
    });
    while (!seguro)
        std::this_thread::yield();
    ok();
    EXPECT_EQ(outra.Resultado(), QString());
    EXPECT_EQ(mensagens(), QStringList{u"Aviso: "_s + TfrmPedCompra::kPedidoAlteradoOutraEstacao});
    EXPECT_TRUE(frm->EmEdicao);
    EXPECT_EQ(qtdNaTela(1), 2.0);
    EXPECT_EQ(itensGravados(9308), (QStringList{u"1|1.00|62.00"_s, u"2|1.00|62.00"_s}));
    EXPECT_EQ(Le(u"SELECT pedfor FROM tt_ped WHERE numped = '    9308'"_s), QStringList{u"OUTRA"_s});
}

// A cancelled order is saved as such: its state stays "C" although every save marks the order
// once its items are written.
TEST_F(GravaPedidoCompra, PedidoCanceladoContinuaCancelado)
{
    abre(9310);
    auto *e = W<QLineEdit>("DBPEDFOR");
    e->setFocus();
    e->selectAll();
    QTest::keyClicks(e, u"PF-77"_s);
    ok();
    EXPECT_EQ(mensagens() + erroBanco, QStringList());
    EXPECT_FALSE(frm->EmEdicao);
    EXPECT_EQ(Le(u"SELECT flgest, pedfor FROM tt_ped WHERE numped = '    9310'"_s), QStringList{u"C|PF-77"_s});
    EXPECT_EQ(dm->Pedido->FieldByName(u"FLGEST"_s).AsString(), u"C"_s);
}

// Reservations waiting for a purchase of the grade item are linked to the item whose quantity
// the save changed, unless the configuration holds orders for authorisation (PENAUT "T"): then
// the save links none.
TEST_F(GravaPedidoCompra, ReservasSoSemAutorizacaoPendente)
{
    suite->Exec(uR"SQL(
INSERT INTO tt_ped (codfil, numped, flgest, tipfor, filfor, codfor, filusu, codusu, codmoe, datped, qtdtot, vlrtot,
                    vlrfre, descon, outtax, vlrbon, vlrliq, filend, numend, freori)
VALUES ('001', '    9330', 'A', 'F', '001', '   102', '001', '     2', 0, timestamp '2025-06-01 10:00', 1, 62, 0, 0, 0, 0, 62,
        '001', 1, 'P');
INSERT INTO tt_ipe (codfil, numped, numite, ordite, sequen, filmat, codmat, codcor, codtam, codbus, flgest,
                    qtdped, valcon, qtdite, vlruni, vlrdes, vlrite, vlrfre, ipiite, icmite, basicm, vlricm, outicm,
                    iseicm, filent, codmul, codmoe, qtdcan, qtdent, vlrven)
VALUES ('001', '    9330', 1, 1, '    933001', '001', '    2', 3, 13, 'CAL200-AZ-G', 'A', 1, 1, 1, 62, 0, 62, 0, 0, 12,
        62, 7.44, 0, 0, '001', 0, 0, 0, 0, 0);
)SQL"_s);
    const struct {
        const char *penaut;
        const char *quantidade;
        QString reserva;   // the waiting line after the save: state, order, item
    } casos[] = {
        {"T", "2", u"A||"_s},
        {"F", "3", u"E|    9330|1"_s},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.penaut);
        suite->Exec(u"UPDATE tt_cfg SET penaut = '%1';"
                    " DELETE FROM tt_ivexipe WHERE codfil = '001' AND filmat = '001' AND codmat = '    2' AND codtam = 13;"
                    " INSERT INTO tt_ivexipe (codfil, filmat, codmat, codcor, codtam, qtdenc, flgest)"
                    " VALUES ('001', '001', '    2', 3, 13, 1, 'A')"_s.arg(QString::fromLatin1(c.penaut)));
        abre(9330);
        celula(1, u"QTDPED"_s, QString::fromLatin1(c.quantidade));
        ok();
        EXPECT_FALSE(frm->EmEdicao) << mensagens().join(u" | "_s).toStdString();
        EXPECT_EQ(itensGravados(9330), QStringList{u"1|%1.00|%2.00"_s.arg(QString::fromLatin1(c.quantidade))
                                                      .arg(62 * QString::fromLatin1(c.quantidade).toInt())});
        EXPECT_EQ(Le(u"SELECT flgest, numipe, iteipe FROM tt_ivexipe WHERE codfil = '001' AND filmat = '001'"
                     " AND codmat = '    2' AND codtam = 13"_s),
                  QStringList{c.reserva});
    }
    suite->Exec(u"UPDATE tt_cfg SET penaut = 'F'"_s);
}

// Goods a customer ordered wait again for a purchase once the item that covered them leaves the
// order: an item deleted (order 9340's item 2) and every item of a cancelled order (9341) give
// their linked lines back to waiting, with no order, item or link; a received ("R") or
// cancelled ("C") line keeps its link. The deleted item's number is not given to a new item
// while a line still names it.
TEST_F(GravaPedidoCompra, EncomendasDeItemExcluidoOuCanceladoVoltamAEsperar)
{
    suite->Exec(uR"SQL(
INSERT INTO tt_ped (codfil, numped, flgest, tipfor, filfor, codfor, filusu, codusu, codmoe, datped, qtdtot, vlrtot,
                    vlrfre, descon, outtax, vlrbon, vlrliq, filend, numend, freori)
SELECT '001', lpad(n::text, 8, ' '), 'A', 'F', '001', '   102', '001', '     2', 0, timestamp '2025-06-01 10:00', 2, 124,
       0, 0, 0, 0, 124, '001', 1, 'P'
  FROM generate_series(9340, 9341) n;
INSERT INTO tt_ipe (codfil, numped, numite, ordite, sequen, filmat, codmat, codcor, codtam, codbus, flgest,
                    qtdped, valcon, qtdite, vlruni, vlrdes, vlrite, vlrfre, ipiite, icmite, basicm, vlricm, outicm,
                    iseicm, filent, codmul, codmoe, qtdcan, qtdent, vlrven)
SELECT '001', lpad(n::text, 8, ' '), i, i, lpad((n * 10 + i)::text, 10, ' '), '001', '    2', 3, 10 + i,
       CASE i WHEN 1 THEN 'CAL200-AZ-P' ELSE 'CAL200-AZ-M' END, 'A', 1, 1, 1, 62, 0, 62, 0, 0, 12, 62, 7.44, 0, 0,
       '001', 0, 0, 0, 0, 0
  FROM generate_series(9340, 9341) n CROSS JOIN generate_series(1, 2) i;
-- on each order's item 2: a line waiting for its delivery, a received one and a cancelled one;
-- on 9341's item 1 a line waiting for its delivery too
INSERT INTO tt_ivexipe (codfil, filmat, codmat, codcor, codtam, qtdenc, flgest, filipe, numipe, iteipe)
SELECT '001', '001', '    2', 3, 10 + i, q, e, '001', lpad(n::text, 8, ' '), i
  FROM (VALUES (9340, 2, 91, 'E'), (9340, 2, 92, 'R'), (9340, 2, 93, 'C'),
               (9341, 2, 94, 'E'), (9341, 2, 95, 'R'), (9341, 2, 96, 'C'), (9341, 1, 97, 'E')) AS l(n, i, q, e);
)SQL"_s);
    const auto linhas = [this](int pedido) {
        return Le(u"SELECT qtdenc::int || '|' || flgest || '|' || COALESCE(filipe, '') || '|' || COALESCE(trim(numipe), '')"
                  " || '|' || COALESCE(iteipe::text, '') FROM tt_ivexipe WHERE qtdenc IN (%1) ORDER BY qtdenc"_s
                      .arg(pedido == 9340 ? u"91, 92, 93"_s : u"94, 95, 96, 97"_s));
    };
    struct Caso {
        int pedido;
        const char *acao;
        QStringList linhas;   // QTDENC|FLGEST|FILIPE|NUMIPE|ITEIPE
    };
    const Caso casos[] = {
        {9340, "item 2 deleted", {u"91|A|||"_s, u"92|R|001|9340|2"_s, u"93|C|001|9340|2"_s}},
        {9341, "order cancelled", {u"94|A|||"_s, u"95|R|001|9341|2"_s, u"96|C|001|9341|2"_s, u"97|A|||"_s}},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.acao);
        abre(c.pedido);
        if (c.pedido == 9340) {
            W<QTabWidget>("pcPedido")->setCurrentIndex(1);
            QApplication::processEvents();
            dm->Item->SetRecNo(2);
            QTest::mouseClick(W<QToolButton>("btExcluiItem"), Qt::LeftButton);
        } else {
            QTest::mouseClick(W<QPushButton>("btCancela"), Qt::LeftButton);
        }
        QApplication::processEvents();
        ok();
        ASSERT_FALSE(frm->EmEdicao) << (mensagens() + erroBanco).join(u" | "_s).toStdString();
        EXPECT_EQ(linhas(c.pedido), c.linhas);
    }

    // a new item of 9340 does not take number 2, which the received and cancelled lines name
    TdmAchaGra dmGra(suite->Geral());
    TfrmAchaGra achaGra;
    TdmAchaRef dmRef(suite->Geral());
    TdmBuscaProdRef dmBusca(suite->Geral());
    TFrmBuscaProdRef busca;
    TfrmAchaRef achaRef;
    abre(9340);
    W<QTabWidget>("pcPedido")->setCurrentIndex(1);
    QApplication::processEvents();
    QTest::mouseClick(W<QToolButton>("btIncluiItem"), Qt::LeftButton);
    QApplication::processEvents();
    auto *grade = W<DBGrid>("DBGridItens");
    ASSERT_TRUE(DigitaCelulaGrade(grade, grade->CurrentLine(), u"CODBUS"_s, u"CAL200-AZ-G"_s));
    ASSERT_TRUE(DigitaCelulaGrade(grade, grade->CurrentLine(), u"QTDPED"_s, u"1"_s));
    ok();
    ASSERT_FALSE(frm->EmEdicao) << (mensagens() + erroBanco).join(u" | "_s).toStdString();
    EXPECT_EQ(Le(u"SELECT numite, codbus FROM tt_ipe WHERE numped = '    9340' ORDER BY numite"_s),
              (QStringList{u"1|CAL200-AZ-P"_s, u"3|CAL200-AZ-G"_s}));
    EXPECT_EQ(linhas(9340), casos[0].linhas);
}

// A new order entered whole and saved with OK: the supplier typed (its standing increase
// becomes the order's discount line), an item typed by its code with a quantity, one
// instalment of the net value. Every table holds what the screen showed, row by row, and the
// stored figures add up to the cent.
TEST_F(GravaPedidoCompra, PedidoNovoGravadoLinhaALinha)
{
    // the lookups a typed code goes through
    TdmAchaGra dmGra(suite->Geral());
    TfrmAchaGra achaGra;
    TdmAchaRef dmRef(suite->Geral());
    TdmBuscaProdRef dmBusca(suite->Geral());
    TFrmBuscaProdRef busca;
    TfrmAchaRef achaRef;
    // the kind of the supplier's standing increase, which the order's line takes
    suite->Exec(u"UPDATE tt_rel SET tipdes = 1 WHERE filpar = '001' AND codpar = '   102' AND tippar = 'F'"_s);
    frm.reset();
    dm = std::make_unique<TdmPedCompra>(suite->Geral());
    frm = std::make_unique<TfrmPedCompra>(nullptr, dm.get());
    frm->setAttribute(Qt::WA_DeleteOnClose, false);
    frm->resize(1100, 640);
    frm->show();
    QApplication::setActiveWindow(frm.get());
    QApplication::processEvents();
    auto *novo = W<QPushButton>("btNovo");
    QTest::mouseClick(novo, Qt::LeftButton);
    QApplication::processEvents();
    ASSERT_TRUE(frm->EmEdicao);
    const QString numero = dm->Pedido->FieldByName(u"NUMPED"_s).AsString();
    // the supplier typed and left
    auto *filial = W<DBComboBox>("DBComboFILFOR");
    const int indice = filial->findData(u"001"_s);
    filial->setCurrentIndex(indice);
    Q_EMIT filial->activated(indice);
    QApplication::setActiveWindow(frm.get());
    auto *codigo = W<QLineEdit>("DBCODFOR");
    codigo->setFocus();
    codigo->selectAll();
    QTest::keyClicks(codigo, u"102"_s);
    QTest::keyClick(codigo, Qt::Key_Return);
    QApplication::processEvents();
    ASSERT_EQ(dm->Pedido->FieldByName(u"CODFOR"_s).AsString(), u"   102"_s);
    // an item by its code, then its quantity
    W<QTabWidget>("pcPedido")->setCurrentIndex(1);
    QApplication::processEvents();
    auto *grade = W<DBGrid>("DBGridItens");
    QTest::mouseClick(W<QToolButton>("btIncluiItem"), Qt::LeftButton);
    QApplication::processEvents();
    // the new row's line, the code typed into its search cell
    ASSERT_TRUE(dm->Item->Editing());
    ASSERT_EQ(grade->currentIndex().row(), grade->CurrentLine());
    ASSERT_TRUE(DigitaCelulaGrade(grade, grade->CurrentLine(), u"CODBUS"_s, u"CAL200-AZ-P"_s));
    ASSERT_EQ(dm->Item->RecordCount(), 1) << mensagens().join(u" | "_s).toStdString();
    ASSERT_TRUE(DigitaCelulaGrade(grade, 0, u"QTDPED"_s, u"3"_s));
    // one instalment of the net value
    W<QTabWidget>("pcPedido")->setCurrentIndex(0);
    QApplication::processEvents();
    QTest::mouseClick(W<QToolButton>("btIncluiCondicao"), Qt::LeftButton);
    QApplication::processEvents();
    const QString liquido = QString::number(dm->Pedido->FieldByName(u"VLRLIQ"_s).AsFloat(), 'f', 2);
    auto *condicoes = W<DBGrid>("DBGridCondicoes");
    ASSERT_TRUE(DigitaCelulaGrade(condicoes, condicoes->CurrentLine(), u"VLRPAR"_s, liquido));
    respostas.Clear();
    ok();
    ASSERT_FALSE(frm->EmEdicao) << (mensagens() + erroBanco).join(u" | "_s).toStdString();

    const QString chave = u"codfil = '001' AND numped = '%1'"_s.arg(numero);
    const Query &p = *dm->Pedido;
    const auto dinheiro = [](double v) { return QString::number(v, 'f', 2); };
    const Query &i = *dm->Item;
    // the header as the screen showed it, its figures from its rows
    EXPECT_EQ(Le(u"SELECT flgest, filfor, codfor, qtdtot, vlrtot, descon, vlrliq FROM tt_ped WHERE "_s + chave),
              QStringList{u"A|001|   102|3.00|%1|%2|%3"_s.arg(dinheiro(p.FieldByName(u"VLRTOT"_s).AsFloat()),
                                                            dinheiro(p.FieldByName(u"DESCON"_s).AsFloat()), liquido)});
    EXPECT_EQ(Le(u"SELECT numite, filmat, codmat, codcor, codtam, codbus, qtdped, vlrite, flgest FROM tt_ipe WHERE "_s + chave),
              QStringList{u"1|001|    2|3|11|CAL200-AZ-P|3.00|%1|A"_s.arg(dinheiro(i.FieldByName(u"VLRITE"_s).AsFloat()))});
    EXPECT_EQ(Le(u"SELECT numdes, tipdes, descon FROM tt_pedxddes WHERE "_s + chave), QStringList{u"1|1|-3.0000"_s});
    EXPECT_EQ(Le(u"SELECT numpar, vlrpar FROM tt_cpe WHERE "_s + chave), QStringList{u" 1|"_s + liquido});
    EXPECT_EQ(Le(u"SELECT p.vlrtot = (SELECT sum(vlrite * (1 + COALESCE(ipiite, 0) / 100)) FROM tt_ipe i WHERE i."_s + chave
                 + u"), p.vlrliq = p.vlrtot + COALESCE(p.outtax, 0) + COALESCE(p.vlrfre, 0) - COALESCE(p.vlrbon, 0)"
                   " + COALESCE(p.descon, 0), p.vlrliq = (SELECT sum(vlrpar) FROM tt_cpe c WHERE c."_s + chave
                 + u") FROM tt_ped p WHERE p."_s + chave),
              QStringList{u"True|True|True"_s});
    suite->Exec(u"UPDATE tt_rel SET tipdes = NULL WHERE filpar = '001' AND codpar = '   102' AND tippar = 'F'"_s);
}

// A save asks the server as often for an order of six changed items as for one of two: the
// items, the supplier's tax percentages of their grade items (two items of one grade item
// write it once, with the later item's) and the reservations each go in one request.
TEST_F(GravaPedidoCompra, GravacaoPedeOMesmoAoServidorQualquerQueSejaONumeroDeItens)
{
    suite->Exec(uR"SQL(
INSERT INTO tt_ped (codfil, numped, flgest, tipfor, filfor, codfor, filusu, codusu, codmoe, datped, qtdtot, vlrtot,
                    vlrfre, descon, outtax, vlrbon, vlrliq, filend, numend, freori)
SELECT '001', lpad(n::text, 8, ' '), 'A', 'F', '001', '   102', '001', '     2', 0, timestamp '2025-06-01 10:00', 0, 0,
       0, 0, 0, 0, 0, '001', 1, 'P'
  FROM generate_series(9350, 9352) n;
INSERT INTO tt_ipe (codfil, numped, numite, ordite, sequen, filmat, codmat, codcor, codtam, codbus, flgest,
                    qtdped, valcon, qtdite, vlruni, vlrdes, vlrite, vlrfre, ipiite, icmite, basicm, vlricm, outicm,
                    iseicm, filent, codmul, codmoe, qtdcan, qtdent, vlrven)
SELECT '001', lpad(n::text, 8, ' '), i, i, lpad((n * 10 + i)::text, 10, ' '), '001', '    2', 3, 11 + (i - 1) % 3,
       (ARRAY['CAL200-AZ-P', 'CAL200-AZ-M', 'CAL200-AZ-G'])[1 + (i - 1) % 3], 'A', 1, 1, 1, 62, 0, 62, 0, 0, 12, 62,
       7.44, 0, 0, '001', 0, 0, 0, 0, 0
  FROM generate_series(9350, 9352) n CROSS JOIN generate_series(1, 6) i
 WHERE i <= CASE n WHEN 9352 THEN 6 ELSE 2 END;
)SQL"_s);
    const QString pxf = u"SELECT codtam, peripi FROM tt_pxf WHERE filfor = '001' AND codfor = '   102' AND filmat = '001'"
                        " AND codmat = '    2' AND codcor = 3 AND codtam IN (11, 12, 13) ORDER BY codtam"_s;
    // each item's quantity and IPI typed (the IPI of item i is i), then OK
    const auto grava = [&](int pedido, int itens) {
        abre(pedido);
        for (int i = 1; i <= itens; ++i) {
            celula(i, u"QTDPED"_s, u"2"_s);
            celula(i, u"IPIITE"_s, QString::number(i));
        }
        const quint64 antes = suite->Geral().RoundTrips() + suite->Db().RoundTrips();
        ok();
        const quint64 idas = suite->Geral().RoundTrips() + suite->Db().RoundTrips() - antes;
        EXPECT_EQ(mensagens() + erroBanco, QStringList());
        EXPECT_FALSE(frm->EmEdicao);
        return idas;
    };
    grava(9350, 2);   // the save's statements prepared
    const quint64 duas = grava(9351, 2);
    const quint64 seis = grava(9352, 6);
    EXPECT_EQ(seis, duas);
    EXPECT_EQ(Le(u"SELECT count(*), sum(qtdped) FROM tt_ipe WHERE numped = '    9352'"_s), QStringList{u"6|12.00"_s});
    EXPECT_EQ(Le(pxf), (QStringList{u"11|4.0000"_s, u"12|5.0000"_s, u"13|6.0000"_s}));
}
