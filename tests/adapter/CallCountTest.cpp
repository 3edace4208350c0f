// Round trips to the adapter for each bus operation: a line step that changes its line is
// one call, a read is one call, a step that leaves its line where it is costs none.
// Counted through the emulated adapter and compared with the line steps the operation
// makes (seen by a counting port between the bus driver and the port control).
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "AdapterFixture.h"

namespace vantorel::adaptertest {
namespace {

// Passes every call on to the port control; counts the line steps, and among the sets
// those that change the line's level (both lines start high, as the open leaves them).
class StepCounter : public bus::SerialPort {
public:
    explicit StepCounter(bus::SerialPort& port) : port_(port) {}

    int steps = 0;
    int changes = 0;
    int reads = 0;
    void clear() { steps = changes = reads = 0; }

    void setCommPort(int n) override { port_.setCommPort(n); }
    int CommPort() const override { return port_.CommPort(); }
    bool PortOpen() const override { return port_.PortOpen(); }
    void setPortOpen(bool open) override {
        port_.setPortOpen(open);
        rts_ = dtr_ = true;
    }
    void setRTSEnable(bool high) override {
        set(rts_, high);
        port_.setRTSEnable(high);
    }
    void setDTREnable(bool high) override {
        set(dtr_, high);
        port_.setDTREnable(high);
    }
    bool CTSHolding() override {
        ++steps;
        ++reads;
        return port_.CTSHolding();
    }
    bool DSRHolding() override {
        ++steps;
        ++reads;
        return port_.DSRHolding();
    }
    void Output(std::string_view chars) override { port_.Output(chars); }

private:
    void set(bool& level, bool high) {
        ++steps;
        if (level != high) ++changes;
        level = high;
    }
    bus::SerialPort& port_;
    bool rts_ = true;
    bool dtr_ = true;
};

class CallCountTest : public AdapterTest {
protected:
    struct Row {
        std::string what;
        std::function<void()> op;
        int steps;                       // line steps the operation makes
        unsigned long long calls;        // modem-line calls, from the state the row before left
    };

    // Runs the rows in order on one open port.
    void check(const std::vector<Row>& rows) {
        for (const auto& row : rows) {
            SCOPED_TRACE(row.what);
            counter.clear();
            Adapter().clearCounts();
            row.op();
            const auto calls = Adapter().lineCalls();
            EXPECT_EQ(counter.steps, row.steps);
            EXPECT_EQ(calls, static_cast<unsigned long long>(counter.changes + counter.reads))
                << counter.changes << " level changes, " << counter.reads << " reads";
            EXPECT_EQ(calls, row.calls);
            RecordProperty(row.what, std::to_string(calls) + " calls for " + std::to_string(row.steps) + " steps");
        }
        EXPECT_TRUE(port.PortOpen());
    }

    std::int16_t send(std::int32_t value) { return bus.IicWriteByte(value); }
    void bit(std::int16_t value) { bus.MwSendBit(value); }

    StepCounter counter{port};
    bus::BusDriver bus{state, counter, picture, toolkit};
};

TEST_F(CallCountTest, I2cOperations) {
    Adapter().clearCounts();
    ASSERT_EQ(bus.OpenPort(counter), 0);
    // The open reads the lines once to learn their levels; both are high already.
    EXPECT_EQ(Adapter().lineCalls(), 1u);
    check({
        {"stop after the open", [&] { bus.IicStop(); }, 3, 2},
        {"start", [&] { bus.IicStart(); }, 3, 1},
        {"byte A5 written after the start", [&] { send(0xA5); }, 37, 27},
        {"byte 00 written", [&] { send(0x00); }, 37, 21},
        {"byte FF written", [&] { send(0xFF); }, 37, 19},
        {"byte read, acknowledged", [&] { bus.IicReadByte(1); }, 44, 27},
        {"byte read, not acknowledged", [&] { bus.IicReadByte(0); }, 44, 27},
        {"stop", [&] { bus.IicStop(); }, 3, 3},
    });
}

TEST_F(CallCountTest, MicrowireOperations) {
    Adapter().clearCounts();
    bus.MwOpenPort(counter);
    ASSERT_TRUE(port.PortOpen());
    // The open's own read, then the clock goes low.
    EXPECT_EQ(Adapter().lineCalls(), 2u);
    check({
        {"reset", [&] { bus.MwReset(9); }, 3, 2},
        {"bit 1 after the reset", [&] { bit(1); }, 3, 3},
        {"bit 1", [&] { bit(1); }, 3, 2},
        {"bit 0", [&] { bit(0); }, 4, 4},
        {"byte A5 written", [&] { std::int32_t v = 0xA5; bus.MwWriteByte(v); }, 28, 24},
        {"bit read", [&] { bus.MwReadBit(); }, 3, 3},
        {"byte read", [&] { bus.MwReadByte(); }, 24, 24},
        {"end", [&] { bus.MwEnd(); }, 4, 0},
    });
    // The reset character: one look at the transmit queue and one write.
    Adapter().clearCounts();
    WaitForTheTransmitter();
    bus.MwReset(9);
    EXPECT_EQ(Adapter().counts().tiocoutq, 1u);
    EXPECT_EQ(Adapter().counts().writes, 1u);
}

}  // namespace
}  // namespace vantorel::adaptertest
