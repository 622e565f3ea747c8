// The price formation screen against the real server, driven as a user does: the screen's
// controls and its list, the figures of a row after a price, a profit or a markup typed into
// its cell, the refusals with their texts, the marks and the suggested prices.
#include "formacao_fixture.h"

#include "foundation/ljufnger_ini.h"
#include "foundation/ljufuncoesimpressora.h"
#include "pricing/ljdfmcpr.h"
#include "pricing/ljucalculafpv.h"
#include "support/screenshot.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHash>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QString>
#include <QStringList>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <QWidget>
#include <memory>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

class FormacaoPrecoLista : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        suite = new DatabaseSuite(u"formacao_lista"_s);
        suite->Exec(QString::fromUtf8(formacao::kLojaFormacao));
        suite->Exec(QString::fromUtf8(formacao::kCasosFiltro));
    }
    static void TearDownTestSuite()
    {
        delete suite;
        suite = nullptr;
    }
    // A screen with the purchases of every active table listed.
    std::unique_ptr<formacao::Tela> Pesquisa(const QString &origemPreco = u"L"_s)
    {
        auto t = std::make_unique<formacao::Tela>();
        t->form->show();
        auto *origem = t->W<QComboBox>("cbOrigemPreco");
        origem->setCurrentIndex(origem->findData(origemPreco));
        t->form->btPesquisarClick();
        return t;
    }
    static DatabaseSuite *suite;
    formacao::Estacao estacao;
    ScriptedAnswerer respostas;
};
DatabaseSuite *FormacaoPrecoLista::suite = nullptr;

} // namespace

TEST_F(FormacaoPrecoLista, TheScreenShowsItsControlsListsTheRowsAndCancels)
{
    auto t = Pesquisa();
    TfrmFmcPre &f = *t->form;
    EXPECT_EQ(f.windowTitle(), u"Formação de preço pelo custo"_s);
    EXPECT_EQ(t->W<QGroupBox>("gbOrigem")->title(), u"Formação do preço a partir:"_s);
    EXPECT_EQ(t->W<QRadioButton>("rbCompra")->text(), u"da Compra"_s);
    EXPECT_EQ(t->W<QRadioButton>("rbCadastro")->text(), u"do Cadastro"_s);
    EXPECT_EQ(t->W<QPushButton>("btPesquisar")->text(), u"&Pesquisar"_s);
    EXPECT_EQ(t->W<QToolButton>("btOk")->text(), u"P&rogramar"_s);
    QStringList menu;
    for (QAction *a : t->W<QToolButton>("btOk")->menu()->actions())
        menu << a->text();
    EXPECT_EQ(menu, (QStringList{u"Programar"_s, u"Programar (Markup)"_s, u"Programar (% Lucro)"_s,
                                 u"Programar (Markup e % Lucro)"_s}));
    auto *paginas = t->W<QTabWidget>("pgFiltros");
    EXPECT_EQ(paginas->tabText(1), u"Dados sobre"_s);
    EXPECT_EQ(paginas->tabText(3), u"Produto"_s);

    // the list: every purchase row of an active table, restored from its stored profit
    ASSERT_TRUE(t->Itens().Active()) << respostas.Texts().join(u'|').toStdString();
    EXPECT_TRUE(respostas.Texts().contains(u"Esta pesquisa poderá fazer uma busca demorada.\r\nConfirma mesmo assim?"_s));
    EXPECT_FALSE(t->Linhas().contains(u"SEMCUSTO 908 91"_s));
    EXPECT_FALSE(t->Linhas().contains(u"V-6 908 93"_s));
    EXPECT_TRUE(t->Linhas().contains(u"V-6 908 92"_s));
    ASSERT_TRUE(t->Linha(u"  906"_s));
    EXPECT_DOUBLE_EQ(t->Num("EDPRECAL"), 125);
    EXPECT_DOUBLE_EQ(t->Num("EDPREMUL"), 137.5);
    EXPECT_DOUBLE_EQ(t->Num("PRESUG"), 137.9);
    EXPECT_EQ(t->Txt("ALTERADO").trimmed(), QString());
    EXPECT_EQ(t->Txt("ACASUG"), u"F"_s);
    EXPECT_EQ(t->Txt("UF_TPR"), u"SP"_s);
    EXPECT_EQ(t->Txt("FINALIDADE_TPR"), u"VAREJO"_s);
    DBGrid *g = t->Grade();
    EXPECT_EQ(g->Columns().first().title, u"Aceitar~Preço"_s);
    EXPECT_EQ(g->Columns().at(g->ColumnIndex(u"EDPREMUL"_s)).title, u"Preço com~Multiplicador"_s);
    EXPECT_EQ(g->Columns().at(g->ColumnIndex(u"PRESUG"_s)).group, u"Sugestão"_s);
    EXPECT_FALSE(t->W<QWidget>("pnFiltros")->isEnabled());
    EXPECT_TRUE(t->W<QWidget>("pnDireita")->isEnabled());
    SalvaTela(&f, u"frmFmcPre"_s);

    // zoom: the item's names leave the grid for the panel beside it
    f.btZoomClick();
    EXPECT_TRUE(g->isColumnHidden(g->ColumnIndex(u"DESMAT"_s)));
    EXPECT_EQ(t->W<QToolButton>("btZoom")->toolTip(), u"Desativa exibição detalhada"_s);
    f.btZoomClick();
    EXPECT_FALSE(g->isColumnHidden(g->ColumnIndex(u"DESMAT"_s)));

    // Esc asks, and Yes clears the screen
    respostas.Clear();
    QTest::keyClick(g, Qt::Key_Escape);
    EXPECT_EQ(respostas.Texts(), QStringList{u"Deseja cancelar a operação?"_s});
    EXPECT_FALSE(t->Itens().Active());
    EXPECT_TRUE(t->W<QWidget>("pnFiltros")->isEnabled());
    EXPECT_FALSE(t->W<QWidget>("pnDireita")->isEnabled());
}

