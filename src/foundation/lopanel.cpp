/*
 * Places a panel's child widgets by four rules each, two horizontal and two vertical, that tie an
 * edge, centre or size to the panel or to a sibling. Rules come from SetChildMetrics or
 * ReadChildMetrics; BuildEquations turns them into linear equations over edge variables,
 * OrderEquations sorts these so every term is known before it is used, and AlignControls evaluates
 * them and moves the widgets. Resize, show and child events start a pass through RealignQuietly.
 * The equations hold pointers into the entries' variables, so removing an entry must discard
 * equations naming it. No pass runs while lockCount_ is above zero.
 */
#include "foundation/lopanel.h"

#include "platform/answerer.h"

#include <QApplication>
#include <QChildEvent>
#include <QCoreApplication>
#include <QEvent>
#include <QFontMetrics>
#include <QFrame>
#include <QList>
#include <QMetaType>
#include <QObject>
#include <QRect>
#include <QResizeEvent>
#include <QShowEvent>
#include <QString>
#include <QVariant>
#include <QWidget>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

// Rules are indexed 0 to 3 as first horizontal, first vertical, second horizontal and second
// vertical, so the odd ones work on y and height.
bool IsVertical(int rule) { return rule == 1 || rule == 3; }

// Keeps the lock count raised for a scope, also when an exception leaves it.
struct LockGuard {
    // A reference to the panel's own counter, so nested guards add up and the panel unlocks only
    // when the outermost one ends.
    int &count;
    explicit LockGuard(int &c) : count(c) { ++count; }
    ~LockGuard() { --count; }
};

// Four rules that hold a child where it is. The two parameters decide what is kept besides left
// and top: Right and Bottom pin the far edges, Width and Height pin the size.
std::array<TEdgeMetrics, 4> KeepEdges(QWidget *panel, quint8 second, quint8 fourth)
{
    return {TEdgeMetrics(panel, LayoutSide::Left, LayoutSide::Left, LayoutKind::Keep),
            TEdgeMetrics(panel, LayoutSide::Top, LayoutSide::Top, LayoutKind::Keep),
            TEdgeMetrics(panel, second, second, LayoutKind::Keep),
            TEdgeMetrics(panel, fourth, fourth, LayoutKind::Keep)};
}

ELayoutErr BadList()
{
    return ELayoutErr(QStringLiteral("Lista \"ChildMetrics\" inválida."));
}

// Reads the integers and strings of a stored list in order.
class ListReader {
public:
    explicit ListReader(const QVariantList &list) : list_(list) {}
    bool AtEnd() const { return pos_ >= list_.size(); }
    int Int()
    {
        // QVariant would turn a string such as "12" into a number, so the stored type is tested
        // first; a name standing where a number belongs means the list is out of step.
        if (AtEnd() || list_[pos_].typeId() == QMetaType::QString)
            throw BadList();
        bool ok = false;
        const int v = list_[pos_++].toInt(&ok);
        if (!ok)
            throw BadList();
        return v;
    }
    QString String()
    {
        if (AtEnd() || list_[pos_].typeId() != QMetaType::QString)
            throw BadList();
        return list_[pos_++].toString();
    }

private:
    // Only a reference is held, so the list must outlive the reader.
    const QVariantList &list_;
    qsizetype pos_ = 0;
};

} // namespace

// ---- TConstraint -------------------------------------------------------------------------

int TConstraint::IndexOf(const TLayoutVar *v) const
{
    for (int i = 0; i < TermCount; ++i)
        if (Terms[i].Var == v)
            return i;
    return -1;
}

bool TConstraint::AddTerm(TLayoutVar *v, float coef)
{
    // Three terms are enough for what BuildEquation makes: a reference adds at most two and the
    // child's own edge one more.
    if (TermCount >= 3)
        return false;
    Terms[TermCount++] = Term{v, coef};
    return true;
}

void TConstraint::RemoveTerm(int index)
{
    // Later terms shift down to keep the used ones contiguous; the index must be that of a term in
    // use.
    for (int i = index; i + 1 < TermCount; ++i)
        Terms[i] = Terms[i + 1];
    --TermCount;
}

int TConstraint::Evaluate() const
{
    // Single precision at every step, then the nearest integer with halves to even.
    float a = Constant;
    for (int i = 0; i < TermCount; ++i)
        a = a + static_cast<float>(Terms[i].Var->Value) * Terms[i].Coef;
    int result = static_cast<int>(std::lrintf(a));
    // Limits count pixels with both edges included. With a minimum of 50, an opposite edge at 100
    // and a leading result of 80, the size is 21, so the result becomes 100 - 50 + 1 = 51.
    if (Opposite) {
        const int o = Opposite->Value;
        if (MinSize >= 1 && std::abs(result - o) + 1 < MinSize)
            result = Leading ? o - MinSize + 1 : o + MinSize - 1;
        // Tested on the value the minimum may have changed, so the maximum wins when the two
        // conflict; 0 means no maximum.
        if (MaxSize > 0 && std::abs(result - o) + 1 > MaxSize)
            result = Leading ? o - MaxSize + 1 : o + MaxSize - 1;
    }
    return result;
}

