// The grade items of the product screen as a user works them on the demo store's products: the
// grade chosen in its combo, items added with "Inclui" and their division and subdivision picked
// in the grid, values typed into the cells with their rules, the units, replicating a value to
// the other items, the column marks and pasting.
#include "tela_produto.h"

#include "foundation/ljufnger_formularios.h"
#include "platform/widgets/dbcontrols.h"
#include "platform/widgets/dbgrid.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QCoreApplication>
#include <QDate>
#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QMenu>
#include <QModelIndex>
#include <QString>
#include <QStringList>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <QScopeGuard>
#include <QVariant>
#include <QWidget>
#include <functional>
#include <vector>

namespace produto {
namespace {

class GradeItens : public TelaProduto {
protected:
    void SetUp() override
    {
        TelaProduto::SetUp();
        TfrmProduto::ProdutoNovo = false;
        TfrmProduto::AvisoUnidade = false;
    }
    DBGrid *Grade() const { return W<DBGrid>("gdGrade"); }
    Query &G() const { return *dm->Grade; }
    Field &C(const char *campo) const { return G().FieldByName(QString::fromLatin1(campo)); }
    // The grade page and its items tab to the front, as the user clicks them.
    void MostraItens()
    {
        W<QTabWidget>("pcGeral")->setCurrentWidget(W<QWidget>("tsgrade"));
        W<QTabWidget>("pcGrade")->setCurrentWidget(W<QWidget>("tsItens"));
    }
    bool VaiItem(int cor, int tam) { return G().Locate(u"CODCOR;CODTAM"_s, QVariantList{cor, tam}); }
    // The items as the load left them: an edit under way cancelled, every change undone.
    void ComoCarregados()
    {
        if (G().Editing())
            G().Cancel();
        G().CancelUpdates();
    }
    QModelIndex Celula(const char *campo) const
    {
        return Grade()->model()->index(Grade()->CurrentLine(), Grade()->ColumnIndex(QString::fromLatin1(campo)));
    }
    // Types into a cell of the current row (a combo cell: picks the item of that value).
    void Digita(const char *campo, const QString &texto)
    {
        const QModelIndex i = Celula(campo);
        ASSERT_TRUE(i.isValid()) << campo;
        if (Grade()->ColumnKind(i.column()) == GridColumnKind::Combo)
            return Escolhe(campo, texto);
        DigitaNaCelula(Grade(), QString::fromLatin1(campo), texto);
    }
    void Escolhe(const char *campo, const QString &valor) { EscolheNaCelula(Grade(), QString::fromLatin1(campo), valor); }
    // Ctrl+V over a cell of the current row with that text on the clipboard.
    void Cola(const char *campo, const QString &texto)
    {
        Grade()->setFocus();
        Grade()->setCurrentIndex(Celula(campo));
        QApplication::clipboard()->setText(texto);
        QTest::keyClick(Grade(), Qt::Key_V, Qt::ControlModifier);
    }
    // A replication button pressed with the cell of that column of the current row chosen.
    void Replica(const char *botao, const char *campo)
    {
        Grade()->setFocus();
        Grade()->setCurrentIndex(Celula(campo));
        Clica(botao);
    }
    // A column's values, item by item in grade order ("-" for an empty one).
    QString Coluna(const char *campo)
    {
        QStringList l;
        const int atual = G().RecNo();
        for (G().First(); !G().Eof(); G().Next())
            l << (C(campo).IsNull() ? u"-"_s : C(campo).IsNumeric() ? QString::number(C(campo).AsFloat()) : C(campo).AsString());
        G().SetRecNo(atual);
        return l.join(u',');
    }
    // The grade the user picks in the grade combo.
    void EscolheGrade(const QString &codigo)
    {
        auto *combo = W<QComboBox>("cbGrade");
        const int i = combo->findData(codigo);
        ASSERT_GE(i, 0) << codigo.toStdString();
        combo->setCurrentIndex(i);
        Q_EMIT combo->activated(i);
    }
    void Novo()
    {
        Direitos(true, true);
        tela->FormCreate();
        Clica("btNovo");
        ASSERT_TRUE(tela->Edicao());
        ASSERT_TRUE(TfrmProduto::ProdutoNovo);
    }
    QString Itens()
    {
        QStringList l;
        const int atual = G().RecNo();
        for (G().First(); !G().Eof(); G().Next())
            l << C("CODCOR").AsString() + u'/' + C("CODTAM").AsString();
        G().SetRecNo(atual);
        return l.join(u',');
    }
};

TEST_F(GradeItens, ALoadShowsTheItemsOfTheGradeWithItsAxesAndCreatesNone)
{
    Carrega(u"1"_s);
    ASSERT_TRUE(tela->Edicao());
    // the grade shown as loaded changes nothing of the product
    EXPECT_FALSE(dm->Produto->Modified());
    MostraItens();
    EXPECT_EQ(Itens(), u"1/11,1/12,1/13,2/11,2/12,2/13"_s);
    EXPECT_EQ(W<QComboBox>("cbGrade")->currentText(), u"COR E TAMANHO"_s);
    EXPECT_EQ(W<QLabel>("lbNomDiv")->text(), u"COR"_s);
    EXPECT_EQ(W<QLabel>("lbNomSub")->text(), u"TAMANHO"_s);
    EXPECT_GT(W<QLabel>("lbIteDiv")->x(), W<QLabel>("lbNomDiv")->x());
    EXPECT_GT(W<QLabel>("lbNomSub")->x(), W<QLabel>("lbIteDiv")->x());
    // the item combos offer the grade's colours and sizes
    EXPECT_EQ(W<QComboBox>("cbCODCOR")->count(), 3);
    EXPECT_EQ(W<QComboBox>("cbCODTAM")->count(), 3);
    EXPECT_EQ(Grade()->CellText(0, Grade()->ColumnIndex(u"CODCOR"_s)), u"PRETO"_s);
    // titles in order, four lines, the measures grouped
    EXPECT_EQ(Grade()->Columns().at(3).title, u"Divisão"_s);
    EXPECT_EQ(Grade()->model()->headerData(Grade()->ColumnIndex(u"ALTURA"_s), Qt::Horizontal, Qt::DisplayRole).toString(),
              u"Medida\nAltura\n(cm)"_s);
    EXPECT_EQ(Grade()->TitleLines(), 4);
    ASSERT_TRUE(VaiItem(2, 12));
    EXPECT_EQ(W<QLabel>("lbIteDiv")->text(), u"BRANCO"_s);
    EXPECT_EQ(W<QLabel>("lbIteSub")->text(), u"MÉDIO"_s);
    SalvaTela(tela, u"produto_grade"_s);

    // the cap: a grade of one colour and one size loaded gives no further item
    respostas.Queue(mb::IDYES);
    Clica("btDesfaz");
    respostas.Clear();
    Carrega(u"3"_s);
    EXPECT_EQ(Itens(), u"100/100"_s);
    EXPECT_TRUE(respostas.Texts().isEmpty()) << respostas.Texts().join(u" | "_s).toStdString();
}

// The grade combo: a saved product with items keeps its grade; a new product takes the grade
// chosen and, for one colour and one size, its only item; leaving the combo untouched after a
// load asks nothing.
TEST_F(GradeItens, ChoosingTheGrade)
{
    Carrega(u"1"_s);
    MostraItens();
    EscolheGrade(u"2"_s);
    EXPECT_EQ(respostas.Texts(), QStringList{u"Para alterar este item, siga os seguintes passos:\r\n- Elimine todos os "
                                             u"itens de grade.\r\n- Altere a grade e inclua os novos itens."_s});
    EXPECT_EQ(W<QComboBox>("cbGrade")->currentData().toString(), u"1"_s);
    EXPECT_EQ(C("CODCOR").AsInteger(), 1);
    EXPECT_EQ(dm->Produto->FieldByName(u"CODGRA"_s).AsString().trimmed(), u"1"_s);
    respostas.Clear();
    // the combo left as loaded
    tela->cbGradeExit();
    EXPECT_TRUE(respostas.Texts().isEmpty()) << respostas.Texts().join(u" | "_s).toStdString();

    respostas.Queue(mb::IDYES);
    Clica("btDesfaz");
    respostas.Clear();
    Novo();
    MostraItens();
    EscolheGrade(u"2"_s);
    EXPECT_TRUE(respostas.Texts().isEmpty()) << respostas.Texts().join(u" | "_s).toStdString();
    EXPECT_EQ(Itens(), u"100/100"_s);
    EXPECT_EQ(dm->Produto->FieldByName(u"CODGRA"_s).AsString().trimmed(), u"2"_s);
    EXPECT_FALSE(tela->SubdivisaoSaldo());
    // on the new product the grade may still change: the balance grade
    EscolheGrade(u"3"_s);
    EXPECT_TRUE(respostas.Texts().isEmpty()) << respostas.Texts().join(u" | "_s).toStdString();
    EXPECT_TRUE(tela->SubdivisaoSaldo());
    EXPECT_EQ(W<QLabel>("lbNomSub")->text(), u"EMBALAGEM"_s);
    // its posted items get a conversion of 1 and the purchase unit as sales unit
    G().First();
    G().Edit();
    C("UNIFOR").SetValue(u"CX"_s);
    C("VALCON").SetValue(12);
    G().Post();
    EXPECT_EQ(C("VALCON").AsFloat(), 1.0);
    EXPECT_EQ(C("UNIDAD").AsString(), u"CX"_s);
    // and the two columns are not typed
    EscolheGrade(u"3"_s);
    EXPECT_FALSE(Grade()->CellEditable(0, Grade()->ColumnIndex(u"VALCON"_s)));
    EXPECT_FALSE(Grade()->CellEditable(0, Grade()->ColumnIndex(u"UNIDAD"_s)));
    EXPECT_TRUE(Grade()->CellEditable(0, Grade()->ColumnIndex(u"UNIFOR"_s)));
}

// A new product's grade is chosen by the clerk herself: while the tab "&Itens" waits for a grade
// the grade combo stays usable, and the grade picked with the keyboard opens the tab.
TEST_F(GradeItens, ANewProductsGradeIsPickedWhileItsItemsWait)
{
    Abre();
    Novo();
    auto *abas = W<QTabWidget>("pcGrade");
    const int itens = abas->indexOf(W<QWidget>("tsItens"));
    auto *combo = W<QComboBox>("cbGrade");
    EXPECT_FALSE(abas->isTabEnabled(itens));
    EXPECT_EQ(combo->currentIndex(), -1);
    ASSERT_TRUE(combo->isEnabled());
    combo->setFocus();
    QTest::keyClick(combo, Qt::Key_Down);
    QCoreApplication::processEvents();
    ASSERT_GE(combo->currentIndex(), 0);
    EXPECT_EQ(dm->Produto->FieldByName(u"CODGRA"_s).AsString().trimmed(), combo->currentData().toString());
    EXPECT_TRUE(abas->isTabEnabled(itens));
    EXPECT_TRUE(combo->isEnabled());
}

// A new item takes its key and defaults on the first column left; a colour and size the product
// already has, or had until a removal not yet saved, are refused and emptied; a saved item keeps
// its colour outside new-product mode.
TEST_F(GradeItens, NewItemsAndTheDivisionCheck)
{
    Carrega(u"1"_s);
    MostraItens();
    const int itens = G().RecordCount();
    Clica("btInsereGrade");
    ASSERT_EQ(G().RecNo(), itens + 1);
    ASSERT_TRUE(C("CODCOR").IsNull());
    Escolhe("CODCOR", u"3"_s);
    Escolhe("CODTAM", u"12"_s);
    EXPECT_TRUE(respostas.Texts().isEmpty()) << respostas.Texts().join(u" | "_s).toStdString();
    EXPECT_EQ(G().RecordCount(), itens + 1);
    EXPECT_EQ(C("CODCOR").AsInteger(), 3);
    EXPECT_EQ(C("VIRTCOR").AsInteger(), 3);
    EXPECT_EQ(C("FILMAT").AsString(), u"001"_s);
    EXPECT_EQ(C("CODMAT").AsString(), u"    1"_s);
    EXPECT_EQ(C("PREPSI").AsString(), u"T"_s);
    EXPECT_EQ(C("GRAATI").AsString(), u"T"_s);
    EXPECT_EQ(C("PROMOC").AsString(), u"F"_s);
    EXPECT_EQ(C("PESLIQ").AsFloat(), 0.0);

    struct Caso {
        const char *nome;
        std::function<void()> prepara;
        int cor, tam;
        QString mensagem;
    };
    const Caso casos[] = {
        {"a saved item's pair", [] {}, 1, 11, u"\n\rEsta grade já foi informada para este produto."_s},
        {"an item removed since the load",
         [this] {
             ASSERT_TRUE(VaiItem(2, 13));
             G().Delete();
         },
         2, 13,
         u"\n\rEsta grade foi excluída deste produto e só poderá ser informada de novo depois de gravar o produto."_s},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        c.prepara();
        respostas.Clear();
        Clica("btInsereGrade");
        Escolhe("CODCOR", QString::number(c.cor));
        Escolhe("CODTAM", QString::number(c.tam));
        EXPECT_EQ(respostas.Texts(), QStringList{c.mensagem});
        EXPECT_TRUE(C("CODCOR").IsNull());
        EXPECT_TRUE(C("CODTAM").IsNull());
        ASSERT_FALSE(G().Editing());
        G().Delete();
    }

    // a saved item's colour typed over: refused and put back
    respostas.Clear();
    ASSERT_TRUE(VaiItem(1, 12));
    Escolhe("CODCOR", u"2"_s);
    EXPECT_EQ(respostas.Texts(), QStringList{u"Não é possível alterar a divisão e subdivisão.\r\nCaso deseje exclua e "
                                             u"inclua outro item."_s});
    EXPECT_EQ(C("CODCOR").AsInteger(), 1);
    EXPECT_EQ(W<QComboBox>("cbCODCOR")->currentData().toString(), u"1"_s);
}

// The rules of the fields, typed into the cells of the T-shirt's black P (each case on the item
// as loaded): the values they derive, their messages, and what they leave alone.
TEST_F(GradeItens, TheRulesOfEachFieldTypedIntoItsCell)
{
    struct Caso {
        const char *nome;
        std::vector<std::pair<const char *, QString>> digitados;
        std::vector<std::pair<const char *, QString>> esperados;
        QStringList mensagens;
        bool sem380 = false;
        // the item's other units emptied first
        bool semUnidades = false;
    };
    const QString unidade = u"Alteração na Unidade de Venda pode comprometer a situação de estoque, não refletindo nos "
                            u"pedidos em aberto."_s;
    const std::vector<Caso> casos{
        {"the sales unit fills the empty units", {{"UNIDAD", u"CX"_s}},
         {{"UNIDAD", u"CX"_s}, {"UNIFOR", u"CX"_s}, {"UNIAPL", u"CX"_s}, {"UNIEMB", u"CX"_s}, {"VALCON", u"1"_s}},
         {unidade}, false, true},
        {"the volume from the measures, unrounded", {{"ALTURA", u"10"_s}, {"LARGUR", u"20"_s}, {"PROFUN", u"30"_s}},
         {{"VOLUME", u"0.006"_s}}, {}},
        {"the volume of tiny measures", {{"ALTURA", u"1"_s}, {"LARGUR", u"1"_s}, {"PROFUN", u"1,5"_s}},
         {{"VOLUME", u"1.5e-06"_s}}, {}},
        {"a volume cleared is 0", {{"VOLUME", QString()}}, {{"VOLUME", u"0"_s}}, {}},
        {"a fractional multiple without decimals", {{"QTDMUL", u"2,5"_s}}, {{"QTDMUL", u"0"_s}},
         {u"Produto cadastrado para não aceitar decimais"_s}},
        {"a negative multiple", {{"QTDMUL", u"-3"_s}}, {{"QTDMUL", u"3"_s}}, {}},
        {"the freight value from its percentage", {{"PRECOM", u"50"_s}, {"PERFRE", u"10"_s}},
         {{"VLRFRE", u"5"_s}, {"PERFRE", u"10"_s}}, {}},
        {"the percentage from the freight value", {{"PRECOM", u"50"_s}, {"VLRFRE", u"5"_s}},
         {{"PERFRE", u"10"_s}, {"VLRFRE", u"5"_s}}, {}},
        {"a freight value without a purchase price is refused",
         {{"PRECOM", u"0"_s}, {"PERFRE", u"7"_s}, {"VLRFRE", u"5"_s}},
         {{"PERFRE", u"7"_s}, {"VLRFRE", u"0"_s}}, {u"Informe o preço de compra antes do valor do frete."_s}},
        {"a negative fiscal price", {{"PREFIS", u"-4"_s}}, {{"PREFIS", u"0"_s}}, {}},
        {"a cost typed is manual", {{"ICMCUS", u"12"_s}},
         {{"ORICUS", u"M"_s}, {"DOCUME", u"manual"_s}, {"NUMPED", QString()}}, {}},
        {"a conversion changed", {{"VALCON", u"2"_s}}, {{"VALCON", u"2"_s}},
         {u"Alteração no Valor de Conversão pode comprometer a situação de estoque, não refletindo nos pedidos em "
          u"aberto."_s}},
        {"a tolerance with permission 380", {{"VLRTOLREP", u"5"_s}}, {{"VLRTOLREP", u"5"_s}}, {}},
        {"a warranty not controlled loses its length", {{"TIPVAL", u"2"_s}, {"VALIDA", u"30"_s}, {"TIPVAL", u"0"_s}},
         {{"TIPVAL", u"0"_s}, {"VALIDA", QString()}}, {}},
    };
    Carrega(u"1"_s);
    MostraItens();
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        // the item as loaded
        ComoCarregados();
        ASSERT_TRUE(VaiItem(1, 11));
        PermissoesSessao.setBit(380 - 1, !c.sem380);
        TfrmProduto::AvisoUnidade = false;
        if (c.semUnidades) {
            G().Edit();
            for (const char *u : {"UNIFOR", "UNIAPL", "UNIEMB"})
                C(u).Clear();
            C("VALCON").SetValue(3);
            G().Post();
        }
        respostas.Clear();
        for (const auto &[campo, texto] : c.digitados)
            Digita(campo, texto);
        for (const auto &[campo, valor] : c.esperados) {
            if (valor.contains(u'e'))
                EXPECT_DOUBLE_EQ(C(campo).AsFloat(), valor.toDouble()) << campo;
            else if (C(campo).IsNumeric() && !valor.isEmpty())
                EXPECT_DOUBLE_EQ(C(campo).AsFloat(), valor.toDouble()) << campo;
            else
                EXPECT_EQ(C(campo).AsString(), valor) << campo;
        }
        EXPECT_EQ(respostas.Texts(), c.mensagens);
    }
    // the cost's date is the server's
    G().CancelUpdates();
    ASSERT_TRUE(VaiItem(1, 11));
    Digita("PRECOM", u"21"_s);
    EXPECT_EQ(C("DATA").AsDateTime().date(), QDate::currentDate());
    PermissoesSessao.setBit(380 - 1);
}

// "todos" and "seguintes" spread the value of the current cell; integers, the reference and, on
// a saved product, the division are not spread; the marks turn every visible item's flag.
TEST_F(GradeItens, ReplicatingAValueAndTheColumnMarks)
{
    Carrega(u"1"_s);
    MostraItens();
    const auto pesos = [this] {
        QStringList l;
        for (G().First(); !G().Eof(); G().Next())
            l << QString::number(C("PESLIQ").AsFloat());
        return l.join(u',');
    };
    struct Caso {
        const char *botao;
        QString esperado;
    };
    for (const Caso &c : {Caso{"btReplicarTudo", u"1.5,1.5,1.5,1.5,1.5,1.5"_s},
                          Caso{"btReplicarAbaixo", u"0.18,0.18,1.5,1.5,1.5,1.5"_s}}) {
        SCOPED_TRACE(c.botao);
        G().CancelUpdates();
        G().SetRecNo(3);
        Digita("PESLIQ", u"1,5"_s);
        Grade()->setCurrentIndex(Celula("PESLIQ"));
        Clica(c.botao);
        EXPECT_EQ(pesos(), c.esperado);
        EXPECT_TRUE(respostas.Texts().isEmpty()) << respostas.Texts().join(u" | "_s).toStdString();
    }

    // refused kinds: nothing changes
    G().CancelUpdates();
    struct Recusa {
        const char *botao, *campo;
        QStringList mensagens;
    };
    const Recusa recusas[] = {
        {"btReplicarTudo", "VALIDA", {u"Este tipo de dado não pode ser replicado."_s}},
        {"btReplicarAbaixo", "MAXPAR", {u"Este tipo de dado não pode ser replicado."_s}},
        {"btReplicarTudo", "CODCOR", {u"Só é permitido replicar divisão ao cadastrar novos produtos."_s}},
        {"btReplicarAbaixo", "CODCOR", {}},
        {"btReplicarTudo", "REFPRO", {}},
    };
    for (const Recusa &r : recusas) {
        SCOPED_TRACE(std::string(r.botao) + " " + r.campo);
        respostas.Clear();
        G().SetRecNo(2);
        Grade()->setCurrentIndex(Celula(r.campo));
        ASSERT_EQ(Grade()->SelectedField()->FieldName().toUpper(), QString::fromLatin1(r.campo));
        Clica(r.botao);
        EXPECT_EQ(respostas.Texts(), r.mensagens);
        EXPECT_FALSE(G().UpdatesPending());
    }

    // the marks: T, F and empty inverted; marked; unmarked
    G().First();
    G().Edit();
    C("PROMOC").SetValue(u"T"_s);
    G().Next();
    G().Edit();
    C("PROMOC").Clear();
    G().Post();
    const auto promocionais = [this] {
        QStringList l;
        for (G().First(); !G().Eof(); G().Next())
            l << (C("PROMOC").IsNull() ? u"-"_s : C("PROMOC").AsString());
        return l.join(u',');
    };
    ASSERT_EQ(promocionais(), u"T,-,F,F,F,F"_s);
    const auto menu = [this](const char *acao) { W<QAction>(acao)->trigger(); };
    menu("InvPro");
    EXPECT_EQ(promocionais(), u"F,T,T,T,T,T"_s);
    menu("DesPro");
    EXPECT_EQ(promocionais(), u"F,F,F,F,F,F"_s);
    menu("MarPre");
    QStringList psi;
    for (G().First(); !G().Eof(); G().Next())
        psi << C("PREPSI").AsString();
    EXPECT_EQ(psi.join(u','), u"T,T,T,T,T,T"_s);
    EXPECT_EQ(W<QAction>("InvVol")->text(), u"Inverter coluna 'Volume Único'"_s);
}

// Every value written into an item, pasted or spread as well as typed, passes the rules of its
// field: a saved item keeps its division and subdivision, a changed conversion warns (once per
// replication), a multiple without decimals is refused, a freight percentage gives each item its
// freight value; "seguintes" never
// spreads the subdivision and "todos" not on a saved product. Each case on the T-shirt as loaded.
TEST_F(GradeItens, EveryWriteOfAnItemPassesTheRulesOfItsField)
{
    const QString divisao = u"Não é possível alterar a divisão e subdivisão.\r\nCaso deseje exclua e inclua outro item."_s;
    const QString conversao = u"Alteração no Valor de Conversão pode comprometer a situação de estoque, não refletindo nos "
                              u"pedidos em aberto."_s;
    const QString decimais = u"Produto cadastrado para não aceitar decimais"_s;
    const QString itens = u"1/11,1/12,1/13,2/11,2/12,2/13"_s;
    struct Caso {
        const char *nome;
        std::function<void()> acao;   // on the black M
        const char *coluna;           // read on every item afterwards
        QString valores;
        QStringList mensagens;
    };
    const std::vector<Caso> casos{
        {"a division pasted over a saved item's", [this] { Cola("CODCOR", u"2"_s); }, nullptr, itens, {divisao}},
        {"a subdivision pasted over a saved item's", [this] { Cola("CODTAM", u"13"_s); }, nullptr, itens, {divisao}},
        {"a conversion pasted", [this] { Cola("VALCON", u"2"_s); }, "VALCON", u"1,2,1,1,1,1"_s, {conversao}},
        {"a multiple with decimals pasted", [this] { Cola("QTDMUL", u"2.5"_s); }, "QTDMUL", u"1,0,1,1,1,1"_s, {decimais}},
        {"the subdivision spread to the following items", [this] { Replica("btReplicarAbaixo", "CODTAM"); }, nullptr,
         itens, {}},
        {"the subdivision spread to every item of a saved product", [this] { Replica("btReplicarTudo", "CODTAM"); },
         nullptr, itens, {divisao}},
        {"a conversion spread to every item",
         [this] {
             Digita("VALCON", u"2"_s);
             Replica("btReplicarTudo", "VALCON");
         },
         "VALCON", u"2,2,2,2,2,2"_s, {conversao, conversao}},
        {"a conversion spread to the following items",
         [this] {
             Digita("VALCON", u"3"_s);
             Replica("btReplicarAbaixo", "VALCON");
         },
         "VALCON", u"1,3,3,3,3,3"_s, {conversao, conversao}},
        {"a freight percentage spread to every item",
         [this] {
             Digita("PERFRE", u"10"_s);
             Replica("btReplicarTudo", "PERFRE");
         },
         "VLRFRE", u"1.85,1.85,1.85,1.85,1.85,1.85"_s, {}},
    };
    Carrega(u"1"_s);
    MostraItens();
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        ComoCarregados();
        ASSERT_TRUE(VaiItem(1, 12));
        respostas.Clear();
        c.acao();
        if (G().Editing())
            G().Post();
        EXPECT_EQ(Itens(), itens);
        if (c.coluna)
            EXPECT_EQ(Coluna(c.coluna), c.valores);
        EXPECT_EQ(respostas.Texts(), c.mensagens);
        if (!c.coluna)
            EXPECT_FALSE(G().UpdatesPending());
    }
}

