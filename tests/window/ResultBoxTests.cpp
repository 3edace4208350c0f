// The result boxes: appending, wrapping at blanks, line breaks, the bound on their size;
// and the reset time text.
#include <QScrollBar>

#include "window/ResetTime.h"
#include "window/ResultBox.h"
#include "WindowFixture.h"

namespace vantorel::window::testing {
namespace {

struct AppFirst {
    AppFirst() { TestApp(); }
};

class ResultBoxTest : public ::testing::Test, private AppFirst {
protected:
    ResultBoxTest() {
        box.resize(161, 181);   // Dump1's size
        box.show();
    }
    ResultBox box;
};

TEST_F(ResultBoxTest, AppendsAtTheEndWithoutLineBreaks) {
    box.append(u"0A ");
    box.append(u"FF ");
    EXPECT_EQ(box.text(), "0A FF ");
    EXPECT_EQ(box.lineCount(), 1);
}

TEST_F(ResultBoxTest, WrapsAtTheBlanksBetweenEntriesAndScrolls) {
    for (int i = 0; i < 400; ++i) box.append(u"255 ");
    ASSERT_GT(box.lineCount(), 10);
    QString joined;
    for (int i = 0; i < box.lineCount(); ++i) {
        const QString line = box.lineText(i);
        if (i + 1 < box.lineCount()) {
            EXPECT_TRUE(line.endsWith(u' ')) << i;   // broken after a blank
        }
        EXPECT_FALSE(line.startsWith(u' ')) << i;
        joined += line;
    }
    EXPECT_EQ(joined, box.text());   // nothing lost or doubled by the wrapping
    QScrollBar* bar = box.verticalScrollBar();
    EXPECT_GT(bar->maximum(), 0);
    EXPECT_EQ(bar->value(), bar->maximum());   // follows the end
}

TEST_F(ResultBoxTest, ScrolledUpStaysWhereTheUserLeftIt) {
    for (int i = 0; i < 400; ++i) box.append(u"255 ");
    box.verticalScrollBar()->setValue(0);
    box.append(u"001 ");
    EXPECT_EQ(box.verticalScrollBar()->value(), 0);
}

TEST_F(ResultBoxTest, LineBreaksAndReplacement) {
    box.setText("Acknowledge Found !\r\nAddres:   160  161\r\n");
    EXPECT_EQ(box.text(), "Acknowledge Found !\r\nAddres:   160  161\r\n");
    ASSERT_EQ(box.lineCount(), 3);
    EXPECT_EQ(box.lineText(0), "Acknowledge Found !");
    EXPECT_EQ(box.lineText(1), "Addres:   160  161");
    EXPECT_EQ(box.lineText(2), "");
    box.clear();
    EXPECT_EQ(box.text(), "");
    EXPECT_EQ(box.lineCount(), 1);
}

TEST_F(ResultBoxTest, CarriageReturnAndLineFeedInTwoAppendsAreOneBreak) {
    box.append(u"Addres:\r");
    box.append(u"\n160");
    ASSERT_EQ(box.lineCount(), 2);
    EXPECT_EQ(box.lineText(0), "Addres:");
    EXPECT_EQ(box.lineText(1), "160");
    box.append(u"\n");   // a line feed alone is a break of its own
    EXPECT_EQ(box.lineCount(), 3);
}

TEST_F(ResultBoxTest, LongWordsAndBlankRunsStillWrap) {
    box.append(QString(5000, u'7'));
    EXPECT_GT(box.lineCount(), 10);
    box.clear();
    box.append(QString(5000, u' '));
    EXPECT_GT(box.lineCount(), 10);
    EXPECT_EQ(box.length(), 5000);
}

TEST_F(ResultBoxTest, KeepsAtMostAMillionCharactersDroppingTheOldest) {
    const QString entry = QStringLiteral("010 ");
    const int entries = static_cast<int>(ResultBox::kMaxChars / entry.size()) + 5000;
    for (int i = 0; i < entries; ++i) box.append(entry);
    box.append(u"255 ");
    EXPECT_LE(box.length(), ResultBox::kMaxChars);
    EXPECT_GT(box.length(), ResultBox::kMaxChars - 200);   // whole lines go, not more
    EXPECT_GT(box.droppedChars(), 0);
    const QString text = box.text();
    EXPECT_TRUE(text.endsWith(u"010 255 "));
    EXPECT_TRUE(text.startsWith(u"010 "));   // whole entries were dropped
}

TEST_F(ResultBoxTest, ZeroWidthCharactersStillWrapAndKeepTheBound) {
    const QString chunk(1000, QChar(0x200B));   // zero width space
    for (qsizetype n = 0; n <= ResultBox::kMaxChars; n += chunk.size()) box.append(chunk);
    EXPECT_GT(box.lineCount(), 1);
    EXPECT_LE(box.length(), ResultBox::kMaxChars);
}

TEST(ResetTimeText, Microseconds) {
    EXPECT_EQ(ResetTimeText(1, "."), "416.67 uS");
    EXPECT_EQ(ResetTimeText(9, "."), "3750.00 uS");
    EXPECT_EQ(ResetTimeText(0, "."), ".00 uS");
    EXPECT_EQ(ResetTimeText(255, "."), "106250.00 uS");
    EXPECT_EQ(ResetTimeText(9, ","), "3750,00 uS");
    EXPECT_EQ(FormatHash00(0.004, "."), ".00");
    EXPECT_EQ(FormatHash00(12.345678, "."), "12.35");
}

}  // namespace
}  // namespace vantorel::window::testing
