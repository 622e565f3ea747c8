// The items of the purchase order screen worked as a buyer works them, on the demo store's
// jeans supplier: codes typed into the search cell (grade, supplier and basic references,
// barcodes, an unknown code), the grade lookup's several items, the item filled from the
// product, the supplier and the simulated taxes, the figures that follow each typed cell,
// deleting single and marked items, the read-only rule, replication and the delivery-branch
// filter.
#include "demo_compras.h"
#include "fixture_itens_pedido.h"
#include "fixture_tela_pedidos.h"

#include "foundation/ljufnger_dialeto.h"
#include "foundation/ljufnger_geral.h"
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
#include "purchasing/ljfcdped.h"
#include "shell/ambiente_shell.h"
#include "shell/ljfprinc.h"
#include "shell/ljfprinc_sessao.h"
#include "stock/ljfhispro.h"
#include "foundation/ljufnger_formularios.h"
#include "support/answerer_script.h"
#include "support/arquivos.h"
#include "support/linhas_sql.h"
#include "support/screenshot.h"
#include "support/teclado_x.h"
#include "support/testdb.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateTime>
#include <QDialog>
#include <QEvent>
#include <QLineEdit>
#include <QLockFile>
#include <QMenu>
#include <QModelIndex>
#include <QString>
#include <QStringList>
#include <QTabWidget>
#include <QScopeGuard>
#include <QScrollBar>
#include <QTableView>
#include <QTest>
#include <QToolButton>
#include <QWidget>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

DatabaseSuite *suite = nullptr;
std::unique_ptr<QLockFile> papeis;


// The operations of other units as the screen calls them, recorded; the item services are
// the screen's own.
class AcoesItens : public AcoesPedCompra {
public:
    bool SalvaPedido() override { return false; }
    void CarregaPoliticasFreteFornecedor() override {}
    void CalculaDescontoPedido() override { chamadas << u"CalculaDescontoPedido"_s; }
    void AtualizaTotaisPedido() override { chamadas << u"AtualizaTotaisPedido"_s; }
    bool CalculaFretePedido(bool zera, bool mensagens) override
    {
        chamadas << u"CalculaFretePedido %1 %2"_s.arg(zera).arg(mensagens);
        return frete;
    }
    // the wholesale entry's answer: false, or the lines (one empty line: a single grade item,
    // whose reference replaces the code)
    bool DigitaQuantidades(QString &codigo, const QString &, const QString &, const QString &,
                           QStringList &linhas) override
    {
        chamadas << u"DigitaQuantidades "_s + codigo;
        if (atacado.isEmpty())
            return false;
        linhas = atacado;
        if (atacado.value(0).isEmpty())
            codigo = referenciaAtacado;
        return true;
    }
    QStringList chamadas;
    bool frete = true;
    QStringList atacado;
    QString referenciaAtacado;
};

} // namespace

