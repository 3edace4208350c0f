// The bus driver against a recording port: the line steps each operation makes, the
// records it draws, the bits on the wire, and the port's open and close paths.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "FakePort.h"
#include "bus/BusDriver.h"
#include "support/RecordingPicture.h"

namespace vantorel::bustest {
namespace {

using bus::BusDriver;
using testsupport::RecordingPicture;

// The space goes in only once out holds something, so the result has no leading space and can be
// compared directly with what FakePort::wire() returns. An empty list gives an empty string.
std::string Join(const std::vector<std::string>& parts) {
    std::string out;
    for (const auto& p : parts) {
        if (!out.empty()) out += ' ';
        out += p;
    }
    return out;
}

// Builds a list of equal parts and lets Join place the spaces: Repeat("C0 D1 C1", 2) gives "C0 D1
// C1 C0 D1 C1". The count must not be negative, since the cast would turn it into a huge size.
std::string Repeat(const std::string& part, int times) {
    return Join(std::vector<std::string>(static_cast<std::size_t>(times), part));
}

// The line steps of the smaller operations, CTS reading high (nobody pulling it low).
const std::string kStart = "D1 C1 D0";
const std::string kStop = "D0 C1 D1";
const std::string kOne = "C0 D1 C1 C0";
const std::string kZero = "C0 D0 C1 C0";
const std::string kRead = "D1 C0 C1 R1 C0";
// Unlike an I2C bit, a Microwire bit leaves the clock high; the next bit's C0 takes it low again.
const std::string kMwOne = "C0 D1 C1";
// The trailing D1 puts the data line back to high after the rising clock, so a zero costs one step
// more than a one.
const std::string kMwZero = "C0 D0 C1 D1";
// The sample comes before the clock rises, where the I2C read above samples after it.
const std::string kMwRead = "C0 R1 C1";

class BusDriverTest : public ::testing::Test {
protected:
    // BusComm is set directly instead of through OpenPort, so the port's log starts empty and
    // wire() holds just the steps of the operation under test.
    BusDriverTest() {
        state.ObservationOn = bus::VbTrue;
        port.open = true;
        bus.BusComm = &port;
        bus.Plot.DataTraceY = 9.4f;
        bus.Plot.ClockTraceY = 31.02f;
    }

    // Each record moves ObsX on by 5 from 0, so the quotient is the number of records made so far:
    // ObsX 15 means three.
    int Records() const { return bus.Plot.ObsX / 5; }

