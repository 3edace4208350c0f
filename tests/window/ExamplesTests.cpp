// The example files: each reads without a message, and each does on the simulated test
// board what its note says.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <QFontMetrics>
#include <QLabel>
#include <QSlider>

#include "window/CommandFile.h"
#include "window/ResultBox.h"
#include "WindowFixture.h"

namespace vantorel::window::testing {
namespace {

namespace fs = std::filesystem;

const fs::path kExamples = fs::path(VANTOREL_SOURCE_DIR) / "examples";

std::string Read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

class Examples : public WindowTest {
protected:
    // Starts the window with the example on the command line.
    void load(const std::string& name) {
        toolkit.clear();
        window.reset();
        start("\"" + (kExamples / name).string() + "\"");
        ASSERT_TRUE(toolkit.msgBoxPrompts().empty()) << toolkit.msgBoxPrompts().front();
        ASSERT_EQ(w().state().CommandFileTitle, name);
    }
    std::string text(ResultBox* box) { return box->text().toStdString(); }
};

TEST_F(Examples, EveryExampleIsAComplete19LineFileInTheWritersForm) {
    int seen = 0;
    for (const auto& entry : fs::directory_iterator(kExamples)) {
        if (entry.path().extension() != ".scm") continue;
        ++seen;
        SCOPED_TRACE(entry.path().filename().string());
        const std::string bytes = Read(entry.path());
        const CommandFileParse parse = ParseCommandFile(bytes);
        EXPECT_EQ(parse.error, 0);
        EXPECT_FALSE(parse.versionMismatch);
        EXPECT_EQ(parse.values.Title, entry.path().filename().string());
        // Written back, the values give the very same bytes.
        EXPECT_EQ(WriteCommandFile(parse.values), bytes);
        load(entry.path().filename().string());
    }
    EXPECT_GE(seen, 4);
}

// The note label shows one line and cuts off what does not fit: each example's note fits
// whole at the window's font.
TEST_F(Examples, EveryNoteFitsItsLabel) {
    for (const auto& entry : fs::directory_iterator(kExamples)) {
        if (entry.path().extension() != ".scm") continue;
        SCOPED_TRACE(entry.path().filename().string());
        load(entry.path().filename().string());
        QLabel* note = w().Megjegyzes;
        ASSERT_FALSE(w().state().NoteText.empty());
        ASSERT_EQ(note->text().toStdString(), "Note: " + w().state().NoteText);
        // The room for text: inside the frame, less the indent a framed label keeps.
        const QFontMetrics metrics(note->font());
        const int room = note->contentsRect().width() - 2 * note->margin() - metrics.horizontalAdvance(QChar(u'x'));
        EXPECT_LE(metrics.horizontalAdvance(note->text()), room) << note->text().toStdString();
    }
}

TEST_F(Examples, EepromWriteThenRead) {
    load("eeprom-write.scm");
    w().Go1_Click();
    board().advanceClock(testboard::TestBoard::kEepromWriteTime);   // the write cycle
    w().Go2_Click();
    EXPECT_EQ(board().eeprom()[0], 0x55);
    EXPECT_EQ(board().eeprom()[1], 0xAA);
    EXPECT_EQ(board().eepromPointer(), 0);
    // The board keeps its contents while the other file is loaded in a new window.
    auto saved = board().eeprom();
    load("eeprom-read.scm");
    board().eeprom() = saved;
    w().Go1_Click();
    w().Go2_Click();
    EXPECT_EQ(text(w().Hex1), "55 AA FF ");
    EXPECT_EQ(text(w().Dump1), "085 170 255 ");
}

// The converter sends the conversion of the read before: the indicator shows the value
// one read late, 128 after power-up.
TEST_F(Examples, ConverterFollowsTheSliderOneReadLate) {
    load("converter.scm");
    w().Analog_ki->setValue(200);
    w().Go1_Click();
    EXPECT_EQ(board().converterOutput(), 200);
    w().Go2_Click();
    EXPECT_EQ(w().Analog_be_sz->text().toStdString(), " 128");
    w().Go2_Click();
    EXPECT_EQ(w().AnalogBeValue(), 200.0f);
    EXPECT_EQ(w().Analog_be_sz->text().toStdString(), " 200");
    EXPECT_EQ(panel(4), "A");
}

TEST_F(Examples, MicrowireReadShowsTheWords) {
    load("microwire-read.scm");
    ASSERT_TRUE(w().Mset_micro->isChecked());
    board().microwire()[0] = 0x1234;
    board().microwire()[1] = 0xBEEF;
    w().Go1_Click();
    w().Go2_Click();
    EXPECT_EQ(text(w().Hex1), "12 34 ");
    EXPECT_EQ(text(w().Hex2), "BE EF ");
}

}  // namespace
}  // namespace vantorel::window::testing
