// The purchase suggestion confirmed into an open purchase order, worked as a buyer works it on
// the demo store's jeans supplier: "&Sugestão" (Alt+S) on the order, a search in the dialog,
// quantities and prices typed into its grid, OK; the order's items, the grade items' last
// prices (read by a second station), and the items the order already held.
#include "demo_compras.h"
#include "fixture_itens_pedido.h"
#include "fixture_tela_pedidos.h"

#include "foundation/ljufnger_codigos.h"
#include "foundation/ljufnger_dialeto.h"
#include "foundation/ljufnger_geral.h"
#include "foundation/ljufnger_ini.h"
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
#include "platform/widgets/dbgrid.h"
#include "pricing/ljfatuifc.h"
#include "purchasing/ljdcdped.h"
#include "purchasing/ljdsgcom.h"
#include "purchasing/ljfcdped.h"
#include "purchasing/ljfsgcom.h"
#include "purchasing/ljusugcom_impressao.h"
#include "purchasing/ljusugcom_pedido.h"
#include "shell/ljfprinc_sessao.h"
#include "support/answerer_script.h"
#include "support/arquivos.h"
#include "support/linhas_sql.h"
#include "support/screenshot.h"
#include "support/testdb.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDate>
#include <QDateEdit>
#include <QDialog>
#include <QEvent>
#include <QEventLoop>
#include <QLineEdit>
#include <QLockFile>
#include <QModelIndex>
#include <QObject>
#include <QPoint>
#include <QPushButton>
#include <QScopeGuard>
#include <QSpinBox>
#include <QString>
#include <QStringList>
#include <QTabWidget>
#include <QTest>
#include <QWidget>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

DatabaseSuite *suite = nullptr;
std::unique_ptr<QLockFile> papeis;

// The order screen's operations of other units, recorded; the suggestion is the real one.
class AcoesOrdem : public AcoesPedCompra {
public:
    bool SalvaPedido() override { return false; }
    void CarregaPoliticasFreteFornecedor() override {}
    void CalculaDescontoPedido() override { chamadas << u"CalculaDescontoPedido"_s; }
    void AtualizaTotaisPedido() override { chamadas << u"AtualizaTotaisPedido"_s; }
    bool CalculaFretePedido(bool, bool) override
    {
        chamadas << u"CalculaFretePedido"_s;
        return true;
    }
    QStringList chamadas;
};

// Order 9801 of the jeans supplier: two open items the buyer deletes before the suggestion.
// Order 9802: items entered by supplier reference, by barcode and by basic reference, then two
// grade items the branch does not buy, one after the other.
const char *const kFixtureSugestaoPedido = R"SQL(
INSERT INTO tt_ped (codfil, numped, flgest, tipfor, filfor, codfor, filusu, codusu, codmoe, datped, qtdtot, vlrtot,
                    vlrfre, descon, outtax, vlrbon, vlrliq, filend, numend) VALUES
  ('001', '    9801', 'A', 'F', '001', '   102', '001', '     2', 0, timestamp '2025-04-02 10:00', 2, 124, 0, 0, 0, 0, 124, '001', 1),
  ('001', '    9802', 'A', 'F', '001', '   102', '001', '     2', 0, timestamp '2025-04-03 10:00', 5, 300, 0, 0, 0, 0, 300, '001', 1);
INSERT INTO tt_ipe (codfil, numped, numite, ordite, sequen, filmat, codmat, codcor, codtam, codbus, flgest,
                    qtdped, valcon, qtdite, vlruni, vlrdes, vlrite, vlrfre, ipiite, icmite, basicm, vlricm, outicm,
                    iseicm, filent, codmul, codmoe, qtdcan, qtdent, vlrven)
