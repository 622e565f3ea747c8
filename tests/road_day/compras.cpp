// The buyer orders the jogger trousers from the purchase suggestion at "Registro de Pedidos"
// and corrects an instalment of the stored order.
#include "dia_da_loja.h"

#include "purchasing/ljdcdped.h"
#include "purchasing/ljdsgcom.h"
#include "purchasing/ljfcdped.h"
#include "purchasing/ljfsgcom.h"
#include "support/screenshot.h"

#include <QDate>
#include <QDateEdit>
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
// The same with each one's due date between: "number|dd/mm/yyyy|value".
const QString kSqlVencimentos = u"SELECT trim(c.numpar) || '|' || to_char(c.datven, 'DD/MM/YYYY') || '|' ||"
                                " to_char(c.vlrpar, 'FM99990.00') FROM tt_cpe c WHERE %1 ORDER BY c.numpar"_s;

// The instalments "Parcelamento" makes of a net value, in cents, with the precision, rounding
// and place of the remainder it opens with (two decimals, rounded half to even, the remainder on
// the first): n of them, the first on the start date and each next one so many days later, as
// "number|dd/mm/yyyy|value". They add up to the net value to the cent.
QStringList ParcelasEsperadas(qint64 centavos, int n, const QDate &inicio, int dias)
{
    qint64 parte = centavos / n;
    const qint64 sobra = centavos % n;
    if (2 * sobra > n || (2 * sobra == n && parte % 2 != 0))
        ++parte;
    QStringList parcelas;
    for (int i = 0; i < n; ++i) {
        const qint64 valor = parte + (i == 0 ? centavos - n * parte : 0);
        parcelas << u"%1|%2|%3"_s.arg(i + 1)
                        .arg(inicio.addDays(qint64(i) * dias).toString(u"dd/MM/yyyy"_s))
                        .arg(QString::number(valor / 100.0, 'f', 2));
    }
    return parcelas;
}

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

