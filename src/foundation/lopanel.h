// A panel that places its children by stored edge rules instead of fixed coordinates.
// Each child has four rules (first horizontal, first vertical, second horizontal, second
// vertical); the panel turns them into small linear equations over the children's sides,
// orders them, evaluates them and moves the children at every realignment (resize, show,
// a child moved from outside, new rules).
#pragma once
#include "platform/exception.h"

#include <QChildEvent>
#include <QEvent>
#include <QFrame>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QResizeEvent>
#include <QShowEvent>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QWidget>
#include <array>
#include <memory>
#include <vector>

class TLayoutPanel;

// What of a control a rule speaks of. Right and bottom are inclusive pixel coordinates.
namespace LayoutSide {
enum : quint8 { Left = 0, Top = 1, Right = 2, Bottom = 3, Centre = 4, Width = 5, Height = 6 };
}
// How a rule combines its value with the reference.
namespace LayoutKind {
enum : quint8 { Keep = 0, Percent = 1, Before = 2, After = 3, Offset = 4, Absolute = 5 };
}

class ELayoutErr : public Exception {
public:
    using Exception::Exception;
    QString ClassName() const override { return QStringLiteral("ELayoutErr"); }
};
class ELayoutIncomplete : public ELayoutErr {
public:
    ELayoutIncomplete() : ELayoutErr(QStringLiteral("Too complicated layout metrics !")) {}
    QString ClassName() const override { return QStringLiteral("ELayoutIncomplete"); }
};
class ELayoutBadRelCtl : public ELayoutErr {
public:
    ELayoutBadRelCtl() : ELayoutErr(QStringLiteral("Relative control has no layout metrics !")) {}
    QString ClassName() const override { return QStringLiteral("ELayoutBadRelCtl"); }
};

struct TEdgeMetrics {
    QWidget *RelControl = nullptr;  // a sibling child or the panel itself (null = the panel)
    quint8 Side = 0;
    bool FontUnits = false;
    quint8 RelSide = 0;
    quint8 Kind = LayoutKind::Keep;
    int Value = 0;
    int RelIndex = -1;              // reference position as read, until bound

    TEdgeMetrics() = default;
    TEdgeMetrics(QWidget *rel, quint8 side, quint8 relSide, quint8 kind, int value = 0, bool fontUnits = false)
        : RelControl(rel), Side(side), FontUnits(fontUnits), RelSide(relSide), Kind(kind), Value(value) {}
};

struct TConstraint;

struct TLayoutVar {
    int Value = 0;
    TConstraint *Definer = nullptr;
    bool Known = false;
};

struct TConstraint {
    struct Term {
        TLayoutVar *Var = nullptr;
        float Coef = 1.0f;
    };
    std::array<Term, 3> Terms{};
    int TermCount = 0;
    float Constant = 0.0f;
    TLayoutVar *Target = nullptr;
    TLayoutVar *Opposite = nullptr;
    bool Leading = false;
    int MinSize = 0;
    int MaxSize = 0;

    int IndexOf(const TLayoutVar *v) const;
    bool AddTerm(TLayoutVar *v, float coef);   // false when it would exceed three terms
    void RemoveTerm(int index);
    int Evaluate() const;
};

struct TChildMetrics {
    QString ControlName;
    QPointer<QWidget> Control;
    QWidget *ControlId = nullptr;       // the bound child, kept to recognise it once deleted
    std::array<TEdgeMetrics, 4> Edges;
    int MinWidth = 0, MaxWidth = 0, MinHeight = 0, MaxHeight = 0;
    // working state
    std::array<TLayoutVar, 4> Vars{};   // left, top, right, bottom
    bool Built = false;
    bool Bound = false;                 // the entry has been matched to a child once
};

class TLayoutPanel : public QFrame {
    Q_OBJECT
    Q_PROPERTY(QVariantList ChildMetrics READ WriteChildMetrics WRITE ReadChildMetrics)
    Q_PROPERTY(bool LayoutEnabled READ LayoutEnabled WRITE SetLayoutEnabled)

public:
    explicit TLayoutPanel(QWidget *parent = nullptr);
    ~TLayoutPanel() override;

    // Runs a layout pass; raises ELayoutIncomplete or ELayoutBadRelCtl when the rules cannot
    // be solved (the children then stay where they were).
    void AlignControls();

    // The metrics list, one entry per child that has rules.
    const std::vector<std::unique_ptr<TChildMetrics>> &Metrics() const { return metrics_; }
    TChildMetrics *MetricsOf(const QWidget *child) const;

    // Gives a child its four rules (first horizontal, first vertical, second horizontal,
    // second vertical) and its size limits. Reference controls without rules get rules that
    // keep their current left, top, right and bottom.
    void SetChildMetrics(QWidget *child, const std::array<TEdgeMetrics, 4> &edges,
                         int minWidth = 0, int maxWidth = 0, int minHeight = 0, int maxHeight = 0);

    // The stored "ChildMetrics" list: integers and strings as written in a form layout.
    void ReadChildMetrics(const QVariantList &list);
    QVariantList WriteChildMetrics();
    // Whether the list is worth storing: there are metrics and, for a panel inherited from
    // `ancestor`, they differ from the ancestor's.
    bool IsChildMetricsStored(const TLayoutPanel *ancestor = nullptr) const;

    bool LayoutEnabled() const;
    void SetLayoutEnabled(bool value);   // only the form designer switches it; ignored here

Q_SIGNALS:
    void BeforeLayout();
    void AfterLayout();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void childEvent(QChildEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QList<QWidget *> Children() const;
    TChildMetrics *EntryOf(const QWidget *control) const;
    std::array<TLayoutVar *, 4> VarsOf(const QWidget *control);
    void Bind();
    void DropRemovedChildren();
    void DropEntry(TChildMetrics *entry);
    void DiscardEquations(TChildMetrics *entry);
    void DiscardAllEquations();
    void BuildEquations(TChildMetrics &entry);
    void BuildEquation(TChildMetrics &entry, int rule);
    void OrderEquations();
    bool KeepRuleBroken(const TChildMetrics &entry) const;
    int ConvertValue(const TEdgeMetrics &edge) const;
    void RealignQuietly();

    std::vector<std::unique_ptr<TChildMetrics>> metrics_;
    std::vector<std::unique_ptr<TConstraint>> pending_;
    std::vector<std::unique_ptr<TConstraint>> solved_;
    std::array<TLayoutVar, 4> panelVars_{};
    int fontHeight_ = 0;
    int lockCount_ = 0;
    bool dirty_ = false;
    bool needsBinding_ = false;
    bool failureShown_ = false;
};
