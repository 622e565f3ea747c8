// The buyer orders the jogger trousers from the purchase suggestion at "Registro de Pedidos"
// and corrects an instalment of the stored order.
#include "dia_da_loja.h"

#include "purchasing/ljdcdped.h"
#include "purchasing/ljdsgcom.h"
#include "purchasing/ljfcdped.h"
#include "purchasing/ljfsgcom.h"
#include "support/screenshot.h"

#include <QDialog>
#include <QLocale>
#include <QPushButton>
#include <QToolButton>
#include <cmath>

namespace diadaloja {

namespace {

// What the buyer types into the suggestion's "Sugestão", per item.
const QMap<QString, QString> kPedidos{{u"JOG900-AZ-G"_s, u"4"_s}, {u"JOG900-AZ-M"_s, u"4"_s},
                                      {u"JOG900-PT-G"_s, u"6"_s}, {u"JOG900-PT-M"_s, u"6"_s}};

// The order's key on the columns of a table's alias.
QString DoPedido(const char *alias, const QString &numero)
{
    return u"%1.codfil = '001' AND %1.numped = '%2'"_s.arg(QLatin1String(alias), numero);
}

// The instalments of the order as "number|value", by number.
const QString kSqlParcelas = u"SELECT trim(c.numpar) || '|' || to_char(c.vlrpar, 'FM99990.00') FROM tt_cpe c WHERE %1"
                             " ORDER BY c.numpar"_s;

// A button of a page of the order screen clicked, its pages brought to the front.
void ClicaNaPagina(QWidget *tela, const char *nome)
{
    auto *b = Em<QToolButton>(tela, nome);
    ASSERT_NE(b, nullptr);
    MostraPaginas(b, tela);
    ASSERT_TRUE(b->isVisible()) << nome;
    QTest::mouseClick(b, Qt::LeftButton, Qt::NoModifier, QPoint(4, b->height() / 2));
    QApplication::processEvents();
}

} // namespace

// The buyer starts a new order ("Novo") for TÊXTIL SERRA AZUL and asks for the suggestion: the
// search for the joggers a week ahead lists their four items with nothing to buy (nothing sold
// yet), and she types what she buys into each row's "Sugestão"; OK fills the order. She gives
// the blue M a discount of 5 %, calculates the freight by the supplier's policy and splits the
// net value in three instalments 30 days apart; F12. Another station reads the items with
// their discount and freight, the header equal to their sum, the three instalments adding up
// to the net value.
void DiaDaLoja::CompradorPedePelaSugestao()
{
    ASSERT_NO_FATAL_FAILURE(Entra(road::kComprador));
    auto *pedido = AbrePeloMenu<TfrmPedCompra>(u"MenuRegistroDePedidos"_s, u"frmPedCompra"_s);
    ASSERT_NE(pedido, nullptr);
    TdmPedCompra &dados = pedido->Dados();
    QTest::mouseClick(Em<QPushButton>(pedido, "btNovo"), Qt::LeftButton);
    QApplication::processEvents();
    ASSERT_TRUE(pedido->EmEdicao) << Avisos().join(u'|').toStdString();
    dia.pedido = dados.Pedido->FieldByName(u"NUMPED"_s).AsString();
    auto *filial = Em<QComboBox>(pedido, "DBComboFILFOR");
    const int indice = filial->findData(u"001"_s);
    filial->setCurrentIndex(indice);
    Q_EMIT filial->activated(indice);
    Escreve(pedido, "DBCODFOR", u"102"_s, Qt::Key_Return);
    ASSERT_EQ(dados.Pedido->FieldByName(u"CODFOR"_s).AsString(), u"   102"_s) << Avisos().join(u'|').toStdString();
    auto *abas = Em<QTabWidget>(pedido, "pcPedido");
    // the supplier's notes on its orders, shown when it is chosen
    const QStringList notas = Avisos();
    ASSERT_EQ(notas.size(), 1) << notas.join(u'|').toStdString();
    EXPECT_TRUE(notas[0].startsWith(u"Pedidos acima de R$ 3.000,00 sem frete. Entregas às terças e quintas."_s));
    abas->setCurrentIndex(1);
    QApplication::processEvents();

    // "&Sugestão": the joggers of the order's supplier, by the start of their name
    QStringList propostos, sugeridos;
    aoAbrirDialogo = [&](QDialog &d) {
        auto *sugestao = qobject_cast<TFrmsugcom *>(&d);
        ASSERT_NE(sugestao, nullptr) << d.objectName().toStdString();
        QApplication::setActiveWindow(&d);
        ASSERT_NO_FATAL_FAILURE(road::CriteriosSugestao(d));
        Escreve(&d, "edProdutoInicia", u"CALÇA JOGGER"_s);
        QTest::keyClick(&d, Qt::Key_F4);
        QApplication::processEvents();
        Query &linhas = *sugestao->Dados().qrDim_Pesquisa;
        ASSERT_TRUE(linhas.Active()) << Avisos().join(u'|').toStdString();
        propostos << road::Sugestoes(linhas);
        auto *grade = d.findChild<DBGrid *>(u"Gridprodutos"_s);
        for (auto i = kPedidos.cbegin(); i != kPedidos.cend(); ++i)
            ASSERT_NO_FATAL_FAILURE(road::DigitaSugestao(grade, linhas, i.key(), i.value()));
        sugeridos << road::Sugestoes(linhas);
        SalvaTela(&d, u"dia_sugestao_compra"_s);
        respostas.Queue(mb::IDNO);   // no new search
        QTest::mouseClick(d.findChild<QPushButton *>(u"btOK"_s), Qt::LeftButton);
        QApplication::processEvents();
    };
    QApplication::setActiveWindow(pedido);
    Em<QPushButton>(pedido, "btSugestao")->click();
    QApplication::processEvents();
    aoAbrirDialogo = nullptr;
    propostos.sort();
    sugeridos.sort();
    QStringList nada, comprados;
    for (auto i = kPedidos.cbegin(); i != kPedidos.cend(); ++i) {
        nada << i.key() + u"|0"_s;
        comprados << i.key() + u'|' + i.value();
    }
    EXPECT_EQ(propostos, nada);
    ASSERT_EQ(sugeridos, comprados) << Avisos().join(u'|').toStdString();
    EXPECT_EQ(Avisos(), QStringList{u"Itens sugeridos foram adicionados ao pedido.\r\nDeseja fazer nova pesquisa?"_s});
    Query &itens = *dados.Item;
    QStringList noPedido;
    for (itens.First(); !itens.Eof(); itens.Next())
        noPedido << itens.FieldByName(u"REFPRO"_s).AsString().trimmed() + u'|' +
                        QString::number(itens.FieldByName(u"QTDPED"_s).AsFloat()) + u'|' +
                        QString::number(itens.FieldByName(u"VLRUNI"_s).AsFloat());
    noPedido.sort();
    QStringList aoPreco;
    for (const QString &c : comprados)
        aoPreco << c + u"|58"_s;
    EXPECT_EQ(noPedido, aoPreco);

    // a discount of 5 % on the blue M, of the commercial kind, in the item's discounts
    auto *grade = Em<DBGrid>(pedido, "DBGridItens");
    ASSERT_TRUE(itens.Locate(u"REFPRO"_s, u"JOG900-AZ-M"_s));
    bool descontoDado = false;
    aoAbrirDialogo = [&](QDialog &d) {
        ASSERT_EQ(d.objectName(), u"FrmDescontos"_s);
        ASSERT_NO_FATAL_FAILURE(road::DescontoComercial(d, *dados.quDescon, u"5"_s));
        descontoDado = true;
    };
    ASSERT_TRUE(grade->ClickEditButton(u"VLRDES"_s));
    aoAbrirDialogo = nullptr;
    EXPECT_TRUE(descontoDado);
    EXPECT_DOUBLE_EQ(itens.FieldByName(u"VLRDES"_s).AsFloat(), -11.6);

    // the freight by the supplier's policy, then the instalments
    ASSERT_NO_FATAL_FAILURE(ClicaNaPagina(pedido, "btPoliticaFrete"));
    EXPECT_GT(dados.Pedido->FieldByName(u"VLRFRE"_s).AsFloat(), 0) << Avisos().join(u'|').toStdString();
    bool parcelado = false;
    aoAbrirDialogo = [&](QDialog &d) {
        ASSERT_EQ(d.objectName(), u"frmParcela"_s);
        parcelado = true;
        road::Parcelas(d, 3, 30);
    };
    ASSERT_NO_FATAL_FAILURE(ClicaNaPagina(pedido, "btSugereCondicao"));
    aoAbrirDialogo = nullptr;
    EXPECT_TRUE(parcelado);
    EXPECT_EQ(Avisos(), QStringList());
    SalvaTela(pedido, u"dia_pedido_compra"_s);

    Tecla(pedido, Qt::Key_F12);
    EXPECT_EQ(Avisos(), QStringList());
    EXPECT_FALSE(pedido->EmEdicao);

    // another station: the items, the discount on its item, the freight spread over the
    // items and adding up to the header's, the header the sum of the items, the instalments
    // the net value
    QStringList esperados;
    for (auto i = kPedidos.cbegin(); i != kPedidos.cend(); ++i) {
        const double bruto = i.value().toDouble() * 58;
        const double desconto = i.key() == u"JOG900-AZ-M"_s ? -11.6 : 0;
        esperados << i.key() + u'|' + i.value() + u'|' + QString::number((bruto + desconto) / i.value().toDouble(), 'f', 2) +
                         u'|' + QString::number(bruto + desconto, 'f', 2) + u'|' + QString::number(desconto, 'f', 2) + u"|A"_s;
    }
    EXPECT_EQ(Linhas(u"SELECT gra.refpro || '|' || to_char(ipe.qtdped, 'FM99990.####') || '|' || "
                     "to_char(ipe.vlruni, 'FM99990.00') || '|' || to_char(ipe.vlrite, 'FM99990.00') || '|' || "
                     "to_char(ipe.vlrdes, 'FM99990.00') || '|' || ipe.flgest FROM tt_ipe ipe JOIN tt_gra gra"
                     " ON gra.filmat = ipe.filmat AND gra.codmat = ipe.codmat AND gra.codcor = ipe.codcor"
                     " AND gra.codtam = ipe.codtam WHERE "_s + DoPedido("ipe", dia.pedido) + u" ORDER BY 1"_s),
              esperados);
    EXPECT_EQ(Linhas(u"SELECT gra.refpro || '|' || to_char(dxi.descon, 'FM990.##') || '|' || dxi.tipdes FROM tt_dxi dxi"
                     " JOIN tt_ipe ipe ON ipe.sequen = dxi.seqipe JOIN tt_gra gra ON gra.filmat = ipe.filmat"
                     " AND gra.codmat = ipe.codmat AND gra.codcor = ipe.codcor AND gra.codtam = ipe.codtam WHERE "_s +
                     DoPedido("ipe", dia.pedido)),
              QStringList{u"JOG900-AZ-M|5|11"_s});
    EXPECT_EQ(Valor(u"SELECT p.flgest || '|' || p.codfor || '|' || (p.vlrfre > 0 AND p.vlrfre = (SELECT sum(vlrfre)"
                    " FROM tt_ipe i WHERE "_s + DoPedido("i", dia.pedido) +
                    u")) || '|' || (p.vlrtot = (SELECT sum(vlrite) FROM tt_ipe i WHERE "_s + DoPedido("i", dia.pedido) +
                    u")) || '|' || (p.vlrliq = p.vlrtot + COALESCE(p.outtax, 0) + COALESCE(p.vlrfre, 0)"
                    " - COALESCE(p.vlrbon, 0) + COALESCE(p.descon, 0)) || '|' || (SELECT count(*) || '|' ||"
                    " (sum(vlrpar) = p.vlrliq) FROM tt_cpe c WHERE "_s + DoPedido("c", dia.pedido) +
                    u") FROM tt_ped p WHERE "_s + DoPedido("p", dia.pedido))
                  .toString(),
              u"A|   102|true|true|true|3|true"_s);
    Fecha(u"frmPedCompra"_s);
}

// The supplier asks for a larger first instalment: the buyer opens the order again by its
// number, types the first instalment's new value into its cell and presses F12: refused in
// Portuguese, as the instalments no longer add up to the net value, the typed value kept and
// nothing written; she takes the difference off the third instalment, F12 again: another
// station reads the three instalments as typed, adding up to the net value.
void DiaDaLoja::CompradorCorrigeUmaParcela()
{
    auto *pedido = AbrePeloMenu<TfrmPedCompra>(u"MenuRegistroDePedidos"_s, u"frmPedCompra"_s);
    ASSERT_NE(pedido, nullptr);
    Escreve(pedido, "EditCodigo", dia.pedido.trimmed(), Qt::Key_Return);
    ASSERT_TRUE(pedido->EmEdicao) << Avisos().join(u'|').toStdString();
    EXPECT_EQ(Avisos(), QStringList());
    const QStringList antes = Linhas(kSqlParcelas.arg(DoPedido("c", dia.pedido)));
    ASSERT_EQ(antes.size(), 3);
    const QLocale brasil(QLocale::Portuguese, QLocale::Brazil);
    const double primeira = antes[0].section(u'|', 1).toDouble() + 100;
    const double terceira = antes[2].section(u'|', 1).toDouble() - 100;

    auto *parcelas = Em<DBGrid>(pedido, "DBGridCondicoes");
    MostraPaginas(parcelas, pedido);
    Query &condicoes = *pedido->Dados().Condicoes;
    ASSERT_EQ(condicoes.RecordCount(), 3);
    ASSERT_TRUE(DigitaCelulaGrade(parcelas, 0, u"VLRPAR"_s, brasil.toString(primeira, 'f', 2)));
    Tecla(pedido, Qt::Key_F12);
    const QStringList recusa = Avisos();
    ASSERT_EQ(recusa.size(), 1) << recusa.join(u'|').toStdString();
    EXPECT_TRUE(recusa[0].startsWith(u"O total do parcelamento da compra ("_s)) << recusa[0].toStdString();
    EXPECT_TRUE(pedido->EmEdicao);
    condicoes.First();
    EXPECT_DOUBLE_EQ(condicoes.FieldByName(u"VLRPAR"_s).AsFloat(), primeira);
    EXPECT_EQ(Linhas(kSqlParcelas.arg(DoPedido("c", dia.pedido))), antes);

    ASSERT_TRUE(DigitaCelulaGrade(parcelas, 2, u"VLRPAR"_s, brasil.toString(terceira, 'f', 2)));
    SalvaTela(pedido, u"dia_pedido_parcelas"_s);
    Tecla(pedido, Qt::Key_F12);
    EXPECT_EQ(Avisos(), QStringList());
    EXPECT_FALSE(pedido->EmEdicao);
    QStringList depois = antes;
    depois[0] = u"1|"_s + QString::number(primeira, 'f', 2);
    depois[2] = u"3|"_s + QString::number(terceira, 'f', 2);
    EXPECT_EQ(Linhas(kSqlParcelas.arg(DoPedido("c", dia.pedido))), depois);
    EXPECT_EQ(Valor(u"SELECT (SELECT sum(vlrpar) FROM tt_cpe c WHERE "_s + DoPedido("c", dia.pedido) +
                    u") = p.vlrliq FROM tt_ped p WHERE "_s + DoPedido("p", dia.pedido))
                  .toBool(),
              true);
    Fecha(u"frmPedCompra"_s);
}

// The manager authorises the order in the program that authorises orders.
void DiaDaLoja::GerenteAutorizaOPedido()
{
    outra.ExecuteDirect(u"UPDATE tt_ped SET flgest = '2', filapr = '001', codapr = '     2' WHERE codfil = '001'"
                        " AND numped = '%1'"_s.arg(dia.pedido));
}

} // namespace diadaloja
