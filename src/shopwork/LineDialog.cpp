#include "shopwork/LineDialog.h"

#include "data/OpenOrder.h"
#include "data/ServiceTotals.h"
#include "data/WindowRegistry.h"
#include "platform/db/DataSource.h"
#include "platform/db/Dataset.h"
#include "platform/db/DbError.h"
#include "platform/db/Format.h"
#include "platform/db/Money.h"
#include "platform/widgets/Edit.h"
#include "platform/widgets/WindowHelpers.h"

#include <QLabel>
#include <QPushButton>

namespace shopwork {

LineDialog::LineDialog(QWidget* parent) : RecordWindow(parent) {}

void LineDialog::setupLineDialog(const QString& globalName, db::DataSource* lineSource, QPushButton* mainButton,
                                 QPushButton* exitButton, const Captions& captions, std::vector<LineEdit> edits,
                                 Edit* description, QLabel* counter, int counterBase)
{
    m_globalName = globalName;
    m_lines = lineSource;
    m_main = mainButton;
    m_captions = captions;
    m_edits = std::move(edits);
    m_description = description;
    m_counter = counter;
    m_counterBase = counterBase;

    for (const LineEdit& e : m_edits) {
        Edit* edit = e.edit;
        const int enterMax = e.enterMax;
        edit->setMaxChars(e.most);
        edit->setPlainAmount(e.amount);
        if (e.amount) {
            edit->onKeyPress = [this, edit, enterMax](QChar& key) {
                amountKey(edit->text(), key);
                enterKey(edit, key, enterMax);
            };
        } else {
            edit->setCharCase(widgets::CharCase::Upper);
            edit->onKeyPress = [this, edit, enterMax](QChar& key) { enterKey(edit, key, enterMax); };
        }
    }
    if (m_description && m_counter)
        connect(m_description, &QLineEdit::textChanged, this, [this] { showCounter(); });
    connect(mainButton, &QPushButton::clicked, this, [this] { widgets::guarded([this] { confirm(); }); });
    connect(exitButton, &QPushButton::clicked, this, [this] { widgets::guarded([this] { exitDialog(); }); });

    // No data source of its own: the dialog is never "pending" and has no bars.
    setupRecord(nullptr, nullptr, nullptr);
    setMode(LineDialogMode::Add);
    RegisterWindow(globalName, this);
    RegisterReceiver(globalName, [this](const QVariant& v) {
        if (v.canConvert<LineDialogMode>())
            setMode(v.value<LineDialogMode>());
    });
}

db::Dataset* LineDialog::lines() const { return m_lines ? m_lines->dataSet() : nullptr; }

void LineDialog::setMode(LineDialogMode mode)
{
    m_mode = mode;
    m_main->setText(mode == LineDialogMode::Add ? m_captions.add : m_captions.change);
    if (mode == LineDialogMode::Add)
        clearEdits();
    else
        fillFromLine();
}

void LineDialog::clearEdits()
{
    for (const LineEdit& e : m_edits)
        e.edit->clear();
}

void LineDialog::fillFromLine()
{
    db::Dataset* ds = lines();
    if (!ds || !ds->active() || !ds->hasCurrent()) {
        clearEdits();
        return;
    }
    for (const LineEdit& e : m_edits) {
        const db::Field* f = ds->fieldByName(QString::fromLatin1(e.field));
        QString text;
        if (f->isNull())
            text.clear();
        else if (e.amount)
            // With two decimals and no grouping, as the amount keys would type it.
            text = db::formatFloat(f->asFloat(), QStringLiteral("0.00"));
        else
            text = f->asString();
        e.edit->setText(text);
    }
}

void LineDialog::showCounter()
{
    m_counter->setText(QString::number(m_counterBase - m_description->textLength())
                       + QStringLiteral(" digits remaining"));
}

void LineDialog::becameActive()
{
    if (m_mode == LineDialogMode::Change) {
        db::Dataset* ds = lines();
        if (ds && ds->active() && ds->hasCurrent() && !ds->isEditing())
            ds->edit();
    }
    m_edits.front().edit->setFocus(Qt::OtherFocusReason);
}

void LineDialog::confirm()
{
    checkLine();
    // Every number is read before anything is written: a text that is no amount (pasted)
    // shows the field's message, takes the focus, and nothing is written.
    for (const LineEdit& e : m_edits) {
        if (!e.edit->takeAmount()) {
            e.edit->setFocus(Qt::OtherFocusReason);
            db::abort();
        }
    }
    writeLine();
    lineWritten();
    RecalcServiceTotals();
    if (m_mode == LineDialogMode::Change) {
        close();
        return;
    }
    clearEdits();
    m_edits.front().edit->setFocus(Qt::OtherFocusReason);
}

void LineDialog::writeLine()
{
    db::Dataset* ds = lines();
    if (!ds || !ds->active())
        db::abort();
    const bool adding = m_mode == LineDialogMode::Add;
    std::optional<qint64> order, group;
    if (adding) {
        order = data::openOrderNumber();
        group = data::openOrderGroup();
        // The order window opens the dialog only for an open order with a group.
        if (!order || !group)
            db::abort();
        ds->append();
    } else if (!ds->isEditing()) {
        // Released in between (or never taken: the record was locked): taken again now.
        if (!ds->hasCurrent())
            db::abort();
        ds->edit();
    }
    try {
        if (adding) {
            ds->fieldByName(QStringLiteral("COD_SERVICE"))->setValue(*order);
            ds->fieldByName(QStringLiteral("COD_GROUP"))->setValue(*group);
        }
        for (const LineEdit& e : m_edits) {
            db::Field* f = ds->fieldByName(QString::fromLatin1(e.field));
            if (e.amount)
                f->setValue(db::storableAmount(e.edit->text()).value_or(0.0));
            else
                f->setAsString(e.edit->text());
        }
        ds->post();
    } catch (...) {
        // A line that could not be written is not left half-made in the cursor.
        if (adding && ds->state() == db::DataSetState::Insert)
            ds->cancel();
        throw;
    }
}

void LineDialog::exitDialog()
{
    db::Dataset* ds = lines();
    if (ds && ds->active()) {
        // A line taken for a change and not confirmed goes back as it was.
        if (ds->isEditing())
            ds->cancel();
        ds->refresh();
    }
    close();
}

} // namespace shopwork
