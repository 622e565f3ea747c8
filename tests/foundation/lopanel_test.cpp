/*
 * Checks a panel that places its children by rules, four for each child, two across and two down.
 * A rule ties one side of the child to a side of the panel or of another child, with a kind and a
 * value; AlignControls works the rules out, and so does showing or resizing the panel. The tests
 * compare the resulting rectangles with worked numbers. They also cover rules that form a cycle,
 * the stored form of the rules as a flat list, and the removal of a child that others refer to.
 */
#include "foundation/lopanel.h"

#include "support/answerer_script.h"

#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRect>
#include <QSignalSpy>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

using E = TEdgeMetrics;
namespace S = LayoutSide;
namespace K = LayoutKind;

// A shown panel (no frame, so the client rectangle is the whole panel) inside a host window.
struct PanelFixture {
    // The host owns the panel and the panel owns its children, so nothing is deleted by hand. The
    // host stays hidden until Show(), which lets a test set its rules before the first layout.
    QWidget host;
    TLayoutPanel *panel;
    explicit PanelFixture(int w = 200, int h = 100)
    {
        host.resize(600, 400);
        panel = new TLayoutPanel(&host);
        panel->setObjectName(QStringLiteral("lpFiltros"));
        panel->setGeometry(0, 0, w, h);
    }
    // The child is a QLabel whatever its name suggests; the tests look at its rectangle alone.
    QWidget *Child(const QString &name, const QRect &g)
    {
        auto *w = new QLabel(panel);
        w->setObjectName(name);
        w->setGeometry(g);
        return w;
    }
    void Show() { host.show(); }
};

// Rules that leave a child where it is, for a child that serves as a fixed reference for others.
// The arguments of a rule are the widget referred to, the child's own side, the side referred to,
// the kind and, where needed, a value.
std::array<E, 4> KeepAll(TLayoutPanel *p)
{
    return {E(p, S::Left, S::Left, K::Keep), E(p, S::Top, S::Top, K::Keep), E(p, S::Width, S::Width, K::Keep),
            E(p, S::Height, S::Height, K::Keep)};
}

// Appending this result to another QVariantList adds the numbers one by one and does not nest a
// list, which the flat stored form depends on.
QVariantList Ints(std::initializer_list<int> v)
{
    QVariantList out;
    for (int i : v)
        out << i;
    return out;
}

} // namespace

TEST(TLayoutPanel, CentredChildStaysCentredAfterEveryResize)
{
    PanelFixture f;
    QWidget *c = f.Child(QStringLiteral("gbCentro"), QRect(0, 10, 50, 20));
    f.panel->SetChildMetrics(c, {E(f.panel, S::Centre, S::Centre, K::Offset, 0), E(f.panel, S::Top, S::Top, K::Keep),
                                 E(f.panel, S::Width, S::Width, K::Keep), E(f.panel, S::Height, S::Height, K::Keep)});
    // Connected before Show() so that the first layout is counted too.
    QSignalSpy before(f.panel, &TLayoutPanel::BeforeLayout);
    QSignalSpy after(f.panel, &TLayoutPanel::AfterLayout);
    f.Show();   // showing lays out; every resize after it too
    EXPECT_EQ(c->geometry(), QRect(75, 10, 50, 20));
    EXPECT_GE(before.count(), 1);
    // Equal counts mean that no layout was left without its closing signal.
    EXPECT_EQ(before.count(), after.count());

    // left = (W - width) / 2, halves to the even neighbour
    const struct { int w; int left; } cases[] = {{301, 126}, {303, 126}, {400, 175}, {51, 0}, {20, -15}};
    // Width 301 gives 125.5 and goes up to 126; width 303 gives 126.5 and goes down to 126. At
    // width 20 the child is wider than the panel and its left edge becomes -15.
    for (const auto &k : cases) {
        f.panel->resize(k.w, 100);
        EXPECT_EQ(c->geometry(), QRect(k.left, 10, 50, 20)) << "panel width " << k.w;
    }
}