// Without permission 380 the tolerance columns are read-only as the price columns are without
// 70: their cells cannot be typed into and are grey, a paste is refused with the row's pending
// changes undone, and neither replication spreads a tolerance already stored. With it they
// change as any column.
TEST_F(GradeItens, TheTolerancesChangeOnlyWithPermission380)
{
    suite->Exec(u"UPDATE tt_gra SET pertolrep = 7 WHERE filmat = '001' AND codmat = '    1' AND codcor = 1 AND codtam = 11"_s);
    const auto volta = qScopeGuard([] { suite->Exec(u"UPDATE tt_gra SET pertolrep = NULL WHERE codmat = '    1'"_s); });
    const QString sem380 = u"Usuário sem permissão 380"_s;
    PermissoesSessao.setBit(380 - 1, false);
    Carrega(u"1"_s);
    MostraItens();
    ASSERT_TRUE(VaiItem(1, 11));
    for (const char *campo : {"PERTOLREP", "VLRTOLREP"}) {
        const int coluna = Grade()->ColumnIndex(QString::fromLatin1(campo));
        EXPECT_FALSE(Grade()->CellEditable(Grade()->CurrentLine(), coluna)) << campo;
        EXPECT_EQ(Grade()->CellColors(Grade()->CurrentLine(), coluna, false).background, CorDesabilitado()) << campo;
    }
    EXPECT_TRUE(Grade()->CellEditable(Grade()->CurrentLine(), Grade()->ColumnIndex(u"PESBRU"_s)));
    Grade()->scrollTo(Celula("VLRTOLREP"));
    SalvaTela(tela, u"produto_grade_sem380"_s);

    struct Caso {
        const char *nome;
        std::function<void()> acao;
    };
    const Caso casos[] = {
        {"pasted after another cell was typed",
         [this] {
             Digita("PESBRU", u"9"_s);
             Cola("PERTOLREP", u"9"_s);
         }},
        {"pasted into the value", [this] { Cola("VLRTOLREP", u"9"_s); }},
        {"spread to every item", [this] { Replica("btReplicarTudo", "PERTOLREP"); }},
        {"spread to the following items", [this] { Replica("btReplicarAbaixo", "PERTOLREP"); }},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        respostas.Clear();
        ASSERT_TRUE(VaiItem(1, 11));
        c.acao();
        EXPECT_EQ(respostas.Texts(), QStringList{sem380});
        EXPECT_EQ(Coluna("PERTOLREP"), u"7,-,-,-,-,-"_s);
        EXPECT_EQ(Coluna("VLRTOLREP"), u"-,-,-,-,-,-"_s);
        EXPECT_EQ(Coluna("PESBRU"), u"0.2,0.2,0.2,0.2,0.2,0.2"_s);
        EXPECT_FALSE(G().UpdatesPending());
    }

    // with the permission: typed, pasted and spread
    PermissoesSessao.setBit(380 - 1);
    respostas.Clear();
    ASSERT_TRUE(VaiItem(1, 11));
    EXPECT_TRUE(Grade()->CellEditable(Grade()->CurrentLine(), Grade()->ColumnIndex(u"PERTOLREP"_s)));
    Replica("btReplicarTudo", "PERTOLREP");
    EXPECT_EQ(Coluna("PERTOLREP"), u"7,7,7,7,7,7"_s);
    Cola("VLRTOLREP", u"9"_s);
    G().Post();
    EXPECT_EQ(Coluna("VLRTOLREP"), u"9,-,-,-,-,-"_s);
    EXPECT_TRUE(respostas.Texts().isEmpty()) << respostas.Texts().join(u" | "_s).toStdString();
}

