// The main window with port 1 on a pseudo-terminal behind the emulated adapter: Device
// Detect and the Line Test on the device path, a port that opens but refuses its modem
// lines, and an adapter pulled out during a run.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "AdapterControl.h"
#include "AdapterFixture.h"
#include "support/Pty.h"
#include "window/WindowFixture.h"

namespace vantorel::adaptertest {
namespace {

class AdapterWindowTest : public window::testing::WindowTest {
protected:
    void SetUp() override {
        ASSERT_TRUE(Adapter().loaded()) << NotLoaded();
        ASSERT_FALSE(pty.device().empty()) << "no pseudo-terminals on this machine";
        env["VANTOREL_PORT1"] = pty.device();
        port.setFailureLog([this](const std::string& line) { failures.push_back(line); });
        Adapter().failAfter(-1);
        Adapter().setDsr(AdapterControl::DsrToRts);
        start();
        toolkit.clear();
    }
    void TearDown() override {
        window.reset();
        port.setPortOpen(false);
        Adapter().failAfter(-1);
        Adapter().setDsr(AdapterControl::DsrToRts);
    }
    void setCommands(std::initializer_list<const char*> texts) {
        QComboBox* boxes[] = {w().C1, w().C2, w().C3, w().C4};
        int i = 0;
        for (const char* text : texts) boxes[i++]->setEditText(QString::fromUtf8(text));
    }
    void useMicrowire() {
        w().Mset_micro_Click();
        ASSERT_TRUE(w().Mset_micro->isChecked());
    }

