// The pricing clerk's part of the buying and stocking day on the demo store: the T-shirts opened
// in "Cadastro" of products, "Salvar e Formar Preço por Simulação" chosen from the save button's
// menu, the selling price of one item formed from a profit typed into the price formation's
// list, the row accepted and programmed with its profit; another station reads the programmed
// price, the product screen shows the profit the price was formed from, and the product's
// history lists the change of the profit among its price changes.
#include "dia_de_entrega.h"

#include "platform/sysutils.h"
#include "platform/widgets/dbgrid.h"
#include "pricing/ljfatuifc.h"
#include "pricing/ljffmcpr.h"
#include "pricing/pricing_forms.h"
#include "products/ljdcdpro.h"
#include "products/ljfcdpro.h"
#include "products/products_forms.h"
#include "stock/ljfhispro.h"
#include "stock/stock_forms.h"
#include "support/celula_grade.h"
#include "support/screenshot.h"
#include "support/teclado.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDate>
#include <QDateEdit>
#include <QDialog>
#include <QEvent>
#include <QLineEdit>
#include <QModelIndex>
#include <QPoint>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QString>
#include <QStringList>
#include <QTest>
#include <QWidget>

using namespace Qt::StringLiterals;

namespace {

// The item whose price is formed: the T-shirt's first item in the retail table.
const QString kCodmat = u"    1"_s;

// The programmed prices of the T-shirts, as another station reads them.
const QString kSqlProgramados =
    u"SELECT pre.filpre || '/' || pre.codpre || '|' || gra.refpro || '|' || pre.filusu || '/' || btrim(pre.codusu) || '|' "
    "|| round(pre.precov, 2) || '|' || round(pre.perlucprj, 2) || '|' || (pre.ultrea::pg_catalog.date = current_date) "
    "FROM tw_pre pre JOIN tt_gra gra ON gra.filmat = pre.filmat AND gra.codmat = pre.codmat "
    "AND gra.codcor = pre.codcor AND gra.codtam = pre.codtam "
    "WHERE pre.filmat = '001' AND pre.codmat = '    1' ORDER BY 1"_s;

} // namespace

class FormacaoDePrecoDaLoja : public road::DiaDeEntrega {
protected:
    static void SetUpTestSuite()
    {
        DiaDeEntrega::SetUpTestSuite();
        RegisterStockForms();
        RegisterProductsForms();
        RegisterPricingForms();
    }
    void SetUp() override
    {
        DiaDeEntrega::SetUp();
        aoAbrirDialogo = [](QDialog &d) {
            if (qobject_cast<TfrmAtualizaIFC *>(&d)) {
                // the supplier taxes queued by the store's changes are worked off as the
                // price formation opens; the window closes itself when done
                QApplication::processEvents();
            }
        };
    }
    void TearDown() override
    {
        DiaDeEntrega::TearDown();
        delete formacao.data();
    }

    // ---- the product screen

    TfrmProduto *tela = nullptr;

    template <typename T>
    T *W(const char *nome) const
    {
        return teclado::Em<T>(tela, nome);
    }
    // The tab of the page clicked, and the tabs of the pages that hold it.
    void Mostra(const char *aba) { teclado::MostraPaginas(W<QWidget>(aba), tela); }
    // The product code typed, left with Tab.
    void DigitaCodigo(const QString &codigo)
    {
        auto *e = W<QLineEdit>("EditCodigo");
        ASSERT_NE(e, nullptr);
        teclado::ApagaEDigita(e, codigo);
        QApplication::processEvents();
    }

    // ---- the price formation

    QPointer<TfrmFmcPre> formacao;

    DBGrid *Lista() const { return formacao->findChild<DBGrid *>(u"grdItens"_s); }
    // The listed row of that item and price table made current, as a click on it does.
    bool Linha(const QString &refpro, const QString &tabela)
    {
        const int linha = ClicaLinhaGrade(Lista(), u"REFPRO"_s, [&](Query &q) {
            return q.FieldByName(u"REFPRO"_s).AsString() == refpro && q.FieldByName(u"DESPRE"_s).AsString() == tabela;
        });
        return linha >= 0 && formacao->ItensCompra().RecNo() == linha + 1;
    }
    // A control of the price formation, its filter page brought to the front.
    template <typename T>
    T *F(const char *nome) const
    {
        T *w = formacao->findChild<T *>(QString::fromLatin1(nome));
        EXPECT_NE(w, nullptr) << nome;
        teclado::MostraPaginas(w, formacao);
        return w;
    }
    // A check box or radio button clicked on its box, as the mouse does.
    static void Clica(QAbstractButton *b)
    {
        QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(8, b->height() / 2));
        QApplication::processEvents();
    }
    // A filter field of the price formation typed and left with Tab.
    void DigitaNaFormacao(const char *nome, const QString &texto)
    {
        auto *e = F<QLineEdit>(nome);
        ASSERT_NE(e, nullptr);
        e->setFocus();
        e->selectAll();
        QTest::keyClick(e, Qt::Key_Delete);
        QTest::keyClicks(e, texto);
        QTest::keyClick(e, Qt::Key_Tab);
        QApplication::processEvents();
    }
    double Num(const char *campo) const
    {
        return formacao->ItensCompra().FieldByName(QString::fromLatin1(campo)).AsFloat();
    }
};