TEST(TLayoutPanel, AfterAndBeforeRulesLeaveTheGivenGap)
{
    // Taken from the default font at run time, because the font units case depends on it. With a
    // height of 16, two units are (2 * 16 + 4) / 8 = 4 pixels, so the top would be 34.
    const int fh = QFontMetrics(QWidget().font()).height();
    const struct { quint8 kind; int value; bool fontUnits; int top; } cases[] = {
        {K::After, 0, false, 30},                        // the pixel right below child k
        {K::After, 5, false, 35},                        // 5 free pixels between them
        {K::After, 2, true, 30 + (2 * fh + 4) / 8},      // font units
        {K::Offset, 0, false, 29},                       // on child k's bottom pixel
    };
    // Child a covers rows 10 to 29. After starts counting at row 30, while Offset 0 puts b on row
    // 29 itself.
    for (const auto &k : cases) {
        PanelFixture f;
        QWidget *a = f.Child(QStringLiteral("lbA"), QRect(10, 10, 80, 20));
        QWidget *b = f.Child(QStringLiteral("edB"), QRect(10, 0, 80, 20));
        f.panel->SetChildMetrics(a, KeepAll(f.panel));
        f.panel->SetChildMetrics(b, {E(f.panel, S::Left, S::Left, K::Keep), E(a, S::Top, S::Bottom, k.kind, k.value, k.fontUnits),
                                     E(f.panel, S::Width, S::Width, K::Keep), E(f.panel, S::Height, S::Height, K::Keep)});
        // The host is not shown in this test, so the layout has to be asked for.
        f.panel->AlignControls();
        EXPECT_EQ(b->geometry(), QRect(10, k.top, 80, 20)) << int(k.kind) << " " << k.value;
    }
    // A bottom placed before another child's top ends one pixel above it.
    PanelFixture f;
    QWidget *a = f.Child(QStringLiteral("lbA"), QRect(10, 60, 80, 20));
    QWidget *b = f.Child(QStringLiteral("edB"), QRect(10, 0, 80, 20));
    f.panel->SetChildMetrics(a, KeepAll(f.panel));
    f.panel->SetChildMetrics(b, {E(f.panel, S::Left, S::Left, K::Keep), E(a, S::Bottom, S::Top, K::Before, 3),
                                 E(f.panel, S::Width, S::Width, K::Keep), E(f.panel, S::Height, S::Height, K::Keep)});
    f.panel->AlignControls();
    // The top of a is row 60. One row above it is 59, and 3 free rows more give bottom 56; with a
    // height of 20 the top is 37.
    EXPECT_EQ(b->geometry(), QRect(10, 37, 80, 20));   // bottom 56: rows 57..59 free
}

TEST(TLayoutPanel, PercentWidthAndSizeLimits)
{
    PanelFixture f(200, 100);
    QWidget *half = f.Child(QStringLiteral("edMetade"), QRect(10, 0, 30, 20));
    QWidget *wide = f.Child(QStringLiteral("edLargo"), QRect(10, 30, 30, 20));
    // Half of the panel's width, wherever the child starts: panel width 304 gives 152.
    f.panel->SetChildMetrics(half, {E(f.panel, S::Left, S::Left, K::Keep), E(f.panel, S::Top, S::Top, K::Keep),
                                    E(f.panel, S::Width, S::Width, K::Percent, 50), E(f.panel, S::Height, S::Height, K::Keep)});
    // right edge 10 pixels inside the panel, but never narrower than 283 nor wider than 350
    f.panel->SetChildMetrics(wide, {E(f.panel, S::Left, S::Left, K::Keep), E(f.panel, S::Top, S::Top, K::Keep),
                                    E(f.panel, S::Right, S::Right, K::Offset, -10), E(f.panel, S::Height, S::Height, K::Keep)},
                             283, 350);
    f.Show();
    // For wide, the last pixel of a 304 wide panel is 303, so its right edge is 293 and its width
    // from 10 is 284. At 200 the rule would give 180, raised to 283; at 600 it would give 580, cut
    // to 350.
    const struct { int w; int half; int wide; } cases[] = {{200, 100, 283}, {304, 152, 284}, {340, 170, 320}, {600, 300, 350}};
    for (const auto &k : cases) {
        f.panel->resize(k.w, 100);
        EXPECT_EQ(half->width(), k.half) << k.w;
        EXPECT_EQ(half->x(), 10);
        EXPECT_EQ(wide->width(), k.wide) << k.w;
        // The limits change the width by moving the right edge. The left edge, under a keep rule,
        // stays at 10.
        EXPECT_EQ(wide->x(), 10);
    }
}

