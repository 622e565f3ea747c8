// The product screen's deactivation, typed and clicked on the demo store's products: the reason
// menu, deactivating and reactivating, the single item switch and the hiding of inactive items.
#include "tela_produto.h"

#include "foundation/ljufnger_formularios.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/widgets/dbgrid.h"
#include "platform/widgets/imagelist.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QImage>
#include <QModelIndex>
#include <QPixmap>
#include <QLabel>
#include <QLineEdit>
#include <QList>
#include <QMenu>
#include <QScopeGuard>
#include <QString>
#include <QStringList>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <QVariant>
#include <QWidget>
#include <functional>

namespace produto {
namespace {

// The T-shirt (6 items) with a signature of 0; the jeans (3 items) with 5 and one item inactive.
constexpr auto kFixture = uR"(
UPDATE tt_pro SET signat = 0 WHERE filmat = '001' AND codmat = '    1';
UPDATE tt_pro SET signat = 5 WHERE filmat = '001' AND codmat = '    2';
UPDATE tt_gra SET graati = 'F' WHERE filmat = '001' AND codmat = '    2' AND codtam = 13;
)";

class Desativacao : public TelaProduto {
protected:
    static void SetUpTestSuite()
    {
        TelaProduto::SetUpTestSuite();
        suite->Exec(QString::fromUtf16(kFixture));
    }
    void SetUp() override
    {
        TelaProduto::SetUp();
        TfrmProduto::ProdutoNovo = false;
    }
    // The product typed and loaded, its grade page shown
    void DigitaNaGrade(const QString &codigo)
    {
        Digita(codigo);
        ASSERT_TRUE(tela->Edicao());
        W<QTabWidget>("pcGeral")->setCurrentWidget(W<QWidget>("tsgrade"));
    }
    Query &Grade() const { return *dm->Grade; }
    Query &Produto() const { return *dm->Produto; }
    // GRAATI and COPIAR of every item, hidden ones included, in the grade's order
    QString Itens() const
    {
        Query &g = Grade();
        const bool filtrada = g.Filtered();
        g.SetFiltered(false);
        QStringList r;
        for (g.First(); !g.Eof(); g.Next())
            r << g.FieldByName(u"GRAATI"_s).AsString() + g.FieldByName(u"COPIAR"_s).AsString();
        g.SetFiltered(filtrada);
        g.First();
        return r.join(u' ');
    }
    int Visiveis() const { return Grade().RecordCount(); }
    QMenu *Menu() const { return tela->findChild<QMenu *>(u"pm_Desativa"_s); }
    // "D&esativa" pressed: the reason menu comes up; a reason is chosen with the arrows and Enter,
    // or the menu is closed with Esc (linha 0)
    void EscolheMotivo(int linha)
    {
        Clica("btDesativa");
        QMenu *menu = Menu();
        ASSERT_TRUE(menu->isVisible());
        for (int i = 0; i < linha; ++i)
            QTest::keyClick(menu, Qt::Key_Down);
        QTest::keyClick(menu, linha ? Qt::Key_Return : Qt::Key_Escape);
        EXPECT_FALSE(menu->isVisible());
    }
    void MarcaCopia(int linha)
    {
        Grade().First();
        Grade().MoveBy(linha);
        Grade().Edit();
        Grade().FieldByName(u"COPIAR"_s).SetValueOverReadOnly(u"T"_s);
        Grade().Post();
        Grade().First();
    }
};

using DesativacaoTest = Desativacao;

TEST_F(DesativacaoTest, AReasonChosenDeactivatesEveryItemAndF6ReactivatesThemAll)
{
    struct Caso {
        QString codigo;
        int motivo;                 // the line chosen in the menu
        int codina;
        QString descricao;
        int desativado, reativado;  // SIGNAT
        QString antes;              // items as loaded
    };
    const Caso casos[] = {
        {u"1"_s, 1, 1, u"FORA DE LINHA"_s, -2, 2, u"TF TF TF TF TF TF"_s},
        {u"2"_s, 2, 2, u"SUBSTITUÍDO POR OUTRO PRODUTO"_s, -5, 5, u"TF TF FF"_s},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.codigo.toStdString());
        if (tela && tela->Edicao())
            Clica("btDesfaz");
        DigitaNaGrade(c.codigo);
        respostas.Clear();
        EXPECT_EQ(Menu()->actions().size(), 2);
        EXPECT_EQ(Itens(), c.antes);
        MarcaCopia(1);
        const QString marcado = Itens();
        const QVariant signat = Produto().FieldByName(u"SIGNAT"_s).Value();

        // the menu closed without a choice changes nothing
        EscolheMotivo(0);
        EXPECT_EQ(Itens(), marcado);
        EXPECT_EQ(Produto().FieldByName(u"SIGNAT"_s).Value(), signat);
        EXPECT_EQ(W<QToolButton>("btDesativa")->text(), u"D&esativa"_s);

        EscolheMotivo(c.motivo);
        EXPECT_EQ(Produto().FieldByName(u"CODINA"_s).AsInteger(), c.codina);
        EXPECT_EQ(Produto().FieldByName(u"SIGNAT"_s).AsInteger(), c.desativado);
        EXPECT_EQ(Itens(), QStringList(Grade().RecordCount(), u"FF"_s).join(u' '));
        EXPECT_EQ(W<QLabel>("lb_Desativa")->text(), u"("_s + c.descricao + u")"_s);
        EXPECT_TRUE(W<QLabel>("sbDesativadoPro")->isVisible());
        EXPECT_EQ(W<QToolButton>("btDesativa")->text(), u"  &Ativa  "_s);
        EXPECT_EQ(W<QToolButton>("btDesativa")->menu(), nullptr);
        if (c.codigo == u"2"_s)
            SalvaTela(tela, u"produto_desativacao"_s);

        // F6 reactivates: reason 0, the signature back, every item active, the copy marks kept
        QTest::keyClick(tela, Qt::Key_F6);
        EXPECT_FALSE(Menu()->isVisible());
        EXPECT_EQ(Produto().FieldByName(u"CODINA"_s).AsInteger(), 0);
        EXPECT_EQ(Produto().FieldByName(u"SIGNAT"_s).AsInteger(), c.reativado);
        EXPECT_EQ(Itens(), QStringList(Grade().RecordCount(), u"TF"_s).join(u' '));
        EXPECT_EQ(W<QLabel>("lb_Desativa")->text(), QString());
        EXPECT_FALSE(W<QLabel>("sbDesativadoPro")->isVisible());
        EXPECT_EQ(W<QToolButton>("btDesativa")->text(), u"D&esativa"_s);
        EXPECT_EQ(W<QToolButton>("btDesativa")->menu(), Menu());
        EXPECT_TRUE(respostas.Texts().isEmpty()) << respostas.Texts().join(u"|"_s).toStdString();
    }
}

