// Observation controls and export, Device Detect, Line Test, the association, About, Exit,
// the fixed size and the explanation window.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <ostream>
#include <set>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

#include "platform/DesktopAssociation.h"
#include "platform/FileRegistry.h"
#include "support/TestFolder.h"
#include "platform/QtPicture.h"
#include "support/Unprivileged.h"
#include "window/ExplanationWindow.h"
#include "window/Layout.h"
#include "window/ResultBox.h"
#include "ToolsStrip.h"
#include "WindowFixture.h"

namespace vantorel::window::testing {
namespace {

namespace fs = std::filesystem;
using Kind = testsupport::ToolkitCall::Kind;

// Fixture for the tool tests: adds a folder of its own, made per test, to the window, toolkit and
// board that WindowTest provides. A test calls start() for the usual window, or builds a
// MainWindow itself when it needs another port or registry.
class ToolsTest : public WindowTest {
protected:
    ToolsTest() {
        dir_ = testsupport::MakeTestFolder("vantorel-tools-");
    }
    // Runs before the base class is torn down, so a window the test has left in place still exists
    // when the folder goes.
    ~ToolsTest() override { fs::remove_all(dir_); }

    std::string path(const std::string& name) const { return (dir_ / name).string(); }
    // Binary mode keeps bitmap bytes and CR LF unchanged. A file that cannot be opened reads as an
    // empty string, so a missing export shows up as a failed comparison in the test.
    static std::string read(const std::string& p) {
        std::ifstream in(p, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
    std::string dump1() { return w().Dump1->text().toStdString(); }
    std::string hex1() { return w().Hex1->text().toStdString(); }
    bool stripIsPlainGrey() { return StripIsPlainGrey(w().kep1Picture().image()); }
    // Runs Sequence 1 with the given boxes, observation on: the strip then holds a run.
    void drawARun() {
        // Goes through the same click as the user and needs start() first. It leaves the power on,
        // so tests that want it off click PowerG afterwards. A failed ASSERT here returns from
        // this helper only, and the calling test goes on.
        w().setCommandText(1, 1, "&hA0");
        w().setCommandText(1, 2, "Dump1");
        w().setCommandText(1, 3, "Stop");
        w().Go1_Click();
        ASSERT_FALSE(stripIsPlainGrey());
    }

    fs::path dir_;
};

// --- observation controls --------------------------------------------------------------------

TEST_F(ToolsTest, ObservationSwitchTogglesAndClears) {
    start();
    ASSERT_EQ(w().state().ObservationOn, bus::VbTrue);
    drawARun();
    w().Anal_be_Click();
    // Switching off clears the run already drawn, and switching back on does not bring it back.
    EXPECT_EQ(w().state().ObservationOn, bus::VbFalse);
    EXPECT_FALSE(w().Anal_be->isChecked());
    EXPECT_TRUE(stripIsPlainGrey());
    w().Anal_be_Click();
    EXPECT_EQ(w().state().ObservationOn, bus::VbTrue);
    EXPECT_TRUE(w().Anal_be->isChecked());
    EXPECT_TRUE(stripIsPlainGrey());   // nothing drawn until the next run
}

TEST_F(ToolsTest, PopupOnlyOnTheRightButton) {
    start();
    w().show();
    // Buttons carry their bit values: 1 is left, 4 is middle and 2, tried below, is right. The two
    // that must not open the menu come first, while it is still hidden.
    for (int button : {1, 4}) {
        w().Kep1_MouseUp(button, 0, 10, 10);
        EXPECT_FALSE(w().Rep1->isVisible()) << button;
    }
    w().Kep1_MouseUp(2, 0, 10, 10);
    EXPECT_TRUE(w().Rep1->isVisible());
    const auto items = w().Rep1->actions();
    ASSERT_EQ(items.size(), 3);
    EXPECT_EQ(items[0]->text().toStdString(), "Clear");
    EXPECT_EQ(items[1]->text().toStdString(), "Export to Bitmap");
    EXPECT_EQ(items[2]->text().toStdString(), "Explanation");
    w().Rep1->hide();
}

TEST_F(ToolsTest, ClearFromThePopup) {
    start();
    drawARun();
    w().Rep_Clear_Click();
    EXPECT_TRUE(stripIsPlainGrey());
}

// --- export --------------------------------------------------------------------------------------

TEST_F(ToolsTest, ExportSavesThePicturesPixelsAsABitmap) {
    start();
    drawARun();
    ASSERT_EQ(w().state().PowerOn, bus::VbTrue);
    // Taken before the export, so the file is compared with what the strip showed when the user
    // asked for it. Both images go to RGB32, which sets the same alpha in each and lets whole
    // pixel values be compared.
    const QImage expected = w().kep1Picture().image().convertToFormat(QImage::Format_RGB32);
    toolkit.queueFile(path("strip"), "strip");   // no extension: still a bitmap
    w().Rep_export_Click();
    // The export switches the power off and leaves it off; drawARun had left it on.
    EXPECT_EQ(w().state().PowerOn, bus::VbFalse);
    EXPECT_TRUE(toolkit.msgBoxPrompts().empty());
    const auto dialogs = toolkit.callsOf(Kind::FileDialog);
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_EQ(dialogs[0].dialogKind, platform::FileDialogKind::Save);
    EXPECT_EQ(dialogs[0].filter, "BitMap Pictures (*.bmp)|*.bmp|All Files (*.*)|*.*");
    EXPECT_EQ(dialogs[0].fileName, "No Title.bmp");

    EXPECT_EQ(read(path("strip")).substr(0, 2), "BM");
    // The format is named because the file has no extension to tell it by.
    QImage saved(QString::fromStdString(path("strip")), "BMP");
    ASSERT_FALSE(saved.isNull());
    EXPECT_EQ(saved.width(), 667);
    EXPECT_EQ(saved.height(), 47);
    saved = saved.convertToFormat(QImage::Format_RGB32);
    // ASSERT stops at the first wrong pixel; EXPECT could report up to 667 * 47 = 31349 of them.
    for (int y = 0; y < 47; ++y)
        for (int x = 0; x < 667; ++x) ASSERT_EQ(saved.pixel(x, y), expected.pixel(x, y)) << x << "," << y;
}

TEST_F(ToolsTest, ClearedPictureExportsPlainGrey) {
    start();
    w().Rep_Clear_Click();
    toolkit.queueFile(path("grey.bmp"), "grey.bmp");
    w().Fexport_Click();
    // The header's pixels per metre, x and y (bytes 38 to 45): 120 dots per inch.
    const std::string bytes = read(path("grey.bmp"));
    // The second value read below ends at byte 45, so 46 bytes are the least that keep le32 inside
    // the string.
    ASSERT_GE(bytes.size(), 46u);
    // Puts a little-endian value together from four bytes. The cast to unsigned char keeps bytes
    // above 7F from being sign-extended into the higher ones. For 4724 (hex 1274) the file holds
    // 74 12 00 00, which gives 116 + 18 * 256.
    auto le32 = [&bytes](std::size_t at) {
        std::uint32_t v = 0;
        for (std::size_t i = 0; i < 4; ++i) v |= std::uint32_t{static_cast<unsigned char>(bytes[at + i])} << (8 * i);
        return v;
    };
    // 120 dots per inch is 120 / 0.0254 = 4724.4 per metre, stored as 4724.
    EXPECT_EQ(le32(38), 4724u);
    EXPECT_EQ(le32(42), 4724u);
    QImage saved(QString::fromStdString(path("grey.bmp")), "BMP");
    ASSERT_EQ(saved.size(), QSize(667, 47));
    // The mask drops the alpha byte, and 0x808080 is the grey 128, 128, 128 that a cleared strip
    // holds.
    for (int y = 0; y < 47; ++y)
        for (int x = 0; x < 667; ++x) ASSERT_EQ(saved.pixel(x, y) & 0xFFFFFF, 0x808080u) << x << "," << y;
}

// A bitmap the user may not write stays as it is, byte for byte.
TEST_F(ToolsTest, ExportOntoAReadOnlyFileGivesHiba75) {
    start();
    const std::string p = path("locked.bmp");
    // The temporary stream closes at the end of this statement, so the text is on disk before the
    // mode changes. The folder is then opened to everyone, which leaves the file's own mode as the
    // only thing that can refuse the write.
    std::ofstream(p) << "locked";
    ::chmod(p.c_str(), 0444);
    ::chmod(dir_.c_str(), 0777);
    toolkit.queueFile(p, "locked.bmp");
    {
        // Root may write to a file whatever its mode, so the click runs under an unprivileged
        // user, and the test is skipped where that cannot be arranged. The block ends the scope
        // before the file is read back.
        testsupport::UnprivilegedScope user;
        if (!user.active()) GTEST_SKIP() << user.reason();
        w().Fexport_Click();
    }
    EXPECT_EQ(toolkit.msgBoxPrompts(), std::vector<std::string>{"Hiba: 75"});
    EXPECT_EQ(read(p), "locked");
}

TEST_F(ToolsTest, ExportOverwriteQuestion) {
    start();
    const std::string p = path("old.bmp");
    std::ofstream(p) << "old";
    // The question depends on the name this look-up returns for the path, not on the file on disk:
    // in the last part the file exists, but the name differs in case and no question comes.
    fileLookup.files[p] = "old.bmp";

    toolkit.queueFile(p, "old.bmp");
    // Answers are queued before the click, because the export asks for the file and the overwrite
    // within that one call.
    toolkit.queueMsgBox(bus::kMbResultNo);
    w().Fexport_Click();
    auto boxes = toolkit.callsOf(Kind::MsgBox);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].prompt, "'old.bmp' is exist ! Overwrite ?");
    EXPECT_EQ(boxes[0].buttons, bus::kMbYesNoQuestion);
    EXPECT_EQ(read(p), "old");

