// The hourglass while an operation runs: the wait cursor from the guard's creation, the
// cursor before it again however the scope is left (an exception included). The cursor is
// the window thread's: an operation run on another thread (a second connection's work) shows
// none.
#pragma once
#include <QApplication>
#include <QThread>

class WaitCursor {
public:
    WaitCursor() : shown_(qApp && QThread::currentThread() == qApp->thread())
    {
        if (shown_)
            QApplication::setOverrideCursor(Qt::WaitCursor);
    }
    ~WaitCursor()
    {
        if (shown_)
            QApplication::restoreOverrideCursor();
    }
    WaitCursor(const WaitCursor &) = delete;
    WaitCursor &operator=(const WaitCursor &) = delete;

private:
    bool shown_;
};