SELECT '001', p.numped, p.numite, p.numite, lpad((980000 + p.n)::text, 10, ' '), g.filmat, g.codmat, g.codcor, g.codtam,
       p.codbus, 'A', 1, 1, 1, 62, 0, 62, 0, 0, 0, 62, 0, 0, 0, '001', 0, 0, 0, 0, 0
  FROM (VALUES (1, '    9801', 1, 'CAL200-AZ-P', 'CAL200-AZ-P'), (2, '    9801', 2, 'CAL200-AZ-M', 'CAL200-AZ-M'),
               (3, '    9802', 1, 'CAL200-AZ-P', 'F-CAL200AZP'), (4, '    9802', 2, 'COP''700', '#BARRAS#'),
               (5, '    9802', 3, 'TEN600-U', 'TEN600'), (6, '    9802', 4, 'BER800-BR-M', 'BER800-BR-M'),
               (7, '    9802', 5, 'BER800-PT-M', 'BER800-PT-M'))
       AS p(n, numped, numite, refpro, codbus)
  JOIN tt_gra g ON g.refpro = p.refpro;
UPDATE tt_ipe SET codbus = (SELECT min(codean) FROM tt_ean WHERE filmat = '001' AND codmat = '    7')
 WHERE numped = '    9802' AND codbus = '#BARRAS#';
INSERT INTO tt_sal (codfil, filmat, codmat, codcor, codtam, codmul, fazcmp)
SELECT '001', filmat, codmat, codcor, codtam, 0, 'F' FROM tt_gra WHERE refpro = 'BER800-PT-M'
ON CONFLICT (codfil, filmat, codmat, codcor, codtam, codmul) DO UPDATE SET fazcmp = excluded.fazcmp;
)SQL";

} // namespace

class SugestaoPedido : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        papeis = testdb::lockClusterRoles();
        suite = new DatabaseSuite(u"sugestao_pedido"_s);
        for (const char *arquivo : kDemoCompras)
            suite->Exec(LeArquivoProjeto(u"db/demo/"_s + QString::fromLatin1(arquivo)));
        suite->Exec(LeArquivoProjeto(u"db/demo/350_sugestao_compra.sql"_s));
        suite->Exec(QString::fromUtf8(kFixtureTelaPedidos));
        suite->Exec(QString::fromUtf8(kFixtureItensPedido));
        TfrmAtualizaIFC fila;
        fila.ProcessaFila();
        ASSERT_EQ(fila.Estado(), 'S');
        suite->Exec(QString::fromUtf8(kFixtureSimuladoItens));
        suite->Exec(QString::fromUtf8(kFixtureSugestaoPedido));
    }
    static void TearDownTestSuite()
    {
        delete suite;
        suite = nullptr;
        papeis.reset();
    }
    void SetUp() override
    {
        InicializaSessao();
        DefineTipoBanco(1);
        TipoBancoLogin = 1;
        FilialTrabalho = UsuarioFilial = u"001"_s;
        UsuarioCodigo = u"     2"_s;
        UsuarioApelido = u"GERENTE"_s;
        PermissoesSessao.fill(true, NumeroPermissoes);
        IniFile(ArquivoIni()).EraseSection(u"SUGESTAOCOMPRA"_s);
        IniFile(ArquivoIni()).EraseSection(u"SUGESTAOCOMPRA_GRIDPRODUTOS"_s);
        dmGra = std::make_unique<TdmAchaGra>(suite->Geral());
        achaGra = std::make_unique<TfrmAchaGra>();
        dmRef = std::make_unique<TdmAchaRef>(suite->Geral());
        dmBusca = std::make_unique<TdmBuscaProdRef>(suite->Geral());
        busca = std::make_unique<TFrmBuscaProdRef>();
        achaRef = std::make_unique<TfrmAchaRef>();
        achaPar = std::make_unique<TfrmAchaPar>();
        SetModalRunner([this](QDialog &d) {
            dialogos << d.objectName();
            if (&d == Frmsugcom) {
                d.setResult(QDialog::Rejected);
                d.show();
                QApplication::setActiveWindow(&d);
                QApplication::processEvents();
                if (noDialogo)
                    noDialogo();
                d.hide();
                return d.result();
            }
            return int(QDialog::Rejected);
        });
    }
    void TearDown() override
    {
        fecha();
        SetModalRunner(nullptr);
        achaPar.reset();
        achaRef.reset();
        busca.reset();
        dmBusca.reset();
        dmRef.reset();
        achaGra.reset();
        dmGra.reset();
        if (suite->Geral().InTransaction())
            suite->Geral().Rollback();
    }