    bus::SharedState state;
    FakePort port;
    RecordingPicture pic;
    FakeUi ui;
    // Declared last because it is built from the members above and goes on using them; they must
    // be constructed before it and destroyed after it.
    BusDriver bus{state, port, pic, ui};
};

// --- every operation: its line steps, its records, and nothing drawn with observation off --

struct OpCase {
    // Becomes part of the test's name through OpCaseName, so it must be unique in the table and
    // hold only characters that GoogleTest accepts there.
    const char* name;
    std::function<void(BusDriver&)> run;
    std::string wire;
    // Not simply the number of steps in wire: IicStop makes two closing records beyond its three
    // steps, and the character MwReset sends has no record of its own.
    int records;
    bool setsLevels;   // sets ObsDataLevel and ObsClockLevel to 1 even with observation off
};

// Prints the name in failure messages, where GoogleTest would otherwise dump the bytes of the
// struct.
void PrintTo(const OpCase& c, std::ostream* os) { *os << c.name; }

// Gives the lambdas a std::int32_t variable to pass. The byte writers shift their argument in
// place, so they need a variable and cannot take a literal.
std::int32_t Copy(std::int32_t v) { return v; }

// The table is built on the first call and shared afterwards. Its wire strings are put together
// from the constants above, so a change to one of those changes the expectation of each operation
// composed from it.
const std::vector<OpCase>& OpCases() {
    static const std::vector<OpCase> cases = {
        {"ClockHigh", [](BusDriver& b) { b.ClockHigh(); }, "C1", 1, false},
        {"ClockLow", [](BusDriver& b) { b.ClockLow(); }, "C0", 1, false},
        {"DataHigh", [](BusDriver& b) { b.DataHigh(); }, "D1", 1, false},
        {"DataLow", [](BusDriver& b) { b.DataLow(); }, "D0", 1, false},
        {"ReleaseData", [](BusDriver& b) { b.ReleaseData(); }, "D1", 1, false},
        {"ReadData", [](BusDriver& b) { b.ReadData(); }, "R1", 1, false},
        {"IicStart", [](BusDriver& b) { b.IicStart(); }, kStart, 3, true},
        {"IicStop", [](BusDriver& b) { b.IicStop(); }, kStop, 5, false},
        {"IicSendOne", [](BusDriver& b) { b.IicSendOne(); }, kOne, 4, false},
        {"IicSendZero", [](BusDriver& b) { b.IicSendZero(); }, kZero, 4, false},
        {"IicReadBit", [](BusDriver& b) { b.IicReadBit(); }, kRead, 5, false},
        {"IicWriteByteA5",
         [](BusDriver& b) {
             // 0xA5 has eight bits of four records each, 32 in all, and the acknowledge read adds
             // five: 37.
             auto v = Copy(0xA5);
             b.IicWriteByte(v);
         },
         Join({kOne, kZero, kOne, kZero, kZero, kOne, kZero, kOne, kRead}), 37, false},
        {"IicReadByteNoAck",
         [](BusDriver& b) { b.IicReadByte(std::int16_t{0}); },
         Join({Repeat(kRead, 8), kOne}), 44, false},
        {"IicReadByteAck",
         [](BusDriver& b) { b.IicReadByte(std::int16_t{-1}); },
         Join({Repeat(kRead, 8), kZero}), 44, false},
        {"StartByteStop",
         [](BusDriver& b) {
             // Three records for the start, 37 for the byte with its acknowledge and five for the
             // stop make 45.
             auto v = Copy(0xFF);
             b.IicStart();
             b.IicWriteByte(v);
             b.IicStop();
         },
         Join({kStart, Repeat(kOne, 8), kRead, kStop}), 45, true},
        {"MwSendBitOne", [](BusDriver& b) { b.MwSendBit(std::int16_t{1}); }, kMwOne, 3, false},
        {"MwSendBitZero", [](BusDriver& b) { b.MwSendBit(std::int16_t{0}); }, kMwZero, 4, false},
        {"MwSendBitNegative", [](BusDriver& b) { b.MwSendBit(std::int16_t{-32768}); }, kMwOne, 3, false},
        {"MwReadBit", [](BusDriver& b) { b.MwReadBit(); }, kMwRead, 3, false},
        {"MwReadByte", [](BusDriver& b) { b.MwReadByte(); }, Repeat(kMwRead, 8), 24, false},
        {"MwWriteByteFF",
         [](BusDriver& b) {
             auto v = Copy(0xFF);
             b.MwWriteByte(v);
         },
         Repeat(kMwOne, 8), 24, false},
        {"MwWriteByte00",
         [](BusDriver& b) {
             auto v = Copy(0x00);
             b.MwWriteByte(v);
         },
         Repeat(kMwZero, 8), 32, false},
        {"MwWriteByteA5",
         [](BusDriver& b) {
             // 0xA5 has four ones at three records and four zeros at four, so 12 + 16 = 28.
             auto v = Copy(0xA5);
             b.MwWriteByte(v);
         },
         Join({kMwOne, kMwZero, kMwOne, kMwZero, kMwZero, kMwOne, kMwZero, kMwOne}), 28, false},
        {"MwEnd", [](BusDriver& b) { b.MwEnd(); }, "C1 D1 C1 D1", 4, false},
        {"MwReset", [](BusDriver& b) { b.MwReset(9); }, "TFF D1 C1 D0", 3, true},
    };
    return cases;
}

class OperationTest : public BusDriverTest, public ::testing::WithParamInterface<OpCase> {};

TEST_P(OperationTest, ObservationOnRecordsEveryLineStep) {
    const auto& c = GetParam();
    c.run(bus);
    EXPECT_EQ(port.wire(), c.wire);
    EXPECT_EQ(Records(), c.records);
    EXPECT_TRUE(pic.prints().empty());
}

TEST_P(OperationTest, ObservationOffDrawsNothing) {
    const auto& c = GetParam();
    state.ObservationOn = bus::VbFalse;
    // Positions that are neither zero nor equal to each other, so that a reset to 0, an advance or
    // a mix-up between them would show in the checks below.
    bus.Plot.ObsX = 40;
    bus.Plot.ObsDataX = 30;
    bus.Plot.ObsClockX = 35;
    c.run(bus);

    EXPECT_EQ(port.wire(), c.wire);
    EXPECT_TRUE(pic.ops.empty());
    EXPECT_EQ(bus.Plot.ObsX, 40);
    EXPECT_EQ(bus.Plot.ObsDataX, 30);
    EXPECT_EQ(bus.Plot.ObsClockX, 35);
    // The levels start at 0 in a fresh fixture, so a 1 can only have been set by the operation
    // itself.
    const int expectedLevel = c.setsLevels ? 1 : 0;
    EXPECT_EQ(bus.Plot.ObsDataLevel, expectedLevel);
    EXPECT_EQ(bus.Plot.ObsClockLevel, expectedLevel);
}

std::string OpCaseName(const ::testing::TestParamInfo<OpCase>& p) { return p.param.name; }

INSTANTIATE_TEST_SUITE_P(AllOperations, OperationTest, ::testing::ValuesIn(OpCases()), OpCaseName);

// Each record draws the level of the step that made it: after a start and one byte, the
// data trace's level follows the data line, the ack read included.
TEST_F(BusDriverTest, RecordsCarryTheLevelsOnTheWire) {
    port.cts = {false};   // the chip acknowledges
    std::int32_t v = 0x80;
    bus.IicStart();
    EXPECT_EQ(bus.Plot.ObsDataLevel, 0);
    EXPECT_EQ(bus.Plot.ObsClockLevel, 1);
    EXPECT_EQ(bus.IicWriteByte(v), 0);
    // The driver releases the data line to high before it samples, so a 0 here comes from the
    // level read and not from the last level driven.
    EXPECT_EQ(bus.Plot.ObsDataLevel, 0);   // the ack read low
    EXPECT_EQ(bus.Plot.ObsClockLevel, 0);
    bus.IicStop();
    EXPECT_EQ(bus.Plot.ObsDataLevel, 1);
    EXPECT_EQ(bus.Plot.ObsClockLevel, 1);
    // The two closing records of the stop are the last two records of the run.
    EXPECT_EQ(bus.Plot.ObsClockX, bus.Plot.ObsX);
    // The data trace is closed first and the clock trace one record, 5 units, later.
    EXPECT_EQ(bus.Plot.ObsDataX, bus.Plot.ObsX - 5);
}

// --- bits on the wire --------------------------------------------------------------------

TEST_F(BusDriverTest, ReadDataGivesTheCtsLevel) {
    port.cts = {true, false};
    // The result is -1 for a high line, while the trace level for the same sample is 1.
    EXPECT_EQ(bus.ReadData(), -1);
    EXPECT_EQ(bus.Plot.ObsDataLevel, 1);
    EXPECT_EQ(bus.ReadData(), 0);
    EXPECT_EQ(bus.Plot.ObsDataLevel, 0);
}

struct WriteCase {
    std::int32_t value;
    const char* bits;      // the eight data bits, then the released ack clock
    // The value shifted left by eight, one place for each bit sent: 0x1A5 becomes 0x1A500.
    std::int32_t after;    // the caller's variable afterwards
};

void PrintTo(const WriteCase& c, std::ostream* os) {
    char buf[24];
    // The cast makes negative values print as their 32-bit pattern, so -1 shows as &HFFFFFFFF.
    std::snprintf(buf, sizeof buf, "&H%X", static_cast<unsigned>(c.value));
    *os << buf;
}

class IicWriteByteTest : public BusDriverTest, public ::testing::WithParamInterface<WriteCase> {};

TEST_P(IicWriteByteTest, SendsTheLowByteAndShiftsTheCallersVariable) {
    const auto& c = GetParam();
    std::int32_t v = c.value;
    bus.IicWriteByte(v);
    // The added "1" is the ninth rising clock, where the driver has let go of the data line for
    // the acknowledge.
    EXPECT_EQ(port.bitsAtRisingClock(), std::string(c.bits) + "1");
    EXPECT_EQ(v, c.after);
}

// Bits above the low byte must not reach the wire: 0x1A5 sends the same bits as 0xA5, and
// 0x00FF0000 sends eight zeros. 0x80000001 also fixes the order, since its low byte 0x01 has to go
// out with the one last.
INSTANTIATE_TEST_SUITE_P(
    Values, IicWriteByteTest,
    ::testing::Values(WriteCase{0x1A5, "10100101", 0x1A500}, WriteCase{0x00, "00000000", 0},
                      WriteCase{0xFF, "11111111", 0xFF00},
                      // wrapping at 32 bits, as the 32-bit variable does
                      WriteCase{static_cast<std::int32_t>(0x80000001u), "00000001", 0x100},
                      WriteCase{-1, "11111111", -256},
                      WriteCase{0x7FFFFFFF, "11111111", -256},
                      WriteCase{0x00FF0000, "00000000", static_cast<std::int32_t>(0xFF000000u)}));

TEST_F(BusDriverTest, IicWriteByteReturnsTheAcknowledge) {
    std::int32_t v = 0x42;
    port.cts = {false};
    EXPECT_EQ(bus.IicWriteByte(v), 0);
    // The first write left 0x4200 in v, so it is loaded again to send the same byte.
    v = 0x42;
    // The single queued low level was used up by the first write, and the port reads high again.
    EXPECT_EQ(bus.IicWriteByte(v), -1);   // nobody holds the line low
}

struct ReadCase {
    unsigned value;
    std::int16_t ack;
    char lastBit;   // the ninth bit the driver sends
};

void PrintTo(const ReadCase& c, std::ostream* os) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "&H%02X, ack %d", c.value, c.ack);
    *os << buf;
}