// The buyer's new order ("Novo") of TÊXTIL SERRA AZUL, its supplier's notes read, the items'
// page to the front; its number kept.
TfrmPedCompra *DiaDaLoja::NovoPedido(QString &numero)
{
    auto *pedido = AbrePeloMenu<TfrmPedCompra>(u"MenuRegistroDePedidos"_s, u"frmPedCompra"_s);
    if (!pedido)
        return nullptr;
    TdmPedCompra &dados = pedido->Dados();
    QTest::mouseClick(Em<QPushButton>(pedido, "btNovo"), Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_TRUE(pedido->EmEdicao) << Avisos().join(u'|').toStdString();
    numero = dados.Pedido->FieldByName(u"NUMPED"_s).AsString();
    auto *filial = Em<QComboBox>(pedido, "DBComboFILFOR");
    const int indice = filial->findData(u"001"_s);
    filial->setCurrentIndex(indice);
    Q_EMIT filial->activated(indice);
    Escreve(pedido, "DBCODFOR", u"102"_s, Qt::Key_Return);
    EXPECT_EQ(dados.Pedido->FieldByName(u"CODFOR"_s).AsString(), u"   102"_s) << Avisos().join(u'|').toStdString();
    // the supplier's notes on its orders, shown when it is chosen
    const QStringList notas = Avisos();
    EXPECT_EQ(notas.size(), 1) << notas.join(u'|').toStdString();
    EXPECT_TRUE(notas.value(0).startsWith(u"Pedidos acima de R$ 3.000,00 sem frete. Entregas às terças e quintas."_s));
    Em<QTabWidget>(pedido, "pcPedido")->setCurrentIndex(1);
    QApplication::processEvents();
    return pedido->EmEdicao ? pedido : nullptr;
}

// "&Sugestão" of the open order: the joggers of the order's supplier searched by the start of
// their name a week ahead, the quantities typed into each row's "Sugestão", OK (no new search).
// propostos: the rows as the search gave them, sugeridos: as typed, each "reference|Sugestão",
// sorted; pendentes, when given, "reference|pending" of each row the search gave.
void DiaDaLoja::PedePelaSugestao(TfrmPedCompra *pedido, const QMap<QString, QString> &quantidades,
                                 QStringList &propostos, QStringList &sugeridos, QStringList *pendentes)
{
    bool aberta = false;
    aoAbrirDialogo = [&](QDialog &d) {
        auto *sugestao = qobject_cast<TFrmsugcom *>(&d);
        ASSERT_NE(sugestao, nullptr) << d.objectName().toStdString();
        aberta = true;
        QApplication::setActiveWindow(&d);
        ASSERT_NO_FATAL_FAILURE(road::CriteriosSugestao(d));
        Escreve(&d, "edProdutoInicia", u"CALÇA JOGGER"_s);
        QTest::keyClick(&d, Qt::Key_F4);
        QApplication::processEvents();
        Query &linhas = *sugestao->Dados().qrDim_Pesquisa;
        ASSERT_TRUE(linhas.Active()) << Avisos().join(u'|').toStdString();
        propostos << road::Sugestoes(linhas);
        if (pendentes)
            for (linhas.First(); !linhas.Eof(); linhas.Next())
                *pendentes << linhas.FieldByName(u"REFPRO"_s).AsString().trimmed() + u'|' +
                                  QString::number(linhas.FieldByName(u"QTDPEN"_s).AsFloat());
        auto *grade = d.findChild<DBGrid *>(u"Gridprodutos"_s);
        for (auto i = quantidades.cbegin(); i != quantidades.cend(); ++i)
            ASSERT_NO_FATAL_FAILURE(road::DigitaSugestao(grade, linhas, i.key(), i.value()));
        sugeridos << road::Sugestoes(linhas);
        SalvaTela(&d, pendentes ? u"dia2_sugestao_compra"_s : u"dia_sugestao_compra"_s);
        if (quantidades.isEmpty()) {
            QTest::keyClick(&d, Qt::Key_Escape);
            return;
        }
        respostas.Queue(mb::IDNO);   // no new search
        QTest::mouseClick(d.findChild<QPushButton *>(u"btOK"_s), Qt::LeftButton);
        QApplication::processEvents();
    };
    QApplication::setActiveWindow(pedido);
    Em<QPushButton>(pedido, "btSugestao")->click();
    QApplication::processEvents();
    aoAbrirDialogo = nullptr;
    ASSERT_TRUE(aberta);
    propostos.sort();
    sugeridos.sort();
    if (pendentes)
        pendentes->sort();
    QStringList comprados;
    for (auto i = quantidades.cbegin(); i != quantidades.cend(); ++i)
        comprados << i.key() + u'|' + i.value();
    for (const QString &c : comprados)
        EXPECT_TRUE(sugeridos.contains(c)) << c.toStdString() << " / " << sugeridos.join(u' ').toStdString();
    if (!quantidades.isEmpty())
        EXPECT_EQ(Avisos(), QStringList{u"Itens sugeridos foram adicionados ao pedido.\r\nDeseja fazer nova pesquisa?"_s});
}

// The buyer starts a new order ("Novo") for TÊXTIL SERRA AZUL and asks for the suggestion: the
// search for the joggers a week ahead lists their four items with nothing to buy (nothing sold
// yet), and she types what she buys into each row's "Sugestão"; OK fills the order. She gives
// the blue M a discount of 5 %, calculates the freight by the supplier's policy and splits the
// net value in four instalments 30 days apart, from the expected delivery; F12. Another station
// reads the items with their discount and freight, the header equal to their sum, the four
// instalments on their due dates, the cent the net value leaves over on the first, adding up to
// the net value.
void DiaDaLoja::CompradorPedePelaSugestao()
{
    ASSERT_NO_FATAL_FAILURE(Entra(road::kComprador));
    TfrmPedCompra *pedido = NovoPedido(dia.pedido);
    ASSERT_NE(pedido, nullptr);
    TdmPedCompra &dados = pedido->Dados();
    QStringList propostos, sugeridos;
    ASSERT_NO_FATAL_FAILURE(PedePelaSugestao(pedido, kPedidos, propostos, sugeridos));
    QStringList nada, comprados;
    for (auto i = kPedidos.cbegin(); i != kPedidos.cend(); ++i) {
        nada << i.key() + u"|0"_s;
        comprados << i.key() + u'|' + i.value();
    }
    EXPECT_EQ(propostos, nada);
    ASSERT_EQ(sugeridos, comprados);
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
        road::Parcelas(d, 4, 30);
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
              u"A|   102|true|true|true|4|true"_s);
    // every instalment's due date and value: the net value does not divide by four, its
    // remainder goes on the first
    const qint64 liquido = qRound64(Valor(u"SELECT vlrliq * 100 FROM tt_ped p WHERE "_s + DoPedido("p", dia.pedido)).toDouble());
    ASSERT_NE(liquido % 4, 0) << liquido;
    const QDate entrega = Valor(u"SELECT datent FROM tt_ped p WHERE "_s + DoPedido("p", dia.pedido)).toDate();
    ASSERT_TRUE(entrega.isValid());
    EXPECT_EQ(Linhas(kSqlVencimentos.arg(DoPedido("c", dia.pedido))), ParcelasEsperadas(liquido, 4, entrega, 30));
    Fecha(u"frmPedCompra"_s);
}

