// The store's buying and stocking day, one story through the real screens on the demo store:
// the buyer completes the jeans supplier's open order 15 at "Registro de Pedidos" (a quantity
// typed, "Salva e Imprime" with the built-in layout), the manager authorises it (the program
// that authorises orders: a step of the fixture), the receiving clerk counts part of it at
// "Recepção" (the order imported, the quantities counted, saved and printed) and the receipt
// moves no stock and no order; the invoice is booked as a purchase (the program that books
// invoices: the fixture again); the stock clerk moves part of it to the showroom and writes off
// a damaged pair at "Lançamento no Estoque", and "Saldo" shows per sub-stock what the movements
// add up to. After each step another station reads what the tables hold.
#include "dia_de_entrega.h"

#include "foundation/ljfmsger.h"
#include "platform/widgets/dbgrid.h"
#include "pricing/ljfatuifc.h"
#include "pricing/pricing_forms.h"
#include "products/products_forms.h"
#include "purchasing/ljdcdped.h"
#include "purchasing/ljdrecpro.h"
#include "purchasing/ljfbuscaped.h"
#include "purchasing/ljfcdped.h"
#include "purchasing/ljdlcped.h"
#include "purchasing/ljflcped.h"
#include "purchasing/ljfrecpro.h"
#include "purchasing/purchasing_forms.h"
#include "shell/ljddomin.h"
#include "shell/rbpopmen.h"
#include "shipping/ljdetqpr.h"
#include "shipping/ljfetqpr.h"
#include "stock/ljdhismov.h"
#include "stock/ljdhispro.h"
#include "stock/ljdsalest.h"
#include "stock/ljfhismov.h"
#include "stock/ljfhispro.h"
#include "stock/ljflcto.h"
#include "stock/ljfsalest.h"
#include "stock/stock_forms.h"
#include "support/celula_grade.h"
#include "support/screenshot.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDate>
#include <QDateEdit>
#include <QDialog>
#include <QEvent>
#include <QScrollBar>
#include <QLineEdit>
#include <QMenu>
#include <QPoint>
#include <QModelIndex>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QString>
#include <QStringList>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <QWidget>

using namespace Qt::StringLiterals;

namespace {

const road::Pessoa kComprador{u"COMPRADOR"_s, QString(), u"314159"_s};
const road::Pessoa kRecebedor{u"RECEBEDOR"_s, QString(), u"271828"_s};
const road::Pessoa kEstoquista{u"ESTOQUISTA"_s, QString(), u"161803"_s};

// Order 15's stored items as "item|reference|quantity|value", by item.
const QString kSqlItensPedido =
    u"SELECT ipe.numite || '|' || gra.refpro || '|' || to_char(ipe.qtdped, 'FM9990.##') || '|' || "
    "to_char(ipe.vlrite, 'FM99990.00') FROM tt_ipe ipe JOIN tt_gra gra ON gra.filmat = ipe.filmat "
    "AND gra.codmat = ipe.codmat AND gra.codcor = ipe.codcor AND gra.codtam = ipe.codtam "
    "WHERE ipe.codfil = '001' AND ipe.numped = '      15' ORDER BY ipe.numite"_s;

// What a receipt must leave as it is: the balances, the movements, the entries, what the
// orders received.
const QString kSqlEstoqueEPedidos =
    u"SELECT (SELECT count(*) FROM tt_lan) || '|' || (SELECT count(*) FROM tr_mov) || '|' || "
    "(SELECT COALESCE(sum(qtdest), 0) FROM tt_sal) || '|' || (SELECT COALESCE(sum(qtdent), 0) FROM tt_ipe) || '|' || "
    "(SELECT string_agg(flgest, '' ORDER BY codfil, numped) FROM tt_ped)"_s;

} // namespace

class ComprasDaLoja : public road::DiaDeEntrega {
protected:
    static void SetUpTestSuite()
    {
        DiaDeEntrega::SetUpTestSuite();
        RegisterStockForms();
        RegisterProductsForms();
        RegisterPricingForms();
        RegisterPurchasingForms();
        // the supplier-tax queue the demo's rows filled, worked off as its screen does
        TfrmAtualizaIFC fila;
        fila.ProcessaFila();
        ASSERT_EQ(fila.Estado(), 'S');
    }

    void SetUp() override
    {
        DiaDeEntrega::SetUp();
        TfrmPedCompra::ImprimeAoSalvar = false;
        TfrmPedCompra::LayoutEscolhido.clear();
        respondeDialogos = [this](QDialog &d) {
            if (auto *erro = qobject_cast<TfrmMsgDBError *>(&d)) {
                errosBanco << erro->TextoExibido();
                d.setResult(QDialog::Accepted);
            } else if (d.objectName() == u"frmParcela"_s) {
                // two instalments 30 days apart (the supplier has no terms on file), F12
                parcelasSugeridas = true;
                for (const auto &[campo, texto] : {std::pair{"QTDPAR", "2"}, std::pair{"INTDIA", "30"}}) {
                    auto *e = d.findChild<QSpinBox *>(QLatin1String(campo));
                    ASSERT_NE(e, nullptr) << campo;
                    e->setFocus();
                    e->selectAll();
                    QTest::keyClicks(e, QLatin1String(texto));
                }
                QTest::keyClick(&d, Qt::Key_F12);
            } else if (auto *achaPedido = qobject_cast<TfrmAchaPed *>(&d); achaPedido && aoAcharPedido) {
                aoAcharPedido(*achaPedido);
            } else if (auto *busca = qobject_cast<TfrmBuscaPedidos *>(&d); busca && aoBuscarPedidos) {
                aoBuscarPedidos(*busca);
            }
        };
    }
    // The person logs in; the dialogs of the day are answered as the steps expect.
    void EntraNaLoja(const road::Pessoa &pessoa)
    {
        Entra(pessoa);
        aoAbrirDialogo = respondeDialogos;
    }
    void TearDown() override
    {
        TfrmPedCompra::ImprimeAoSalvar = false;
        TfrmPedCompra::LayoutEscolhido.clear();
        DiaDeEntrega::TearDown();
    }

