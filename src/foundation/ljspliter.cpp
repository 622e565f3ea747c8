/*
 * Draws a thin bar between sibling widgets with a small arrow button over it, and hides, shows or
 * resizes the widget on the bar's aligned side. The button is a sibling of the bar, so the bar
 * itself has to place, show, hide, reparent and delete it; UpdateButton does the placing after a
 * move, resize or paint. A click travels by name: the button drops its first two characters, finds
 * that splitter in its window and calls Recolhe or Restaura. The neighbour is found by geometry
 * when a collapse or drag starts, then kept in a guarded pointer until the restore or release.
 */
#include "foundation/ljspliter.h"

#include <QEvent>
#include <QFont>
#include <QLayout>
#include <QMouseEvent>
#include <QMoveEvent>
#include <QObject>
#include <QPaintEvent>
#include <QPainter>
#include <QPalette>
#include <QPoint>
#include <QRect>
#include <QResizeEvent>
#include <QSize>
#include <QSizePolicy>
#include <QString>
#include <QStyle>
#include <QStyleOption>
#include <QStyleOptionToolButton>
#include <QStylePainter>
#include <QToolButton>
#include <QWidget>

namespace {

constexpr int kThickness = 8;
constexpr int kMinNeighbourSize = 30;

bool Horizontal(TAlign a) { return a == alLeft || a == alRight; }

} // namespace

// ---- TljSplitterButton -------------------------------------------------------------------

TljSplitterButton::TljSplitterButton(QWidget *parent) : QToolButton(parent)
{
    setFont(QFont(QStringLiteral("Webdings"), 10));
    setAutoRaise(true);
    setText(QStringLiteral("n"));
    // Clicking the arrow must not take the keyboard focus from the field being edited.
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::ArrowCursor);
    connect(this, &QToolButton::clicked, this, [this] {
        QWidget *owner = window();
        if (!owner)
            return;
        const QString name = objectName().mid(2);
        // findChild searches only descendants, so a splitter that is itself the window has to be
        // compared by name first. With the "sb" prefix, button "sbBarra" looks for splitter
        // "Barra".
        TljSplitter *splitter = owner->objectName() == name ? qobject_cast<TljSplitter *>(owner)
                                                            : owner->findChild<TljSplitter *>(name);
        // An unnamed splitter has a button called just "sb", which leaves an empty name here.
        // Searching with it could hit some other unnamed splitter, so the click does nothing: a
        // splitter needs an object name for its button to work.
        if (!splitter || name.isEmpty())
            return;
        if (splitter->Recolhido())
            splitter->Restaura();
        else
            splitter->Recolhe();
    });
}

void TljSplitterButton::Click()
{
    // Emits clicked, so the handler connected in the constructor does the work; on a disabled
    // button nothing happens.
    click();
}

void TljSplitterButton::paintEvent(QPaintEvent *)
{
    // The caption is a Webdings character code; it is drawn as the arrow it stands for.
    QStylePainter p(this);
    QStyleOptionToolButton opt;
    initStyleOption(&opt);
    // Without this the style would also print the caption's raw digit under the arrow.
    opt.text.clear();
    p.drawComplexControl(QStyle::CC_ToolButton, opt);
    QStyleOption arrow;
    arrow.initFrom(this);
    arrow.rect = rect().adjusted(2, 2, -2, -2);
    const QString t = text();
    // PE_CustomBase marks "no arrow": captions other than "3" to "6", such as the initial "n", end
    // as a filled square.
    QStyle::PrimitiveElement pe = QStyle::PE_CustomBase;
    if (t == QLatin1String("3"))
        pe = QStyle::PE_IndicatorArrowLeft;
    else if (t == QLatin1String("4"))
        pe = QStyle::PE_IndicatorArrowRight;
    else if (t == QLatin1String("5"))
        pe = QStyle::PE_IndicatorArrowUp;
    else if (t == QLatin1String("6"))
        pe = QStyle::PE_IndicatorArrowDown;
    if (pe != QStyle::PE_CustomBase) {
        p.drawPrimitive(pe, arrow);
    } else {
        const QRect r = rect().adjusted(4, 4, -4, -4);
        p.fillRect(r, palette().color(QPalette::ButtonText));
    }
}

// ---- TljSplitter -------------------------------------------------------------------------

TljSplitter::TljSplitter(QWidget *parent, TAlign align) : QWidget(parent), align_(align)
{
    ApplyAlignmentLook();
    FindOrCreateButton();
    UpdateButton();
    // The name is normally set after construction, so the button is renamed with it; otherwise its
    // click would look for the wrong splitter.
    connect(this, &QObject::objectNameChanged, this, [this](const QString &name) {
        if (botao_)
            botao_->setObjectName(QStringLiteral("sb") + name);
    });
}

