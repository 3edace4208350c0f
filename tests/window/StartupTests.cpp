// Start-up with and without stored settings, and what shut-down writes.
#include <fstream>
#include <ostream>

#include <sys/stat.h>

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QWindow>

#include "platform/QtPicture.h"
#include "platform/QtSettingsStore.h"
#include "WindowFixture.h"

namespace vantorel::window::testing {
namespace {

using Writes = std::vector<std::pair<std::string, std::string>>;

// Creates the main window over a prepared settings store, checks what start-up made of it, and
// closes the window to see what is written back. Settings have to be stored before start(),
// because the window reads them while it is built. A table of single settings covers the reading
// rules for odd or out-of-range texts. The later tests go beyond the fake store, to a command file
// on disk and to the real settings store on a temporary folder.
class StartupTest : public WindowTest {
protected:
    // Whether any pixel of the strip shows the fore colour (printed text).
    bool stripHasText() {
        // Only the exact colour counts, so the blended pixels at the edges of letters do not. This
        // tells that something was printed, not what it says.
        const QImage& img = w().kep1Picture().image();
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                if (img.pixelColor(x, y) == QColor(0, 255, 0)) return true;
        return false;
    }
};

TEST_F(StartupTest, NothingStored) {
    start();
    auto& s = w().state();
    EXPECT_EQ(caption(), "I2C/Microwire Vantorel V 3. 0. 0 : No Title");
    // The label text "Note: " followed by the default note, which is a single blank.
    EXPECT_EQ(w().Megjegyzes->text().toStdString(), "Note:  ");
    EXPECT_EQ(s.PowerOn, bus::VbFalse);
    EXPECT_EQ(s.PortNumber, 1);
    EXPECT_EQ(s.NonStopMode, 0);
    EXPECT_EQ(s.ResetTime, 9);
    EXPECT_EQ(s.StartBit, bus::VbTrue);
    EXPECT_EQ(s.CommandFileTitle, "No Title");
    EXPECT_EQ(s.ObservationOn, bus::VbTrue);
    EXPECT_EQ(s.NoteText, " ");
    // The order matters, since the command boxes below must list these names at the same
    // positions.
    const std::array<std::string, 6> names{"Stop", "Dump1", "Dump2", "Indicator", "Potmeter", "Constans"};
    EXPECT_EQ(s.CommandNames, names);

    // Status bar.
    EXPECT_EQ(panel(1), "Port: 1");
    EXPECT_EQ(panel(2), "Sequence 1: Stop");
    EXPECT_EQ(panel(3), "Sequence 2: Stop");
    for (int i = 4; i <= 7; ++i) EXPECT_EQ(panel(i), "") << i;
    // Numbers are written with a blank in the sign's place, hence the space before 1000.
    EXPECT_EQ(panel(8), " 1000mS");
    EXPECT_EQ(panel(9), "I2C");
    EXPECT_EQ(panel(10), "S:ON");
    // The start bit panel shows its value in I2C too, but is greyed out because the setting
    // applies to Microwire.
    EXPECT_FALSE(panelEnabled(10));
    // Nine units make 3750.00 uS. The decimal point follows the system's locale, so the expected
    // text is built rather than fixed.
    EXPECT_EQ(panel(11), ResetTimeText(9, QLocale::system().decimalPoint().toStdString()));
    EXPECT_FALSE(panelEnabled(11));

    // I2C look, menus.
    EXPECT_FALSE(w().Mset_micro->isChecked());
    // The menu item is not ticked although StartBit is true. In I2C the two may differ until the
    // first switch to Microwire.
    EXPECT_FALSE(w().Mset_start->isChecked());
    EXPECT_FALSE(w().Mset_start->isEnabled());
    EXPECT_FALSE(w().Mset_reset->isEnabled());
    EXPECT_TRUE(w().Mset_Device->isEnabled());
    EXPECT_TRUE(w().Anal_be->isChecked());
    EXPECT_EQ(w().Label3->toolTip(), "");
    EXPECT_EQ(w().Label8->text(), "A Stop");

    // Timer, options, power.
    EXPECT_TRUE(w().Noff->isChecked());
    EXPECT_FALSE(timer.Enabled());
    EXPECT_EQ(timer.Interval(), 1000);
    EXPECT_EQ(w().PowerG->text(), "Power OFF");
    EXPECT_FALSE(port.PortOpen());
    // The port number is set at start-up even though the port is opened only by the power button.
    EXPECT_EQ(port.CommPort(), 1);

    // Command boxes: six items each, all "Stop", only the first of each sequence enabled.
    for (int seq = 1; seq <= 2; ++seq)
        for (int slot = 1; slot <= 4; ++slot) {
            QComboBox* box = w().CommandBox(seq, slot);
            ASSERT_EQ(box->count(), 6);
            for (int i = 0; i < 6; ++i) EXPECT_EQ(box->itemText(i).toStdString(), names[static_cast<std::size_t>(i)]);
            EXPECT_EQ(box->currentText(), "Stop");
            EXPECT_EQ(box->isEnabled(), slot == 1) << seq << slot;
        }

    // "Analysis ON" printed on the strip; trace heights.
    EXPECT_TRUE(stripHasText());
    EXPECT_FLOAT_EQ(w().busDriver().Plot.DataTraceY, 9.4f);
    EXPECT_FLOAT_EQ(w().busDriver().Plot.ClockTraceY, 31.02f);
    EXPECT_TRUE(toolkit.calls.empty());
}

TEST_F(StartupTest, PrintsAnalysisTextAtItsPlace) {
    start();
    // After the print the position is back at x 0 and one line further down.
    EXPECT_DOUBLE_EQ(w().kep1Picture().CurrentX(), 0.0);
    EXPECT_GT(w().kep1Picture().CurrentY(), 15.6);
}

TEST_F(StartupTest, MicrowireWithStartTrue) {
    store("Microwire", "1");
    // In Microwire the stored value reaches the state, the menu tick, the tool tips and the panel
    // together, and closing writes the same text back.
    store("Start", "True");
    start();
    EXPECT_TRUE(w().Mset_micro->isChecked());
    EXPECT_TRUE(w().Mset_start->isChecked());
    EXPECT_EQ(w().Label3->toolTip(), "Start bit ON (1)");
    EXPECT_EQ(w().Label10->toolTip(), "Start bit ON (1)");
    EXPECT_EQ(panel(9), "Microwire");
    EXPECT_EQ(panel(10), "S:ON");
    EXPECT_TRUE(panelEnabled(10));
    EXPECT_TRUE(panelEnabled(11));
    EXPECT_EQ(w().state().StartBit, bus::VbTrue);
    w().close();
    EXPECT_EQ(stored("Start"), "True");
    EXPECT_EQ(stored("Microwire"), "1");
}

TEST_F(StartupTest, MicrowireWithStartFalse) {
    store("Microwire", "1");
    store("Start", "False");
    start();
    EXPECT_FALSE(w().Mset_start->isChecked());
    EXPECT_EQ(w().Label3->toolTip(), "Start bit OFF");
    EXPECT_EQ(panel(10), "S:OFF");
    EXPECT_EQ(w().state().StartBit, bus::VbFalse);
}

// In I2C the stored True goes into StartBit and its panel, but not into the menu tick. The first
// switch to Microwire then takes the start bit from the unticked menu item.
TEST_F(StartupTest, IicWithStartTrueKeepsStartBitUntilTheFirstSwitch) {
    store("Microwire", "0");
    store("Start", "True");
    start();
    EXPECT_EQ(w().state().StartBit, bus::VbTrue);
    EXPECT_EQ(panel(10), "S:ON");
    EXPECT_FALSE(panelEnabled(10));
    EXPECT_FALSE(w().Mset_start->isChecked());
    EXPECT_EQ(w().Label3->toolTip(), "");
    // Switches to Microwire; the second call below returns to I2C, and the start bit stays off
    // through both.
    w().Mset_micro_Click();
    EXPECT_EQ(panel(10), "S:OFF");
    EXPECT_EQ(w().state().StartBit, bus::VbFalse);
    w().Mset_micro_Click();
    w().close();
    EXPECT_EQ(stored("Start"), "False");
}

// One stored setting and all that should follow from it. A row also names the values of the
// settings it does not touch, which shows that a bad text in one leaves the others at their
// defaults.
struct StoredCase {
    const char* key;
    const char* text;
    int port;            // expected PortNumber
    int interval;        // expected timer interval
    bool microwire;
    bool observation;
};

// Lets GoogleTest name a failing row by its key and text.
void PrintTo(const StoredCase& c, std::ostream* os) { *os << c.key << " stored as \"" << c.text << '"'; }

class StoredSettingTest : public StartupTest, public ::testing::WithParamInterface<StoredCase> {};

TEST_P(StoredSettingTest, ReadsByTheRules) {
    const auto& c = GetParam();
    store(c.key, c.text);
    start();
    EXPECT_EQ(w().state().PortNumber, c.port);
    EXPECT_EQ(port.CommPort(), c.port);
    // For port 3 this gives "Port: 3", the blank coming from NumberText.
    EXPECT_EQ(panel(1), "Port:" + sequences::NumberText(std::int64_t{c.port}));
    EXPECT_EQ(timer.Interval(), c.interval);
    EXPECT_EQ(panel(8), sequences::NumberText(std::int64_t{c.interval}) + "mS");
    EXPECT_EQ(w().Mset_micro->isChecked(), c.microwire);
    EXPECT_EQ(panel(9), c.microwire ? "Microwire" : "I2C");
    EXPECT_EQ(w().state().ObservationOn, bus::ToVb(c.observation));
    EXPECT_EQ(w().Anal_be->isChecked(), c.observation);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StoredSettingTest,
    ::testing::Values(StoredCase{"Port", "3", 3, 1000, false, true},
                      StoredCase{"Port", "2.5", 2, 1000, false, true},
                      StoredCase{"Port", "3.5", 4, 1000, false, true},
                      StoredCase{"Port", "7", 7, 1000, false, true},
                      StoredCase{"Port", "abc", 0, 1000, false, true},
                      StoredCase{"Port", "300", 1, 1000, false, true},    // beyond a byte: the default
                      StoredCase{"Port", "-2", 1, 1000, false, true},
                      StoredCase{"Timer", "5000", 1, 5000, false, true},
                      StoredCase{"Timer", "250.5", 1, 250, false, true},
                      StoredCase{"Timer", "251.5", 1, 252, false, true},
                      StoredCase{"Timer", "none", 1, 0, false, true},     // no number: 0, never ticks
                      StoredCase{"Timer", "-5", 1, 1000, false, true},    // the timer refuses it: the default
                      StoredCase{"Timer", "1e12", 1, 1000, false, true},  // beyond 32 bits: the default
                      StoredCase{"Microwire", "2", 1, 1000, false, true},
                      StoredCase{"Microwire", " 1 ", 1, 1000, true, true},
                      StoredCase{"Microwire", "1.0", 1, 1000, true, true},
                      StoredCase{"Microwire", "&H1", 1, 1000, true, true},
                      StoredCase{"Microwire", "1x", 1, 1000, false, true},   // not a number as a whole
                      StoredCase{"Microwire", "", 1, 1000, false, true},
                      StoredCase{"Analizis", "true", 1, 1000, false, false},
                      StoredCase{"Analizis", "TRUE", 1, 1000, false, false},
                      StoredCase{"Analizis", "1", 1, 1000, false, false},
                      StoredCase{"Analizis", "False", 1, 1000, false, false}));

TEST_F(StartupTest, StartTextOtherThanTrueIsFalse) {
    store("Microwire", "1");
    // The comparison respects case, so the lower-case word does not count as True.
    store("Start", "true");
    start();
    EXPECT_EQ(w().state().StartBit, bus::VbFalse);
    EXPECT_FALSE(w().Mset_start->isChecked());
}

TEST_F(StartupTest, ObservationOffPrintsAnalysisOff) {
    store("Analizis", "False");
    start();
    // Text is printed for the off state as well, so an empty strip would be an error here too.
    EXPECT_TRUE(stripHasText());
    EXPECT_FALSE(w().Anal_be->isChecked());
}

TEST_F(StartupTest, UnloadWritesFiveKeysInOrderPowerOff) {
    start();
    // Start-up uses the same fake store, so the records are emptied to leave only what closing
    // does.
    settings.writes.clear();
    settings.passes = 0;
    w().close();
    // Port and Timer carry the blank of number texts, while Microwire is a bare digit. Start is
    // False although StartBit is still true from start-up: it matches the unticked menu item
    // instead.
    EXPECT_EQ(settings.writes, (Writes{{"Port", " 1"},
                                      {"Timer", " 1000"},
                                      {"Microwire", "0"},
                                      {"Analizis", "True"},
                                      {"Start", "False"}}));
    EXPECT_EQ(settings.passes, 1);   // one pass over the store for all five
}

TEST_F(StartupTest, UnloadWithPowerOnClosesThePortFirst) {
    store("Port", "1");
    store("Analizis", "False");
    store("Timer", "250");
    start();
    w().PowerG_Click();
    ASSERT_TRUE(port.PortOpen());
    // Logging starts with the port already open, so line changes made by the power-on do not
    // appear.
    board().setLogging(true);
    board().clearLog();
    settings.writes.clear();
    w().close();
    EXPECT_FALSE(port.PortOpen());
    EXPECT_TRUE(board().log().empty());   // no line set before the close
    // Closing shuts the port directly and does not go through the power button, so the state still
    // says on.
    EXPECT_EQ(w().state().PowerOn, bus::VbTrue);
    EXPECT_EQ(settings.writes, (Writes{{"Port", " 1"},
                                      {"Timer", " 250"},
                                      {"Microwire", "0"},
                                      {"Analizis", "False"},
                                      {"Start", "False"}}));
}

TEST_F(StartupTest, UnloadStoresThePortAFileBrought) {
    start();
    // Set directly here, in place of loading a file. Closing has to write the current number and
    // not the one read at start-up.
    w().state().PortNumber = 7;
    w().close();
    EXPECT_EQ(stored("Port"), " 7");
}

TEST_F(StartupTest, CaptionShowsATitleHoldingQtsModifiedPlaceholderExactly) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Qt reads [*] in a window title as the place for its modified mark and a doubled one as an
    // escaped literal. The title holds a single, a doubled and an unfinished one, so each way of
    // mangling it would show.
    const std::string title = "[*] draft [*][*] [*";
    const std::string file = dir.filePath(QStringLiteral("t.scm")).toStdString();
    {
        // Binary mode keeps the written line ends exactly as given. The enclosing block closes the
        // file, so its content is complete before the window reads it.
        std::ofstream out(file, std::ios::binary);
        out << "\"Vantorel file V2\"\r\n1\r\n1000\r\n9\r\n\"" << title << "\"\r\n#FALSE#\r\n#FALSE#\r\n#FALSE#\r\n#TRUE#\r\n";
        // One line for each command box, two sequences of four slots.
        for (int i = 0; i < 8; ++i) out << "\"Stop\"\r\n";
        out << "#TRUE#\r\n\" \"\r\n";
    }
    // The path is passed in quotes, as on a command line, so blanks in it do not split it.
    start("\"" + file + "\"");
    // A file that failed to load would leave the default title and make the checks below
    // meaningless.
    ASSERT_TRUE(toolkit.msgBoxPrompts().empty());
    ASSERT_EQ(w().state().CommandFileTitle, title);
    w().winId();   // the platform window: its title is what the title bar shows
    const std::string expected = "I2C/Microwire Vantorel V 3. 0. 0 : " + title;
    EXPECT_EQ(w().windowHandle()->title().toStdString(), expected);
    // With this flag Qt would put its mark wherever it still saw a placeholder, so the title must
    // come out unchanged.
    w().setWindowModified(true);   // Qt's modified mark, which the program never sets
    EXPECT_EQ(w().windowHandle()->title().toStdString(), expected);
}

TEST_F(StartupTest, SettingsFileAsANamedPipeGivesTheDefaultsAndIsLeftAlone) {
    // The real store on a folder whose Korvane.ini is a pipe no one writes to.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("Korvane")));
    const std::string pipe = dir.filePath(QStringLiteral("Korvane/Korvane.ini")).toStdString();
    // Opening a pipe for reading normally waits until someone writes to it, so a store that simply
    // opened the file would hang the start-up here.
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    platform::QtSettingsStore store(dir.path());
    // Built by hand because the window must use this real store instead of the fixture's fake one.
    window = std::make_unique<MainWindow>(
        MainWindowDeps{store, port, toolkit, timer, fileLookup, registry, appInfo, std::string()});

    EXPECT_EQ(panel(1), "Port: 1");
    EXPECT_EQ(panel(8), " 1000mS");
    EXPECT_EQ(panel(9), "I2C");
    EXPECT_TRUE(w().Anal_be->isChecked());
    EXPECT_EQ(w().state().StartBit, bus::VbTrue);
    w().close();
    // The store is local to this test while the window belongs to the fixture, so the window has
    // to go first.
    window.reset();
    struct stat st {};
    // Looks at the entry itself without following a link, so a pipe replaced by an ordinary file
    // or a link would be noticed.
    ASSERT_EQ(::lstat(pipe.c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
    const QDir folder(dir.filePath(QStringLiteral("Korvane")));
    // The System filter is needed because Qt leaves pipes out of a listing without it.
    EXPECT_EQ(folder.entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("Korvane.ini")});   // nothing written beside it
}

TEST_F(StartupTest, ResetTimeIsNotStored) {
    start();
    w().state().ResetTime = 3;
    w().close();
    // The first window has to be gone before a second one starts on the same store. The 3 was
    // never written, so the default of 9 returns.
    window.reset();
    start();
    EXPECT_EQ(w().state().ResetTime, 9);
}

}  // namespace
}  // namespace vantorel::window::testing