    // What the user was told since the last look: the message boxes and the database-error form.
    QStringList Avisos()
    {
        QStringList t = respostas.Texts() + errosBanco;
        respostas.Clear();
        errosBanco.clear();
        return t;
    }
    static void Tecla(QWidget *tela, Qt::Key tecla, Qt::KeyboardModifiers modificadores = Qt::NoModifier)
    {
        QWidget *foco = QApplication::focusWidget();
        QTest::keyClick(foco && tela->isAncestorOf(foco) ? foco : tela, tecla, modificadores);
        QApplication::processEvents();
    }
    // Types into the line edit of that name and leaves it with Enter.
    static void DigitaCampo(QWidget *tela, const char *nome, const QString &texto)
    {
        auto *e = tela->findChild<QLineEdit *>(QString::fromLatin1(nome));
        ASSERT_NE(e, nullptr) << nome;
        QApplication::setActiveWindow(tela->window());
        e->setFocus();
        e->selectAll();
        QTest::keyClick(e, Qt::Key_Delete);
        QTest::keyClicks(e, texto);
        QTest::keyClick(e, Qt::Key_Return);
        QApplication::processEvents();
    }

    // ---- buying

    TfrmPedCompra *pedido = nullptr;

    // The buyer opens order 15 at "Registro de Pedidos", types 10 pairs of the first item's
    // jeans, and saves and prints it with the built-in layout ("Salva e Imprime", "Padrão"):
    // the items and the header's totals stored to the cent, the instalments adding up to the
    // net value, the print showing the items, the totals and the instalments.
    void CompradorCompletaEImprimeOPedido()
    {
        ASSERT_NO_FATAL_FAILURE(EntraNaLoja(kComprador));
        // the buyer does not receive goods
        EXPECT_FALSE(ItemMenu(u"MenuRecepcao"_s)->isEnabled());
        pedido = AbrePeloMenu<TfrmPedCompra>(u"MenuRegistroDePedidos"_s, u"frmPedCompra"_s);
        ASSERT_NE(pedido, nullptr);
        DigitaCampo(pedido, "EditCodigo", u"15"_s);
        ASSERT_TRUE(pedido->EmEdicao) << Avisos().join(u'|').toStdString();
        EXPECT_EQ(Linhas(kSqlItensPedido), (QStringList{u"1|CAL200-AZ-M|8|496.00"_s, u"2|CAL200-AZ-G|6|372.00"_s}));

        auto *abas = pedido->findChild<QTabWidget *>(u"pcPedido"_s);
        ASSERT_NE(abas, nullptr);
        abas->setCurrentIndex(1);
        QApplication::processEvents();
        ASSERT_TRUE(DigitaCelulaGrade(pedido->findChild<DBGrid *>(u"DBGridItens"_s), 0, u"QTDPED"_s, u"10"_s));
        // the instalments split again over the new net value ("Sugere", F12 in its dialog)
        auto *sugere = pedido->findChild<QToolButton *>(u"btSugereCondicao"_s);
        ASSERT_NE(sugere, nullptr);
        for (QWidget *w = sugere->parentWidget(); w && w != pedido; w = w->parentWidget())
            if (auto *pagina = qobject_cast<QTabWidget *>(w->parentWidget() ? w->parentWidget()->parentWidget() : nullptr))
                pagina->setCurrentWidget(w);
        QApplication::processEvents();
        ASSERT_TRUE(sugere->isVisible());
        QTest::mouseClick(sugere, Qt::LeftButton);
        EXPECT_TRUE(parcelasSugeridas);
        SalvaTela(pedido, u"road_pedido_compra"_s);

        // "Salva e Imprime" -> "Padrão" from the OK button's menu
        TRBPopupMenu *menu = pedido->PopupMenuPrincipal;
        ASSERT_NE(menu, nullptr);
        menu->AtualizaMenu();
        QAction *padrao = nullptr;
        for (QAction *a : menu->findChildren<QAction *>())
            if (a->objectName() == u"MenuPadrao"_s)
                padrao = a;
        ASSERT_NE(padrao, nullptr);
        padrao->trigger();
        QApplication::processEvents();
        EXPECT_EQ(Avisos(), QStringList());
        EXPECT_FALSE(pedido->EmEdicao);

        EXPECT_EQ(Linhas(kSqlItensPedido), (QStringList{u"1|CAL200-AZ-M|10|620.00"_s, u"2|CAL200-AZ-G|6|372.00"_s}));
        // the header holds the sum of its items; the instalments add up to its net value
        EXPECT_EQ(Valor(u"SELECT to_char(qtdtot, 'FM9990.##') || '|' || to_char(vlrtot, 'FM99990.00') || '|' || "
                        "(vlrtot = (SELECT sum(vlrite) FROM tt_ipe i WHERE i.codfil = p.codfil AND i.numped = p.numped))"
                        " FROM tt_ped p WHERE codfil = '001' AND numped = '      15'"_s)
                      .toString(),
                  u"16|992.00|true"_s);
        EXPECT_EQ(Valor(u"SELECT count(*) || '|' || (sum(c.vlrpar) = min(p.vlrliq)) FROM tt_cpe c JOIN tt_ped p"
                        " USING (codfil, numped) WHERE codfil = '001' AND numped = '      15'"_s)
                      .toString(),
                  u"2|true"_s);
        const QString liquido = QLocale(QLocale::Portuguese, QLocale::Brazil)
                                    .toString(Valor(u"SELECT vlrliq FROM tt_ped WHERE codfil = '001' AND numped = '      15'"_s)
                                                  .toDouble(),
                                              'f', 2);

        const QString impresso = UltimaImpressao(u"road_pedido_compra"_s);
        for (const QString &esperado : {u"Pedido:"_s, u"15"_s, u"SA-55871"_s, u"CAL200-AZ-M"_s, u"CAL200-AZ-G"_s,
                                        u"Valor dos Produtos:"_s, u"992,00"_s, u"Valor Líquido:"_s, liquido,
                                        u"Vencimento"_s, u"COMPRADOR"_s})
            EXPECT_TRUE(impresso.contains(esperado)) << esperado.toStdString() << "\n" << impresso.toStdString();

        // The order lookup ("Busca") finds it by the supplier's order number over the last
        // month; F12 takes it into the screen.
        QStringList achados;
        aoAcharPedido = [&achados](TfrmAchaPed &busca) {
            busca.findChild<QDateEdit *>(u"dtInicial"_s)->setDate(QDate::currentDate().addDays(-30));
            busca.findChild<QDateEdit *>(u"dtFinal"_s)->setDate(QDate::currentDate());
            auto *pedidoFornecedor = busca.findChild<QCheckBox *>(u"ckPedFor"_s);
            pedidoFornecedor->setChecked(true);
            auto *numero = busca.findChild<QLineEdit *>(u"edPedFor"_s);
            numero->setFocus();
            QTest::keyClicks(numero, u"SA-55871"_s);
            QTest::keyClick(pedidoFornecedor, Qt::Key_F4);
            QApplication::processEvents();
            Query &lista = *dmAchaPed->qrDin_Pedido;
            if (!lista.Active())
                return;
            for (lista.First(); !lista.Eof(); lista.Next())
                achados << lista.FieldByName(u"NUMPED"_s).AsString().trimmed();
            lista.First();
            QTest::keyClick(pedidoFornecedor, Qt::Key_F12);
        };
        pedido->findChild<QPushButton *>(u"btBusca"_s)->click();
        aoAcharPedido = nullptr;
        QApplication::processEvents();
        EXPECT_EQ(achados, QStringList{u"15"_s});

        // Two buyers on one order: this buyer, with the order found, types the supplier's new
        // order number while a buyer at another station saves a note on it. OK is refused in
        // Portuguese, nothing written, the typed number kept; the buyer abandons the change.
        ASSERT_TRUE(pedido->EmEdicao) << Avisos().join(u'|').toStdString();
        EXPECT_EQ(pedido->findChild<QLineEdit *>(u"EditCodigo"_s)->text().trimmed(), u"15"_s);
        auto *numeroFornecedor = pedido->findChild<QLineEdit *>(u"DBPEDFOR"_s);
        ASSERT_NE(numeroFornecedor, nullptr);
        abas->setCurrentIndex(0);
        QApplication::processEvents();
        numeroFornecedor->setFocus();
        numeroFornecedor->selectAll();
        QTest::keyClicks(numeroFornecedor, u"SA-55871-B"_s);
        QTest::keyClick(numeroFornecedor, Qt::Key_Tab);
        outra.ExecuteDirect(u"UPDATE tt_ped SET observ = 'Confirmado por telefone.' WHERE codfil = '001' AND numped = '      15'"_s);
        const QString versao =
            Valor(u"SELECT versao FROM tt_ped WHERE codfil = '001' AND numped = '      15'"_s).toString();
        auto *ok = pedido->findChild<QToolButton *>(u"btOk"_s);
        ASSERT_NE(ok, nullptr);
        QTest::mouseClick(ok, Qt::LeftButton, Qt::NoModifier, QPoint(4, ok->height() / 2));
        QApplication::processEvents();
        EXPECT_EQ(Avisos(), QStringList{TfrmPedCompra::kPedidoAlteradoOutraEstacao});
        EXPECT_TRUE(pedido->EmEdicao);
        EXPECT_EQ(numeroFornecedor->text(), u"SA-55871-B"_s);
        EXPECT_EQ(Valor(u"SELECT pedfor || '|' || versao FROM tt_ped WHERE codfil = '001' AND numped = '      15'"_s)
                      .toString(),
                  u"SA-55871|"_s + versao);
        EXPECT_EQ(Linhas(kSqlItensPedido), (QStringList{u"1|CAL200-AZ-M|10|620.00"_s, u"2|CAL200-AZ-G|6|372.00"_s}));
        respostas.Queue(mb::IDYES);
        pedido->findChild<QPushButton *>(u"btDesfaz"_s)->click();
        QApplication::processEvents();
        EXPECT_EQ(Avisos(), QStringList{u"Foram alterados dados do pedido. Deseja abandonar as alterações?"_s});
        EXPECT_FALSE(pedido->EmEdicao);
        Fecha(u"frmPedCompra"_s);
    }

