#pragma once
// A word-wrapped label that may end a line inside a run of blanks. The plain label keeps a
// leading run of blanks and the word after it on one line even when they do not fit, so the
// word runs past the right edge; here the line ends after the blanks and the word begins the
// next line, as the text is meant to be read.

#include <QLabel>

namespace updater {

class BlankRunLabel : public QLabel {
    Q_OBJECT
public:
    using QLabel::QLabel;

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace updater
