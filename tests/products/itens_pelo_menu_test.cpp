// The grade items of the product screen as a clerk works them from "Produtos" > "Cadastro":
// codes moved between items and one F12, values copied between rows, the unit cells typed with
// the keys, a price typed into a cell of fewer decimals, the refusals of the save.
#include "cadastro_pelo_menu.h"

#include <QScrollBar>

namespace produto {
namespace {

class ItensPeloMenu : public PeloMenu {
protected:
    static void SetUpTestSuite() { Loja(u"produto_itens_pelo_menu"_s); }

    // The T-shirt loaded from its code, on its grade items.
    void CarregaCamiseta()
    {
        QApplication::setActiveWindow(janela.get());
        DigitaCodigo(u"1"_s);
        ASSERT_TRUE(tela->Edicao()) << Mensagens().toStdString();
        respostas.Clear();
    }
    // The next column the grid shows after the one given.
    static int ProximaColuna(DBGrid *g, int coluna)
    {
        for (int c = coluna + 1; c < g->model()->columnCount(); ++c)
            if (!g->isColumnHidden(c))
                return c;
        return coluna;
    }
};

// A unit chosen in its cell and left with Enter or Tab: the grid stands on the next column it
// shows, scrolled no further back than it was, so the next double-click edits what is under the
// mouse (never the reference at the far left).
TEST_F(ItensPeloMenu, TheItemsGridKeepsItsColumnAndScrollAfterAUnitIsTyped)
{
    ASSERT_NE(AbrePeloMenu(), nullptr);
    auto *grade = W<DBGrid>("gdGrade");
    const struct {
        const char *campo;
        Qt::Key tecla;
        const char *unidade;
    } casos[] = {
        {"UNIDAD", Qt::Key_Tab, "CX"},    {"UNIDAD", Qt::Key_Return, "PR"}, {"UNIFOR", Qt::Key_Return, "CX"},
        {"UNIFOR", Qt::Key_Tab, "KT"},    {"UNIEMB", Qt::Key_Return, "CX"}, {"UNIEMB", Qt::Key_Tab, "UN"},
    };
    for (const auto &c : casos) {
        const QString campo = QString::fromLatin1(c.campo);
        SCOPED_TRACE(campo.toStdString() + (c.tecla == Qt::Key_Tab ? " Tab" : " Enter"));
        ASSERT_NO_FATAL_FAILURE(CarregaCamiseta());
        ClicaItem(2, 12);
        const int coluna = grade->ColumnIndex(campo);
        const QModelIndex celula = grade->model()->index(grade->CurrentLine(), coluna);
        grade->scrollTo(celula);
        QTest::mouseClick(grade->viewport(), Qt::LeftButton, {}, grade->visualRect(celula).center());
        ASSERT_EQ(grade->currentIndex(), celula);
        const int rolagem = grade->horizontalScrollBar()->value();
        ASSERT_GT(rolagem, 0) << "the unit columns are off to the right";
        QTest::mouseDClick(grade->viewport(), Qt::LeftButton, {}, grade->visualRect(celula).center());
        auto *combo = grade->viewport()->findChild<QComboBox *>();
        ASSERT_NE(combo, nullptr);
        combo->setCurrentIndex(combo->findData(QString::fromLatin1(c.unidade)));
        QTest::keyClick(combo, c.tecla);
        QApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QApplication::processEvents();
        EXPECT_EQ(tela->Dados().Grade->FieldByName(campo).AsString(), QString::fromLatin1(c.unidade));
        EXPECT_EQ(grade->currentIndex().row(), celula.row());
        EXPECT_EQ(grade->currentIndex().column(), ProximaColuna(grade, coluna))
            << grade->currentIndex().column() << " " << Mensagens().toStdString();
        EXPECT_GE(grade->horizontalScrollBar()->value(), rolagem);
    }
}

} // namespace
} // namespace produto