    // The manager authorises order 15 in the program that authorises orders (a step of the
    // fixture).
    void GerenteAutorizaOPedido()
    {
        outra.ExecuteDirect(u"UPDATE tt_ped SET flgest = '2', filapr = '001', codapr = '     2'"
                            " WHERE codfil = '001' AND numped = '      15'"_s);
    }

    // ---- receiving

    TfrmRecProduto *recepcao = nullptr;

    // The receiving clerk opens "Recepção", types the key of the supplier's invoice 77001,
    // imports order 15 and counts 7 of the 10 pairs of the first item and the 6 of the second;
    // F12 saves and prints the count. The receipt is stored with the order's items and what
    // was counted; it moves no stock and no order.
    void RecebedorRecebeParteDoPedido()
    {
        const QString antes = Valor(kSqlEstoqueEPedidos).toString();
        ASSERT_NO_FATAL_FAILURE(EntraNaLoja(kRecebedor));
        EXPECT_FALSE(ItemMenu(u"MenuRegistroDePedidos"_s)->isEnabled());
        recepcao = AbrePeloMenu<TfrmRecProduto>(u"MenuRecepcao"_s, u"frmRecProduto"_s);
        ASSERT_NE(recepcao, nullptr);
        auto *filial = recepcao->findChild<QComboBox *>(u"EditFilial"_s);
        ASSERT_NE(filial, nullptr);
        filial->setCurrentIndex(filial->findData(u"001"_s));
        DigitaCampo(recepcao, "ComboDlgFor", u"102"_s);
        DigitaCampo(recepcao, "edNroSerie", u"1"_s);
        DigitaCampo(recepcao, "edSubserie", QString());
        DigitaCampo(recepcao, "edNroNota", u"77001"_s);
        ASSERT_TRUE(recepcao->EmEdicao()) << Avisos().join(u'|').toStdString();

        // "Pedidos": order 15 typed into the search, searched and confirmed
        aoBuscarPedidos = [](TfrmBuscaPedidos &busca) {
            Query &digitados = *busca.Dados->qrDin_BuscaVazia;
            digitados.Append();
            digitados.FieldByName(u"CODFIL"_s).SetValue(u"001"_s);
            digitados.FieldByName(u"NUMPED"_s).SetValue(u"15"_s);
            digitados.Post();
            busca.btPesquisaClick();
            busca.btConfirmaClick();
        };
        auto *pedidos = recepcao->findChild<QToolButton *>(u"btnPedidos"_s);
        ASSERT_NE(pedidos, nullptr);
        pedidos->click();
        aoBuscarPedidos = nullptr;
        QApplication::processEvents();
        TdmRecProduto *dados = dmRecProduto;
        ASSERT_NE(dados, nullptr);
        QStringList importados;
        for (dados->Item->First(); !dados->Item->Eof(); dados->Item->Next())
            importados << dados->Item->FieldByName(u"CODBUS"_s).AsString().trimmed();
        EXPECT_EQ(importados.size(), 2) << importados.join(u',').toStdString();

        auto *grade = recepcao->findChild<DBGrid *>(u"gdItens"_s);
        ASSERT_NE(grade, nullptr);
        // the counts, by the line of each item
        for (int linha = 0; linha < dados->Item->RecordCount(); ++linha) {
            dados->Item->SetRecNo(linha + 1);
            const bool primeiro = dados->Item->FieldByName(u"CODTAM"_s).AsInteger() == 12;
            ASSERT_TRUE(DigitaCelulaGrade(grade, linha, u"QTDITE"_s, primeiro ? u"7"_s : u"6"_s));
        }
        SalvaTela(recepcao, u"road_recepcao"_s);
        Tecla(recepcao, Qt::Key_F12);
        EXPECT_EQ(Avisos(), QStringList());
        EXPECT_FALSE(recepcao->EmEdicao());

        EXPECT_EQ(Linhas(u"SELECT gra.refpro || '|' || irc.qtdite::float8 FROM tt_irc irc JOIN tt_rcp rcp USING (codfil, sequen)"
                         " JOIN tt_gra gra ON gra.filmat = irc.filmat AND gra.codmat = irc.codmat"
                         " AND gra.codcor = irc.codcor AND gra.codtam = irc.codtam"
                         " WHERE rcp.codfor = '   102' AND rcp.numnot = '    77001' ORDER BY gra.refpro"_s),
                  (QStringList{u"CAL200-AZ-G|6"_s, u"CAL200-AZ-M|7"_s}));
        EXPECT_EQ(Valor(kSqlEstoqueEPedidos).toString(), antes);

        const QString impresso = UltimaImpressao(u"road_recepcao"_s);
        // the lines as imported: the order's search code, the size, the count
        const QString simples = impresso.simplified();
        for (const QString &esperado : {u"Recepção de Produtos"_s, u"SERRA AZUL"_s, u"Nº Nota: 77001"_s,
                                        u"CAL200-AZ CALÇA JEANS SLIM LAVAGEM ESCURA AZUL G 6 UNIDADE"_s,
                                        u"CAL200-AZ CALÇA JEANS SLIM LAVAGEM ESCURA AZUL M 7 UNIDADE"_s, u"RECEBEDOR"_s})
            EXPECT_TRUE(simples.contains(esperado)) << esperado.toStdString() << "\n" << impresso.toStdString();

        // Two receivers on one receipt: this clerk opens it again and types the volumes while a
        // clerk at another station saves the volumes she counted. The save is refused in Portuguese,
        // nothing written, the typed volumes kept; the clerk abandons the change.
        DigitaCampo(recepcao, "ComboDlgFor", u"102"_s);
        DigitaCampo(recepcao, "edNroSerie", u"1"_s);
        DigitaCampo(recepcao, "edSubserie", QString());
        DigitaCampo(recepcao, "edNroNota", u"77001"_s);
        ASSERT_TRUE(recepcao->EmEdicao()) << Avisos().join(u'|').toStdString();
        auto *volumes = recepcao->findChild<QSpinBox *>(u"DBNUMVOL"_s);
        ASSERT_NE(volumes, nullptr);
        volumes->setFocus();
        volumes->selectAll();
        QTest::keyClicks(volumes, u"4"_s);
        outra.ExecuteDirect(u"UPDATE tt_rcp SET numvol = 2 WHERE codfor = '   102' AND numnot = '    77001'"_s);
        recepcao->findChild<QAction *>(u"MenuItemSalva"_s)->trigger();
        QApplication::processEvents();
        EXPECT_EQ(Avisos(), QStringList{kRecepcaoAlterada});
        EXPECT_TRUE(recepcao->EmEdicao());
        EXPECT_EQ(volumes->value(), 4);
        EXPECT_EQ(Valor(u"SELECT numvol || '|' || (SELECT count(*) FROM tt_irc i WHERE i.codfil = r.codfil AND i.sequen = r.sequen)"
                        " FROM tt_rcp r WHERE codfor = '   102' AND numnot = '    77001'"_s)
                      .toString(),
                  u"2|2"_s);
        respostas.Queue(mb::IDYES);
        recepcao->BtnDesfazClick();
        EXPECT_EQ(Avisos(), QStringList{u"Foram alterados dados da recepção. Deseja abandonar as alterações?"_s});
        EXPECT_FALSE(recepcao->EmEdicao());
        Fecha(u"frmRecProduto"_s);
    }

