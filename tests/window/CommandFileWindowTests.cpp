// Open and Save Commands, the reader's effect on the window line by line, the command-line
// load and the note, against real files in a temporary folder.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <sys/stat.h>

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QRadioButton>

#include "platform/QtPicture.h"
#include "support/FileSizeLimit.h"
#include "support/Unprivileged.h"
#include "support/TestFolder.h"
#include "window/CommandFile.h"
#include "window/FileAccess.h"
#include "ToolsStrip.h"
#include "WindowFixture.h"

namespace vantorel::window::testing {
namespace {

namespace fs = std::filesystem;
using Kind = testsupport::ToolkitCall::Kind;

// Each line, the last one too, gets CR LF, as in a saved file, so the result can be compared with
// a file byte for byte. An empty list gives an empty string.
std::string Lines(std::initializer_list<std::string_view> lines) {
    std::string out;
    for (auto l : lines) {
        out += l;
        out += "\r\n";
    }
    return out;
}

// The nineteen lines of a file, with the given values in their lines.
struct FileLines {
    std::string port = "1", interval = "1000", reset = "9", title = "\"t.scm\"";
    std::string start = "#FALSE#", micro = "#FALSE#", start2 = "#FALSE#", noff = "#TRUE#";
    std::array<std::string, 8> commands{"\"Stop\"", "\"Stop\"", "\"Stop\"", "\"Stop\"",
                                        "\"Stop\"", "\"Stop\"", "\"Stop\"", "\"Stop\""};
    std::string observation = "#TRUE#", note = "\" \"";

    // Gives the first `lines` lines, which is how the tests make files that end too early:
    // bytes(5) stops after the title, bytes(3) after the interval. A count above nineteen gives
    // all nineteen, because the loop also stops at the end of the list.
    std::string bytes(int lines = 19) const {
        std::vector<std::string> all{"\"Vantorel file V2\"", port, interval, reset, title, start, micro, start2, noff};
        all.insert(all.end(), commands.begin(), commands.end());
        all.push_back(observation);
        all.push_back(note);
        std::string out;
        for (int i = 0; i < lines && i < static_cast<int>(all.size()); ++i) out += all[static_cast<std::size_t>(i)] + "\r\n";
        return out;
    }
};

// The constructor makes the folder but does not start the window. Each test calls start() itself,
// so it can first store settings or write the file that its command line names.
class CommandFileWindow : public WindowTest {
protected:
    CommandFileWindow() {
        dir_ = testsupport::MakeTestFolder("vantorel-cfw-");
    }
    ~CommandFileWindow() override { fs::remove_all(dir_); }

