#pragma once
// Keeps an edit's text within a number of characters. Like a maximum length, it leaves out
// what does not fit of an insertion (the characters just before the cursor), but it counts
// characters, so a pair of UTF-16 units is one character and is never split.

#include <QValidator>

namespace widgets {

class WidthValidator : public QValidator {
public:
    // most points at the limit, which the owner may change at any time.
    WidthValidator(const int* most, QObject* parent) : QValidator(parent), m_most(most) {}
    State validate(QString& input, int& pos) const override;

private:
    const int* m_most;
};

} // namespace widgets