class ItensPedidoCompra : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        papeis = testdb::lockClusterRoles();
        suite = new DatabaseSuite(u"itens_pedido_compra"_s);
        for (const char *arquivo : kDemoCompras)
            suite->Exec(LeArquivoProjeto(u"db/demo/"_s + QString::fromLatin1(arquivo)));
        suite->Exec(QString::fromUtf8(kFixtureTelaPedidos));
        suite->Exec(QString::fromUtf8(kFixtureItensPedido));
        TfrmAtualizaIFC fila;
        fila.ProcessaFila();
        ASSERT_EQ(fila.Estado(), 'S');
        suite->Exec(QString::fromUtf8(kFixtureSimuladoItens));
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
        dmGra = std::make_unique<TdmAchaGra>(suite->Geral());
        achaGra = std::make_unique<TfrmAchaGra>();
        dmRef = std::make_unique<TdmAchaRef>(suite->Geral());
        dmBusca = std::make_unique<TdmBuscaProdRef>(suite->Geral());
        busca = std::make_unique<TFrmBuscaProdRef>();
        achaRef = std::make_unique<TfrmAchaRef>();
        SetModalRunner([this](QDialog &d) {
            dialogos << d.objectName();
            if (d.objectName() == u"frmAchaGra"_s && escolheGrades) {
                d.setResult(QDialog::Rejected);
                d.show();
                escolheGrades(d);
                d.hide();
                return d.result();
            }
            return int(QDialog::Rejected);
        });
    }
    void TearDown() override
    {
        frm.reset();
        dm.reset();
        SetModalRunner(nullptr);
        achaRef.reset();
        busca.reset();
        dmBusca.reset();
        dmRef.reset();
        achaGra.reset();
        dmGra.reset();
        if (suite->Geral().InTransaction())
            suite->Geral().Rollback();
    }

    // The screen with the order loaded and its items tab shown.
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
        auto *e = W<QLineEdit>("EditCodigo");
        e->setFocus();
        e->clear();
        QTest::keyClicks(e, QString::number(numero));
        QTest::keyClick(e, Qt::Key_Return);
        QApplication::processEvents();
        ASSERT_TRUE(frm->EmEdicao);
        W<QTabWidget>("pcPedido")->setCurrentIndex(1);
        QApplication::processEvents();
        respostas.Clear();
    }
    template <typename T = QWidget> T *W(const char *nome) const
    {
        T *w = frm->findChild<T *>(QString::fromLatin1(nome));
        EXPECT_NE(w, nullptr) << nome;
        return w;
    }
    DBGrid *grade() const { return W<DBGrid>("DBGridItens"); }
    Query &itens() const { return *dm->Item; }
    // The row of the item whose search code or position is given becomes current.
    void linha(int recno)
    {
        itens().SetRecNo(recno);
        grade()->setFocus();
        grade()->setCurrentIndex(grade()->model()->index(recno - 1, grade()->ColumnIndex(u"QTDPED"_s)));
        QApplication::processEvents();
    }
    // Types into a cell of the current row: its editor, the text, Enter.
    void celula(const QString &campo, const QString &texto)
    {
        DBGrid *g = grade();
        const QModelIndex i = g->model()->index(g->CurrentLine(), g->ColumnIndex(campo));
        ASSERT_TRUE(i.isValid()) << campo.toStdString();
        g->setFocus();
        g->setCurrentIndex(i);
        g->edit(i);
        auto *e = g->findChild<QLineEdit *>();
        ASSERT_NE(e, nullptr) << campo.toStdString();
        e->selectAll();
        QTest::keyClick(e, Qt::Key_Backspace);
        QString t = texto;
        t.replace(u'.', FormatSettings().DecimalSeparator);
        QTest::keyClicks(e, t);
        QTest::keyClick(e, Qt::Key_Return);
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // Insert in the grid, then the code typed into the new row's search cell.
    void novoItem(const QString &codigo)
    {
        grade()->setFocus();
        QTest::keyClick(grade(), Qt::Key_Insert);
        QApplication::processEvents();
        celula(u"CODBUS"_s, codigo);
    }
    QString txt(const char *campo) const { return itens().FieldByName(QString::fromLatin1(campo)).AsString(); }
    double num(const char *campo) const { return itens().FieldByName(QString::fromLatin1(campo)).AsFloat(); }
    QStringList Le(const QString &sql) { return LinhasSql(suite->Geral(), sql); }
    // The items as "REFPRO CODBUS", in grid order.
    QStringList refs()
    {
        QStringList r;
        Query &q = itens();
        const int atual = q.RecNo();
        for (q.First(); !q.Eof(); q.Next())
            r << q.FieldByName(u"CODBUS"_s).AsString() + u" "_s + q.FieldByName(u"ORDITE"_s).AsString();
        if (atual > 0)
            q.SetRecNo(atual);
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
    std::unique_ptr<TdmPedCompra> dm;
    std::unique_ptr<TfrmPedCompra> frm;
    AcoesItens acoes;
    ScriptedAnswerer respostas;
    QStringList dialogos;
    std::function<void(QDialog &)> escolheGrades;
};

// ---------------------------------------------------------------- entering by a code

// Each kind of code typed into a new row's search cell finds its grade item and fills the row;
// the search cell keeps what was typed.
TEST_F(ItensPedidoCompra, EntryByEveryKindOfCode)
{
    const QString barras = Le(u"SELECT codean FROM tt_ean WHERE filmat = '001' AND codmat = '    7'"_s).value(0);
    struct Caso {
        const char *nota;
        QString codigo, refpro, desmat;
    };
    const Caso casos[] = {
        {"grade reference", u"CAL200-AZ-G"_s, u"CAL200-AZ-G"_s, u""_s},
        {"supplier reference", u"F-CAL200AZP"_s, u"CAL200-AZ-P"_s, u""_s},
        {"barcode", barras, u"COP'700"_s, u"COPO D'AGUA"_s},
        {"basic reference of a one-item product", u"TEN600"_s, u"TEN600-U"_s, u"TÊNIS CORRIDA"_s},
    };
    abre();
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nota);
        const int antes = itens().RecordCount();
        novoItem(c.codigo);
        EXPECT_EQ(mensagens(), QStringList());
        ASSERT_EQ(itens().RecordCount(), antes + 1);
        itens().Last();
        EXPECT_EQ(txt("REFPRO"), c.refpro);
        EXPECT_EQ(txt("CODBUS"), c.codigo);
        EXPECT_EQ(txt("OLD_CODBUS"), c.codigo);
        EXPECT_EQ(txt("NOVO_ITEM"), u"T"_s);
        EXPECT_EQ(txt("FLGEST"), u"A"_s);
        EXPECT_EQ(itens().FieldByName(u"ORDITE"_s).AsInteger(), antes + 1);
        if (!c.desmat.isEmpty()) {
            EXPECT_EQ(txt("DESMAT"), c.desmat);
        }
        EXPECT_FALSE(txt("SEQUEN").trimmed().isEmpty());
    }

    // an unknown code typed over an item: the lookup says so, the item keeps its code and its
    // product
    linha(1);
    celula(u"CODBUS"_s, u"NAO-EXISTE-99"_s);
    itens().First();
    EXPECT_EQ(txt("CODBUS"), u"CAL200-AZ-P"_s);
    EXPECT_EQ(itens().FieldByName(u"CODTAM"_s).AsInteger(), 11);
    EXPECT_EQ(mensagens(), QStringList{u"Nenhum produto foi encontrado com este código!"_s});
}

