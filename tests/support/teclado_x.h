// A person at a real X server: the screen's window brought to the front by the window manager,
// clicks and keys sent by the X server's test extension (xdotool), as a keyboard and a mouse
// send them. The test program runs on the X server scripts/xserver_test.sh starts (the xcb
// platform); anywhere else these tests are skipped.
#pragma once
#include <QApplication>
#include <QGuiApplication>
#include <QPoint>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTest>
#include <QWidget>
#include <functional>
#include <gtest/gtest.h>

namespace teclado_x {

// True when the program runs on an X server (not the offscreen platform of the other tests).
inline bool NoServidorX() { return QGuiApplication::platformName() == QLatin1String("xcb"); }

// Runs xdotool with the arguments; false (a failure recorded) when it does not end well.
inline bool Xdotool(const QStringList &argumentos)
{
    QProcess p;
    p.start(QStringLiteral("xdotool"), argumentos);
    if (!p.waitForFinished(10000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        ADD_FAILURE() << "xdotool " << argumentos.join(u' ').toStdString() << ": "
                      << p.readAllStandardError().toStdString();
        return false;
    }
    return true;
}

// Waits for the condition while the program handles the events the X server sends; false when
// it does not hold within the bound (a limit for a stuck screen, not a measure of speed).
inline bool Espera(const std::function<bool()> &condicao, int limiteMs = 10000)
{
    return QTest::qWaitFor(condicao, limiteMs);
}

inline QString Janela(const QWidget *w) { return QString::number(w->window()->winId()); }

// Shows the window and has the window manager bring it to the front with the keyboard focus.
inline bool Ativa(QWidget *janela)
{
    janela->show();
    if (!QTest::qWaitForWindowExposed(janela))
        return false;
    if (!Xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), Janela(janela)}))
        return false;
    return Espera([janela] { return QApplication::activeWindow() == janela->window(); });
}

// A left click at the point of the widget (its middle by default).
inline bool Clica(QWidget *w, QPoint ponto = QPoint(-1, -1))
{
    if (ponto == QPoint(-1, -1))
        ponto = w->rect().center();
    const QPoint naJanela = w->mapTo(w->window(), ponto);
    return Xdotool({QStringLiteral("mousemove"), QStringLiteral("--window"), Janela(w), QString::number(naJanela.x()),
                    QString::number(naJanela.y()), QStringLiteral("click"), QStringLiteral("1")});
}

// Types the text on the keyboard, into the window that has the focus.
inline bool Digita(const QString &texto)
{
    return Xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("5"), texto});
}

// Presses keys by their X names ("Tab", "Return", "F10", "ctrl+v").
inline bool Teclas(const QStringList &nomes)
{
    return Xdotool(QStringList{QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("5")} + nomes);
}

} // namespace teclado_x