// The row figures as the user types them into the cells.
TEST_F(FormacaoPrecoLista, TypedPriceProfitAndMarkupGiveTheRowsFigures)
{
    auto t = Pesquisa();
    ASSERT_TRUE(t->Itens().Active()) << respostas.Texts().join(u'|').toStdString();
    struct Caso {
        const char *linha;       // the row (item), as the fixture sets it
        const char *campo;       // the cell typed into
        const char *digitado;
        std::vector<std::pair<const char *, double>> depois;
    };
    const Caso casos[] = {
        {"  901", "EDPERLUC", "20", {{"EDPRECAL", 125}, {"MARKUPCAL", 20}}},       // cost 100, VLRMRK 100
        {"  902", "EDPRECAL", "125", {{"EDPERLUC", 20}}},                          // cost 100
        {"  903", "EDPERLUC", "20", {{"EDPRECAL", 132.9787}}},                     // TIPLUC R, PERSOC 9, PERIRE 15
        {"  904", "MARKUPCAL", "99.99", {{"EDPRECAL", 100000}}},                   // VLRMRK 10
        {"  905", "EDPRECAL", "100", {{"EDPREMUL", 110}}},                         // MULTIP 1.1
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.linha);
        respostas.Clear();
        ASSERT_TRUE(t->Linha(QString::fromLatin1(c.linha)));
        t->DigitaCelula(QString::fromLatin1(c.campo), QString::fromLatin1(c.digitado));
        for (const auto &[campo, valor] : c.depois)
            EXPECT_NEAR(t->Num(campo), valor, 1e-9) << campo;
        EXPECT_TRUE(respostas.Texts().isEmpty()) << respostas.Texts().join(u'|').toStdString();
        EXPECT_FALSE(t->Itens().Editing());
    }

    // a markup of 100: refused, the row back to its stored figures (cost 5, profit 0)
    respostas.Clear();
    ASSERT_TRUE(t->Linha(u"  904"_s));
    t->DigitaCelula(u"MARKUPCAL"_s, u"100"_s);
    EXPECT_EQ(respostas.Texts(), QStringList{u"Não foi possível calcular preço para esse markup."_s});
    EXPECT_DOUBLE_EQ(t->Num("EDPRECAL"), 5);

    // "Acatar" ticked on a row with the multiplier: the suggestion replaces the multiplied price only
    respostas.Clear();
    ASSERT_TRUE(t->Linha(u"  906"_s));
    t->Grade()->ToggleCheck(u"ACASUG"_s);
    EXPECT_EQ(t->Txt("ACASUG"), u"T"_s);
    t->form->AplicaSugestao();
    ASSERT_TRUE(t->Linha(u"  906"_s));
    EXPECT_DOUBLE_EQ(t->Num("EDPREMUL"), 137.9);
    EXPECT_DOUBLE_EQ(t->Num("EDPRECAL"), 125);
    EXPECT_EQ(t->Txt("ACASUG"), u"F"_s);
    EXPECT_TRUE(respostas.Texts().isEmpty()) << respostas.Texts().join(u'|').toStdString();
    // nothing ticked now
    t->form->AplicaSugestao();
    EXPECT_EQ(respostas.Texts(), QStringList{u"Não existem itens com preços sugeridos selecionados."_s});
}

