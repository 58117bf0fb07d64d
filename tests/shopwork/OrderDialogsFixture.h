#pragma once
// The group picker, the line dialogs and the group manager on the small shop (data/ShopFile.h),
// with order 10 open as the order window leaves it: the order cursor on order 10, its group
// BRAKES (1) current, the line cursors narrowed to the order.
//
// Order 10 (ADAMS, VIN-A1) has group BRAKES with the part line "PADS FOR 10" (P-PAD, 2 × 20)
// and the labor line "BRAKE WORK 10" (1.5 h × 40); order 12 has BRAKES too, with lines of its
// own. Templates: BRAKES has P-PAD (2 × 20) and "BRAKE WORK" (1 h × 40), OIL has P-OIL (4 × 5).

#include "shopwork/ShopworkFixture.h"
#include "support/Answering.h"
#include "support/Typing.h"

#include "platform/db/Dataset.h"
#include "platform/db/Sqlite.h"

#include <QPointer>

namespace shopworktest {

class OrderDialogsFixture : public ShopworkFixture {
protected:
    void SetUp() override
    {
        ShopworkFixture::SetUp();
        if (HasFatalFailure())
            return;
        openOrder(10);
    }

    void TearDown() override
    {
        for (const QPointer<QWidget>& w : made)
            if (w)
                w->hide();
        for (const QPointer<QWidget>& w : made)
            delete w.data();
        made.clear();
        ShopworkFixture::TearDown();
    }

    // The order window's part: the order current, the line cursors narrowed to it.
    void openOrder(qint64 number)
    {
        ASSERT_TRUE(module->Services->dataSet()->locate("COD_SERVICE", number));
        for (db::Dataset* lines : {module->Table18, module->Table19}) {
            lines->setFiltered(false);
            lines->setFilter(QStringLiteral("COD_SERVICE = %1").arg(number));
            lines->setFiltered(true);
        }
    }

    template <class T>
    T* keep(T* w)
    {
        made.push_back(w);
        return w;
    }

    void sql(const QString& statement, const QVariantList& binds = {})
    {
        db::SqliteConnection c;
        c.open(file);
        c.exec(statement, binds);
    }
    QString value(const QString& query, const QVariantList& binds = {})
    {
        db::SqliteConnection c;
        c.open(file);
        const QVariant v = c.scalar(query, binds);
        return v.isNull() ? QStringLiteral("<null>") : v.toString();
    }
    int count(const QString& table, const QString& where = QStringLiteral("1"))
    {
        return value(QStringLiteral("SELECT count(*) FROM \"%1\" WHERE %2").arg(table, where)).toInt();
    }

    static QString focusName()
    {
        QWidget* w = QApplication::focusWidget();
        return w ? w->objectName() : QStringLiteral("<none>");
    }
    static QStringList texts() { return ui::script()->texts(); }

    QList<QPointer<QWidget>> made;
};

using testsupport::Answering;

} // namespace shopworktest
