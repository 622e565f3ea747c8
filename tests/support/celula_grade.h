// A data grid as a user works it: typing into a cell (the cell made current, its editor opened,
// the old text erased, the new one typed, a '.' becoming the decimal separator, and Enter), and a
// row clicked.
#pragma once
#include "platform/data/query.h"
#include "platform/sysutils.h"
#include "platform/widgets/dbgrid.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QLineEdit>
#include <QModelIndex>
#include <QString>
#include <QTest>
#include <functional>

// The editor of a cell of the grid's current row (a text editor or a drop-down), opened as a
// double click opens it; null when none opened.
inline QWidget *EditorCelulaGrade(DBGrid *grade, const QString &campo)
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    const QModelIndex i = grade->model()->index(grade->CurrentLine(), grade->ColumnIndex(campo));
    grade->setFocus();
    grade->setCurrentIndex(i);
    grade->edit(i);
    QWidget *editor = nullptr;
    for (QWidget *w : grade->viewport()->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        if (w->isVisible() && (qobject_cast<QLineEdit *>(w) || qobject_cast<QComboBox *>(w)))
            editor = w;
    return editor;
}

// Types into a cell of the grid's current row: its editor, the old text erased, the text as
// given, Enter. False when no text editor opened.
inline bool DigitaCelulaAtual(DBGrid *grade, const QString &campo, const QString &texto)
{
    auto *e = qobject_cast<QLineEdit *>(EditorCelulaGrade(grade, campo));
    if (!e)
        return false;
    e->selectAll();
    QTest::keyClick(e, Qt::Key_Backspace);
    QTest::keyClicks(e, texto);
    QTest::keyClick(e, Qt::Key_Return);
    QCoreApplication::processEvents();
    return true;
}

// Chooses the item of that code in a drop-down cell of the grid's current row, then Enter.
// False when no drop-down opened or it has no such item.
inline bool EscolheCelulaAtual(DBGrid *grade, const QString &campo, const QString &codigo)
{
    auto *c = qobject_cast<QComboBox *>(EditorCelulaGrade(grade, campo));
    const int i = c ? c->findData(codigo) : -1;
    if (i < 0)
        return false;
    c->setCurrentIndex(i);
    QTest::keyClick(c, Qt::Key_Return);
    QCoreApplication::processEvents();
    return true;
}

// False when the grid has no such cell or no text editor opened on it.
inline bool DigitaCelulaGrade(DBGrid *grade, int linha, const QString &campo, const QString &texto)
{
    const QModelIndex i = grade->model()->index(linha, grade->ColumnIndex(campo));
    if (!i.isValid())
        return false;
    grade->setFocus();
    grade->setCurrentIndex(i);
    grade->edit(i);
    auto *e = grade->findChild<QLineEdit *>();
    if (!e)
        return false;
    e->selectAll();
    QTest::keyClick(e, Qt::Key_Backspace);
    QString t = texto;
    t.replace(u'.', FormatSettings().DecimalSeparator);
    QTest::keyClicks(e, t);
    QTest::keyClick(e, Qt::Key_Return);
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return true;
}

// The first row of the grid whose record meets the condition clicked in the field's cell, as a
// user clicks it (the grid's dataset then stands on that row); its line, or -1 when no row does.
inline int ClicaLinhaGrade(DBGrid *grade, const QString &campo, const std::function<bool(Query &)> &condicao)
{
    Query *q = grade->DataSet();
    for (int i = 0; i < grade->model()->rowCount(); ++i) {
        q->SetRecNo(i + 1);
        if (!condicao(*q))
            continue;
        const QModelIndex celula = grade->model()->index(i, grade->ColumnIndex(campo));
        grade->setFocus();
        QTest::mouseClick(grade->viewport(), Qt::LeftButton, {}, grade->visualRect(celula).center());
        QCoreApplication::processEvents();
        return i;
    }
    return -1;
}