// ---- TLayoutPanel ------------------------------------------------------------------------

TLayoutPanel::TLayoutPanel(QWidget *parent) : QFrame(parent)
{
    // The panel's edges are inputs read from its contents rectangle, and no equation defines them.
    for (TLayoutVar &v : panelVars_)
        v.Known = true;
}

TLayoutPanel::~TLayoutPanel()
{
    lockCount_ = 1 << 20;   // no pass while the children go away
    for (QWidget *w : Children())
        w->removeEventFilter(this);
}

// Windows parented to the panel, such as dialogs, are left out because they are placed on the
// screen and not inside it. The order is that of children(), which the positions in a stored list
// rely on.
QList<QWidget *> TLayoutPanel::Children() const
{
    QList<QWidget *> out;
    for (QObject *o : children()) {
        QWidget *w = qobject_cast<QWidget *>(o);
        if (w && !w->isWindow())
            out.append(w);
    }
    return out;
}

TChildMetrics *TLayoutPanel::EntryOf(const QWidget *control) const
{
    if (!control)
        return nullptr;
    // ControlId is a plain address that outlives the widget. A new widget may be created at the
    // same address, so an entry whose Control has gone null must not match.
    for (const auto &e : metrics_)
        if (e->ControlId == control && !e->Control.isNull())
            return e.get();
    return nullptr;
}

TChildMetrics *TLayoutPanel::MetricsOf(const QWidget *child) const
{
    return EntryOf(child);
}

std::array<TLayoutVar *, 4> TLayoutPanel::VarsOf(const QWidget *control)
{
    // A rule without a reference is relative to the panel, whose edges then stand in for those of
    // a sibling.
    if (!control || control == this)
        return {&panelVars_[0], &panelVars_[1], &panelVars_[2], &panelVars_[3]};
    // A sibling can serve as reference only if it has an entry, since the variables live there.
    TChildMetrics *e = EntryOf(control);
    if (!e)
        throw ELayoutBadRelCtl();
    return {&e->Vars[0], &e->Vars[1], &e->Vars[2], &e->Vars[3]};
}

bool TLayoutPanel::LayoutEnabled() const
{
    return lockCount_ == 0;
}

void TLayoutPanel::SetLayoutEnabled(bool)
{
    // Switched only in the form designer, which this program does not have.
}

int TLayoutPanel::ConvertValue(const TEdgeMetrics &edge) const
{
    if (!edge.FontUnits)
        return edge.Value;
    // Font units are eighths of the font height, with 4 added for rounding: 10 units at height 16
    // give (160 + 4) / 8 = 20.
    return (edge.Value * fontHeight_ + 4) / 8;   // truncates toward zero
}

// ---- equations ---------------------------------------------------------------------------

void TLayoutPanel::DiscardEquations(TChildMetrics *entry)
{
    // An equation belongs to the entry whose edge it defines; those of siblings that merely read
    // this entry's edges stay.
    auto ownsTarget = [entry](const std::unique_ptr<TConstraint> &c) {
        for (const TLayoutVar &v : entry->Vars)
            if (c->Target == &v)
                return true;
        return false;
    };
    std::erase_if(pending_, ownsTarget);
    std::erase_if(solved_, ownsTarget);
    // Definer points at the equations just erased, so it must not survive them. With Built off,
    // the next rebuilding pass makes the entry's equations again.
    for (TLayoutVar &v : entry->Vars)
        v.Definer = nullptr;
    entry->Built = false;
}

void TLayoutPanel::DiscardAllEquations()
{
    pending_.clear();
    solved_.clear();
    for (auto &e : metrics_) {
        for (TLayoutVar &v : e->Vars)
            v.Definer = nullptr;
        e->Built = false;
    }
}

