/*
 * Forces upper case, by a validator or by a textEdited handler.
 */
#include "platform/widgets/uppercase.h"

#include <QLineEdit>
#include <QObject>
#include <QString>
#include <QValidator>

QValidator::State UpperCaseValidator::validate(QString &input, int &) const
{
    input = input.toUpper();
    return Acceptable;
}

void UpperCaseOnTyping(QLineEdit *edit)
{
    QObject::connect(edit, &QLineEdit::textEdited, edit, [edit](const QString &text) {
        // setText moves the cursor to the end, so its position is saved first.
        const int cursor = edit->cursorPosition();
        edit->setText(text.toUpper());
        edit->setCursorPosition(cursor);
    });
}