// Each refusal shows its text and leaves the row with its restored figures.
TEST_F(FormacaoPrecoLista, RefusalsShowTheirTextAndRestoreTheRow)
{
    auto t = Pesquisa();
    ASSERT_TRUE(t->Itens().Active()) << respostas.Texts().join(u'|').toStdString();
    struct Caso {
        const char *descricao;
        const char *linha, *campo, *digitado;
        QString texto;
        double preco, lucro;   // EDPRECAL and EDPERLUC after
    };
    // row 902: cost 100, no stored profit, no markup base; row 905: cost 50, a negative markup base
    const Caso casos[] = {
        {"a profit giving a negative price", "  902", "EDPERLUC", "150",
         u"Não é possível calcular preço com essa margem de lucro.\r\nAs alterações neste registro serão desfeitas."_s,
         100, 0},
        {"a price of zero", "  902", "EDPRECAL", "0", u"Informe preço maior que zero."_s, 100, 0},
        {"a negative price becomes zero", "  902", "EDPRECAL", "-3", u"Informe preço maior que zero."_s, 100, 0},
        {"a markup giving a negative price", "  905", "MARKUPCAL", "50",
         u"Esse markup gerou preço menor ou igual a zero."_s, 50, 0},
        // the calculator's refusals, each with the row restored: a markup on a zero base gives
        // no price; the percentages and the profit adding up to 100 % give none either (the
        // stored profit comes back, never the refused one beside the old price)
        {"a markup on a zero markup base", "  902", "MARKUPCAL", "-50",
         u"Esse markup gerou preço menor ou igual a zero."_s, 100, 0},
        {"a zero pricing denominator", "  902", "EDPERLUC", "100", kMsgDenominadorNulo, 100, 0},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.descricao);
        respostas.Clear();
        ASSERT_TRUE(t->Linha(QString::fromLatin1(c.linha)));
        t->DigitaCelula(QString::fromLatin1(c.campo), QString::fromLatin1(c.digitado));
        EXPECT_EQ(respostas.Texts(), QStringList{c.texto});
        EXPECT_DOUBLE_EQ(t->Num("EDPRECAL"), c.preco);
        EXPECT_DOUBLE_EQ(t->Num("EDPERLUC"), c.lucro);
        EXPECT_FALSE(t->Itens().Editing());
        t->form->DesfazLinha();
    }

    // "Acatar" on an item without a psychological price, and on one without a suggestion
    respostas.Clear();
    ASSERT_TRUE(t->Linha(u"  901"_s));
    t->Grade()->ToggleCheck(u"ACASUG"_s);
    EXPECT_EQ(t->Txt("ACASUG"), u"F"_s);
    EXPECT_EQ(respostas.Texts(), QStringList{u"O produto selecionado não aceita preço psicológico."_s});

    // a stored markup of 100 reached by the row restore: the calculator's message, no price
    suite->Exec(u"UPDATE tt_pre SET markup = 100 WHERE codmat = '  901' AND codpre = 91"_s);
    const auto volta = qScopeGuard([] { suite->Exec(u"UPDATE tt_pre SET markup = NULL WHERE codmat = '  901'"_s); });
    respostas.Clear();
    auto m = Pesquisa(u"M"_s);
    ASSERT_TRUE(m->Itens().Active());
    EXPECT_TRUE(respostas.Texts().contains(kMsgMarkupInvalido)) << respostas.Texts().join(u'|').toStdString();
    ASSERT_TRUE(m->Linha(u"  901"_s));
    EXPECT_TRUE(m->Itens().FieldByName(u"EDPRECAL"_s).IsNull());
    // the stored markup read again for the accepted rows gives the same refusal
    m->Grade()->ToggleCheck(u"ALTERADO"_s);
    respostas.Clear();
    m->form->btLeMarkupClick();
    EXPECT_EQ(respostas.Texts(), (QStringList{u"Deseja atualizar o markup cadastrado para todos os itens selecionados?"_s,
                                              kMsgMarkupInvalido}));
    EXPECT_TRUE(m->Itens().FieldByName(u"EDPRECAL"_s).IsNull());
}