    std::string path(const std::string& name) const { return (dir_ / name).string(); }
    // Writes a file and makes the look-up find it under its name.
    std::string put(const std::string& name, const std::string& bytes) {
        const std::string p = path(name);
        // Binary mode keeps CR LF as given. The stream is a temporary that closes at the end of
        // this statement, so the bytes are in the file before a test opens it.
        std::ofstream(p, std::ios::binary) << bytes;
        // The look-up goes by full path and answers with a name. Some tests overwrite this entry
        // afterwards to make the answer differ from the name on disk.
        fileLookup.files[p] = name;
        return p;
    }
    // A file that cannot be opened reads as an empty string, so a comparison with expected content
    // fails instead of the test breaking off here.
    static std::string read(const std::string& p) {
        std::ifstream in(p, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
    // Opens a file through the Open dialog (then Cancel if the dialog comes again).
    void open(const std::string& name) {
        // An open that succeeds at once uses one answer and leaves the Cancel queued. Without this
        // clearing, the next open() in the same test would take that Cancel first.
        toolkit.fileResults.clear();
        toolkit.queueFile(path(name), name);
        // After some failures the command shows the dialog again, and this answer ends it. Tests
        // tell the two kinds of failure apart by the number of dialogs: one if the command ended,
        // two if it asked again.
        toolkit.queueFileCancel();
        w().Mfile_open_Click();
    }
    // Both numbers count from 1: sequence 1 or 2, slot 1 to 4.
    std::string box(int seq, int slot) { return w().CommandText(seq, slot); }
    bool stripIsPlainGrey() { return StripIsPlainGrey(w().kep1Picture().image()); }
    std::vector<std::string> prompts() { return toolkit.msgBoxPrompts(); }

    fs::path dir_;
};

// --- round trip --------------------------------------------------------------------------------

TEST_F(CommandFileWindow, SaveThenOpenGivesBackEveryValue) {
    start();
    auto& s = w().state();
    // The values set from here on differ from those of a fresh window (port 1, 1000 ms, reset time
    // 9, observation on), so a line that is not saved or not read back shows up as a default.
    s.PortNumber = 3;
    w().timer().setInterval(250);
    s.ResetTime = 5;
    w().Mset_micro_Click();   // Microwire
    w().Mset_start_Click();   // start bit on
    w().Anal_be_Click();      // observation off
    // The texts all differ, so two exchanged boxes would be noticed. " 0" also checks that a
    // leading space survives.
    const std::array<std::string, 8> texts{"&hA0", " 0", "Dump1", "Stop", "x110", "Dump2", "Indicator", "Potmeter"};
    // Index to box: i = 5 gives sequence 5 / 4 + 1 = 2 and slot 5 % 4 + 1 = 2, so "Dump2" goes
    // into the second box of the second sequence.
    for (int i = 0; i < 8; ++i) w().setCommandText(i / 4 + 1, i % 4 + 1, texts[static_cast<std::size_t>(i)]);
    // The commas and the inner quotes could each be taken for the end of a value; the note has to
    // come back whole.
    s.NoteText = "EEPROM, page 0, then \"dump\"";
    w().Ns1->click();         // "Off" not selected

    toolkit.queueFile(path("a.scm"), "a.scm");
    w().Mfile_save_Click();
    EXPECT_TRUE(prompts().empty());
    EXPECT_EQ(caption(), "I2C/Microwire Vantorel V 3. 0. 0 : a.scm");
    // With the file renamed, the title stored inside it can be told from its present name. The
    // look-up goes by path and needs an entry for the new one.
    fs::rename(path("a.scm"), path("b.scm"));
    fileLookup.files[path("b.scm")] = "b.scm";

    // A fresh window with other values reads them all back.
    toolkit.clear();
    // From here the checks ask w() again for the state: `s` was bound to the first window and must
    // not be used after this reset.
    window.reset();
    start();
    open("b.scm");
    EXPECT_TRUE(prompts().empty());
    EXPECT_EQ(w().state().PortNumber, 3);
    EXPECT_EQ(panel(1), "Port: 3");
    EXPECT_EQ(w().timer().Interval(), 250);
    EXPECT_EQ(panel(8), " 250mS");
    EXPECT_EQ(w().state().ResetTime, 5);
    EXPECT_EQ(w().state().CommandFileTitle, "a.scm");
    EXPECT_TRUE(w().Mset_start->isChecked());
    EXPECT_TRUE(w().Mset_micro->isChecked());
    EXPECT_EQ(panel(9), "Microwire");
    EXPECT_EQ(w().state().StartBit, bus::VbTrue);
    EXPECT_FALSE(w().Noff->isChecked());
    for (int i = 0; i < 8; ++i) EXPECT_EQ(box(i / 4 + 1, i % 4 + 1), texts[static_cast<std::size_t>(i)]) << i;
    EXPECT_FALSE(w().Anal_be->isChecked());
    EXPECT_EQ(w().state().ObservationOn, bus::VbFalse);
    EXPECT_EQ(w().state().NoteText, "EEPROM, page 0, then \"dump\"");
    EXPECT_EQ(w().Megjegyzes->text().toStdString(), "Note: EEPROM, page 0, then \"dump\"");
    // The title saved in the file, not the file's present name.
    EXPECT_EQ(caption(), "I2C/Microwire Vantorel V 3. 0. 0 : a.scm");
    EXPECT_FALSE(w().timer().Enabled());
}

TEST_F(CommandFileWindow, SavedFileHasTheExactForm) {
    start();
    toolkit.queueFile(path("No Title.scm"), "No Title.scm");
    w().Mfile_save_Click();
    // This fixes the whole format: order of lines, quoting, Boolean spelling and the final CR LF.
    // Apart from the title, which is the name chosen in the dialog, the values are those of an
    // untouched window; its empty note is one space.
    EXPECT_EQ(read(path("No Title.scm")),
              Lines({"\"Vantorel file V2\"", "1", "1000", "9", "\"No Title.scm\"", "#FALSE#", "#FALSE#", "#FALSE#",
                     "#TRUE#", "\"Stop\"", "\"Stop\"", "\"Stop\"", "\"Stop\"", "\"Stop\"", "\"Stop\"", "\"Stop\"",
                     "\"Stop\"", "#TRUE#", "\" \""}));
    const auto dialogs = toolkit.callsOf(Kind::FileDialog);
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_EQ(dialogs[0].dialogKind, platform::FileDialogKind::Save);
    EXPECT_EQ(dialogs[0].filter, "Serial Commands (*.scm)|*.scm|All Files (*.*)|*.*");
    // The proposed name is the current title, "No Title", with ".scm" added.
    EXPECT_EQ(dialogs[0].fileName, "No Title.scm");
}

TEST_F(CommandFileWindow, NameWithoutExtensionIsSavedSo) {
    start();
    // The extension belongs to the proposal, not to the save: a name that comes back from the
    // dialog without one is used as it is, on disk and in the caption.
    toolkit.queueFile(path("bench"), "bench");
    w().Mfile_save_Click();
    EXPECT_TRUE(fs::exists(path("bench")));
    EXPECT_FALSE(fs::exists(path("bench.scm")));
    EXPECT_EQ(caption(), "I2C/Microwire Vantorel V 3. 0. 0 : bench");
}

// --- reading, line by line -------------------------------------------------------------------

TEST_F(CommandFileWindow, EmptyFileFailsWith62AndTheDialogComesAgain) {
    start();
    const std::string p = put("empty.scm", "");
    open("empty.scm");
    // Prompts are compared letter for letter, here and below, so the expected text has to follow
    // the window's own spelling.
    EXPECT_EQ(prompts(), std::vector<std::string>{"Eror in File funktions ! Error Code: 62"});
    const auto dialogs = toolkit.callsOf(Kind::FileDialog);
    ASSERT_EQ(dialogs.size(), 2u);
    EXPECT_EQ(dialogs[0].fileName, "");
    EXPECT_EQ(dialogs[1].fileName, p);   // shown again from the path it returned
    EXPECT_EQ(dialogs[0].filter, "Serial Commands (*.scm)|*.scm|All Files (*.*)|*.*");
}

TEST_F(CommandFileWindow, FiveLineFileAppliesLinesTwoToFiveThenFails) {
    start();
    FileLines f;
    f.port = "4";
    f.interval = "1500";
    f.reset = "2";
    f.title = "\"five.scm\"";
    put("short.scm", f.bytes(5));
    const std::string before = caption();
    open("short.scm");
    EXPECT_EQ(prompts(), std::vector<std::string>{"Eror in File funktions ! Error Code: 62"});
    EXPECT_EQ(w().state().PortNumber, 4);
    EXPECT_EQ(panel(1), "Port: 4");
    EXPECT_EQ(w().timer().Interval(), 1500);
    EXPECT_EQ(panel(8), " 1500mS");
    EXPECT_EQ(w().state().ResetTime, 2);
    // The panel text depends on the system's decimal separator, so the expected text is built with
    // the same separator and not written out.
    EXPECT_EQ(panel(11), ResetTimeText(2, QLocale::system().decimalPoint().toStdString()));
    EXPECT_EQ(w().state().CommandFileTitle, "five.scm");
    // The title has already changed, but the caption is renewed only by a complete read.
    EXPECT_EQ(caption(), before);
}

TEST_F(CommandFileWindow, WrongFirstLineInAnyFormChangesNothing) {
    // Another version, another letter case, a number, an empty line and a Boolean: a first line
    // that is not the exact quoted text is refused with the version message, not with a read
    // error.
    const std::vector<std::string> firstLines{"\"Vantorel file V1\"", "\"vantorel file v2\"", "2", "", "#TRUE#"};
    for (const auto& first : firstLines) {
        SCOPED_TRACE(first);
        toolkit.clear();
        window.reset();
        start();
        FileLines f;
        f.port = "3";
        std::string bytes = f.bytes();
        // Only the text before the first CR LF is exchanged. The other eighteen lines stay valid,
        // so a reader that went on would set port 3.
        bytes.replace(0, bytes.find("\r\n"), first);
        put("v.scm", bytes);
        const std::string before = caption();
        open("v.scm");
        const auto boxes = toolkit.callsOf(Kind::MsgBox);
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].prompt, "Not compatible file format version !");
        EXPECT_EQ(boxes[0].buttons, bus::kMbCritical);
        EXPECT_EQ(toolkit.count(Kind::FileDialog), 1);   // the command ends
        EXPECT_EQ(w().state().PortNumber, 1);
        EXPECT_EQ(panel(1), "Port: 1");
        EXPECT_EQ(caption(), before);
        // The chosen file's name becomes the title before the content is read, and a refused
        // version does not undo that, although the caption still shows the old one.
        EXPECT_EQ(w().state().CommandFileTitle, "v.scm");
    }
}

TEST_F(CommandFileWindow, PortOf300FailsWith6BeforeTheInterval) {
    start();
    FileLines f;
    f.port = "300";
    f.interval = "5000";
    put("p.scm", f.bytes());
    open("p.scm");
    EXPECT_EQ(prompts(), std::vector<std::string>{"Eror in File funktions ! Error Code: 6"});
    EXPECT_EQ(w().timer().Interval(), 1000);
    EXPECT_EQ(panel(8), " 1000mS");
}

TEST_F(CommandFileWindow, IntervalTheTimerRefusesFailsWithItsCode) {
    start();
    FileLines f;
    // The timer itself rejects the value. Its error code goes through the same message as the
    // reader's own errors.
    f.interval = "-5";
    put("t.scm", f.bytes());
    open("t.scm");
    EXPECT_EQ(prompts(), std::vector<std::string>{"Eror in File funktions ! Error Code: 380"});
}

TEST_F(CommandFileWindow, HandMadeFileWithCommasAndExtraLines) {
    start();
    // A comma outside quotes ends a value just as a line end does, so these shorter lines still
    // give nineteen values in the usual order: "2,500,3" is port, interval and reset time. Commas
    // inside quotes belong to the text. What follows the nineteenth value, here 300 and an
    // unclosed quote, has no effect.
    const std::string bytes =
        Lines({"\"Vantorel file V2\"", "2,500,3", "\"hand.scm\"", "#FALSE#,#FALSE#,#FALSE#,#TRUE#",
               "\"&hA0\",\"0\",\"Dump1\",\"Stop\"", "\"Stop\",\"Stop\",\"Stop\",\"Stop\"", "#TRUE#",
               "\"one, two, three\"", "300", "garbage \"here"});
    put("hand.scm", bytes);
    open("hand.scm");
    EXPECT_TRUE(prompts().empty());
    EXPECT_EQ(w().state().PortNumber, 2);
    EXPECT_EQ(w().timer().Interval(), 500);
    EXPECT_EQ(w().state().ResetTime, 3);
    EXPECT_EQ(box(1, 1), "&hA0");
    EXPECT_EQ(box(1, 3), "Dump1");
    EXPECT_EQ(w().state().NoteText, "one, two, three");
    EXPECT_EQ(caption(), "I2C/Microwire Vantorel V 3. 0. 0 : hand.scm");
    // The chain followed the boxes: C1 to C4 enabled, D2 to D4 not.
    EXPECT_TRUE(w().C4->isEnabled());
    EXPECT_FALSE(w().D2->isEnabled());
}

TEST_F(CommandFileWindow, MicrowireFileWithDifferingStartBitLines) {
    start();
    FileLines f;
    f.start = "#TRUE#";
    f.micro = "#TRUE#";
    f.start2 = "#FALSE#";
    put("mw.scm", f.bytes());
    open("mw.scm");
    EXPECT_TRUE(w().Mset_micro->isChecked());
    EXPECT_EQ(w().state().StartBit, bus::VbTrue);   // from line 6
    EXPECT_FALSE(w().Mset_start->isChecked());      // line 8
    EXPECT_EQ(w().Label3->toolTip().toStdString(), "Start bit OFF");
    EXPECT_EQ(w().Label10->toolTip().toStdString(), "Start bit OFF");
    EXPECT_EQ(panel(10), "S:OFF");
    EXPECT_TRUE(panelEnabled(10));
    EXPECT_FALSE(w().Mset_Device->isEnabled());
}

TEST_F(CommandFileWindow, I2CFileReadInMicrowireMode) {
    // Settings must be stored before start() to count. They bring the window up in Microwire mode
    // with the start bit on, so the file has something to switch back.
    store("Microwire", "1");
    store("Start", "True");
    start();
    ASSERT_TRUE(w().Mset_micro->isChecked());
    FileLines f;
    f.start = "#TRUE#";
    f.start2 = "#TRUE#";
    put("i2c.scm", f.bytes());
    open("i2c.scm");
    EXPECT_FALSE(w().Mset_micro->isChecked());
    EXPECT_EQ(panel(9), "I2C");
    EXPECT_TRUE(w().Mset_Device->isEnabled());
    EXPECT_FALSE(panelEnabled(10));
    // Both start bit lines are true and the menu mark is set, yet in I2C mode the panel is
    // disabled and shows OFF.
    EXPECT_EQ(panel(10), "S:OFF");
    EXPECT_EQ(w().state().StartBit, bus::VbTrue);   // unchanged
    EXPECT_TRUE(w().Mset_start->isChecked());
    EXPECT_TRUE(w().Label3->toolTip().isEmpty());
    EXPECT_EQ(w().Label4->text().toStdString(), "A");
}

TEST_F(CommandFileWindow, NonStopLine) {
    start();
    put("y.scm", FileLines().bytes());
    FileLines f;
    f.noff = "#FALSE#";
    put("n.scm", f.bytes());

    // True while "Seq1" runs: "Off" is selected, the mode is 0, the timer stops.
    w().Ns1->click();
    // The timer has to be running here, otherwise finding it stopped after the load would prove
    // nothing. The second part checks the same.
    ASSERT_TRUE(w().timer().Enabled());
    open("y.scm");
    EXPECT_TRUE(w().Noff->isChecked());
    EXPECT_FALSE(w().Ns1->isChecked());
    EXPECT_EQ(w().state().NonStopMode, 0);
    EXPECT_FALSE(w().timer().Enabled());

    // False while "Seq1" runs: the timer stops, Seq1 stays selected, the mode stays 1.
    w().Ns1->click();
    ASSERT_TRUE(w().timer().Enabled());
    open("n.scm");
    EXPECT_FALSE(w().timer().Enabled());
    EXPECT_TRUE(w().Ns1->isChecked());
    EXPECT_EQ(w().state().NonStopMode, 1);

    // While "Off" is selected: no option is selected afterwards.
    w().Noff->click();
    open("n.scm");
    EXPECT_FALSE(w().Noff->isChecked());
    EXPECT_FALSE(w().Ns1->isChecked());
    EXPECT_FALSE(w().Ns2->isChecked());
    EXPECT_FALSE(w().Ns12->isChecked());
    EXPECT_EQ(w().state().NonStopMode, 0);
}

TEST_F(CommandFileWindow, ObservationLineClearsThePicture) {
    start();
    FileLines f;
    f.observation = "#FALSE#";
    put("o.scm", f.bytes());
    open("o.scm");
    EXPECT_EQ(w().state().ObservationOn, bus::VbFalse);
    EXPECT_FALSE(w().Anal_be->isChecked());
    // The strip is cleared by the read and not by the value of the line: the command-line test
    // below finds it grey as well, with the line true.
    EXPECT_TRUE(stripIsPlainGrey());
}

// --- the failure rows ----------------------------------------------------------------------------

TEST_F(CommandFileWindow, OpenExistenceCheckIsExactIncludingLetterCase) {
    start();
    const std::string p = put("abc.scm", FileLines().bytes());
    // The file exists and the look-up finds it, so the refusal can come only from comparing the
    // found name with the chosen one.
    fileLookup.files[p] = "ABC.scm";   // a look-up that finds the name in another case
    open("abc.scm");
    const auto boxes = toolkit.callsOf(Kind::MsgBox);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].prompt, "'abc.scm' is NOT exist !");
    EXPECT_EQ(boxes[0].buttons, bus::kMbCritical);
    // A name that is not accepted ends the command without a second dialog, and the title stays as
    // it was.
    EXPECT_EQ(toolkit.count(Kind::FileDialog), 1);
    EXPECT_EQ(w().state().CommandFileTitle, "No Title");
}