TljSplitter::~TljSplitter()
{
    // Set before anything else so that UpdateButton and the event handler leave the button alone
    // during destruction. The button belongs to the parent widget and would outlive the bar, hence
    // the delete; if the parent destroyed it first, the guarded pointer is already null.
    destroying_ = true;
    if (botao_ && botao_->parentWidget() == parentWidget())
        delete botao_.data();
}

void TljSplitter::FindOrCreateButton()
{
    const QString name = QStringLiteral("sb") + objectName();
    if (QWidget *p = parentWidget(); p && !objectName().isEmpty())
        botao_ = p->window()->findChild<TljSplitterButton *>(name);
    if (!botao_) {
        // Created under the bar's parent because a child would be clipped to the bar's 8 pixels,
        // while the button measures 11 across it.
        botao_ = new TljSplitterButton(parentWidget());
        botao_->setObjectName(name);
    }
}

void TljSplitter::SetAlign(TAlign align)
{
    align_ = align;
    ApplyAlignmentLook();
    UpdateButton();
}

void TljSplitter::ApplyAlignmentLook()
{
    if (Horizontal(align_)) {
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
        setCursor(Qt::SplitHCursor);
        resize(kThickness, height());
    } else if (align_ == alTop || align_ == alBottom) {
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        setCursor(Qt::SplitVCursor);
        resize(width(), kThickness);
    } else {
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        unsetCursor();
        resize(kThickness, height());
    }
}

QSize TljSplitter::sizeHint() const
{
    return QSize(kThickness, kThickness);
}

QString TljSplitter::ArrowCaption() const
{
    // The arrow points the way the neighbour will go: a left-aligned bar shows "3" (left) while
    // open and "4" (right) once collapsed.
    switch (align_) {
    case alTop: return recolhido_ ? QStringLiteral("6") : QStringLiteral("5");
    case alBottom: return recolhido_ ? QStringLiteral("5") : QStringLiteral("6");
    case alLeft: return recolhido_ ? QStringLiteral("4") : QStringLiteral("3");
    case alRight: return recolhido_ ? QStringLiteral("3") : QStringLiteral("4");
    default: return QStringLiteral("n");
    }
}

void TljSplitter::UpdateButton()
{
    if (destroying_ || !botao_)
        return;
    QSize size(12, 12);
    if (Horizontal(align_))
        size = QSize(11, 12);
    else if (align_ == alTop || align_ == alBottom)
        size = QSize(12, 11);
    // Size, caption and position are each written only when they differ. This method also runs
    // from paintEvent, where unconditional changes would keep scheduling new repaints.
    if (botao_->size() != size)
        botao_->resize(size);
    const QString caption = ArrowCaption();
    if (botao_->text() != caption)
        botao_->setText(caption);
    // In the parent's coordinates, as the button is a sibling. A vertical bar at x 100, 8 wide,
    // with an 11 wide button gives 100 + 4 - 5 = 99, so the button overhangs the bar on both
    // sides.
    const QPoint pos(x() + width() / 2 - size.width() / 2, y() + height() / 2 - size.height() / 2);
    if (botao_->pos() != pos)
        botao_->move(pos);
    // Raised just once, so later updates don't disturb the stacking order of the siblings.
    if (!botao_->TrazidoFrente) {
        botao_->raise();
        botao_->TrazidoFrente = true;
    }
}

QWidget *TljSplitter::FindNeighbour() const
{
    QWidget *p = parentWidget();
    if (!p)
        return nullptr;
    // One pixel just outside the bar's aligned edge, level with its top-left corner: a bar at y 50
    // aligned to the top probes y 49. The sibling must cover that pixel, not merely touch the bar
    // somewhere along its length.
    QPoint probe;
    switch (align_) {
    case alTop: probe = QPoint(x(), y() - 1); break;
    case alBottom: probe = QPoint(x(), y() + height()); break;
    case alLeft: probe = QPoint(x() - 1, y()); break;
    case alRight: probe = QPoint(x() + width(), y()); break;
    default: return nullptr;
    }
    const bool towardsTopLeft = align_ == alTop || align_ == alLeft;
    for (QObject *o : p->children()) {
        QWidget *w = qobject_cast<QWidget *>(o);
        if (!w || w == this || w == botao_ || w->isWindow())
            continue;
        // Tested relative to the parent, so the search also works while the window itself is not
        // yet shown.
        if (!w->isVisibleTo(p) || !w->isEnabledTo(p))
            continue;
        QRect r = w->geometry();
        // An empty rectangle contains no point, so a sibling of zero width or height is treated as
        // one pixel thick on the probed side. With the bar and a zero-height sibling both at y 50,
        // alTop moves it to y 49, where the probe finds it.
        if (r.width() == 0)
            r = QRect(towardsTopLeft ? r.x() - 1 : r.x(), r.y(), 1, r.height());
        if (r.height() == 0)
            r = QRect(r.x(), towardsTopLeft ? r.y() - 1 : r.y(), r.width(), 1);
        if (r.contains(probe))
            return w;
    }
    return nullptr;
}

