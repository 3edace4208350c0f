/*
 * Checks the timer wrapper on a live event loop: its starting state, ticking, stopping, and which
 * intervals it takes. Ticks are delivered only while a loop runs, so a test either spins a
 * QEventLoop of its own or calls runTicks, which uses a second timer as its clock. Being enabled
 * and counting are checked apart, since an interval of 0 leaves a timer enabled but silent.
 */
#include "platform/QtTimer.h"

#include <limits>

#include <QEventLoop>
#include <QTimer>

#include <gtest/gtest.h>

#include "QtTestApp.h"

namespace vantorel::platform {
namespace {

class QtTimerTest : public ::testing::Test {
protected:
    void SetUp() override { testing::TestApp(); }

    // Runs the event loop until the reference timer has ticked n times.
    void runTicks(int n) {
        // The clock is a QtTimer too, so n must be at least 1 and the wait ends only if the class
        // really ticks. With n = 5 at 2 ms the loop runs for about 10 ms, time enough for a 1 ms
        // timer that wrongly still runs to show itself.
        QtTimer reference;
        reference.setInterval(2);
        int seen = 0;
        QEventLoop loop;
        reference.onTick = [&] {
            if (++seen == n) loop.quit();
        };
        reference.setEnabled(true);
        loop.exec();
    }
};

TEST_F(QtTimerTest, StartsDisabledWithOneSecond) {
    QtTimer timer;
    EXPECT_FALSE(timer.Enabled());
    EXPECT_EQ(timer.Interval(), 1000);
    EXPECT_FALSE(timer.isCounting());
}

TEST_F(QtTimerTest, TicksWhileEnabledAndStopsWhenDisabled) {
    QtTimer timer;
    int ticks = 0;
    QEventLoop loop;
    timer.onTick = [&] {
        if (++ticks == 3) {
            timer.setEnabled(false);
            loop.quit();
        }
    };
    timer.setInterval(1);
    timer.setEnabled(true);
    EXPECT_TRUE(timer.isCounting());
    loop.exec();
    EXPECT_EQ(ticks, 3);
    EXPECT_FALSE(timer.isCounting());
    runTicks(5);
    EXPECT_EQ(ticks, 3);
}

TEST_F(QtTimerTest, IntervalZeroNeverTicks) {
    QtTimer timer;
    int ticks = 0;
    timer.onTick = [&] { ++ticks; };
    timer.setInterval(0);
    timer.setEnabled(true);
    EXPECT_TRUE(timer.Enabled());
    EXPECT_FALSE(timer.isCounting());
    runTicks(5);
    EXPECT_EQ(ticks, 0);

    // Running, then set to 0: silent; back to a positive interval: ticks again.
    timer.setInterval(1);
    EXPECT_TRUE(timer.isCounting());
    timer.setInterval(0);
    EXPECT_FALSE(timer.isCounting());
    runTicks(5);
    EXPECT_EQ(ticks, 0);
    timer.setInterval(1);
    EXPECT_TRUE(timer.isCounting());
}

TEST_F(QtTimerTest, NegativeIntervalIsRefused) {
    QtTimer timer;
    timer.setInterval(250);
    timer.setEnabled(true);
    for (const std::int32_t bad : {-1, -1000, std::numeric_limits<std::int32_t>::min()}) {
        try {
            timer.setInterval(bad);
            ADD_FAILURE() << "no error for " << bad;
        } catch (const ToolkitError& e) {
            EXPECT_EQ(e.code(), kErrInvalidPropertyValue);
        }
        // A refused value leaves both the interval and the running count as they were, so the next
        // bad value again starts from 250.
        EXPECT_EQ(timer.Interval(), 250);
        EXPECT_TRUE(timer.isCounting());
    }
}

TEST_F(QtTimerTest, LargestIntervalIsTaken) {
    QtTimer timer;
    timer.setInterval(std::numeric_limits<std::int32_t>::max());
    timer.setEnabled(true);
    EXPECT_EQ(timer.Interval(), std::numeric_limits<std::int32_t>::max());
    EXPECT_TRUE(timer.isCounting());
}

}  // namespace
}  // namespace vantorel::platform