class IicReadByteTest : public BusDriverTest, public ::testing::WithParamInterface<ReadCase> {};

TEST_P(IicReadByteTest, ReadsMsbFirstThenSendsTheAckBit) {
    const auto& c = GetParam();
    // Queues the levels the next eight reads will see, in place of a chip driving the line.
    port.queueBits(c.value, 8);
    const std::int16_t ack = c.ack;
    EXPECT_EQ(bus.IicReadByte(ack), static_cast<std::int16_t>(c.value));
    EXPECT_EQ(ack, c.ack);
    const std::string bits = port.bitsAtRisingClock();
    ASSERT_EQ(bits.size(), 9u);
    EXPECT_EQ(bits.substr(0, 8), "11111111");   // the data line released while reading
    // The acknowledge bit is inverted on the line: a nonzero ack pulls it low ('0'), and zero
    // leaves it high ('1').
    EXPECT_EQ(bits[8], c.lastBit);
}

// 0x100 has a zero low byte but still counts as an acknowledge, so the driver must test the whole
// 16-bit value; -1 must count as well.
INSTANTIATE_TEST_SUITE_P(Values, IicReadByteTest,
                         ::testing::Values(ReadCase{0x5A, 0, '1'}, ReadCase{0x5A, 1, '0'},
                                           ReadCase{0x00, -1, '0'}, ReadCase{0xFF, 0x100, '0'},
                                           ReadCase{0x81, 0, '1'}));

