// The purchase order's freight worked as a buyer works it, on the demo store's jeans supplier:
// "Calcular Frete" and its two policies, each charging type on the order with the header's
// freight the sum of the items' shares, the messages that stop a calculation, orders that are
// not open, an item's value change recalculating on its own, and the order's totals.
#include "fixture_tela_pedidos.h"
#include "sessao_compras.h"
#include "tela_pedido.h"

#include "foundation/ljufnger_dialeto.h"
#include "foundation/ljufnger_formularios.h"
#include "foundation/ljufnger_geral.h"
#include "lookups/ljflcpar.h"
#include "platform/answerer.h"
#include "platform/data/connection.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/sysutils.h"
#include "platform/widgets/dbgrid.h"
#include "pricing/ljfatuifc.h"
#include "purchasing/ljdcdped.h"
#include "purchasing/ljfcdped.h"
#include "shell/ambiente_shell.h"
#include "shell/ljfckaut.h"
#include "shell/ljfprinc.h"
#include "shell/ljfprinc_sessao.h"
#include "support/answerer_script.h"
#include "support/arquivos.h"
#include "support/celula_grade.h"
#include "support/linhas_sql.h"
#include "support/screenshot.h"
#include "support/testdb.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialog>
#include <QEvent>
#include <QLineEdit>
#include <QLockFile>
#include <QMenu>
#include <QModelIndex>
#include <QObject>
#include <QPoint>
#include <QString>
#include <QStringList>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <QWidget>
#include <cmath>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

DatabaseSuite *suite = nullptr;
std::unique_ptr<QLockFile> papeis;

// Policies of every charging type, weight bands of which two overlap and the last has no upper
// end, and the jeans supplier's orders: 9501 with two open items (freight 3 and 4 kept from an
// earlier calculation) and a cancelled one still holding freight, its value and freight totals
// stale; 9502 with three equal items, the last delivered to branch 002; 9503 whose cancelled kit has no weight; 9504 with eleven
// items without a price; 9505 a cancelled order whose totals are stale.
const char *const kFixtureFrete = R"SQL(
INSERT INTO td_fre (codtab, desfre, freati, dfre_tipcob, dfre_valpes, dfre_valent, dfre_valqtd, dfre_fremin) VALUES
  (9101, 'TESTE PESO', 'T', 'P', 2.5, NULL, NULL, NULL),
  (9102, 'TESTE ENTREGA', 'T', 'E', NULL, 30, NULL, NULL),
  (9103, 'TESTE QUANTIDADE', 'T', 'Q', NULL, NULL, 1, 10),
  (9104, 'TESTE REGIAO', 'T', 'R', NULL, NULL, NULL, NULL),
  (9105, 'TESTE LETRA', 'T', 'X', NULL, NULL, NULL, NULL),
  (9106, 'TESTE SEM VALOR', 'T', 'P', NULL, NULL, NULL, NULL);
INSERT INTO td_pes (codtab, despes, pesini, pesfim) VALUES
  (9101, 'ATE 10', 0, 10), (9102, 'DE 3 A 20', 3, 20), (9103, 'ACIMA DE 20', 20.001, NULL);
INSERT INTO tt_frp (codfre, codreg, codpes, vlrfre) VALUES
  (9104, 1, 9102, 60), (9104, 1, 9101, 35), (9104, 1, 9103, 150);

INSERT INTO tt_ped (codfil, numped, flgest, tipfor, filfor, codfor, filusu, codusu, codmoe, datped, qtdtot, vlrtot,
                    vlrfre, descon, outtax, vlrbon, vlrliq, filend, numend, freori) VALUES
  ('001', '    9501', 'A', 'F', '001', '   102', '001', '     2', 0, timestamp '2025-05-01 10:00', 5, 0, 16, 0, 0, 0, 0, '001', 1, 'P'),
  ('001', '    9502', 'A', 'F', '001', '   102', '001', '     2', 0, timestamp '2025-05-02 10:00', 3, 186, 0, 0, 0, 0, 186, '001', 1, 'P'),
  ('001', '    9503', 'A', 'F', '001', '   102', '001', '     2', 0, timestamp '2025-05-03 10:00', 1, 62, 5, 0, 0, 0, 67, '001', 1, 'P'),
  ('001', '    9504', 'A', 'F', '001', '   102', '001', '     2', 0, timestamp '2025-05-04 10:00', 11, 0, 0, 0, 0, 0, 0, '001', 1, 'P'),
  ('001', '    9505', 'C', 'F', '001', '   102', '001', '     2', 0, timestamp '2025-05-05 10:00', 0, 0, 0, 0, 0, 0, 0, '001', 1, 'P');