    testsupport::Pty pty;
    std::vector<std::string> failures;
};

TEST_F(AdapterWindowTest, DeviceDetectListsTheChips) {
    w().Mset_Device_Click();
    EXPECT_EQ(w().Dump1->text().toStdString(), "Acknowledge Found !\r\nAddres:   64  65  144  145  160  161\r\n");
    EXPECT_EQ(w().Hex1->text().toStdString(), "40 41 90 91 A0 A1 ");
    EXPECT_EQ(w().state().PowerOn, bus::VbFalse);
    EXPECT_FALSE(port.PortOpen());
    EXPECT_FALSE(Adapter().boardOpen());
}

struct LineCase {
    const char* name;
    AdapterControl::Dsr wiring;
    std::string message;
};

void PrintTo(const LineCase& c, std::ostream* os) { *os << "DSR " << c.name; }

std::string AllPeriods(const char* mark) {
    std::string log;
    for (int p = 0; p < 255; ++p) log += " " + std::to_string(p) + mark;
    return log;
}

class AdapterLineTest : public AdapterWindowTest, public ::testing::WithParamInterface<LineCase> {};

// Begun with the power on: RTS already high, so the first rise costs nothing; then a set
// and a read per half period: 509 level changes and 510 reads.
TEST_P(AdapterLineTest, MessageAndRoundTrips) {
    Adapter().setDsr(GetParam().wiring);
    w().PowerG_Click();
    ASSERT_TRUE(port.PortOpen());
    toolkit.clear();
    Adapter().clearCounts();
    w().Mset_Test_Click();
    EXPECT_EQ(toolkit.msgBoxPrompts(), std::vector<std::string>{GetParam().message});
    EXPECT_EQ(Adapter().lineCalls(), 509u + 510u);
    EXPECT_FALSE(port.PortOpen());
}

INSTANTIATE_TEST_SUITE_P(
    Wiring, AdapterLineTest,
    ::testing::Values(LineCase{"Wired", AdapterControl::DsrToRts, "Line Probe OK !"},
                      LineCase{"LowAfterFirstRise", AdapterControl::DsrLowAfterFirstRise, "Line Probe OK !"},
                      LineCase{"HeldLow", AdapterControl::DsrHeldLow,
                               "Line Probe Fail !!\r\nSeveral Periods:" + AllPeriods("/")},
                      LineCase{"HeldHigh", AdapterControl::DsrHeldHigh,
                               "Line Probe Fail !!\r\nSeveral Periods:" + AllPeriods("\\")}),
    [](const auto& row) { return std::string(row.param.name); });

// A device that opens but whose first modem-line call fails is a port that cannot be opened,
// for the power button in both bus functions and for the port dialog.
TEST_F(AdapterWindowTest, PortThatRefusesItsModemLinesCannotBeOpened) {
    Adapter().failAfter(0);
    w().PowerG_Click();
    EXPECT_EQ(toolkit.msgBoxPrompts(), std::vector<std::string>{"Error! Not foung free Comm Port!"});
    EXPECT_EQ(w().state().PowerOn, bus::VbTrue);
    EXPECT_EQ(w().PowerG->text().toStdString(), "Power ON");
    EXPECT_FALSE(w().Mset_micro->isEnabled());
    EXPECT_FALSE(port.PortOpen());
    w().PowerG_Click();
    EXPECT_EQ(w().PowerG->text().toStdString(), "Power OFF");

    toolkit.clear();
    useMicrowire();
    w().PowerG_Click();
    EXPECT_EQ(toolkit.msgBoxPrompts(), std::vector<std::string>{"Not Valid Com Port!\r\nPlease Check!"});
    EXPECT_EQ(w().state().PowerOn, bus::VbTrue);
    EXPECT_FALSE(port.PortOpen());
    w().PowerG_Click();

    toolkit.clear();
    toolkit.queueInput("1");
    toolkit.queueInputCancel();
    w().Mset_port_Click();
    EXPECT_EQ(toolkit.msgBoxPrompts(), std::vector<std::string>{"Error! Not free or valid Comm Port!"});
    EXPECT_FALSE(port.PortOpen());
    EXPECT_EQ(failures.size(), 3u);   // one line on standard error for each failed open
}

// The adapter pulled out in the middle of a run: the run ends, the port behaves as closed,
// and the next power-on reports the failed open; plugged in again, it works.
TEST_F(AdapterWindowTest, AdapterPulledOutDuringARun) {
    setCommands({"&hA1", "Dump1", "Dump1", "Stop"});
    w().Go1_Click();   // switches the power on; a first run, with the adapter in
    ASSERT_TRUE(port.PortOpen());
    toolkit.clear();
    Adapter().failAfter(30);
    w().Go1_Click();
    EXPECT_EQ(w().Status->PanelText(2), "Sequence 1: Stop");
    EXPECT_FALSE(port.PortOpen());
    EXPECT_FALSE(Adapter().boardOpen());
    EXPECT_TRUE(toolkit.msgBoxPrompts().empty());
    w().Go1_Click();   // runs on the closed port: nothing reaches the adapter
    EXPECT_EQ(w().state().PowerOn, bus::VbTrue);

    w().PowerG_Click();   // off
    w().PowerG_Click();   // on again: the adapter is gone
    EXPECT_EQ(toolkit.msgBoxPrompts(), std::vector<std::string>{"Error! Not foung free Comm Port!"});
    EXPECT_FALSE(port.PortOpen());

    Adapter().failAfter(-1);
    w().PowerG_Click();
    w().PowerG_Click();
    EXPECT_TRUE(port.PortOpen());
    EXPECT_EQ(toolkit.msgBoxPrompts().size(), 1u);
}

TEST_F(AdapterWindowTest, AdapterPulledOutDuringAMicrowireRun) {
    useMicrowire();
    setCommands({"X110000011", "Dump1", "Dump1", "Stop"});
    w().Go1_Click();
    ASSERT_TRUE(port.PortOpen());
    toolkit.clear();
    WaitForTheTransmitter();
    Adapter().failAfter(12);
    w().Go1_Click();
    EXPECT_FALSE(port.PortOpen());
    EXPECT_EQ(w().Status->PanelText(2), "Sequence 1: Stop");
    w().PowerG_Click();
    w().PowerG_Click();
    EXPECT_EQ(toolkit.msgBoxPrompts(), std::vector<std::string>{"Not Valid Com Port!\r\nPlease Check!"});
}

}  // namespace
}  // namespace vantorel::adaptertest
