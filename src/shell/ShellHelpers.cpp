/*
 * Only the palette's Window colour changes, to mid grey; the other roles keep their values.
 */
#include "shell/ShellHelpers.h"

#include <QColor>
#include <QPalette>
#include <QWidget>

namespace shell {

void paintBarBackground(QWidget* bar)
{
    QPalette grey = bar->palette();
    grey.setColor(QPalette::Window, QColor(128, 128, 128));
    bar->setPalette(grey);
}

} // namespace shell
