// The stock clerk counts the jogger trousers at "Inventário" and applies the count.
#include "dia_da_loja.h"

#include "shell/ljddomin.h"
#include "stock/ljdinven.h"
#include "stock/ljfacpro.h"
#include "stock/ljfinven.h"
#include "support/screenshot.h"

#include <QAction>
#include <QDialog>
#include <QPushButton>

namespace diadaloja {

namespace {

// The inventory's items as "reference|stock|last count" ("-" for none), by reference.
QString SqlItensInventario(const QString &sequen)
{
    return u"SELECT gra.refpro || '|' || to_char(iin.qtdest, 'FM99990.##') || '|' ||"
           " COALESCE(to_char(iin.conult, 'FM99990.##'), '-') FROM tt_iin iin JOIN tt_gra gra"
           " ON gra.filmat = iin.filmat AND gra.codmat = iin.codmat AND gra.codcor = iin.codcor"
           " AND gra.codtam = iin.codtam WHERE iin.codfil = '001' AND iin.sequen = '%1' ORDER BY 1"_s.arg(sequen);
}

} // namespace

// The stock clerk generates at "Inventário" ("Novo") the count of the joggers in the main
// stock, chosen by their product code; the four items are listed with their balances. She types
// what she counts into "Última Contagem" (one blue M is missing) and saves; then "Aplica" with
// today's date: the balances are the counts, and the inventory's entry is the difference.
void DiaDaLoja::EstoquistaContaOProduto()
{
    ASSERT_NO_FATAL_FAILURE(Entra(road::kEstoquista));
    auto *inventario = AbrePeloMenu<TfrmInventario>(u"ProdutoInventario"_s, u"frmInventario"_s);
    ASSERT_NE(inventario, nullptr);
    const QString azulG = dia.novaReferencia;
    const QMap<QString, QString> saldos{{u"JOG900-PT-M"_s, u"6"_s}, {u"JOG900-PT-G"_s, u"6"_s},
                                        {u"JOG900-AZ-M"_s, u"4"_s}, {azulG, u"4"_s}};
    const QMap<QString, QString> contados{{u"JOG900-PT-M"_s, u"6"_s}, {u"JOG900-PT-G"_s, u"6"_s},
                                          {u"JOG900-AZ-M"_s, u"3"_s}, {azulG, u"4"_s}};

    bool gerado = false;
    aoAbrirDialogo = [&](QDialog &d) {
        auto *acao = qobject_cast<TfrmAcaoPro *>(&d);
        ASSERT_NE(acao, nullptr) << d.objectName().toStdString();
        ASSERT_EQ(d.windowTitle(), u"Novo Inventário"_s);
        QApplication::setActiveWindow(&d);
        acao->edTitulo->setFocus();
        QTest::keyClicks(acao->edTitulo, u"CALCAS JOGGER"_s);
        DefineValorComboDominio(acao->cbSubEstoque, u"0"_s);
        acao->ckProduto->click();
        DefineValorComboDominio(acao->cbFilialProduto, u"001"_s);
        acao->edProduto->setFocus();
        QTest::keyClicks(acao->edProduto, dia.codmat.trimmed());
        QTest::keyClick(acao->edProduto, Qt::Key_Return);
        SalvaTela(&d, u"dia_novo_inventario"_s);
        gerado = true;
        QTest::keyClick(acao->edTitulo, Qt::Key_F12);
    };
    Em<QPushButton>(inventario, "btNovo")->click();
    QApplication::processEvents();
    aoAbrirDialogo = nullptr;
    ASSERT_TRUE(gerado);
    dia.inventario = Valor(u"SELECT max(sequen) FROM tt_inv WHERE titinv = 'CALCAS JOGGER'"_s).toString();
    ASSERT_FALSE(dia.inventario.isEmpty());
    EXPECT_EQ(Avisos(), QStringList{u"Inventário gerado!\rNúmero do inventário: "_s + dia.inventario.trimmed()});
    ASSERT_TRUE(inventario->EmEdicao());
    QStringList esperados;
    for (auto i = saldos.cbegin(); i != saldos.cend(); ++i)
        esperados << i.key() + u'|' + i.value() + u"|-"_s;
    esperados.sort();
    EXPECT_EQ(Linhas(SqlItensInventario(dia.inventario)), esperados);

    // the counts typed into their rows, F12
    auto *grade = Em<DBGrid>(inventario, "gdItens");
    Query &itens = *inventario->Dados().quDin_ItensInventario;
    for (auto i = contados.cbegin(); i != contados.cend(); ++i) {
        SCOPED_TRACE(i.key().toStdString());
        bool achou = false;
        for (itens.First(); !itens.Eof() && !achou;)
            if (itens.FieldByName(u"REFPRO"_s).AsString().trimmed() == i.key())
                achou = true;
            else
                itens.Next();
        ASSERT_TRUE(achou);
        ASSERT_TRUE(DigitaCelulaGrade(grade, itens.RecNo() - 1, u"CONULT"_s, i.value()));
    }
    EXPECT_EQ(Avisos(), QStringList());
    SalvaTela(inventario, u"dia_inventario"_s);
    Tecla(inventario, Qt::Key_F12);
    EXPECT_EQ(Avisos(), QStringList());
    esperados.clear();
    for (auto i = contados.cbegin(); i != contados.cend(); ++i)
        esperados << i.key() + u'|' + saldos[i.key()] + u'|' + i.value();
    esperados.sort();
    EXPECT_EQ(Linhas(SqlItensInventario(dia.inventario)), esperados);

    // the inventory loaded again and applied with today's date
    if (inventario->EmEdicao()) {
        Em<QPushButton>(inventario, "btDesfaz")->click();
        Avisos();
    }
    Escreve(inventario, "edNumero", dia.inventario.trimmed());
    ASSERT_TRUE(inventario->EmEdicao()) << Avisos().join(u'|').toStdString();
    ASSERT_NO_FATAL_FAILURE(AplicaInventario(inventario, dia.inventario));
    // the balances are the counts; the inventory's entries the differences
    esperados.clear();
    for (auto i = contados.cbegin(); i != contados.cend(); ++i)
        esperados << i.key() + u"|0|"_s + i.value() + u"|0"_s;
    esperados.sort();
    EXPECT_EQ(Saldos(), esperados);
    EXPECT_EQ(PorItem(u"to_char(lan.qtdmov, 'FM99990.##') || '|' || lan.codmul"_s, u"tt_lan lan"_s,
                      u"lan.filmat = gra.filmat AND lan.codmat = gra.codmat AND lan.codcor = gra.codcor"
                      " AND lan.codtam = gra.codtam AND lan.docume = '001/%1'"_s.arg(dia.inventario.trimmed())),
              QStringList{u"JOG900-AZ-M|-1|0"_s});
    Fecha(u"frmInventario"_s);
}

} // namespace diadaloja