INSERT INTO tt_ipe (codfil, numped, numite, ordite, sequen, filmat, codmat, codcor, codtam, codbus, flgest,
                    qtdped, valcon, qtdite, vlruni, vlrdes, vlrite, vlrfre, ipiite, icmite, basicm, vlricm, outicm,
                    iseicm, filent, codmul, codmoe, qtdcan, qtdent, vlrven) VALUES
  ('001', '    9501', 1, 1, '    950101', '001', '    2', 3, 11, 'CAL200-AZ-P', 'A', 2, 1, 2, 62, 0, 124, 3, 5, 12, 124, 14.88, 0, 0, '001', 0, 0, 0, 0, 0),
  ('001', '    9501', 2, 2, '    950102', '001', '    2', 3, 12, 'CAL200-AZ-M', 'A', 3, 1, 3, 62, 0, 186, 4, 0, 12, 186, 22.32, 0, 0, '001', 0, 0, 0, 0, 0),
  ('001', '    9501', 3, 3, '    950103', '001', '    2', 3, 13, 'CAL200-AZ-G', 'C', 1, 1, 1, 62, 0, 62, 9, 0, 12, 62, 7.44, 0, 0, '001', 0, 0, 1, 0, 0),
  ('001', '    9502', 1, 1, '    950201', '001', '    2', 3, 11, 'CAL200-AZ-P', 'A', 1, 1, 1, 62, 0, 62, 0, 0, 12, 62, 7.44, 0, 0, '001', 0, 0, 0, 0, 0),
  ('001', '    9502', 2, 2, '    950202', '001', '    2', 3, 12, 'CAL200-AZ-M', 'A', 1, 1, 1, 62, 0, 62, 0, 0, 12, 62, 7.44, 0, 0, '001', 0, 0, 0, 0, 0),
  ('001', '    9502', 3, 3, '    950203', '001', '    2', 3, 13, 'CAL200-AZ-G', 'A', 1, 1, 1, 62, 0, 62, 0, 0, 12, 62, 7.44, 0, 0, '002', 0, 0, 0, 0, 0),
  ('001', '    9503', 1, 1, '    950301', '001', '    2', 3, 11, 'CAL200-AZ-P', 'A', 1, 1, 1, 62, 0, 62, 5, 0, 12, 62, 7.44, 0, 0, '001', 0, 0, 0, 0, 0),
  ('001', '    9503', 2, 2, '    950302', '001', '    4', 100, 100, 'KIT400', 'C', 1, 1, 1, 40, 0, 40, 0, 0, 12, 40, 4.80, 0, 0, '001', 0, 0, 1, 0, 0),
  ('001', '    9505', 1, 1, '    950501', '001', '    2', 3, 11, 'CAL200-AZ-P', 'C', 2, 1, 2, 62, 0, 124, 1, 10, 12, 124, 14.88, 0, 0, '001', 0, 0, 2, 0, 0),
  ('001', '    9505', 2, 2, '    950502', '001', '    2', 3, 12, 'CAL200-AZ-M', 'C', 1, 1, 1, 62, 0, 62, 0, 0, 12, 62, 7.44, 0, 0, '001', 0, 0, 1, 0, 0);
-- 9504: eleven rows whose price was not typed yet
INSERT INTO tt_ipe (codfil, numped, numite, ordite, sequen, filmat, codmat, codcor, codtam, codbus, flgest,
                    qtdped, valcon, qtdite, vlruni, vlrdes, vlrite, vlrfre, ipiite, icmite, filent, codmul, codmoe,
                    qtdcan, qtdent)
