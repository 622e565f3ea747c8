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

// A T-shirt's box label moved from one item to another and a new item inserted before the save,
// with its own barcode, supplier and retail price; F12 once. The sales references of the item
// that takes the label show its own codes and the one typed, no more; the save takes everything;
// each item holds what was typed on it and no item gets an empty barcode. The item the label
// leaves is switched off or kept on: either way the list it leaves empty is the one the grid shows
// when the focus comes back to it on the next item.
TEST_F(CadastroPeloMenu, ABarcodeMovedToAnotherItemIsSavedWithANewItemInsertedBeforeTheSave)
{
    struct Caso {
        const char *nome;
        std::pair<int, int> deixa, recebe, novo;   // colour and size of each item
        bool desativa;                             // the item the label leaves is switched off
        QString referencia, barras;                // the new item's
    };
    const Caso casos[] = {
        {"the white M switched off, its label to the black G, a blue P", {2, 12}, {1, 13}, {3, 11}, true,
         u"CAM100-AZ-P"_s, u"7890000001106"_s},
        {"the white G kept on, its label to the black M, a blue M", {2, 13}, {1, 12}, {3, 12}, false,
         u"CAM100-AZ-M"_s, u"7890000001205"_s},
    };
    ASSERT_NE(AbrePeloMenu(), nullptr);
    const auto item = [](std::pair<int, int> i) {
        return u" WHERE filmat = '001' AND codmat = '    1' AND codcor = %1 AND codtam = %2"_s.arg(i.first).arg(i.second);
    };
    const auto codigos = [&](std::pair<int, int> i) {
        return B(u"SELECT string_agg(trim(codean), ',' ORDER BY codean) FROM tt_ean"_s + item(i)).split(u',', Qt::SkipEmptyParts);
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        const QStringList deixa = codigos(c.deixa);
        QStringList recebe = codigos(c.recebe);
        ASSERT_EQ(deixa.size(), 1);
        QApplication::setActiveWindow(janela.get());
        DigitaCodigo(u"1"_s);
        ASSERT_TRUE(tela->Edicao()) << Mensagens().toStdString();
        respostas.Clear();
        auto *refs = W<DBGrid>("gdRefVenda");
        auto *grade = W<DBGrid>("gdGrade");
        const auto paginaDeVenda = [&] {
            Mostra("pcGrade", "tsRefVenda");
            refs->setFocus();
            QApplication::processEvents();
        };

        // the item the label leaves: its barcode taken off
        ClicaItem(c.deixa.first, c.deixa.second);
        paginaDeVenda();
        ASSERT_EQ(refs->DataSet()->RecordCount(), 1);
        W<QAbstractButton>("btApagaRefVen")->click();
        ASSERT_EQ(refs->DataSet()->RecordCount(), 0);
        if (c.desativa)
            W<QAbstractButton>("tb_CancelaItemGrade")->click();
        // the item that takes it: the label typed after its own codes
        ClicaItem(c.recebe.first, c.recebe.second);
        paginaDeVenda();
        EXPECT_EQ(refs->DataSet()->RecordCount(), recebe.size()) << "its own codes only";
        W<QAbstractButton>("btInsereRefVen")->click();
        DigitaNaCelula(refs, u"CODEAN"_s, deixa.first());
        EscolheNaCelula(refs, u"DESEAN"_s, u"EAN-13"_s);
        EXPECT_EQ(refs->DataSet()->RecordCount(), recebe.size() + 1);
        // the new item: its reference, purchase price, weight and units
        Mostra("pcGrade", "tsItens");
        ASSERT_NO_FATAL_FAILURE(InsereItemDaGrade(tela, grade, c.novo.first, c.novo.second, c.referencia));
        DigitaNaCelula(grade, u"PRECOM"_s, u"18,5"_s);
        DigitaNaCelula(grade, u"PESBRU"_s, u"0,2"_s);
        for (const QString &unidade : {u"UNIDAD"_s, u"UNIFOR"_s})
            DaNaCelula(grade, unidade, u"UN"_s);
        // its barcode in the row entering the list starts, its supplier with the price, its
        // retail price
        ClicaItem(c.novo.first, c.novo.second);
        paginaDeVenda();
        ASSERT_EQ(refs->DataSet()->RecordCount(), 1);
        DigitaNaCelula(refs, u"CODEAN"_s, c.barras);
        EscolheNaCelula(refs, u"DESEAN"_s, u"EAN-13"_s);
        Mostra("pcGrade", "tsFornecedores");
        auto *fornecedores = W<DBGrid>("gdPxF");
        W<QAbstractButton>("btInsereFor")->click();
        // the grid shows no line for a supplier being added to an item that has none: its cells
        // are written as the grid writes a typed cell
        ASSERT_TRUE(fornecedores->OnCellWrite(u"FILFOR"_s, u"001"_s));
        ASSERT_TRUE(fornecedores->OnCellWrite(u"CODFOR"_s, u"101"_s));
        DigitaNaCelula(fornecedores, u"PRECOM"_s, u"18,5"_s);
        Mostra("pcGrade", "tsTabelaPreco");
        auto *precos = W<DBGrid>("gdPreco");
        ASSERT_TRUE(precos->DataSet()->Locate(u"DESPRE"_s, u"VAREJO"_s));
        DigitaNaCelula(precos, u"PRECOV"_s, u"49,9"_s);
        respostas.Clear();

        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : tela.data(), Qt::Key_F12);
        QApplication::processEvents();
        EXPECT_TRUE(respostas.Texts().isEmpty()) << Mensagens().toStdString();
        ASSERT_FALSE(tela->Edicao()) << "saved: view mode";
        // another station: each item's barcodes, the new item with its price; none empty
        recebe << deixa.first();
        recebe.sort();
        EXPECT_EQ(codigos(c.deixa), QStringList());
        EXPECT_EQ(codigos(c.recebe), recebe);
        EXPECT_EQ(codigos(c.novo), QStringList{c.barras});
        EXPECT_EQ(B(u"SELECT precov FROM tt_pre"_s + item(c.novo) + u" AND filpre = '001' AND codpre = 1"_s).toDouble(), 49.9);
        EXPECT_EQ(B(u"SELECT count(*) FROM tt_ean WHERE filmat = '001' AND codmat = '    1'"
                    u" AND COALESCE(trim(codean), '') = ''"_s),
                  u"0"_s);
    }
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