// A new order typed through on a real X server, as the buyer works it: F10, a click straight
// into the supplier's code (its branch passed by) and "102" typed: supplier 102 is found,
// without the look-up; on the items tab a new row's search cell takes "6", the product code of
// the running shoe, which is found; "abc" typed as its quantity is refused in Portuguese,
// naming the column.
TEST_F(ItensPedidoCompra, NewOrderTypedOnTheXServer)
{
    if (!teclado_x::NoServidorX())
        GTEST_SKIP() << "precisa de um servidor X (scripts/xserver_test.sh)";
    TfrmAchaPar achaPar;
    dm = std::make_unique<TdmPedCompra>(suite->Geral());
    frm = std::make_unique<TfrmPedCompra>(nullptr, dm.get());
    frm->setAttribute(Qt::WA_DeleteOnClose, false);
    frm->SetAcoes(&acoes);
    frm->resize(1100, 640);
    ASSERT_TRUE(teclado_x::Ativa(frm.get()));
    ASSERT_TRUE(teclado_x::Teclas({u"F10"_s}));
    ASSERT_TRUE(teclado_x::Espera([&] { return frm->EmEdicao; }));

    auto *codigo = W<QLineEdit>("DBCODFOR");
    ASSERT_TRUE(teclado_x::Clica(codigo));
    ASSERT_TRUE(teclado_x::Espera([&] { return codigo->hasFocus(); }));
    ASSERT_TRUE(teclado_x::Digita(u"102"_s));
    ASSERT_TRUE(teclado_x::Teclas({u"Tab"_s}));
    EXPECT_TRUE(teclado_x::Espera([&] { return W<QLineEdit>("DBNOMCLI")->text() == u"TÊXTIL SERRA AZUL S.A."_s; }))
        << codigo->text().toStdString();
    EXPECT_EQ(codigo->text(), u"   102"_s);
    EXPECT_EQ(dialogos, QStringList());
    respostas.Clear();   // the supplier's notice

    // the items tab, a new row, the product's code typed into its search cell
    auto *abas = W<QTabWidget>("pcPedido");
    ASSERT_TRUE(teclado_x::Clica(abas->tabBar(), abas->tabBar()->tabRect(1).center()));
    ASSERT_TRUE(teclado_x::Espera([&] { return abas->currentIndex() == 1; })) << mensagens().join(u'|').toStdString();
    DBGrid *g = grade();
    ASSERT_TRUE(teclado_x::Clica(g->viewport(), QPoint(20, 10)));
    ASSERT_TRUE(teclado_x::Espera([&] { return g->hasFocus(); }));
    ASSERT_TRUE(teclado_x::Teclas({u"Insert"_s}));
    ASSERT_TRUE(teclado_x::Espera([&] { return itens().State() == DataSetState::Insert; }));
    const auto clicaCelula = [&](const QString &campo) {
        const QModelIndex i = g->model()->index(g->CurrentLine(), g->ColumnIndex(campo));
        g->scrollTo(i);
        return teclado_x::Clica(g->viewport(), g->visualRect(i).center())
               && teclado_x::Espera([&] { return g->currentIndex() == i; });
    };
    ASSERT_TRUE(clicaCelula(u"CODBUS"_s));
    ASSERT_TRUE(teclado_x::Digita(u"6"_s));
    ASSERT_TRUE(teclado_x::Teclas({u"Return"_s}));
    EXPECT_TRUE(teclado_x::Espera([&] { return txt("REFPRO") == u"TEN600-U"_s; }))
        << mensagens().join(u'|').toStdString();
    EXPECT_EQ(mensagens(), QStringList());

    // "abc" as the quantity
    ASSERT_TRUE(clicaCelula(u"QTDPED"_s));
    ASSERT_TRUE(teclado_x::Digita(u"abc"_s));
    ASSERT_TRUE(teclado_x::Teclas({u"Return"_s}));
    EXPECT_TRUE(teclado_x::Espera([&] { return !respostas.Texts().isEmpty(); }));
    EXPECT_EQ(mensagens(), QStringList{u"\"abc\" não é um número válido para \"Quantidade Pedida\". Informe o "
                                       "número com a vírgula antes dos decimais, como 1234,56."_s});
    EXPECT_EQ(txt("REFPRO"), u"TEN600-U"_s);
    SalvaTela(frm.get(), u"pedido_compra_servidor_x"_s);
    respostas.Queue(mb::IDYES);   // abandon the new order
    teclado_x::Teclas({u"Escape"_s, u"Escape"_s});
}

// An item typed into a large order asks the server as often as one typed into a small order:
// the renumbering after each entry stamps every line with one reading of the server's time.
TEST_F(ItensPedidoCompra, AnItemCostsTheSameRequestsWhateverItsNumber)
{
    abre();
    const auto idas = [&] {
        const quint64 antes = suite->Geral().RoundTrips() + suite->Db().RoundTrips();
        novoItem(u"CAL200-AZ-G"_s);
        return suite->Geral().RoundTrips() + suite->Db().RoundTrips() - antes;
    };
    idas();   // the entry's statements prepared
    const quint64 quinto = idas();
    for (int i = 0; i < 5; ++i)
        idas();
    const quint64 decimoPrimeiro = idas();
    EXPECT_EQ(mensagens(), QStringList());
    ASSERT_EQ(itens().RecordCount(), 11);
    EXPECT_EQ(decimoPrimeiro, quinto);
    // every line stamped, in grid order
    QStringList ordem;
    for (itens().First(); !itens().Eof(); itens().Next())
        ordem << itens().FieldByName(u"ORDITE"_s).AsString();
    EXPECT_EQ(ordem, (QStringList{u"1"_s, u"2"_s, u"3"_s, u"4"_s, u"5"_s, u"6"_s, u"7"_s, u"8"_s, u"9"_s, u"10"_s,
                                  u"11"_s}));
}

// The deactivated product's question, both answers; a product the branch does not buy is
// refused and its row goes.
TEST_F(ItensPedidoCompra, DeactivatedQuestionAndRefusedItem)
{
    abre();
    const int antes = itens().RecordCount();
    respostas.Queue(mb::IDNO);
    novoItem(u"BER800-PT-P"_s);
    ASSERT_EQ(respostas.Shown().size(), 1);
    EXPECT_EQ(respostas.Shown().at(0).text,
              u"Produto BERMUDA SARJA BOLSO FACA está desativado.\r\n\r\nDeseja adicioná-lo mesmo assim?"_s);
    EXPECT_EQ(respostas.Shown().at(0).caption, u"Aviso"_s);
    EXPECT_EQ(itens().RecordCount(), antes);
    respostas.Clear();

    respostas.Queue(mb::IDYES);
    novoItem(u"BER800-PT-P"_s);
    EXPECT_EQ(respostas.Shown().size(), 1);
    EXPECT_EQ(itens().RecordCount(), antes + 1);
    itens().Last();
    EXPECT_EQ(txt("REFPRO"), u"BER800-PT-P"_s);
    respostas.Clear();

    novoItem(u"BER800-BR-M"_s);
    EXPECT_EQ(mensagens(), QStringList{u"Esse Produto não pode ser comprado nessa Filial!"_s});
    EXPECT_EQ(itens().RecordCount(), antes + 1);
}

