// The store's buying and stocking day, one story through the real screens on the demo store:
// the buyer completes the jeans supplier's open order 15 at "Registro de Pedidos" (a quantity
// typed, "Salva e Imprime" with the built-in layout), the manager authorises it (the program
// that authorises orders: a step of the fixture), the receiving clerk counts part of it at
// "Recepção" (the order imported, the quantities counted, saved and printed) and the receipt
// moves no stock and no order; the invoice is booked as a purchase (the program that books
// invoices: the fixture again); the stock clerk moves part of it to the showroom and writes off
// a damaged pair at "Lançamento no Estoque", and "Saldo" shows per sub-stock what the movements
// add up to; the received pairs get their labels, the gondola ones with a Code 128 each. The
// stock clerk then counts the jeans' department at "Inventário" with a collector file and
// applies the count; the buyer makes a new order from the purchase suggestion. After each step
// another station reads what the tables hold.
#include "dia_de_compras.h"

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
#include "purchasing/ljfsgcom.h"
#include "purchasing/ljdsgcom.h"
#include "purchasing/purchasing_forms.h"
#include "shell/ljddomin.h"
#include "shell/rbpopmen.h"
#include "shipping/ljdetqpr.h"
#include "shipping/ljfetqpr.h"
#include "stock/ljdhismov.h"
#include "stock/ljdinven.h"
#include "stock/ljdhispro.h"
#include "stock/ljdsalest.h"
#include "stock/ljfhismov.h"
#include "stock/ljfhispro.h"
#include "stock/ljfacpro.h"
#include "stock/ljfcoletor.h"
#include "stock/ljfinven.h"
#include "stock/ljflcto.h"
#include "stock/ljfsalest.h"
#include "stock/stock_forms.h"
#include "support/celula_grade.h"
#include "support/screenshot.h"
#include "support/teclado.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDate>
#include <QDateEdit>
#include <QDialog>
#include <QEvent>
#include <QFile>
#include <QFileDialog>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QTemporaryDir>
#include <QScrollBar>
#include <QLineEdit>
#include <QMenu>
#include <QPoint>
#include <QModelIndex>
#include <QLocale>
#include <QMap>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QString>
#include <QStringList>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <QWidget>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {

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

// The G jeans' new reference, typed at the receipt from the supplier's new label; the old one
// stays the item's barcode.
const QString kNovaReferenciaG = u"CAL200-AZ-G2"_s;

} // namespace