TEST(TLayoutPanel, ChildMovedFromOutsideKeepsItsNewPlaceOnlyWhereItsRulesKeep)
{
    PanelFixture f;
    QWidget *a = f.Child(QStringLiteral("lbA"), QRect(10, 10, 80, 20));
    QWidget *b = f.Child(QStringLiteral("edB"), QRect(10, 0, 80, 20));
    QWidget *c = f.Child(QStringLiteral("edC"), QRect(0, 0, 40, 20));
    f.panel->SetChildMetrics(a, KeepAll(f.panel));
    f.panel->SetChildMetrics(b, {E(a, S::Left, S::Left, K::Offset), E(a, S::Top, S::Bottom, K::After, 2),
                                 E(f.panel, S::Width, S::Width, K::Keep), E(f.panel, S::Height, S::Height, K::Keep)});
    f.panel->SetChildMetrics(c, {E(f.panel, S::Right, S::Right, K::Offset), E(f.panel, S::Top, S::Top, K::Keep),
                                 E(f.panel, S::Width, S::Width, K::Keep), E(f.panel, S::Height, S::Height, K::Keep)});
    f.Show();
    // The bottom of a is row 29; the next row plus a gap of 2 gives 32. For c, the last pixel 199
    // and the width 40 give left 160.
    EXPECT_EQ(b->geometry(), QRect(10, 32, 80, 20));
    EXPECT_EQ(c->geometry(), QRect(160, 0, 40, 20));

    a->setGeometry(30, 50, 100, 20);   // all keep rules: taken at its new place
    f.panel->AlignControls();
    EXPECT_EQ(a->geometry(), QRect(30, 50, 100, 20));
    // The bottom of a is now row 69, so b goes to 69 + 1 + 2 = 72 and takes over the new left edge
    // 30. Its width stays 80, as that has a keep rule.
    EXPECT_EQ(b->geometry(), QRect(30, 72, 80, 20));   // and its follower moves with it

    // The new top 70 is taken, but the left edge goes back to 160 because the rule for the right
    // edge decides it.
    c->move(0, 70);                    // right edge ruled, top kept
    f.panel->AlignControls();
    EXPECT_EQ(c->geometry(), QRect(160, 70, 40, 20));
}

TEST(TLayoutPanel, CycleIsRefusedWithTheMessageAndNothingMoves)
{
    PanelFixture f;
    QWidget *a = f.Child(QStringLiteral("lbA"), QRect(10, 10, 80, 20));
    QWidget *b = f.Child(QStringLiteral("lbB"), QRect(10, 40, 80, 20));
    // The top of a waits for the bottom of b, and the next rule set makes the top of b wait for
    // the bottom of a, so neither can be worked out.
    f.panel->SetChildMetrics(a, {E(f.panel, S::Left, S::Left, K::Keep), E(b, S::Top, S::Bottom, K::After),
                                 E(f.panel, S::Width, S::Width, K::Keep), E(f.panel, S::Height, S::Height, K::Keep)});
    f.panel->SetChildMetrics(b, {E(f.panel, S::Left, S::Left, K::Keep), E(a, S::Top, S::Bottom, K::After),
                                 E(f.panel, S::Width, S::Width, K::Keep), E(f.panel, S::Height, S::Height, K::Keep)});
    try {
        // Called directly, the panel throws. When the layout comes from showing or resizing, the
        // same text is shown as a message instead.
        f.panel->AlignControls();
        FAIL() << "no exception";
    } catch (const ELayoutIncomplete &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Too complicated layout metrics !"));
    }
    EXPECT_EQ(a->geometry(), QRect(10, 10, 80, 20));
    EXPECT_EQ(b->geometry(), QRect(10, 40, 80, 20));

    // From a resize it is shown once, not at every realignment.
    ScriptedAnswerer answerer;
    f.Show();
    f.panel->resize(300, 100);
    f.panel->resize(320, 100);
    // Showing and two resizes each call for a layout, yet one message is expected.
    EXPECT_EQ(answerer.Texts(), QStringList{QStringLiteral("Too complicated layout metrics !")});
    EXPECT_EQ(a->geometry(), QRect(10, 10, 80, 20));
}