TEST_F(CommandFileWindow, OpenCancelOnlySwitchesThePowerOff) {
    start();
    // The power is switched on and checked first, so that finding it off afterwards is the work of
    // the Open command, which does this even when the dialog is cancelled.
    w().PowerG_Click();
    ASSERT_EQ(w().state().PowerOn, bus::VbTrue);
    toolkit.queueFileCancel();
    w().Mfile_open_Click();
    EXPECT_EQ(w().state().PowerOn, bus::VbFalse);
    EXPECT_TRUE(prompts().empty());
    EXPECT_EQ(w().state().CommandFileTitle, "No Title");
}

TEST_F(CommandFileWindow, OpenAccessProblemShowsDriveMessageAndDialogAgain) {
    start();
    fs::create_directory(path("folder.scm"));
    // With this entry the folder passes the name check, so the failure comes from the attempt to
    // open it.
    fileLookup.files[path("folder.scm")] = "folder.scm";   // a look-up that takes it for a file
    open("folder.scm");
    EXPECT_EQ(prompts(), std::vector<std::string>{"Drive Problem ! No Write in Drive."});
    EXPECT_EQ(toolkit.count(Kind::FileDialog), 2);
}

TEST_F(CommandFileWindow, SaveOverwriteQuestionNoAndYes) {
    start();
    const std::string p = put("keep.scm", "old");
    toolkit.queueFile(p, "keep.scm");
    // After No the command ends at once: the file, the caption and the title all stay as they
    // were.
    toolkit.queueMsgBox(bus::kMbResultNo);
    const std::string before = caption();
    w().Mfile_save_Click();
    auto boxes = toolkit.callsOf(Kind::MsgBox);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].prompt, "'keep.scm' is exist ! Overwrite ?");
    EXPECT_EQ(boxes[0].buttons, bus::kMbYesNoQuestion);
    EXPECT_EQ(read(p), "old");
    EXPECT_EQ(caption(), before);
    EXPECT_EQ(w().state().CommandFileTitle, "No Title");

    toolkit.clear();
    toolkit.queueFile(p, "keep.scm");
    toolkit.queueMsgBox(bus::kMbResultYes);
    w().Mfile_save_Click();
    // rfind with start position 0 can match only at the beginning, so a result of 0 means that the
    // file starts with this text.
    EXPECT_EQ(read(p).rfind("\"Vantorel file V2\"\r\n", 0), 0u);
    EXPECT_EQ(caption(), "I2C/Microwire Vantorel V 3. 0. 0 : keep.scm");
}