void TljSplitter::Recolhe()
{
    if (recolhido_)
        return;
    // Remembered because a hidden widget fails the visibility test of FindNeighbour and could not
    // be found again for the restore. With no neighbour the state stays open.
    vizinho_ = FindNeighbour();
    if (vizinho_) {
        vizinho_->hide();
        recolhido_ = true;
    }
    UpdateButton();
}

void TljSplitter::Restaura()
{
    if (!recolhido_ || !vizinho_)
        return;
    QWidget *n = vizinho_;
    n->show();
    if (align_ == alRight)
        move(n->x(), y());
    else if (align_ == alBottom)
        move(x(), n->y());
    vizinho_ = nullptr;
    recolhido_ = false;
    UpdateButton();
}

bool TljSplitter::event(QEvent *e)
{
    switch (e->type()) {
    case QEvent::ParentChange:
        if (!destroying_ && botao_) {
            // The button has to stay a sibling of the bar. setParent hides a widget, so its
            // visibility is set again afterwards.
            botao_->setParent(parentWidget());
            // shown with its splitter unless the splitter was hidden on purpose
            if (parentWidget())
                botao_->setVisible(!(testAttribute(Qt::WA_WState_ExplicitShowHide) && isHidden()));
            UpdateButton();
        }
        break;
    case QEvent::ShowToParent:
        if (botao_ && parentWidget())
            botao_->show();
        break;
    case QEvent::HideToParent:
        if (botao_ && !destroying_)
            botao_->hide();
        break;
    default:
        break;
    }
    return QWidget::event(e);
}

void TljSplitter::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), palette().color(QPalette::Button));
    UpdateButton();
}

void TljSplitter::moveEvent(QMoveEvent *e)
{
    QWidget::moveEvent(e);
    UpdateButton();
}

void TljSplitter::resizeEvent(QResizeEvent *e)
{
    QWidget::resizeEvent(e);
    UpdateButton();
}

void TljSplitter::mousePressEvent(QMouseEvent *e)
{
    // A collapsed bar cannot be dragged, since its neighbour is hidden.
    if (e->button() != Qt::LeftButton || recolhido_) {
        QWidget::mousePressEvent(e);
        return;
    }
    dragTarget_ = FindNeighbour();
    // Global coordinates, because the bar moves under the cursor during the drag and local ones
    // would shift with it.
    dragStart_ = e->globalPosition().toPoint();
    if (dragTarget_)
        dragStartSize_ = Horizontal(align_) ? dragTarget_->width() : dragTarget_->height();
}

void TljSplitter::mouseMoveEvent(QMouseEvent *e)
{
    QWidget *n = dragTarget_;
    if (!n || !(e->buttons() & Qt::LeftButton))
        return;
    // Measured from the press, not from the previous move, so distance lost to the minimum size is
    // not accumulated and the bar meets the cursor again on the way back.
    const QPoint d = e->globalPosition().toPoint() - dragStart_;
    int delta = 0;
    switch (align_) {
    case alLeft: delta = d.x(); break;
    case alRight: delta = -d.x(); break;
    case alTop: delta = d.y(); break;
    case alBottom: delta = -d.y(); break;
    default: return;
    }
    // For alRight, a start width of 200 and a move 50 to the left give 250; a move 300 to the
    // right would give -100 and is held at 30.
    const int size = qMax(kMinNeighbourSize, dragStartSize_ + delta);
    // A layout would undo a plain resize or move, so a neighbour it manages gets a fixed size and
    // the layout places both widgets.
    const bool inLayout = parentWidget() && parentWidget()->layout()
                          && parentWidget()->layout()->indexOf(n) >= 0;
    if (Horizontal(align_)) {
        if (inLayout) {
            n->setFixedWidth(size);
        } else {
            // Right and bottom neighbours keep their far edge: growing from 200 to 250 at x 400
            // moves the widget to x 350, and the 8 wide bar goes to 342.
            const int grow = size - n->width();
            if (align_ == alRight)
                n->setGeometry(n->x() - grow, n->y(), size, n->height());
            else
                n->resize(size, n->height());
            move(align_ == alRight ? n->x() - width() : n->x() + n->width(), y());
        }
    } else {
        if (inLayout) {
            n->setFixedHeight(size);
        } else {
            const int grow = size - n->height();
            if (align_ == alBottom)
                n->setGeometry(n->x(), n->y() - grow, n->width(), size);
            else
                n->resize(n->width(), size);
            move(x(), align_ == alBottom ? n->y() - height() : n->y() + n->height());
        }
    }
}

void TljSplitter::mouseReleaseEvent(QMouseEvent *e)
{
    dragTarget_ = nullptr;
    QWidget::mouseReleaseEvent(e);
}
