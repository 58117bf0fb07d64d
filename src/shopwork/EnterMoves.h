#pragma once
// Enter in one control moves the focus to another; the key goes no further. The control's own
// key handling set before, if any, still runs first. Works for every control with a key-press
// handler (edits, masked edits, combo boxes, grids).

#include "platform/widgets/DataLink.h"

#include <QWidget>

namespace shopwork {

template <class Control>
void enterMovesTo(Control* from, QWidget* to, Qt::FocusReason reason = Qt::OtherFocusReason)
{
    KeyPressEvent before = from->onKeyPress;
    from->onKeyPress = [before, to, reason](QChar& key) {
        if (before)
            before(key);
        if (key == QChar(13)) {
            key = QChar(0);
            to->setFocus(reason);
        }
    };
}

} // namespace shopwork