TEST_F(CommandFileWindow, SaveWithANameOfOtherLetterCaseAsksNothing) {
    start();
    const std::string p = put("Keep.scm", "old");
    // Save compares names as exactly as Open does: "keep.scm" is not "Keep.scm", so the file
    // counts as new, no question is asked and the old content is replaced.
    fileLookup.files[p] = "keep.scm";
    toolkit.queueFile(p, "Keep.scm");
    w().Mfile_save_Click();
    EXPECT_TRUE(prompts().empty());
    EXPECT_EQ(read(p).rfind("\"Vantorel file V2\"", 0), 0u);
}

TEST_F(CommandFileWindow, SaveCancelChangesNothingButThePower) {
    start();
    w().PowerG_Click();
    toolkit.queueFileCancel();
    w().Mfile_save_Click();
    EXPECT_EQ(w().state().PowerOn, bus::VbFalse);
    EXPECT_TRUE(prompts().empty());
    EXPECT_EQ(caption(), "I2C/Microwire Vantorel V 3. 0. 0 : No Title");
}

TEST_F(CommandFileWindow, FailedSaveLeavesTheOldFileIntact) {
    start();
    const std::string p = put("safe.scm", "the old file\r\n");
    toolkit.queueFile(p, "safe.scm");
    toolkit.queueMsgBox(bus::kMbResultYes);   // overwrite
    {
        // The version line alone takes 20 bytes with its quotes and CR LF, more than the limit of
        // 16, so the write cannot finish. The block ends the limit before the results are checked.
        testsupport::FileSizeLimit limit(16);   // the disk fills up half way
        w().Mfile_save_Click();
    }
    EXPECT_EQ(prompts(), (std::vector<std::string>{"'safe.scm' is exist ! Overwrite ?", "hiba= 61"}));
    EXPECT_EQ(toolkit.count(Kind::FileDialog), 1);
    // The old bytes outlast a write that broke off, so a save must not empty or overwrite the
    // existing file before the new content is complete.
    EXPECT_EQ(read(p), "the old file\r\n");
    // The name was accepted before the write: title and caption follow it.
    EXPECT_EQ(caption(), "I2C/Microwire Vantorel V 3. 0. 0 : safe.scm");
}