TEST_F(BusDriverTest, MwWriteByteSendsMsbFirstAndShifts) {
    std::int32_t v = 0xA5;
    bus.MwWriteByte(v);
    EXPECT_EQ(port.bitsAtRisingClock(), "10100101");
    EXPECT_EQ(v, 0xA500);

    // The top byte falls off the 32-bit variable: 0x800000FF shifted by eight leaves 0x0000FF00.
    std::int32_t high = static_cast<std::int32_t>(0x800000FFu);
    bus.MwWriteByte(high);
    EXPECT_EQ(high, static_cast<std::int32_t>(0x0000FF00u));
}

TEST_F(BusDriverTest, MwSendBitLeavesTheCallersBitAlone) {
    // 7 is nonzero without being 1 or -1, and still goes out as a single one bit.
    const std::int16_t bit = 7;
    bus.MwSendBit(bit);
    EXPECT_EQ(bit, 7);
    EXPECT_EQ(port.bitsAtRisingClock(), "1");
}

TEST_F(BusDriverTest, MwReadsSampleWhileTheClockIsLow) {
    port.cts = {true, false};
    EXPECT_EQ(bus.MwReadBit(), -1);
    EXPECT_EQ(bus.MwReadBit(), 0);
    port.queueBits(0xC3, 8);
    EXPECT_EQ(bus.MwReadByte(), 0xC3);
    // 0xC3 reads the same from either end, so it is 0x01 that shows the first bit read becoming
    // the highest.
    port.queueBits(0x01, 8);
    EXPECT_EQ(bus.MwReadByte(), 0x01);
}