class ComprasDaLoja : public road::DiaDeCompras {
protected:
    void SetUp() override
    {
        DiaDeCompras::SetUp();
        respondeDialogos = [this](QDialog &d) {
            if (d.objectName() == u"frmParcela"_s) {
                // two instalments 30 days apart (the supplier has no terms on file)
                parcelasSugeridas = true;
                road::Parcelas(d, 2, 30);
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

    // Types into the line edit of that name and leaves it with Enter.
    static void DigitaCampo(QWidget *tela, const char *nome, const QString &texto)
    {
        auto *e = tela->findChild<QLineEdit *>(QString::fromLatin1(nome));
        ASSERT_NE(e, nullptr) << nome;
        QApplication::setActiveWindow(tela->window());
        teclado::ApagaEDigita(e, texto, Qt::Key_Return);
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
        ASSERT_NO_FATAL_FAILURE(EntraNaLoja(road::kComprador));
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
        ASSERT_NO_FATAL_FAILURE(road::AcionaItemDoMenu(menu, u"MenuPadrao"_s));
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
    // imports order 15 and counts 7 of the 10 pairs of the first item and the 6 of the second,
    // whose pairs carry the supplier's new code, typed as the item's new reference; F12 saves
    // and prints the count. The receipt is stored with the order's items and what was counted;
    // the item takes the new reference and keeps the old one as a barcode; it moves no stock
    // and no order.
    void RecebedorRecebeParteDoPedido()
    {
        const QString antes = Valor(kSqlEstoqueEPedidos).toString();
        ASSERT_NO_FATAL_FAILURE(EntraNaLoja(road::kRecebedor));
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
            // the G pairs came with the supplier's new label: its code typed as the new reference
            if (!primeiro)
                ASSERT_TRUE(DigitaCelulaGrade(grade, linha, u"NOVAREF"_s, kNovaReferenciaG));
        }
        SalvaTela(recepcao, u"road_recepcao"_s);
        teclado::Tecla(recepcao, Qt::Key_F12);
        EXPECT_EQ(Avisos(), QStringList());
        EXPECT_FALSE(recepcao->EmEdicao());

        EXPECT_EQ(Linhas(u"SELECT gra.refpro || '|' || irc.qtdite::float8 FROM tt_irc irc JOIN tt_rcp rcp USING (codfil, sequen)"
                         " JOIN tt_gra gra ON gra.filmat = irc.filmat AND gra.codmat = irc.codmat"
                         " AND gra.codcor = irc.codcor AND gra.codtam = irc.codtam"
                         " WHERE rcp.codfor = '   102' AND rcp.numnot = '    77001' ORDER BY gra.refpro"_s),
                  (QStringList{kNovaReferenciaG + u"|6"_s, u"CAL200-AZ-M|7"_s}));
        EXPECT_EQ(Valor(kSqlEstoqueEPedidos).toString(), antes);
        // the G jeans answer to the new reference; the old one is kept as one of its barcodes
        // (not the one its labels print), and the product's labels are due again
        EXPECT_EQ(Linhas(u"SELECT trim(ean.codean) || '|' || ean.usoean FROM tt_ean ean JOIN tt_gra gra"
                         " ON gra.filmat = ean.filmat AND gra.codmat = ean.codmat AND gra.codcor = ean.codcor"
                         " AND gra.codtam = ean.codtam WHERE gra.refpro = '%1' AND trim(ean.codean) = 'CAL200-AZ-G'"_s
                             .arg(kNovaReferenciaG)),
                  QStringList{u"CAL200-AZ-G|0"_s});
        EXPECT_EQ(Valor(u"SELECT count(*) FROM tt_gra WHERE refpro = 'CAL200-AZ-G'"_s).toInt(), 0);
        EXPECT_EQ(Valor(u"SELECT pro.etique FROM tt_pro pro JOIN tt_gra gra USING (filmat, codmat) WHERE gra.refpro = '%1'"_s
                            .arg(kNovaReferenciaG))
                      .toInt(),
                  0);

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
            " VALUES ('001', '      7701', '001', '   102', '1', NULL, '    77001', '1', date_trunc('second', localtimestamp), date_trunc('second', localtimestamp), 'A');"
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

    // The stock clerk, at "Lançamento no Estoque", moves 2 of the received M jeans to the
    // showroom and writes off one damaged G; F12 posts them.
    void EstoquistaTransfereEBaixaUmaAvaria()
    {
        ASSERT_NO_FATAL_FAILURE(EntraNaLoja(road::kEstoquista));
        EXPECT_FALSE(ItemMenu(u"MenuRegistroDePedidos"_s)->isEnabled());
        lancamento = AbrePeloMenu<TFrmLcto>(u"ProdutosLancamentoEstoque"_s, u"FrmLcto"_s);
        ASSERT_NE(lancamento, nullptr);
        ASSERT_NO_FATAL_FAILURE(LinhaLancamento(u"2"_s, u"CAL200-AZ-M"_s, u"2"_s, u"NF 77001"_s, u"1"_s));
        ASSERT_NO_FATAL_FAILURE(LinhaLancamento(u"5"_s, kNovaReferenciaG, u"1"_s, u"NF 77001"_s));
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
                  (QStringList{u"CAL200-AZ-M|0|-2|2"_s, kNovaReferenciaG + u"|0|-1|5"_s, u"CAL200-AZ-M|1|2|2"_s}));
        Fecha(u"FrmLcto"_s);
    }

    // "Saldo" shows, per sub-stock of branch 001, what the movements add up to.
    void EstoquistaConfereOSaldo()
    {
        auto *saldo = AbrePeloMenu<TfrmSalEst>(u"ProdutosSaldo"_s, u"frmSalEst"_s);
        ASSERT_NE(saldo, nullptr);
        for (const QString &refpro : {u"CAL200-AZ-M"_s, kNovaReferenciaG}) {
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

    // "Histórico" of the M jeans: its purchases show today's, 7 pairs at 62,00; of the G jeans,
    // today's 6 pairs and the reference the receiver changed.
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

        // The G jeans by their new reference: today's purchase of 6 pairs, and under
        // "Alterações Cadastrais" the receiver's change of the reference at the receipt.
        // "Desfaz" gives the criteria back for a new search.
        QTest::mouseClick(historico->findChild<QPushButton *>(u"btDesfaz"_s), Qt::LeftButton);
        QApplication::processEvents();
        ASSERT_TRUE(referencia->isEnabled());
        referencia->setFocus();
        referencia->clear();
        QTest::keyClicks(referencia, kNovaReferenciaG);
        QTest::mouseClick(historico->findChild<QPushButton *>(u"btPesquisar"_s), Qt::LeftButton);
        QApplication::processEvents();
        auto *paginas = historico->findChild<QTabWidget *>(u"PageControl1"_s);
        paginas->setCurrentIndex(0);
        paginas->setCurrentIndex(4);
        QApplication::processEvents();
        lidas.clear();
        if (compras.Active())
            for (compras.First(); !compras.Eof(); compras.Next())
                lidas << compras.FieldByName(u"DATA"_s).AsDateTime().date().toString(u"dd/MM/yyyy"_s) + u'|' +
                             QString::number(compras.FieldByName(u"QTDE"_s).AsFloat()) + u'|' +
                             QString::number(compras.FieldByName(u"VALOR"_s).AsFloat());
        EXPECT_TRUE(lidas.contains(QDate::currentDate().toString(u"dd/MM/yyyy"_s) + u"|6|62"_s))
            << lidas.join(u',').toStdString() << " " << Avisos().join(u'|').toStdString();
        paginas->setCurrentIndex(3);
        QApplication::processEvents();
        Query &alteracoes = *historico->Dados().TLProTLGra;
        QStringList mudancas;
        if (alteracoes.Active())
            for (alteracoes.First(); !alteracoes.Eof(); alteracoes.Next()) {
                // the change's first line, without the station's details after it
                const QString linha = alteracoes.FieldByName(u"MSGLOG"_s).AsString().section(u'\n', 0, 0);
                if (linha.contains(u"REFPRO: CAL200-AZ-G"_s))
                    mudancas << alteracoes.FieldByName(u"APEUSU"_s).AsString().trimmed() + u'|' +
                                    alteracoes.FieldByName(u"DATOPE"_s).AsDateTime().date().toString(u"dd/MM/yyyy"_s) +
                                    u'|' + linha.section(u" [Usuarios"_s, 0, 0).simplified();
            }
        EXPECT_EQ(mudancas, QStringList{u"RECEBEDOR|"_s + QDate::currentDate().toString(u"dd/MM/yyyy"_s) +
                                        u"|REFPRO: CAL200-AZ-G -> "_s + kNovaReferenciaG})
            << Avisos().join(u'|').toStdString();
        SalvaTela(historico, u"road_historico_alteracoes"_s);
        Fecha(u"Frmhispro"_s);
    }

    // ---- labels

    // At "Etiquetas", the purchases of today by quantity bought fill the list; the built-in
    // label prints each received pair with its reference and its retail price in reais.
    void EstoquistaImprimeAsEtiquetasDaCompra()
    {
        // the shipped label layouts in the report folder, as the run command installs them
        const QString layouts = ambiente.Pasta() + u"RB/Etiquetas"_s;
        ASSERT_TRUE(QDir().mkpath(layouts));
        QFile::remove(layouts + u"/GONDOLA3.lay"_s);
        ASSERT_TRUE(QFile::copy(testpaths::SourceDir() + u"/reports/Etiquetas/GONDOLA3.lay"_s, layouts + u"/GONDOLA3.lay"_s));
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
        EXPECT_EQ(naLista, (QStringList{kNovaReferenciaG + u"|6"_s, u"CAL200-AZ-M|7"_s}));
        auto *formato = etiquetas->findChild<QComboBox *>(u"cbFormato"_s);
        ASSERT_NE(formato, nullptr);
        formato->setCurrentIndex(formato->findData(u"0"_s));
        SalvaTela(etiquetas, u"road_etiquetas"_s);
        etiquetas->btImprimeClick();
        EXPECT_EQ(Avisos(), QStringList());
        const QString impresso = UltimaImpressao(u"road_etiquetas"_s);
        EXPECT_EQ(impresso.count(u"CAL200-AZ-M"_s), 7) << impresso.toStdString();
        EXPECT_EQ(impresso.count(kNovaReferenciaG), 6) << impresso.toStdString();
        const QLocale brasil(QLocale::Portuguese, QLocale::Brazil);
        for (const QString &refpro : {u"CAL200-AZ-M"_s, kNovaReferenciaG}) {
            const double preco = Valor(u"SELECT pre.precov FROM tt_pre pre JOIN tt_gra gra ON gra.filmat = pre.filmat"
                                       " AND gra.codmat = pre.codmat AND gra.codcor = pre.codcor AND gra.codtam = pre.codtam"
                                       " WHERE gra.refpro = '%1' AND pre.filpre = '001' AND pre.codpre = 1"_s.arg(refpro))
                                     .toDouble();
            const QString reais = u"R$ "_s + brasil.toString(preco, 'f', 2);
            EXPECT_TRUE(impresso.contains(reais)) << refpro.toStdString() << " " << reais.toStdString() << "\n"
                                                  << impresso.toStdString();
        }

        // The gondola layout of the jeans ("GÔNDOLA 3 COLUNAS"): a sheet of 3 by 7 labels, each
        // with its reference as a Code 128 a reader at the shelf decodes.
        formato->setCurrentIndex(formato->findData(u"1"_s));
        ASSERT_GE(formato->currentIndex(), 0);
        etiquetas->btImprimeClick();
        EXPECT_EQ(Avisos(), QStringList());
        int folhas = 0;
        const QString gondola = UltimaImpressao(u"road_etiquetas_gondola"_s, &folhas);
        ASSERT_EQ(folhas, 1) << gondola.toStdString();
        EXPECT_EQ(gondola.count(u"CAL200-AZ-M"_s), 7) << gondola.toStdString();
        // each label read on its own, as a reader at the shelf reads one
        const QImage folha = ultimoPdf->PageImage(0);
        const auto pontos = [](double mm) { return int(mm / 25.4 * 300); };
        QStringList lidos;
        for (int linha = 0; linha < 7; ++linha)
            for (int coluna = 0; coluna < 3; ++coluna)
                for (const DecodedBarcode &b : DecodeBarcodes(folha.copy(pontos(7.25 + 66 * coluna), pontos(15.15 + 38.1 * linha),
                                                                         pontos(63.5), pontos(38.1))))
                    lidos << b.type + u' ' + b.text;
        lidos.sort();
        QStringList esperados;
        for (int i = 0; i < 6; ++i)
            esperados << u"CODE-128 "_s + kNovaReferenciaG;
        for (int i = 0; i < 7; ++i)
            esperados << u"CODE-128 CAL200-AZ-M"_s;
        EXPECT_EQ(lidos, esperados);
        Fecha(u"frmEtiquetasProd"_s);
    }


    // ---- the inventory

    // The main-stock balance of a grade item of branch 001, as the balance rows hold it.
    double SaldoPrincipal(const QString &refpro)
    {
        return Valor(u"SELECT COALESCE(sum(sal.qtdest), 0) FROM tt_sal sal JOIN tt_gra gra ON gra.filmat = sal.filmat"
                     " AND gra.codmat = sal.codmat AND gra.codcor = sal.codcor AND gra.codtam = sal.codtam"
                     " WHERE gra.refpro = '%1' AND sal.codfil = '001' AND sal.codmul = 0"_s.arg(refpro))
            .toDouble();
    }
    // The inventory's items as "reference|stock|last count" ("-" for none), by reference.
    QStringList ItensInventario(const QString &sequen)
    {
        return Linhas(u"SELECT gra.refpro || '|' || to_char(iin.qtdest, 'FM99990.##') || '|' ||"
                      " COALESCE(to_char(iin.conult, 'FM99990.##'), '-') FROM tt_iin iin JOIN tt_gra gra"
                      " ON gra.filmat = iin.filmat AND gra.codmat = iin.codmat AND gra.codcor = iin.codcor"
                      " AND gra.codtam = iin.codtam WHERE iin.codfil = '001' AND iin.sequen = '%1' ORDER BY gra.refpro"_s
                          .arg(sequen));
    }
    static QString Numero(double v) { return QString::number(v, 'f', 0); }

    TfrmInventario *inventario = nullptr;

    // The import's dialogs answered as the clerk answers them: the CSV collector, the file, the
    // readings reviewed and confirmed with F12 (what the review listed kept in revisados).
    void RespondeImportacao(QDialog &d, const QString &arquivo)
    {
        if (auto *lista = d.findChild<QListWidget *>(u"lbColetores"_s)) {
            const auto achados = lista->findItems(u"COLETOR CSV"_s, Qt::MatchStartsWith);
            ASSERT_FALSE(achados.isEmpty());
            lista->setCurrentItem(achados.first());
            QTest::mouseClick(d.findChild<QPushButton *>(u"btOK"_s), Qt::LeftButton);
        } else if (auto *f = qobject_cast<QFileDialog *>(&d)) {
            f->selectFile(arquivo);
            f->setResult(QDialog::Accepted);
        } else if (auto *r = qobject_cast<TfrmColetor *>(&d)) {
            Query &q = *r->qrColetor;
            for (q.First(); !q.Eof(); q.Next())
                revisados << q.FieldByName(u"REFPRO"_s).AsString().trimmed() + u' ' + q.FieldByName(u"ACHOU"_s).AsString() +
                                 u' ' + Numero(q.FieldByName(u"CONULT"_s).AsFloat());
            SalvaTela(r, u"road_dados_coletor"_s);
            QTest::keyClick(r->gdColetor, Qt::Key_F12);
        } else {
            respondeDialogos(d);
        }
    }
    void Importa(const QString &arquivo)
    {
        revisados.clear();
        aoAbrirDialogo = [this, arquivo](QDialog &d) { RespondeImportacao(d, arquivo); };
        inventario->findChild<QPushButton *>(u"btImporta"_s)->click();
        QApplication::processEvents();
        aoAbrirDialogo = respondeDialogos;
    }
    void CarregaInventario(const QString &numero)
    {
        auto *e = inventario->findChild<QLineEdit *>(u"edNumero"_s);
        ASSERT_NE(e, nullptr);
        QApplication::setActiveWindow(inventario->window());
        e->setFocus();
        e->clear();
        QTest::keyClicks(e, numero);
        QTest::keyClick(e, Qt::Key_Tab);
        QApplication::processEvents();
    }

    // The stock clerk generates at "Inventário" ("Novo") the count of the jeans' department in
    // the main stock: the department alone meets the T-shirts' open count and is refused with
    // its list; narrowed to the jeans supplier it is generated and loaded. A clerk at another
    // station counts the G jeans by hand and saves while this screen shows the inventory; the
    // collector file (written whole, then imported) is refused in Portuguese, nothing written,
    // the title typed kept. Saved and loaded again, the file is imported: each item's count is
    // the sum of its readings, once. Applied with today's date: the balances are the counts,
    // and the entries posted are the differences.
    void EstoquistaFazOInventarioDoDepartamento()
    {
        ASSERT_NO_FATAL_FAILURE(EntraNaLoja(road::kEstoquista));
        inventario = AbrePeloMenu<TfrmInventario>(u"ProdutoInventario"_s, u"frmInventario"_s);
        ASSERT_NE(inventario, nullptr);
        const QStringList jeans{kNovaReferenciaG, u"CAL200-AZ-M"_s, u"CAL200-AZ-P"_s};
        QMap<QString, double> antes;
        for (const QString &r : jeans)
            antes[r] = SaldoPrincipal(r);

        QStringList listas;
        bool comFornecedor = false;
        aoAbrirDialogo = [&](QDialog &d) {
            if (d.objectName() == u"frmInventarioAberto"_s) {
                listas << d.windowTitle();
                d.setResult(QDialog::Accepted);
                return;
            }
            auto *acao = qobject_cast<TfrmAcaoPro *>(&d);
            if (!acao)
                return respondeDialogos(d);
            ASSERT_EQ(d.windowTitle(), u"Novo Inventário"_s);
            QApplication::setActiveWindow(&d);
            acao->edTitulo->setFocus();
            QTest::keyClicks(acao->edTitulo, u"CALCAS JEANS"_s);
            DefineValorComboDominio(acao->cbSubEstoque, u"0"_s);
            acao->ckDepartamento->click();
            DefineValorComboDominio(acao->cbDepartamento, u"1"_s);
            QTest::keyClick(acao->edTitulo, Qt::Key_F12);
            // the T-shirts of the department are being counted: the list of that count
            EXPECT_EQ(listas, QStringList{u"Inventários Abertos"_s});
            // the jeans supplier's items of the department only
            acao->ckFornecedor->click();
            DefineValorComboDominio(acao->cbFilialFornecedor, u"001"_s);
            acao->edFornecedor->setFocus();
            QTest::keyClicks(acao->edFornecedor, u"102"_s);
            QTest::keyClick(acao->edFornecedor, Qt::Key_Return);
            EXPECT_FALSE(acao->lbFornecedor->text().isEmpty());
            comFornecedor = true;
            SalvaTela(&d, u"road_novo_inventario"_s);
            QTest::keyClick(acao->edTitulo, Qt::Key_F12);
        };
        inventario->findChild<QPushButton *>(u"btNovo"_s)->click();
        QApplication::processEvents();
        aoAbrirDialogo = respondeDialogos;
        ASSERT_TRUE(comFornecedor);
        const QString sequen = Valor(u"SELECT max(sequen) FROM tt_inv WHERE titinv = 'CALCAS JEANS'"_s).toString();
        ASSERT_FALSE(sequen.isEmpty());
        EXPECT_EQ(Avisos(), QStringList{u"Inventário gerado!\rNúmero do inventário: "_s + sequen.trimmed()});
        ASSERT_TRUE(inventario->EmEdicao());
        EXPECT_EQ(inventario->findChild<QLineEdit *>(u"edNumero"_s)->text().trimmed(), sequen.trimmed());
        // the jeans with their balances, none counted yet
        QStringList esperados;
        for (const QString &r : jeans)
            esperados << r + u'|' + Numero(antes[r]) + u"|-"_s;
        EXPECT_EQ(ItensInventario(sequen), esperados);

        // another station counts the G jeans by hand and saves, after this screen loaded
        const double contadoAMao = antes[kNovaReferenciaG] + 3;
        {
            TdmInventario estacao(nullptr, &outra);
            ASSERT_TRUE(estacao.AbreCabecalho(u"001"_s, sequen));
            estacao.quInventario->Edit();
            estacao.AbreItens(u"001"_s, sequen, 0, 0, false);
            Query &itens = *estacao.quDin_ItensInventario;
            bool achou = false;
            for (itens.First(); !itens.Eof() && !achou; )
                if (itens.FieldByName(u"REFPRO"_s).AsString().trimmed() == kNovaReferenciaG)
                    achou = true;
                else
                    itens.Next();
            ASSERT_TRUE(achou);
            itens.Edit();
            itens.FieldByName(u"CONULT"_s).SetValue(contadoAMao);
            itens.Post();
            ASSERT_NO_THROW(estacao.Grava());
        }
        const QString numeroG =
            Valor(u"SELECT iin.numite FROM tt_iin iin JOIN tt_gra gra ON gra.filmat = iin.filmat AND gra.codmat = iin.codmat"
                  " AND gra.codcor = iin.codcor AND gra.codtam = iin.codtam WHERE iin.codfil = '001' AND iin.sequen = '%1'"
                  " AND gra.refpro = '%2'"_s.arg(sequen, kNovaReferenciaG))
                .toString();

        // the collector's file, written whole before the import: the P jeans by reference, the
        // M jeans by barcode read twice, the G jeans by reference; one unknown code
        const double contaP = antes[u"CAL200-AZ-P"_s], contaM1 = 2, contaM2 = antes[u"CAL200-AZ-M"_s] - 3,
                     contaG = antes[kNovaReferenciaG] - 1;
        const QString barrasM = Barras(u"CAL200-AZ-M"_s);
        ASSERT_FALSE(barrasM.isEmpty());
        const QString arquivo = coletor.filePath(u"contagem_jeans.txt"_s);
        {
            QFile f(arquivo);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(u"REFERENCIA;QUANTIDADE\r\nCAL200-AZ-P;%1\r\n%2;%3\r\n%6;%4\r\n%2;%5\r\nXYZ-000;1\r\n"_s
                        .arg(Numero(contaP), barrasM, Numero(contaM1), Numero(contaG), Numero(contaM2), kNovaReferenciaG)
                        .toLatin1());
        }

        // the clerk names the count and imports: refused, the title kept on screen
        auto *titulo = inventario->findChild<QLineEdit *>(u"edTitulo"_s);
        titulo->setFocus();
        titulo->end(false);
        QTest::keyClicks(titulo, u" - DEZEMBRO"_s);
        Importa(arquivo);
        EXPECT_EQ(revisados.value(0), u"XYZ-000 F 1"_s);
        EXPECT_EQ(revisados.size(), 5);
        EXPECT_EQ(Avisos(), (QStringList{u"Caso exista mais de uma leitura para o mesmo produto o sistema irá somar os valores. "
                                         "\r\nTodas as referências de vendas serão consideradas.\r\nConfirma importar?"_s,
                                         TdmInventario::kOutraEstacao.arg(numeroG)}));
        EXPECT_TRUE(inventario->EmEdicao());
        EXPECT_EQ(titulo->text(), u"CALCAS JEANS - DEZEMBRO"_s);
        esperados.clear();
        for (const QString &r : jeans)
            esperados << r + u'|' + Numero(antes[r]) + u'|' + (r == kNovaReferenciaG ? Numero(contadoAMao) : u"-"_s);
        EXPECT_EQ(ItensInventario(sequen), esperados);
        EXPECT_EQ(Valor(u"SELECT titinv FROM tt_inv WHERE codfil = '001' AND sequen = '%1'"_s.arg(sequen)).toString(),
                  u"CALCAS JEANS"_s);

        // F12 saves the title; the inventory loaded again shows the other station's count
        QTest::keyClick(titulo, Qt::Key_F12);
        QApplication::processEvents();
        EXPECT_EQ(Avisos(), QStringList());
        EXPECT_EQ(Valor(u"SELECT titinv FROM tt_inv WHERE codfil = '001' AND sequen = '%1'"_s.arg(sequen)).toString(),
                  u"CALCAS JEANS - DEZEMBRO"_s);
        if (inventario->EmEdicao()) {
            inventario->findChild<QPushButton *>(u"btDesfaz"_s)->click();
            Avisos();
        }
        ASSERT_NO_FATAL_FAILURE(CarregaInventario(sequen.trimmed()));
        ASSERT_TRUE(inventario->EmEdicao()) << Avisos().join(u'|').toStdString();
        Importa(arquivo);
        EXPECT_EQ(revisados.size(), 5);
        EXPECT_EQ(Avisos().size(), 1);   // the question only
        const QMap<QString, double> contagens{{kNovaReferenciaG, contaG},
                                              {u"CAL200-AZ-M"_s, contaM1 + contaM2},
                                              {u"CAL200-AZ-P"_s, contaP}};
        esperados.clear();
        for (const QString &r : jeans)
            esperados << r + u'|' + Numero(antes[r]) + u'|' + Numero(contagens[r]);
        EXPECT_EQ(ItensInventario(sequen), esperados);
        SalvaTela(inventario, u"road_inventario"_s);

        // "Aplica (Atualiza Saldo utilizando data atual)" from the OK menu
        ASSERT_NO_FATAL_FAILURE(AplicaInventario(inventario, sequen));
        // the balances are the counts; the entries of the inventory are the differences, and the
        // movements add up to the counts
        for (const QString &r : jeans) {
            SCOPED_TRACE(r.toStdString());
            EXPECT_DOUBLE_EQ(SaldoPrincipal(r), contagens[r]);
            EXPECT_EQ(Valor(u"SELECT COALESCE(to_char(sum(lan.qtdmov), 'FM99990.##'), '0') FROM tt_lan lan JOIN tt_gra gra"
                            " ON gra.filmat = lan.filmat AND gra.codmat = lan.codmat AND gra.codcor = lan.codcor"
                            " AND gra.codtam = lan.codtam WHERE gra.refpro = '%1' AND lan.docume = '001/%2'"_s
                                .arg(r, sequen.trimmed()))
                          .toString(),
                      Numero(contagens[r] - antes[r]));
            EXPECT_TRUE(SomaDosMovimentos(r).contains(u"0:"_s + Numero(contagens[r]))) << SomaDosMovimentos(r).join(u',').toStdString();
        }
        Fecha(u"frmInventario"_s);
    }


    // ---- buying from the suggestion

    // The buyer starts a new order ("Novo") for the jeans supplier and asks for the suggestion
    // (Alt+S): the search for the supplier a week ahead, its rows taken as suggested (OK). On
    // the order she raises the first item's quantity by 2, gives the second a discount of 5 %,
    // calculates the freight by the supplier's policy and splits the net value in two
    // instalments; "Salva e Imprime" stores the items, totals and instalments to the cent and
    // prints them; the order lookup finds the new order by its supplier.
    void CompradorFazUmPedidoPelaSugestao()
    {
        ASSERT_NO_FATAL_FAILURE(EntraNaLoja(road::kComprador));
        pedido = AbrePeloMenu<TfrmPedCompra>(u"MenuRegistroDePedidos"_s, u"frmPedCompra"_s);
        ASSERT_NE(pedido, nullptr);
        TdmPedCompra &dados = pedido->Dados();
        QTest::mouseClick(pedido->findChild<QPushButton *>(u"btNovo"_s), Qt::LeftButton);
        QApplication::processEvents();
        ASSERT_TRUE(pedido->EmEdicao) << Avisos().join(u'|').toStdString();
        const QString numero = dados.Pedido->FieldByName(u"NUMPED"_s).AsString();
        auto *filial = pedido->findChild<QComboBox *>(u"DBComboFILFOR"_s);
        ASSERT_NE(filial, nullptr);
        const int indice = filial->findData(u"001"_s);
        filial->setCurrentIndex(indice);
        Q_EMIT filial->activated(indice);
        DigitaCampo(pedido, "DBCODFOR", u"102"_s);
        ASSERT_EQ(dados.Pedido->FieldByName(u"CODFOR"_s).AsString(), u"   102"_s) << Avisos().join(u'|').toStdString();
        auto *abas = pedido->findChild<QTabWidget *>(u"pcPedido"_s);
        abas->setCurrentIndex(1);
        QApplication::processEvents();
        Avisos();

        // "&Sugestão": the dialog for the order's supplier
        QStringList propostos, sugeridos;
        bool sugestaoAberta = false;
        aoAbrirDialogo = [&](QDialog &d) {
            auto *sugestao = qobject_cast<TFrmsugcom *>(&d);
            if (!sugestao)
                return respondeDialogos(d);
            sugestaoAberta = true;
            QApplication::setActiveWindow(&d);
            ASSERT_NO_FATAL_FAILURE(road::CriteriosSugestao(d));
            QTest::keyClick(&d, Qt::Key_F4);
            QApplication::processEvents();
            Query &linhas = *sugestao->Dados().qrDim_Pesquisa;
            ASSERT_TRUE(linhas.Active()) << Avisos().join(u'|').toStdString();
            propostos << road::Sugestoes(linhas);
            // the stock counted and order 15 still to come cover what the jeans sell: the
            // buyer types what she buys into the rows' "Sugestão", 4 of each size
            auto *grade = d.findChild<DBGrid *>(u"Gridprodutos"_s);
            for (const QString &p : propostos)
                ASSERT_NO_FATAL_FAILURE(road::DigitaSugestao(grade, linhas, p.section(u'|', 0, 0), u"4"_s));
            sugeridos << road::Sugestoes(linhas);
            SalvaTela(&d, u"road_sugestao_compra"_s);
            respostas.Queue(mb::IDNO);   // no new search
            QTest::mouseClick(d.findChild<QPushButton *>(u"btOK"_s), Qt::LeftButton);
            QApplication::processEvents();
        };
        QApplication::setActiveWindow(pedido);
        pedido->findChild<QPushButton *>(u"btSugestao"_s)->click();
        QApplication::processEvents();
        aoAbrirDialogo = respondeDialogos;
        ASSERT_TRUE(sugestaoAberta);
        EXPECT_EQ(propostos, (QStringList{kNovaReferenciaG + u"|0"_s, u"CAL200-AZ-M|0"_s, u"CAL200-AZ-P|0"_s}));
        ASSERT_EQ(sugeridos, (QStringList{kNovaReferenciaG + u"|4"_s, u"CAL200-AZ-M|4"_s, u"CAL200-AZ-P|4"_s}))
            << Avisos().join(u'|').toStdString();
        EXPECT_EQ(Avisos(), QStringList{u"Itens sugeridos foram adicionados ao pedido.\r\nDeseja fazer nova pesquisa?"_s});
        Query &itens = *dados.Item;
        QStringList noPedido;
        for (itens.First(); !itens.Eof(); itens.Next())
            noPedido << itens.FieldByName(u"REFPRO"_s).AsString().trimmed() + u'|' +
                            QString::number(itens.FieldByName(u"QTDPED"_s).AsFloat());
        EXPECT_EQ(noPedido, sugeridos);

        // the first item's quantity raised by 2; a discount of 5 % on the second
        auto *grade = pedido->findChild<DBGrid *>(u"DBGridItens"_s);
        itens.First();
        const double primeira = itens.FieldByName(u"QTDPED"_s).AsFloat() + 2;
        ASSERT_TRUE(DigitaCelulaGrade(grade, 0, u"QTDPED"_s, QString::number(primeira)));
        itens.SetRecNo(2);
        bool descontoDado = false;
        aoAbrirDialogo = [&](QDialog &d) {
            if (d.objectName() != u"FrmDescontos"_s)
                return respondeDialogos(d);
            ASSERT_NO_FATAL_FAILURE(road::DescontoComercial(d, *dados.quDescon, u"5"_s));
            descontoDado = true;
        };
        ASSERT_TRUE(grade->ClickEditButton(u"VLRDES"_s));
        aoAbrirDialogo = respondeDialogos;
        EXPECT_TRUE(descontoDado);
        const double brutoSegundo = itens.FieldByName(u"VLRBRU"_s).AsFloat();
        EXPECT_DOUBLE_EQ(itens.FieldByName(u"VLRDES"_s).AsFloat(), -std::round(brutoSegundo * 5) / 100);

        // the freight by the supplier's policy ("Calcular Frete"), then the instalments
        abas->setCurrentIndex(0);
        QApplication::processEvents();
        auto *frete = pedido->findChild<QToolButton *>(u"btPoliticaFrete"_s);
        ASSERT_NE(frete, nullptr);
        for (QWidget *w = frete->parentWidget(); w && w != pedido; w = w->parentWidget())
            if (auto *pagina = qobject_cast<QTabWidget *>(w->parentWidget() ? w->parentWidget()->parentWidget() : nullptr))
                pagina->setCurrentWidget(w);
        QApplication::processEvents();
        QTest::mouseClick(frete, Qt::LeftButton, Qt::NoModifier, QPoint(4, frete->height() / 2));
        QApplication::processEvents();
        EXPECT_GT(dados.Pedido->FieldByName(u"VLRFRE"_s).AsFloat(), 0) << Avisos().join(u'|').toStdString();
        parcelasSugeridas = false;
        auto *sugere = pedido->findChild<QToolButton *>(u"btSugereCondicao"_s);
        for (QWidget *w = sugere->parentWidget(); w && w != pedido; w = w->parentWidget())
            if (auto *pagina = qobject_cast<QTabWidget *>(w->parentWidget() ? w->parentWidget()->parentWidget() : nullptr))
                pagina->setCurrentWidget(w);
        QApplication::processEvents();
        QTest::mouseClick(sugere, Qt::LeftButton);
        EXPECT_TRUE(parcelasSugeridas);
        SalvaTela(pedido, u"road_pedido_sugerido"_s);
        Avisos();

        // "Salva e Imprime" -> "Padrão"
        TRBPopupMenu *menu = pedido->PopupMenuPrincipal;
        menu->AtualizaMenu();
        ASSERT_NO_FATAL_FAILURE(road::AcionaItemDoMenu(menu, u"MenuPadrao"_s));
        QApplication::processEvents();
        EXPECT_EQ(Avisos(), QStringList());
        EXPECT_FALSE(pedido->EmEdicao);

        // the order's key on the columns of a table's alias
        const auto chave = [&numero](const char *t) {
            return u"%1.codfil = '001' AND %1.numped = '%2'"_s.arg(QLatin1String(t), numero);
        };
        QStringList esperados = sugeridos;
        esperados[0] = sugeridos[0].section(u'|', 0, 0) + u'|' + QString::number(primeira);
        EXPECT_EQ(Linhas(u"SELECT gra.refpro || '|' || to_char(ipe.qtdped, 'FM99990.####') FROM tt_ipe ipe JOIN tt_gra gra"
                         " ON gra.filmat = ipe.filmat AND gra.codmat = ipe.codmat AND gra.codcor = ipe.codcor"
                         " AND gra.codtam = ipe.codtam WHERE "_s + chave("ipe") + u" ORDER BY ipe.ordite"_s),
                  esperados);
        // the discount on its item, the freight spread over the items, the header the sum of
        // its items, the instalments the net value
        EXPECT_EQ(Linhas(u"SELECT gra.refpro || '|' || to_char(dxi.descon, 'FM990.##') || '|' || dxi.tipdes || '|' ||"
                         " to_char(ipe.vlrdes, 'FM99990.00') FROM tt_dxi dxi JOIN tt_ipe ipe ON ipe.sequen = dxi.seqipe"
                         " JOIN tt_gra gra ON gra.filmat = ipe.filmat AND gra.codmat = ipe.codmat"
                         " AND gra.codcor = ipe.codcor AND gra.codtam = ipe.codtam"
                         " WHERE ipe.codfil = '001' AND ipe.numped = '%1'"_s.arg(numero)),
                  QStringList{sugeridos[1].section(u'|', 0, 0) + u"|5|11|"_s + QString::number(-std::round(brutoSegundo * 5) / 100, 'f', 2)});
        EXPECT_EQ(Valor(u"SELECT (p.vlrfre > 0 AND p.vlrfre = (SELECT sum(vlrfre) FROM tt_ipe i WHERE "_s + chave("i") +
                        u")) || '|' || (p.vlrtot = (SELECT sum(vlrite * (1 + COALESCE(ipiite, 0) / 100)) FROM tt_ipe i WHERE "_s +
                        chave("i") +
                        u")) || '|' || (p.vlrliq = p.vlrtot + COALESCE(p.outtax, 0) + COALESCE(p.vlrfre, 0) - COALESCE(p.vlrbon, 0)"
                        " + COALESCE(p.descon, 0)) || '|' || (SELECT count(*) || '|' || (sum(vlrpar) = p.vlrliq) FROM tt_cpe c"
                        " WHERE "_s +
                        chave("c") + u") FROM tt_ped p WHERE "_s + chave("p"))
                      .toString(),
                  u"true|true|true|2|true"_s);
        const QLocale brasil(QLocale::Portuguese, QLocale::Brazil);
        const auto reais = [&](const QString &coluna) {
            return brasil.toString(Valor(u"SELECT %1 FROM tt_ped p WHERE "_s.arg(coluna) + chave("p")).toDouble(), 'f', 2);
        };
        const QString impresso = UltimaImpressao(u"road_pedido_sugerido"_s);
        // the built-in layout prints no freight of its own: the net value holds it
        QStringList procurados{u"Pedido:"_s, numero.trimmed(), u"Valor dos Produtos:"_s, reais(u"vlrtot"_s),
                               u"Desconto/Acréscimo:"_s, reais(u"descon"_s), u"Valor Líquido:"_s, reais(u"vlrliq"_s),
                               u"Vencimento"_s};
        for (const QString &s : sugeridos)
            procurados << s.section(u'|', 0, 0);
        for (const QString &par : Linhas(u"SELECT to_char(c.vlrpar, 'FM99990.00') FROM tt_cpe c WHERE "_s + chave("c") + u" ORDER BY c.numpar"_s))
            procurados << brasil.toString(par.toDouble(), 'f', 2);
        for (const QString &esperado : procurados)
            EXPECT_TRUE(impresso.contains(esperado)) << esperado.toStdString() << "\n" << impresso.toStdString();

        // the order lookup ("Busca") finds it among the supplier's orders of today
        QStringList achados;
        aoAcharPedido = [&achados](TfrmAchaPed &busca) {
            busca.findChild<QDateEdit *>(u"dtInicial"_s)->setDate(QDate::currentDate());
            busca.findChild<QDateEdit *>(u"dtFinal"_s)->setDate(QDate::currentDate());
            // the supplier's order number of the earlier search left out
            busca.findChild<QCheckBox *>(u"ckPedFor"_s)->setChecked(false);
            auto *porFornecedor = busca.findChild<QCheckBox *>(u"ckFornecedor"_s);
            porFornecedor->setChecked(true);
            DefineValorComboDominio(busca.findChild<QComboBox *>(u"cbFilFor"_s), u"001"_s);
            auto *fornecedor = busca.findChild<QLineEdit *>(u"edCodFor"_s);
            fornecedor->setFocus();
            QTest::keyClicks(fornecedor, u"102"_s);
            QTest::keyClick(porFornecedor, Qt::Key_F4);
            QApplication::processEvents();
            Query &lista = *dmAchaPed->qrDin_Pedido;
            if (!lista.Active())
                return;
            for (lista.First(); !lista.Eof(); lista.Next())
                achados << lista.FieldByName(u"NUMPED"_s).AsString().trimmed();
            QTest::keyClick(porFornecedor, Qt::Key_Escape);
        };
        pedido->findChild<QPushButton *>(u"btBusca"_s)->click();
        aoAcharPedido = nullptr;
        QApplication::processEvents();
        EXPECT_TRUE(achados.contains(numero.trimmed())) << achados.join(u',').toStdString() << " "
                                                        << Avisos().join(u'|').toStdString();
        Fecha(u"frmPedCompra"_s);
    }

    std::function<void(QDialog &)> respondeDialogos;
    QStringList revisados;
    QTemporaryDir coletor;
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
    ASSERT_NO_FATAL_FAILURE(EstoquistaFazOInventarioDoDepartamento());
    ASSERT_NO_FATAL_FAILURE(CompradorFazUmPedidoPelaSugestao());
}