// A file the user may not write, in a folder the user may write: 75 and the dialog again,
// the file byte for byte as it was.
TEST_F(CommandFileWindow, SaveOntoAReadOnlyFileGivesTheDriveMessage) {
    start();
    const std::string p = put("locked.scm", "locked\r\n");
    ::chmod(p.c_str(), 0444);
    ::chmod(dir_.c_str(), 0777);
    toolkit.queueFile(p, "locked.scm");
    toolkit.queueMsgBox(bus::kMbResultYes);   // overwrite
    // This failure brings the dialog back, unlike codes 61 and 76, which end the command with the
    // "hiba=" message; the Cancel answers that second dialog.
    toolkit.queueFileCancel();
    {
        // File modes do not hold back the superuser, so the save runs as an ordinary user, or the
        // test is skipped where that is impossible. The folder is open to that user, so replacing
        // the file by a rename would be allowed; the refusal has to come from the mode of the file
        // itself.
        testsupport::UnprivilegedScope user;
        if (!user.active()) GTEST_SKIP() << user.reason();
        w().Mfile_save_Click();
    }
    EXPECT_EQ(prompts(), (std::vector<std::string>{"'locked.scm' is exist ! Overwrite ?", "Drive Problem ! No Write in Drive."}));
    EXPECT_EQ(toolkit.count(Kind::FileDialog), 2);
    EXPECT_EQ(read(p), "locked\r\n");
}