TEST_F(DesativacaoTest, WithoutReasonsInUseTheMenuIsEmptyAndNothingChanges)
{
    suite->Exec(u"UPDATE td_ina SET inaati = 'F' WHERE inaati = 'T'"_s);
    const auto volta = qScopeGuard([] { suite->Exec(u"UPDATE td_ina SET inaati = 'T' WHERE codtab IN (1, 2)"_s); });
    DigitaNaGrade(u"1"_s);
    EXPECT_TRUE(Menu()->actions().isEmpty());
    Clica("btDesativa");
    QApplication::sendPostedEvents();
    if (Menu()->isVisible())
        QTest::keyClick(Menu(), Qt::Key_Escape);
    EXPECT_EQ(Itens(), u"TF TF TF TF TF TF"_s);
    EXPECT_EQ(Produto().FieldByName(u"SIGNAT"_s).AsInteger(), 0);
    EXPECT_EQ(W<QToolButton>("btDesativa")->text(), u"D&esativa"_s);
}

TEST_F(DesativacaoTest, TheItemSwitchKeepsOneActiveItemAndLeavesADeactivatedProductAlone)
{
    const QString ultimo = u"Não é possível desativar todos os itens de grade, para isso desative o produto."_s;
    const QString desativado =
        u"O produto está desativado. Ative o produto antes de ativar ou desativar seus itens de grade."_s;
    struct Caso {
        QString codigo;
        int linha;
        bool desativaProduto;
        QString depois, mensagem;
    };
    const Caso casos[] = {
        // (each case marks its item for copying first)
        // the second item off and its copy mark cleared
        {u"1"_s, 1, false, u"TF FF TF TF TF TF"_s, QString()},
        // an inactive item back on, its mark kept
        {u"2"_s, 2, false, u"TF TF TT"_s, QString()},
        // the cap's only item stays on
        {u"3"_s, 0, false, u"TT"_s, ultimo},
        // a deactivated product's items stay as they are
        {u"1"_s, 1, true, u"FF FT FF FF FF FF"_s, desativado},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(QString(c.codigo + u"/"_s + QString::number(c.linha)).toStdString());
        if (tela && tela->Edicao())
            Clica("btDesfaz");
        DigitaNaGrade(c.codigo);
        if (c.desativaProduto)
            EscolheMotivo(1);
        MarcaCopia(c.linha);
        Grade().First();
        Grade().MoveBy(c.linha);
        respostas.Clear();
        Clica("tb_CancelaItemGrade");
        if (c.mensagem.isEmpty()) {
            EXPECT_TRUE(respostas.Texts().isEmpty()) << respostas.Texts().join(u"|"_s).toStdString();
        } else {
            EXPECT_EQ(respostas.Texts(), QStringList{c.mensagem});
            EXPECT_EQ(respostas.Shown().first().caption, u"Aviso"_s);
        }
        EXPECT_EQ(Itens(), c.depois);
    }
}