TEST_F(FormacaoDePrecoDaLoja, TheClerkFormsTheShirtsPriceFromTheProfitAndProgramsIt)
{
    ASSERT_NO_FATAL_FAILURE(Entra(road::kPrecificador));
    // the clerk prices products; she neither buys nor receives
    EXPECT_FALSE(ItemMenu(u"MenuRegistroDePedidos"_s)->isEnabled());
    EXPECT_FALSE(ItemMenu(u"MenuRecepcao"_s)->isEnabled());
    tela = AbrePeloMenu<TfrmProduto>(u"ProdutosCadastro"_s, u"frmProduto"_s);
    ASSERT_NE(tela, nullptr);
    QApplication::setActiveWindow(frmMenu);
    ASSERT_NO_FATAL_FAILURE(DigitaCodigo(u"1"_s));
    ASSERT_TRUE(tela->Edicao()) << Avisos().join(u'|').toStdString();
    EXPECT_EQ(Avisos(), QStringList());
    const QString refpro =
        Valor(u"SELECT min(refpro) FROM tt_gra WHERE filmat = '001' AND codmat = '%1'"_s.arg(kCodmat)).toString();
    ASSERT_FALSE(refpro.isEmpty());
    const QVariant precoVarejo =
        Valor(u"SELECT precov FROM tt_pre pre JOIN tt_gra gra USING (filmat, codmat, codcor, codtam)"
              " WHERE gra.refpro = '%1' AND pre.filpre = '001' AND pre.codpre = 1"_s.arg(refpro));
    ASSERT_TRUE(precoVarejo.isValid());

    // ---- the save button's menu: "Salvar e Formar Preço por Simulação". The product is saved
    // and the price formation opens on it, the registration as the source, already searched.
    auto *salvarEFormar = tela->findChild<QAction *>(u"SalvareFormarPrecoSim"_s);
    ASSERT_NE(salvarEFormar, nullptr);
    EXPECT_EQ(salvarEFormar->text(), u"Salvar e Formar Preço por Simulação"_s);
    EXPECT_TRUE(W<QAbstractButton>("btOk")->isEnabled());
    salvarEFormar->trigger();
    QApplication::processEvents();
    // the T-shirts have batches, and nobody switched "Usa lote?" off: the save says nothing
    EXPECT_EQ(Avisos(), QStringList());
    EXPECT_FALSE(tela->Edicao());
    // it opens in the main window's work area, beside the product screen
    formacao = qobject_cast<TfrmFmcPre *>(TelaAberta(u"frmFmcPre"_s));
    ASSERT_FALSE(formacao.isNull());
    EXPECT_EQ(formacao.data(), frmFmcPre);
    EXPECT_TRUE(formacao->isVisible());
    EXPECT_EQ(frmMenu->AreaTrabalho()->activeSubWindow(), formacao->parentWidget());
    EXPECT_EQ(formacao->windowTitle(), u"Formação de preço pelo custo"_s);
    Query &itens = formacao->ItensCompra();
    ASSERT_TRUE(itens.Active());
    // one row per item of the T-shirt and active price table, as the registration's work rows
    // give them
    const int esperadas = Valor(u"SELECT count(*) FROM tv_fpv_sim WHERE filmat = '001' AND codmat = '%1'"
                                " AND tpr_signat >= 0"_s.arg(kCodmat))
                              .toInt();
    EXPECT_GT(esperadas, 0);
    EXPECT_EQ(itens.RecordCount(), esperadas);

    // ---- the profit typed into the row of the item in the retail table: the price follows
    ASSERT_TRUE(Linha(refpro, u"VAREJO"_s)) << refpro.toStdString();
    const double custo = Num("CUSAQS");
    ASSERT_GT(custo, 0);
    ASSERT_TRUE(DigitaCelulaGrade(Lista(), itens.RecNo() - 1, u"EDPERLUC"_s, u"40"_s));
    EXPECT_EQ(Avisos(), QStringList());
    EXPECT_DOUBLE_EQ(Num("EDPERLUC"), 40);
    const double preco = Num("EDPREMUL");
    EXPECT_GT(preco, custo);
    EXPECT_DOUBLE_EQ(preco, Num("EDPRECAL"));
    // the price pays the cost, the sale's taxes and expenses and the profit of 40 %: the cost
    // over what is left of a real once the percentages of the sale are taken
    double percentuais = 40;
    for (const char *p : {"VENPIS", "VENCOF", "PERSOC", "PERIVE", "PERCOM", "PEROPE", "PEROPEFIX", "PERENC", "PERIRE"})
        percentuais += Num(p);
    ASSERT_LT(percentuais, 100);
    EXPECT_NEAR(preco, custo / (1 - percentuais / 100), 0.0001);
    EXPECT_NEAR(Num("VLRLUC"), preco * 0.40, 0.0002);
    EXPECT_NEAR(custo + Num("TOTVEN") + Num("VLROPEFIX") + Num("VLRLUC"), preco, 0.0003);

    // "Aceitar Preço" ticked with the space bar on its cell
    {
        DBGrid *g = Lista();
        const QModelIndex celula = g->model()->index(itens.RecNo() - 1, g->ColumnIndex(u"ALTERADO"_s));
        g->setFocus();
        g->setCurrentIndex(celula);
        QTest::keyClick(g, Qt::Key_Space);
        QApplication::processEvents();
    }
    ASSERT_EQ(itens.FieldByName(u"ALTERADO"_s).AsString(), u"A"_s);
    SalvaTela(formacao->parentWidget(), u"road_formacao_preco"_s);

    // ---- "Programar (% Lucro)": the price is programmed with the profit it was formed from,
    // and the screen is cleared for the next search
    ASSERT_NO_FATAL_FAILURE(road::AcionaAcao(formacao, u"ProgramarLucro1"_s, u"Programar (% Lucro)"_s));
    EXPECT_EQ(Avisos(), QStringList());
    EXPECT_FALSE(itens.Active());

    // another station: one programmed price, the one shown, by this clerk, today
    EXPECT_EQ(Linhas(kSqlProgramados),
              QStringList{u"001/1|%1|001/24|%2|40.00|true"_s.arg(refpro, QString::number(preco, 'f', 2))});
    // the price row keeps its price until the programmed one is applied; it holds the profit,
    // and the item its formation date
    EXPECT_EQ(Valor(u"SELECT pre.precov || '|' || round(pre.perluc, 2) FROM tt_pre pre JOIN tt_gra gra"
                    " USING (filmat, codmat, codcor, codtam)"
                    " WHERE gra.refpro = '%1' AND pre.filpre = '001' AND pre.codpre = 1"_s.arg(refpro))
                  .toString(),
              precoVarejo.toString() + u"|40.00"_s);
    EXPECT_EQ(Valor(u"SELECT datfpv::pg_catalog.date = current_date FROM tt_gra WHERE refpro = '%1'"_s.arg(refpro))
                  .toBool(),
              true);

    // ---- in the same window, the T-shirts' purchase document: "da Compra", the document
    // filter ticked, its branch, series and number typed, F4. Every item bought on it is
    // listed in each active price table, with the cost of that purchase.
    ASSERT_TRUE(F<QWidget>("pnFiltros")->isEnabled());
    Clica(F<QRadioButton>("rbCompra"));
    Clica(F<QCheckBox>("chkDocumento"));
    ASSERT_TRUE(F<QCheckBox>("chkDocumento")->isChecked());
    DigitaNaFormacao("edCODFIL", u"001"_s);
    DigitaNaFormacao("edCODSER", u"1"_s);
    DigitaNaFormacao("edNUMNOT", u"1520"_s);
    QTest::keyClick(F<QLineEdit>("edNUMNOT"), Qt::Key_F4);
    QApplication::processEvents();
    const QStringList avisosCompra = Avisos();
    ASSERT_TRUE(itens.Active()) << avisosCompra.join(u'|').toStdString();
    const int daCompra = Valor(u"SELECT count(*) FROM tv_fpv WHERE codfil = '001' AND btrim(numnot) = '1520'"
                               " AND tpr_signat >= 0"_s)
                             .toInt();
    EXPECT_GT(daCompra, 0);
    EXPECT_EQ(itens.RecordCount(), daCompra);
    for (itens.First(); !itens.Eof(); itens.Next()) {
        EXPECT_EQ(itens.FieldByName(u"CODMAT"_s).AsString(), kCodmat);
        EXPECT_EQ(itens.FieldByName(u"DOCUME"_s).AsString(), u"NF 1/1520"_s);
    }

    // the first item of the document formed at 35 % of profit from that purchase's cost, accepted
    // and programmed with F12 ("Programar": the price rows keep their profit)
    itens.First();
    const QString refCompra = itens.FieldByName(u"REFPRO"_s).AsString();
    ASSERT_TRUE(Linha(refCompra, u"VAREJO"_s));
    const double custoCompra = Num("CUSAQS");
    ASSERT_GT(custoCompra, 0);
    ASSERT_TRUE(DigitaCelulaGrade(Lista(), itens.RecNo() - 1, u"EDPERLUC"_s, u"35"_s));
    EXPECT_EQ(Avisos(), QStringList());
    double percentuaisCompra = 35;
    for (const char *p : {"VENPIS", "VENCOF", "PERSOC", "PERIVE", "PERCOM", "PEROPE", "PEROPEFIX", "PERENC", "PERIRE"})
        percentuaisCompra += Num(p);
    const double precoCompra = Num("EDPREMUL");
    EXPECT_NEAR(precoCompra, custoCompra / (1 - percentuaisCompra / 100), 0.0001);
    Lista()->ToggleCheck(u"ALTERADO"_s);
    ASSERT_EQ(itens.FieldByName(u"ALTERADO"_s).AsString(), u"A"_s);
    SalvaTela(formacao->parentWidget(), u"road_formacao_preco_compra"_s);
    const QString perlucAntes =
        Valor(u"SELECT coalesce(round(pre.perluc, 2)::text, '-') FROM tt_pre pre JOIN tt_gra gra USING (filmat, codmat, codcor,"
              " codtam) WHERE gra.refpro = '%1' AND pre.filpre = '001' AND pre.codpre = 1"_s.arg(refCompra))
            .toString();
    QTest::keyClick(Lista(), Qt::Key_F12);
    QApplication::processEvents();
    EXPECT_EQ(Avisos(), QStringList());
    EXPECT_FALSE(itens.Active());
    EXPECT_TRUE(Linhas(kSqlProgramados).contains(
        u"001/1|%1|001/24|%2|35.00|true"_s.arg(refCompra, QString::number(precoCompra, 'f', 2))))
        << Linhas(kSqlProgramados).join(u' ').toStdString();
    EXPECT_EQ(Valor(u"SELECT coalesce(round(pre.perluc, 2)::text, '-') FROM tt_pre pre JOIN tt_gra gra USING (filmat, codmat,"
                    " codcor, codtam) WHERE gra.refpro = '%1' AND pre.filpre = '001' AND pre.codpre = 1"_s.arg(refCompra))
                  .toString(),
              perlucAntes);
    Fecha(u"frmFmcPre"_s);
    EXPECT_TRUE(formacao.isNull());
    EXPECT_EQ(Avisos(), QStringList());

    // ---- the product screen, the T-shirt loaded again: its price tab shows the retail price
    // as it stands and the profit programmed with the new one
    QApplication::setActiveWindow(frmMenu);
    ASSERT_NO_FATAL_FAILURE(DigitaCodigo(u"1"_s));
    ASSERT_TRUE(tela->Edicao()) << Avisos().join(u'|').toStdString();
    TdmProduto &dados = tela->Dados();
    ASSERT_TRUE(dados.Grade->Locate(u"REFPRO"_s, refpro));
    Mostra("tsTabelaPreco");
    ASSERT_TRUE(dados.Preco->Locate(u"DESPRE"_s, u"VAREJO"_s));
    EXPECT_EQ(dados.Preco->FieldByName(u"PRECOV"_s).AsFloat(), precoVarejo.toDouble());
    EXPECT_EQ(dados.Preco->FieldByName(u"PERLUC"_s).AsFloat(), 40.0);
    EXPECT_EQ(Avisos(), QStringList());

    // ---- the price formation opened again, the wholesale row formed and accepted, and the
    // clerk leaves the station without programming it: the price formation closes with her
    // screens, asking about the accepted row; answered Yes, it is programmed as hers, and the
    // next person to log in finds no price formation of hers open
    salvarEFormar->trigger();
    QApplication::processEvents();
    EXPECT_EQ(Avisos(), QStringList());
    formacao = qobject_cast<TfrmFmcPre *>(TelaAberta(u"frmFmcPre"_s));
    ASSERT_FALSE(formacao.isNull());
    ASSERT_TRUE(Linha(refpro, u"ATACADO"_s));
    ASSERT_TRUE(DigitaCelulaGrade(Lista(), formacao->ItensCompra().RecNo() - 1, u"EDPERLUC"_s, u"25"_s));
    const double precoAtacado = Num("EDPREMUL");
    Lista()->ToggleCheck(u"ALTERADO"_s);
    ASSERT_EQ(formacao->ItensCompra().FieldByName(u"ALTERADO"_s).AsString(), u"A"_s);
    EXPECT_EQ(Avisos(), QStringList());
    respostas.Queue(mb::IDYES);
    ASSERT_NO_FATAL_FAILURE(Entra(road::kGerente));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QApplication::processEvents();
    EXPECT_TRUE(formacao.isNull());
    EXPECT_EQ(frmFmcPre, nullptr);
    EXPECT_EQ(TelaAberta(u"frmFmcPre"_s), nullptr);
    QStringList programados{u"001/1|%1|001/24|%2|40.00|true"_s.arg(refpro, QString::number(preco, 'f', 2)),
                            u"001/1|%1|001/24|%2|35.00|true"_s.arg(refCompra, QString::number(precoCompra, 'f', 2)),
                            u"001/2|%1|001/24|%2|25.00|true"_s.arg(refpro, QString::number(precoAtacado, 'f', 2))};
    programados.sort();
    EXPECT_EQ(Linhas(kSqlProgramados), programados);

    // ---- the manager, now at the station, opens "Histórico" of the T-shirt: under "Preços",
    // "Histórico das Alterações" lists today's change of its retail price row to the profit of
    // 40 %, made by the clerk's programming
    const QStringList lucroGravado = Linhas(
        u"SELECT btrim(usu.apeusu) || '|' || to_char(tl.datope, 'DD/MM/YYYY HH24:MI:SS') || '|' || tl.msglog"
        " FROM tl_pre tl JOIN tt_pre pre ON pre.filpre = tl.filpre AND pre.sequen = tl.seqpre"
        " JOIN tt_gra gra ON gra.filmat = pre.filmat AND gra.codmat = pre.codmat AND gra.codcor = pre.codcor"
        " AND gra.codtam = pre.codtam JOIN tt_usu usu ON usu.filusu = tl.filusu AND usu.codusu = tl.codusu"
        " WHERE gra.refpro = '%1' AND pre.filpre = '001' AND pre.codpre = 1"
        " AND tl.datope::pg_catalog.date = current_date AND tl.msglog ~ '(?n)^PERLUC: .* -> 40(\\.0+)?$'"_s.arg(refpro));
    ASSERT_EQ(lucroGravado.size(), 1) << lucroGravado.join(u' ').toStdString();
    EXPECT_TRUE(lucroGravado.first().startsWith(u"PRECIFICADOR|"_s)) << lucroGravado.first().toStdString();
    auto *historico = AbrePeloMenu<TFrmhispro>(u"ProdutosHistorico"_s, u"Frmhispro"_s);
    ASSERT_NE(historico, nullptr);
    historico->findChild<QDateEdit *>(u"DtInicial"_s)->setDate(QDate::currentDate().addDays(-30));
    historico->findChild<QDateEdit *>(u"DtFinal"_s)->setDate(QDate::currentDate());
    auto *referencia = historico->findChild<QLineEdit *>(u"ComboCodRef"_s);
    ASSERT_NE(referencia, nullptr);
    referencia->setFocus();
    referencia->clear();
    QTest::keyClicks(referencia, refpro);
    QTest::mouseClick(historico->findChild<QPushButton *>(u"btPesquisar"_s), Qt::LeftButton);
    QApplication::processEvents();
    auto *alteracoesPreco = historico->findChild<DBGrid *>(u"GrdTLPre"_s);
    ASSERT_NE(alteracoesPreco, nullptr);
    teclado::MostraPaginas(alteracoesPreco, historico);
    ASSERT_TRUE(alteracoesPreco->isVisible());
    QStringList naTela;
    for (int i = 0; i < alteracoesPreco->model()->rowCount(); ++i) {
        QStringList celulas;
        for (const QString &coluna : {u"APEUSU"_s, u"DATOPE"_s, u"MSGLOG"_s})
            celulas << alteracoesPreco->model()
                           ->index(i, alteracoesPreco->ColumnIndex(coluna))
                           .data(Qt::DisplayRole)
                           .toString()
                           .trimmed();
        naTela << celulas.join(u'|');
    }
    EXPECT_TRUE(naTela.contains(lucroGravado.first()))
        << naTela.join(u" / ").toStdString() << " " << Avisos().join(u'|').toStdString();
    SalvaTela(historico, u"road_historico_precos"_s);
    Fecha(u"Frmhispro"_s);
    EXPECT_EQ(Avisos(), QStringList());
}