TEST_F(CommandFileWindow, SaveBelowARegularFileEndsWithHiba) {
    start();
    put("plain", "x");
    // The path uses a regular file as a folder, so nothing can exist there. The look-up has no
    // entry for it and no overwrite question comes first.
    toolkit.queueFile(path("plain") + "/x.scm", "x.scm");
    w().Mfile_save_Click();
    EXPECT_EQ(prompts(), std::vector<std::string>{"hiba= 76"});
    EXPECT_EQ(toolkit.count(Kind::FileDialog), 1);
}

// --- the command-line load -------------------------------------------------------------------------

TEST_F(CommandFileWindow, CommandLineLoadsTheQuotedPath) {
    // The stored interval differs from the file's 1500, which shows that the load comes after the
    // settings and wins.
    store("Timer", "5000");
    FileLines f;
    f.port = "3";
    f.interval = "1500";
    f.title = "\"from the command line.scm\"";
    f.commands[0] = "\"&hA0\"";
    const std::string p = put("cl.scm", f.bytes());
    // The command line holds the path in double quotes; the "Unquoted" row below shows that a bare
    // path is not found.
    start("\"" + p + "\"");
    EXPECT_TRUE(prompts().empty());
    EXPECT_EQ(caption(), "I2C/Microwire Vantorel V 3. 0. 0 : from the command line.scm");
    EXPECT_EQ(box(1, 1), "&hA0");
    EXPECT_EQ(w().timer().Interval(), 1500);   // the file's, not the stored 5000
    EXPECT_TRUE(stripIsPlainGrey());           // "Analysis ON" went with the read
    // The file's port shows in panel 1, but the control keeps the port it was given
    // before the load: the power opens port 1.
    EXPECT_EQ(panel(1), "Port: 3");
    EXPECT_EQ(port.CommPort(), 1);
    w().PowerG_Click();
    EXPECT_TRUE(port.PortOpen());
    EXPECT_TRUE(prompts().empty());
}

// The folder's name is known only once a test runs, while the rows are built earlier. Each row
// therefore holds functions that make the command line and the expected message from the folder;
// lambdas without captures convert to these pointers.
struct CommandLineCase {
    const char* name;
    std::string (*line)(const std::string& dir);
    std::string (*message)(const std::string& dir);
};

// GoogleTest finds this function by the parameter's type and prints the row's name in its reports
// instead of the raw bytes of the struct.
void PrintTo(const CommandLineCase& c, std::ostream* os) { *os << c.name; }

class CommandLineFailures : public CommandFileWindow, public ::testing::WithParamInterface<CommandLineCase> {};

