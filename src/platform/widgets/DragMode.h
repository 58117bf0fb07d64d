#pragma once
// The drag mode of a control. In automatic mode a left mouse press on the control (or on any
// part of it, such as a grid's cells) starts a drag instead of reaching it: the control does
// not react to clicks and a click does not give it the focus, while its look stays as it
// is (it is not disabled, and keys still reach it once it has the focus). The service-order
// window locks its fields this way while an order is only browsed.

class QWidget;

enum class DragMode { Manual, Automatic };

void setDragMode(QWidget* control, DragMode mode);
DragMode dragMode(const QWidget* control);