    // ---- stock

    // The program that books supplier invoices books invoice 77001 as a purchase: the items
    // counted at the receipt, at the order's price, written as the demo's purchases are.
    void CompraLancadaPelaNota()
    {
        outra.ExecuteDirect(
            u"INSERT INTO tt_com (codfil, sequen, filfor, codfor, codser, subser, numnot, finnfe, datcmp, datope, flgest)"
            " VALUES ('001', '      7701', '001', '   102', '1', NULL, '    77001', '1', localtimestamp(0), localtimestamp(0), 'A');"
            "INSERT INTO tt_ico (codfil, sequen, numite, filmat, codmat, codcor, codtam, qtdmov, vlrmov, vlr_cm, vlrcmg,"
            " qtd_cm, cusrep, cusfre, sitmov)"
            " SELECT '001', '      7701', row_number() OVER (ORDER BY irc.numite), irc.filmat, irc.codmat, irc.codcor,"
            " irc.codtam, irc.qtdite, irc.qtdite * 62, irc.qtdite * 62, irc.qtdite * 62, irc.qtdite, 62, 0, 'N'"
            " FROM tt_irc irc JOIN tt_rcp rcp USING (codfil, sequen) WHERE rcp.codfor = '   102' AND rcp.numnot = '    77001'"_s);
    }