public:
    // The screens closed: the dialog, the order screen and its data.
    void fecha()
    {
        delete Frmsugcom;
        Frmsugcom = nullptr;
        frm.reset();
        dm.reset();
    }
    // The order screen with the order loaded and its items tab shown.
    void abre(int numero = 9401)
    {
        dm = std::make_unique<TdmPedCompra>(suite->Geral());
        frm = std::make_unique<TfrmPedCompra>(nullptr, dm.get());
        frm->setAttribute(Qt::WA_DeleteOnClose, false);
        frm->SetAcoes(&acoes);
        frm->resize(1100, 640);
        frm->show();
        QApplication::setActiveWindow(frm.get());
        QApplication::processEvents();
        auto *e = W<QLineEdit>(frm.get(), "EditCodigo");
        e->setFocus();
        e->clear();
        QTest::keyClicks(e, QString::number(numero));
        QTest::keyClick(e, Qt::Key_Return);
        QApplication::processEvents();
        ASSERT_TRUE(frm->EmEdicao);
        W<QTabWidget>(frm.get(), "pcPedido")->setCurrentIndex(1);
        QApplication::processEvents();
        respostas.Clear();
    }
    template <typename T = QWidget> static T *W(QWidget *pai, const char *nome)
    {
        T *w = pai->findChild<T *>(QString::fromLatin1(nome));
        EXPECT_NE(w, nullptr) << nome;
        return w;
    }
    // Alt+S on the order screen; the dialog's part runs while it is shown.
    void sugestao(std::function<void()> noDialogo_)
    {
        noDialogo = std::move(noDialogo_);
        QApplication::setActiveWindow(frm.get());
        // the mnemonic presses the button and clicks it a moment later: the click is waited for
        auto *botao = W<QPushButton>(frm.get(), "btSugestao");
        QEventLoop clique;
        QObject::connect(botao, &QPushButton::clicked, &clique, &QEventLoop::quit);
        QWidget *foco = QApplication::focusWidget();
        QTest::keyClick(foco && frm->isAncestorOf(foco) ? foco : frm.get(), Qt::Key_S, Qt::AltModifier);
        ASSERT_TRUE(botao->isDown()) << "Alt+S did not reach the button";
        clique.exec();
        QApplication::processEvents();
        noDialogo = nullptr;
    }
    TFrmsugcom &dlg() const { return *Frmsugcom; }
    Query &resultado() const { return *Frmsugcom->Dados().qrDim_Pesquisa; }
    // The dialog's search for the order's supplier, a week ahead, any balance.
    void pesquisa()
    {
        filtros();
        QTest::keyClick(&dlg(), Qt::Key_F4);
        QApplication::processEvents();
        ASSERT_TRUE(resultado().Active());
    }
    void filtros()
    {
        auto *c = W<QComboBox>(&dlg(), "Cmbcomparativo");
        c->setCurrentIndex(0);
        Q_EMIT c->activated(0);
        auto *data = W<QDateEdit>(&dlg(), "DtEstoque");
        data->setDate(DataHoraServidor().date().addDays(7));
        for (const char *nome : {"luTPR1", "luTPR2"}) {
            auto *t = W<QComboBox>(&dlg(), nome);
            t->setCurrentIndex(0);
            Q_EMIT t->activated(0);
        }
    }
    // Types into the result's cell of the grade reference.
    void celula(const QString &refpro, const QString &campo, const QString &texto)
    {
        ASSERT_TRUE(resultado().Locate(u"REFPRO"_s, refpro)) << refpro.toStdString();
        auto *g = W<DBGrid>(&dlg(), "Gridprodutos");
        const QModelIndex i = g->model()->index(g->CurrentLine(), g->ColumnIndex(campo));
        ASSERT_TRUE(i.isValid()) << campo.toStdString();
        g->setFocus();
        g->setCurrentIndex(i);
        g->edit(i);
        auto *e = g->findChild<QLineEdit *>();
        ASSERT_NE(e, nullptr);
        e->selectAll();
        QTest::keyClick(e, Qt::Key_Backspace);
        QString t = texto;
        t.replace(u'.', FormatSettings().DecimalSeparator);
        QTest::keyClicks(e, t);
        QTest::keyClick(e, Qt::Key_Return);
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (resultado().Editing())
            resultado().Post();
    }
    // Every suggested quantity but the ones given set to 0.
    void zeraOutras(const QStringList &manter)
    {
        QStringList todas;
        for (resultado().First(); !resultado().Eof(); resultado().Next())
            todas << resultado().FieldByName(u"REFPRO"_s).AsString();
        for (const QString &r : todas)
            if (!manter.contains(r))
                celula(r, u"SUGCOM"_s, u"0"_s);
    }
    void ok(int novaPesquisa = mb::IDNO)
    {
        respostas.Queue(novaPesquisa);
        QTest::mouseClick(W<QPushButton>(&dlg(), "btOK"), Qt::LeftButton);
        QApplication::processEvents();
    }
    Query &itens() const { return *dm->Item; }
    QString txt(const char *campo) const { return itens().FieldByName(QString::fromLatin1(campo)).AsString(); }
    QStringList Le(const QString &sql) { return LinhasSql(suite->Geral(), sql); }
    // The items as the given columns, space-separated, in grid order.
    QStringList figuras(const QStringList &campos)
    {
        QStringList r;
        Query &q = itens();
        for (q.First(); !q.Eof(); q.Next()) {
            QStringList l;
            for (const QString &c : campos)
                l << q.FieldByName(c).AsString().trimmed();
            r << l.join(u' ');
        }
        return r;
    }
    QStringList mensagens()
    {
        const QStringList t = respostas.Texts();
        respostas.Clear();
        return t;
    }

    std::unique_ptr<TdmAchaGra> dmGra;
    std::unique_ptr<TfrmAchaGra> achaGra;
    std::unique_ptr<TdmAchaRef> dmRef;
    std::unique_ptr<TdmBuscaProdRef> dmBusca;
    std::unique_ptr<TFrmBuscaProdRef> busca;
    std::unique_ptr<TfrmAchaRef> achaRef;
    std::unique_ptr<TfrmAchaPar> achaPar;
    std::unique_ptr<TdmPedCompra> dm;
    std::unique_ptr<TfrmPedCompra> frm;
    AcoesOrdem acoes;
    ScriptedAnswerer respostas;
    QStringList dialogos;
    std::function<void()> noDialogo;
};

