// The stock clerk counts the jogger trousers at "Inventário" and applies the count.
#include "dia_da_loja.h"

#include "shell/ljddomin.h"
#include "stock/ljdinven.h"
#include "stock/ljfacpro.h"
#include "stock/ljfinven.h"
#include "support/screenshot.h"

#include <QAction>
#include <QDate>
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

// Each item of the map as the pattern makes it of its reference (%1) and value (%2), sorted.
QStringList PorItemDoMapa(const QMap<QString, QString> &valores, const QString &padrao)
{
    QStringList l;
    for (auto i = valores.cbegin(); i != valores.cend(); ++i)
        l << padrao.arg(i.key(), i.value());
    l.sort();
    return l;
}

} // namespace

// "Novo" at "Inventário": the count of the joggers in the main stock, chosen by their product
// code and titled; told generated, and open on the screen. Its number, as stored.
QString DiaDaLoja::GeraInventario(TfrmInventario *inventario, const QString &titulo, const QString &tela)
{
    bool gerado = false;
    aoAbrirDialogo = [&](QDialog &d) {
        auto *acao = qobject_cast<TfrmAcaoPro *>(&d);
        ASSERT_NE(acao, nullptr) << d.objectName().toStdString();
        ASSERT_EQ(d.windowTitle(), u"Novo Inventário"_s);
        QApplication::setActiveWindow(&d);
        // the window keeps the last generation's choices for the session
        teclado::ApagaEDigita(acao->edTitulo, titulo);
        DefineValorComboDominio(acao->cbSubEstoque, u"0"_s);
        if (!acao->ckProduto->isChecked())
            acao->ckProduto->click();
        DefineValorComboDominio(acao->cbFilialProduto, u"001"_s);
        teclado::ApagaEDigita(acao->edProduto, dia.codmat.trimmed(), Qt::Key_Return);
        SalvaTela(&d, tela);
        gerado = true;
        QTest::keyClick(acao->edTitulo, Qt::Key_F12);
    };
    Em<QPushButton>(inventario, "btNovo")->click();
    QApplication::processEvents();
    aoAbrirDialogo = nullptr;
    EXPECT_TRUE(gerado);
    const QString sequen = Valor(u"SELECT max(sequen) FROM tt_inv WHERE titinv = '%1'"_s.arg(titulo)).toString();
    EXPECT_EQ(Avisos(), QStringList{u"Inventário gerado!\rNúmero do inventário: "_s + sequen.trimmed()});
    EXPECT_TRUE(inventario->EmEdicao());
    return sequen;
}

// The counts typed into "Última Contagem" of each reference's row, F12.
void DiaDaLoja::DigitaContagens(TfrmInventario *inventario, const QMap<QString, QString> &contados, const QString &tela)
{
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
    SalvaTela(inventario, tela);
    Tecla(inventario, Qt::Key_F12);
    EXPECT_EQ(Avisos(), QStringList());
}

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

    dia.inventario = GeraInventario(inventario, u"CALCAS JOGGER"_s, u"dia_novo_inventario"_s);
    ASSERT_FALSE(dia.inventario.isEmpty());
    EXPECT_EQ(Linhas(SqlItensInventario(dia.inventario)), PorItemDoMapa(saldos, u"%1|%2|-"_s));

    ASSERT_NO_FATAL_FAILURE(DigitaContagens(inventario, contados, u"dia_inventario"_s));
    QStringList esperados;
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
    EXPECT_EQ(Saldos(), PorItemDoMapa(contados, u"%1|0|%2|0"_s));
    EXPECT_EQ(PorItem(u"to_char(lan.qtdmov, 'FM99990.##') || '|' || lan.codmul"_s, u"tt_lan lan"_s,
                      u"lan.filmat = gra.filmat AND lan.codmat = gra.codmat AND lan.codcor = gra.codcor"
                      " AND lan.codtam = gra.codtam AND lan.docume = '001/%1'"_s.arg(dia.inventario.trimmed())),
              QStringList{u"JOG900-AZ-M|-1|0"_s});
    Fecha(u"frmInventario"_s);
}

namespace {

// The day the second count is dated: the latest day up to today whose day of the month is at
// most 12 and not its month, so that its day and month read the other way round name another
// date.
QDate DiaDaContagem()
{
    QDate d = QDate::currentDate();
    while (d.day() > 12 || d.day() == d.month())
        d = d.addDays(-1);
    return d;
}

} // namespace