TEST_F(FormacaoPrecoLista, OneDocumentPerItemAndTableIsAcceptedAndTheMarksFollowTheirMenus)
{
    auto t = Pesquisa();
    ASSERT_TRUE(t->Itens().Active());
    // document A then document B of the same item and table: only B stays accepted
    ASSERT_TRUE(t->Linha(u"  907"_s, u"NF 1/100"_s));
    t->Grade()->ToggleCheck(u"ALTERADO"_s);
    EXPECT_EQ(t->Txt("ALTERADO"), u"A"_s);
    ASSERT_TRUE(t->Linha(u"  907"_s, u"NF 1/200"_s));
    t->Grade()->ToggleCheck(u"ALTERADO"_s);
    EXPECT_EQ(t->Txt("ALTERADO"), u"A"_s);
    ASSERT_TRUE(t->Linha(u"  907"_s, u"NF 1/100"_s));
    EXPECT_EQ(t->Txt("ALTERADO").trimmed(), QString());

    const auto marcadas = [&t](const char *coluna, const char *valor) {
        int n = 0;
        Query &q = t->Itens();
        const int atual = q.RecNo();
        for (q.First(); !q.Eof(); q.Next())
            n += q.FieldByName(QString::fromLatin1(coluna)).AsString() == QString::fromLatin1(valor);
        q.SetRecNo(atual);
        return n;
    };
    const auto menu = [&t](const char *acao) {
        auto *a = t->form->findChild<QAction *>(QString::fromLatin1(acao));
        ASSERT_NE(a, nullptr) << acao;
        a->trigger();
    };
    // the rows per grade item and table: every document of one is a candidate, one is accepted
    QHash<QString, int> documentos;
    {
        Query &q = t->Itens();
        for (q.First(); !q.Eof(); q.Next())
            ++documentos[q.FieldByName(u"CODMAT"_s).AsString() + q.FieldByName(u"CODPRE"_s).AsString()];
    }
    const int chaves = int(documentos.size());
    int comVarios = 0;
    for (int n : documentos)
        comVarios += n > 1;
    ASSERT_GT(comVarios, 0);
    ASSERT_TRUE(t->Linha(u"  903"_s));
    const int atual = t->Itens().RecNo();
    menu("MarcarAceitar");
    EXPECT_EQ(marcadas("ALTERADO", "A"), chaves);
    EXPECT_EQ(t->Itens().RecNo(), atual);
    // invert: every row that was marked is unmarked, the one that was not is marked
    menu("InverterAceitar");
    EXPECT_EQ(marcadas("ALTERADO", "A"), comVarios);
    menu("DesmarcarAceitar");
    EXPECT_EQ(marcadas("ALTERADO", "A"), 0);
    // "Acatar": only the item with a psychological price and a suggestion
    menu("MarcarAcatar");
    EXPECT_EQ(marcadas("ACASUG", "T"), 1);
    menu("InverterAcatar");
    EXPECT_EQ(marcadas("ACASUG", "T"), 0);
    menu("InverterAcatar");
    EXPECT_EQ(marcadas("ACASUG", "T"), 1);
    menu("DesmarcarAcatar");
    EXPECT_EQ(marcadas("ACASUG", "T"), 0);

    // undo: the row back to its stored profit and unmarked
    ASSERT_TRUE(t->Linha(u"  901"_s));
    t->Grade()->ToggleCheck(u"ALTERADO"_s);
    t->DigitaCelula(u"EDPRECAL"_s, u"300"_s);
    t->W<QToolButton>("btDesfazer")->click();
    EXPECT_DOUBLE_EQ(t->Num("EDPRECAL"), 100);
    EXPECT_EQ(t->Txt("ALTERADO").trimmed(), QString());
}

// Closing with accepted rows asks first; the filter page is kept in the settings file.
TEST_F(FormacaoPrecoLista, ClosingWithAcceptedRowsAsksAndKeepsTheFilterPage)
{
    auto t = Pesquisa();
    ASSERT_TRUE(t->Itens().Active());
    ASSERT_TRUE(t->Linha(u"  901"_s));
    t->Grade()->ToggleCheck(u"ALTERADO"_s);
    t->form->LimpaTela();
    EXPECT_FALSE(t->Itens().Active());
    t = Pesquisa();
    ASSERT_TRUE(t->Linha(u"  901"_s));
    t->Grade()->ToggleCheck(u"ALTERADO"_s);
    t->W<QTabWidget>("pgFiltros")->setCurrentIndex(3);
    t->form->setAttribute(Qt::WA_DeleteOnClose, false);
    respostas.Clear();
    respostas.Queue(7);   // No: closes without programming
    EXPECT_TRUE(t->form->close());
    EXPECT_EQ(respostas.Texts(), QStringList{u"Deseja salvar as alterações nos itens?"_s});
    EXPECT_FALSE(t->Itens().Active());
    EXPECT_EQ(IniFile(ArquivoIni()).ReadInteger(u"FORMACAO_PRECO"_s, u"ABAS_FILTRO"_s, -1), 3);
    // a new screen opens on that page
    formacao::Tela outra;
    outra.form->show();
    EXPECT_EQ(outra.W<QTabWidget>("pgFiltros")->currentIndex(), 3);
}

