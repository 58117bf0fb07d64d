#pragma once
// The supplier account and the cash book on the supplier shop (SupplierPartsFixture.h), with
// a stand-in period dialog, helpers that type into the account windows as the user does, and
// reads of the ledger and the cash book straight from the file.

#include "SupplierPartsFixture.h"

#include "data/ShopFile.h" // readable texts in failures

#include "platform/db/Format.h"
#include "platform/widgets/DBGrid.h"
#include "platform/widgets/MaskEdit.h"
#include "shopwork/UnitAccountMyCompany.h"
#include "shopwork/UnitAccountSupplier.h"

#include <QDialog>
#include <QLabel>
#include <QRadioButton>

namespace acctest {

using supptest::SupplierPartsFixture;

class AccountsFixture : public SupplierPartsFixture {
protected:
    void SetUp() override
    {
        SupplierPartsFixture::SetUp();
        if (HasFatalFailure())
            return;
        db::setShortDateFormat(QStringLiteral("dd/mm/yyyy"));
        period = std::make_unique<QDialog>();
        period->setObjectName(QStringLiteral("FormPeriod"));
        auto* label = new QLabel(period.get());
        label->setObjectName(QStringLiteral("Label2"));
        RegisterWindow(QStringLiteral("FormPeriod"), period.get());
        supp = window(shopwork::createFormAccountSupplier(nullptr));
        cash = window(shopwork::createFormAccountMyCompany(nullptr));
    }

    void TearDown() override
    {
        UnregisterWindow(QStringLiteral("FormPeriod"));
        period.reset();
        SupplierPartsFixture::TearDown();
    }

    // The supplier account of a supplier, shown and active.
    void openSupplier(qint64 supplier)
    {
        ASSERT_TRUE(DataModule1->Table21->locate(QStringLiteral("COD_SUPPLIER"), supplier));
        showActive(supp);
        ui::script()->clear();
    }
    void openCashBook()
    {
        showActive(cash);
        ui::script()->clear();
    }

    // Replaces an edit's text as the user does (select all, type).
    static void retype(QLineEdit* edit, const QString& text)
    {
        edit->setFocus();
        edit->selectAll();
        if (text.isEmpty())
            QTest::keyClick(edit, Qt::Key_Delete);
        else
            QTest::keyClicks(edit, text);
    }
    // Types the digits of a date into a masked date edit, from its first place.
    static void typeDate(MaskEdit* edit, const QString& date)
    {
        edit->setFocus();
        edit->setCursorPosition(0);
        QString digits = date;
        digits.remove('/');
        QTest::keyClicks(edit, digits);
    }

    // The pending row of a tab: Add, the date, the text (unless null), the amount.
    static void addRow(shopwork::AccountTab* tab, const QString& date, const QString& text, const QString& amount)
    {
        tab->controls().browse->btnClick(nbInsert);
        ASSERT_EQ(tab->dataSet()->state(), db::DataSetState::Insert);
        if (!date.isEmpty())
            typeDate(tab->controls().date, date);
        if (!text.isNull())
            retype(tab->controls().text, text);
        if (!amount.isEmpty())
            retype(tab->controls().amount, amount);
    }
    static void save(shopwork::AccountTab* tab) { tab->controls().save->btnClick(nbPost); }

    QString value(const QString& query, const QVariantList& binds = {}) { return fileValue(query, binds); }
    // The cash-book row linked to a supplier row: kind|money in|notes|customer link|supplier link|total|date.
    QStringList mirrorsOfSupp(qint64 key)
    {
        QStringList out;
        db::SqliteConnection& c = conn();
        const qint64 n = c.scalar("SELECT COUNT(*) FROM Account_My_Company WHERE COD_TRANS_SUPP = ?", {key}).toLongLong();
        for (qint64 i = 0; i < n; ++i)
            out << c.scalar("SELECT \"TRANSACTION\" || '|' || DEPOSIT_DRAWL || '|' || NOTES || '|' || COD_TRANS_CUST || "
                            "'|' || COD_TRANS_SUPP || '|' || printf('%.4f', TOTAL_VALUE) || '|' || TRANSACTION_DATE "
                            "FROM Account_My_Company WHERE COD_TRANS_SUPP = ? ORDER BY COD_TRANSACTION LIMIT 1 OFFSET ?",
                            {key, i})
                       .toString();
        return out;
    }
    qint64 lastSuppKey() { return conn().scalar("SELECT MAX(COD_TRANSACTION) FROM Account_Supp").toLongLong(); }

    std::unique_ptr<QDialog> period;
    TFormAccountSupplier* supp = nullptr;
    TFormAccountMyCompany* cash = nullptr;
};

} // namespace acctest