SELECT '001', '    9504', n, n, lpad((950400 + n)::text, 10, ' '), '001', '    2', 3, 11, 'CAL200-AZ-P', 'A',
       1, 1, 1, 0, 0, 0, 0, 0, 12, '001', 0, 0, 0, 0
  FROM generate_series(1, 11) n;
)SQL";

qint64 Centavos(double x) { return std::llround(x * 100.0); }

} // namespace

class FretePedidoCompra : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        papeis = testdb::lockClusterRoles();
        suite = SuiteCompras(u"frete_pedido_compra"_s, {LeArquivoProjeto(u"db/demo/355_frete_pedidos.sql"_s),
                                                        QString::fromUtf8(kFixtureTelaPedidos),
                                                        QString::fromUtf8(kFixtureFrete)});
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
        SetModalRunner([](QDialog &d) {
            const int resposta = RespondeFilaIFC(d);
            return resposta >= 0 ? resposta : int(QDialog::Rejected);
        });
        // the demo's policies and the supplier's address in the centre, unless a test says otherwise
        politicas(u"1"_s, u"2"_s);
        regiao(u"1"_s);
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

    // The jeans supplier's standard and special-order policies ("NULL" for none).
    void politicas(const QString &padrao, const QString &encomenda)
    {
        suite->Exec(u"UPDATE tt_cli SET codfre = %1, codfre_enc = %2 WHERE filcli = '001' AND codcli = '   102'"_s
                        .arg(padrao, encomenda));
    }
    // The region of the supplier's first address ("NULL" for none).
    void regiao(const QString &codigo)
    {
        suite->Exec(u"UPDATE tt_end SET regiao = %1 WHERE filcli = '001' AND codcli = '   102' AND codfil = '001' AND numend = 1"_s
                        .arg(codigo));
    }

    // The screen with the order typed into the key bar and Enter pressed.
    void abre(int numero)
    {
        AbreTelaPedido(suite->Geral(), numero, dm, frm);
        ASSERT_TRUE(frm->EmEdicao);
        respostas.Clear();
    }
    template <typename T = QWidget> T *W(const char *nome) const { return FilhoTela<T>(*frm, nome); }
    QAction *item(const char *nome) const { return W<QMenu>("pm_PoliticaFrete")->findChild<QAction *>(QString::fromLatin1(nome)); }
    // A click on the button's face (its arrow opens the menu).
    void calcula()
    {
        auto *b = W<QToolButton>("btPoliticaFrete");
        QTest::mouseClick(b, Qt::LeftButton, Qt::NoModifier, QPoint(4, b->height() / 2));
        QApplication::processEvents();
    }
    // The policy chosen from the button's menu.
    void calculaPor(const char *nome)
    {
        item(nome)->trigger();
        QApplication::processEvents();
    }
    QString cab(const char *campo) const { return dm->Pedido->FieldByName(QString::fromLatin1(campo)).AsString(); }
    double cabNum(const char *campo) const { return dm->Pedido->FieldByName(QString::fromLatin1(campo)).AsFloat(); }
    // Each item's freight in grid order, and their sum.
    QStringList fretes(double *soma = nullptr) const
    {
        QStringList r;
        Query &q = *dm->Item;
        const int atual = q.RecNo();
        double total = 0;
        for (q.First(); !q.Eof(); q.Next()) {
            r << QString::number(q.FieldByName(u"VLRFRE"_s).AsFloat(), 'f', 2);
            total += q.FieldByName(u"VLRFRE"_s).AsFloat();
        }
        if (atual > 0)
            q.SetRecNo(atual);
        if (soma)
            *soma = total;
        return r;
    }
    // The header's freight is the sum of the items' shares, to the cent.
    void freteFecha() const
    {
        double soma = 0;
        fretes(&soma);
        EXPECT_EQ(Centavos(cabNum("VLRFRE")), Centavos(soma)) << cab("VLRFRE").toStdString();
    }
    QStringList mensagens()
    {
        QStringList t;
        for (const MessageRequest &m : respostas.Shown())
            t << m.caption + u": "_s + m.text;
        respostas.Clear();
        return t;
    }
    DBGrid *grade() const { return W<DBGrid>("DBGridItens"); }
    // Types into a cell of the item row (from 1) on the items tab.
    void celula(int recno, const QString &campo, const QString &texto)
    {
        W<QTabWidget>("pcPedido")->setCurrentIndex(1);
        QApplication::processEvents();
        dm->Item->SetRecNo(recno);
        ASSERT_TRUE(DigitaCelulaGrade(grade(), recno - 1, campo, texto)) << campo.toStdString();
    }
    // The focus leaves the item grid for the order's observation.
    void saiDaGrade()
    {
        W<QTabWidget>("pcPedido")->setCurrentIndex(1);
        QApplication::processEvents();
        grade()->setFocus();
        QApplication::processEvents();
        W<QTabWidget>("pcPedido")->setCurrentIndex(0);
        W<QWidget>("DBPEDFOR")->setFocus();
        QApplication::processEvents();
    }

    std::unique_ptr<TfrmAchaPar> achaPar;
    std::unique_ptr<TfrmAutoriza> autoriza;
    std::unique_ptr<TdmPedCompra> dm;
    std::unique_ptr<TfrmPedCompra> frm;
    ScriptedAnswerer respostas;
};

