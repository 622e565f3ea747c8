// Typing into a cell of a data grid as a user does: the cell made current, its editor opened,
// the old text erased, the new one typed (a '.' becomes the decimal separator) and Enter.
#pragma once
#include "platform/sysutils.h"
#include "platform/widgets/dbgrid.h"

#include <QCoreApplication>
#include <QEvent>
#include <QLineEdit>
#include <QModelIndex>
#include <QString>
#include <QTest>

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