// ---------------------------------------------------------------- the rows into the order

// Suggested rows become items with the typed quantity and last price, the taxes typed below
// the grid or those of the registration ("Cadastrado"); a quantity of 0 adds nothing, a
// negative one is added as typed; an open item of the same reference is replaced (its item
// discounts gone), a delivered one stays beside the new item. New item numbers go on after
// the highest the order holds.
TEST_F(SugestaoPedido, SuggestedRowsBecomeItems)
{
    struct Caso {
        const char *nota;
        bool cadastrado;
        QString sugP, precoP, sugM, sugG;
        QStringList itens;   // NUMITE ORDITE REFPRO FLGEST QTDPED VLRITE ICMITE IPIITE BASICM VLRICM
    };
    const Caso casos[] = {
        {"typed taxes", false, u"3"_s, u"65.5"_s, u"4"_s, u"0"_s,
         {u"2 1 CAL200-AZ-M E 3.00 167.40 12.00 0.00 186.00 22.32"_s,
          u"3 2 CAL200-AZ-G A 2.00 124.00 12.00 0.00 132.00 15.84"_s,
          u"4 3 CAL200-AZ-M A 4 248.00 18.00 5.00 248.00 44.64"_s,
          u"5 4 CAL200-AZ-P A 3 196.50 18.00 5.00 196.50 35.37"_s}},
        {"registered taxes, a negative quantity", true, u"2"_s, u"65.5"_s, u"0"_s, u"-1"_s,
         // with no price of its own the revisit after the dialog gives each item the registered cost
         {u"2 1 CAL200-AZ-M E 3.00 167.40 12.00 0.00 186.00 22.32"_s,
          u"4 2 CAL200-AZ-G A -1 -62.00 0.00 0.00 0.00 0.00"_s,
          u"5 3 CAL200-AZ-P A 2 136.40 0.00 0.00 0.00 0.00"_s}},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nota);
        abre();
        ASSERT_EQ(dm->quDescon->RecordCount() > 0, true);
        sugestao([&] {
            pesquisa();
            celula(u"CAL200-AZ-P"_s, u"SUGCOM"_s, c.sugP);
            celula(u"CAL200-AZ-P"_s, u"PRECOM"_s, c.precoP);
            celula(u"CAL200-AZ-M"_s, u"SUGCOM"_s, c.sugM);
            celula(u"CAL200-AZ-G"_s, u"SUGCOM"_s, c.sugG);
            auto *cad = W<QCheckBox>(&dlg(), "chkCadastrado");
            if (cad->isChecked() != c.cadastrado)
                QTest::mouseClick(cad, Qt::LeftButton, {}, QPoint(4, cad->height() / 2));
            if (!c.cadastrado) {
                for (const auto &[nome, valor] : {std::pair{"spnICM", "18"}, std::pair{"spnIPI", "5"}}) {
                    auto *spin = W<QSpinBox>(&dlg(), nome);
                    spin->setFocus();
                    spin->selectAll();
                    QTest::keyClicks(spin, QString::fromLatin1(valor));
                }
            }
            ok();
        });
        EXPECT_EQ(mensagens(), QStringList{u"Itens sugeridos foram adicionados ao pedido.\r\nDeseja fazer nova pesquisa?"_s});
        EXPECT_EQ(figuras({u"NUMITE"_s, u"ORDITE"_s, u"REFPRO"_s, u"FLGEST"_s, u"QTDPED"_s, u"VLRITE"_s, u"ICMITE"_s,
                           u"IPIITE"_s, u"BASICM"_s, u"VLRICM"_s}),
                  c.itens);
        // the replaced open item's discounts went with it; the delivered one's stay
        QStringList descontos;
        for (dm->quDescon->First(); !dm->quDescon->Eof(); dm->quDescon->Next())
            descontos << dm->quDescon->FieldByName(u"SEQIPE"_s).AsString().trimmed();
        EXPECT_FALSE(descontos.contains(u"940101"_s));
        EXPECT_TRUE(descontos.contains(u"940102"_s));
        EXPECT_TRUE(acoes.chamadas.contains(u"AtualizaTotaisPedido"_s));
        EXPECT_FALSE(acoes.chamadas.contains(u"CalculaFretePedido"_s));
        // the last price typed, read by another station
        EXPECT_EQ(LinhasSql(suite->Db(), u"SELECT refpro || ' ' || precom FROM tt_gra WHERE refpro LIKE 'CAL200-AZ-%' "
                                         "ORDER BY refpro"_s),
                  (QStringList{u"CAL200-AZ-G 62.0000"_s, u"CAL200-AZ-M 62.0000"_s, u"CAL200-AZ-P 65.5000"_s}));
        if (!c.cadastrado)
            SalvaTela(frm.get(), u"sugestao_pedido"_s);
        acoes.chamadas.clear();
        fecha();
    }
}