// --- the reset pulse -----------------------------------------------------------------------

std::uint8_t ExpectedResetCharacter(int setting) {
    // Setting n from 2 to 9 gives n - 1 ones from the top bit down: 3 gives 0xC0, and 9 gives
    // 0xFF. Index 0 is there only so that the setting can be used as the index.
    static const std::uint8_t table[10] = {0x00, 0x00, 0x80, 0xC0, 0xE0, 0xF0, 0xF8, 0xFC, 0xFE, 0xFF};
    return setting >= 1 && setting <= 9 ? table[setting] : 0x00;
}

TEST(ResetPatterns, EverySetting) {
    for (int s = 0; s <= 255; ++s) EXPECT_EQ(BusDriver::ResetPatterns(s), ExpectedResetCharacter(s)) << s;
    EXPECT_EQ(BusDriver::ResetPatterns(-1), 0x00);
    // 265 is 9 + 256, so a setting cut down to a byte would give 0xFF here.
    EXPECT_EQ(BusDriver::ResetPatterns(265), 0x00);   // not taken modulo 256
}

// Uses two ports to tell apart the driver's two routes: the control it was constructed with, and
// the one BusComm points to.
class MwResetTest : public ::testing::Test {
protected:
    MwResetTest() {
        window.open = true;
        other.open = true;
        bus.BusComm = &other;   // the line steps go here, the pulse through the window's control
        bus.Plot.DataTraceY = 9.4f;
        bus.Plot.ClockTraceY = 31.02f;
    }
    bus::SharedState state;
    FakePort window;
    FakePort other;
    RecordingPicture pic;
    FakeUi ui;
    BusDriver bus{state, window, pic, ui};
};

TEST_F(MwResetTest, SendsThePatternThroughTheWindowsControlForEverySetting) {
    for (int s = 0; s <= 255; ++s) {
        // Both logs are emptied on each round, so the checks below see one reset at a time.
        window.ops.clear();
        window.output.clear();
        other.ops.clear();
        bus.MwReset(s);
        ASSERT_EQ(window.output.size(), 1u) << s;
        EXPECT_EQ(window.output[0], ExpectedResetCharacter(s)) << s;
        EXPECT_EQ(window.ops.size(), 1u) << s;   // nothing but the character
        EXPECT_EQ(other.wire(), "D1 C1 D0") << s;
    }
    EXPECT_EQ(ui.doEventsCalls, 256);
}

TEST_F(MwResetTest, PendingEventsRunOnceAfterTheLineSteps) {
    std::string seen;
    // Takes a copy of the line steps at the moment the driver lets events run; a call made too
    // early would catch an incomplete sequence.
    ui.onDoEvents = [&] { seen = other.wire(); };
    state.ObservationOn = bus::VbTrue;
    bus.MwReset(5);
    EXPECT_EQ(ui.doEventsCalls, 1);
    EXPECT_EQ(seen, "D1 C1 D0");
    // Setting 5 gives the character 0xF0.
    EXPECT_EQ(window.wire(), "TF0");
}

