#pragma once

#include <QLineEdit>
#include <QValidator>

// Forces what is typed into an edit to upper case, letter by letter, so the length (and with
// it the edit's maximum length) never changes.
class UpperCaseValidator : public QValidator {
public:
    using QValidator::QValidator;

    State validate(QString &input, int &) const override
    {
        for (QChar &c : input)
            c = c.toUpper();
        return Acceptable;
    }

    static void apply(QLineEdit *edit) { edit->setValidator(new UpperCaseValidator(edit)); }
};
