#include "platform/widgets/DBLookupComboBox.h"

#include "platform/db/DataSource.h"
#include "platform/db/Dataset.h"
#include "platform/db/DbError.h"
#include "platform/db/Field.h"

#include <QAbstractItemView>
#include <QAbstractListModel>
#include <QKeyEvent>
#include <QListView>
#include <QScreen>
#include <QStyleOptionComboBox>
#include <QStylePainter>
#include <QWheelEvent>
#include <algorithm>
#include <optional>
#include <vector>

namespace {
constexpr int kPage = 200;       // rows read at a time as the list is scrolled
constexpr int kTypingPause = 1000; // ms after which typing starts a new search
}

// The list's rows as far as they have been read: the key and the name of each, as many as
// the open list shows at first, one page more whenever it is scrolled to its end.
class DBLookupListModel : public QAbstractListModel {
public:
    using QAbstractListModel::QAbstractListModel;

    void setList(db::Dataset* ds, const QString& keyField, const QString& listField)
    {
        m_ds = ds;
        m_keyField = keyField;
        m_listField = listField;
        reload(kPage);
    }

    // Read again from the first row, rows of them.
    void reload(int rows)
    {
        beginResetModel();
        m_rows.clear();
        m_last.reset();
        m_atEnd = false;
        endResetModel();
        readPage(rows);
    }

    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : int(m_rows.size()); }

    QVariant data(const QModelIndex& index, int role) const override
    {
        if (!index.isValid() || index.row() >= int(m_rows.size()))
            return {};
        if (role == Qt::DisplayRole)
            return m_rows[index.row()].name;
        if (role == Qt::UserRole)
            return m_rows[index.row()].key;
        return {};
    }

    bool canFetchMore(const QModelIndex& parent) const override { return !parent.isValid() && !m_atEnd && usable(); }
    void fetchMore(const QModelIndex& parent) override
    {
        if (!parent.isValid())
            readPage(kPage);
    }

    QVariant keyAt(int row) const { return row >= 0 && row < int(m_rows.size()) ? m_rows[row].key : QVariant(); }

    // The row of a key among the rows read so far; -1 when it has not been read.
    int rowOfKey(const QVariant& key) const
    {
        if (key.isNull())
            return -1;
        for (size_t i = 0; i < m_rows.size(); ++i)
            if (m_rows[i].key == key)
                return int(i);
        return -1;
    }

private:
    struct Row {
        QVariant key;
        QString name;
    };

    bool usable() const { return m_ds && m_ds->active() && !m_keyField.isEmpty() && !m_listField.isEmpty(); }

    void readPage(int rows)
    {
        if (m_atEnd || !usable())
            return;
        std::vector<db::Record> page;
        db::Field* key = nullptr;
        db::Field* name = nullptr;
        try {
            key = m_ds->fieldByName(m_keyField);
            name = m_ds->fieldByName(m_listField);
            page = m_ds->rowsAfter(m_last ? &*m_last : nullptr, rows);
        } catch (const std::exception& e) {
            m_atEnd = true;
            widgets::showError(e);
            return;
        }
        m_atEnd = int(page.size()) < rows;
        if (page.empty())
            return;
        beginInsertRows({}, int(m_rows.size()), int(m_rows.size() + page.size()) - 1);
        for (const db::Record& r : page)
            m_ds->withRecord(r, [&] { m_rows.push_back({key->value(), name->text()}); });
        m_last = page.back();
        endInsertRows();
    }

    QPointer<db::Dataset> m_ds;
    QString m_keyField, m_listField;
    std::vector<Row> m_rows;
    std::optional<db::Record> m_last;
    bool m_atEnd = true;
};

DBLookupComboBox::DBLookupComboBox(QWidget* parent)
    : QComboBox(parent), m_link(this), m_model(new DBLookupListModel(this))
{
    setEditable(false);
    setModel(m_model);
    // Every row is one line of the same font: the open list lays out its rows without
    // measuring each.
    if (auto* list = qobject_cast<QListView*>(view()))
        list->setUniformItemSizes(true);
    // The width does not come from the rows (there may be many).
    setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    setMinimumContentsLength(12);
    setMaxVisibleItems(20);
    connect(&m_link, &FieldDataLink::dataChanged, this, &DBLookupComboBox::showField);
    connect(&m_link, &FieldDataLink::stateChanged, this, &DBLookupComboBox::showField);
    connect(this, &QComboBox::activated, this, &DBLookupComboBox::rowChosen);
}

DBLookupComboBox::~DBLookupComboBox()
{
    for (auto& c : m_listConns)
        disconnect(c);
}

void DBLookupComboBox::setDataSource(db::DataSource* source) { m_link.setDataSource(source); }
void DBLookupComboBox::setDataField(const QString& fieldName) { m_link.setFieldName(fieldName); }

