// The pricing clerk forms the jogger trousers' retail price from their purchase and programs it.
#include "dia_da_loja.h"

#include "pricing/ljffmcpr.h"
#include "products/ljfcdpro.h"
#include "support/screenshot.h"

#include <QAction>
#include <QCheckBox>
#include <QPointer>
#include <QRadioButton>
#include <QScopeGuard>

namespace diadaloja {

namespace {

// The listed row of that item and price table made current, as a click on it does.
bool Linha(TfrmFmcPre *formacao, const QString &refpro, const QString &tabela)
{
    const int linha = ClicaLinhaGrade(formacao->findChild<DBGrid *>(u"grdItens"_s), u"REFPRO"_s, [&](Query &q) {
        return q.FieldByName(u"REFPRO"_s).AsString() == refpro && q.FieldByName(u"DESPRE"_s).AsString() == tabela;
    });
    return linha >= 0 && formacao->ItensCompra().RecNo() == linha + 1;
}

// A check box or radio button clicked on its box, its page brought to the front.
void Clica(QWidget *janela, QAbstractButton *b)
{
    MostraPaginas(b, janela);
    QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(8, b->height() / 2));
    QApplication::processEvents();
}

// The programmed retail prices of the new product as "reference|user|price|profit|today".
const QString kSqlProgramados =
    u"SELECT gra.refpro || '|' || btrim(usu.apeusu) || '|' || round(pre.precov, 2) || '|' || round(pre.perlucprj, 2) || '|'"
    " || (pre.ultrea::pg_catalog.date = current_date) FROM tw_pre pre JOIN tt_gra gra ON gra.filmat = pre.filmat"
    " AND gra.codmat = pre.codmat AND gra.codcor = pre.codcor AND gra.codtam = pre.codtam JOIN tt_usu usu"
    " ON usu.filusu = pre.filusu AND usu.codusu = pre.codusu WHERE pre.filmat = '001' AND pre.codmat = '%1'"
    " AND pre.filpre = '001' AND pre.codpre = 1 ORDER BY 1"_s;

} // namespace

// The pricing clerk opens the joggers in "Cadastro", chooses "Salvar e Formar Preço por
// Simulação" from the save button's menu, and in the price formation that opens chooses the
// purchase as the origin ("da Compra") and the supplier's invoice 77501 as the document, F4:
// each item is listed in each active price table with the cost of that purchase. She types a
// profit of 40 % into each item's retail row, accepts it and programs the prices with their
// profit ("Programar (% Lucro)"): another station reads one programmed price per item, hers, of
// today, and the retail price rows keeping their price and holding the profit.
void DiaDaLoja::PrecificadorFormaEProgramaOPreco()
{
    QStringList programados;
    ASSERT_NO_FATAL_FAILURE(FormaEProgramaOPreco(u"77501"_s,
                                                 {u"JOG900-PT-M"_s, u"JOG900-PT-G"_s, u"JOG900-AZ-M"_s, dia.novaReferencia},
                                                 programados, u"dia_formacao_preco"_s));
    EXPECT_EQ(Linhas(kSqlProgramados.arg(dia.codmat)), programados);
    // the retail price rows keep their price until the programmed one is applied, and hold
    // the profit the price was formed from
    QStringList precos;
    for (const QString &e : programados)
        precos << e.section(u'|', 0, 0) + u"|129.90|40.00"_s;
    EXPECT_EQ(PorItem(u"to_char(pre.precov, 'FM9990.00') || '|' || to_char(pre.perluc, 'FM990.00')"_s, u"tt_pre pre"_s,
                      u"pre.filmat = gra.filmat AND pre.codmat = gra.codmat AND pre.codcor = gra.codcor"
                      " AND pre.codtam = gra.codtam AND pre.filpre = '001' AND pre.codpre = 1"_s),
              precos);
}

// The pricing clerk forms the price again from the second purchase, 77502: its four items are
// listed at its cost, each formed at 40 % above the cost that purchase gives, and programmed.
// Another station reads yesterday's programmed prices and today's beside them, today's higher,
// as the cost went up; the retail prices are yet as the registration clerk left them.
void DiaDaLoja::PrecificadorFormaDeNovo()
{
    const QStringList ontem = Linhas(kSqlProgramados.arg(dia.codmat));
    QStringList programados;
    ASSERT_NO_FATAL_FAILURE(FormaEProgramaOPreco(
        u"77502"_s, {u"JOG900-PT-M"_s, u"JOG900-PT-G"_s, kItemNovo.refpro, dia.novaReferencia}, programados,
        u"dia2_formacao_preco"_s));
    QStringList todos = ontem + programados;
    todos.sort();
    EXPECT_EQ(Linhas(kSqlProgramados.arg(dia.codmat)), todos);
    for (const QString &hoje : programados)
        for (const QString &antes : ontem)
            if (antes.section(u'|', 0, 0) == hoje.section(u'|', 0, 0))
                EXPECT_GT(hoje.section(u'|', 2, 2).toDouble(), antes.section(u'|', 2, 2).toDouble()) << hoje.toStdString();
    EXPECT_EQ(PorItem(u"to_char(pre.precov, 'FM9990.00') || '|' || to_char(pre.perluc, 'FM990.00')"_s, u"tt_pre pre"_s,
                      u"pre.filmat = gra.filmat AND pre.codmat = gra.codmat AND pre.codcor = gra.codcor"
                      " AND pre.codtam = gra.codtam AND pre.filpre = '001' AND pre.codpre = 1"_s),
              (QStringList{u"JOG900-AZ-M|129.90|40.00"_s, u"JOG900-PT-G|129.90|40.00"_s, u"JOG900-PT-M|139.90|40.00"_s,
                           kItemNovo.refpro + u"|129.90|40.00"_s, dia.novaReferencia + u"|129.90|40.00"_s}));
}