// A deactivated grade item is asked about ("Confirmação"): No leaves it out, Yes adds it.
TEST_F(SugestaoPedido, DeactivatedGradeItemIsAskedAbout)
{
    suite->Exec(u"UPDATE tt_gra SET signat = -1 WHERE refpro = 'CAL200-AZ-G'"_s);
    const auto volta = qScopeGuard([] { suite->Exec(u"UPDATE tt_gra SET signat = 2 WHERE refpro = 'CAL200-AZ-G'"_s); });
    for (const int resposta : {mb::IDNO, mb::IDYES}) {
        SCOPED_TRACE(resposta);
        abre(9801);
        sugestao([&] {
            auto *desativados = W<QCheckBox>(&dlg(), "chkProdDes");
            if (!desativados->isChecked())
                QTest::mouseClick(desativados, Qt::LeftButton, {}, QPoint(4, desativados->height() / 2));
            pesquisa();
            zeraOutras({u"CAL200-AZ-G"_s});
            celula(u"CAL200-AZ-G"_s, u"SUGCOM"_s, u"5"_s);
            respostas.Queue(resposta);
            ok();
        });
        ASSERT_GE(respostas.Shown().size(), 1);
        EXPECT_EQ(respostas.Shown().at(0).caption, u"Confirmação"_s);
        EXPECT_EQ(respostas.Shown().at(0).text,
                  u"Produto CALÇA JEANS SLIM LAVAGEM ESCURA está desativado.\r\n\r\nDeseja adicioná-lo mesmo assim?"_s);
        respostas.Clear();
        QStringList esperado{u"1 CAL200-AZ-P 1.00"_s, u"2 CAL200-AZ-M 1.00"_s};
        if (resposta == mb::IDYES)
            esperado << u"3 CAL200-AZ-G 5"_s;
        EXPECT_EQ(figuras({u"NUMITE"_s, u"REFPRO"_s, u"QTDPED"_s}), esperado);
        fecha();
    }
}