void DBLookupComboBox::setListSource(db::DataSource* source)
{
    for (auto& c : m_listConns)
        disconnect(c);
    m_listSource = source;
    if (source) {
        // The list follows its dataset's rows; the name shown follows them too.
        const auto again = [this] {
            if (view()->isVisible())
                m_model->reload(rowsShown());
            showField();
        };
        m_listConns[0] = connect(source, &db::DataSource::dataChanged, this, again);
        m_listConns[1] = connect(source, &db::DataSource::activeChanged, this, again);
    }
    m_model->setList(source ? source->dataSet() : nullptr, m_keyField, m_listField);
    showField();
}

void DBLookupComboBox::setKeyField(const QString& fieldName)
{
    m_keyField = fieldName;
    setListSource(m_listSource);
}

void DBLookupComboBox::setListField(const QString& fieldName)
{
    m_listField = fieldName;
    setListSource(m_listSource);
}

QVariant DBLookupComboBox::keyValue() const
{
    db::Field* f = m_link.field();
    return f ? f->value() : QVariant();
}

QString DBLookupComboBox::nameOf(const QVariant& key) const
{
    db::Dataset* list = m_listSource ? m_listSource->dataSet() : nullptr;
    if (key.isNull() || !list || !list->active() || m_keyField.isEmpty() || m_listField.isEmpty())
        return QString();
    try {
        const QVariant v = list->lookup(m_keyField, {key}, m_listField);
        return v.isNull() ? QString() : v.toString();
    } catch (const std::exception&) {
        return QString(); // a key of another type finds no row
    }
}

void DBLookupComboBox::showField()
{
    const QVariant key = keyValue();
    m_text = nameOf(key);
    const int row = m_model->rowOfKey(key);
    if (row != currentIndex()) {
        m_showing = true;
        setCurrentIndex(row);
        m_showing = false;
    }
    update();
}

bool DBLookupComboBox::setKeyValue(const QVariant& key)
{
    db::Field* f = m_link.field();
    if (!f)
        return false;
    if (!m_link.editing() && !m_link.edit()) {
        showField();
        return false;
    }
    f = m_link.field();
    try {
        f->setValue(key);
    } catch (const std::exception& e) {
        widgets::showError(e);
        showField();
        return false;
    }
    showField();
    return true;
}

void DBLookupComboBox::rowChosen(int index)
{
    if (m_showing || index < 0)
        return;
    setKeyValue(m_model->keyAt(index));
}

void DBLookupComboBox::showPopup()
{
    // Opened again, the list shows the rows as they are now.
    m_model->reload(rowsShown());
    showField();
    QComboBox::showPopup();
}

int DBLookupComboBox::rowsShown() const
{
    // Two rows more than fit, so that the open list's last row lies below its end: it reads
    // nothing more until it is scrolled.
    constexpr int kBeyond = 2;
    QStyleOptionComboBox opt;
    initStyleOption(&opt);
    if (!style()->styleHint(QStyle::SH_ComboBox_Popup, &opt, this))
        return maxVisibleItems() + kBeyond;
    // A list drawn as a menu is as tall as the screen lets it be. The height of a row is
    // known once a row has been shown; before that the font's height is the least it can be.
    const QScreen* s = screen();
    const int height = s ? s->availableGeometry().height() : 1200;
    const int row = count() > 0 ? view()->sizeHintForRow(0) : view()->fontMetrics().height();
    return height / std::max(1, row) + kBeyond;
}

void DBLookupComboBox::search(QChar c)
{
    if (!m_typedAt.isValid() || m_typedAt.elapsed() > kTypingPause)
        m_typed.clear();
    m_typed += c;
    m_typedAt.restart();
    db::Dataset* list = m_listSource ? m_listSource->dataSet() : nullptr;
    if (!list || !list->active() || m_keyField.isEmpty() || m_listField.isEmpty())
        return;
    QVariant key;
    try {
        key = list->lookup(m_listField, {m_typed}, m_keyField, db::PartialKey | db::CaseInsensitive);
    } catch (const std::exception& e) {
        widgets::showError(e);
        return;
    }
    if (!key.isNull())
        setKeyValue(key);
}

void DBLookupComboBox::keyPressEvent(QKeyEvent* event)
{
    const QChar typed = widgets::keyChar(event);
    const QChar key = widgets::runKeyPress(onKeyPress, event);
    if (!typed.isNull() && key.isNull())
        return; // swallowed by the handler
    if (key == QChar(13)) {
        event->ignore(); // Enter is the window's
        return;
    }
    if (!key.isNull() && key != QChar(8) && key != QChar(27)) {
        search(key);
        return;
    }
    QComboBox::keyPressEvent(event);
}

void DBLookupComboBox::paintEvent(QPaintEvent*)
{
    // The name of the key, whether or not its row has been read into the list.
    QStylePainter painter(this);
    QStyleOptionComboBox opt;
    initStyleOption(&opt);
    opt.currentText = m_text;
    painter.drawComplexControl(QStyle::CC_ComboBox, opt);
    painter.drawControl(QStyle::CE_ComboBoxLabel, opt);
}

void DBLookupComboBox::wheelEvent(QWheelEvent* event) { event->ignore(); }
