// A tab page taller than its window scrolls up and down: the window opens at the size it asks
// for, not at the page's height; the page keeps the width its controls need, also controls
// added later; Tab never stops on the scrolling area, and a control below the fold that takes
// the focus is brought into sight.
#include "platform/widgets/verticalscroll.h"

#include <QApplication>
#include <QFormLayout>
#include <QLineEdit>
#include <QList>
#include <QPoint>
#include <QRect>
#include <QScrollArea>
#include <QScrollBar>
#include <QString>
#include <QTabWidget>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// A window with a tab widget whose first page holds a form of 40 edits, laid on the widget
// ScrollingContents gives.
struct JanelaAlta {
    QWidget janela;
    QTabWidget *abas = nullptr;
    QWidget *pagina = nullptr;
    QFormLayout *form = nullptr;
    QList<QLineEdit *> edits;

    JanelaAlta()
    {
        auto *raiz = new QVBoxLayout(&janela);
        abas = new QTabWidget(&janela);
        raiz->addWidget(abas);
        pagina = new QWidget;
        form = new QFormLayout(ScrollingContents(pagina));
        for (int i = 0; i < 40; ++i) {
            auto *e = new QLineEdit(pagina);
            e->setObjectName(u"ed%1"_s.arg(i));
            form->addRow(u"Campo %1:"_s.arg(i), e);
            edits << e;
        }
        abas->addTab(pagina, u"Dados"_s);
        abas->addTab(new QWidget, u"Outros"_s);
    }
    QScrollArea *Area() const { return pagina->findChild<QScrollArea *>(); }
};

}  // namespace

TEST(ScrollVertically, TheWindowOpensAtItsOwnSizeAndThePageScrolls)
{
    JanelaAlta t;
    // the page alone would need far more than the window
    ASSERT_GT(t.Area()->widget()->minimumSizeHint().height(), 800);
    EXPECT_LT(t.janela.minimumSizeHint().height(), 300);
    t.janela.resize(500, 400);
    t.janela.show();
    QApplication::processEvents();
    EXPECT_EQ(t.janela.size(), QSize(500, 400));
    EXPECT_GT(t.Area()->verticalScrollBar()->maximum(), 0);
    EXPECT_FALSE(t.Area()->horizontalScrollBar()->isVisible());
}

// A panel laid out, and measured, before it is moved into the scrolling area (as a screen built
// from its form file is): the window, not shown yet, measures it again.
TEST(ScrollVertically, APanelMeasuredBeforeItScrollsNoLongerSizesTheWindow)
{
    QWidget janela;
    auto *raiz = new QVBoxLayout(&janela);
    auto *abas = new QTabWidget(&janela);
    raiz->addWidget(abas);
    auto *pagina = new QWidget;
    auto *lado = new QVBoxLayout(pagina);
    auto *painel = new QWidget(pagina);
    lado->addWidget(painel);
    auto *form = new QFormLayout(painel);
    for (int i = 0; i < 40; ++i)
        form->addRow(u"Campo %1:"_s.arg(i), new QLineEdit(painel));
    abas->addTab(pagina, u"Dados"_s);
    ASSERT_GT(janela.minimumSizeHint().height(), 800);   // measured as it stands
    ScrollVertically(painel);
    EXPECT_LT(janela.minimumSizeHint().height(), 300);
    janela.resize(500, 400);
    janela.show();
    QApplication::processEvents();
    EXPECT_EQ(janela.size(), QSize(500, 400));
}

TEST(ScrollVertically, ThePageKeepsTheWidthItsControlsNeedAlsoControlsAddedLater)
{
    JanelaAlta t;
    t.janela.resize(300, 400);
    t.janela.show();
    QApplication::processEvents();
    // a wide control added to the page once shown
    auto *largo = new QLineEdit(t.pagina);
    largo->setMinimumWidth(700);
    t.form->addRow(u"Largo:"_s, largo);
    // the layouts take it in panel by panel, as the events come
    EXPECT_TRUE(QTest::qWaitFor([&] { return t.janela.width() >= 700; }, 5000)) << t.janela.width();
    QApplication::processEvents();
    QWidget *conteudo = t.Area()->widget();
    EXPECT_LE(conteudo->width(), t.Area()->viewport()->width()) << "the page is cut off at the right";
    EXPECT_GE(conteudo->width(), conteudo->minimumSizeHint().width());
}

TEST(ScrollVertically, TabSkipsTheAreaAndTheFocusedControlComesIntoSight)
{
    JanelaAlta t;
    t.janela.resize(500, 300);
    t.janela.show();
    QApplication::setActiveWindow(&t.janela);
    QApplication::processEvents();
    EXPECT_EQ(t.Area()->focusPolicy(), Qt::NoFocus);
    t.edits.first()->setFocus();
    for (int i = 1; i < 40; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        ASSERT_EQ(QApplication::focusWidget(), t.edits.at(i)) << i;
    }
    // the last edit, far below the fold, is in sight
    QWidget *viewport = t.Area()->viewport();
    const QRect onde(t.edits.last()->mapTo(viewport, QPoint(0, 0)), t.edits.last()->size());
    EXPECT_TRUE(viewport->rect().contains(onde));
    // set by the program, not by Tab: in sight as well
    t.edits.first()->setFocus();
    QApplication::processEvents();
    const QRect primeiro(t.edits.first()->mapTo(viewport, QPoint(0, 0)), t.edits.first()->size());
    EXPECT_TRUE(viewport->rect().contains(primeiro));
    EXPECT_EQ(t.Area()->verticalScrollBar()->value(), 0);
}