// The subdivision spread over a new product's items runs the division check on each and stops
// at the first refusal.
TEST_F(GradeItens, ReplicatingTheSubdivisionStopsAtADuplicate)
{
    Abre();
    Novo();
    MostraItens();
    EscolheGrade(u"1"_s);
    for (const auto &[cor, tam] : {std::pair{1, 11}, {2, 12}, {1, 13}}) {
        Clica("btInsereGrade");
        Escolhe("CODCOR", QString::number(cor));
        Escolhe("CODTAM", QString::number(tam));
        Digita("REFPRO", u"NV-%1-%2"_s.arg(cor).arg(tam));
        G().Post();
    }
    ASSERT_EQ(Itens(), u"1/11,2/12,1/13"_s);
    respostas.Clear();
    G().SetRecNo(1);
    Grade()->setCurrentIndex(Celula("CODTAM"));
    Clica("btReplicarTudo");
    // the second item takes P; the third would be black P again: refused and emptied
    EXPECT_EQ(respostas.Texts(), QStringList{u"\n\rEsta grade já foi informada para este produto."_s});
    EXPECT_EQ(Itens(), u"1/11,2/11,/"_s);
}

// The unit of sale's warning comes once per product loaded and never for a new product; an item
// without a reference is not written by the unit editors.
TEST_F(GradeItens, TheSalesUnitWarningOncePerProduct)
{
    const QString aviso = u"Alteração na Unidade de Venda pode comprometer a situação de estoque, não refletindo nos "
                          u"pedidos em aberto."_s;
    Carrega(u"1"_s);
    MostraItens();
    Escolhe("UNIDAD", u"CX"_s);
    G().Next();
    Escolhe("UNIDAD", u"CX"_s);
    EXPECT_EQ(respostas.Texts(), QStringList{aviso});
    EXPECT_EQ(C("UNIDAD").AsString(), u"CX"_s);

    respostas.Queue(mb::IDYES);
    Clica("btDesfaz");
    respostas.Clear();
    Carrega(u"2"_s);
    MostraItens();
    Escolhe("UNIDAD", u"CX"_s);
    EXPECT_EQ(respostas.Texts(), QStringList{aviso});

    // an item without reference: the unit combos write nothing of theirs
    respostas.Queue(mb::IDYES);
    Clica("btDesfaz");
    respostas.Clear();
    Novo();
    MostraItens();
    EscolheGrade(u"1"_s);
    Clica("btInsereGrade");
    Escolhe("CODCOR", u"1"_s);
    Escolhe("CODTAM", u"11"_s);
    Escolhe("UNIDAD", u"UN"_s);
    EXPECT_TRUE(respostas.Texts().isEmpty()) << respostas.Texts().join(u" | "_s).toStdString();
    EXPECT_EQ(C("UNIDAD").AsString(), u"UN"_s);
    // with its reference: a new product never warns
    Digita("REFPRO", u"7890000000024"_s);
    Escolhe("UNIDAD", u"CX"_s);
    EXPECT_TRUE(respostas.Texts().isEmpty()) << respostas.Texts().join(u" | "_s).toStdString();
    EXPECT_EQ(C("UNIDAD").AsString(), u"CX"_s);
}

