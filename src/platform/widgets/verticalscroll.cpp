#include "platform/widgets/verticalscroll.h"

#include <QFrame>
#include <QLayout>
#include <QScrollArea>
#include <QScrollBar>
#include <QString>
#include <QWidget>

QScrollArea *ScrollVertically(QWidget *widget)
{
    QWidget *parent = widget->parentWidget();
    auto *area = new QScrollArea(parent);
    area->setObjectName(widget->objectName() + QStringLiteral("Rolagem"));
    area->setFrameShape(QFrame::NoFrame);
    area->setWidgetResizable(true);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->setSizePolicy(widget->sizePolicy());
    const int barra = area->verticalScrollBar()->sizeHint().width();
    if (widget->maximumWidth() < QWIDGETSIZE_MAX)
        area->setMaximumWidth(widget->maximumWidth() + barra);
    if (QLayout *layout = parent ? parent->layout() : nullptr)
        delete layout->replaceWidget(widget, area);
    area->setWidget(widget);
    area->setMinimumWidth(widget->minimumSizeHint().width() + barra);
    return area;
}