// The second count: the stock clerk generates the joggers' count again, counts one black M too
// many and one blue G too few, and saves. The count was taken on a day of the month up to 12
// (the walk's clock cannot be set back: the generation's date is moved there as a count
// generated that day holds it); she loads it again and applies it "with the inventory's date":
// another station reads the two entries at the count's date and time, the balances equal to the
// counts. Then, at "Lançamento no Estoque", she moves two black G to the showroom's sub-stock
// 1; the balances follow per sub-stock.
void DiaDaLoja::EstoquistaContaDeNovoEMoveParaAVitrine()
{
    ASSERT_NO_FATAL_FAILURE(Entra(road::kEstoquista));
    auto *inventario = AbrePeloMenu<TfrmInventario>(u"ProdutoInventario"_s, u"frmInventario"_s);
    ASSERT_NE(inventario, nullptr);
    const QString azulG = dia.novaReferencia;
    // the switched-off blue M is not counted
    const QMap<QString, QString> saldos{{u"JOG900-PT-G"_s, u"8"_s}, {u"JOG900-PT-M"_s, u"9"_s},
                                        {kItemNovo.refpro, u"3"_s}, {azulG, u"5"_s}};
    QMap<QString, QString> contados = saldos;
    contados[u"JOG900-PT-M"_s] = u"10"_s;
    contados[azulG] = u"4"_s;
    dia.inventario2 = GeraInventario(inventario, u"CALCAS JOGGER 2"_s, u"dia2_novo_inventario"_s);
    ASSERT_FALSE(dia.inventario2.isEmpty());
    EXPECT_EQ(Linhas(SqlItensInventario(dia.inventario2)), PorItemDoMapa(saldos, u"%1|%2|-"_s));
    ASSERT_NO_FATAL_FAILURE(DigitaContagens(inventario, contados, u"dia2_inventario"_s));

    // taken on the count's day
    const QDate dia2 = DiaDaContagem();
    if (dia2 != QDate::currentDate())
        outra.ExecuteDirect(u"UPDATE tt_inv SET datcri = to_timestamp('%1 10:00:00', 'DD/MM/YYYY HH24:MI:SS')"
                            " WHERE codfil = '001' AND sequen = '%2'"_s.arg(dia2.toString(u"dd/MM/yyyy"_s), dia.inventario2));
    const QString criacao = Valor(u"SELECT to_char(datcri, 'DD/MM/YYYY HH24:MI:SS') FROM tt_inv WHERE codfil = '001'"
                                  " AND sequen = '%1'"_s.arg(dia.inventario2)).toString();
    ASSERT_TRUE(criacao.startsWith(dia2.toString(u"dd/MM/yyyy"_s))) << criacao.toStdString();
    if (inventario->EmEdicao()) {
        Em<QPushButton>(inventario, "btDesfaz")->click();
        Avisos();
    }
    Escreve(inventario, "edNumero", dia.inventario2.trimmed());
    ASSERT_TRUE(inventario->EmEdicao()) << Avisos().join(u'|').toStdString();
    EXPECT_EQ(Em<QLineEdit>(inventario, "edDataCriacao")->text(), criacao);
    ASSERT_NO_FATAL_FAILURE(AplicaInventario(inventario, dia.inventario2, true));
    EXPECT_EQ(PorItem(u"to_char(lan.qtdmov, 'FM99990.##') || '|' || lan.tiplan || '|' ||"
                      " to_char(lan.datmov, 'DD/MM/YYYY HH24:MI:SS')"_s,
                      u"tt_lan lan"_s,
                      u"lan.filmat = gra.filmat AND lan.codmat = gra.codmat AND lan.codcor = gra.codcor"
                      " AND lan.codtam = gra.codtam AND lan.docume = '001/%1'"_s.arg(dia.inventario2.trimmed())),
              (QStringList{u"JOG900-PT-M|1|1|"_s + criacao, azulG + u"|-1|4|"_s + criacao}));
    QStringList esperados = PorItemDoMapa(contados, u"%1|0|%2|0"_s) << u"JOG900-AZ-M|0|3|0"_s;
    esperados.sort();
    EXPECT_EQ(Saldos(), esperados);
    Fecha(u"frmInventario"_s);

    // two black G to the showroom
    lancamento = AbrePeloMenu<TFrmLcto>(u"ProdutosLancamentoEstoque"_s, u"FrmLcto"_s);
    ASSERT_NE(lancamento, nullptr);
    ASSERT_NO_FATAL_FAILURE(LinhaLancamento(u"2"_s, u"JOG900-PT-G"_s, u"2"_s, u"VITRINE"_s, u"1"_s));
    SalvaTela(lancamento, u"dia2_lancamento_estoque"_s);
    QTest::keyClick(Em<DBGrid>(lancamento, "Grade"), Qt::Key_F12);
    QApplication::processEvents();
    EXPECT_EQ(Avisos(), QStringList{u"2 registro(s) incluso(s)"_s});
    EXPECT_EQ(PorItem(u"lan.codmul || '|' || to_char(lan.qtdmov, 'FM9990.##') || '|' || lan.tiplan"_s, u"tt_lan lan"_s,
                      u"lan.filmat = gra.filmat AND lan.codmat = gra.codmat AND lan.codcor = gra.codcor"
                      " AND lan.codtam = gra.codtam AND lan.docume = 'VITRINE'"_s),
              (QStringList{u"JOG900-PT-G|0|-2|2"_s, u"JOG900-PT-G|1|2|2"_s}));
    esperados.replaceInStrings(u"JOG900-PT-G|0|8|0"_s, u"JOG900-PT-G|0|6|0"_s);
    esperados << u"JOG900-PT-G|1|2|0"_s;
    esperados.sort();
    EXPECT_EQ(Saldos(), esperados);
    Fecha(u"FrmLcto"_s);
}

} // namespace diadaloja