// An inactive item's row is grey and read-only; an active one's key cells are marked.
TEST_F(GradeItens, AnInactiveItemIsGreyAndReadOnly)
{
    Carrega(u"1"_s);
    MostraItens();
    ASSERT_TRUE(VaiItem(2, 11));
    G().Edit();
    C("GRAATI").SetValue(u"F"_s);
    G().Post();
    G().First();
    EXPECT_FALSE(Grade()->ReadOnly());
    const int peso = Grade()->ColumnIndex(u"PESLIQ"_s), referencia = Grade()->ColumnIndex(u"REFPRO"_s);
    EXPECT_EQ(Grade()->CellColors(0, referencia, false).background, CorObrigatorio());
    ASSERT_TRUE(VaiItem(2, 11));
    EXPECT_TRUE(Grade()->ReadOnly());
    EXPECT_EQ(Grade()->CellColors(G().RecNo() - 1, peso, false).background, CorDesabilitado());
    EXPECT_EQ(Grade()->CellColors(G().RecNo() - 1, referencia, false).background, CorDesabilitado());
    ASSERT_TRUE(VaiItem(2, 12));
    EXPECT_FALSE(Grade()->ReadOnly());
}

// Ctrl+V in the grid writes the clipboard's text into the current column's field; an empty
// clipboard writes nothing.
TEST_F(GradeItens, PastingIntoTheGrid)
{
    Carrega(u"1"_s);
    MostraItens();
    ASSERT_TRUE(VaiItem(2, 12));
    Grade()->setCurrentIndex(Celula("PESLIQ"));
    QApplication::clipboard()->clear();
    QTest::keyClick(Grade(), Qt::Key_V, Qt::ControlModifier);
    EXPECT_FALSE(G().Editing());
    EXPECT_DOUBLE_EQ(C("PESLIQ").AsFloat(), 0.18);
    QApplication::clipboard()->setText(u"0.75"_s);
    QTest::keyClick(Grade(), Qt::Key_V, Qt::ControlModifier);
    EXPECT_DOUBLE_EQ(C("PESLIQ").AsFloat(), 0.75);
    EXPECT_EQ(C("CODTAM").AsInteger(), 12);
}

