#include "platform/widgets/verticalscroll.h"

#include <QApplication>
#include <QEvent>
#include <QFrame>
#include <QLayout>
#include <QObject>
#include <QScrollArea>
#include <QScrollBar>
#include <QSize>
#include <QString>
#include <QVBoxLayout>
#include <QWidget>

namespace {

// As wide as its widget needs beside the vertical scroll bar, also when the widget's contents
// change after it was moved in (controls added, texts set); as tall as the room it is given.
class VerticalScrollArea : public QScrollArea {
public:
    explicit VerticalScrollArea(QWidget *parent) : QScrollArea(parent) {}

    int Barra() const { return verticalScrollBar()->sizeHint().width() + 2 * frameWidth(); }

    QSize sizeHint() const override
    {
        const QSize base = QScrollArea::sizeHint();
        return widget() ? QSize(std::max(widget()->sizeHint().width() + Barra(), minimumWidth()), base.height()) : base;
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::LayoutRequest && watched == widget()) {
            const int largura = widget()->minimumSizeHint().width() + Barra();
            if (largura != minimumWidth())
                setMinimumWidth(largura);
            updateGeometry();
        }
        return QScrollArea::eventFilter(watched, event);
    }
};

} // namespace

QScrollArea *ScrollVertically(QWidget *widget)
{
    QWidget *parent = widget->parentWidget();
    auto *area = new VerticalScrollArea(parent);
    area->setObjectName(widget->objectName() + QStringLiteral("Rolagem"));
    area->setFrameShape(QFrame::NoFrame);
    area->setFocusPolicy(Qt::NoFocus);   // Tab goes from control to control, never to the area
    area->setWidgetResizable(true);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->setSizePolicy(widget->sizePolicy());
    if (widget->maximumWidth() < QWIDGETSIZE_MAX)
        area->setMaximumWidth(widget->maximumWidth() + area->Barra());
    if (QLayout *layout = parent ? parent->layout() : nullptr)
        delete layout->replaceWidget(widget, area);
    area->setWidget(widget);   // watches the widget's events from here on
    area->setMinimumWidth(widget->minimumSizeHint().width() + area->Barra());
    // the panels around it measured again at once: a window not shown yet would otherwise open
    // at the size the panel needed before it scrolled
    for (QWidget *w = area; w && !w->isWindow(); w = w->parentWidget())
        w->updateGeometry();
    // a control that takes the focus (Tab, Enter, the program) is scrolled into sight
    QObject::connect(qApp, &QApplication::focusChanged, area, [area](QWidget *, QWidget *agora) {
        if (agora && area->widget() && area->widget()->isAncestorOf(agora))
            area->ensureWidgetVisible(agora);
    });
    return area;
}

QWidget *ScrollingContents(QWidget *page)
{
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *contents = new QWidget(page);
    layout->addWidget(contents);
    ScrollVertically(contents);
    return contents;
}