void TLayoutPanel::BuildEquations(TChildMetrics &entry)
{
    QWidget *c = entry.Control;
    const int x = c->x(), y = c->y(), w = c->width(), h = c->height();
    auto &V = entry.Vars;
    // Edges start from the widget's present geometry, right and bottom being the last pixel
    // inside: x 10 and width 100 give 109.
    V[0].Value = x;
    V[1].Value = y;
    V[2].Value = x + w - 1;
    V[3].Value = y + h - 1;
    for (TLayoutVar &v : V)
        v.Definer = nullptr;
    entry.Built = true;

    // First horizontal and first vertical rules.
    for (int rule = 0; rule < 2; ++rule) {
        // An edge that is kept or absolute is a plain number and needs no equation; it stays
        // without a Definer, and OrderEquations counts it as known from the start.
        const TEdgeMetrics &e = entry.Edges[rule];
        const quint8 lead = rule == 0 ? LayoutSide::Left : LayoutSide::Top;
        const quint8 trail = rule == 0 ? LayoutSide::Right : LayoutSide::Bottom;
        const int pos = rule == 0 ? x : y;
        const int size = rule == 0 ? w : h;
        if (e.Kind == LayoutKind::Keep && e.Side == lead)
            V[lead].Value = pos;
        else if (e.Kind == LayoutKind::Keep && e.Side == trail)
            V[trail].Value = pos + size - 1;
        else if (e.Kind == LayoutKind::Absolute && e.Side != LayoutSide::Centre)
            V[e.Side != lead ? trail : lead].Value = ConvertValue(e);
        else
            BuildEquation(entry, rule);
    }
    // Second horizontal and second vertical rules.
    for (int rule = 2; rule < 4; ++rule) {
        // The second rules come after the first because BuildEquation looks up the leading edge's
        // Definer, which the first rules set.
        const TEdgeMetrics &e = entry.Edges[rule];
        const quint8 trail = rule == 2 ? LayoutSide::Right : LayoutSide::Bottom;
        const int pos = rule == 2 ? x : y;
        const int size = rule == 2 ? w : h;
        if (e.Side == trail && e.Kind == LayoutKind::Keep)
            V[trail].Value = pos + size - 1;
        else if (e.Side == trail && e.Kind == LayoutKind::Absolute)
            V[trail].Value = ConvertValue(e);
        else
            BuildEquation(entry, rule);
    }
}

