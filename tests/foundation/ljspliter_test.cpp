/*
 * Drives the splitter and its arrow button on real Qt widgets, both with geometry set by hand and
 * inside a layout. Collapsing probes for the widget touching the aligned side, hides it and
 * remembers it; restoring shows it again and forgets it, and the button's text follows the state.
 * Dragging resizes that same neighbour through synthetic mouse events. Geometry decides what
 * counts as a neighbour, so the tests place widgets edge to edge before they collapse or drag.
 */
#include "foundation/ljspliter.h"

#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPointF>
#include <QRect>
#include <QSize>
#include <QString>
#include <QTableWidget>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

// A form 400 x 200 with a filter panel, the splitter and a grid placed by hand.
struct SplitterForm {
    QWidget form;
    QWidget *filtro;
    TljSplitter *splitter;
    QWidget *grade;
    // The three children share edges: the panel ends where the splitter starts (0 + 100 = 100) and
    // the grid starts where it ends (100 + 8 = 108). A gap of even a few pixels would leave the
    // splitter without a neighbour. All three belong to the form, which deletes them.
    SplitterForm()
    {
        form.resize(400, 200);
        filtro = new QWidget(&form);
        filtro->setObjectName(QStringLiteral("pnFiltro"));
        filtro->setGeometry(0, 0, 100, 200);
        splitter = new TljSplitter(&form, alLeft);
        splitter->setObjectName(QStringLiteral("ljSplitter1"));
        splitter->setGeometry(100, 0, 8, 200);
        grade = new QTableWidget(&form);
        grade->setObjectName(QStringLiteral("grResultado"));
        grade->setGeometry(108, 0, 292, 200);
    }
};

} // namespace

TEST(TljSplitter, CollapsesAndRestoresItsNeighbourOnce)
{
    SplitterForm f;
    f.form.show();
    // The button is looked up from the form because it is a sibling of the splitter, not its
    // child: it is 11 pixels wide and a parent 8 pixels wide would clip it. Its name is "sb"
    // followed by the splitter's name.
    TljSplitterButton *sb = f.form.findChild<TljSplitterButton *>(QStringLiteral("sbljSplitter1"));
    ASSERT_NE(sb, nullptr);
    EXPECT_EQ(sb, f.splitter->Botao());
    EXPECT_EQ(sb->parentWidget(), &f.form);
    // x = 100 + 8/2 - 11/2 = 99 and y = 200/2 - 12/2 = 94, with integer halves.
    EXPECT_EQ(sb->geometry(), QRect(99, 94, 11, 12));   // centred on the splitter
    EXPECT_EQ(sb->text(), QStringLiteral("3"));
    EXPECT_EQ(f.splitter->width(), 8);

    f.splitter->Recolhe();
    EXPECT_TRUE(f.splitter->Recolhido());
    EXPECT_EQ(f.splitter->Vizinho(), f.filtro);
    EXPECT_TRUE(f.filtro->isHidden());
    EXPECT_EQ(sb->text(), QStringLiteral("4"));

    f.splitter->Recolhe();   // nothing more is hidden
    EXPECT_FALSE(f.grade->isHidden());
    // The remembered neighbour survives the second call, so a later restore still brings back the
    // filter panel.
    EXPECT_EQ(f.splitter->Vizinho(), f.filtro);

    f.splitter->Restaura();
    EXPECT_FALSE(f.splitter->Recolhido());
    EXPECT_EQ(f.splitter->Vizinho(), nullptr);
    EXPECT_FALSE(f.filtro->isHidden());
    EXPECT_EQ(sb->text(), QStringLiteral("3"));

    f.splitter->Restaura();  // nothing more is shown
    EXPECT_FALSE(f.splitter->Recolhido());

    // The button does the same, and follows a new name of its splitter.
    f.splitter->setObjectName(QStringLiteral("ljSplitterFiltro"));
    EXPECT_EQ(sb->objectName(), QStringLiteral("sbljSplitterFiltro"));
    // Click toggles: this one collapses, the next one restores.
    sb->Click();
    EXPECT_TRUE(f.splitter->Recolhido());
    EXPECT_TRUE(f.filtro->isHidden());
    sb->Click();
    EXPECT_FALSE(f.splitter->Recolhido());
    EXPECT_FALSE(f.filtro->isHidden());
}