TEST_F(DesativacaoTest, InactiveItemsHideAndTheChoiceReturnsWithTheScreen)
{
    DigitaNaGrade(u"1"_s);
    auto *ocultar = W<QToolButton>("bt_ocultar");
    EXPECT_EQ(ocultar->toolTip(), u"Ocultar Itens Inativos"_s);
    Clica("bt_ocultar");
    EXPECT_EQ(ocultar->toolTip(), u"Exibir Itens Inativos"_s);
    EXPECT_EQ(Visiveis(), 6);
    Grade().First();
    Grade().MoveBy(2);
    Clica("tb_CancelaItemGrade");
    EXPECT_EQ(Visiveis(), 5);
    EXPECT_EQ(Itens(), u"TF TF FF TF TF TF"_s);
    // a deactivated product shows no item; reactivated, all six
    EscolheMotivo(1);
    EXPECT_EQ(Visiveis(), 0);
    QTest::keyClick(tela, Qt::Key_F6);
    EXPECT_EQ(Visiveis(), 6);
    SalvaTela(tela, u"produto_desativacao_ocultos"_s);

    // closed and opened again: the jeans' inactive item stays hidden until shown
    Clica("btDesfaz");
    respostas.Queue(7);
    ASSERT_TRUE(tela->close());
    delete tela.data();
    DigitaNaGrade(u"2"_s);
    EXPECT_EQ(W<QToolButton>("bt_ocultar")->toolTip(), u"Exibir Itens Inativos"_s);
    EXPECT_EQ(Visiveis(), 2);
    Clica("bt_ocultar");
    EXPECT_EQ(Visiveis(), 3);
    EXPECT_EQ(W<QToolButton>("bt_ocultar")->toolTip(), u"Ocultar Itens Inativos"_s);
}