// The button and its two menu items by the supplier's policies: each calculates by the policy
// it names, the button by the standard one; a supplier with only the special-order policy gets
// nothing from the button (its freight zeroed) and the freight from the special-order item.
TEST_F(FretePedidoCompra, ButtonAndMenuByTheSupplierPolicies)
{
    struct Passo {
        const char *acao;   // "botao" or a menu item
        QString freori, vlrfre;
        QStringList itens;
    };
    struct Caso {
        const char *nome;
        QString padrao, encomenda;
        bool botao, itemPadrao, itemEncomenda;
        std::vector<Passo> passos;
    };
    const std::vector<Caso> casos = {
        {"both policies: region as standard, per delivery for special orders", u"9104"_s, u"9102"_s, true, true, true,
         {{"botao", u"P"_s, u"35.00"_s, {u"14.00"_s, u"21.00"_s, u"0.00"_s}},
          {"piPelaPoliticaDeFreteParaEncomenda", u"E"_s, u"30.00"_s, {u"12.00"_s, u"18.00"_s, u"0.00"_s}},
          {"piPelaPoliticaDeFretePadrao", u"P"_s, u"35.00"_s, {u"14.00"_s, u"21.00"_s, u"0.00"_s}}}},
        {"only the special-order policy, by weight", u"NULL"_s, u"9101"_s, true, false, true,
         {{"botao", u"P"_s, u"0.00"_s, {u"0.00"_s, u"0.00"_s, u"0.00"_s}},
          {"piPelaPoliticaDeFretePadrao", u"P"_s, u"0.00"_s, {u"0.00"_s, u"0.00"_s, u"0.00"_s}},
          {"piPelaPoliticaDeFreteParaEncomenda", u"E"_s, u"8.13"_s, {u"3.25"_s, u"4.88"_s, u"0.00"_s}}}},
        {"no policy", u"NULL"_s, u"NULL"_s, false, false, false, {}},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        politicas(c.padrao, c.encomenda);
        abre(9501);
        EXPECT_EQ(W<QToolButton>("btPoliticaFrete")->isEnabled(), c.botao);
        EXPECT_EQ(item("piPelaPoliticaDeFretePadrao")->isEnabled(), c.itemPadrao);
        EXPECT_EQ(item("piPelaPoliticaDeFreteParaEncomenda")->isEnabled(), c.itemEncomenda);
        for (const Passo &p : c.passos) {
            SCOPED_TRACE(p.acao);
            if (QString::fromLatin1(p.acao) == u"botao"_s)
                calcula();
            else
                calculaPor(p.acao);
            EXPECT_EQ(mensagens(), QStringList());
            EXPECT_EQ(cab("FREORI"), p.freori);
            EXPECT_EQ(QString::number(cabNum("VLRFRE"), 'f', 2), p.vlrfre);
            EXPECT_EQ(fretes(), p.itens);
            freteFecha();
            // written by the calculation, never typed
            EXPECT_TRUE(dm->Item->FieldByName(u"VLRFRE"_s).ReadOnly());
        }
    }
}

