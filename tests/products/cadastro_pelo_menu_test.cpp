// The product registration as a clerk works it: "Cadastro" chosen in the main window's menu, a
// product of the demo store typed into the header, fields changed on several tabs with the keys,
// F12, and another station reading what was stored. The screen is the program's own, with
// nothing replaced. Also a picture of every tab with the demo T-shirt loaded.
#include "cadastro_pelo_menu.h"

namespace produto {
namespace {

class CadastroPeloMenu : public PeloMenu {
protected:
    static void SetUpTestSuite() { Loja(u"produto_pelo_menu"_s); }
};

TEST_F(CadastroPeloMenu, ACodeTypedChangesOnSeveralTabsAndF12AreReadBackByAnotherStation)
{
    ASSERT_NE(AbrePeloMenu(), nullptr);
    DigitaCodigo(u"1"_s);
    ASSERT_TRUE(tela->Edicao()) << Mensagens().toStdString();
    ASSERT_EQ(tela->Dados().Produto->FieldByName(u"DESMAT"_s).AsString().trimmed(), u"CAMISETA BÁSICA"_s);
    respostas.Clear();
    // the page's fixed choices show the product's values
    EXPECT_EQ(W<QComboBox>("cbBrinde")->currentText(), u"Não é brinde"_s);
    EXPECT_EQ(W<QComboBox>("cb_montar")->currentText(), u"Sem Montagem"_s);

    // the product page: the description
    Mostra("pcGeral", "tsProduto");
    Escreve(W<QLineEdit>("edDESMAT"), u"CAMISETA BÁSICA GOLA V"_s);

    // the black M item: its net weight, its retail price, its supplier's cost, a new barcode and
    // its custom field
    ClicaItem(1, 12);
    DigitaNaCelula(W<DBGrid>("gdGrade"), u"PESLIQ"_s, u"0,25"_s);
    Mostra("pcGrade", "tsTabelaPreco");
    {
        auto *g = W<DBGrid>("gdPreco");
        ASSERT_TRUE(g->DataSet()->Locate(u"DESPRE"_s, u"VAREJO"_s));
        DigitaNaCelula(g, u"PRECOV"_s, u"54,9"_s);
    }
    Mostra("pcGrade", "tsFornecedores");
    DigitaNaCelula(W<DBGrid>("gdPxF"), u"PRECOM"_s, u"19,75"_s);
    Mostra("pcGrade", "tsRefVenda");
    W<QAbstractButton>("btInsereRefVen")->click();
    DigitaNaCelula(W<DBGrid>("gdRefVenda"), u"CODEAN"_s, u"7890000000017"_s);
    EscolheNaCelula(W<DBGrid>("gdRefVenda"), u"DESEAN"_s, u"EAN-13"_s);
    Mostra("pcGrade", "tsGradeTP");
    Escreve(W<QWidget>("RecViewGrade")->findChild<QLineEdit *>(u"OBSGRA"_s), u"MALHA PENTEADA"_s);
    // the product's custom field
    Mostra("pcGeral", "tsPersonalizado");
    Escreve(W<QWidget>("RecViewProduto")->findChild<QLineEdit *>(u"WEBPRO"_s), u"INVERNO"_s);
    EXPECT_TRUE(respostas.Texts().isEmpty()) << Mensagens().toStdString();

    respostas.Clear();
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : tela.data(), Qt::Key_F12);
    QApplication::processEvents();
    EXPECT_TRUE(respostas.Texts().isEmpty()) << Mensagens().toStdString();
    EXPECT_FALSE(tela->Edicao()) << "saved: view mode";

