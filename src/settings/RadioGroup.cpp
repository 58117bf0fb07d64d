/*
 * The radio buttons sit in an exclusive QButtonGroup whose ids are the item indexes, so checkedId
 * is the index and -1 means none. itemIndexChanged comes from idToggled, or directly when
 * setItemIndex clears.
 */
#include "settings/RadioGroup.h"

#include <QButtonGroup>
#include <QRadioButton>
#include <QVBoxLayout>

RadioGroup::RadioGroup(QWidget* parent) : QGroupBox(parent), m_group(new QButtonGroup(this))
{
    m_group->setExclusive(true);
    new QVBoxLayout(this);
    connect(m_group, &QButtonGroup::idToggled, this, [this](int id, bool checked) {
        // A switch toggles two buttons; only the one turning on emits, so each change emits once.
        if (checked && !m_quiet)
            emit itemIndexChanged(id);
    });
}

void RadioGroup::setItems(const QStringList& items)
{
    // The rebuild is silent and the new buttons start unchecked, so the index becomes -1 with no
    // signal.
    m_quiet = true;
    for (QRadioButton* b : m_buttons) {
        m_group->removeButton(b);
        delete b;
    }
    m_buttons.clear();
    m_items = items;
    for (int i = 0; i < items.size(); ++i) {
        auto* b = new QRadioButton(items[i], this);
        b->setObjectName(objectName() + QStringLiteral("Item%1").arg(i));
        m_group->addButton(b, i);
        layout()->addWidget(b);
        m_buttons.append(b);
    }
    m_quiet = false;
}

QRadioButton* RadioGroup::button(int index) const
{
    return index >= 0 && index < m_buttons.size() ? m_buttons[index] : nullptr;
}

int RadioGroup::itemIndex() const { return m_group->checkedId(); }

void RadioGroup::setItemIndex(int index)
{
    // With 3 items, 7 becomes 2; with no items, any index becomes -1.
    if (index < -1)
        index = -1;
    if (index >= count())
        index = count() - 1;
    if (index == itemIndex())
        return;
    if (index < 0) {
        // An exclusive group refuses to uncheck its checked button, so exclusivity is lifted for
        // the moment.
        m_group->setExclusive(false);
        if (QAbstractButton* b = m_group->checkedButton())
            b->setChecked(false);
        m_group->setExclusive(true);
        emit itemIndexChanged(-1);
        return;
    }
    m_buttons[index]->setChecked(true);
}