// Items deleted in the screen stay deleted: the suggestion does not reopen the items, and new
// items are numbered after the deleted ones (no key used twice at the save).
TEST_F(SugestaoPedido, DeletedItemsStayDeletedAndKeepTheirNumbers)
{
    abre(9801);
    for (int i = 0; i < 2; ++i) {
        itens().First();
        frm->btExcluiItemClick();
    }
    ASSERT_EQ(itens().RecordCount(), 0);
    sugestao([&] {
        pesquisa();
        zeraOutras({u"CAL200-AZ-P"_s});
        celula(u"CAL200-AZ-P"_s, u"SUGCOM"_s, u"2"_s);
        ok();
    });
    EXPECT_EQ(figuras({u"NUMITE"_s, u"ORDITE"_s, u"REFPRO"_s, u"QTDPED"_s}), QStringList{u"3 1 CAL200-AZ-P 2"_s});
    EXPECT_EQ(frm->SequenciaItem.Next(), 4);
}

// Prices typed for two grade items; another station changes one of them after the search: the
// other is written, that one keeps the other station's price and is named.
TEST_F(SugestaoPedido, ALastPriceChangedByAnotherStationIsKept)
{
    abre(9801);
    sugestao([&] {
        pesquisa();
        zeraOutras({});
        celula(u"CAL200-AZ-M"_s, u"PRECOM"_s, u"70"_s);
        celula(u"CAL200-AZ-G"_s, u"PRECOM"_s, u"71.25"_s);
        suite->Db().ExecuteDirect(u"UPDATE tt_gra SET precom = 64 WHERE refpro = 'CAL200-AZ-G'"_s);
        ok();
    });
    const auto volta = qScopeGuard([] {
        suite->Exec(u"UPDATE tt_gra SET precom = 62 WHERE refpro IN ('CAL200-AZ-G', 'CAL200-AZ-M')"_s);
    });
    EXPECT_EQ(mensagens(),
              (QStringList{sugcom::kPrecoAlterado + u"\r\nCAL200-AZ-G - CALÇA JEANS"_s,
                           u"Itens sugeridos foram adicionados ao pedido.\r\nDeseja fazer nova pesquisa?"_s}));
    EXPECT_EQ(LinhasSql(suite->Db(), u"SELECT refpro || ' ' || precom FROM tt_gra WHERE refpro IN ('CAL200-AZ-G', "
                                     "'CAL200-AZ-M') ORDER BY refpro"_s),
              (QStringList{u"CAL200-AZ-G 64.0000"_s, u"CAL200-AZ-M 70.0000"_s}));
}