// The supplier asks for a larger first instalment: the buyer opens the order again by its
// number, types the first instalment's new value into its cell and presses F12: refused in
// Portuguese, as the instalments no longer add up to the net value, the typed value kept and
// nothing written; she takes the difference off the third instalment, F12 again: another
// station reads the four instalments, two as typed, adding up to the net value.
void DiaDaLoja::CompradorCorrigeUmaParcela()
{
    auto *pedido = AbrePeloMenu<TfrmPedCompra>(u"MenuRegistroDePedidos"_s, u"frmPedCompra"_s);
    ASSERT_NE(pedido, nullptr);
    Escreve(pedido, "EditCodigo", dia.pedido.trimmed(), Qt::Key_Return);
    ASSERT_TRUE(pedido->EmEdicao) << Avisos().join(u'|').toStdString();
    EXPECT_EQ(Avisos(), QStringList());
    const QStringList antes = Linhas(kSqlParcelas.arg(DoPedido("c", dia.pedido)));
    ASSERT_EQ(antes.size(), 4);
    const QLocale brasil(QLocale::Portuguese, QLocale::Brazil);
    const double primeira = antes[0].section(u'|', 1).toDouble() + 100;
    const double terceira = antes[2].section(u'|', 1).toDouble() - 100;

    auto *parcelas = Em<DBGrid>(pedido, "DBGridCondicoes");
    MostraPaginas(parcelas, pedido);
    Query &condicoes = *pedido->Dados().Condicoes;
    ASSERT_EQ(condicoes.RecordCount(), 4);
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
void DiaDaLoja::GerenteAutorizaOPedido(const QString &numero)
{
    outra.ExecuteDirect(u"UPDATE tt_ped SET flgest = '2', filapr = '001', codapr = '     2' WHERE codfil = '001'"
                        " AND numped = '%1'"_s.arg(numero));
}

// The second order: what the buyer types into the suggestion, per item (the blue M is no longer
// made).
const QMap<QString, QString> kSegundoPedido{{u"JOG900-PT-G"_s, u"4"_s}, {u"JOG900-PT-M"_s, u"4"_s},
                                            {u"JOG900-PT-P"_s, u"6"_s}, {u"JOG901-AZ-G"_s, u"2"_s}};

// The buyer orders again from TÊXTIL SERRA AZUL: "Novo", the suggestion, where the joggers are
// listed with the black P, and she types what she buys (none of the blue M, no longer made); the
// supplier raised its price to R$ 61,00, which she types into each item; it waives its standing
// 3 % on this order and gives R$ 30,05 off instead: she deletes the standing line and types
// -30,05 as the order's discount; "Calcular Frete"; "Sugerir" the instalments, two 28 days apart;
// F12. Another station reads the items at the new cost, the freight spread over them, the net
// value of items, freight and discount, the instalments on their due dates: the net value's odd
// cent makes each half end in a half cent, rounded to the even cent, and the first gives back
// the cent, the two adding up to it.
void DiaDaLoja::CompradorPedeDeNovo()
{
    ASSERT_NO_FATAL_FAILURE(Entra(road::kComprador));
    TfrmPedCompra *pedido = NovoPedido(dia.pedido2);
    ASSERT_NE(pedido, nullptr);
    TdmPedCompra &dados = pedido->Dados();
    QStringList propostos, sugeridos;
    ASSERT_NO_FATAL_FAILURE(PedePelaSugestao(pedido, kSegundoPedido, propostos, sugeridos));
    // every item of the joggers, the black P too, the switched-off blue M among them
    QStringList listados;
    for (const QString &p : propostos)
        listados << p.section(u'|', 0, 0);
    EXPECT_EQ(listados, QStringList{u"JOG900-AZ-M"_s} + kSegundoPedido.keys()) << propostos.join(u' ').toStdString();

    // the new cost, typed into each item
    Query &itens = *dados.Item;
    auto *grade = Em<DBGrid>(pedido, "DBGridItens");
    for (int linha = 0; linha < itens.RecordCount(); ++linha) {
        itens.SetRecNo(linha + 1);
        ASSERT_TRUE(DigitaCelulaGrade(grade, linha, u"VLRUNI"_s, u"61"_s));
    }
    EXPECT_EQ(Avisos(), QStringList());
    QStringList noPedido;
    for (itens.First(); !itens.Eof(); itens.Next())
        noPedido << itens.FieldByName(u"REFPRO"_s).AsString().trimmed() + u'|' +
                        QString::number(itens.FieldByName(u"QTDPED"_s).AsFloat()) + u'|' +
                        QString::number(itens.FieldByName(u"VLRITE"_s).AsFloat());
    noPedido.sort();
    QStringList aoCusto;
    double total = 0;
    for (auto i = kSegundoPedido.cbegin(); i != kSegundoPedido.cend(); ++i) {
        aoCusto << i.key() + u'|' + i.value() + u'|' + QString::number(i.value().toInt() * 61);
        total += i.value().toInt() * 61;
    }
    EXPECT_EQ(noPedido, aoCusto);

    // the order's discount in place of the supplier's standing line
    MostraPaginas(Em<QWidget>(pedido, "DBGridDescontos"), pedido);
    ASSERT_EQ(dados.qr_DescPed->RecordCount(), 1);
    ASSERT_NO_FATAL_FAILURE(ClicaNaPagina(pedido, "btExcluiDesconto"));
    EXPECT_EQ(dados.qr_DescPed->RecordCount(), 0);
    auto *desconto = Em<QLineEdit>(pedido, "DBDESCON");
    MostraPaginas(desconto, pedido);
    teclado::ApagaEDigita(desconto, u"-30,05"_s);
    EXPECT_DOUBLE_EQ(dados.Pedido->FieldByName(u"DESCON"_s).AsFloat(), -30.05);

    // the freight, then the instalments the supplier's terms suggest, two 28 days apart
    ASSERT_NO_FATAL_FAILURE(ClicaNaPagina(pedido, "btPoliticaFrete"));
    const double frete = dados.Pedido->FieldByName(u"VLRFRE"_s).AsFloat();
    EXPECT_EQ(frete, 35) << Avisos().join(u'|').toStdString();
    const double liquido = total + frete - 30.05;
    const qint64 centavos = qRound64(total * 100) + qRound64(frete * 100) - 3005;
    ASSERT_NE(centavos % 2, 0) << centavos;
    QDate inicio;
    QString valorDoDialogo;
    aoAbrirDialogo = [&](QDialog &d) {
        ASSERT_EQ(d.objectName(), u"frmParcela"_s);
        inicio = d.findChild<QDateEdit *>(u"DATPAR"_s)->date();
        valorDoDialogo = d.findChild<QLineEdit *>(u"VLRTOT"_s)->text();
        road::Parcelas(d, 2, 28);
    };
    ASSERT_NO_FATAL_FAILURE(ClicaNaPagina(pedido, "btSugereCondicao"));
    aoAbrirDialogo = nullptr;
    const QLocale brasil(QLocale::Portuguese, QLocale::Brazil);
    EXPECT_EQ(valorDoDialogo, brasil.toString(liquido, 'f', 2).remove(u'.'));
    EXPECT_EQ(Avisos(), QStringList());
    MostraPaginas(Em<QWidget>(pedido, "DBGridCondicoes"), pedido);
    SalvaTela(pedido, u"dia2_pedido_compra"_s);
    Tecla(pedido, Qt::Key_F12);
    EXPECT_EQ(Avisos(), QStringList());
    EXPECT_FALSE(pedido->EmEdicao);
    Fecha(u"frmPedCompra"_s);

    // another station: the items at the new cost with their freight, the header's totals, the
    // instalments
    QStringList esperados;
    for (auto i = kSegundoPedido.cbegin(); i != kSegundoPedido.cend(); ++i)
        esperados << i.key() + u'|' + i.value() + u"|61.00|"_s + QString::number(i.value().toInt() * 61) + u".00|A"_s;
    EXPECT_EQ(Linhas(u"SELECT gra.refpro || '|' || to_char(ipe.qtdped, 'FM99990.####') || '|' || "
                     "to_char(ipe.vlruni, 'FM99990.00') || '|' || to_char(ipe.vlrite, 'FM99990.00') || '|' || ipe.flgest"
                     " FROM tt_ipe ipe JOIN tt_gra gra ON gra.filmat = ipe.filmat AND gra.codmat = ipe.codmat"
                     " AND gra.codcor = ipe.codcor AND gra.codtam = ipe.codtam WHERE "_s +
                     DoPedido("ipe", dia.pedido2) + u" ORDER BY 1"_s),
              esperados);
    const auto dinheiro = [](double v) { return QString::number(v, 'f', 2); };
    EXPECT_EQ(Valor(u"SELECT p.flgest || '|' || to_char(p.vlrtot, 'FM99990.00') || '|' || to_char(p.vlrfre, 'FM99990.00')"
                    " || '|' || (SELECT to_char(sum(i.vlrfre), 'FM99990.00') FROM tt_ipe i WHERE "_s +
                    DoPedido("i", dia.pedido2) +
                    u") || '|' || to_char(p.descon, 'FM99990.00') || '|' || to_char(p.vlrliq, 'FM99990.00') ||"
                    " '|' || (SELECT count(*) FROM tt_pedxddes d WHERE d.codfil = p.codfil AND d.numped = p.numped)"
                    " FROM tt_ped p WHERE "_s +
                    DoPedido("p", dia.pedido2))
                  .toString(),
              QStringList({u"A"_s, dinheiro(total), dinheiro(frete), dinheiro(frete), u"-30.05"_s, dinheiro(liquido), u"0"_s})
                  .join(u'|'));
    // the first instalment on the expected delivery, as the dialog started
    const QDate entrega = Valor(u"SELECT datent FROM tt_ped p WHERE "_s + DoPedido("p", dia.pedido2)).toDate();
    EXPECT_EQ(inicio, entrega);
    EXPECT_EQ(Linhas(kSqlVencimentos.arg(DoPedido("c", dia.pedido2))), ParcelasEsperadas(centavos, 2, entrega, 28));
}

// Once the manager authorised the second order, the buyer, still at her station, starts another
// and asks for the suggestion: each item the order holds is pending by what it ordered; she
// leaves the suggestion and drops the new order.
void DiaDaLoja::CompradorVeOPedidoPendente()
{
    ASSERT_EQ(UsuarioApelido, road::kComprador.apelido);
    QString numero;
    TfrmPedCompra *pedido = NovoPedido(numero);
    ASSERT_NE(pedido, nullptr);
    QStringList propostos, sugeridos, pendentes;
    ASSERT_NO_FATAL_FAILURE(PedePelaSugestao(pedido, {}, propostos, sugeridos, &pendentes));
    QStringList esperados{u"JOG900-AZ-M|0"_s};
    for (auto i = kSegundoPedido.cbegin(); i != kSegundoPedido.cend(); ++i)
        esperados << i.key() + u'|' + i.value();
    EXPECT_EQ(pendentes, esperados);
    Em<QPushButton>(pedido, "btDesfaz")->click();
    Avisos();
    Fecha(u"frmPedCompra"_s);
}

} // namespace diadaloja