TEST_F(MwResetTest, TracesBeginAtTheHighLevel) {
    state.ObservationOn = bus::VbTrue;
    // Both levels start low, so a reset that failed to set them to 1 first would draw a rising
    // edge at the first records.
    bus.Plot.ObsDataLevel = 0;
    bus.Plot.ObsClockLevel = 0;
    bus.MwReset(9);
    // DataHigh at 5 and ClockHigh at 10 stay at level 1: no edge; DataLow at 15 falls.
    const auto lines = pic.lines();
    // One level line for each of the three records, plus the vertical edge where the data line
    // falls.
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0].y1, lines[0].y2);
    EXPECT_EQ(lines[1].y1, lines[1].y2);
    // The float is widened to double as the trace position is; the double literal 31.02 is a
    // slightly different number and would not match.
    EXPECT_DOUBLE_EQ(lines[1].y1, double{31.02f});
    EXPECT_DOUBLE_EQ(lines[3].x1, 15);
    // A low level is drawn 10 units below the high one, as y grows downwards.
    EXPECT_DOUBLE_EQ(lines[3].y2, double{9.4f} + 10);
}

// --- opening and closing ----------------------------------------------------------------------

class PortTest : public ::testing::Test {
protected:
    // Observation is on here, so an empty picture after OpenPort means that the driver left those
    // steps out, not that drawing was disabled. BusComm is left unset for the tests to open.
    PortTest() { state.ObservationOn = bus::VbTrue; }
    bus::SharedState state;
    FakePort window;
    RecordingPicture pic;
    FakeUi ui;
    BusDriver bus{state, window, pic, ui};
};

TEST_F(PortTest, OpenPortOpensAndRaisesBothLinesUnrecorded) {
    EXPECT_EQ(bus.OpenPort(window), 0);
    EXPECT_EQ(bus.BusComm, &window);
    EXPECT_TRUE(window.open);
    EXPECT_EQ(window.wire(), "O C1 D1");
    EXPECT_TRUE(pic.ops.empty());
    EXPECT_EQ(bus.Plot.ObsX, 0);
}

TEST_F(PortTest, OpenPortOnAnOpenPortChangesNoLine) {
    FakePort first;
    first.open = true;
    // Points BusComm at another port first, so the check below shows that it moves to the new one
    // even when that is already open.
    bus.OpenPort(first);
    window.open = true;
    EXPECT_EQ(bus.OpenPort(window), 0);
    EXPECT_EQ(bus.BusComm, &window);
    EXPECT_TRUE(window.ops.empty());
}

class OpenFailureTest : public PortTest, public ::testing::WithParamInterface<FakePort::OpenFailure> {};

std::string OpenFailureName(const ::testing::TestParamInfo<FakePort::OpenFailure>& p) {
    return FakePort::Name(p.param);
}

TEST_P(OpenFailureTest, OpenPortGivesOneWithoutAMessage) {
    window.openFailure = GetParam();
    EXPECT_EQ(bus.OpenPort(window), 1);
    // BusComm is set although the open failed, so later operations reach a closed port, not the
    // one used before.
    EXPECT_EQ(bus.BusComm, &window);
    EXPECT_FALSE(window.open);
    EXPECT_TRUE(window.ops.empty());
    EXPECT_TRUE(ui.messages.empty());
}

TEST_P(OpenFailureTest, MwOpenPortShowsItsMessageAndSetsNoLine) {
    window.openFailure = GetParam();
    // The result is VbTrue on failure too; a caller learns of the failure from the message or the
    // port's state, not from the return value.
    EXPECT_EQ(bus.MwOpenPort(window), bus::VbTrue);
    EXPECT_EQ(bus.BusComm, &window);
    EXPECT_TRUE(window.ops.empty());
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].first, "Not Valid Com Port!\r\nPlease Check!");
    EXPECT_EQ(ui.messages[0].second, bus::kMbOkOnly);
    EXPECT_TRUE(pic.ops.empty());
}

INSTANTIATE_TEST_SUITE_P(Kinds, OpenFailureTest,
                         ::testing::Values(FakePort::OpenFailure::PortError, FakePort::OpenFailure::StdError,
                                           FakePort::OpenFailure::NonStd),
                         OpenFailureName);

TEST_F(PortTest, OpenPortFailingAfterTheOpenGivesOneAndKeepsThePortOpen) {
    window.throwOnLines = true;
    EXPECT_EQ(bus.OpenPort(window), 1);
    EXPECT_TRUE(window.open);
    // C1 is logged and then throws, so D1 is never reached. The port is not closed again on this
    // path.
    EXPECT_EQ(window.wire(), "O C1");   // the error ends it at once
}

