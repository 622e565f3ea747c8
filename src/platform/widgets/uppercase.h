// Upper-case typing: a validator that turns what is typed into a line edit into upper case as
// it is typed (pasted text too), so boxes of codes and plates hold what the server compares.
#pragma once
#include <QValidator>

class UpperCaseValidator : public QValidator {
public:
    using QValidator::QValidator;
    State validate(QString &input, int &pos) const override;
};