void TLayoutPanel::BuildEquation(TChildMetrics &entry, int rule)
{
    const TEdgeMetrics &e = entry.Edges[rule];
    const bool vertical = IsVertical(rule);
    auto &V = entry.Vars;
    auto eq = std::make_unique<TConstraint>();
    QWidget *c = entry.Control;

    // The edge to be computed, as an index into Vars; the centre and size cases further down may
    // switch it to the other edge of the same direction.
    int target = 0;
    switch (rule) {
    case 0: target = e.Side == LayoutSide::Right ? 2 : 0; break;
    case 1: target = e.Side == LayoutSide::Bottom ? 3 : 1; break;
    case 2: target = 2; break;
    default: target = 3; break;
    }

    // Terms of the reference.
    if (e.Kind != LayoutKind::Keep && e.Kind != LayoutKind::Absolute) {
        const auto rv = VarsOf(e.RelControl);
        switch (e.RelSide) {
        case LayoutSide::Centre:
            if (vertical) {
                eq->AddTerm(rv[1], 0.5f);
                eq->AddTerm(rv[3], 0.5f);
            } else {
                eq->AddTerm(rv[0], 0.5f);
                eq->AddTerm(rv[2], 0.5f);
            }
            break;
        case LayoutSide::Width:
            // With inclusive edges a size is right - left + 1: edges 0 and 199 give 200.
            eq->AddTerm(rv[2], 1.0f);
            eq->AddTerm(rv[0], -1.0f);
            eq->Constant += 1.0f;
            break;
        case LayoutSide::Height:
            eq->AddTerm(rv[3], 1.0f);
            eq->AddTerm(rv[1], -1.0f);
            eq->Constant += 1.0f;
            break;
        default:
            eq->AddTerm(rv[qMin<int>(e.RelSide, 3)], 1.0f);
            break;
        }
    }

    switch (e.Kind) {
    // Scales only the reference, as the child's own edge is added further down: 50 percent of the
    // width of a panel with edges 0 and 199 is 99.5 - 0 + 0.5 = 100.
    case LayoutKind::Percent: {
        const float f = static_cast<float>(e.Value) / 100.0f;
        for (int i = 0; i < eq->TermCount; ++i)
            eq->Terms[i].Coef *= f;
        eq->Constant *= f;
        break;
    }
    // Before and After leave exactly the given gap between inclusive edges. With a gap of 4
    // pixels, Before a left edge at 100 gives 95, and After a right edge at 100 gives 105.
    case LayoutKind::Before:
        eq->Constant += static_cast<float>(-ConvertValue(e) - 1);
        break;
    case LayoutKind::After:
        eq->Constant += static_cast<float>(ConvertValue(e) + 1);
        break;
    case LayoutKind::Offset:
    case LayoutKind::Absolute:
        eq->Constant += static_cast<float>(ConvertValue(e));
        break;
    default: {   // keep: the child's current centre or size
        const float pos = static_cast<float>(vertical ? c->y() : c->x());
        const float size = static_cast<float>(vertical ? c->height() : c->width());
        if (e.Side == LayoutSide::Centre)
            eq->Constant = (eq->Constant + size) * 0.5f + pos;
        else
            eq->Constant = eq->Constant + size;
        break;
    }
    }

    TConstraint *substituteInto = nullptr;
    TLayoutVar *substituteVar = nullptr;
    switch (e.Side) {
    case LayoutSide::Centre: {
        // A centre E means (lead + trail) / 2 = E, so the target is 2E minus the other edge. The
        // doubling must precede the AddTerm below, whose -1 is not to be doubled. With E at 100
        // and the other edge at 149 the target is 51.
        for (int i = 0; i < eq->TermCount; ++i)
            eq->Terms[i].Coef *= 2.0f;
        eq->Constant *= 2.0f;
        int other = 0;
        switch (rule) {
        case 0: other = 2; break;
        case 1: other = 3; break;
        case 2:
            // If the first rule already deals with the right edge, the left one is still free and
            // becomes the target.
            if (entry.Edges[0].Side == LayoutSide::Right) {
                target = 0;
                other = 2;
            } else {
                other = 0;
            }
            break;
        default:
            if (entry.Edges[1].Side == LayoutSide::Bottom) {
                target = 1;
                other = 3;
            } else {
                other = 1;
            }
            break;
        }
        eq->AddTerm(&V[other], -1.0f);
        break;
    }
    case LayoutSide::Width:
    case LayoutSide::Height: {
        const bool width = e.Side == LayoutSide::Width;
        const int firstRule = width ? 0 : 1;
        const int lead = width ? 0 : 1, trail = width ? 2 : 3;
        // The trailing edge is the fixed one when the first rule names it, and a size given as the
        // first rule also counts back from it. For size 100 and trail 109 the lead is -100 + 1 +
        // 109 = 10.
        if (rule == firstRule || entry.Edges[firstRule].Side == trail) {
            target = lead;   // lead = trail - size + 1
            for (int i = 0; i < eq->TermCount; ++i)
                eq->Terms[i].Coef = -eq->Terms[i].Coef;
            eq->Constant = -eq->Constant + 1.0f;
            eq->AddTerm(&V[trail], 1.0f);
        } else {             // trail = lead + size - 1
            eq->AddTerm(&V[lead], 1.0f);
            eq->Constant -= 1.0f;
            // The equation of the leading edge, null when that edge is a plain number. If it
            // depends on the trailing edge being defined here, the two need the substitution
            // below.
            substituteInto = V[lead].Definer;
            substituteVar = &V[lead];
        }
        break;
    }
    default:
        break;
    }

    eq->Target = &V[target];
    // Indexes 0 and 2 form one pair, 1 and 3 the other; Evaluate measures the limits against this
    // partner.
    eq->Opposite = &V[target < 2 ? target + 2 : target - 2];
    eq->Leading = target < 2;
    const bool horizontalLimits = rule == 0 || rule == 2;
    eq->MinSize = horizontalLimits ? entry.MinWidth : entry.MinHeight;
    eq->MaxSize = horizontalLimits ? entry.MaxWidth : entry.MaxHeight;
    // The raw pointer stays valid when the equation changes lists, as only the unique_ptr moves
    // and not the object.
    eq->Target->Definer = eq.get();

    // Substitution: L (defining Y) contains X, the target of this equation, which itself is
    // Y plus something; put this equation into L so the pair no longer forms a cycle.
    if (substituteInto && substituteVar) {
        // For example, a child 100 wide is centred on a panel with edges 0 and 199: L says left =
        // 0 + 199 - right, and T says right = left + 99. Putting T into L gives 2 * left = 100, so
        // left is 50 and right 149.
        TConstraint &L = *substituteInto;
        const TConstraint &T = *eq;
        TLayoutVar *X = T.Target;
        TLayoutVar *Y = substituteVar;
        const int ix = L.IndexOf(X);
        if (ix >= 0 && T.IndexOf(Y) >= 0) {
            const float g = L.Terms[ix].Coef;
            // Counts the terms L would end with: its own without X, plus those that T brings in
            // new.
            int count = L.TermCount - 1;
            for (int i = 0; i < T.TermCount; ++i)
                if (T.Terms[i].Var != Y && T.Terms[i].Var != X && L.IndexOf(T.Terms[i].Var) < 0)
                    ++count;
            // More than three terms would not fit, and a factor g of 1 would mean dividing by
            // zero. The pair is then left as a cycle, and OrderEquations throws ELayoutIncomplete.
            if (count <= 3 && 1.0f - g != 0.0f) {
                L.Constant += g * T.Constant;
                for (int i = 0; i < T.TermCount; ++i) {
                    const int j = L.IndexOf(T.Terms[i].Var);
                    if (j >= 0)
                        L.Terms[j].Coef += g * T.Terms[i].Coef;
                }
                // X leaves before the new terms arrive, which frees its slot for AddTerm.
                L.RemoveTerm(L.IndexOf(X));
                for (int i = 0; i < T.TermCount; ++i)
                    if (T.Terms[i].Var != Y && T.Terms[i].Var != X && L.IndexOf(T.Terms[i].Var) < 0)
                        L.AddTerm(T.Terms[i].Var, g * T.Terms[i].Coef);
                // L now stands for Y = g * Y + rest, so the rest is divided by 1 - g; in the
                // example g is -1 and the divisor 2.
                const float d = 1.0f - g;
                L.Constant /= d;
                for (int i = 0; i < L.TermCount; ++i)
                    L.Terms[i].Coef /= d;
            }
        }
    }
    pending_.push_back(std::move(eq));
}