TEST(TLayoutPanel, StoredListIsReadAndWrittenBackUnchanged)
{
    PanelFixture f(300, 200);
    QWidget *gb = new QGroupBox(f.panel);
    gb->setObjectName(QStringLiteral("gbPeriodo"));
    gb->setGeometry(0, 0, 120, 40);
    f.Child(QStringLiteral("lbTitulo"), QRect(5, 5, 100, 16));
    QWidget *ed = new QLineEdit(f.panel);
    ed->setObjectName(QStringLiteral("edNome"));
    ed->setGeometry(5, 100, 50, 21);

    QVariantList list;
    // The list opens with a mark and the number of children. Each entry is then a name and 28
    // numbers: four rules of six and four size limits. A rule starts with the entry it refers to,
    // counted from 0, or -1 for the panel. The first entry here refers to the second, so the
    // references cannot be resolved while reading in order.
    list << -10 << 3;
    // the group box: centred, one pixel below the title, keeping its size
    list << QStringLiteral("gbPeriodo") << Ints({-1, 4, 0, 4, 4, 0, 1, 1, 0, 3, 3, 0, -1, 5, 0, 5, 0, 0, -1, 6, 0, 6, 0, 0, 0, 0, 0, 0});
    list << QStringLiteral("lbTitulo") << Ints({-1, 0, 0, 0, 0, 0, -1, 1, 0, 1, 0, 0, -1, 5, 0, 5, 0, 0, -1, 6, 0, 6, 0, 0, 0, 0, 0, 0});
    // the edit: after the group box, right edge 4 pixels inside, at least 60 wide
    list << QStringLiteral("edNome") << Ints({-1, 0, 0, 0, 0, 0, 0, 1, 0, 3, 3, 4, -1, 2, 0, 2, 4, -4, -1, 6, 0, 6, 0, 0, 60, 0, 0, 0});

    // Setting the property also lays out the panel, so the rectangles can be checked without
    // Show().
    f.panel->setProperty("ChildMetrics", list);
    // The title ends at row 20, so the group box starts at 21; its left is (300 - 120) / 2 = 90.
    EXPECT_EQ(gb->geometry(), QRect(90, 21, 120, 40));
    // The group box ends at row 60, and 60 + 1 + 4 gives 65. The right edge is 299 - 4 = 295, so
    // from 5 the width is 291.
    EXPECT_EQ(ed->geometry(), QRect(5, 65, 291, 21));
    EXPECT_EQ(f.panel->property("ChildMetrics").toList(), list);
    EXPECT_TRUE(f.panel->IsChildMetricsStored());

    // An inherited panel with the same rules does not store them; a changed value does.
    PanelFixture g(300, 200);
    for (const char *n : {"gbPeriodo", "lbTitulo", "edNome"})
        g.Child(QString::fromLatin1(n), QRect(0, 0, 10, 10));
    g.panel->ReadChildMetrics(list);
    // The rules are compared, not the rectangles: the children of g were made with other sizes,
    // and still nothing needs storing.
    EXPECT_FALSE(g.panel->IsChildMetricsStored(f.panel));
    QVariantList changed = list;
    // Counted from the end: 4 size limits, 6 numbers of the height rule, 6 of the right edge rule,
    // then the last number of the top rule, which goes from 4 to 8.
    changed[changed.size() - 4 - 6 - 6 - 1] = 8;   // the edit's top gap
    g.panel->ReadChildMetrics(changed);
    EXPECT_TRUE(g.panel->IsChildMetricsStored(f.panel));
}