    const QString item = u" WHERE filmat = '001' AND codmat = '    1' AND codcor = 1 AND codtam = 12"_s;
    EXPECT_EQ(B(u"SELECT desmat FROM tt_pro WHERE filmat = '001' AND codmat = '    1'"_s),
              u"CAMISETA BÁSICA GOLA V"_s);
    EXPECT_EQ(B(u"SELECT pesliq::text FROM tt_gra"_s + item), u"0.2500"_s);
    EXPECT_EQ(B(u"SELECT precov::text FROM tt_pre"_s + item + u" AND codpre = 1"_s).toDouble(), 54.9);
    EXPECT_EQ(B(u"SELECT precom::text FROM tt_pxf"_s + item + u" AND codfor = '   101'"_s).toDouble(), 19.75);
    EXPECT_EQ(B(u"SELECT count(*) FROM tt_ean"_s + item + u" AND codean = '7890000000017'"_s), u"1"_s);
    EXPECT_EQ(B(u"SELECT obsgra FROM tp_gra"_s + item), u"MALHA PENTEADA"_s);
    EXPECT_EQ(B(u"SELECT webpro FROM tp_pro WHERE filmat = '001' AND codmat = '    1'"_s), u"INVERNO"_s);
    // the other items kept theirs
    EXPECT_EQ(B(u"SELECT string_agg(pesliq::text, ',' ORDER BY codcor, codtam) FROM tt_gra"
                u" WHERE filmat = '001' AND codmat = '    1' AND NOT (codcor = 1 AND codtam = 12)"_s),
              u"0.1800,0.1800,0.1800,0.1800,0.1800"_s);
    EXPECT_EQ(B(u"SELECT count(*) FROM tt_pre WHERE filmat = '001' AND codmat = '    1' AND precov <> 49.90"
                u" AND codpre = 1"_s),
              u"1"_s);
}

// The combos of the product page and of the current state row show the loaded values from their
// own choices; a state row made "Substituído" in its grid without a sales margin is refused by
// the save, which reads the situation from its combo.
TEST_F(CadastroPeloMenu, TheFixedChoicesShowTheLoadedValuesAndASubstitutedStateNeedsItsMargin)
{
    ASSERT_NE(AbrePeloMenu(), nullptr);
    DigitaCodigo(u"1"_s);
    ASSERT_TRUE(tela->Edicao()) << Mensagens().toStdString();
    const struct {
        const char *combo;
        int escolhas;
        QString mostra;
    } casos[] = {
        {"cbBrinde", 3, u"Não é brinde"_s},
        {"cb_montar", 3, u"Sem Montagem"_s},
        {"db_IIPTPR", 2, QString()},   // the T-shirt has no production kind stored
        {"DBSUBTRI", 5, u"Tributado"_s},
        {"DBCALSUB", 2, u"Retém - Produto Substituto"_s},
        {"DBFLGRED", 4, u"Redução somente para Contribuintes"_s},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.combo);
        auto *combo = W<QComboBox>(c.combo);
        EXPECT_EQ(combo->count(), c.escolhas);
        EXPECT_EQ(combo->currentText(), c.mostra);
    }

    respostas.Clear();
    Mostra("pcGeral", "tsImpostos");
    Mostra("pcimpostos", "tsEstaduais");
    EscolheNaCelula(W<DBGrid>("gdIUF"), u"SUBTRI"_s, u"3"_s);
    EXPECT_EQ(W<QComboBox>("DBSUBTRI")->currentText(), u"Substituído"_s);
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : tela.data(), Qt::Key_F12);
    QApplication::processEvents();
    EXPECT_TRUE(respostas.Texts().join(u"\n"_s).contains(u"Informe o %MVA de Venda."_s)) << Mensagens().toStdString();
    EXPECT_TRUE(tela->Edicao()) << "refused: still editing";
    EXPECT_EQ(B(u"SELECT subtri FROM tt_iuf WHERE filmat = '001' AND codmat = '    1' AND estado = 'SP'"_s), u"0"_s);
}

// Every tab of the screen with the demo T-shirt loaded, as pictures to look at.
TEST_F(CadastroPeloMenu, EveryTabWithTheDemoProductLoaded)
{
    ASSERT_NE(AbrePeloMenu(), nullptr);
    DigitaCodigo(u"1"_s);
    ASSERT_TRUE(tela->Edicao()) << Mensagens().toStdString();
    QWidget *sub = tela->parentWidget();
    const auto foto = [&](const QString &nome) {
        QApplication::processEvents();
        SalvaTela(sub, u"produto_aba_"_s + nome);
    };
    const auto abas = [&](const char *paginas, const char *pai) {
        auto *p = W<QTabWidget>(paginas);
        for (int i = 0; i < p->count(); ++i) {
            if (!p->isTabVisible(i))
                continue;
            const QString nome = p->widget(i)->objectName();
            if (pai)
                Mostra("pcGeral", pai);
            Mostra(paginas, p->widget(i)->objectName().toLatin1().constData());
            foto(nome);
        }
    };
    abas("pcProduto", "tsProduto");
    abas("pcGrade", "tsgrade");
    abas("pcimpostos", "tsImpostos");
    abas("pcPersonalizado", "tsPersonalizado");
}

} // namespace
} // namespace produto