// The grade lookup's several items: the first fills the row being entered, the others come in
// at the cursor; the refused one goes; all are renumbered.
TEST_F(ItensPedidoCompra, SeveralGradeItemsFromTheLookup)
{
    abre();
    escolheGrades = [this](QDialog &) {
        achaGra->findChild<QLineEdit *>(u"edGradeInicia"_s)->setText(u"BERMUDA"_s);
        achaGra->Pesquisar();
        Query &g = dmGra->qrDin_Grade();
        for (int i = 1; i <= g.RecordCount(); ++i) {
            g.SetRecNo(i);
            achaGra->Grade()->setFocus();
            QTest::keyClick(achaGra->Grade(), Qt::Key_Space);
        }
        QTest::keyClick(achaGra->Grade(), Qt::Key_F12);
    };
    linha(2);
    grade()->setFocus();
    QTest::keyClick(grade(), Qt::Key_Insert);
    QApplication::processEvents();
    ASSERT_TRUE(grade()->ClickEditButton(u"CODBUS"_s));
    EXPECT_TRUE(dialogos.contains(u"frmAchaGra"_s));
    // the lookup lists the active items: the white M, which the branch does not buy, filled the
    // new row and went; the black M came in at the cursor
    EXPECT_EQ(mensagens(), QStringList{u"Esse Produto não pode ser comprado nessa Filial!"_s});
    EXPECT_EQ(refs(), (QStringList{u"CAL200-AZ-P 1"_s, u"BER800-PT-M 2"_s, u"CAL200-AZ-M 3"_s, u"CAL200-AZ-G 4"_s}));
    EXPECT_EQ(itens().RecNo(), 4);
}

// The wholesale entry's three answers, when the branch enters items by colour and size:
// nothing, a single grade item, and several items with their quantities (the refused one goes,
// the others take their quantities through the quantity rules).
TEST_F(ItensPedidoCompra, WholesaleEntryAnswers)
{
    abre();
    frm->DigitacaoAtacado = true;   // the branch setting is the wholesale entry's to honour
    const int antes = itens().RecordCount();
    novoItem(u"CAL200"_s);
    EXPECT_EQ(itens().RecordCount(), antes);
    EXPECT_TRUE(acoes.chamadas.contains(u"DigitaQuantidades CAL200"_s));

    acoes.atacado = QStringList{QString()};
    acoes.referenciaAtacado = u"TEN600-U"_s;
    novoItem(u"TEN600"_s);
    ASSERT_EQ(itens().RecordCount(), antes + 1);
    itens().Last();
    EXPECT_EQ(txt("REFPRO"), u"TEN600-U"_s);
    EXPECT_EQ(txt("CODBUS"), u"TEN600"_s);

    acoes.atacado = QStringList{u"BER800-PT-M;12;"_s, u"BER800-BR-M;6;"_s, u"CAL200-AZ-G;3;"_s};
    novoItem(u"VARIOS"_s);
    EXPECT_EQ(mensagens(), QStringList{u"Esse Produto não pode ser comprado nessa Filial!"_s});
    QStringList figuras;
    for (itens().First(); !itens().Eof(); itens().Next())
        figuras << txt("REFPRO") + u" "_s + txt("QTDPED") + u" "_s + txt("QTDITE") + u" "_s + txt("ORDITE");
    // the first line filled the new row, the third came in at the cursor; all renumbered
    EXPECT_EQ(figuras, (QStringList{u"CAL200-AZ-P 2.00 2.0000 1"_s, u"CAL200-AZ-M 3.00 3.0000 2"_s,
                                    u"CAL200-AZ-G 2.00 2.0000 3"_s, u"TEN600-U  0 4"_s, u"CAL200-AZ-G 3 3 5"_s,
                                    u"BER800-PT-M 12 12 6"_s}));
}

// ---------------------------------------------------------------- filling an item

// The supplier's taxes and standing cost percentage ("C"), the simulated taxes ("S", with and
// without a row of the supplier's state), neither (empty), and a suggested item keeping its
// taxes and cost.
TEST_F(ItensPedidoCompra, FillingFromSupplierAndSimulation)
{
    struct Caso {
        const char *nota;
        const char *valorAquisicao;
        QString refpro;
        bool sugestao;
        QString ipi, icms, perbas, vlruni, vlrdes, vlrbru;
    };
    const Caso casos[] = {
        {"C, +10", "C", u"CAL200-AZ-P"_s, false, u"5"_s, u"7"_s, u"90"_s, u"68.2000"_s, u"6.20"_s, u"62.00"_s},
        {"C, -10, no base", "C", u"CAL200-AZ-M"_s, false, u"0"_s, u"12"_s, u"100"_s, u"55.8000"_s, u"-6.20"_s, u"62.00"_s},
        // the simulated purchase value: the simulated price less its 3 %
        {"S with a row", "S", u"CAL200-AZ-M"_s, false, u"5"_s, u"12"_s, u"80"_s, u"56.6577"_s, u"-6.29"_s, u"62.95"_s},
        {"S without a row", "S", u"CAL200-AZ-P"_s, false, u"0"_s, u"0"_s, u"100"_s, u"69.2483"_s, u"6.30"_s,
         u"62.95"_s},
        {"empty", "", u"CAL200-AZ-P"_s, false, u"4"_s, u"3"_s, u""_s, u"68.2000"_s, u"6.20"_s, u"62.00"_s},
        // the standing percentage still applies to the suggested gross value
        {"suggested", "C", u"CAL200-AZ-P"_s, true, u"4"_s, u"3"_s, u""_s, u"9.5"_s, u"0.95"_s, u"9.5"_s},
    };
    abre();
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nota);
        suite->Exec(u"UPDATE tt_cfg SET valor_aquisicao = NULLIF('%1', '')"_s.arg(QString::fromLatin1(c.valorAquisicao)));
        frm->CarregaValorAquisicao();
        Query &q = itens();
        q.Append();
        q.FieldByName(u"IPIITE"_s).SetValue(u"4"_s);
        q.FieldByName(u"ICMITE"_s).SetValue(u"3"_s);
        if (c.sugestao) {
            for (const char *campo : {"VLRUNI", "VLRBRU", "VLRUSD"})
                q.FieldByName(QString::fromLatin1(campo)).SetValue(u"9.5"_s);
            q.FieldByName(u"VLRDES"_s).SetValue(u"0"_s);
            q.FieldByName(u"ICMIPI_SUG"_s).SetValue(u"T"_s);
        }
        const TRetorno r = frm->PreencheItem(c.refpro, QString(), QDateTime());
        EXPECT_TRUE(r.Sucesso) << r.Mensagem.toStdString();
        EXPECT_EQ(txt("IPIITE"), c.ipi);
        EXPECT_EQ(txt("ICMITE"), c.icms);
        EXPECT_EQ(txt("PERBAS"), c.perbas);
        EXPECT_EQ(txt("VLRUNI"), c.vlruni);
        EXPECT_EQ(txt("VLRDES"), c.vlrdes);
        EXPECT_EQ(txt("VLRBRU"), c.vlrbru);
        EXPECT_EQ(txt("ICMIPI_SUG"), u"F"_s);
        EXPECT_EQ(txt("REFPRO"), c.refpro);
        EXPECT_TRUE(frm->ItensProtegidos());
        EXPECT_FALSE(dm->Fornecedor->Filtered());
        q.Cancel();
    }
    suite->Exec(u"UPDATE tt_cfg SET valor_aquisicao = NULL"_s);
}

