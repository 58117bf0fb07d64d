#include "platform/widgets/WidthValidator.h"

#include "platform/db/TextWidth.h"

namespace widgets {

QValidator::State WidthValidator::validate(QString& input, int& pos) const
{
    int excess = db::charCount(input) - *m_most;
    while (excess > 0 && !input.isEmpty()) {
        // The character before the cursor, or the last one when none is before it.
        int at = pos > 0 ? pos : int(input.size());
        int n = at >= 2 && input.at(at - 1).isLowSurrogate() && input.at(at - 2).isHighSurrogate() ? 2 : 1;
        input.remove(at - n, n);
        if (pos >= at)
            pos -= n;
        --excess;
    }
    return Acceptable;
}

} // namespace widgets
