#pragma once
// A framed group of radio buttons with one selected item index, as the settings window
// uses it: -1 means no item selected; an index past the last item selects the last one.

#include <QGroupBox>
#include <QStringList>

class QButtonGroup;
class QRadioButton;

class RadioGroup : public QGroupBox {
    Q_OBJECT
public:
    explicit RadioGroup(QWidget* parent = nullptr);

    void setItems(const QStringList& items);
    QStringList items() const { return m_items; }
    int count() const { return int(m_items.size()); }
    QRadioButton* button(int index) const;

    int itemIndex() const;
    // Below -1 selects nothing, past the end selects the last item.
    void setItemIndex(int index);

signals:
    // Each change of the selected item, made by the user or by the program.
    void itemIndexChanged(int index);

private:
    QButtonGroup* m_group;
    QStringList m_items;
    QList<QRadioButton*> m_buttons;
    bool m_quiet = false;
};