// ---------------------------------------------------------------- the arithmetic

// The figures that follow each typed cell, every field as the decimal text it keeps.
TEST_F(ItensPedidoCompra, TypedValuesKeepTheItemConsistent)
{
    abre();
    struct Passo {
        const char *campo;
        const char *valor;
    };
    struct Caso {
        const char *nota;
        QString codigo;
        std::vector<Passo> passos;
        QStringList campos;
        QStringList esperado;
    };
    const QStringList valores = {u"QTDPED"_s, u"VALCON"_s, u"QTDITE"_s, u"VLRUNI"_s, u"VLRUSD"_s,
                                 u"VLRBRU"_s, u"VLRDES"_s, u"VLRITE"_s, u"BASICM"_s, u"VLRICM"_s, u"OUTICM"_s};
    const Caso casos[] = {
        {"5 x 2.5 x 12", u"TEN600"_s, {{"QTDPED", "5"}, {"VALCON", "12"}, {"VLRUNI", "2.5"}}, valores,
         {u"5"_s, u"12"_s, u"60"_s, u"2.5"_s, u"2.5000"_s, u"150.00"_s, u"0.00"_s, u"150.00"_s, u"150"_s, u"0"_s,
          u"0"_s}},
        {"10 to 20 rescales", u"TEN600"_s,
         {{"QTDPED", "10"}, {"VLRUSD", "11"}, {"VLRITE", "100"}, {"QTDPED", "20"}}, valores,
         {u"20"_s, u"1.0000"_s, u"20"_s, u"10.0000"_s, u"11"_s, u"220.00"_s, u"-20.00"_s, u"200.00"_s, u"200"_s,
          u"0"_s, u"0"_s}},
        {"a typed total keeps its cents", u"TEN600"_s, {{"QTDPED", "300"}, {"ICMITE", "18"}, {"VLRITE", "100"}},
         valores,
         {u"300"_s, u"1.0000"_s, u"300"_s, u"0.3333"_s, u"120.0000"_s, u"36000.00"_s, u"-35900.00"_s, u"100"_s, u"100"_s,
          u"18"_s, u"0"_s}},
        // a total with no quantity has no unit value: the new quantity builds the item again
        {"a zero quantity divides nothing", u"TEN600"_s, {{"QTDPED", "0"}, {"VLRITE", "50"}, {"QTDPED", "2"}},
         valores,
         {u"2"_s, u"1.0000"_s, u"2"_s, u"0.0000"_s, u"0.0000"_s, u"0.00"_s, u"0.00"_s, u"0.00"_s, u"0"_s, u"0"_s,
          u"0"_s}},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nota);
        novoItem(c.codigo);
        for (const Passo &p : c.passos)
            celula(QString::fromLatin1(p.campo), QString::fromLatin1(p.valor));
        QStringList obtido;
        for (const QString &campo : c.campos)
            obtido << itens().FieldByName(campo).AsString();
        EXPECT_EQ(obtido, c.esperado);
        // the parts add up
        EXPECT_NEAR(num("VLRBRU") + num("VLRDES"), num("VLRITE"), 0.005);
        EXPECT_DOUBLE_EQ(num("QTDITE"), num("QTDPED") * num("VALCON"));
        EXPECT_EQ(mensagens(), QStringList());
    }
}

// The purchase multiple, the conversion factor and the ICMS percentage refuse what they must,
// as the messages say; a multiple too small to count is no multiple.
TEST_F(ItensPedidoCompra, MultipleFactorAndIcmsGuards)
{
    abre();
    struct Caso {
        const char *nota;
        QString codigo;
        const char *campo;
        const char *valor;
        QString campoLido, lido;
        QStringList mensagens;
    };
    const QString multiplo6 = u"A quantidade inserida deve ser um número múltiplo do número: 6."_s;
    const Caso casos[] = {
        {"12 of 6", u"BER800-PT-M"_s, "QTDPED", "12", u"QTDPED"_s, u"12"_s, {}},
        {"8 of 6", u"BER800-PT-M"_s, "QTDPED", "8", u"QTDPED"_s, u"0"_s, {multiplo6}},
        {"4 of 6", u"BER800-PT-M"_s, "QTDPED", "4", u"QTDPED"_s, u"0"_s, {multiplo6}},
        {"1.5 of 0.5", u"TEN600-U"_s, "QTDPED", "1.5", u"QTDPED"_s, u"1.5"_s, {}},
        {"3 of 0.001", u"COP'700"_s, "QTDPED", "3", u"QTDPED"_s, u"3"_s, {}},
        {"factor 0", u"TEN600-U"_s, "VALCON", "0", u"VALCON"_s, u"1"_s, {u"Fator de Conversão deve ser maior que 0."_s}},
        {"ICMS 150", u"TEN600-U"_s, "ICMITE", "150", u"ICMITE"_s, u"12"_s,
         {u"Porcentagem de ICMS deve ser menor ou igual a 100"_s}},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nota);
        novoItem(c.codigo);
        celula(u"ICMITE"_s, u"12"_s);
        mensagens();
        celula(QString::fromLatin1(c.campo), QString::fromLatin1(c.valor));
        EXPECT_EQ(itens().FieldByName(c.campoLido).AsString(), c.lido);
        EXPECT_EQ(mensagens(), c.mensagens);
    }
}

