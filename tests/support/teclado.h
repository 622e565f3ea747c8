// A person's keys and clicks on a screen, sent as Qt's test events: the pages that hold a control
// brought to the front by clicks on their tabs, text typed key by key (an accented letter, which
// QTest::keyClicks cannot type, as a key event of its own), a combo's entry picked, a key pressed
// where the focus is. teclado_x.h sends the same through a real X server.
#pragma once
#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QList>
#include <QString>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>
#include <utility>

namespace teclado {

// The tab widgets that hold the control inside the window, each with the page it is on,
// outermost first.
inline QList<std::pair<QTabWidget *, QWidget *>> PaginasDe(QWidget *alvo, QWidget *janela)
{
    QList<std::pair<QTabWidget *, QWidget *>> paginas;
    for (QWidget *w = alvo; w && w != janela; w = w->parentWidget())
        if (auto *tw = qobject_cast<QTabWidget *>(w->parentWidget() ? w->parentWidget()->parentWidget() : nullptr))
            paginas.prepend({tw, w});
    return paginas;
}

// The pages that hold the control brought to the front, as their tabs are clicked.
inline void MostraPaginas(QWidget *alvo, QWidget *janela)
{
    for (const auto &[tw, pagina] : PaginasDe(alvo, janela))
        QTest::mouseClick(tw->tabBar(), Qt::LeftButton, {}, tw->tabBar()->tabRect(tw->indexOf(pagina)).center());
    QApplication::processEvents();
}

// The control of that name on the window (a failure recorded when there is none).
template <typename T>
T *Em(QWidget *janela, const char *nome)
{
    T *w = janela->findChild<T *>(QString::fromLatin1(nome));
    EXPECT_NE(w, nullptr) << nome;
    return w;
}

// The text typed into the widget, a key per character: a line break is Return, an accented
// letter a key event carrying it.
inline void DigitaTexto(QWidget *destino, const QString &texto)
{
    for (const QChar ch : texto) {
        if (ch == u'\n') {
            QTest::keyClick(destino, Qt::Key_Return);
        } else if (ch.unicode() < 128) {
            QTest::keyClick(destino, ch.toLatin1());
        } else {
            QKeyEvent tecla(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
            QCoreApplication::sendEvent(destino, &tecla);
        }
    }
}

// The edit's text selected and erased, the new text typed, the edit left with the key given.
inline void ApagaEDigita(QLineEdit *e, const QString &texto, Qt::Key saida = Qt::Key_Tab)
{
    e->setFocus();
    e->selectAll();
    QTest::keyClick(e, Qt::Key_Delete);
    DigitaTexto(e, texto);
    QTest::keyClick(e, saida);
}

// Text typed into the window's edit of that name, its pages brought to the front first, left
// with the key given.
inline void Escreve(QWidget *janela, const char *nome, const QString &texto, Qt::Key saida = Qt::Key_Tab)
{
    auto *e = Em<QLineEdit>(janela, nome);
    ASSERT_NE(e, nullptr);
    MostraPaginas(e, janela);
    QApplication::setActiveWindow(janela->window());
    ApagaEDigita(e, texto, saida);
    QApplication::processEvents();
}

// The entry of the combo's list that begins with the text, picked as a click in its list
// does; then the focus leaves the combo.
inline void Escolhe(QWidget *janela, const char *nome, const QString &texto)
{
    auto *c = Em<QComboBox>(janela, nome);
    ASSERT_NE(c, nullptr);
    MostraPaginas(c, janela);
    ASSERT_TRUE(c->isEnabled()) << nome;   // a choice a person can make
    c->setFocus();
    const int i = c->findText(texto, Qt::MatchStartsWith);
    ASSERT_GE(i, 0) << nome << " " << texto.toStdString();
    c->setCurrentIndex(i);
    Q_EMIT c->activated(i);
    QTest::keyClick(c, Qt::Key_Tab);
    QApplication::processEvents();
}

// The key pressed where the focus is on the window (on the window when the focus is elsewhere).
inline void Tecla(QWidget *janela, Qt::Key tecla, Qt::KeyboardModifiers modificadores = Qt::NoModifier)
{
    QWidget *foco = QApplication::focusWidget();
    QTest::keyClick(foco && janela->isAncestorOf(foco) ? foco : janela, tecla, modificadores);
    QApplication::processEvents();
}

} // namespace teclado