// The active flag of each item is drawn in gdGrade as picture 50 (active) or 9 (inactive), with
// no text and no check box; any other value draws nothing.
TEST_F(DesativacaoTest, TheGradeGridDrawsTheActiveFlagAsItsPicture)
{
    DigitaNaGrade(u"2"_s);
    auto *grade = W<DBGrid>("gdGrade");
    const int coluna = grade->ColumnIndex(u"GRAATI"_s);
    ASSERT_GE(coluna, 0);
    // the third item is inactive in the fixture; the second is given a value of neither kind
    Grade().First();
    Grade().MoveBy(1);
    Grade().Edit();
    Grade().FieldByName(u"GRAATI"_s).SetValueOverReadOnly(QVariant());
    Grade().Post();
    const QImage ativo = SharedImages::Picture(50, 16).toImage(), inativo = SharedImages::Picture(9, 16).toImage();
    ASSERT_NE(ativo, inativo);
    const struct {
        int linha;
        QImage figura;   // null: none
    } casos[] = {{0, ativo}, {1, QImage()}, {2, inativo}};
    for (const auto &c : casos) {
        SCOPED_TRACE(c.linha);
        const QModelIndex i = grade->model()->index(c.linha, coluna);
        EXPECT_EQ(grade->model()->data(i, Qt::DecorationRole).value<QPixmap>().toImage(), c.figura);
        EXPECT_FALSE(grade->model()->data(i, Qt::CheckStateRole).isValid());
        EXPECT_TRUE(grade->model()->data(i, Qt::DisplayRole).toString().isEmpty());
    }
}

// While the current item is inactive the grade tab's lists of that item take no edit and show
// grey; the nutrition list's reference is grey for every item. Moving to an active item, or
// switching the item back on, opens them again.
TEST_F(DesativacaoTest, TheItemsListsAreReadOnlyAndGreyWhileTheCurrentItemIsInactive)
{
    DigitaNaGrade(u"2"_s);
    const QStringList listas{u"gdestoque"_s, u"gdRefVenda"_s, u"gdKit"_s, u"gdDescon"_s, u"gdSimilares"_s};
    const auto estado = [&] {
        QStringList r;
        for (const QString &nome : listas)
            r << nome + (tela->findChild<DBGrid *>(nome)->ReadOnly() ? u":RO"_s : u":RW"_s);
        return r.join(u' ');
    };
    const QString abertas = u"gdestoque:RW gdRefVenda:RW gdKit:RW gdDescon:RW gdSimilares:RW"_s;
    const QString fechadas = u"gdestoque:RO gdRefVenda:RO gdKit:RO gdDescon:RO gdSimilares:RO"_s;
    // the first cell's background of a list with rows
    const auto fundo = [this](const char *nome, const char *campo) {
        auto *g = W<DBGrid>(nome);
        return g->CellColors(0, g->ColumnIndex(QString::fromLatin1(campo)), false).background;
    };
    ASSERT_GT(dm->qr_Estoque->RecordCount(), 0);
    Grade().First();
    EXPECT_EQ(estado(), abertas);
    EXPECT_NE(fundo("gdestoque", "LOCAL1"), CorDesabilitado());
    Grade().MoveBy(2);
    ASSERT_EQ(Grade().FieldByName(u"GRAATI"_s).AsString(), u"F"_s);
    EXPECT_EQ(estado(), fechadas);
    EXPECT_EQ(fundo("gdestoque", "LOCAL1"), CorDesabilitado());
    SalvaTela(tela, u"produto_item_inativo"_s);
    // switched on with the item switch: open again
    Clica("tb_CancelaItemGrade");
    EXPECT_EQ(Grade().FieldByName(u"GRAATI"_s).AsString(), u"T"_s);
    EXPECT_EQ(estado(), abertas);
    // switched off again, and the product deactivated: every item closes them
    Clica("tb_CancelaItemGrade");
    EXPECT_EQ(estado(), fechadas);
    Grade().First();
    EXPECT_EQ(estado(), abertas);
    EscolheMotivo(1);
    EXPECT_EQ(estado(), fechadas);
    QTest::keyClick(tela, Qt::Key_F6);
    EXPECT_EQ(estado(), abertas);
    // the nutrition list's reference column is grey whatever the item
    if (dm->qr_Nut->RecordCount() > 0)
        EXPECT_EQ(fundo("gd_Nut", "REFPRO"), CorDesabilitado());
}