// A typed value whose derived values the item's columns cannot hold (a quantity, a unit value
// or a factor that fits its own column, the total or the quantity moved past theirs): the
// typed cell and every value it derives go back to what the row held, and the buyer reads why
// in Portuguese.
TEST_F(ItensPedidoCompra, AValuePastTheColumnsPutsTheItemBack)
{
    abre();
    const QStringList campos = {u"QTDPED"_s, u"QTDITE"_s, u"VLRUNI"_s, u"VLRUSD"_s, u"VLRBRU"_s,
                                u"VLRDES"_s, u"VLRITE"_s, u"BASICM"_s, u"VLRICM"_s, u"TOTMTC"_s};
    const auto figuras = [&] {
        QStringList f;
        for (const QString &c : campos)
            f << itens().FieldByName(c).AsString();
        return f.join(u' ');
    };
    struct Caso {
        const char *nota;
        const char *campo;
        const char *valor;
        QString mensagem;
    };
    const QString derivados = u"os valores calculados do item passariam do que suas colunas aceitam. "
                              "O item voltou aos valores que tinha."_s;
    const Caso casos[] = {
        {"a quantity whose total does not fit", "QTDPED", "9999999999",
         u"Com o valor digitado em \"Quantidade Pedida\", "_s + derivados},
        {"a unit value whose total does not fit", "VLRUNI", "9999999999",
         u"Com o valor digitado em \"Valor Unitário\", "_s + derivados},
        {"a factor whose quantity moved does not fit", "VALCON", "9999999999",
         u"Com o valor digitado em \"Fator de Conversão\", "_s + derivados},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nota);
        linha(1);
        const QString antes = figuras();
        const double vlrtot = dm->Pedido->FieldByName(u"VLRTOT"_s).AsFloat();
        celula(QString::fromLatin1(c.campo), QString::fromLatin1(c.valor));
        itens().First();
        EXPECT_EQ(mensagens(), QStringList{c.mensagem});
        EXPECT_EQ(figuras(), antes);
        EXPECT_FALSE(itens().Editing());
        EXPECT_DOUBLE_EQ(dm->Pedido->FieldByName(u"VLRTOT"_s).AsFloat(), vlrtot);
    }
    // the row still takes a value that fits
    linha(1);
    celula(u"QTDPED"_s, u"3"_s);
    itens().First();
    EXPECT_EQ(mensagens(), QStringList());
    EXPECT_EQ(txt("QTDITE"), u"3"_s);
    EXPECT_DOUBLE_EQ(num("VLRITE"), 3 * num("VLRUNI"));
}

// A grade item without a conversion factor (VALCON empty, or 0 as some stores hold) comes in
// with factor 1: the quantity moved and the values agree, and the order can be saved with it.
TEST_F(ItensPedidoCompra, GradeItemWithoutFactorCountsAsOne)
{
    for (const char *valcon : {"NULL", "0"}) {
        SCOPED_TRACE(valcon);
        suite->Exec(u"UPDATE tt_gra SET valcon = %1 WHERE refpro = 'CAL200-AZ-G'"_s.arg(QString::fromLatin1(valcon)));
        const auto volta = qScopeGuard([] { suite->Exec(u"UPDATE tt_gra SET valcon = 1 WHERE refpro = 'CAL200-AZ-G'"_s); });
        abre();
        novoItem(u"CAL200-AZ-G"_s);
        ASSERT_EQ(txt("REFPRO"), u"CAL200-AZ-G"_s);
        celula(u"QTDPED"_s, u"3"_s);
        itens().Last();
        EXPECT_EQ(mensagens(), QStringList());
        EXPECT_EQ(num("VALCON"), 1);
        EXPECT_EQ(num("QTDITE"), 3);
        EXPECT_GT(num("VLRUNI"), 0);
        EXPECT_DOUBLE_EQ(num("VLRITE"), ArredondaDecimais(3 * num("VLRUNI"), 2));
        EXPECT_NEAR(num("VLRBRU") + num("VLRDES"), num("VLRITE"), 0.005);
        EXPECT_NEAR(num("VLRUSD") * num("QTDPED"), num("VLRBRU"), 0.005);
        frm.reset();
        dm.reset();
    }
}

// ---------------------------------------------------------------- deleting