TEST_F(PortTest, MwOpenPortOpensWithDataHighAndClockLowRecorded) {
    EXPECT_EQ(bus.MwOpenPort(window), bus::VbTrue);
    EXPECT_EQ(bus.BusComm, &window);
    EXPECT_EQ(window.wire(), "O D1 C0");
    // Two records of 5 units, one for each line step; OpenPort's two steps make none.
    EXPECT_EQ(bus.Plot.ObsX, 10);
    EXPECT_TRUE(ui.messages.empty());

    window.ops.clear();
    EXPECT_EQ(bus.MwOpenPort(window), bus::VbTrue);   // already open: nothing more
    EXPECT_TRUE(window.ops.empty());
}

TEST_F(PortTest, ClosePortClosesBusCommOnlyWhenOpen) {
    bus.ClosePort();   // before any open: nothing to close
    EXPECT_TRUE(window.ops.empty());

    FakePort other;
    bus.OpenPort(other);
    // The window's control is opened as well, to show that ClosePort follows BusComm and leaves
    // the other port alone.
    window.open = true;
    other.ops.clear();
    bus.ClosePort();
    EXPECT_EQ(other.wire(), "X");   // closed without setting a line first
    EXPECT_TRUE(window.open);
    EXPECT_TRUE(window.ops.empty());

    other.ops.clear();
    // BusComm still points to other, which is now closed, so a second call must do nothing.
    bus.ClosePort();
    EXPECT_TRUE(other.ops.empty());
}

// --- operations where there is no working port -------------------------------------------------

// Results a chip-less bus gives: the data line reads high everywhere.
void RunEveryOperation(BusDriver& b) {
    b.ClockHigh();
    b.ClockLow();
    b.DataHigh();
    b.DataLow();
    b.ReleaseData();
    EXPECT_EQ(b.ReadData(), -1);
    b.IicStart();
    b.IicSendOne();
    b.IicSendZero();
    EXPECT_EQ(b.IicReadBit(), -1);
    std::int32_t v = 0xA0;
    EXPECT_EQ(b.IicWriteByte(v), -1);
    // The caller's variable is shifted by eight even if no bit could reach a port.
    EXPECT_EQ(v, 0xA000);
    EXPECT_EQ(b.IicReadByte(std::int16_t{1}), 255);
    b.IicStop();
    b.MwReset(9);
    b.MwSendBit(std::int16_t{1});
    EXPECT_EQ(b.MwReadBit(), -1);
    std::int32_t w = 0x12;
    b.MwWriteByte(w);
    EXPECT_EQ(b.MwReadByte(), 255);
    b.MwEnd();
    b.ClosePort();
}

TEST_F(PortTest, BeforeAnyOpenTheLineStepsDoNothing) {
    ASSERT_EQ(bus.BusComm, nullptr);
    state.ObservationOn = bus::VbFalse;
    RunEveryOperation(bus);
    // MwReset uses the control given at construction, so its character goes out even while BusComm
    // is null.
    EXPECT_EQ(window.wire(), "TFF");   // only the reset pulse, through the window's control
    EXPECT_TRUE(pic.ops.empty());
}

TEST_F(PortTest, AClosedPortReadsHighAndNeverThrows) {
    window.openFailure = FakePort::OpenFailure::PortError;
    ASSERT_EQ(bus.OpenPort(window), 1);
    RunEveryOperation(bus);
    EXPECT_FALSE(window.open);
}

TEST_F(PortTest, AControlThatThrowsIsTreatedAsClosed) {
    ASSERT_EQ(bus.OpenPort(window), 0);
    // Set only after OpenPort has succeeded; set earlier, it would make OpenPort return 1 at its
    // first line step.
    window.throwOnLines = true;
    EXPECT_NO_THROW(RunEveryOperation(bus));
    // Records are made even when the line step itself fails, so the traces still show what the
    // driver tried to do.
    EXPECT_GT(bus.Plot.ObsX, 0);   // still recorded
}

}  // namespace
}  // namespace vantorel::bustest