void TLayoutPanel::OrderEquations()
{
    // Equations solved earlier are ordered again with the new ones.
    std::vector<std::unique_ptr<TConstraint>> all;
    all.reserve(solved_.size() + pending_.size());
    for (auto &c : solved_)
        all.push_back(std::move(c));
    for (auto &c : pending_)
        all.push_back(std::move(c));
    solved_.clear();
    pending_ = std::move(all);

    // Edges with a Definer wait for their equation; the others already hold their value.
    for (auto &e : metrics_)
        for (TLayoutVar &v : e->Vars)
            v.Known = v.Definer == nullptr;
    for (TLayoutVar &v : panelVars_)
        v.Known = true;

    bool progress = true;
    // Each sweep moves the equations whose terms are all known to solved_ and holds the rest back.
    // A sweep that solves none ends the loop, and what remains waits on itself in a circle.
    while (progress) {
        progress = false;
        std::vector<std::unique_ptr<TConstraint>> still;
        for (auto &c : pending_) {
            bool ready = true;
            for (int i = 0; i < c->TermCount; ++i)
                ready = ready && c->Terms[i].Var->Known;
            if (!ready) {
                still.push_back(std::move(c));
                continue;
            }
            // Known at once, so equations later in the same sweep can already use it.
            c->Target->Known = true;
            // Limits need the opposite edge in place. The edge solved first gives its limits up,
            // and a partner solved later keeps its own and applies them.
            if (!c->Opposite->Known) {
                c->MinSize = 0;
                c->MaxSize = 0;
            }
            solved_.push_back(std::move(c));
            progress = true;
        }
        pending_ = std::move(still);
    }
    if (!pending_.empty())
        throw ELayoutIncomplete();
}

// Tells whether a kept edge, centre or size no longer matches the values of the last pass, as
// happens when a widget is moved or resized from outside. The values taken from its old geometry
// are then stale.
bool TLayoutPanel::KeepRuleBroken(const TChildMetrics &entry) const
{
    const QWidget *c = entry.Control;
    const auto &V = entry.Vars;
    for (int rule = 0; rule < 4; ++rule) {
        const TEdgeMetrics &e = entry.Edges[rule];
        if (e.Kind != LayoutKind::Keep)
            continue;
        const bool vertical = IsVertical(rule);
        const int pos = vertical ? c->y() : c->x();
        const int size = vertical ? c->height() : c->width();
        const TLayoutVar &lead = V[vertical ? 1 : 0];
        const TLayoutVar &trail = V[vertical ? 3 : 2];
        switch (e.Side) {
        case LayoutSide::Left:
            if (c->x() != V[0].Value)
                return true;
            break;
        case LayoutSide::Top:
            if (c->y() != V[1].Value)
                return true;
            break;
        case LayoutSide::Right:
            if (c->x() + c->width() != V[2].Value + 1)
                return true;
            break;
        case LayoutSide::Bottom:
            if (c->y() + c->height() != V[3].Value + 1)
                return true;
            break;
        case LayoutSide::Centre:
            if (std::lrint((lead.Value + trail.Value) / 2.0) != std::lrint((2.0 * pos + size - 1) / 2.0))
                return true;
            break;
        case LayoutSide::Width:
            if (V[2].Value - V[0].Value + 1 != c->width())
                return true;
            break;
        case LayoutSide::Height:
            if (V[3].Value - V[1].Value + 1 != c->height())
                return true;
            break;
        default:
            break;
        }
    }
    return false;
}

// ---- the pass ----------------------------------------------------------------------------

void TLayoutPanel::AlignControls()
{
    if (lockCount_ > 0)
        return;
    // Entries of vanished children go first, so that no rule is built against a widget that has
    // left the panel.
    DropRemovedChildren();
    if (metrics_.empty())
        return;
    // A named list is matched to widgets here rather than on reading, so children created in
    // between are found.
    if (needsBinding_) {
        needsBinding_ = false;
        Bind();
    }
    Q_EMIT BeforeLayout();

    fontHeight_ = QFontMetrics(font()).height();
    // Read after BeforeLayout, so that a size or margin changed by a directly connected slot
    // counts in this pass.
    const QRect client = contentsRect();
    panelVars_[0].Value = client.left();
    panelVars_[1].Value = client.top();
    panelVars_[2].Value = client.left() + client.width() - 1;
    panelVars_[3].Value = client.top() + client.height() - 1;

    // One broken keep rule is enough to have the equations of all entries built again from the
    // present geometry.
    if (!dirty_) {
        for (const auto &e : metrics_) {
            if (e->Control && e->Built && KeepRuleBroken(*e)) {
                dirty_ = true;
                DiscardAllEquations();
                break;
            }
        }
    }
    if (dirty_) {
        dirty_ = false;
        try {
            for (auto &e : metrics_)
                if (e->Control && !e->Built)
                    BuildEquations(*e);
            OrderEquations();
        } catch (...) {
            // Nothing moves; the rules are tried again at the next pass.
            DiscardAllEquations();
            dirty_ = true;
            throw;
        }
    }

    // The order matters: each equation reads values that earlier ones may have just written. When
    // nothing is dirty, a resize costs only this evaluation with the new panel edges.
    for (auto &c : solved_)
        c->Target->Value = c->Evaluate();

    {
        // setGeometry sends Move and Resize events that reach eventFilter; the raised count stops
        // them from starting another pass within this one.
        LockGuard lock(lockCount_);
        for (const auto &e : metrics_) {
            QWidget *c = e->Control;
            if (!c || !e->Built)
                continue;
            const QRect g(e->Vars[0].Value, e->Vars[1].Value, e->Vars[2].Value - e->Vars[0].Value + 1,
                          e->Vars[3].Value - e->Vars[1].Value + 1);
            if (c->geometry() != g)
                c->setGeometry(g);
        }
    }
    Q_EMIT AfterLayout();
}

