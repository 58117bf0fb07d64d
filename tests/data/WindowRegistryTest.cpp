#include "data/WindowRegistry.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <memory>

TEST(WindowRegistryTest, AValueReachesOnlyARegisteredLivingWindow)
{
    QVariant received;
    EXPECT_FALSE(PassToWindow("FormSample", 7)); // nothing registered

    auto window = std::make_unique<QLabel>();
    RegisterWindow("FormSample", window.get());
    EXPECT_FALSE(PassToWindow("FormSample", 7)); // a window without a receiver
    RegisterReceiver("FormSample", [&](const QVariant& v) { received = v; });
    EXPECT_TRUE(PassToWindow("FormSample", 7));
    EXPECT_EQ(received.toInt(), 7);

    window.reset(); // destroyed: the receiver must not run for a dead window
    received = QVariant();
    EXPECT_FALSE(PassToWindow("FormSample", 8));
    EXPECT_FALSE(received.isValid());

    auto again = std::make_unique<QLabel>();
    RegisterWindow("FormSample", again.get());
    UnregisterWindow("FormSample"); // unregistering drops the receiver too
    RegisterWindow("FormSample", again.get());
    EXPECT_FALSE(PassToWindow("FormSample", 9));
    UnregisterWindow("FormSample");
}