// The last prices' write fails at its last row (forced by the database): OK says so and
// nothing of it stays; the cause gone, a second OK writes both prices and tells of no other
// station, since the grade items hold what the search read.
TEST_F(SugestaoPedido, ALastPriceWriteThatFailedIsRetriedAgainstWhatIsStored)
{
    const auto volta = qScopeGuard([] {
        suite->Exec(u"DROP TRIGGER IF EXISTS tg_teste_falha_precom ON tt_gra;"
                    " DROP FUNCTION IF EXISTS teste_falha_precom();"
                    " UPDATE tt_gra SET precom = 62 WHERE refpro IN ('CAL200-AZ-G', 'CAL200-AZ-M')"_s);
    });
    abre(9801);
    QStringList mostradas;
    sugestao([&] {
        pesquisa();
        zeraOutras({});
        celula(u"CAL200-AZ-M"_s, u"PRECOM"_s, u"70"_s);
        celula(u"CAL200-AZ-G"_s, u"PRECOM"_s, u"71.25"_s);
        // the row the write reaches last fails
        QString ultima;
        for (resultado().First(); !resultado().Eof(); resultado().Next())
            if (resultado().FieldByName(u"REFPRO"_s).AsString().startsWith(u"CAL200-AZ-"_s)
                && resultado().FieldByName(u"REFPRO"_s).AsString() != u"CAL200-AZ-P"_s)
                ultima = resultado().FieldByName(u"REFPRO"_s).AsString();
        suite->Exec(u"CREATE FUNCTION teste_falha_precom() RETURNS trigger LANGUAGE plpgsql AS "
                    "$$ BEGIN IF NEW.refpro = '%1' THEN RAISE EXCEPTION 'falha de teste' USING ERRCODE = 'P0001';"
                    " END IF; RETURN NEW; END $$;"
                    " CREATE TRIGGER tg_teste_falha_precom BEFORE UPDATE OF precom ON tt_gra FOR EACH ROW"
                    " EXECUTE FUNCTION teste_falha_precom()"_s.arg(ultima));
        ok();
        mostradas << mensagens();
        EXPECT_EQ(LinhasSql(suite->Db(), u"SELECT refpro || ' ' || precom FROM tt_gra WHERE refpro IN ('CAL200-AZ-G',"
                                         " 'CAL200-AZ-M') ORDER BY refpro"_s),
                  (QStringList{u"CAL200-AZ-G 62.0000"_s, u"CAL200-AZ-M 62.0000"_s}));
        suite->Exec(u"DROP TRIGGER tg_teste_falha_precom ON tt_gra; DROP FUNCTION teste_falha_precom()"_s);
        ok();
    });
    ASSERT_EQ(mostradas.size(), 1);
    EXPECT_TRUE(mostradas.first().startsWith(sugcom::kErroUltimoPreco)) << mostradas.first().toStdString();
    EXPECT_EQ(mensagens(), QStringList{u"Itens sugeridos foram adicionados ao pedido.\r\nDeseja fazer nova pesquisa?"_s});
    EXPECT_EQ(LinhasSql(suite->Db(), u"SELECT refpro || ' ' || precom FROM tt_gra WHERE refpro IN ('CAL200-AZ-G', "
                                     "'CAL200-AZ-M') ORDER BY refpro"_s),
              (QStringList{u"CAL200-AZ-G 71.2500"_s, u"CAL200-AZ-M 70.0000"_s}));
}

// A last price typed below zero is refused in the grid, as typed; the row keeps the price it
// had and OK writes none for it.
TEST_F(SugestaoPedido, ANegativeLastPriceIsRefused)
{
    abre(9801);
    QStringList avisos;
    QString preco;
    sugestao([&] {
        pesquisa();
        zeraOutras({});
        celula(u"CAL200-AZ-M"_s, u"PRECOM"_s, u"-4"_s);
        avisos = mensagens();
        preco = resultado().FieldByName(u"PRECOM"_s).AsString();
        ok();
    });
    EXPECT_EQ(avisos, QStringList{u"O \"Último Preço\" não pode ser negativo."_s});
    EXPECT_EQ(preco.toDouble(), 62);
    EXPECT_EQ(LinhasSql(suite->Db(), u"SELECT precom::text FROM tt_gra WHERE refpro = 'CAL200-AZ-M'"_s),
              QStringList{u"62.0000"_s});
}

