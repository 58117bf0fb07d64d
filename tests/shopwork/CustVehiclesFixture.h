#pragma once
// The customer and vehicle windows on a shop of their own: the main window and the data
// module made as the start-up makes them, then the two record windows (which take the place
// of the main window's stand-ins under their global names).
//
// The shop:
//   ADAMS JOHN owns three vehicles: VIN-ADAMS-ONE-0001 (orders 45 NEW and 46 CLOSED),
//     VIN-ADAMS-TWO-0002 (order 47 ESTIMATE) and VIN-ADAMS-FREE-003 (no order);
//     order 48 CLOSED is of "vin-adams-free-003", a text that differs only in case;
//   BAKER ANN owns nothing but an invoice in the customer ledger;
//   CARTER LEE owns nothing but a payment;
//   DAVIS MAY owns nothing at all.

#include "shell/MainWindowFixture.h"

#include "platform/widgets/DBComboBox.h"
#include "platform/widgets/DBEdit.h"
#include "platform/widgets/DBLookupComboBox.h"
#include "platform/widgets/DBNavigator.h"
#include "shopwork/UnitCust.h"
#include "shopwork/UnitVehicles.h"

#include <QApplication>
#include <QClipboard>
#include <functional>

namespace shoptest {

using shelltest::MainWindowFixture;

class CustVehiclesFixture : public MainWindowFixture {
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        addCompany("OUR SHOP");
        addBackupRow(QDate::currentDate(), "BACKUP FROM HARD DISK DONE!");
        adams = addCustomer("ADAMS JOHN");
        baker = addCustomer("BAKER ANN");
        carter = addCustomer("CARTER LEE");
        davis = addCustomer("DAVIS MAY");
        addFullVehicle(adams, "VIN-ADAMS-ONE-0001", "AB-100");
        addFullVehicle(adams, "VIN-ADAMS-TWO-0002", "AB-200");
        addFullVehicle(adams, "VIN-ADAMS-FREE-003", "AB-300");
        addService(45, adams, "ADAMS JOHN", "VIN-ADAMS-ONE-0001", "AB-100", "NEW");
        addService(46, adams, "ADAMS JOHN", "VIN-ADAMS-ONE-0001", "AB-100", "CLOSED");
        addService(47, adams, "ADAMS JOHN", "VIN-ADAMS-TWO-0002", "AB-200", "ESTIMATE");
        addService(48, adams, "ADAMS JOHN", "vin-adams-free-003", "AB-300", "CLOSED");
        addLedgerRow(baker, true);
        addLedgerRow(carter, false);
        addSupplier("ZETA PARTS");
        addPart("P-1", "BRAKE PAD");
        start();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(FormMain, 60000));
        cust = shopwork::createFormCust();
        vehicles = shopwork::createFormVehicles();
        ui::script()->clear();
    }

    void TearDown() override
    {
        for (QWidget* w : {static_cast<QWidget*>(FormVehicles), static_cast<QWidget*>(FormCust)})
            if (w)
                w->hide();
        delete FormVehicles;
        delete FormCust;
        MainWindowFixture::TearDown();
    }

    // A vehicle that passes every check of the vehicle window.
    void addFullVehicle(qint64 customer, const QString& vin, const QString& plate)
    {
        sql("INSERT INTO Vehicles (VEHICLE_VIN, VEHICLE_PLATE, VEHICLE_MODEL, VEHICLE_MARK, VEHICLE_YEAR, "
            "VEHICLE_MOTOR, VEHICLE_TRANSM_TYPE, VEHICLE_FOUR_BY_FOUR, VEHICLE_AIR_COND, COD_CUST) "
            "VALUES (?, ?, 'CIVIC', 'HONDA', '2004', '1.6', 1, 0, 1, ?)",
            {vin, plate, customer});
    }
    void addLedgerRow(qint64 customer, bool invoice)
    {
        sql("INSERT INTO Account_Cust (COD_SERVICE, COD_CUST, TRANSACTION_DATE, INVOICE_PAYM, CASH_CHECK_CARD, "
            "TOTAL_VALUE) VALUES (0, ?, '2024-03-01', ?, 'CASH', 10)",
            {customer, invoice ? 1 : 0});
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

    // The customer of that name current in the main window's customer cursor.
    void selectCustomer(const QString& name)
    {
        ASSERT_TRUE(DataModule1->Table25->locate("CUST_NAME", name)) << name.toStdString();
    }
    // That vehicle current among its customer's vehicles.
    void selectVehicle(const QString& customer, const QString& vin)
    {
        selectCustomer(customer);
        ASSERT_TRUE(DataModule1->Table6->locate("VEHICLE_VIN", vin)) << vin.toStdString();
    }

    // Types into an edit as the user does.
    static void type(QWidget* edit, const QString& text) { QTest::keyClicks(edit, text); }
    // Pastes into an edit as the user does.
    static void paste(QWidget* edit, const QString& text)
    {
        QApplication::clipboard()->setText(text);
        edit->setFocus();
        QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
    }
    // Chooses an item of a drop-down list as the user does.
    static void choose(DBComboBox* list, const QString& item)
    {
        const int i = list->findText(item, Qt::MatchExactly);
        ASSERT_GE(i, 0) << item.toStdString();
        list->setCurrentIndex(i);
        emit list->activated(i);
    }

    // The main window's views, none first: the record windows must not depend on them.
    using View = void (TFormMain::*)(QObject*);
    static std::vector<std::pair<const char*, View>> mainViews()
    {
        return {
            {"no view", nullptr},
            {"customers", &TFormMain::SpeedButton2Click},
            {"started services", &TFormMain::SpeedButton1Click},
            {"suppliers", &TFormMain::SpeedButton5Click},
            {"parts", &TFormMain::SpeedButton3Click},
        };
    }

    // The object name of the control that has the focus.
    static QString focusName()
    {
        QWidget* w = QApplication::focusWidget();
        return w ? w->objectName() : QStringLiteral("<none>");
    }

    // The text of every box shown so far.
    static QStringList boxTexts()
    {
        QStringList out;
        for (const ui::Request& r : ui::script()->requests())
            if (r.kind != ui::Kind::Modal)
                out << r.text;
        return out;
    }

    // Answers every box as the user would, and Yes to the question; while the question
    // shows, another station writes (write()). Keeps each box's kind, caption and text.
    class WriteWhileAsked : public ui::Responder {
    public:
        WriteWhileAsked(QString question, std::function<void()> write)
            : m_question(std::move(question)), m_write(std::move(write)) {}
        ui::Answer respond(const ui::Request& r) override
        {
            boxes << r;
            ui::Answer a;
            if (r.text == m_question) {
                m_write();
                a.button = ui::Yes;
            }
            return a;
        }
        QStringList texts() const
        {
            QStringList out;
            for (const ui::Request& r : boxes)
                out << r.text;
            return out;
        }
        QList<ui::Request> boxes;

    private:
        QString m_question;
        std::function<void()> m_write;
    };
    // Clicks the bar's button with that responder answering, then the script again.
    static void clickAnswered(DBNavigator* bar, NavigateBtn button, ui::Responder* responder)
    {
        ui::Responder* const scripted = ui::responder();
        ui::setResponder(responder);
        bar->btnClick(button);
        ui::setResponder(scripted);
    }

    qint64 adams = 0, baker = 0, carter = 0, davis = 0;
    TFormCust* cust = nullptr;
    TFormVehicles* vehicles = nullptr;
};

} // namespace shoptest