void TLayoutPanel::RealignQuietly()
{
    // Qt does not support exceptions leaving an event handler, so a failed pass ends here as a
    // message.
    try {
        AlignControls();
        // A pass that succeeds arms the message again, so a later failure is shown.
        failureShown_ = false;
    } catch (const Exception &e) {
        // Raised from an event: shown once, as the program's handler shows any error.
        if (!failureShown_) {
            failureShown_ = true;
            ShowMessageBox(e.Message(), QCoreApplication::applicationName(), mb::OK | mb::ICONERROR);
        }
    }
}

void TLayoutPanel::resizeEvent(QResizeEvent *event)
{
    QFrame::resizeEvent(event);
    RealignQuietly();
}

void TLayoutPanel::showEvent(QShowEvent *event)
{
    QFrame::showEvent(event);
    RealignQuietly();
}

void TLayoutPanel::childEvent(QChildEvent *event)
{
    QFrame::childEvent(event);
    // The destructor raises the count this high; nothing is to be hooked or aligned from then on.
    if (lockCount_ >= (1 << 20))
        return;
    // The child may still be under construction when this event comes, so only its QObject side is
    // used.
    if (event->added() && event->child()->isWidgetType()) {
        event->child()->installEventFilter(this);
    } else if (event->removed()) {
        event->child()->removeEventFilter(this);
        // The pass drops the departed child's entry through DropRemovedChildren, which also
        // redirects the rules that named it.
        if (lockCount_ == 0 && !metrics_.empty())
            RealignQuietly();
    }
}

bool TLayoutPanel::eventFilter(QObject *watched, QEvent *event)
{
    // A child moved or resized from outside realigns the panel.
    if ((event->type() == QEvent::Move || event->type() == QEvent::Resize) && lockCount_ == 0
        && !metrics_.empty() && watched->parent() == this)
        RealignQuietly();
    // The event is only observed here and goes on to the base class.
    return QFrame::eventFilter(watched, event);
}

// ---- binding, removal and rules set in code ----------------------------------------------

void TLayoutPanel::Bind()
{
    const QList<QWidget *> kids = Children();
    const qsizetype n = qMin<qsizetype>(static_cast<qsizetype>(metrics_.size()), kids.size());
    auto childNamed = [&kids](const QString &name) -> QWidget * {
        if (name.isEmpty())
            return nullptr;
        for (QWidget *k : kids)
            if (k->objectName().compare(name, Qt::CaseInsensitive) == 0)
                return k;
        return nullptr;
    };
    std::vector<TChildMetrics *> boundNow;
    for (qsizetype i = 0; i < n; ++i) {
        TChildMetrics &e = *metrics_[i];
        if (!e.Control.isNull())
            continue;
        // The name comes first, so a list survives reordered children; the child in the same
        // position is the fallback for an empty or unknown name.
        QWidget *child = childNamed(e.ControlName);
        if (!child)
            child = kids[i];
        e.Control = child;
        e.ControlId = child;
        e.Bound = true;
        if (e.ControlName.isEmpty())
            e.ControlName = child->objectName();
        boundNow.push_back(&e);
    }
    // References are resolved in a second sweep, when the entries they point to have their
    // widgets. Only entries bound just now take part: those set in code have RelIndex -1 and would
    // see their reference replaced by the panel.
    for (TChildMetrics *e : boundNow) {
        for (TEdgeMetrics &edge : e->Edges) {
            const int idx = edge.RelIndex;
            if (idx < 0 || idx >= kids.size()) {
                edge.RelControl = this;
            } else if (idx < static_cast<int>(metrics_.size())) {
                // The index counts entries, which after matching by name need not be in child
                // order, so it goes through the entry's widget.
                const TChildMetrics &ref = *metrics_[idx];
                QWidget *rel = ref.Control;
                if (!rel)
                    rel = childNamed(ref.ControlName);
                edge.RelControl = rel ? rel : kids[idx];
            } else {
                edge.RelControl = kids[idx];
            }
        }
    }
}