// ---------------------------------------------------------------- the revisit after the dialog

// Items entered by supplier reference, barcode and basic reference keep their product and the
// code they were entered by; two items the branch does not buy, one after the other, both go.
TEST_F(SugestaoPedido, TheRevisitKeepsEachItemsProduct)
{
    abre(9802);
    const QStringList antes = figuras({u"REFPRO"_s, u"CODBUS"_s, u"CODMAT"_s, u"CODCOR"_s, u"CODTAM"_s});
    sugestao(nullptr);
    EXPECT_EQ(mensagens(), (QStringList{u"Esse Produto não pode ser comprado nessa Filial!"_s,
                                        u"Esse Produto não pode ser comprado nessa Filial!"_s}));
    EXPECT_EQ(figuras({u"REFPRO"_s, u"CODBUS"_s, u"CODMAT"_s, u"CODCOR"_s, u"CODTAM"_s}), antes.mid(0, 3));
    // each was reloaded from its product (the supplier's +10 % on the jeans' cost)
    EXPECT_EQ(figuras({u"ORDITE"_s, u"NOVO_ITEM"_s, u"DESMAT"_s}),
              (QStringList{u"1 T CALÇA JEANS"_s, u"2 T COPO D'AGUA"_s, u"3 T TÊNIS CORRIDA"_s}));
    itens().First();
    EXPECT_EQ(txt("VLRITE"), u"68.20"_s);
}

// ---------------------------------------------------------------- the print's filter text

// The filter text names the comparison always and each filter that is set; without a period
// start it gives the server's date; the branches each between apostrophes.
TEST_F(SugestaoPedido, FilterTextNamesEachFilterSet)
{
    const QDate hoje = DataHoraServidor().date();
    const QString inicio = u"COMPARAÇÃO POR: Estoque Mínimo\rManter estoque até: "_s
                           + hoje.addDays(7).toString(u"dd/MM/yyyy"_s)
                           + u"\rCrescimento de Vendas: 0,00%\rSaldo: Qualquer saldo\r"_s;
    struct Caso {
        const char *nota;
        bool filiais, periodo, abc;
        QString resto;
    };
    const Caso casos[] = {
        {"the order's supplier only", false, false, false,
         u"Período de avaliação: "_s + hoje.toString(u"dd/MM/yyyy"_s)
             + u"\rOrdenado por: Descrição e Divisão\rFornecedor: TÊXTIL SERRA AZUL S.A."_s},
        {"branches, period and ABC", true, true, true,
         u"Filial: '001','002'\rPeríodo de avaliação: 01/01/2025 até 31/03/2025\rOrdenado por: Descrição e Divisão"
         "\rFornecedor: TÊXTIL SERRA AZUL S.A.\rABC da Grade: B"_s},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nota);
        abre(9801);
        QString texto;
        sugestao([&] {
            if (c.filiais) {
                auto *caixa = W<QCheckBox>(&dlg(), "CheckBoxFil");
                QTest::mouseClick(caixa, Qt::LeftButton, {}, QPoint(4, caixa->height() / 2));
                dlg().Filiais().DesmarcaTodos();
                for (int i = 0; i < dlg().Filiais().Count(); ++i)
                    if (QStringList{u"001"_s, u"002"_s}.contains(dlg().Filiais().Valor(i)))
                        dlg().Filiais().Marca(i, true);
            }
            if (c.periodo) {
                W<QDateEdit>(&dlg(), "dtProporcionalIni")->setDate(QDate(2025, 1, 1));
                W<QDateEdit>(&dlg(), "dtProporcionalFim")->setDate(QDate(2025, 3, 31));
            }
            if (c.abc) {
                auto *caixa = W<QCheckBox>(&dlg(), "ck_Abc");
                QTest::mouseClick(caixa, Qt::LeftButton, {}, QPoint(4, caixa->height() / 2));
                W<QComboBox>(&dlg(), "cb_Abc")->setCurrentIndex(1);
            }
            filtros();
            texto = MontaTextoFiltros(dlg());
        });
        EXPECT_EQ(texto, inicio + c.resto);
        fecha();
    }
}