    // Drops the calls recorded so far, so that each part looks only at its own message boxes.
    toolkit.clear();
    toolkit.queueFile(p, "old.bmp");
    toolkit.queueMsgBox(bus::kMbResultYes);
    w().Fexport_Click();
    EXPECT_EQ(read(p).substr(0, 2), "BM");

    // A look-up that finds the file under another letter case asks nothing.
    toolkit.clear();
    fileLookup.files[p] = "OLD.bmp";
    toolkit.queueFile(p, "old.bmp");
    w().Fexport_Click();
    EXPECT_TRUE(toolkit.msgBoxPrompts().empty());
}

TEST_F(ToolsTest, ExportErrorsAndCancel) {
    start();
    // Puts the power on, so that finding it off after the cancelled dialog means the export
    // switched it off.
    w().PowerG_Click();
    toolkit.queueFileCancel();
    w().Fexport_Click();
    EXPECT_EQ(w().state().PowerOn, bus::VbFalse);   // off before the dialog, also on Cancel
    EXPECT_TRUE(toolkit.msgBoxPrompts().empty());

    std::ofstream(path("plain")) << "x";
    // "plain" is a regular file, so it cannot be the folder of a.bmp. This gives 76, while a
    // target that exists but cannot be written as a file, such as the folder below, gives 75.
    toolkit.queueFile(path("plain") + "/a.bmp", "a.bmp");
    w().Fexport_Click();
    EXPECT_EQ(toolkit.msgBoxPrompts(), std::vector<std::string>{"Hiba: 76"});
    // One dialog from the cancelled export and one from this one, since the toolkit was not
    // cleared in between.
    EXPECT_EQ(toolkit.count(Kind::FileDialog), 2);   // not shown again

    toolkit.clear();
    fs::create_directory(path("folder.bmp"));
    toolkit.queueFile(path("folder.bmp"), "folder.bmp");
    w().Fexport_Click();
    EXPECT_EQ(toolkit.msgBoxPrompts(), std::vector<std::string>{"Hiba: 75"});
}

// --- Device Detect -----------------------------------------------------------------------------------

TEST_F(ToolsTest, DeviceDetectListsTheTestBoardsChips) {
    start();
    drawARun();
    w().PowerG_Click();   // off
    bool poweredDuringScan = false;
    // The hook runs inside the scan, at its DoEvents call, which is the one moment a test can see
    // the state in between. Here the scan must have switched the power on by itself.
    toolkit.onDoEvents = [&] { poweredDuringScan = w().state().PowerOn != bus::VbFalse; };
    w().Mset_Device_Click();
    EXPECT_TRUE(poweredDuringScan);
    EXPECT_EQ(w().state().PowerOn, bus::VbFalse);
    EXPECT_EQ(w().PowerG->text().toStdString(), "Power OFF");
    // The board's three chips each answer two address bytes that differ in the lowest bit, the I2C
    // write and read forms. Hex1 lists the same six in hex: 64 is 40, 65 is 41, 144 is 90, 160 is
    // A0.
    EXPECT_EQ(dump1(), "Acknowledge Found !\r\nAddres:   64  65  144  145  160  161\r\n");
    EXPECT_EQ(hex1(), "40 41 90 91 A0 A1 ");
    EXPECT_EQ(panel(2), "Sequence 1: Stop");
    EXPECT_EQ(panel(3), "Sequence 2: Stop");
    EXPECT_EQ(panel(4), "A");
    for (int i = 5; i <= 7; ++i) EXPECT_EQ(panel(i), "") << i;
    EXPECT_EQ(w().AnalogBeValue(), 0.0f);
    // The scan lets events run once only, so a hook on DoEvents fires a single time.
    EXPECT_EQ(toolkit.count(Kind::DoEvents), 1);
    EXPECT_EQ(toolkit.count(Kind::Beep), 1);
    EXPECT_TRUE(stripIsPlainGrey());   // cleared, nothing drawn during the scan
    EXPECT_EQ(w().state().ObservationOn, bus::VbTrue);
}

TEST_F(ToolsTest, DeviceDetectShowsDetectWhileScanning) {
    start();
    w().Dump1->setText(QStringLiteral("old"));
    std::vector<std::string> during;
    toolkit.onDoEvents = [&] {
        // Collects seven entries: panels 2 to 7, then Dump1. The last empty string in the expected
        // list therefore shows that "old" was removed before the scan let events run.
        for (int i = 2; i <= 7; ++i) during.push_back(panel(i));
        during.push_back(dump1());
    };
    w().Mset_Device_Click();
    EXPECT_EQ(during, (std::vector<std::string>{"Device Detect", "Device Detect", "", "", "", "", ""}));
}

TEST_F(ToolsTest, DeviceDetectBegunWithThePowerOnEndsWithItOff) {
    start();
    w().PowerG_Click();
    bool on = false;
    toolkit.onDoEvents = [&] { on = w().state().PowerOn != bus::VbFalse; };
    w().Mset_Device_Click();
    EXPECT_TRUE(on);
    // The earlier power state is not restored: the scan ends with the power off however it began.
    EXPECT_EQ(w().state().PowerOn, bus::VbFalse);
}

TEST_F(ToolsTest, DeviceDetectWithNoDevice) {
    start();
    board().setOpenFails(true);   // the port does not open: nothing answers
    toolkit.queueMsgBox(bus::kMbResultOk);
    w().Mset_Device_Click();
    // The message about the port does not end the scan's report: Dump1 still gets its own "Not
    // Found" text, and panel 4 stays empty where an acknowledge would have put "A".
    EXPECT_EQ(toolkit.msgBoxPrompts(), std::vector<std::string>{"Error! Not foung free Comm Port!"});
    EXPECT_EQ(dump1(), "Acknowledge Not Found !\r\n");
    EXPECT_EQ(hex1(), "");
    EXPECT_EQ(panel(4), "");
    EXPECT_EQ(w().state().PowerOn, bus::VbFalse);
}

TEST_F(ToolsTest, DeviceDetectWithEveryByteAcknowledged) {
    start();
    // With data-in low, each address seems to be acknowledged, which tells nothing about real
    // chips. The scan then lists no addresses, yet panel 4 still shows the "A" of an acknowledge.
    board().setDataInHeldLow(true);
    w().Mset_Device_Click();
    EXPECT_EQ(dump1(), "Device Not Found !\r\n");
    EXPECT_EQ(hex1(), "");
    EXPECT_EQ(panel(4), "A");
}

TEST_F(ToolsTest, DeviceDetectStopsTheNonStopTimer) {
    start();
    w().Ns1->click();
    ASSERT_TRUE(w().timer().Enabled());
    int ticksRun = 0;
    // Offers the timer a tick in the middle of the scan. tick() returning false means nothing ran,
    // so the non-stop mode must already be off by the time events are let in.
    toolkit.onDoEvents = [&] {
        if (timer.tick()) ++ticksRun;
    };
    w().Mset_Device_Click();
    EXPECT_TRUE(w().Noff->isChecked());
    EXPECT_FALSE(w().timer().Enabled());
    EXPECT_EQ(w().state().NonStopMode, 0);
    EXPECT_EQ(ticksRun, 0);
}

// A port with one I2C chip that acknowledges the byte 8 only: bits are taken at each
// rising clock after a start condition, and the acknowledge is a low data-in line
// during the ninth clock.
class ByteEightPort : public bus::SerialPort {
public:
    void setCommPort(int port) override { port_ = port; }
    int CommPort() const override { return port_; }
    bool PortOpen() const override { return open_; }
    void setPortOpen(bool open) override { open_ = open; }
    void setRTSEnable(bool high) override {
        // RTS is the clock, and only a change from low to high counts; setting it high twice is
        // one clock. Eight bits are shifted in, highest first, and the ninth clock leaves byte_
        // alone so that it can be compared. For 8 (00001000) the one comes at the fifth clock and
        // three more shifts move it into place.
        if (high && !rts_) {
            ++clocks_;
            if (clocks_ <= 8) byte_ = (byte_ << 1) | (dtr_ ? 1 : 0);
        }
        rts_ = high;
    }
    void setDTREnable(bool high) override {
        // DTR is the data line, and its fall while the clock is high is the start. Without this
        // reset the count would run on past nine, and no byte after the first could be
        // acknowledged. The old level is needed here, so dtr_ is updated last.
        if (!high && dtr_ && rts_) {   // start condition
            clocks_ = 0;
            byte_ = 0;
        }
        dtr_ = high;
    }
    // False is the low line, the acknowledge. It lasts from the ninth rising clock until the next
    // clock or start, and needs an open port.
    bool CTSHolding() override { return !(open_ && clocks_ == 9 && byte_ == 8); }
    // Returns the clock level as it was last set, so DSR follows RTS with no delay.
    bool DSRHolding() override { return rts_; }
    void Output(std::string_view) override {}

private:
    int port_ = 1;
    bool open_ = false, rts_ = false, dtr_ = false;
    int clocks_ = 0;
    int byte_ = 0;
};

TEST_F(ToolsTest, DeviceDetectHexEntriesHaveNoLeadingZero) {
    ByteEightPort chip;
    // Built by hand in place of start(), so that the window works on this port. The port is a
    // local while window belongs to the fixture and would outlive it, hence the reset at the end
    // of the test.
    window = std::make_unique<MainWindow>(
        MainWindowDeps{settings, chip, toolkit, timer, fileLookup, registry, appInfo, std::string()});
    w().Mset_Device_Click();
    EXPECT_EQ(dump1(), "Acknowledge Found !\r\nAddres:   8\r\n");
    // A one-digit address is written "8 ", not "08 ". The list has only one entry because 9, the
    // other address of the pair, is not acknowledged.
    EXPECT_EQ(hex1(), "8 ");
    window.reset();   // before the port it uses
}

// --- Line Test ------------------------------------------------------------------------------------------

std::string AllPeriods(const char* mark) {
    std::string log;
    // 255 entries, each with a space in front and the mark behind: for "/" the text begins " 0/ 1/
    // 2/" and ends " 254/".
    for (int p = 0; p <= 254; ++p) log += " " + std::to_string(p) + mark;
    return log;
}

// One wiring of the DSR line and the whole message expected for it. The name also becomes part of
// the test's name, so it must be unique and hold only letters, digits and underscores.
struct LineTestCase {
    const char* name;
    testboard::DsrWiring wiring;
    std::string message;
};

// GoogleTest finds this by argument lookup and prints the wiring's name in a report instead of the
// raw bytes of the struct.
void PrintTo(const LineTestCase& c, std::ostream* os) { *os << "DSR " << c.name; }

// Joins the fixture with the parameter, so TEST_P bodies can use the window helpers and GetParam()
// together.
class LineTest : public ToolsTest, public ::testing::WithParamInterface<LineTestCase> {};

TEST_P(LineTest, MessageAndLog) {
    start();
    board().setDsrWiring(GetParam().wiring);
    drawARun();
    // A deep copy, which later drawing on the strip cannot alter.
    const QImage before = w().kep1Picture().image().copy();
    w().PowerG_Click();   // off
    // Comes after the run and the power click, so that the counts below belong to the Line Test
    // alone.
    toolkit.clear();
    w().Mset_Test_Click();
    const auto boxes = toolkit.callsOf(Kind::MsgBox);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].prompt, GetParam().message);
    EXPECT_EQ(boxes[0].buttons, bus::kMbOkOnly);
    EXPECT_EQ(w().state().PowerOn, bus::VbFalse);
    EXPECT_EQ(w().AnalogBeValue(), 0.0f);
    EXPECT_EQ(toolkit.count(Kind::Beep), 1);
    // Eleven applies to a test begun with the power off; begun with it on, no events run at all,
    // as LineTestWithThePowerOnLetsNoEventsRun shows.
    EXPECT_EQ(toolkit.count(Kind::DoEvents), 11);
    // Unlike Device Detect, the Line Test does not clear the strip either, so the earlier run must
    // still be there.
    EXPECT_TRUE(w().kep1Picture().image() == before);   // nothing recorded
}