// Writes escreve into every cached row of the jeans' M item in the list, hidden rows included.
void NoItem(Query &q, const std::function<void(Query &)> &escreve)
{
    const bool filtrada = q.Filtered();
    q.SetFiltered(false);
    q.First();
    while (!q.Eof()) {
        if (q.FieldByName(u"CODTAM"_s).AsInteger() == 12 && q.FieldByName(u"CODCOR"_s).AsInteger() == 3) {
            const int antes = q.RecordCount();
            escreve(q);
            if (q.RecordCount() < antes)
                continue;
            if (q.Editing())
                q.Post();
        }
        q.Next();
    }
    q.SetFiltered(filtrada);
}

QString Moedas(Query &q)
{
    QStringList r;
    NoItem(q, [&r](Query &p) { r << p.FieldByName(u"CODMOE"_s).AsString(); });
    return r.join(u","_s);
}

TEST_F(DesativacaoTest, RemovingAnItemIsRefusedInOrderThenAskedThenDone)
{
    DigitaNaGrade(u"2"_s);
    const auto sobre = [this] {
        Grade().First();
        Grade().MoveBy(1);
        ASSERT_EQ(Grade().FieldByName(u"REFPRO"_s).AsString(), u"CAL200-AZ-M"_s);
    };
    const auto vazio = [](const char *campo) {
        return [campo](Query &q) {
            q.Edit();
            q.FieldByName(QString::fromLatin1(campo)).SetValueOverReadOnly(QVariant());
        };
    };
    const QString moedas = Moedas(*dm->Preco);
    ASSERT_NE(moedas, u","_s);
    // each step takes away what refused the one before
    const QList<std::pair<std::function<void()>, QString>> passos{
        {[] {}, u"Há 1 itens de referências de compra.\n\rNão é possível excluir item de grade com itens de referência de compra. "_s},
        // supplier rows without a reference do not hold the item
        {[&] { NoItem(*dm->RefCompra, vazio("REFFOR")); },
         u"Há 1 itens de referências de venda.\n\rNão é possível excluir item de grade com itens de referência de venda. "_s},
        {[&] { NoItem(*dm->RefVenda, [](Query &q) { q.Delete(); }); },
         u"Há 2 itens de tabelas de preço.\n\rNão é possível excluir item de grade com itens de tabelas de preço de compra. "_s},
        {[&] { NoItem(*dm->Preco, vazio("PRECOV")); },
         u"Há 2 informações sobre Saldo de Estoque.\n\rNão é possível excluir item de grade com informações sobre Saldo de Estoque. "_s},
        {[&] {
             for (const char *c : {"PTOPED", "QTDMIN"})
                 NoItem(*dm->qr_Estoque, vazio(c));
             for (const char *c : {"QTDEST", "RESERV"})
                 NoItem(*dm->qr_Estoque, [c](Query &q) {
                     q.Edit();
                     q.FieldByName(QString::fromLatin1(c)).SetValueOverReadOnly(0);
                 });
         },
         u"O item de grade selecionado está contido em \n\rum ou mais itens de venda e não pode ser removido."_s},
        // the database's uses, from here on with the item's rows of another station gone
        {[] { suite->Exec(u"DELETE FROM tt_ive WHERE filmat = '001' AND codmat = '    2' AND codtam = 12"_s); },
         u"O item de grade selecionado está contido na tabela de \n\rReferências de Venda e não pode ser removido."_s},
        {[] { suite->Exec(u"DELETE FROM tt_ean WHERE filmat = '001' AND codmat = '    2' AND codtam = 12"_s); },
         u"O item de grade selecionado está contido em um ou mais itens de orçamento\n\re não pode ser removido."_s},
    };
    for (const auto &[prepara, texto] : passos) {
        prepara();
        sobre();
        respostas.Clear();
        Clica("btApagaGrade");
        EXPECT_EQ(respostas.Texts(), QStringList{texto});
        EXPECT_EQ(Grade().RecordCount(), 3);
        EXPECT_EQ(Moedas(*dm->Preco), moedas);
    }
    // the T-shirt's suggestion rule naming the item: the question; No leaves every list as it was
    suite->Exec(u"DELETE FROM tt_ior WHERE filmat = '001' AND codmat = '    2' AND codtam = 12"_s);
    suite->Exec(u"INSERT INTO tt_cxg (codfil, filmat, codmat, codcor, codtam, filcxg, codcxg, corcxg, tamcxg) "
                "VALUES ('001', '001', '    1', 1, 11, '001', '    2', 3, 12)"_s);
    Query &sugestoes = *dm->qrDin_SugVen;
    const int linhasSugestao = sugestoes.RecordCount();
    const bool pendentesSugestao = sugestoes.UpdatesPending();
    const QString pergunta = u"1 Itens de Sugestão de Venda serão perdidos. \n\r Você deseja excluir mesmo assim?"_s;
    sobre();
    respostas.Clear();
    respostas.Queue(7);
    Clica("btApagaGrade");
    EXPECT_EQ(respostas.Texts(), QStringList{pergunta});
    EXPECT_EQ(respostas.Shown().first().caption, u"Atenção"_s);
    EXPECT_EQ(Grade().RecordCount(), 3);
    EXPECT_EQ(Moedas(*dm->Preco), moedas);
    EXPECT_EQ(sugestoes.RecordCount(), linhasSugestao);
    EXPECT_EQ(sugestoes.UpdatesPending(), pendentesSugestao);
    EXPECT_TRUE(tela->ReferenciasGrade().contains(u"CAL200-AZ-M"_s));

    // Yes: the item goes, its price rows lose their currency, the other items keep theirs
    sobre();
    respostas.Clear();
    respostas.Queue(6);
    Clica("btApagaGrade");
    EXPECT_EQ(respostas.Texts(), QStringList{pergunta});
    EXPECT_EQ(Grade().RecordCount(), 2);
    EXPECT_FALSE(tela->ReferenciasGrade().contains(u"CAL200-AZ-M"_s));
    EXPECT_EQ(Moedas(*dm->Preco), QString(u","_s));
    EXPECT_EQ(Itens(), u"TF FF"_s);
    EXPECT_EQ(sugestoes.RecordCount(), linhasSugestao);
}

