#pragma once
// The customer account window on a shop of its own: the main window and the data module made
// as the start-up makes them, then the account window.
//
// The shop: customers ADAMS (an invoice and a cash payment of 10.00 with its mirror row) and
// BAKER (nothing); the main window's customer cursor stands on ADAMS; dates day first.

#include "shell/MainWindowFixture.h"

#include "data/PaymentHandOver.h"
#include "platform/widgets/DBEdit.h"
#include "platform/widgets/DBGrid.h"
#include "platform/widgets/DBNavigator.h"
#include "platform/widgets/MaskEdit.h"
#include "shopwork/UnitAccountCust.h"

#include <QApplication>
#include <QClipboard>

namespace accounttest {

class AccountCustFixture : public shelltest::MainWindowFixture {
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        addCompany("OUR SHOP");
        addBackupRow(QDate::currentDate(), "BACKUP FROM HARD DISK DONE!");
        adams = addCustomer("ADAMS");
        baker = addCustomer("BAKER");
        sql("INSERT INTO Account_Cust (COD_TRANSACTION, COD_SERVICE, COD_CUST, VEHICLE_VIN, TRANSACTION_DATE, INVOICE_PAYM, "
            "CASH_CHECK_CARD, TOTAL_VALUE) VALUES (1, 10, ?1, 'VIN-1', '2024-03-01', 1, 'INVOICE: 10', 25), "
            "(2, 0, ?1, '000000', '2024-03-02', 0, 'CASH', 10)",
            {adams});
        sql("INSERT INTO Account_My_Company (COD_TRANSACTION, TOTAL_VALUE, DEPOSIT_DRAWL, TRANSACTION_DATE, \"TRANSACTION\", "
            "NOTES, COD_TRANS_CUST, COD_TRANS_SUPP) VALUES (1, 10, 1, '2024-03-02', 'CUST PAYM', 'CASH ADAMS', 2, 0), "
            "(2, 5, 1, '2024-03-02', 'OTHER RECEIVEMENT', 'TIPS', 0, 0)");
        start();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(FormMain, 60000));
        db::setShortDateFormat("dd/mm/yyyy");
        ASSERT_TRUE(DataModule1->Table25->locate("CUST_NAME", "ADAMS"));
        form = shopwork::createFormAccountCust();
        ui::script()->clear();
    }

    void TearDown() override
    {
        data::clearPaymentHandOver();
        if (form) {
            if (db::Dataset* ds = form->dataSet(); ds && ds->active() && ds->isEditing())
                ds->cancel();
            form->hide();
            delete form;
        }
        MainWindowFixture::TearDown();
    }

    db::Dataset* payments() const { return DataModule1->Table11; }

    // Shows the window as the active one (its activation runs), without a modal loop.
    void showActive()
    {
        form->show();
        QApplication::setActiveWindow(form);
        form->activateWindow();
        form->activate();
    }

    static void type(QWidget* edit, const QString& text)
    {
        edit->setFocus();
        QTest::keyClicks(edit, text);
    }
    // Replaces an edit's text as a paste over all of it does.
    static void paste(QLineEdit* edit, const QString& text)
    {
        edit->setFocus();
        edit->selectAll();
        QApplication::clipboard()->setText(text);
        QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
    }
    // Types into the masked date edit from its first place (after emptying it when asked).
    static void typeDate(MaskEdit* edit, const QString& digits, bool empty = false)
    {
        edit->setFocus();
        if (empty) {
            edit->selectAll();
            QTest::keyClick(edit, Qt::Key_Backspace);
        }
        edit->setCursorPosition(0);
        QTest::keyClicks(edit, digits);
    }
    static void clearEdit(QLineEdit* edit)
    {
        edit->setFocus();
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Backspace);
    }

    // Add, then the date, the payment text (replacing "CASH") and the amount typed; an empty
    // text is not typed.
    void addPayment(const QString& date, const QString& text, const QString& amount)
    {
        form->DBNavigator1->btnClick(nbInsert);
        ASSERT_EQ(payments()->state(), db::DataSetState::Insert);
        if (!date.isEmpty())
            typeDate(form->EditTRANSACTION_DATE, date);
        if (!text.isEmpty()) {
            clearEdit(form->EditCK_CARD_CASH);
            type(form->EditCK_CARD_CASH, text);
        }
        if (!amount.isEmpty())
            type(form->EditTOTAL, amount);
    }

    QString fileValue(const QString& query, const QVariantList& binds = {})
    {
        const QVariant v = conn().scalar(query, binds);
        return v.isNull() ? QStringLiteral("<null>") : v.toString();
    }
    // The rows of a query, each its columns joined by "|".
    QStringList rows(const QString& query)
    {
        db::Statement st(conn(), query);
        QStringList out;
        while (st.step()) {
            QStringList cols;
            for (int i = 0; i < st.columnCount(); ++i)
                cols << st.column(i).toString();
            out << cols.join('|');
        }
        return out;
    }
    // The cash book as "kind|notes|total|cust link", in key order.
    QStringList cashBook()
    {
        return rows("SELECT \"TRANSACTION\", NOTES, TOTAL_VALUE, COD_TRANS_CUST FROM Account_My_Company "
                    "ORDER BY COD_TRANSACTION");
    }
    // The payments as "customer|date|text|total", in key order.
    QStringList ledger()
    {
        return rows("SELECT COD_CUST, TRANSACTION_DATE, CASH_CHECK_CARD, TOTAL_VALUE FROM Account_Cust "
                    "WHERE INVOICE_PAYM = 0 ORDER BY COD_TRANSACTION");
    }

    static QList<ui::Request> boxes()
    {
        QList<ui::Request> out;
        for (const ui::Request& r : ui::script()->requests())
            if (r.kind != ui::Kind::Modal)
                out << r;
        return out;
    }
    static QString focusName()
    {
        QWidget* w = QApplication::focusWidget();
        return w ? w->objectName() : QStringLiteral("<none>");
    }

    qint64 adams = 0, baker = 0;
    TFormAccountCust* form = nullptr;
};

} // namespace accounttest