// A delivered item stays; an open one goes with its discounts, the header's totals those of
// the items left. The marked ones go the same way, a delivered one among them kept.
TEST_F(ItensPedidoCompra, DeleteAndDeleteMarked)
{
    const auto totais = [this] {
        double qtd = 0, valor = 0, frete = 0;
        Query &q = itens();
        for (q.First(); !q.Eof(); q.Next()) {
            qtd += q.FieldByName(u"QTDPED"_s).AsFloat();
            valor += q.FieldByName(u"VLRITE"_s).AsFloat() * (1 + q.FieldByName(u"IPIITE"_s).AsFloat() / 100);
            frete += q.FieldByName(u"VLRFRE"_s).AsFloat();
        }
        const Query &p = *dm->Pedido;
        EXPECT_NEAR(p.FieldByName(u"QTDTOT"_s).AsFloat(), qtd, 1e-9);
        EXPECT_NEAR(p.FieldByName(u"VLRTOT"_s).AsFloat(), valor, 0.005);
        EXPECT_NEAR(p.FieldByName(u"VLRFRE"_s).AsFloat(), frete, 1e-9);
    };
    const auto descontos = [this] {
        QStringList r;
        Query &d = *dm->quDescon;
        d.SetFiltered(false);
        for (d.First(); !d.Eof(); d.Next())
            r << d.FieldByName(u"SEQIPE"_s).AsString().trimmed();
        return r;
    };
    abre();
    totais();
    linha(2);
    QTest::mouseClick(W<QToolButton>("btExcluiItem"), Qt::LeftButton);
    EXPECT_EQ(mensagens(), QStringList{u"Não é possível eliminar um item já entregue."_s});
    EXPECT_EQ(itens().RecordCount(), 3);
    linha(1);
    QTest::mouseClick(W<QToolButton>("btExcluiItem"), Qt::LeftButton);
    EXPECT_EQ(mensagens(), QStringList());
    EXPECT_EQ(refs(), (QStringList{u"CAL200-AZ-M 1"_s, u"CAL200-AZ-G 2"_s}));
    EXPECT_EQ(descontos(), (QStringList{u"940102"_s, u"940103"_s}));
    totais();
    EXPECT_TRUE(acoes.chamadas.contains(u"CalculaDescontoPedido"_s));

    // both left marked: the delivered one stays, the other goes
    QTest::mouseClick(W<QToolButton>("btMarcaTodos"), Qt::LeftButton);
    QTest::mouseClick(W<QToolButton>("btExcluiSelecionados"), Qt::LeftButton);
    EXPECT_EQ(mensagens(), QStringList{u"Não é possível eliminar um item já entregue."_s});
    EXPECT_EQ(refs(), (QStringList{u"CAL200-AZ-M 1"_s}));
    EXPECT_EQ(descontos(), (QStringList{u"940102"_s}));
    totais();
}

// ---------------------------------------------------------------- grid rules

// A cancelled item a receipt took makes the grid read-only while it is current.
TEST_F(ItensPedidoCompra, ReadOnlyWhileOnACancelledReceiptItem)
{
    abre(40);
    linha(3);
    EXPECT_TRUE(grade()->ReadOnly());
    linha(1);
    EXPECT_FALSE(grade()->ReadOnly());
    linha(4);   // cancelled, no receipt
    EXPECT_FALSE(grade()->ReadOnly());

    // on a cancelled order the Down key at the last item opens no new row
    frm.reset();
    dm.reset();
    abre(17);
    linha(itens().RecordCount());
    const int quantos = itens().RecordCount();
    QTest::keyClick(grade(), Qt::Key_Down);
    EXPECT_EQ(itens().RecordCount(), quantos);
    EXPECT_FALSE(itens().Editing());
    EXPECT_EQ(itens().RecNo(), quantos);
}