// The pricing clerk opens the joggers in "Cadastro", chooses "Salvar e Formar Preço por
// Simulação" from the save button's menu, and in the price formation that opens chooses the
// purchase as the origin ("da Compra") and the supplier's invoice as the document, F4: each item
// is listed in each active price table with the cost of that purchase. She types a profit of
// 40 % into each item's retail row, accepts it and programs the prices with their profit
// ("Programar (% Lucro)"). programados: "reference|user|price|profit|today" of each price she
// accepted, sorted.
void DiaDaLoja::FormaEProgramaOPreco(const QString &nota, const QStringList &referencias, QStringList &programados,
                                     const QString &tela)
{
    ASSERT_NO_FATAL_FAILURE(Entra(road::kPrecificador));
    aoAbrirDialogo = [](QDialog &d) {
        // the supplier taxes queued by the day's changes are worked off as the price formation
        // opens; the window closes itself when done
        if (d.objectName().compare(u"frmAtualizaIFC"_s, Qt::CaseInsensitive) == 0)
            QApplication::processEvents();
    };
    const auto semDialogo = qScopeGuard([this] { aoAbrirDialogo = nullptr; });
    TfrmProduto *produto = AbreOProduto();
    ASSERT_NE(produto, nullptr);
    EXPECT_EQ(Avisos(), QStringList());
    auto *salvarEFormar = produto->findChild<QAction *>(u"SalvareFormarPrecoSim"_s);
    ASSERT_NE(salvarEFormar, nullptr);
    salvarEFormar->trigger();
    QApplication::processEvents();
    const QStringList aoAbrir = Avisos();
    EXPECT_FALSE(produto->Edicao()) << aoAbrir.join(u'|').toStdString();
    QPointer<TfrmFmcPre> formacao = qobject_cast<TfrmFmcPre *>(TelaAberta(u"frmFmcPre"_s));
    ASSERT_FALSE(formacao.isNull()) << aoAbrir.join(u'|').toStdString();

    // "da Compra", the document: branch, series, number, F4
    Clica(formacao, Em<QRadioButton>(formacao, "rbCompra"));
    if (!Em<QCheckBox>(formacao, "chkDocumento")->isChecked())
        Clica(formacao, Em<QCheckBox>(formacao, "chkDocumento"));
    ASSERT_TRUE(Em<QCheckBox>(formacao, "chkDocumento")->isChecked());
    Escreve(formacao, "edCODFIL", u"001"_s);
    Escreve(formacao, "edCODSER", u"1"_s);
    Escreve(formacao, "edNUMNOT", nota);
    Tecla(formacao, Qt::Key_F4);
    Query &itens = formacao->ItensCompra();
    ASSERT_TRUE(itens.Active()) << Avisos().join(u'|').toStdString();
    EXPECT_EQ(itens.RecordCount(),
              Valor(u"SELECT count(*) FROM tv_fpv WHERE codfil = '001' AND btrim(numnot) = '%1' AND tpr_signat >= 0"_s.arg(nota))
                  .toInt());
    EXPECT_EQ(itens.RecordCount(), 2 * referencias.size());   // each item in two price tables
    for (itens.First(); !itens.Eof(); itens.Next()) {
        EXPECT_EQ(itens.FieldByName(u"CODMAT"_s).AsString(), dia.codmat);
        EXPECT_EQ(itens.FieldByName(u"DOCUME"_s).AsString(), u"NF 1/"_s + nota);
    }

    // a profit of 40 % typed into each retail row, accepted
    for (const QString &refpro : referencias) {
        SCOPED_TRACE(refpro.toStdString());
        ASSERT_TRUE(Linha(formacao, refpro, u"VAREJO"_s));
        DBGrid *lista = Em<DBGrid>(formacao, "grdItens");
        ASSERT_TRUE(DigitaCelulaGrade(lista, itens.RecNo() - 1, u"EDPERLUC"_s, u"40"_s));
        EXPECT_DOUBLE_EQ(itens.FieldByName(u"EDPERLUC"_s).AsFloat(), 40);
        const double preco = itens.FieldByName(u"EDPREMUL"_s).AsFloat();
        EXPECT_GT(preco, itens.FieldByName(u"CUSAQS"_s).AsFloat());
        lista->ToggleCheck(u"ALTERADO"_s);
        ASSERT_EQ(itens.FieldByName(u"ALTERADO"_s).AsString(), u"A"_s);
        programados << refpro + u"|PRECIFICADOR|"_s + QString::number(preco, 'f', 2) + u"|40.00|true"_s;
    }
    programados.sort();
    EXPECT_EQ(Avisos(), QStringList());
    SalvaTela(formacao->parentWidget(), tela);

    ASSERT_NO_FATAL_FAILURE(road::AcionaAcao(formacao, u"ProgramarLucro1"_s, u"Programar (% Lucro)"_s));
    EXPECT_EQ(Avisos(), QStringList());
    EXPECT_FALSE(itens.Active());
    Fecha(u"frmFmcPre"_s);
    EXPECT_TRUE(formacao.isNull());
    Fecha(u"frmProduto"_s);
}

} // namespace diadaloja