TEST_P(CommandLineFailures, Message) {
    const std::string d = dir_.string();
    // Each row gets the same set of files, whichever of them it names. short.scm ends after the
    // interval, so reading the reset time fails.
    put("empty.scm", "");
    put("short.scm", FileLines().bytes(3));
    fs::create_directory(path("folder.scm"));
    ASSERT_EQ(::mkfifo(path("pipe.scm").c_str(), 0600), 0);   // would block a plain open
    start(GetParam().line(d));
    EXPECT_EQ(prompts(), std::vector<std::string>{GetParam().message(d)});
}

// "Unquoted" names a file that does exist, so the missing quotes alone cause the message;
// "OneCharacter" is too short to hold a pair of quotes. Read errors end with the path, the other
// messages do not. The last function turns the row's name into the test's name, so names must be
// unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Rows, CommandLineFailures,
    ::testing::Values(
        CommandLineCase{"Missing", [](const std::string& d) { return "\"" + d + "/none.scm\""; },
                        [](const std::string&) { return std::string("File Not Found !"); }},
        CommandLineCase{"Unquoted", [](const std::string& d) { return d + "/empty.scm"; },
                        [](const std::string&) { return std::string("File Not Found !"); }},
        CommandLineCase{"OneCharacter", [](const std::string&) { return std::string("x"); },
                        [](const std::string&) { return std::string("File Not Found !"); }},
        CommandLineCase{"Folder", [](const std::string& d) { return "\"" + d + "/folder.scm\""; },
                        [](const std::string&) { return std::string("Drive Problem !"); }},
        CommandLineCase{"Pipe", [](const std::string& d) { return "\"" + d + "/pipe.scm\""; },
                        [](const std::string&) { return std::string("Drive Problem !"); }},
        // A device is never opened (a serial port named here would have its lines moved).
        CommandLineCase{"Device", [](const std::string&) { return std::string("\"/dev/null\""); },
                        [](const std::string&) { return std::string("Drive Problem !"); }},
        CommandLineCase{"Empty", [](const std::string& d) { return "\"" + d + "/empty.scm\""; },
                        [](const std::string& d) { return "Eror in File funktions ! Error Code: 62 " + d + "/empty.scm"; }},
        CommandLineCase{"Short", [](const std::string& d) { return "\"" + d + "/short.scm\""; },
                        [](const std::string& d) { return "Eror in File funktions ! Error Code: 62 " + d + "/short.scm"; }}),
    [](const auto& row) { return std::string(row.param.name); });

TEST_F(CommandFileWindow, EmptyCommandLineLoadsNothing) {
    // An empty command line means that there is nothing to load; it must not be reported as a file
    // that was not found.
    start("");
    EXPECT_TRUE(prompts().empty());
    EXPECT_EQ(caption(), "I2C/Microwire Vantorel V 3. 0. 0 : No Title");
}

TEST_F(CommandFileWindow, CommandLineVersionMismatch) {
    // The file has only two lines, but the version is refused before the missing ones can lead to
    // error 62.
    const std::string p = put("old.scm", Lines({"\"Vantorel file V1\"", "1"}));
    start("\"" + p + "\"");
    const auto boxes = toolkit.callsOf(Kind::MsgBox);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].prompt, "Not compatible file format version !");
    EXPECT_EQ(boxes[0].buttons, bus::kMbCritical);
}

// A path that is no UTF-8 (a name made under a Latin-1 system) shows its characters.
TEST_F(CommandFileWindow, CommandLineMessageShowsANonUtf8NameAsLatin1) {
    // The byte E9 followed by "t" is not valid UTF-8. Read as Latin-1 it is é, which the message
    // shows as the UTF-8 bytes C3 A9.
    put("\xE9t\xE9.scm", "");
    start("\"" + path("\xE9t\xE9.scm") + "\"");
    EXPECT_EQ(prompts(), std::vector<std::string>{"Eror in File funktions ! Error Code: 62 " + dir_.string() + "/\xC3\xA9t\xC3\xA9.scm"});
}

// --- large files ---------------------------------------------------------------------------------------