// From the screen: F12 programs the accepted row at the price typed and clears the list; the
// menu's "Programar (Markup)" also stores the markup typed; Yes at the close question programs;
// F8 without a default printer only warns.
TEST_F(FormacaoPrecoLista, TheProgrammingKeysAndMenuWriteTheAcceptedRowsAndClearTheList)
{
    suite->Exec(u"DELETE FROM tw_pre; UPDATE tt_gra SET datfpv = NULL WHERE codmat = '  901'"_s);
    const auto programados = [] {
        return formacao::Coluna(suite->Geral(), u"SELECT codpre || ' ' || trim(codmat) || ' ' || round(precov, 4) || ' ' "
                                      u"|| filusu || '/' || trim(codusu) FROM tw_pre ORDER BY ultrea, codmat"_s);
    };
    {
        auto t = Pesquisa();
        ASSERT_TRUE(t->Linha(u"  901"_s));
        t->Grade()->ToggleCheck(u"ALTERADO"_s);
        t->DigitaCelula(u"EDPRECAL"_s, u"125"_s);
        respostas.Clear();
        QTest::keyClick(t->form, Qt::Key_F12);
        EXPECT_EQ(programados(), QStringList{u"91 901 125.0000 001/1"_s}) << respostas.Texts().join(u'|').toStdString();
        EXPECT_FALSE(t->Itens().Active());
        EXPECT_EQ(formacao::Coluna(suite->Geral(), u"SELECT (datfpv = current_date)::text FROM tt_gra WHERE codmat = '  901'"_s),
                  QStringList{u"true"_s});
        EXPECT_EQ(formacao::Coluna(suite->Geral(), u"SELECT coalesce(markup::text, '-') FROM tt_pre "
                                         u"WHERE codpre = 91 AND codmat = '  901'"_s),
                  QStringList{u"-"_s});
    }
    {
        auto t = Pesquisa();
        ASSERT_TRUE(t->Linha(u"  901"_s));
        t->Grade()->ToggleCheck(u"ALTERADO"_s);
        t->DigitaCelula(u"MARKUPCAL"_s, u"25.5"_s);
        QAction *markup = t->W<QToolButton>("btOk")->menu()->actions().at(1);
        ASSERT_EQ(markup->text(), u"Programar (Markup)"_s);
        markup->trigger();
        EXPECT_EQ(programados().size(), 2);
        EXPECT_EQ(formacao::Coluna(suite->Geral(), u"SELECT round(markup, 2) || ' ' || coalesce(perluc::text, '-') FROM tt_pre "
                                         u"WHERE codpre = 91 AND codmat = '  901'"_s),
                  QStringList{u"25.50 -"_s});
        EXPECT_FALSE(t->Itens().Active());
    }
    {
        auto t = Pesquisa();
        ASSERT_TRUE(t->Linha(u"  902"_s));
        t->Grade()->ToggleCheck(u"ALTERADO"_s);
        t->DigitaCelula(u"EDPRECAL"_s, u"140"_s);
        t->form->setAttribute(Qt::WA_DeleteOnClose, false);
        respostas.Clear();
        respostas.Queue(6);   // Yes: programs, then closes
        EXPECT_TRUE(t->form->close());
        EXPECT_EQ(respostas.Texts(), QStringList{u"Deseja salvar as alterações nos itens?"_s});
        EXPECT_TRUE(programados().contains(u"91 902 140.0000 001/1"_s)) << programados().join(u'|').toStdString();
    }
    if (!TFuncoesImpressora::ExisteImpressoraPadrao()) {
        auto t = Pesquisa();
        respostas.Clear();
        QTest::keyClick(t->form, Qt::Key_F8);
        EXPECT_EQ(respostas.Texts(),
                  QStringList{u"Não é possível utilizar esta opção de impressão sem uma impressora padrão configurada no "
                              u"Windows."_s});
    }
}