// A line that follows RTS, or goes low after its first rise, passes. One held low fails in each of
// the 255 periods with the mark "/", and one held high with a backslash. The lambda turns the
// row's name into the test name.
INSTANTIATE_TEST_SUITE_P(
    Wiring, LineTest,
    ::testing::Values(LineTestCase{"Wired", testboard::DsrWiring::ToRts, "Line Probe OK !"},
                      LineTestCase{"LowAfterFirstRise", testboard::DsrWiring::LowAfterFirstRise, "Line Probe OK !"},
                      LineTestCase{"HeldLow", testboard::DsrWiring::HeldLow,
                                   "Line Probe Fail !!\r\nSeveral Periods:" + AllPeriods("/")},
                      LineTestCase{"HeldHigh", testboard::DsrWiring::HeldHigh,
                                   "Line Probe Fail !!\r\nSeveral Periods:" + AllPeriods("\\")}),
    [](const auto& row) { return std::string(row.param.name); });

TEST_F(ToolsTest, LineTestWithThePowerOnLetsNoEventsRun) {
    start();
    w().PowerG_Click();
    toolkit.clear();
    w().Mset_Test_Click();
    EXPECT_EQ(toolkit.count(Kind::DoEvents), 0);
    EXPECT_EQ(toolkit.msgBoxPrompts(), std::vector<std::string>{"Line Probe OK !"});
    EXPECT_EQ(w().state().PowerOn, bus::VbFalse);
}

