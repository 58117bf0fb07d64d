// The edit lock of every window that has one (the order windows' fields and grids while an
// order is only browsed; the account windows' grids while a row is added): locked and
// released again and again, it leaves each control of the window, and each part of a
// control, exactly as focusable as it was before the first lock.

#include "ShopworkFixture.h"

#include "platform/db/Format.h"
#include "platform/os/Display.h"
#include "platform/widgets/DBEdit.h"
#include "platform/widgets/DBGrid.h"
#include "platform/widgets/DBMemo.h"
#include "platform/widgets/DBNavigator.h"
#include "platform/widgets/DragMode.h"
#include "shopwork/AccountTab.h"
#include "shopwork/UnitAccountCust.h"
#include "shopwork/UnitAccountMyCompany.h"
#include "shopwork/UnitAccountSupplier.h"
#include "shopwork/UnitServices.h"
#include "shopwork/UnitServicesWideScreen.h"

#include <QPointer>
#include <functional>
#include <vector>

using shopworktest::ShopworkFixture;

namespace {

class EditLockFocus : public ShopworkFixture {
protected:
    void SetUp() override
    {
        ShopworkFixture::SetUp();
        savedFormat = db::shortDateFormat();
        db::setShortDateFormat("mm/dd/yyyy");
        ASSERT_TRUE(module->Table25->locate("CUST_NAME", "ADAMS"));
        ASSERT_TRUE(module->Table6->locate("VEHICLE_VIN", "VIN-A1"));
    }
    void TearDown() override
    {
        for (db::Dataset* ds : {module->Table15, module->Table11, module->Table31, module->Table34, module->Table36,
                                module->Table9})
            if (ds->active() && ds->isEditing())
                ds->cancel();
        db::setShortDateFormat(savedFormat);
        os::setScreenWidthOverride(0);
        ShopworkFixture::TearDown();
    }
    QString savedFormat;
};

// Every widget of a window with its focus policy.
struct Policies {
    explicit Policies(QWidget* window)
    {
        for (QWidget* w : window->findChildren<QWidget*>())
            widgets.push_back({w, w->focusPolicy()});
    }
    // The widgets whose policy is no longer the noted one, with both policies.
    QStringList changed() const
    {
        QStringList out;
        for (const auto& [w, policy] : widgets)
            if (w && w->focusPolicy() != policy) {
                QString path = w->metaObject()->className();
                for (QWidget* p = w; p && !p->isWindow(); p = p->parentWidget())
                    if (!p->objectName().isEmpty()) {
                        path += QLatin1Char(' ') + p->objectName();
                        break;
                    }
                out << QStringLiteral("%1: %2 -> %3").arg(path).arg(int(policy)).arg(int(w->focusPolicy()));
            }
        return out;
    }
    std::vector<std::pair<QPointer<QWidget>, Qt::FocusPolicy>> widgets;
};

} // namespace

TEST_F(EditLockFocus, LockAndReleaseLeaveEveryControlAsFocusableAsItWas)
{
    TFormServicesWideScreen wide;
    TFormServices compact;
    std::unique_ptr<TFormAccountCust> cust(shopwork::createFormAccountCust());
    std::unique_ptr<TFormAccountSupplier> supp(shopwork::createFormAccountSupplier(nullptr));
    std::unique_ptr<TFormAccountMyCompany> cash(shopwork::createFormAccountMyCompany(nullptr));

    auto order = [&](shopwork::ServiceOrderWindow* w) { return std::vector<QWidget*>{w->MemoNOTES, w->DBGrid1, w->DBGrid4, w->DBGrid3, w->EditDISCOUNT}; };
    auto editOrder = [&](shopwork::ServiceOrderWindow* w) { return [w] { w->DBNavigator1->btnClick(nbEdit); }; };
    auto browseOrder = [&] { return [this] { if (module->Table15->isEditing()) module->Table15->cancel(); }; };
    auto add = [](DBNavigator* browse) { return [browse] { browse->btnClick(nbInsert); }; };
    auto cancel = [](DBNavigator* save) { return [save] { save->btnClick(nbCancel); }; };
    auto tabAdd = [](shopwork::AccountTab* t) { return [t] { t->controls().browse->btnClick(nbInsert); }; };
    auto tabCancel = [](shopwork::AccountTab* t) { return [t] { t->controls().save->btnClick(nbCancel); }; };

    struct Case {
        const char* what;
        int screenWidth;
        QWidget* window;
        std::function<void()> lock, release;
        std::vector<QWidget*> locked; // some of the controls that the lock takes clicks from
    };
    const Case cases[] = {
        // An order window locks its controls when it is shown on an order that is only browsed.
        {"wide order window", 1280, &wide, browseOrder(), editOrder(&wide), order(&wide)},
        {"compact order window", 800, &compact, browseOrder(), editOrder(&compact), order(&compact)},
        {"customer account", 1280, cust.get(), add(cust->DBNavigator1), cancel(cust->DBNavigator2), {cust->DBGrid2}},
        {"supplier payments", 1280, supp.get(), tabAdd(supp->payments()), tabCancel(supp->payments()),
         {supp->payments()->controls().grid}},
        {"supplier purchases", 1280, supp.get(), tabAdd(supp->purchases()), tabCancel(supp->purchases()),
         {supp->purchases()->controls().grid}},
        {"cash book money in", 1280, cash.get(), tabAdd(cash->moneyIn()), tabCancel(cash->moneyIn()),
         {cash->moneyIn()->controls().grid}},
        {"cash book money out", 1280, cash.get(), tabAdd(cash->moneyOut()), tabCancel(cash->moneyOut()),
         {cash->moneyOut()->controls().grid}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        os::setScreenWidthOverride(c.screenWidth);
        ASSERT_TRUE(module->Table15->locate("COD_SERVICE", 10));
        const Policies before(c.window);
        ASSERT_TRUE(showActive(c.window));
        for (int round = 1; round <= 3; ++round) {
            SCOPED_TRACE(round);
            c.lock();
            for (QWidget* w : c.locked) {
                EXPECT_EQ(dragMode(w), DragMode::Automatic) << w->objectName().toStdString();
                EXPECT_FALSE(w->focusPolicy() & Qt::ClickFocus) << w->objectName().toStdString();
            }
            c.release();
            for (QWidget* w : c.locked)
                EXPECT_EQ(dragMode(w), DragMode::Manual) << w->objectName().toStdString();
            EXPECT_EQ(before.changed(), QStringList());
        }
        // The grids, the memo and the edit take the focus from a click and from the Tab key again.
        for (QWidget* w : c.locked)
            EXPECT_EQ(w->focusPolicy() & Qt::StrongFocus, Qt::StrongFocus) << w->objectName().toStdString();
        if (module->Table15->isEditing())
            module->Table15->cancel();
        c.window->close();
        EXPECT_FALSE(c.window->isVisible());
        EXPECT_EQ(ui::script()->unexpected(), 0) << ui::script()->texts().join('|').toStdString();
    }
}
