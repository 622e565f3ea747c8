// A panel that may be taller than the window it sits in (a stack of filters, say) scrolls up
// and down on its own, so the window can be as short as the work area and its buttons stay in
// sight.
#pragma once
#include <QScrollArea>
#include <QWidget>

class QScrollArea;
class QWidget;

// Moves the widget into a scroll area that takes its place in its parent's layout: scrolled
// vertically when the room is shorter than the widget, never horizontally (the area is as
// wide as the widget needs). Returns the area, named after the widget with "Rolagem".
QScrollArea *ScrollVertically(QWidget *widget);