TEST_F(ToolsTest, LineTestDropsTicksThatComeInItsPasses) {
    start();
    w().setCommandText(1, 1, "&hA0");
    w().Ns1->click();
    // Forgets the bus events up to this point, so that anything seen afterwards comes from a tick
    // during the Line Test.
    board().monitor().clear();
    toolkit.onDoEvents = [&] { timer.tick(); };
    w().Mset_Test_Click();
    EXPECT_TRUE(board().monitor().events().empty());   // no run went over the bus
    EXPECT_TRUE(w().timer().Enabled());                  // the Line Test leaves the timer as it was
}

// --- association -------------------------------------------------------------------------------------------

TEST_F(ToolsTest, AssociationConfirms) {
    start();
    w().Mset_asoc_Click();
    EXPECT_EQ(toolkit.msgBoxPrompts(), std::vector<std::string>{"Associate Serial Command File (.scm) OK."});
}

TEST_F(ToolsTest, AssociationWithTheHiveInATemporaryHome) {
    // An unset variable and an empty one are different states, so had records which it was. The
    // value is held as a string because the pointer from getenv may not survive the setenv calls
    // that follow.
    struct Env {
        const char* name;
        std::string old;
        bool had;
    };
    std::vector<Env> saved;
    for (const char* n : {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME"}) {
        const char* v = std::getenv(n);
        saved.push_back({n, v ? v : "", v != nullptr});
    }
    ::setenv("HOME", dir_.c_str(), 1);
    ::setenv("XDG_DATA_HOME", (dir_ / "share").c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (dir_ / "config").c_str(), 1);

    // The variables must be set before this line, since the default hive path is worked out from
    // them: registry.reg is later expected under the temporary share folder.
    platform::FileRegistry hive(platform::DefaultHivePath());
    appInfo.Path = "/opt/vantorel/bin";
    appInfo.EXEName = "vantorel";
    window = std::make_unique<MainWindow>(
        MainWindowDeps{settings, port, toolkit, timer, fileLookup, hive, appInfo, std::string()});
    w().Mset_asoc_Click();

    // The environment is restored before the first check, because a failed ASSERT leaves the test
    // at once and would otherwise hand the temporary home to the tests that follow.
    for (const auto& e : saved) {
        if (e.had) ::setenv(e.name, e.old.c_str(), 1);
        else ::unsetenv(e.name);
    }

    EXPECT_EQ(toolkit.msgBoxPrompts(), std::vector<std::string>{"Associate Serial Command File (.scm) OK."});
    std::uint32_t type = 0;
    std::vector<std::uint8_t> data;
    ASSERT_TRUE(hive.QueryValue(platform::RegRoot::HKEY_CLASSES_ROOT, "Applications\\Pelmaris.exe\\shell\\open\\command",
                                "", type, data));
    // Registry strings are stored with their closing zero, so the data is one byte longer than the
    // text. It is added as a character because a zero inside the literal would end the string
    // there.
    EXPECT_EQ(std::string(data.begin(), data.end()), std::string("\"/opt/vantorel/bin/vantorel\" \"%1\"") + '\0');
    ASSERT_TRUE(hive.QueryValue(platform::RegRoot::HKEY_CURRENT_USER,
                                "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\FileExts\\.scm\\OpenWithList",
                                "MRUList", type, data));
    EXPECT_TRUE(fs::exists(dir_ / "share" / "vantorel" / "registry.reg"));
    const std::string entry = read((dir_ / "share" / "applications" / "vantorel.desktop").string());
    // The desktop entry starts the same program as the registry command, but marks the file's
    // place with %f where the registry has "%1".
    EXPECT_NE(entry.find("Exec=\"/opt/vantorel/bin/vantorel\" %f\n"), std::string::npos);
    EXPECT_TRUE(fs::exists(dir_ / "share" / "mime" / "packages" / "vantorel-scm.xml"));
    EXPECT_NE(read((dir_ / "config" / "mimeapps.list").string()).find("application/x-vantorel-scm=vantorel.desktop;"),
              std::string::npos);
    window.reset();   // before the hive it uses
}

// --- About, Exit, the size ------------------------------------------------------------------------------------

TEST_F(ToolsTest, AboutBox) {
    start();
    w().Mfile_about_Click();
    const auto boxes = toolkit.callsOf(Kind::MsgBox);
    ASSERT_EQ(boxes.size(), 1u);
    const std::string& t = boxes[0].prompt;
    EXPECT_EQ(boxes[0].buttons, bus::kMbOkOnly);
    const auto a = t.find("Vantorel and Explorer\r\n");
    const auto b = t.find("I2C and Microwire ICs system monitor and commander.\r\n");
    const auto c = t.find("Use PonyProg Base Board and Test Board.\r\n");
    // All three must be found before their order is compared: npos is the largest value, so a
    // missing last line would pass as coming after the others.
    ASSERT_NE(a, std::string::npos);
    ASSERT_NE(b, std::string::npos);
    ASSERT_NE(c, std::string::npos);
    EXPECT_LT(a, b);
    EXPECT_LT(b, c);
    EXPECT_EQ(t.substr(t.size() - 2), "\r\n");
}

TEST_F(ToolsTest, ExitClosesThePortAndWritesTheSettings) {
    start();
    w().show();
    w().PowerG_Click();
    w().Mfile_exit_Click();
    EXPECT_FALSE(w().isVisible());
    EXPECT_FALSE(port.PortOpen());
    ASSERT_EQ(settings.writes.size(), 5u);
    EXPECT_EQ(settings.writes[0].first, "Port");
    EXPECT_EQ(settings.writes[4].first, "Start");
}

TEST_F(ToolsTest, TheWindowKeepsItsSize) {
    start();
    w().show();
    const QSize designed = w().size();
    // The designed width is kept in twips and turned into pixels by the layout. Both a smaller and
    // a larger request must then come back to the size read here.
    EXPECT_EQ(designed.width(), layout::Px(layout::kClientWidthTwips));
    w().resize(300, 200);
    EXPECT_EQ(w().size(), designed);
    w().resize(1000, 900);
    EXPECT_EQ(w().size(), designed);
    w().showMinimized();
    // Called by hand while the window is minimized: putting the size back must not bring the
    // window up again.
    w().Form_Resize();
    EXPECT_TRUE(w().isMinimized());
    w().showNormal();
    EXPECT_EQ(w().size(), designed);
}

// --- the explanation window ----------------------------------------------------------------------------------

// Runs check on the explanation window once it is shown modally, then closes it by close.
void WhenShown(std::function<void(ExplanationWindow&)> check, std::function<void(ExplanationWindow&)> close) {
    // WhenShown has to be called before the click that opens the window, since that click returns
    // only once the window is closed. The zero timer waits for an event loop and so fires in the
    // window's own. The two functions are captured by copy because WhenShown has returned by then.
    QTimer::singleShot(0, [check, close] {
        auto* he = qobject_cast<ExplanationWindow*>(QApplication::activeModalWidget());
        ASSERT_NE(he, nullptr);
        check(*he);
        close(*he);
        // A close that did not work is reported and then forced, since the test would otherwise
        // wait in the modal loop for good.
        if (he->isVisible()) {
            ADD_FAILURE() << "still open";
            he->accept();
        }
    });
}

TEST_F(ToolsTest, ExplanationWindowShowsModallyAndBeepsEachTime) {
    start();
    WhenShown(
        [](ExplanationWindow& he) {
            EXPECT_EQ(he.windowTitle().toStdString(), "Explanation");
            EXPECT_TRUE(he.isModal());
            EXPECT_EQ(he.Image1->width(), 673);
            EXPECT_EQ(he.Command1->text().toStdString(), "OK");
            // The second half covers platforms where the window never becomes active and no widget
            // has the focus.
            EXPECT_TRUE(he.Command1->hasFocus() || QApplication::focusWidget() == nullptr);
        },
        [](ExplanationWindow& he) { he.Command1->click(); });
    w().Anal_exp_Click();
    // The three openings use both menu entries and three ways out: the button, a click on the
    // picture and the close box. Each adds one beep to the count at the end.
    WhenShown([](ExplanationWindow&) {}, [](ExplanationWindow& he) { QTest::mouseClick(he.Image1, Qt::LeftButton); });
    w().Rep_exp_Click();
    WhenShown([](ExplanationWindow&) {}, [](ExplanationWindow& he) { he.close(); });   // its close box
    w().Anal_exp_Click();
    EXPECT_EQ(toolkit.count(Kind::Beep), 3);
}

TEST_F(ToolsTest, ExplanationWindowClosesBesideTheButtonNotOnEscape) {
    start();
    WhenShown(
        [](ExplanationWindow& he) {
            // Escape would close an ordinary QDialog, so this window has to ignore it. Another key
            // must not close it either, while a click on the bare window at (20, 295) does.
            QTest::keyClick(&he, Qt::Key_Escape);
            EXPECT_TRUE(he.isVisible());
            QTest::keyClick(&he, Qt::Key_A);
            EXPECT_TRUE(he.isVisible());
        },
        [](ExplanationWindow& he) { QTest::mouseClick(&he, Qt::LeftButton, {}, QPoint(20, 295)); });
    w().Anal_exp_Click();
}

TEST(ExplanationPicture, SizeStripsAndColours) {
    // These tests have no fixture to start the application, and Qt needs one for drawing text and
    // for the pixmaps of the icon test.
    TestApp();
    const QImage img = ExplanationPicture();
    ASSERT_EQ(img.size(), QSize(669, 267));
    EXPECT_EQ(img.depth(), 24);
    EXPECT_EQ(img.pixel(0, 0) & 0xFFFFFF, 0u);                       // black ground
    EXPECT_EQ(img.pixel(660, 100) & 0xFFFFFF, 0u);
    // The two strips are what the recorder draws for the runs.
    const QImage upper = RecordedStrip(false);
    const QImage lower = RecordedStrip(true);
    ASSERT_EQ(upper.size(), QSize(667, 47));
    // The strips are 667 by 47, so the upper covers rows 29 to 75 and the lower rows 190 to 236.
    // The rectangles for titles and arrows further down stay outside these rows, so trace colours
    // are not counted there.
    EXPECT_TRUE(img.copy(2, 29, 667, 47).convertToFormat(QImage::Format_RGB32) ==
                upper.convertToFormat(QImage::Format_RGB32));
    EXPECT_TRUE(img.copy(1, 190, 667, 47).convertToFormat(QImage::Format_RGB32) ==
                lower.convertToFormat(QImage::Format_RGB32));
    // Counts exact colour matches without alpha. QRect's right and bottom are the last pixels
    // inside it, hence <=, and r must lie within the image.
    auto count = [](const QImage& i, QRgb c, QRect r) {
        int n = 0;
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x)
                if ((i.pixel(x, y) & 0xFFFFFF) == (c & 0xFFFFFF)) ++n;
        return n;
    };
    // Both traces in both strips, the orange acknowledge and start bit marks, the red
    // titles, the green labels, the yellow arrows between the strips.
    EXPECT_GT(count(upper, qRgb(255, 255, 0), upper.rect()), 100);
    EXPECT_GT(count(upper, qRgb(0, 255, 255), upper.rect()), 100);
    EXPECT_GT(count(upper, qRgb(255, 128, 0), upper.rect()), 40);
    EXPECT_GT(count(lower, qRgb(255, 128, 0), lower.rect()), 20);
    EXPECT_GT(count(img, qRgb(255, 64, 64), QRect(200, 0, 250, 28)), 50);
    EXPECT_GT(count(img, qRgb(255, 64, 64), QRect(180, 238, 300, 29)), 50);
    EXPECT_GT(count(img, qRgb(255, 255, 0), QRect(0, 77, 669, 112)), 100);
    // The I2C run fills the strip ("More Time!" in green at its right end); the
    // Microwire run ends before.
    EXPECT_GT(count(upper, qRgb(0, 255, 0), QRect(590, 0, 77, 47)), 10);
    // Columns 640 to 666, the last 27 of the strip, must hold no yellow, which a trace reaching
    // the right end would leave there.
    EXPECT_EQ(count(lower, qRgb(255, 255, 0), QRect(640, 0, 27, 47)), 0);
}

TEST(ExplanationPicture, IconSizesAndColours) {
    TestApp();
    const QIcon icon = ExplanationIcon();
    for (int size : {16, 32}) {
        const QImage img = icon.pixmap(size, size).toImage().convertToFormat(QImage::Format_ARGB32);
        ASSERT_EQ(img.size(), QSize(size, size));
        EXPECT_EQ(qAlpha(img.pixel(0, 0)), 0);   // transparent corners
        EXPECT_EQ(qAlpha(img.pixel(size - 1, size - 1)), 0);
        // The set holds whole ARGB values, so the transparent corners count as one of the 16
        // colours allowed.
        std::set<QRgb> colours;
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x) colours.insert(img.pixel(x, y));
        EXPECT_LE(colours.size(), 16u);
        EXPECT_TRUE(colours.count(qRgb(255, 255, 0xFF)) || colours.count(0xFFFFFFFF));   // white mark
    }
}

}  // namespace
}  // namespace vantorel::window::testing
