#include "platform/widgets/waitnotice.h"

#include <QApplication>
#include <QMainWindow>
#include <QObject>
#include <QStatusBar>
#include <QString>
#include <QWidget>

using namespace Qt::StringLiterals;

namespace {

// The status line of the program's main window, when there is one on screen.
QStatusBar *statusLine()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *janela = qobject_cast<QMainWindow *>(w); janela && janela->isVisible())
            if (auto *barra = janela->findChild<QStatusBar *>(QString(), Qt::FindDirectChildrenOnly))
                return barra;
    return nullptr;
}

bool cursorShown = false;

} // namespace

QString DatabaseWaitText(int seconds)
{
    return u"Aguardando a resposta do banco de dados… %1 s"_s.arg(seconds);
}

void ShowDatabaseWait(int seconds)
{
    // The window's thread is inside the statement: nothing is processed meanwhile, so what
    // changes is painted at once.
    if (seconds > 0 && !cursorShown) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        cursorShown = true;
    } else if (seconds <= 0 && cursorShown) {
        QApplication::restoreOverrideCursor();
        cursorShown = false;
    }
    if (QStatusBar *barra = statusLine()) {
        if (seconds > 0)
            barra->showMessage(DatabaseWaitText(seconds));
        else
            barra->clearMessage();
        barra->repaint();
    }
}