void TLayoutPanel::DropRemovedChildren()
{
    // DropEntry erases from metrics_, so the search starts afresh after each removal. Entries not
    // yet bound are spared, as their widget may still come.
    for (;;) {
        TChildMetrics *gone = nullptr;
        for (const auto &e : metrics_)
            if (e->Bound && (e->Control.isNull() || e->Control->parentWidget() != this)) {
                gone = e.get();
                break;
            }
        if (!gone)
            return;
        DropEntry(gone);
    }
}

void TLayoutPanel::DropEntry(TChildMetrics *gone)
{
    // The widget may already be destroyed; its address serves only for comparison.
    QWidget *id = gone->ControlId;
    const auto &D = gone->Edges;
    // A follower inherits the reference of the dropped child, and its side too when that reference
    // is the panel. If A starts after the panel's left edge and B after A's right edge, B without
    // A must start after the panel's left edge and not its right one.
    auto take = [this](TEdgeMetrics &edge, const TEdgeMetrics &from) {
        edge.RelControl = from.RelControl;
        if (!from.RelControl || from.RelControl == this)
            edge.RelSide = from.RelSide;
    };
    for (const auto &other : metrics_) {
        if (other.get() == gone)
            continue;
        bool changed = false;
        for (int rule = 0; rule < 4; ++rule) {
            TEdgeMetrics &edge = other->Edges[rule];
            if (edge.RelControl != id || id == nullptr)
                continue;
            changed = true;
            if (rule < 2) {
                take(edge, D[rule]);
            } else {
                const quint8 size = rule == 2 ? LayoutSide::Width : LayoutSide::Height;
                const int first = rule == 2 ? 0 : 1;
                // A size taken from the dropped child has nothing left to follow, so the present
                // size is kept. Otherwise the child's second rule supplies the reference, or its
                // first one when the second gives a size and so names no position.
                if (edge.Side == size)
                    edge.Kind = LayoutKind::Keep;
                else
                    take(edge, D[rule].Side == size ? D[first] : D[rule]);
            }
        }
        // These equations may point into the variables of the dropped entry and must be gone
        // before it is erased.
        if (changed)
            DiscardEquations(other.get());
    }
    DiscardEquations(gone);
    std::erase_if(metrics_, [gone](const std::unique_ptr<TChildMetrics> &e) { return e.get() == gone; });
    dirty_ = true;
}

void TLayoutPanel::SetChildMetrics(QWidget *child, const std::array<TEdgeMetrics, 4> &edges, int minWidth,
                                   int maxWidth, int minHeight, int maxHeight)
{
    if (!child)
        return;
    // The new rules take effect at the next pass; none is started here.
    LockGuard lock(lockCount_);
    dirty_ = true;
    failureShown_ = false;
    TChildMetrics *entry = EntryOf(child);
    if (entry) {
        DiscardEquations(entry);
    } else {
        metrics_.push_back(std::make_unique<TChildMetrics>());
        entry = metrics_.back().get();
        entry->Control = child;
        entry->ControlId = child;
        entry->Bound = true;
    }
    entry->ControlName = child->objectName();
    entry->Edges = edges;
    // The reference is already known as a widget, so the stored position is cleared; null stands
    // for the panel.
    for (TEdgeMetrics &e : entry->Edges) {
        if (!e.RelControl)
            e.RelControl = this;
        e.RelIndex = -1;
    }
    entry->MinWidth = minWidth;
    entry->MaxWidth = maxWidth;
    entry->MinHeight = minHeight;
    entry->MaxHeight = maxHeight;
    // A reference without rules of its own keeps where it is.
    for (const TEdgeMetrics &e : edges) {
        // Without an entry the reference would have no variables, and VarsOf would throw when the
        // equations are built.
        QWidget *rel = e.RelControl;
        if (!rel || rel == this || rel == child || EntryOf(rel))
            continue;
        metrics_.push_back(std::make_unique<TChildMetrics>());
        TChildMetrics *ref = metrics_.back().get();
        ref->Control = rel;
        ref->ControlId = rel;
        ref->Bound = true;
        ref->ControlName = rel->objectName();
        ref->Edges = KeepEdges(this, LayoutSide::Right, LayoutSide::Bottom);
    }
}

// ---- the stored list ---------------------------------------------------------------------