TEST(TljSplitter, NeighbourProbeAndArrowsByAlignment)
{
    struct Case {
        TAlign align;
        QRect neighbour;
        QRect splitter;
        const char *expanded;
        const char *collapsed;
    };
    // Each neighbour touches the splitter on its aligned side: for alRight the splitter covers 292
    // to 299 and the neighbour starts at 300. An arrow and its opposite swap on collapse, so the
    // left and right rows mirror each other, as do top and bottom.
    const Case cases[] = {
        {alLeft, {0, 0, 100, 200}, {100, 0, 8, 200}, "3", "4"},
        {alRight, {300, 0, 100, 200}, {292, 0, 8, 200}, "4", "3"},
        {alTop, {0, 0, 400, 50}, {0, 50, 400, 8}, "5", "6"},
        {alBottom, {0, 150, 400, 50}, {0, 142, 400, 8}, "6", "5"},
        {alLeft, {100, 0, 0, 200}, {100, 0, 8, 200}, "3", "4"},     // zero width counts as one pixel
        {alBottom, {0, 150, 400, 0}, {0, 142, 400, 8}, "6", "5"},   // towards the bottom
    };
    for (const Case &c : cases) {
        QWidget form;
        form.resize(400, 200);
        auto *n = new QWidget(&form);
        n->setGeometry(c.neighbour);
        auto *s = new TljSplitter(&form, c.align);
        s->setObjectName(QStringLiteral("ljSplitter1"));
        s->setGeometry(c.splitter);
        EXPECT_EQ(s->Botao()->text(), QString::fromLatin1(c.expanded)) << c.align;
        // Probed before the collapse, because a hidden widget no longer counts as a neighbour.
        EXPECT_EQ(s->FindNeighbour(), n) << c.align;
        s->Recolhe();
        // isHidden reports an explicit hide. isVisible would be false here in any case, since this
        // form is never shown.
        EXPECT_TRUE(n->isHidden()) << c.align;
        EXPECT_EQ(s->Botao()->text(), QString::fromLatin1(c.collapsed)) << c.align;
    }

    // Nothing touches the aligned side, or what touches it is disabled or hidden: no collapse.
    SplitterForm f;
    // The panel now ends at 90, ten pixels short of the splitter at 100.
    f.filtro->setGeometry(0, 0, 90, 200);
    f.splitter->Recolhe();
    EXPECT_FALSE(f.splitter->Recolhido());
    // The edges touch again, so only the disabled state can prevent the next collapse.
    f.filtro->setGeometry(0, 0, 100, 200);
    f.filtro->setEnabled(false);
    f.splitter->Recolhe();
    EXPECT_FALSE(f.splitter->Recolhido());
    EXPECT_FALSE(f.filtro->isHidden());

    // Without alignment there is no neighbour and the arrow is the square.
    f.splitter->SetAlign(alNone);
    EXPECT_EQ(f.splitter->FindNeighbour(), nullptr);
    EXPECT_EQ(f.splitter->Botao()->text(), QStringLiteral("n"));
    EXPECT_EQ(f.splitter->Botao()->size(), QSize(12, 12));
}

TEST(TljSplitter, RightAlignedSplitterReturnsToItsNeighboursLeftEdge)
{
    QWidget form;
    form.resize(400, 200);
    auto *grade = new QWidget(&form);
    grade->setGeometry(0, 0, 292, 200);
    auto *s = new TljSplitter(&form, alRight);
    s->setObjectName(QStringLiteral("ljSplitter1"));
    s->setGeometry(292, 0, 8, 200);
    auto *saldo = new QWidget(&form);
    saldo->setGeometry(300, 0, 100, 200);

    s->Recolhe();
    EXPECT_EQ(s->Vizinho(), saldo);
    // Stands in for the layout work that a hand-placed form lacks: 392 + 8 reaches the form's
    // right edge at 400.
    s->move(392, 0);   // the grid took the room; the splitter went to the far edge
    s->Restaura();
    // The target is the left edge of the restored neighbour, 300, and not the 292 the splitter had
    // before the collapse.
    EXPECT_EQ(s->x(), 300);
    EXPECT_FALSE(saldo->isHidden());
    EXPECT_EQ(s->Botao()->geometry(), QRect(300 + 4 - 5, 100 - 6, 11, 12));
}