// Each charging type on an open order: the header's freight, each item's share (the cancelled
// one at 0), their sum equal to the header's; the order's totals follow.
TEST_F(FretePedidoCompra, EveryChargingTypeOnTheOrder)
{
    struct Caso {
        const char *nome;
        QString politica;
        int pedido;
        QString vlrfre;
        QStringList itens;
    };
    const Caso casos[] = {
        // 2.5 a kg over 3.25 kg: 8.125, shares 3.25 and 4.875
        {"by weight", u"9101"_s, 9501, u"8.13"_s, {u"3.25"_s, u"4.88"_s, u"0.00"_s}},
        // charged once, split by weight
        {"per delivery", u"9102"_s, 9501, u"30.00"_s, {u"12.00"_s, u"18.00"_s, u"0.00"_s}},
        // 3 units at 1 raised to the minimum of 10: 3.33 each and the cent left on the first
        {"by quantity with the remainder", u"9103"_s, 9502, u"10.00"_s, {u"3.34"_s, u"3.33"_s, u"3.33"_s}},
        // 3.25 kg lies in the bands up to 10 (35) and from 3 to 20 (60): the first one
        {"by region, two bands holding the weight", u"9104"_s, 9501, u"35.00"_s, {u"14.00"_s, u"21.00"_s, u"0.00"_s}},
        // the demo's standard policy on its open order: 9.1 kg in the band up to 10 kg
        {"the demo's order 15 by its region band", u"1"_s, 15, u"35.00"_s, {u"20.00"_s, u"15.00"_s}},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        politicas(c.politica, u"NULL"_s);
        abre(c.pedido);
        calcula();
        EXPECT_EQ(mensagens(), QStringList());
        EXPECT_EQ(QString::number(cabNum("VLRFRE"), 'f', 2), c.vlrfre);
        EXPECT_EQ(fretes(), c.itens);
        freteFecha();
        // the net value carries the new freight
        EXPECT_EQ(Centavos(cabNum("VLRLIQ")),
                  Centavos(cabNum("VLRTOT") + cabNum("OUTTAX") + cabNum("VLRFRE") - cabNum("VLRBON") + cabNum("DESCON")));
        if (c.pedido == 15) {
            W<QTabWidget>("pcPedido")->setCurrentIndex(0);
            SalvaTela(frm.get(), u"pedido_frete"_s);
            W<QTabWidget>("pcPedido")->setCurrentIndex(1);
            grade()->scrollTo(grade()->model()->index(0, grade()->ColumnIndex(u"VLRFRE"_s)));
            SalvaTela(frm.get(), u"pedido_frete_itens"_s);
        }
    }
}

