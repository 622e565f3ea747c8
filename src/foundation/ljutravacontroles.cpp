#include "foundation/ljutravacontroles.h"

#include "platform/data/query.h"
#include "platform/widgets/dbcontrols.h"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QByteArray>
#include <QCalendarWidget>
#include <QComboBox>
#include <QDebug>
#include <QLineEdit>
#include <QList>
#include <QObject>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScrollArea>
#include <QStackedWidget>
#include <QString>
#include <QTabWidget>
#include <QTextEdit>
#include <QWidget>
#include <array>

using namespace Qt::StringLiterals;

namespace {

constexpr int kSlots = 15;

// One locked container and the controls that were already disabled when it was locked.
// Both are kept by identity, so a screen opened again (same names, new widgets) never finds
// the slot of its closed predecessor, and equal names in sub-panels are never confused.
struct Slot {
    QPointer<QWidget> container;
    QString name;
    QList<QPointer<QWidget>> alreadyDisabled;
    bool used = false;

    bool Free() const { return !used; }
    void Clear()
    {
        container = nullptr;
        name.clear();
        alreadyDisabled.clear();
        used = false;
    }
};

std::array<Slot, kSlots> g_slots;
Slot *g_current = nullptr;

QList<QByteArray> &CompoundClasses()
{
    static QList<QByteArray> classes = {"QComboBox", "QAbstractSpinBox", "QAbstractItemView",
                                        "QTextEdit", "QPlainTextEdit", "QLineEdit", "QCalendarWidget"};
    return classes;
}

bool IsCompound(const QWidget *w)
{
    for (const QByteArray &c : CompoundClasses())
        if (w->inherits(c.constData()))
            return true;
    return false;
}

QList<QWidget *> ChildWidgets(const QWidget *w)
{
    QList<QWidget *> out;
    for (QObject *o : w->children()) {
        QWidget *c = qobject_cast<QWidget *>(o);
        if (c && !c->isWindow())
            out.append(c);
    }
    return out;
}

// Qt's plumbing on the way to the controls: the page stack of a tab widget and the
// viewport of a scroll box.
bool IsPageStack(const QWidget *w)
{
    if (qobject_cast<const QStackedWidget *>(w) && qobject_cast<const QTabWidget *>(w->parentWidget()))
        return true;
    const auto *area = qobject_cast<const QScrollArea *>(w->parentWidget());
    return area && area->viewport() == w;
}

// Qt's own helper widgets carry no name the program gave them.
bool HasBlankName(const QWidget *w)
{
    const QString n = w->objectName();
    return n.trimmed().isEmpty() || n.startsWith("qt_"_L1);
}

// The record view panel lays its controls out on an unnamed body widget, which stands for
// the panel itself.
bool IsRecordViewBody(const QWidget *w)
{
    return HasBlankName(w) && qobject_cast<const RecordViewPanel *>(w->parentWidget()) != nullptr;
}

// The controls a record view panel builds are locked with it, named or not.
bool InRecordView(const QWidget *w)
{
    const QWidget *parent = w->parentWidget();
    return parent && (qobject_cast<const RecordViewPanel *>(parent) || IsRecordViewBody(parent));
}

bool IsPage(const QWidget *w)
{
    return qobject_cast<const QStackedWidget *>(w->parentWidget()) != nullptr;
}

// The control's own Enabled flag (not the effect of a disabled parent).
bool OwnEnabled(const QWidget *w)
{
    return !w->testAttribute(Qt::WA_ForceDisabled);
}

Slot *SlotOf(const QWidget *container)
{
    for (Slot &s : g_slots)
        if (s.used && s.container == container)
            return &s;
    return nullptr;
}

Slot *FreeSlot()
{
    for (Slot &s : g_slots)
        if (s.Free())
            return &s;
    return nullptr;
}

void Visit(QWidget *container, int modo, Slot &slot)
{
    for (QWidget *child : ChildWidgets(container)) {
        if (IsRecordViewBody(child)) {
            Visit(child, modo, slot);
            continue;
        }
        if (HasBlankName(child) && !IsPage(child) && !IsPageStack(child) && !InRecordView(child))
            continue;
        const bool hasChildren = !ChildWidgets(child).isEmpty();
        if (hasChildren && !IsCompound(child)) {
            Visit(child, modo, slot);
            continue;
        }
        if (modo == TravaModo::Trava) {
            if (OwnEnabled(child))
                child->setEnabled(false);
            else
                slot.alreadyDisabled.append(child);
        } else if (!slot.alreadyDisabled.contains(child)) {
            child->setEnabled(true);
        }
    }
}

} // namespace

void RegistraControleComposto(const char *className)
{
    const QByteArray c(className);
    if (!CompoundClasses().contains(c))
        CompoundClasses().append(c);
}

int SlotsTravaEmUso()
{
    int n = 0;
    for (const Slot &s : g_slots)
        if (s.used && !s.container.isNull())
            ++n;
    return n;
}

bool TravaControles(QWidget *container, int modo, int recursao)
{
    if (!container)
        return false;
    if (recursao != 0) {
        if (g_current)
            Visit(container, modo, *g_current);
        return true;
    }

    // Slots of containers that no longer exist are free again.
    for (Slot &s : g_slots)
        if (s.used && s.container.isNull())
            s.Clear();

    Slot *slot = SlotOf(container);
    if (modo == TravaModo::Destrava && !slot)
        return true;
    if (modo == TravaModo::Trava && slot)
        return true;
    if (!slot)
        slot = FreeSlot();
    if (!slot) {
        // Every slot belongs to a living container: refuse instead of waiting for a free one.
        qWarning("TravaControles: nenhuma posicao livre para travar %s", qPrintable(container->objectName()));
        return false;
    }
    slot->used = true;
    slot->container = container;
    slot->name = container->objectName();
    g_current = slot;

    if (modo == TravaModo::Trava)
        slot->alreadyDisabled.clear();
    else
        container->setEnabled(true);

    Visit(container, modo, *slot);

    if (modo == TravaModo::Destrava)
        slot->Clear();
    g_current = nullptr;
    return true;
}