    // The balance of a grade item per sub-stock of branch 001 as the sum of its movements, and
    // as "codmul:quantity" rows.
    QStringList SomaDosMovimentos(const QString &refpro)
    {
        return Linhas(u"SELECT mov.codmul || ':' || to_char(sum(mov.qtdmov), 'FM99990.##') FROM tv_mov mov"
                      " JOIN tt_gra gra ON gra.filmat = mov.filmat AND gra.codmat = mov.codmat"
                      " AND gra.codcor = mov.codcor AND gra.codtam = mov.codtam"
                      " WHERE gra.refpro = '%1' AND mov.codfil = '001' AND mov.lanest = 'S' AND mov.sitmov <> 'C'"
                      " GROUP BY mov.codmul ORDER BY mov.codmul"_s.arg(refpro));
    }

    TFrmLcto *lancamento = nullptr;
    // The editor of a cell of the entry grid's current row, opened as a double click would.
    QWidget *CelulaLancamento(const QString &campo)
    {
        DBGrid *g = lancamento->findChild<DBGrid *>(u"Grade"_s);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        const QModelIndex i = g->model()->index(lancamento->Lancamento().RecNo() - 1, g->ColumnIndex(campo));
        g->setFocus();
        g->setCurrentIndex(i);
        g->edit(i);
        QWidget *editor = nullptr;
        for (QWidget *w : g->viewport()->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
            if (w->isVisible() && (qobject_cast<QLineEdit *>(w) || qobject_cast<QComboBox *>(w)))
                editor = w;
        return editor;
    }
    void DigitaLancamento(const QString &campo, const QString &texto)
    {
        auto *e = qobject_cast<QLineEdit *>(CelulaLancamento(campo));
        ASSERT_NE(e, nullptr) << campo.toStdString();
        e->selectAll();
        QTest::keyClick(e, Qt::Key_Backspace);
        QTest::keyClicks(e, texto);
        QTest::keyClick(e, Qt::Key_Return);
        QCoreApplication::processEvents();
    }
    void EscolheLancamento(const QString &campo, const QString &codigo)
    {
        auto *c = qobject_cast<QComboBox *>(CelulaLancamento(campo));
        ASSERT_NE(c, nullptr) << campo.toStdString();
        const int i = c->findData(codigo);
        ASSERT_GE(i, 0) << campo.toStdString() << " " << codigo.toStdString();
        c->setCurrentIndex(i);
        QTest::keyClick(c, Qt::Key_Return);
        QCoreApplication::processEvents();
    }
    // A row typed: "Inclui", branch, reason, reference, quantity, document, sub-stock (and the
    // sub-stock a transfer goes to).
    void LinhaLancamento(const QString &motivo, const QString &ref, const QString &qtd, const QString &para = {})
    {
        auto *inclui = lancamento->findChild<QToolButton *>(u"btInclui"_s);
        ASSERT_NE(inclui, nullptr);
        QTest::mouseClick(inclui, Qt::LeftButton);
        ASSERT_NO_FATAL_FAILURE(EscolheLancamento(u"CODFIL"_s, u"001"_s));
        ASSERT_NO_FATAL_FAILURE(EscolheLancamento(u"TIPLAN"_s, motivo));
        ASSERT_NO_FATAL_FAILURE(DigitaLancamento(u"REFERENCIA"_s, ref));
        ASSERT_NO_FATAL_FAILURE(DigitaLancamento(u"QTDDIG"_s, qtd));
        ASSERT_NO_FATAL_FAILURE(DigitaLancamento(u"DOCUME"_s, u"NF 77001"_s));
        ASSERT_NO_FATAL_FAILURE(EscolheLancamento(u"CODMUL"_s, u"0"_s));
        if (!para.isEmpty())
            ASSERT_NO_FATAL_FAILURE(EscolheLancamento(u"CODMULPARA"_s, para));
    }

    // The stock clerk, at "Lançamento no Estoque", moves 2 of the received M jeans to the
    // showroom and writes off one damaged G; F12 posts them.
    void EstoquistaTransfereEBaixaUmaAvaria()
    {
        ASSERT_NO_FATAL_FAILURE(EntraNaLoja(kEstoquista));
        EXPECT_FALSE(ItemMenu(u"MenuRegistroDePedidos"_s)->isEnabled());
        lancamento = AbrePeloMenu<TFrmLcto>(u"ProdutosLancamentoEstoque"_s, u"FrmLcto"_s);
        ASSERT_NE(lancamento, nullptr);
        ASSERT_NO_FATAL_FAILURE(LinhaLancamento(u"2"_s, u"CAL200-AZ-M"_s, u"2"_s, u"1"_s));
        ASSERT_NO_FATAL_FAILURE(LinhaLancamento(u"5"_s, u"CAL200-AZ-G"_s, u"1"_s));
        auto *gradeLancamento = lancamento->findChild<DBGrid *>(u"Grade"_s);
        gradeLancamento->setCurrentIndex(gradeLancamento->model()->index(0, gradeLancamento->ColumnIndex(u"TIPLAN"_s)));
        gradeLancamento->horizontalScrollBar()->setValue(0);
        SalvaTela(lancamento, u"road_lancamento_estoque"_s);
        QTest::keyClick(lancamento->findChild<DBGrid *>(u"Grade"_s), Qt::Key_F12);
        QApplication::processEvents();
        EXPECT_EQ(Avisos(), QStringList{u"3 registro(s) incluso(s)"_s});
        EXPECT_EQ(Linhas(u"SELECT gra.refpro || '|' || lan.codmul || '|' || to_char(lan.qtdmov, 'FM9990.##') || '|' || lan.tiplan"
                         " FROM tt_lan lan JOIN tt_gra gra ON gra.filmat = lan.filmat AND gra.codmat = lan.codmat"
                         " AND gra.codcor = lan.codcor AND gra.codtam = lan.codtam WHERE lan.docume = 'NF 77001'"
                         " ORDER BY lan.sequen"_s),
                  (QStringList{u"CAL200-AZ-M|0|-2|2"_s, u"CAL200-AZ-G|0|-1|5"_s, u"CAL200-AZ-M|1|2|2"_s}));
        Fecha(u"FrmLcto"_s);
    }

    // "Saldo" shows, per sub-stock of branch 001, what the movements add up to.
    void EstoquistaConfereOSaldo()
    {
        auto *saldo = AbrePeloMenu<TfrmSalEst>(u"ProdutosSaldo"_s, u"frmSalEst"_s);
        ASSERT_NE(saldo, nullptr);
        for (const QString &refpro : {u"CAL200-AZ-M"_s, u"CAL200-AZ-G"_s}) {
            SCOPED_TRACE(refpro.toStdString());
            auto *desfaz = saldo->findChild<QPushButton *>(u"sbDesfaz"_s);
            auto *produto = saldo->findChild<QLineEdit *>(u"ComboDlgProduto"_s);
            ASSERT_NE(produto, nullptr);
            if (desfaz && desfaz->isEnabled())
                QTest::keyClick(produto, Qt::Key_Escape);
            produto->clear();
            produto->setFocus();
            QTest::keyClicks(produto, refpro);
            QTest::keyClick(produto, Qt::Key_Return);
            QApplication::processEvents();
            Query &linhas = *saldo->Dados().qrDin_Saldo;
            ASSERT_TRUE(linhas.Active() && !linhas.IsEmpty()) << Avisos().join(u'|').toStdString();
            QStringList naTela;
            for (linhas.First(); !linhas.Eof(); linhas.Next())
                if (linhas.FieldByName(u"CODFIL"_s).AsString() == u"001"_s)
                    for (int mul = 0; mul < 3; ++mul) {
                        const double q = linhas.FieldByName(u"QTD%1"_s.arg(mul + 1)).AsFloat();
                        if (q != 0)
                            naTela << u"%1:%2"_s.arg(mul).arg(q);
                    }
            QStringList movimentos;
            for (const QString &m : SomaDosMovimentos(refpro))
                if (!m.endsWith(u":0"_s))
                    movimentos << m;
            EXPECT_EQ(naTela, movimentos);
            if (refpro == u"CAL200-AZ-M"_s)
                SalvaTela(saldo, u"road_saldo_estoque"_s);
        }
        Fecha(u"frmSalEst"_s);
    }

    // "Movimentação" of the M jeans in the main stock over the last month: each row's balance
    // is the one before plus what it moved, the purchase and the transfer are there, and the
    // last balance is what the movements add up to.
    void EstoquistaConfereAMovimentacao()
    {
        auto *movimentacao = AbrePeloMenu<TFrmhismov>(u"ProdutosMovimentacao"_s, u"Frmhismov"_s);
        ASSERT_NE(movimentacao, nullptr);
        DefineValorComboDominio(movimentacao->findChild<QComboBox *>(u"Edfilial"_s), u"001"_s);
        DefineValorComboDominio(movimentacao->findChild<QComboBox *>(u"cbEstoque"_s), u"0"_s);
        movimentacao->findChild<QDateEdit *>(u"Edperiodo1"_s)->setDate(QDate::currentDate().addDays(-30));
        movimentacao->findChild<QDateEdit *>(u"Edperiodo2"_s)->setDate(QDate::currentDate());
        auto *referencia = movimentacao->findChild<QLineEdit *>(u"Edrefpro"_s);
        ASSERT_NE(referencia, nullptr);
        referencia->setFocus();
        referencia->clear();
        QTest::keyClicks(referencia, u"CAL200-AZ-M"_s);
        QTest::keyClick(referencia, Qt::Key_Return);
        QTest::keyClick(referencia, Qt::Key_F4);
        QApplication::processEvents();
        Query &linhas = *movimentacao->Dados().qrDin_Estoque;
        ASSERT_TRUE(linhas.Active() && !linhas.IsEmpty()) << Avisos().join(u'|').toStdString();
        QStringList documentos;
        double saldo = 0;
        bool primeira = true;
        for (linhas.First(); !linhas.Eof(); linhas.Next()) {
            const QString docume = linhas.FieldByName(u"DOCUME"_s).AsString().trimmed();
            documentos << docume;
            if (primeira)
                saldo = linhas.FieldByName(u"SALANT"_s).AsFloat();
            primeira = false;
            EXPECT_DOUBLE_EQ(linhas.FieldByName(u"SALANT"_s).AsFloat(), saldo) << docume.toStdString();
            if (linhas.FieldByName(u"MOVIMENTA_ESTOQUE"_s).AsString() == u"SIM"_s)
                saldo += linhas.FieldByName(u"QTDMOV"_s).AsFloat();
            EXPECT_DOUBLE_EQ(linhas.FieldByName(u"SALATU"_s).AsFloat(), saldo) << docume.toStdString();
        }
        EXPECT_TRUE(documentos.contains(u"1/77001"_s)) << documentos.join(u',').toStdString();
        EXPECT_TRUE(documentos.contains(u"NF 77001"_s)) << documentos.join(u',').toStdString();
        EXPECT_EQ(u"0:"_s + QString::number(saldo), SomaDosMovimentos(u"CAL200-AZ-M"_s).value(0));
        SalvaTela(movimentacao, u"road_movimentacao"_s);
        Fecha(u"Frmhismov"_s);
    }

    // "Histórico" of the M jeans: its purchases show today's, 7 pairs at 62,00.
    void EstoquistaConfereOHistorico()
    {
        auto *historico = AbrePeloMenu<TFrmhispro>(u"ProdutosHistorico"_s, u"Frmhispro"_s);
        ASSERT_NE(historico, nullptr);
        historico->findChild<QDateEdit *>(u"DtInicial"_s)->setDate(QDate::currentDate().addDays(-30));
        historico->findChild<QDateEdit *>(u"DtFinal"_s)->setDate(QDate::currentDate());
        auto *referencia = historico->findChild<QLineEdit *>(u"ComboCodRef"_s);
        ASSERT_NE(referencia, nullptr);
        referencia->setFocus();
        referencia->clear();
        QTest::keyClicks(referencia, u"CAL200-AZ-M"_s);
        QTest::mouseClick(historico->findChild<QPushButton *>(u"btPesquisar"_s), Qt::LeftButton);
        QApplication::processEvents();
        historico->findChild<QTabWidget *>(u"PageControl1"_s)->setCurrentIndex(4);
        QApplication::processEvents();
        Query &compras = *historico->Dados().Compras;
        QStringList lidas;
        if (compras.Active())
            for (compras.First(); !compras.Eof(); compras.Next())
                lidas << compras.FieldByName(u"DATA"_s).AsDateTime().date().toString(u"dd/MM/yyyy"_s) + u'|' +
                             QString::number(compras.FieldByName(u"QTDE"_s).AsFloat()) + u'|' +
                             QString::number(compras.FieldByName(u"VALOR"_s).AsFloat());
        EXPECT_TRUE(lidas.contains(QDate::currentDate().toString(u"dd/MM/yyyy"_s) + u"|7|62"_s))
            << lidas.join(u',').toStdString() << " " << Avisos().join(u'|').toStdString();
        SalvaTela(historico, u"road_historico_produto"_s);
        Fecha(u"Frmhispro"_s);
    }

    // ---- labels

    // At "Etiquetas", the purchases of today by quantity bought fill the list; the built-in
    // label prints each received pair with its reference and its retail price in reais.
    void EstoquistaImprimeAsEtiquetasDaCompra()
    {
        auto *etiquetas = AbrePeloMenu<TfrmEtiquetasProd>(u"Etiquetas"_s, u"frmEtiquetasProd"_s);
        ASSERT_NE(etiquetas, nullptr);
        etiquetas->SetSelecao(0);
        etiquetas->findChild<QDateEdit *>(u"DateDe"_s)->setDate(QDate::currentDate());
        etiquetas->findChild<QDateEdit *>(u"DateAte"_s)->setDate(QDate::currentDate());
        etiquetas->findChild<QRadioButton *>(u"rbQTDcomprada"_s)->click();
        etiquetas->btPesquisaClick();
        ASSERT_TRUE(etiquetas->EmResultado()) << Avisos().join(u'|').toStdString();
        Query *lista = dmEtiquetasProd->DinProduto;
        QStringList naLista;
        for (lista->First(); !lista->Eof(); lista->Next())
            naLista << lista->FieldByName(u"REFPRO"_s).AsString().trimmed() + u'|' +
                           QString::number(lista->FieldByName(u"QTDETI"_s).AsFloat());
        EXPECT_EQ(naLista, (QStringList{u"CAL200-AZ-G|6"_s, u"CAL200-AZ-M|7"_s}));
        auto *formato = etiquetas->findChild<QComboBox *>(u"cbFormato"_s);
        ASSERT_NE(formato, nullptr);
        formato->setCurrentIndex(formato->findData(u"0"_s));
        SalvaTela(etiquetas, u"road_etiquetas"_s);
        etiquetas->btImprimeClick();
        EXPECT_EQ(Avisos(), QStringList());
        const QString impresso = UltimaImpressao(u"road_etiquetas"_s);
        EXPECT_EQ(impresso.count(u"CAL200-AZ-M"_s), 7) << impresso.toStdString();
        EXPECT_EQ(impresso.count(u"CAL200-AZ-G"_s), 6) << impresso.toStdString();
        const QLocale brasil(QLocale::Portuguese, QLocale::Brazil);
        for (const QString &refpro : {u"CAL200-AZ-M"_s, u"CAL200-AZ-G"_s}) {
            const double preco = Valor(u"SELECT pre.precov FROM tt_pre pre JOIN tt_gra gra ON gra.filmat = pre.filmat"
                                       " AND gra.codmat = pre.codmat AND gra.codcor = pre.codcor AND gra.codtam = pre.codtam"
                                       " WHERE gra.refpro = '%1' AND pre.filpre = '001' AND pre.codpre = 1"_s.arg(refpro))
                                     .toDouble();
            const QString reais = u"R$ "_s + brasil.toString(preco, 'f', 2);
            EXPECT_TRUE(impresso.contains(reais)) << refpro.toStdString() << " " << reais.toStdString() << "\n"
                                                  << impresso.toStdString();
        }
        Fecha(u"frmEtiquetasProd"_s);
    }

    QStringList errosBanco;
    std::function<void(QDialog &)> respondeDialogos;
    bool parcelasSugeridas = false;
    std::function<void(TfrmBuscaPedidos &)> aoBuscarPedidos;
    std::function<void(TfrmAchaPed &)> aoAcharPedido;
};

TEST_F(ComprasDaLoja, DoPedidoAoRecebimento)
{
    ASSERT_NO_FATAL_FAILURE(CompradorCompletaEImprimeOPedido());
    GerenteAutorizaOPedido();
    ASSERT_NO_FATAL_FAILURE(RecebedorRecebeParteDoPedido());
    CompraLancadaPelaNota();
    ASSERT_NO_FATAL_FAILURE(EstoquistaTransfereEBaixaUmaAvaria());
    ASSERT_NO_FATAL_FAILURE(EstoquistaConfereOSaldo());
    ASSERT_NO_FATAL_FAILURE(EstoquistaConfereAMovimentacao());
    ASSERT_NO_FATAL_FAILURE(EstoquistaImprimeAsEtiquetasDaCompra());
    ASSERT_NO_FATAL_FAILURE(EstoquistaConfereOHistorico());
}