// What stops a calculation, each told once in its own words: items without weight (a
// cancelled one too), no region, no band for the region, and the calculator's checks in the
// "Validação" box. The freight was zeroed first and nothing else was written.
TEST_F(FretePedidoCompra, MessagesThatStopTheCalculation)
{
    QString semPreco = u"Validação: Erro: "_s;
    for (int item = 1; item <= 10; ++item)
        semPreco += u"\r\nItem: %1 É obrigatório informar o Valor do Item."_s.arg(item);
    semPreco += u"\r\nMais (1) mensagens..."_s;
    struct Caso {
        const char *nome;
        QString politica, regiao;
        int pedido;
        QString mensagem;
    };
    const Caso casos[] = {
        {"a cancelled kit without weight", u"9101"_s, u"1"_s, 9503,
         u"Aviso: Política de frete usada necessita de peso. \r\nEstes produtos estão com peso zerado ou não informado.\r\n"
         "Ref: KIT400 - KIT CAMISETA E BONÉ - CAMISETA PRETA M + BONÉ\r\n"
         "Favor cadastrar o peso no Vuvozizize em \"Principal >> Produto >> Cadastro >>> Grade >>> Itens\""_s},
        {"an address without region", u"9104"_s, u"NULL"_s, 9501,
         u"Aviso: Política de frete de \"Valor por Região\", e o fornecedor não tem uma região cadastrada.\r\n"
         "Favor preencher a Região no Lojara Commerce Vuvozizize, em \"Principal >> Parceiro >> Cadastro >>> Endereços\"."_s},
        {"a region without bands", u"9104"_s, u"2"_s, 9501,
         u"Aviso: Política de frete de \"Valor por Região\", mas não foram encontradas faixas de frete para a região do fornecedor.\r\n"
         "Favor cadastrar no Lojara Commercer Vuvozizize em \"Principal >> Tabelas >> Fretes por Região e Peso\"."_s},
        {"an unknown charging letter", u"9105"_s, u"1"_s, 9501,
         u"Validação: \r\nAviso: \r\nA política de frete 9105 não tem um tipo de cobrança válido (V, E, P, Q ou R)."_s},
        {"by weight without the value per kg", u"9106"_s, u"1"_s, 9501,
         u"Validação: \r\nAviso: \r\nÉ obrigatório informar a coluna DFRE_VALPES para politica de frete \"Valor por Peso\"."_s},
        // one message per item: ten of them under their heading, then how many more
        {"eleven items without a price", u"9102"_s, u"1"_s, 9504, semPreco},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        politicas(c.politica, u"NULL"_s);
        regiao(c.regiao);
        abre(c.pedido);
        calcula();
        EXPECT_EQ(mensagens(), QStringList{c.mensagem});
        EXPECT_EQ(cabNum("VLRFRE"), 0);
        double soma = 0;
        fretes(&soma);
        EXPECT_EQ(soma, 0);
    }
    regiao(u"1"_s);
}

// An order that is not open keeps its freight whatever the buyer clicks; its totals are those
// of its items, all of them for a cancelled order.
TEST_F(FretePedidoCompra, OrderNotOpenIsNeverRecalculated)
{
    struct Caso {
        const char *nome;
        int pedido;
        QString vlrfre, qtdtot, vlrtot;
    };
    const Caso casos[] = {
        {"authorised order 16", 16, u"0.00"_s, u"10.00"_s, u"620.00"_s},
        {"cancelled order 17", 17, u"0.00"_s, u"6.00"_s, u"372.00"_s},
        // both items cancelled, both counted: 2 x 62 with 10 % IPI and 1 x 62
        {"cancelled order 9505 with a freight kept", 9505, u"1.00"_s, u"3.00"_s, u"198.40"_s},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        abre(c.pedido);
        calcula();
        calculaPor("piPelaPoliticaDeFretePadrao");
        calculaPor("piPelaPoliticaDeFreteParaEncomenda");
        EXPECT_EQ(mensagens(), QStringList());
        EXPECT_EQ(QString::number(cabNum("VLRFRE"), 'f', 2), c.vlrfre);
        EXPECT_EQ(QString::number(cabNum("QTDTOT"), 'f', 2), c.qtdtot);
        EXPECT_EQ(QString::number(cabNum("VLRTOT"), 'f', 2), c.vlrtot);
    }
}