void TLayoutPanel::ReadChildMetrics(const QVariantList &list)
{
    ListReader in(list);
    const int first = in.Int();
    // Two forms are read: a plain one that starts with the count, and a named one that starts with
    // a number below -9, then the count, and has a name before each entry. A plain list with one
    // entry holds 1 + 4 * 6 + 4 = 29 numbers.
    const bool named = first < -9;
    const int n = named ? in.Int() : first;
    if (n < 0)
        throw BadList();
    // Filled aside and moved in at the end, so a list that is rejected leaves the present rules
    // untouched.
    std::vector<std::unique_ptr<TChildMetrics>> read;
    for (int i = 0; i < n; ++i) {
        auto e = std::make_unique<TChildMetrics>();
        if (named)
            e->ControlName = in.String();
        for (TEdgeMetrics &edge : e->Edges) {
            edge.RelIndex = in.Int();
            const int side = in.Int(), fontUnits = in.Int(), relSide = in.Int(), kind = in.Int();
            edge.Value = in.Int();
            // Checked as int before narrowing to quint8, where 256 would pass as 0.
            if (side < 0 || side > 6 || relSide < 0 || relSide > 6 || kind < 0 || kind > 5 || fontUnits < 0
                || fontUnits > 1)
                throw BadList();
            edge.Side = static_cast<quint8>(side);
            edge.FontUnits = fontUnits == 1;
            edge.RelSide = static_cast<quint8>(relSide);
            edge.Kind = static_cast<quint8>(kind);
        }
        e->MinWidth = in.Int();
        e->MaxWidth = in.Int();
        e->MinHeight = in.Int();
        e->MaxHeight = in.Int();
        read.push_back(std::move(e));
    }
    // Values left over show that the count and the contents disagree.
    if (!in.AtEnd())
        throw BadList();

    // The equations point into the entries about to be replaced, so they go first.
    DiscardAllEquations();
    metrics_ = std::move(read);
    failureShown_ = false;
    if (named) {
        needsBinding_ = true;
    } else {
        needsBinding_ = false;
        Bind();
    }
    dirty_ = true;
    // With fewer children than entries the pass is left to a later event, when the rest may have
    // been created.
    if (Children().size() >= n)
        AlignControls();
}

QVariantList TLayoutPanel::WriteChildMetrics()
{
    DropRemovedChildren();
    // Binding must come before the loop below: an entry still unbound would not be found for its
    // child, and a second one would be added.
    if (needsBinding_) {
        needsBinding_ = false;
        Bind();
    }
    const QList<QWidget *> kids = Children();
    // Each child gets an entry here, so that positions in kids and positions in the written list
    // agree.
    for (QWidget *k : kids)
        if (!EntryOf(k))
            SetChildMetrics(k, KeepEdges(this, LayoutSide::Width, LayoutSide::Height));

    QVariantList out;
    // -10 lies below the -9 that ReadChildMetrics tests for, so the list is read back as a named
    // one.
    out << -10 << static_cast<int>(kids.size());
    for (QWidget *k : kids) {
        const TChildMetrics &e = *EntryOf(k);
        out << k->objectName();
        for (const TEdgeMetrics &edge : e.Edges) {
            int ref = -1;
            if (edge.RelControl && edge.RelControl != this) {
                // The position of the reference among the entries, which are written in
                // child order.
                if (!EntryOf(edge.RelControl))
                    throw ELayoutBadRelCtl();
                ref = static_cast<int>(kids.indexOf(edge.RelControl));
            }
            out << ref << int(edge.Side) << int(edge.FontUnits ? 1 : 0) << int(edge.RelSide) << int(edge.Kind)
                << edge.Value;
        }
        out << e.MinWidth << e.MaxWidth << e.MinHeight << e.MaxHeight;
    }
    return out;
}

bool TLayoutPanel::IsChildMetricsStored(const TLayoutPanel *ancestor) const
{
    if (metrics_.empty())
        return false;
    // Without an ancestor to compare with, or with a different number of entries, the list has to
    // be stored.
    if (!ancestor || ancestor->metrics_.size() != metrics_.size())
        return true;
    auto nameOf = [](const TChildMetrics &e) { return e.Control ? e.Control->objectName() : e.ControlName; };
    // The two panels hold different widgets, so references are compared by name. The panel itself
    // counts as an empty name, which makes rules relative to their own panel equal.
    auto refName = [](const TLayoutPanel *panel, const TEdgeMetrics &edge) {
        return !edge.RelControl || edge.RelControl == panel ? QString() : edge.RelControl->objectName();
    };
    for (size_t i = 0; i < metrics_.size(); ++i) {
        const TChildMetrics &a = *metrics_[i];
        const TChildMetrics &b = *ancestor->metrics_[i];
        if (nameOf(a).compare(nameOf(b), Qt::CaseInsensitive) != 0 || a.MinWidth != b.MinWidth
            || a.MaxWidth != b.MaxWidth || a.MinHeight != b.MinHeight || a.MaxHeight != b.MaxHeight)
            return true;
        for (int r = 0; r < 4; ++r) {
            const TEdgeMetrics &x = a.Edges[r];
            const TEdgeMetrics &y = b.Edges[r];
            if (x.Side != y.Side || x.FontUnits != y.FontUnits || x.RelSide != y.RelSide || x.Kind != y.Kind)
                return true;
            const bool valued = x.Kind == LayoutKind::Percent || x.Kind == LayoutKind::Before
                                || x.Kind == LayoutKind::After || x.Kind == LayoutKind::Absolute;
            if (valued && x.Value != y.Value)
                return true;
            // The range test relies on the kinds from Percent to Offset being numbered side by
            // side.
            const bool referenced = x.Kind >= LayoutKind::Percent && x.Kind <= LayoutKind::Offset;
            if (referenced && refName(this, x).compare(refName(ancestor, y), Qt::CaseInsensitive) != 0)
                return true;
        }
    }
    return false;
}