TEST(TljSplitter, InALayoutTheFilterColumnFoldsAwayAndComesBack)
{
    QWidget form;
    auto *layout = new QHBoxLayout(&form);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto *filtro = new QWidget;
    filtro->setFixedWidth(260);
    // Created without a parent; adding it to the form's layout reparents it, and the button has to
    // move to the form as well.
    auto *s = new TljSplitter(nullptr, alLeft);
    s->setObjectName(QStringLiteral("ljSplitter1"));
    auto *grade = new QTableWidget;
    layout->addWidget(filtro);
    layout->addWidget(s);
    layout->addWidget(grade, 1);
    form.resize(700, 300);
    form.show();
    ASSERT_EQ(s->Botao()->parentWidget(), &form);
    EXPECT_EQ(s->geometry(), QRect(260, 0, 8, 300));

    s->Recolhe();
    // Recalculates the layout at once. Without it the geometry checks could read positions from
    // before the collapse.
    layout->activate();
    EXPECT_FALSE(filtro->isVisible());
    EXPECT_EQ(s->x(), 0);
    // The grid takes all that the splitter leaves: 700 - 8 = 692.
    EXPECT_EQ(grade->width(), 692);
    EXPECT_EQ(s->Botao()->text(), QStringLiteral("4"));

    s->Restaura();
    layout->activate();
    EXPECT_TRUE(filtro->isVisible());
    EXPECT_EQ(s->x(), 260);
}

TEST(TljSplitter, DraggingResizesTheNeighbour)
{
    auto drag = [](QWidget *w, int dx, int dy) {
        const QPointF local(4, 50);
        // Taken once, before the press, so the splitter's own movement during the drag does not
        // alter the distance reported to it.
        const QPointF global = w->mapToGlobal(local);
        QMouseEvent press(QEvent::MouseButtonPress, local, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(w, &press);
        // A move event carries no button of its own; the held left button appears only in the
        // button state.
        QMouseEvent move(QEvent::MouseMove, local + QPointF(dx, dy), global + QPointF(dx, dy), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(w, &move);
        QMouseEvent release(QEvent::MouseButtonRelease, local + QPointF(dx, dy), global + QPointF(dx, dy),
                            Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(w, &release);
    };
    // placed by hand: the neighbour grows and the splitter follows its edge
    {
        SplitterForm f;
        drag(f.splitter, 40, 0);
        // 100 + 40 = 140 for the width, and the splitter's x lands on the same value.
        EXPECT_EQ(f.filtro->width(), 140);
        EXPECT_EQ(f.splitter->x(), 140);
        // 140 - 500 would be negative, so the lower limit applies.
        drag(f.splitter, -500, 0);   // never below 30 pixels
        EXPECT_EQ(f.filtro->width(), 30);
    }
    // in a layout: the neighbour takes the dragged width
    {
        QWidget form;
        auto *layout = new QHBoxLayout(&form);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        auto *grade = new QTableWidget;
        auto *s = new TljSplitter(nullptr, alRight);
        auto *saldo = new QWidget;
        saldo->setFixedWidth(200);
        layout->addWidget(grade, 1);
        layout->addWidget(s);
        layout->addWidget(saldo);
        form.resize(700, 300);
        form.show();
        // For a right-aligned splitter a move to the left widens the neighbour: 200 + 60 = 260.
        // The fixed width of 200 set above must give way to the dragged one.
        drag(s, -60, 0);
        layout->activate();
        EXPECT_EQ(saldo->width(), 260);
        EXPECT_EQ(s->x(), 700 - 260 - 8);
    }
}