// The history shows the current item, also when it is already open; the hand-over is cleared.
TEST_F(ItensPedidoCompra, HistoryOfTheCurrentItem)
{
    AmbienteShell ambiente;
    LoginPendente = false;
    RegistraFormularioHistoricoProduto();
    TfrmMenu janela;
    janela.DefineEncerramento([] {});
    janela.resize(1366, 768);
    janela.show();
    QApplication::processEvents();
    abre();
    const auto historico = [&janela] { return janela.findChild<TFrmhispro *>(); };
    const auto referencia = [&historico] {
        auto *e = historico()->findChild<QLineEdit *>(u"ComboCodRef"_s);
        return e ? e->text() : QString();
    };
    linha(1);
    QTest::mouseClick(W<QToolButton>("btHistorico"), Qt::LeftButton);
    QApplication::processEvents();
    ASSERT_NE(historico(), nullptr);
    EXPECT_EQ(referencia(), u"CAL200-AZ-P"_s);
    EXPECT_EQ(ReferenciaHistorico(), QString());
    TFrmhispro *primeira = historico();
    linha(3);
    QTest::mouseClick(W<QToolButton>("btHistorico"), Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_EQ(historico(), primeira);
    EXPECT_EQ(referencia(), u"CAL200-AZ-G"_s);
    EXPECT_EQ(ReferenciaHistorico(), QString());
    janela.AreaTrabalho()->closeAllSubWindows();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Replicating to every row, to marked rows with none marked, and a quantity taking each row's
// whole chain.
TEST_F(ItensPedidoCompra, Replication)
{
    abre();
    linha(1);
    grade()->setCurrentIndex(grade()->model()->index(0, grade()->ColumnIndex(u"ISEICM"_s)));
    celula(u"ISEICM"_s, u"7"_s);
    auto *todos = W<QMenu>("pm_Replicar")->findChild<QAction *>(u"mi_ReplicarParaTodos"_s);
    auto *marcados = W<QMenu>("pm_Replicar")->findChild<QAction *>(u"mi_ReplicarParaMarcados"_s);
    grade()->setCurrentIndex(grade()->model()->index(0, grade()->ColumnIndex(u"ISEICM"_s)));
    EXPECT_EQ(todos->text(), u"Replicar 'Isento ICMS' para todos"_s);
    EXPECT_EQ(marcados->text(), u"Replicar 'Isento ICMS' para marcados"_s);
    linha(1);
    grade()->setCurrentIndex(grade()->model()->index(0, grade()->ColumnIndex(u"ISEICM"_s)));
    marcados->trigger();
    QStringList isentos;
    for (itens().First(); !itens().Eof(); itens().Next())
        isentos << txt("ISEICM");
    EXPECT_EQ(isentos, (QStringList{u"7"_s, u"0.00"_s, u"0.00"_s}));
    linha(1);
    grade()->setCurrentIndex(grade()->model()->index(0, grade()->ColumnIndex(u"ISEICM"_s)));
    todos->trigger();
    EXPECT_EQ(mensagens(), QStringList());
    EXPECT_EQ(itens().RecNo(), 1);
    isentos.clear();
    for (itens().First(); !itens().Eof(); itens().Next())
        isentos << txt("ISEICM");
    EXPECT_EQ(isentos, (QStringList{u"7"_s, u"7"_s, u"7"_s}));

    // a quantity: each row's totals, ICMS and QTDITE follow
    linha(1);
    celula(u"QTDPED"_s, u"4"_s);
    linha(1);
    todos->trigger();
    QStringList figuras;
    for (itens().First(); !itens().Eof(); itens().Next())
        figuras << QStringList{txt("QTDPED"), txt("QTDITE"), txt("VLRITE"), txt("BASICM"), txt("VLRICM")}.join(u' ');
    EXPECT_EQ(figuras, (QStringList{u"4 4 248.00 248 29.76"_s, u"4 4 248.00 248 29.76"_s, u"4 4 264.00 264 31.68"_s}));
}

// With the delivery-branch filter on, a new item is delivered to that branch.
TEST_F(ItensPedidoCompra, DeliveryBranchFilter)
{
    abre();
    auto *combo = W<QComboBox>("cbFiltroFilial");
    W<QCheckBox>("ckFiltroFilial")->setChecked(true);
    combo->setCurrentIndex(combo->findData(u"002"_s));
    Q_EMIT combo->activated(combo->currentIndex());
    EXPECT_EQ(refs(), QStringList{u"CAL200-AZ-G 3"_s});
    novoItem(u"TEN600"_s);
    EXPECT_EQ(refs(), (QStringList{u"CAL200-AZ-G 3"_s, u"TEN600 4"_s}));
    itens().Last();
    EXPECT_EQ(txt("FILENT"), u"002"_s);
    W<QCheckBox>("ckFiltroFilial")->setChecked(false);
    EXPECT_EQ(itens().RecordCount(), 4);
}

// ---------------------------------------------------------------- footer

// The volume footer under the items follows what the buyer types: the quantity of a stored
// item, a new item, a product without volume, an emptied quantity and a deleted item, each
// time the sum of quantity x volume (the demo store's volumes in m³), two decimals with the
// thousands separated.
TEST_F(ItensPedidoCompra, VolumeFooterFollowsTypedQuantities)
{
    abre();
    const auto rodape = [this] { return grade()->FooterValue(u"TOTMTC"_s); };
    struct Passo {
        const char *nota;
        std::function<void()> faz;
        QString rodape;
    };
    const Passo passos[] = {
        // 2 + 3 + 2 jeans of 0.004 m³
        {"as opened", [] {}, u"0,03"_s},
        {"a stored item's quantity typed",
         [this] {
             linha(1);
             celula(u"QTDPED"_s, u"250000"_s);
         },
         u"1.000,02"_s},
        {"a new item of a product without volume", [this] { novoItem(u"TEN600"_s); celula(u"QTDPED"_s, u"5"_s); },
         u"1.000,02"_s},
        // 5 T-shirts of 0.002 m³
        {"a new item with volume", [this] { novoItem(u"CAM100-PT-P"_s); celula(u"QTDPED"_s, u"5"_s); },
         u"1.000,03"_s},
        {"the typed quantity's item deleted",
         [this] {
             linha(1);
             QTest::mouseClick(W<QToolButton>("btExcluiItem"), Qt::LeftButton);
         },
         u"0,03"_s},
        // the cell emptied: no quantity, no volume (the stored blue G, now second)
        {"a quantity emptied",
         [this] {
             linha(2);
             celula(u"QTDPED"_s, QString());
         },
         u"0,02"_s},
    };
    for (const Passo &p : passos) {
        SCOPED_TRACE(p.nota);
        p.faz();
        EXPECT_EQ(rodape(), p.rodape);
        EXPECT_EQ(mensagens(), QStringList());
    }
}

// The item number and the state picture are frozen: with the values scrolled to the last
// column, the user still reads them at the left of the cells, and the current cell is not
// hidden under them.
TEST_F(ItensPedidoCompra, ItemNumberAndStateStayInSightWhenTheValuesScroll)
{
    abre();
    frm->resize(900, 620);
    frm->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(frm.get()));
    DBGrid *g = grade();
    const int ordite = g->ColumnIndex(u"ORDITE"_s), flgest = g->ColumnIndex(u"FLGEST"_s);
    ASSERT_EQ(ordite, 0);
    ASSERT_EQ(flgest, 1);
    auto *fixas = g->findChild<QTableView *>(u"FrozenColumns"_s);
    ASSERT_NE(fixas, nullptr);
    ASSERT_TRUE(fixas->isVisible());
    EXPECT_EQ(g->FrozenWidth(), g->columnWidth(ordite) + g->columnWidth(flgest));

    linha(2);
    g->setCurrentIndex(g->model()->index(1, g->ColumnIndex(u"PRECOV"_s)));
    QApplication::processEvents();
    EXPECT_GT(g->horizontalScrollBar()->value(), g->FrozenWidth());
    EXPECT_LT(g->visualRect(g->model()->index(0, flgest)).right(), 0);
    EXPECT_GE(g->visualRect(g->currentIndex()).left(), g->FrozenWidth());
    const QRect celulas = g->viewport()->geometry();
    for (int linhaGrade : {0, 1}) {
        SCOPED_TRACE(linhaGrade);
        const QPoint numero = celulas.topLeft() + QPoint(4, g->rowHeight(0) * linhaGrade + g->rowHeight(0) / 2);
        const QPoint estado = numero + QPoint(g->columnWidth(ordite) + 4, 0);
        EXPECT_EQ(g->childAt(numero), fixas->viewport());
        EXPECT_EQ(fixas->indexAt(fixas->viewport()->mapFrom(g, numero)), g->model()->index(linhaGrade, ordite));
        EXPECT_EQ(fixas->indexAt(fixas->viewport()->mapFrom(g, estado)), g->model()->index(linhaGrade, flgest));
    }
    // a click on a frozen cell takes the cursor to its row
    QTest::mouseClick(fixas->viewport(), Qt::LeftButton, {}, fixas->visualRect(g->model()->index(0, ordite)).center());
    EXPECT_EQ(itens().RecNo(), 1);
    SalvaTela(frm.get(), u"ljfcdped_itens_rolagem"_s);
}

TEST_F(ItensPedidoCompra, Screenshot)
{
    abre();
    novoItem(u"TEN600"_s);
    celula(u"QTDPED"_s, u"3"_s);
    SalvaTela(frm.get(), u"ljfcdped_itens_pedido"_s);
}
