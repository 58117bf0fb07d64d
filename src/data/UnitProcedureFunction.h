#pragma once
// The procedures that the data-entry windows share: Enter as Tab, and the switch of a
// window's navigator pair between browsing and editing.

#include <QChar>

class QWidget;
class DBNavigator;

// Called from an edit's key-press handler with its window, the key typed, the edit's text
// length and its most characters. Enter moves the focus to the next control in tab order
// (from the last one back to the first) and is swallowed; in a data grid Enter stays with
// the grid, unless the length equals the maximum, when it is swallowed without a move.
// Any other key passes unchanged.
void EnterAsTab(QWidget* form, QChar& key, int currentLength, int maxLength);

// While a record is inserted or edited: the save navigator on, the browse navigator off.
void EnableEditNavigator(DBNavigator* browse, DBNavigator* save);
// While browsing: the save navigator off, the browse navigator on.
void EnableBrowseNavigator(DBNavigator* browse, DBNavigator* save);
