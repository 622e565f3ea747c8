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
// wide as the widget needs, also when its contents change later). The area takes no focus; a
// control inside it that takes the focus is scrolled into sight. Returns the area, named after
// the widget with "Rolagem".
QScrollArea *ScrollVertically(QWidget *widget);

// Fills a page (of a tab widget, say) with such a scroll area and returns the widget inside it,
// on which the caller lays the page's controls out.
QWidget *ScrollingContents(QWidget *page);