// A new item's values as the user gives them: picking its colour and size first gives the
// product's key, zeros and the flags (the psychological price on whatever was ticked before);
// typing its reference first copies the item above it, keeping what was typed on the new row.
TEST_F(GradeItens, TheValuesOfANewItem)
{
    // the numbers a new item takes: zeros without a reference, the item above's with one
    const QStringList zerados{u"PESLIQ"_s, u"MARKUP"_s, u"PESBRU"_s, u"BALTAR"_s, u"MINQTD"_s, u"QTDMUL"_s,
                              u"DESIDE"_s, u"DESMAX"_s, u"PERLUC"_s, u"PERCOM"_s, u"TEMREP"_s, u"PRECOM"_s,
                              u"CUSREP"_s, u"TIPVAL"_s, u"VALIDA"_s, u"UNIDAD"_s, u"UNIFOR"_s, u"PTOQTD"_s,
                              u"UNIEMB"_s, u"UNIAPL"_s, u"CONAPL"_s, u"QTDEMB"_s, u"DACCUS"_s, u"AFICUS"_s,
                              u"ICMCUS"_s, u"IPICUS"_s, u"OUTCUS"_s, u"PERFRE"_s, u"ALIFRE"_s, u"VLRFRE"_s,
                              u"VOLUME"_s, u"MVACOM"_s, u"PREFIS"_s};
    const QStringList copiados{u"PESLIQ"_s, u"PESBRU"_s, u"BALTAR"_s, u"MINQTD"_s, u"QTDMUL"_s, u"DESIDE"_s,
                               u"DESMAX"_s, u"PERLUC"_s, u"PERCOM"_s, u"TEMREP"_s, u"PRECOM"_s, u"CUSREP"_s,
                               u"TIPVAL"_s, u"VALIDA"_s, u"UNIDAD"_s, u"UNIFOR"_s, u"VALCON"_s, u"PTOQTD"_s,
                               u"UNIEMB"_s, u"UNIAPL"_s, u"CONAPL"_s, u"QTDEMB"_s, u"MARKUP"_s, u"PREFIS"_s,
                               u"QTDBON"_s, u"PERTOLREP"_s, u"VLRTOLREP"_s, u"PERIND"_s, u"MAXPAR"_s, u"DATCOM"_s};
    struct Caso {
        const char *nome;
        // typed into the new row before its colour and size
        std::function<void()> antes;
        bool copia;
        std::vector<std::pair<const char *, QString>> esperados;
    };
    const auto marca = [this](const char *campo) {
        Grade()->setFocus();
        Grade()->setCurrentIndex(Celula(campo));
        QTest::keyClick(Grade()->viewport(), Qt::Key_Space);
    };
    const std::vector<Caso> casos{
        {"colour and size first", [] {}, false,
         {{"PREPSI", u"T"_s}, {"PROMOC", u"F"_s}, {"VOLUNI", u"F"_s}, {"FORLIN", u"F"_s}, {"USABON", u"F"_s},
          {"ENVECO", u"F"_s}, {"GRAATI", u"T"_s}}},
        {"flags and a weight typed before the colour",
         [this, marca] {
             marca("PREPSI");
             marca("PREPSI");
             ASSERT_EQ(C("PREPSI").AsString(), u"F"_s);
             marca("PROMOC");
             Digita("PESLIQ", u"0,5"_s);
         },
         false, {{"PREPSI", u"T"_s}, {"PROMOC", u"T"_s}, {"PESLIQ", u"0.5"_s}, {"FORLIN", u"F"_s}}},
        // a reference typed first gives the item a reference entry's values: bonus quantity,
        // tolerances and index left empty
        {"the reference first", [this] { Digita("REFPRO", u"7890000000031"_s); }, true,
         {{"REFPRO", u"7890000000031"_s}, {"PREPSI", u"T"_s}, {"GRAATI", u"T"_s}, {"OLD_GRAATI", u"T"_s},
          {"QTDBON", QString()}, {"PERTOLREP", QString()}, {"VLRTOLREP", QString()}, {"PERIND", QString()}}},
        {"the reference and a weight first",
         [this, marca] {
             Digita("REFPRO", u"7890000000048"_s);
             Digita("PESLIQ", u"0,5"_s);
             marca("PREPSI");
             marca("PREPSI");
         },
         true, {{"PESLIQ", u"0.5"_s}, {"PREPSI", u"T"_s}, {"QTDBON", QString()}, {"PERTOLREP", QString()},
                {"VLRTOLREP", QString()}, {"PERIND", QString()}}},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        if (G().Active())
            ComoCarregados();
        Carrega(u"1"_s);
        MostraItens();
        G().Last();
        // values typed on the item above, for the copy to show them
        Digita("MINQTD", u"4"_s);
        Digita("DESMAX", u"7,5"_s);
        G().Last();
        QMap<QString, QVariant> acima;
        for (const QString &f : copiados)
            acima[f] = G().FieldByName(f).Value();
        respostas.Clear();
        Clica("btInsereGrade");
        c.antes();
        Escolhe("CODCOR", u"3"_s);
        Escolhe("CODTAM", u"12"_s);
        Grade()->setCurrentIndex(Celula("PESBRU"));
        if (G().Editing())
            G().Post();
        EXPECT_TRUE(respostas.Texts().isEmpty()) << respostas.Texts().join(u" | "_s).toStdString();
        EXPECT_EQ(C("CODCOR").AsInteger(), 3);
        EXPECT_EQ(C("CODTAM").AsInteger(), 12);
        EXPECT_EQ(C("FILMAT").AsString(), u"001"_s);
        EXPECT_EQ(C("CODMAT").AsString(), u"    1"_s);
        if (c.copia) {
            EXPECT_DOUBLE_EQ(C("MINQTD").AsFloat(), 4.0);
            EXPECT_DOUBLE_EQ(C("DESMAX").AsFloat(), 7.5);
        }
        const auto esperado = [&c](const QString &campo) -> const QString * {
            for (const auto &[nome, valor] : c.esperados)
                if (campo == QString::fromLatin1(nome))
                    return &valor;
            return nullptr;
        };
        for (const QString &f : c.copia ? copiados : zerados) {
            if (esperado(f))
                continue;
            const Field &campo = G().FieldByName(f);
            const QVariant antes = acima.value(f);
            if (c.copia && !antes.isNull())
                EXPECT_EQ(campo.Value(), antes) << f.toStdString();
            else if (c.copia && (f == u"MAXPAR"_s || f == u"DATCOM"_s))
                EXPECT_TRUE(campo.IsNull()) << f.toStdString();
            else
                EXPECT_EQ(campo.AsString().trimmed(), u"0"_s) << f.toStdString();
        }
        for (const auto &[campo, valor] : c.esperados) {
            if (valor.isNull())
                EXPECT_TRUE(C(campo).IsNull()) << campo;
            else if (C(campo).IsNumeric())
                EXPECT_DOUBLE_EQ(C(campo).AsFloat(), valor.toDouble()) << campo;
            else
                EXPECT_EQ(C(campo).AsString(), valor) << campo;
        }
    }
}

} // namespace
} // namespace produto
