// The one catch at the dispatch of events: an exception that leaves a handler is shown in the
// standard error box and the program goes on; a silent abort shows nothing.

#include "platform/db/DbError.h"
#include "platform/ui/Dialogs.h"
#include "platform/widgets/Application.h"

#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>
#include <stdexcept>

namespace {

TEST(ApplicationTest, AnExceptionLeavingAHandlerIsShownAndTheProgramGoesOn)
{
    ASSERT_NE(qobject_cast<widgets::Application*>(qApp), nullptr) << "the tests run in the program's application";
    struct Case {
        const char* name;
        std::function<void()> fail;
        QString shown;   // empty: nothing is shown
    };
    const std::vector<Case> cases = {
        {"engine error", [] { throw db::DbError(db::code::TableLocked, "Table is locked by another user"); },
         db::DbError(db::code::TableLocked, "Table is locked by another user").message()},
        {"field error", [] { throw db::DbError(db::code::FieldError, "'x' is not a valid value"); },
         "'x' is not a valid value"},
        {"other error", [] { throw std::runtime_error("disk full"); }, "disk full"},
        {"silent abort", [] { db::abort(); }, ""},
    };
    for (const Case& c : cases) {
        for (const char* how : {"click", "timer"}) {
            SCOPED_TRACE(std::string(c.name) + " from a " + how);
            ui::script()->clear();
            QPushButton failing("fail"), working("work");
            int worked = 0;
            QObject::connect(&failing, &QPushButton::clicked, c.fail);
            QObject::connect(&working, &QPushButton::clicked, [&] { ++worked; });
            failing.show();
            working.show();
            if (std::string(how) == "click") {
                QTest::mouseClick(&failing, Qt::LeftButton);
            } else {
                // The box is shown from within the timer's handler: once the handler has run,
                // it is there (or, for the silent abort, it never will be).
                bool fired = false;
                QTimer timer;
                timer.setSingleShot(true);
                QObject::connect(&timer, &QTimer::timeout, [&] {
                    fired = true;
                    c.fail();
                });
                timer.start(1);
                ASSERT_TRUE(QTest::qWaitFor([&] { return fired; }, 120000)) << "the timer never fired";
            }
            if (c.shown.isEmpty()) {
                EXPECT_TRUE(ui::script()->requests().isEmpty());
            } else {
                ASSERT_EQ(ui::script()->requests().size(), 1);
                const ui::Request& r = ui::script()->requests().first();
                EXPECT_EQ(r.kind, ui::Kind::MessageDlg);
                EXPECT_EQ(r.icon, ui::Icon::Error);
                EXPECT_EQ(r.buttons, int(ui::Ok));
                EXPECT_EQ(r.text, c.shown);
            }
            // The program goes on: the next event is handled as usual.
            QTest::mouseClick(&working, Qt::LeftButton);
            EXPECT_EQ(worked, 1);
        }
    }
    ui::script()->clear();
}

} // namespace
