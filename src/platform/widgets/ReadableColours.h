#pragma once
// Texts stay readable on what they are drawn on, under every look.
//
// A window fixes some colours for itself: a control's own text colour (its dynamic property
// "textColour", or its style sheet's "color"), a bar's or panel's own background under labels
// that take the look's text colour.
// A look (a skin) changes the colours around them. Wherever such a text would read at less
// than 4.5 : 1 against its background, it is drawn in the nearest shade of its colour (the
// same hue, lighter or darker) that reads; where it reads, it keeps its colour. This is done
// when a label, check box, radio button or edit is shown, when its colours change, and
// again at every change of the look.

#include <QColor>

class QWidget;

namespace widgets {

// The contrast of two colours by their relative luminance, as the accessibility guidelines
// measure it: 1 (alike) to 21 (black on white).
double contrastRatio(const QColor& a, const QColor& b);

// The colour itself where it reads on the background at the ratio; otherwise the shade of
// it nearest to it (mixed towards white or towards black) that does.
QColor readableShade(const QColor& colour, const QColor& background, double ratio = 4.5);

// Keeps the texts of every window readable from now on (once installed, later calls go over
// the windows again, as after a change of the look).
void keepTextsReadable();

// Goes over one control now (tests, and controls whose colours were set in code).
void makeTextReadable(QWidget* control);

} // namespace widgets