TEST(TLayoutPanel, StoredEntriesBindByNameOrByPosition)
{
    // Named entries find their child whatever the child order (names compared without case).
    {
        PanelFixture f;
        QWidget *a = f.Child(QStringLiteral("lbA"), QRect(0, 0, 50, 20));
        QWidget *b = f.Child(QStringLiteral("lbB"), QRect(0, 0, 50, 20));
        QVariantList list;
        list << -10 << 2;
        list << QStringLiteral("LBB") << Ints({-1, 0, 0, 0, 5, 7, -1, 1, 0, 1, 5, 3, -1, 5, 0, 5, 0, 0, -1, 6, 0, 6, 0, 0, 0, 0, 0, 0});
        // The 0 that starts the second rule means the first entry of the list, lbB, although lbA
        // is the first child of the panel. So lbA goes below lbB: 3 + 20 = 23.
        list << QStringLiteral("lba") << Ints({-1, 0, 0, 0, 5, 100, 0, 1, 0, 3, 3, 0, -1, 5, 0, 5, 0, 0, -1, 6, 0, 6, 0, 0, 0, 0, 0, 0});
        f.panel->ReadChildMetrics(list);
        EXPECT_EQ(b->geometry(), QRect(7, 3, 50, 20));
        EXPECT_EQ(a->geometry(), QRect(100, 23, 50, 20));
    }
    // The older list without the mark has no names: entries go to the children in order.
    {
        PanelFixture f;
        QWidget *a = f.Child(QStringLiteral("lbA"), QRect(0, 0, 50, 20));
        QWidget *b = f.Child(QStringLiteral("lbB"), QRect(0, 0, 50, 20));
        // The old form starts directly with the number of children, and its entries are the 28
        // numbers without a name.
        QVariantList old = Ints({2});
        old << Ints({-1, 0, 0, 0, 5, 7, -1, 1, 0, 1, 5, 3, -1, 5, 0, 5, 0, 0, -1, 6, 0, 6, 0, 0, 0, 0, 0, 0});
        old << Ints({0, 0, 0, 0, 4, 0, 0, 1, 0, 3, 3, 5, -1, 5, 0, 5, 0, 0, -1, 6, 0, 6, 0, 0, 0, 0, 0, 0});
        f.panel->ReadChildMetrics(old);
        EXPECT_EQ(a->geometry(), QRect(7, 3, 50, 20));
        // The second entry takes its left edge, 7, from the first. The first ends at row 22, so 22
        // + 1 + 5 gives 28.
        EXPECT_EQ(b->geometry(), QRect(7, 28, 50, 20));
        QVariantList written = Ints({-10, 2});
        // What was read in the old form is written in the new one, with mark and names. The
        // numbers are the same: the first 28 start after the count at position 1, the next at 29.
        written << QStringLiteral("lbA") << old.mid(1, 28) << QStringLiteral("lbB") << old.mid(29, 28);
        EXPECT_EQ(f.panel->WriteChildMetrics(), written);
    }
    // A broken list is refused and the rules in force stay.
    {
        PanelFixture f;
        QWidget *a = f.Child(QStringLiteral("lbA"), QRect(0, 0, 50, 20));
        // Gives the panel a rule to lose, so that the comparison at the end can tell a refused
        // list from one that cleared the rules.
        f.panel->SetChildMetrics(a, {E(f.panel, S::Left, S::Left, K::Absolute, 9), E(f.panel, S::Top, S::Top, K::Keep),
                                     E(f.panel, S::Width, S::Width, K::Keep), E(f.panel, S::Height, S::Height, K::Keep)});
        const QVariantList before = f.panel->WriteChildMetrics();
        // All three announce one child, but none holds a complete entry for it.
        const QVariantList broken[] = {Ints({-10, 1, 1, 2}), Ints({1, -1, 9, 0, 0, 0, 0}),
                                       QVariantList{-10, 1, 5, 5}};
        for (const QVariantList &l : broken)
            EXPECT_THROW(f.panel->ReadChildMetrics(l), ELayoutErr);
        EXPECT_EQ(f.panel->WriteChildMetrics(), before);
    }
}

TEST(TLayoutPanel, RemovedChildHandsItsPlaceToTheChildrenThatFollowedIt)
{
    PanelFixture f;
    QWidget *a = f.Child(QStringLiteral("lbA"), QRect(10, 10, 80, 20));
    QWidget *b = f.Child(QStringLiteral("edB"), QRect(10, 40, 80, 20));
    QWidget *c = f.Child(QStringLiteral("edC"), QRect(10, 70, 80, 20));
    f.panel->SetChildMetrics(a, {E(f.panel, S::Left, S::Left, K::Keep), E(f.panel, S::Top, S::Top, K::Offset, 4),
                                 E(f.panel, S::Width, S::Width, K::Keep), E(f.panel, S::Height, S::Height, K::Keep)});
    f.panel->SetChildMetrics(b, {E(f.panel, S::Left, S::Left, K::Keep), E(a, S::Top, S::Bottom, K::After, 1),
                                 E(f.panel, S::Width, S::Width, K::Keep), E(f.panel, S::Height, S::Height, K::Keep)});
    f.panel->SetChildMetrics(c, {E(f.panel, S::Left, S::Left, K::Keep), E(b, S::Top, S::Bottom, K::After, 1),
                                 E(f.panel, S::Width, S::Width, K::Keep), E(f.panel, S::Height, S::Height, K::Keep)});
    f.Show();
    // The top of a is 4 and its bottom row 23, so b starts at 23 + 1 + 1 = 25, ends at 44, and c
    // starts at 46.
    EXPECT_EQ(b->y(), 25);
    EXPECT_EQ(c->y(), 46);

    // Deleted directly, without telling the panel, which has to drop the child's rules by itself.
    delete a;   // b now takes a's own reference: the panel's top
    f.panel->AlignControls();
    EXPECT_EQ(f.panel->Metrics().size(), 2u);
    // The reference passes to b, but b keeps its own kind and gap: row 0 of the panel, plus 1,
    // plus 1. With a's offset it would be 4. Then b ends at row 21 and c follows at 23.
    EXPECT_EQ(b->y(), 2);
    EXPECT_EQ(c->y(), 23);
}
