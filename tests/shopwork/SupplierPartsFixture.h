#pragma once
// The supplier, parts and employee windows on a shop of their own: the main window and the
// data module made as the start-up makes them, then the record windows (which take the place
// of the main window's stand-ins under their global names).
//
// The shop:
//   suppliers ACME PARTS (sells two parts), BOLT TRADE (one purchase in the ledger),
//     CROWN SUPPLY (one payment in the ledger), DELTA MOTORS (one part return) and
//     ECHO TOOLS (nothing at all);
//   parts ALTERNATOR, BRAKE PAD (both of ACME PARTS), CLUTCH KIT (of no supplier);
//   employees ADAMS JOE, MILLER ANN, ZORN MAX.

#include "shell/MainWindowFixture.h"

#include "platform/widgets/DBEdit.h"
#include "platform/widgets/DBNavigator.h"
#include "support/Typing.h"

#include <QApplication>
#include <QClipboard>
#include <QPointer>

namespace supptest {

using shelltest::MainWindowFixture;

class SupplierPartsFixture : public MainWindowFixture {
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        addCompany("OUR SHOP");
        addBackupRow(QDate::currentDate(), "BACKUP FROM HARD DISK DONE!");
        addCustomer("ADAMS JOHN");
        acme = supplier("ACME PARTS");
        bolt = supplier("BOLT TRADE");
        crown = supplier("CROWN SUPPLY");
        delta = supplier("DELTA MOTORS");
        echo = supplier("ECHO TOOLS");
        part("P-100", "ALTERNATOR", acme);
        part("P-200", "BRAKE PAD", acme);
        part("P-300", "CLUTCH KIT", QVariant());
        sql("INSERT INTO Account_Supp (COD_SUPPLIER, TRANSACTION_DATE, TOTAL_VALUE, INVOICE_PAYM, BILL_NOTES) "
            "VALUES (?, '2024-03-01', 100, 1, 'BILL 7')", {bolt});
        sql("INSERT INTO Account_Supp (COD_SUPPLIER, TRANSACTION_DATE, TOTAL_VALUE, INVOICE_PAYM, BILL_NOTES) "
            "VALUES (?, '2024-03-02', 50, 0, 'CASH')", {crown});
        sql("INSERT INTO \"Return\" (Cod_part, Description, Cod_Supplier, DateReturn, Returned, Qty, Reason) "
            "VALUES ('X-1', 'PUMP', ?, '2024-03-03', 0, 1, 'BROKEN')", {delta});
        for (const char* name : {"ZORN MAX", "ADAMS JOE", "MILLER ANN"})
            sql("INSERT INTO Employee (EMP_NAME, EMP_PHONE, EMP_SALARY) VALUES (?, '555-0100', 1000)", {name});
        start();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(FormMain, 60000));
        ui::script()->clear();
    }

    void TearDown() override
    {
        for (const QPointer<QWidget>& w : made)
            if (w)
                w->hide();
        for (const QPointer<QWidget>& w : made)
            delete w.data();
        made.clear();
        MainWindowFixture::TearDown();
    }

    // A window the test made; hidden and deleted at the test's end.
    template <class T>
    T* window(T* w)
    {
        if (!made.contains(w))
            made.push_back(w);
        return w;
    }

    qint64 supplier(const QString& name)
    {
        sql("INSERT INTO Suppliers (SUPPLIER_NAME, SUPPLIER_ADDRESS, SUPPLIER_CITY, SUPPLIER_PHONE) "
            "VALUES (?, 'MAIN ST', 'TOWN', '555')", {name});
        return conn().lastInsertRowId();
    }
    void part(const QString& code, const QString& description, const QVariant& supplier)
    {
        sql("INSERT INTO Parts (COD_PART, DESCRIPTION_PART, COD_SUPPLIER, COST_PRICE, SELL_PRICE) "
            "VALUES (?, ?, ?, 1, 2)", {code, description, supplier});
    }

    QString fileValue(const QString& query, const QVariantList& binds = {})
    {
        const QVariant v = conn().scalar(query, binds);
        return v.isNull() ? QStringLiteral("<null>") : v.toString();
    }

    // Shows a window as the active one (its activation runs), without a modal loop.
    static void showActive(QWidget* w)
    {
        w->show();
        QApplication::setActiveWindow(w);
        w->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(w, 60000));
    }

    // Types into a control as the user does.
    static void type(QWidget* edit, const QString& text) { testsupport::typeInto(edit, text); }
    // Pastes into an edit as the user does.
    static void paste(QWidget* edit, const QString& text) { testsupport::pasteInto(edit, text); }

    // Add on the window's browse bar, then each text typed into its edit (an empty text is
    // not typed).
    static void addAndType(DBNavigator* browseBar, db::Dataset* dataset, const std::vector<QWidget*>& edits,
                           const QStringList& texts)
    {
        browseBar->btnClick(nbInsert);
        ASSERT_EQ(dataset->state(), db::DataSetState::Insert);
        for (size_t i = 0; i < edits.size(); ++i)
            if (!texts.value(int(i)).isEmpty())
                type(edits[i], texts[int(i)]);
    }

    // A refused Save: one message box with that text and caption and the information icon,
    // the focus on the control at fault, the record still being inserted in its window's
    // new-record mode.
    static void expectRefusedSave(const QWidget* form, db::Dataset* dataset, const char* text, const QString& caption,
                                  const char* focus, const QString& newCaption)
    {
        ASSERT_EQ(boxes().size(), 1) << boxTexts().join('|').toStdString();
        const ui::Request r = boxes().first(); // a copy: boxes() is a temporary
        EXPECT_EQ(r.kind, ui::Kind::MessageBox);
        EXPECT_EQ(r.caption, caption);
        EXPECT_EQ(r.icon, ui::Icon::Information);
        EXPECT_EQ(r.text, QString::fromUtf8(text));
        EXPECT_EQ(focusName(), focus);
        EXPECT_EQ(dataset->state(), db::DataSetState::Insert);
        EXPECT_EQ(form->windowTitle(), newCaption);
    }

    static QString focusName()
    {
        QWidget* w = QApplication::focusWidget();
        return w ? w->objectName() : QStringLiteral("<none>");
    }

    // The boxes shown so far (not the modal windows).
    static QList<ui::Request> boxes()
    {
        QList<ui::Request> out;
        for (const ui::Request& r : ui::script()->requests())
            if (r.kind != ui::Kind::Modal)
                out << r;
        return out;
    }
    static QStringList boxTexts()
    {
        QStringList out;
        for (const ui::Request& r : boxes())
            out << r.text;
        return out;
    }

    // The texts of a bar's visible buttons, left to right.
    static QStringList barCaptions(const DBNavigator* bar)
    {
        QStringList out;
        for (int b = nbFirst; b <= nbCancel; ++b)
            if (bar->isButtonVisible(NavigateBtn(b)))
                out << bar->caption(NavigateBtn(b));
        return out;
    }

    qint64 acme = 0, bolt = 0, crown = 0, delta = 0, echo = 0;
    QList<QPointer<QWidget>> made;
};

// The fixture with one record window made by its creation function.
template <class Form, Form* (*make)(QWidget*)>
class WindowFixture : public SupplierPartsFixture {
protected:
    void SetUp() override
    {
        SupplierPartsFixture::SetUp();
        if (!HasFatalFailure())
            form = window(make(nullptr));
    }

    Form* form = nullptr;
};

} // namespace supptest