// A quantity typed into an item recalculates the freight without a word, the heavier order
// falling in the band without an upper end, and the net value with it; under a policy that cannot be calculated only the
// changed item loses its freight.
TEST_F(FretePedidoCompra, ItemChangeRecalculatesSilently)
{
    politicas(u"9104"_s, u"NULL"_s);
    abre(9502);
    celula(1, u"QTDPED"_s, u"40"_s);
    EXPECT_EQ(mensagens(), QStringList());
    // 42 units of 0.65 kg: 27.3 kg, beyond 20 kg
    EXPECT_EQ(QString::number(cabNum("VLRFRE"), 'f', 2), u"150.00"_s);
    EXPECT_EQ(fretes(), (QStringList{u"142.86"_s, u"3.57"_s, u"3.57"_s}));
    // the net value shown (and checked against the instalments at the save) holds that freight
    EXPECT_EQ(Centavos(cabNum("VLRLIQ")),
              Centavos(cabNum("VLRTOT") + cabNum("OUTTAX") + cabNum("VLRFRE") - cabNum("VLRBON") + cabNum("DESCON")));
    freteFecha();

    politicas(u"9106"_s, u"NULL"_s);
    abre(9501);
    celula(2, u"QTDPED"_s, u"4"_s);
    EXPECT_EQ(mensagens(), QStringList());
    EXPECT_EQ(fretes(), (QStringList{u"3.00"_s, u"0.00"_s, u"9.00"_s}));
}

// The order's totals when the focus leaves the items: the items not cancelled, values with
// IPI, their freight, and the net value; with the header not in edit nothing is written and
// nothing is said, and a typed value no longer reaches the freight.
TEST_F(FretePedidoCompra, TotalsFromTheItems)
{
    abre(9501);
    saiDaGrade();
    EXPECT_EQ(mensagens(), QStringList());
    // 2 x 62 with 5 % IPI and 3 x 62; freight 3 + 4 of the open items
    EXPECT_EQ(QString::number(cabNum("QTDTOT"), 'f', 2), u"5.00"_s);
    EXPECT_EQ(QString::number(cabNum("VLRTOT"), 'f', 2), u"316.20"_s);
    EXPECT_EQ(QString::number(cabNum("VLRFRE"), 'f', 2), u"7.00"_s);
    EXPECT_EQ(QString::number(cabNum("VLRLIQ"), 'f', 2), u"323.20"_s);

    politicas(u"9104"_s, u"NULL"_s);
    abre(9501);
    dm->Pedido->Post();
    saiDaGrade();
    celula(1, u"QTDPED"_s, u"20"_s);
    EXPECT_EQ(mensagens(), QStringList());
    EXPECT_EQ(cabNum("VLRTOT"), 0);
    EXPECT_EQ(QString::number(cabNum("VLRFRE"), 'f', 2), u"16.00"_s);
    EXPECT_EQ(fretes(), (QStringList{u"3.00"_s, u"4.00"_s, u"9.00"_s}));
}

// With the items filtered by delivery branch the freight and the totals are still the whole
// order's: the hidden item gets its share and counts; the filter and the current item stay.
TEST_F(FretePedidoCompra, ItemsHiddenByTheBranchFilterStillCount)
{
    politicas(u"9103"_s, u"NULL"_s);
    abre(9502);
    W<QTabWidget>("pcPedido")->setCurrentIndex(1);
    auto *combo = W<QComboBox>("cbFiltroFilial");
    W<QCheckBox>("ckFiltroFilial")->setChecked(true);
    combo->setCurrentIndex(combo->findData(u"001"_s));
    Q_EMIT combo->activated(combo->currentIndex());
    ASSERT_EQ(dm->Item->RecordCount(), 2);
    dm->Item->SetRecNo(2);
    W<QTabWidget>("pcPedido")->setCurrentIndex(0);
    calcula();
    EXPECT_EQ(mensagens(), QStringList());
    EXPECT_EQ(dm->Item->RecordCount(), 2);
    EXPECT_EQ(dm->Item->FieldByName(u"NUMITE"_s).AsInteger(), 2);
    EXPECT_EQ(QString::number(cabNum("VLRFRE"), 'f', 2), u"10.00"_s);
    EXPECT_EQ(QString::number(cabNum("QTDTOT"), 'f', 2), u"3.00"_s);
    EXPECT_EQ(QString::number(cabNum("VLRTOT"), 'f', 2), u"186.00"_s);
    W<QCheckBox>("ckFiltroFilial")->setChecked(false);
    EXPECT_EQ(fretes(), (QStringList{u"3.34"_s, u"3.33"_s, u"3.33"_s}));
    freteFecha();
}