// Nineteen lines of a megabyte each, beyond what the reader once took: read whole, and the
// last lines are the file's own (the command boxes themselves hold only so much).
TEST_F(CommandFileWindow, LongLinesAreReadWhole) {
    // The title, the eight commands and the note each take this text of 1,048,576 characters,
    // about 10 MiB together and within the 64 MiB that the reader allows. The endings "title" and
    // "note" would be lost if a line were cut.
    const std::string mega(1u << 20, 'c');
    FileLines f;
    f.title = "\"" + mega + "title\"";
    for (auto& c : f.commands) c = "\"" + mega + "\"";
    // This short line lies between the long commands and the long note, so a reader that lost its
    // place would not find it.
    f.observation = "#FALSE#";
    f.note = "\"" + mega + "note\"";
    put("long.scm", f.bytes());
    start();
    open("long.scm");
    EXPECT_TRUE(prompts().empty());
    // Compared inside EXPECT_TRUE, because EXPECT_EQ would print megabytes of text on a failure.
    EXPECT_TRUE(w().state().CommandFileTitle == mega + "title");
    EXPECT_FALSE(w().Anal_be->isChecked());
    EXPECT_TRUE(w().state().NoteText == mega + "note");
    // The label shows the note's beginning only; the note itself is kept and saved whole.
    EXPECT_TRUE(w().Megjegyzes->text().toStdString() == "Note: " + mega.substr(0, MainWindow::kNoteLabelChars));
    // Removes the Cancel that open() left in the queue, which the Save dialog would otherwise
    // receive.
    toolkit.fileResults.clear();
    toolkit.queueFile(path("again.scm"), "again.scm");
    w().Mfile_save_Click();
    const std::string saved = read(path("again.scm"));
    ASSERT_GT(saved.size(), mega.size());
    // The last line is the long text plus 8 bytes: two quotes, the four letters of "note", CR and
    // LF.
    EXPECT_TRUE(saved.substr(saved.size() - mega.size() - 8) == "\"" + mega + "note\"\r\n");
}

TEST_F(CommandFileWindow, TheNoteLabelCutsAtACharacter) {
    start();
    w().state().NoteText = std::string(MainWindow::kNoteLabelChars + 10, 'a');
    // The two bytes of é take positions kNoteLabelChars - 1 and kNoteLabelChars, so a cut after
    // kNoteLabelChars bytes would split the character. The limit counts characters: the label
    // holds the 6 of "Note: " and then kNoteLabelChars more, the last of them é.
    w().state().NoteText.replace(MainWindow::kNoteLabelChars - 1, 2, "\xC3\xA9");   // é across the cut
    // An empty answer keeps the note but still renews the label, which is all that is needed here.
    toolkit.queueInput("");
    w().Note_Click();
    const QString label = w().Megjegyzes->text();
    EXPECT_EQ(label.size(), static_cast<qsizetype>(6 + MainWindow::kNoteLabelChars));
    EXPECT_EQ(label.back(), QChar(0xE9));
}

// Lines that run past the reader's bound: nothing is applied, and the message says why.
TEST_F(CommandFileWindow, AFileBeyondTheBoundAppliesNothing) {
    FileLines f;
    f.port = "3";
    // The text of the note alone is as long as the bound, so the nineteen lines together go beyond
    // it.
    f.note = "\"" + std::string(kMaxReadBytes, 'n') + "\"";
    const std::string p = put("big.scm", f.bytes());
    const std::string tooLarge = "File too large ! Its 19 lines must fit in 64 MiB.";
    start();
    open("big.scm");
    EXPECT_EQ(prompts(), std::vector<std::string>{tooLarge});
    EXPECT_EQ(toolkit.count(Kind::FileDialog), 2);   // the dialog again
    // The port line lies well within the bound and is still not applied, unlike in a file that
    // ends early: the size is settled before the first value is used.
    EXPECT_EQ(w().state().PortNumber, 1);
    EXPECT_EQ(w().state().NoteText, " ");

    window.reset();
    toolkit.clear();
    start("\"" + p + "\"");
    EXPECT_EQ(prompts(), std::vector<std::string>{tooLarge + " " + p});
    EXPECT_EQ(panel(1), "Port: 1");

    // Beyond the bound, but the 19 lines lie within it: read as any other file.
    std::ofstream(p, std::ios::binary) << FileLines().bytes() << std::string(kMaxReadBytes, 'x');
    window.reset();
    toolkit.clear();
    start("\"" + p + "\"");
    EXPECT_TRUE(prompts().empty());
    EXPECT_EQ(caption(), "I2C/Microwire Vantorel V 3. 0. 0 : t.scm");
}

// --- the note ----------------------------------------------------------------------------------------

TEST_F(CommandFileWindow, NoteAnswers) {
    start();
    w().state().NoteText = "old";
    // An empty answer leaves the note as it was, just like Cancel further down. To blank a note
    // the user enters a single space, which is also the note of a fresh window.
    toolkit.queueInput("");
    w().Note_Click();
    auto inputs = toolkit.callsOf(Kind::InputBox);
    ASSERT_EQ(inputs.size(), 1u);
    EXPECT_EQ(inputs[0].prompt, "Sequences Comment: ");
    EXPECT_EQ(inputs[0].title, "No Title");
    EXPECT_EQ(inputs[0].defaultAnswer, "old");
    EXPECT_EQ(w().state().NoteText, "old");
    EXPECT_EQ(w().Megjegyzes->text().toStdString(), "Note: old");

    toolkit.queueInputCancel();
    w().Note_Click();
    EXPECT_EQ(w().state().NoteText, "old");

    toolkit.queueInput(" ");
    w().Megjegyzes_DblClick();
    EXPECT_EQ(w().state().NoteText, " ");
    // Two spaces: one belongs to the label's "Note: ", the other is the note itself.
    EXPECT_EQ(w().Megjegyzes->text().toStdString(), "Note:  ");
}

}  // namespace
}  // namespace vantorel::window::testing
