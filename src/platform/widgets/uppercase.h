// Upper-case typing into line edits, so boxes of codes and plates hold what the server compares:
// a validator that turns everything that goes into the edit upper case (pasted text and text
// the program sets too), and a hook that turns only what the user types or pastes.
#pragma once
#include <QLineEdit>
#include <QString>
#include <QValidator>

class QLineEdit;

class UpperCaseValidator : public QValidator {
public:
    using QValidator::QValidator;
    State validate(QString &input, int &pos) const override;
};

// What the user types or pastes into the edit turns upper case as it goes in, the cursor kept
// where the user types; text the program sets is left as it is.
void UpperCaseOnTyping(QLineEdit *edit);