TEST_F(DesativacaoTest, ASaleUseGivesItsTextAndASalesOrderUseReplacesIt)
{
    // the T-shirt's black S is in a sales order; a sale authorised for it and for a size no order names
    suite->Exec(u"INSERT INTO tt_aut (codfil, sequen, filmat, codmat, codcor, codtam) VALUES "
                "('001', 'T97000001', '001', '    1', 1, 11), ('001', 'T97000002', '001', '    1', 2, 99)"_s);
    const auto limpa = qScopeGuard([] { suite->Exec(u"DELETE FROM tt_aut WHERE sequen LIKE 'T97%'"_s); });
    Abre();
    const QString vendido = u"O item de grade selecionado já foi vendido ou autorizado para venda\n\re não pode ser removido."_s;
    const QString orcado =
        u"O item de grade selecionado está contido em um ou mais itens de orçamento\n\re não pode ser removido."_s;
    const struct {
        QString cor, tam, mensagem;
    } casos[] = {{u"1"_s, u"11"_s, orcado}, {u"2"_s, u"99"_s, vendido}, {u"2"_s, u"98"_s, QString()}};
    for (const auto &c : casos) {
        QString mensagem = u"x"_s;
        EXPECT_EQ(tela->VerificaVendaItemGrade(u"001"_s, u"1"_s, c.cor, c.tam, mensagem), !c.mensagem.isEmpty());
        EXPECT_EQ(mensagem, c.mensagem) << c.cor.toStdString() << "/" << c.tam.toStdString();
    }
}

} // namespace
} // namespace produto
