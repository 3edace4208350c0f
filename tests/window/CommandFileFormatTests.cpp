// The Serial Command File's bytes: the writer's exact form, the reader's fields and the
// conversions of each kind of line, and the temporary-file save.
#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "support/FileSizeLimit.h"
#include "support/Unprivileged.h"
#include "support/TestFolder.h"
#include "window/CommandFile.h"
#include "window/FileAccess.h"

namespace vantorel::window {
namespace {

CommandFileValues DefaultValues() {
    CommandFileValues v;
    v.PortNumber = 1;
    v.TimerInterval = 1000;
    v.ResetTime = 9;
    v.Title = "No Title.scm";
    v.StartBit = false;
    v.Microwire = false;
    v.StartBitAgain = false;
    v.NonStopOff = true;
    v.Commands.fill("Stop");
    v.Observation = true;
    v.Note = " ";
    return v;
}

// Joins lines with CR LF after each.
std::string Lines(std::initializer_list<std::string_view> lines) {
    std::string out;
    for (auto l : lines) {
        out += l;
        out += "\r\n";
    }
    return out;
}

TEST(CommandFileWriter, WritesTheNineteenLinesOfTheDefaultWindow) {
    const std::string expected = Lines({"\"Vantorel file V2\"", "1", "1000", "9", "\"No Title.scm\"", "#FALSE#",
                                        "#FALSE#", "#FALSE#", "#TRUE#", "\"Stop\"", "\"Stop\"", "\"Stop\"",
                                        "\"Stop\"", "\"Stop\"", "\"Stop\"", "\"Stop\"", "\"Stop\"", "#TRUE#",
                                        "\" \""});
    EXPECT_EQ(WriteCommandFile(DefaultValues()), expected);
}

TEST(CommandFileWriter, NegativeIntervalAndTextsAsLatin1) {
    CommandFileValues v = DefaultValues();
    v.TimerInterval = -5;
    v.Note = "Gr\xC3\xBC\xC3\x9F" "e \xE2\x82\xAC";   // "Grüße €" in UTF-8
    std::string bytes = WriteCommandFile(v);
    EXPECT_NE(bytes.find("\r\n-5\r\n"), std::string::npos);
    EXPECT_NE(bytes.find("\"Gr\xFC\xDF" "e ?\"\r\n"), std::string::npos);
}

TEST(CommandFileRoundTrip, EveryValueComesBack) {
    CommandFileValues v;
    v.PortNumber = 255;
    v.TimerInterval = -2147483647 - 1;
    v.ResetTime = 0;
    v.Title = "bench, first try.scm";
    v.StartBit = true;
    v.Microwire = true;
    v.StartBitAgain = false;
    v.NonStopOff = false;
    v.Commands = {"&hA0", " 5", "Dump1", "Stop", "x1100", "", "Potmeter", "Indicator"};
    v.Observation = false;
    v.Note = "a, b,, c \xC3\xA9";
    CommandFileParse p = ParseCommandFile(WriteCommandFile(v));
    EXPECT_EQ(p.error, 0);
    EXPECT_FALSE(p.versionMismatch);
    EXPECT_EQ(p.values, v);
}

TEST(CommandFileRoundTrip, DoubleQuotesInsideTextsSurvive) {
    CommandFileValues v = DefaultValues();
    v.Note = "say \"hi\", then \"\"";
    v.Commands[0] = "\"";
    v.Title = "\"quoted\".scm";
    std::string bytes = WriteCommandFile(v);
    EXPECT_NE(bytes.find("\"say \"\"hi\"\", then \"\"\"\"\"\r\n"), std::string::npos);
    CommandFileParse p = ParseCommandFile(bytes);
    EXPECT_EQ(p.error, 0);
    EXPECT_EQ(p.values, v);
}

TEST(CommandFileReader, FieldsOfAHandMadeFile) {
    CommandFileReader r("  \"a,b\"  junk,12, #TRUE#,#FALSE#\r\n\r\nword here ,-1.5e2,\"\"\nlast\rend,");
    CommandFileField f;
    struct Expect {
        CommandFileField::Kind kind;
        std::string text;
        double number;
    };
    using K = CommandFileField::Kind;
    const Expect expected[] = {
        {K::Text, "a,b", 0}, {K::Number, "12", 12},       {K::Boolean, "#TRUE#", 0}, {K::Boolean, "#FALSE#", 0},
        {K::Empty, "", 0},   {K::Text, "word here", 0},    {K::Number, "-1.5e2", -150}, {K::Text, "", 0},
        {K::Text, "last", 0}, {K::Text, "end", 0},
    };
    for (const auto& e : expected) {
        ASSERT_TRUE(r.Next(f)) << e.text;
        EXPECT_EQ(f.kind, e.kind) << e.text;
        EXPECT_EQ(f.text, e.text);
        if (e.kind == K::Number) {
            EXPECT_EQ(f.number, e.number);
        }
    }
    EXPECT_FALSE(r.Next(f));
}

// A text never runs past its line, closing quote or not, so the lines after it stay in
// place: a quote that ends a text written as it stands ("""), a lone opening quote.
TEST(CommandFileReader, ATextEndsWithItsLine) {
    CommandFileReader r("\"one\r\ntwo\r\n\"\"\"\r\n\"a\"\"\r\n\"x\"y\"\r\n\"\"\"\"\r\nlast");
    CommandFileField f;
    for (const char* text : {"one", "two", "\"", "a\"", "x", "\"", "last"}) {
        ASSERT_TRUE(r.Next(f)) << text;
        EXPECT_EQ(f.text, text);
    }
    EXPECT_FALSE(r.Next(f));
}

// The form of a writer that puts a quote inside a text as it is: line 10 holds """ (the
// text "), and every later line is read as its own.
TEST(CommandFileParse, AQuoteEndingATextKeepsTheLaterLines) {
    std::string bytes = Lines({"\"Vantorel file V2\"", "1", "1000", "9", "\"t.scm\"", "#FALSE#", "#FALSE#", "#FALSE#",
                               "#TRUE#", "\"\"\"", "\"Dump1\"", "\"Stop\"", "\"Stop\"", "\"Stop\"", "\"Stop\"",
                               "\"Stop\"", "\"Stop\"", "#FALSE#", "\"note\""});
    CommandFileParse p = ParseCommandFile(bytes);
    ASSERT_EQ(p.error, 0);
    EXPECT_EQ(p.values.Commands[0], "\"");
    EXPECT_EQ(p.values.Commands[1], "Dump1");
    EXPECT_FALSE(p.values.Observation);
    EXPECT_EQ(p.values.Note, "note");
}

// The reader's bound: a file whose 19 lines lie within it can be read; one whose lines run
// past it, or whose last line may go on, cannot.
TEST(CommandFileParse, AllFieldsWithinThePart) {
    const std::string whole = WriteCommandFile(DefaultValues());
    EXPECT_TRUE(HoldsAllFields(whole));
    EXPECT_TRUE(HoldsAllFields(whole + "more"));
    EXPECT_FALSE(HoldsAllFields(whole.substr(0, whole.size() - 2)));   // the note may go on
    EXPECT_FALSE(HoldsAllFields(whole.substr(0, whole.size() / 2)));
}

TEST(CommandFileReader, Latin1BytesBecomeUtf8) {
    CommandFileReader r("\"\xE9t\xE9\"\r\n");
    CommandFileField f;
    ASSERT_TRUE(r.Next(f));
    EXPECT_EQ(f.text, "\xC3\xA9t\xC3\xA9");
}

struct ConversionCase {
    const char* field;   // the field as it stands on its line
    int byteError;
    int byteValue;
    int intervalError;
    long intervalValue;
    int booleanError;
    bool booleanValue;
};

void PrintTo(const ConversionCase& c, std::ostream* os) { *os << "field '" << c.field << "'"; }

// The field as a test name: "Text_12abc" for "12abc" in quotes, "Bool_TRUE" for #TRUE#,
// "minus1" for -1, "2point5" for 2.5, "EmptyLine" for an empty line.
std::string FieldName(const ::testing::TestParamInfo<ConversionCase>& info) {
    std::string f = info.param.field;
    std::string out;
    if (f.size() >= 2 && f.front() == '"' && f.back() == '"') {
        out = "Text_";
        f = f.substr(1, f.size() - 2);
        if (f.empty()) out += "empty";
    } else if (f.size() >= 2 && f.front() == '#' && f.back() == '#') {
        out = "Bool_";
        f = f.substr(1, f.size() - 2);
    } else if (f.empty()) {
        out = "EmptyLine";
    }
    for (char c : f) {
        if (std::isalnum(static_cast<unsigned char>(c))) out += c;
        else if (c == '-') out += "minus";
        else if (c == '.') out += "point";
        else out += '_';
    }
    return out;
}

class CommandFileConversion : public ::testing::TestWithParam<ConversionCase> {};

TEST_P(CommandFileConversion, EachKindOfLine) {
    const ConversionCase& c = GetParam();
    CommandFileReader r(std::string(c.field) + "\r\n");
    CommandFileField f;
    ASSERT_TRUE(r.Next(f));

    std::uint8_t b = 77;
    EXPECT_EQ(FieldToByte(f, b), c.byteError) << c.field;
    if (c.byteError == 0) {
        EXPECT_EQ(b, c.byteValue) << c.field;
    }

    std::int32_t i = 77;
    EXPECT_EQ(FieldToInterval(f, i), c.intervalError) << c.field;
    if (c.intervalError == 0) {
        EXPECT_EQ(i, c.intervalValue) << c.field;
    }

    bool flag = false;
    EXPECT_EQ(FieldToBoolean(f, flag), c.booleanError) << c.field;
    if (c.booleanError == 0) {
        EXPECT_EQ(flag, c.booleanValue) << c.field;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Fields, CommandFileConversion,
    ::testing::Values(
        //               field            byte       interval              Boolean
        ConversionCase{"0", 0, 0, 0, 0, 0, false},
        ConversionCase{"255", 0, 255, 0, 255, 0, true},
        ConversionCase{"300", 6, 0, 0, 300, 0, true},
        ConversionCase{"-1", 6, 0, 0, -1, 0, true},
        ConversionCase{"2.5", 0, 2, 0, 2, 0, true},        // a half goes to the even neighbour
        ConversionCase{"3.5", 0, 4, 0, 4, 0, true},
        ConversionCase{"2147483647", 6, 0, 0, 2147483647L, 0, true},
        ConversionCase{"2147483648", 6, 0, 6, 0, 0, true},
        ConversionCase{"-2147483648", 6, 0, 0, -2147483647L - 1, 0, true},
        ConversionCase{"1e999", 6, 0, 6, 0, 0, true},
        ConversionCase{"1.5e999", 6, 0, 6, 0, 0, true},     // beyond a double, with a point
        ConversionCase{"1.5e-999", 0, 0, 0, 0, 0, false},   // too small to tell from 0
        ConversionCase{"#TRUE#", 6, 0, 0, -1, 0, true},
        ConversionCase{"#FALSE#", 0, 0, 0, 0, 0, false},
        ConversionCase{"", 0, 0, 0, 0, 0, false},           // an empty line
        ConversionCase{"\"\"", 0, 0, 13, 0, 13, false},     // an empty text
        ConversionCase{"\"12\"", 0, 12, 0, 12, 0, true},     // numeric text
        ConversionCase{"\"0\"", 0, 0, 0, 0, 0, false},
        ConversionCase{"\"abc\"", 0, 0, 13, 0, 13, false},  // no number in it
        ConversionCase{"\"12abc\"", 0, 0, 13, 0, 13, false},
        ConversionCase{"\"tRuE\"", 0, 0, 13, 0, 0, true},
        ConversionCase{"False", 0, 0, 13, 0, 0, false},     // an unquoted word is a text
        ConversionCase{"\"1000\"", 6, 0, 0, 1000, 0, true}),
    FieldName);

TEST(CommandFileVersion, OnlyTheExactTextMatches) {
    auto matches = [](const std::string& line) {
        CommandFileReader r(line + "\r\n");
        CommandFileField f;
        return r.Next(f) && MatchesVersion(f);
    };
    EXPECT_TRUE(matches("\"Vantorel file V2\""));
    EXPECT_TRUE(matches("Vantorel file V2"));   // unquoted, the same text
    EXPECT_FALSE(matches("\"vantorel file v2\""));
    EXPECT_FALSE(matches("\"Vantorel file V1\""));
    EXPECT_FALSE(matches("2"));
    EXPECT_FALSE(matches("#TRUE#"));
    EXPECT_FALSE(matches(""));
}

TEST(CommandFileParse, EmptyFileFailsAtLineOneWith62) {
    CommandFileParse p = ParseCommandFile("");
    EXPECT_EQ(p.error, kErrInputPastEnd);
    EXPECT_EQ(p.line, 1);
    EXPECT_FALSE(p.versionMismatch);
}

TEST(CommandFileParse, ShortFileFailsAtTheFirstMissingLine) {
    std::string full = WriteCommandFile(DefaultValues());
    // The first five lines only.
    std::size_t cut = 0;
    for (int k = 0; k < 5; ++k) cut = full.find("\r\n", cut) + 2;
    CommandFileParse p = ParseCommandFile(full.substr(0, cut));
    EXPECT_EQ(p.error, kErrInputPastEnd);
    EXPECT_EQ(p.line, 6);
    EXPECT_EQ(p.values.Title, "No Title.scm");
}

TEST(CommandFileParse, LinesAfterNineteenAreNotRead) {
    std::string bytes = WriteCommandFile(DefaultValues()) + "garbage\r\n\"more\"\r\n300\r\n";
    CommandFileParse p = ParseCommandFile(bytes);
    EXPECT_EQ(p.error, 0);
    EXPECT_EQ(p.values, DefaultValues());
}

TEST(CommandFileParse, LastLineWithoutLineEndAndLoneLineFeeds) {
    std::string bytes = WriteCommandFile(DefaultValues());
    std::string lf;
    for (std::size_t i = 0; i < bytes.size(); ++i)
        if (bytes[i] != '\r') lf += bytes[i];
    lf.pop_back();   // no line end after line 19
    CommandFileParse p = ParseCommandFile(lf);
    EXPECT_EQ(p.error, 0);
    EXPECT_EQ(p.values, DefaultValues());
}

TEST(CommandFileParse, PortOf300FailsWith6AtLineTwo) {
    CommandFileParse p = ParseCommandFile(Lines({"\"Vantorel file V2\"", "300", "5000"}));
    EXPECT_EQ(p.error, kErrOverflow);
    EXPECT_EQ(p.line, 2);
    EXPECT_EQ(p.values.TimerInterval, 1000);   // line 3 never reached
}

TEST(CommandFileParse, SeveralFieldsOnOneLine) {
    // A hand-made file: lines 2 to 4 on one line, the eight commands on two.
    std::string bytes = Lines({"\"Vantorel file V2\"", "2,500, 3", "\"t\"", "#TRUE#,#TRUE#,#FALSE#,#FALSE#",
                               "\"&hA0\",\"0\",\"Dump1\",\"Stop\"", "\"Stop\",\"Stop\",\"Stop\",\"Stop\"", "#FALSE#",
                               "\"a note, with commas\""});
    CommandFileParse p = ParseCommandFile(bytes);
    ASSERT_EQ(p.error, 0);
    EXPECT_EQ(p.values.PortNumber, 2);
    EXPECT_EQ(p.values.TimerInterval, 500);
    EXPECT_EQ(p.values.ResetTime, 3);
    EXPECT_TRUE(p.values.Microwire);
    EXPECT_FALSE(p.values.NonStopOff);
    EXPECT_EQ(p.values.Commands[0], "&hA0");
    EXPECT_EQ(p.values.Commands[2], "Dump1");
    EXPECT_EQ(p.values.Note, "a note, with commas");
}

TEST(CommandFileParse, WrongKindOnBooleanLineFailsWith13) {
    std::string bytes = Lines({"\"Vantorel file V2\"", "1", "1000", "9", "\"t\"", "\"maybe\""});
    CommandFileParse p = ParseCommandFile(bytes);
    EXPECT_EQ(p.error, kErrTypeMismatch);
    EXPECT_EQ(p.line, 6);
}

TEST(Latin1, ConversionBothWays) {
    EXPECT_EQ(Latin1FromUtf8("abc"), "abc");
    EXPECT_EQ(Latin1FromUtf8("\xC3\xA9"), "\xE9");
    EXPECT_EQ(Latin1FromUtf8("\xE2\x82\xAC"), "?");       // the euro sign
    EXPECT_EQ(Latin1FromUtf8("\xF0\x9F\x98\x80"), "?");   // outside the basic plane
    EXPECT_EQ(Latin1FromUtf8("\xC3"), "?");               // cut short
    EXPECT_EQ(Latin1FromUtf8("\x80z"), "?z");             // a stray continuation byte
    EXPECT_EQ(Latin1FromUtf8("\xC0\xAF"), "??");          // overlong
    EXPECT_EQ(Utf8FromLatin1("\xE9\xFF" "a"), "\xC3\xA9\xC3\xBF" "a");
}

// --- the file system -----------------------------------------------------------------------

class CommandFileDisk : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = testsupport::MakeTestFolder("vantorel-scm-");
    }
    void TearDown() override {
        std::filesystem::permissions(dir_, std::filesystem::perms::owner_all);
        std::filesystem::remove_all(dir_);
    }

    std::string path(const std::string& name) const { return (dir_ / name).string(); }
    static std::string contents(const std::string& p) {
        std::string bytes;
        EXPECT_EQ(ReadWholeFile(p, bytes), 0);
        return bytes;
    }
    std::vector<std::string> names() const {
        std::vector<std::string> out;
        for (const auto& e : std::filesystem::directory_iterator(dir_)) out.push_back(e.path().filename().string());
        std::sort(out.begin(), out.end());
        return out;
    }

    std::filesystem::path dir_;
};

TEST_F(CommandFileDisk, WriteThenReadGivesTheBytes) {
    const std::string p = path("a.scm");
    EXPECT_EQ(WriteFileReplacing(p, "one\r\ntwo\r\n"), 0);
    EXPECT_EQ(contents(p), "one\r\ntwo\r\n");
    EXPECT_EQ(WriteFileReplacing(p, "three"), 0);
    EXPECT_EQ(contents(p), "three");
    EXPECT_EQ(names(), std::vector<std::string>{"a.scm"});   // no temporary file left
}

// A write that fails half way (the file size limit stands in for a full disk).
TEST_F(CommandFileDisk, FailedSaveLeavesTheOldFileIntact) {
    const std::string p = path("keep.scm");
    ASSERT_EQ(WriteFileReplacing(p, "old contents"), 0);
    {
        testsupport::FileSizeLimit limit(16);
        EXPECT_EQ(WriteFileReplacing(p, std::string(4096, 'n')), kErrDiskFull);
    }
    EXPECT_EQ(contents(p), "old contents");
    EXPECT_EQ(names(), std::vector<std::string>{"keep.scm"});
}

TEST_F(CommandFileDisk, SaveKeepsTheOldFilePermissions) {
    const std::string p = path("mode.scm");
    ASSERT_EQ(WriteFileReplacing(p, "x"), 0);
    ::chmod(p.c_str(), 0640);
    ASSERT_EQ(WriteFileReplacing(p, "y"), 0);
    struct stat st {};
    ASSERT_EQ(::stat(p.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
}

// Files the user may or may not write, in folders the user may or may not write.
TEST_F(CommandFileDisk, PermissionsOfTheFileAndTheFolderDecide) {
    ASSERT_EQ(WriteFileReplacing(path("readonly.scm"), "kept"), 0);
    ASSERT_EQ(WriteFileReplacing(path("writable.scm"), "old"), 0);
    ::chmod(path("readonly.scm").c_str(), 0444);
    ::chmod(path("writable.scm").c_str(), 0666);
    ::chmod(dir_.c_str(), 0777);
    {
        testsupport::UnprivilegedScope user;
        if (!user.active()) GTEST_SKIP() << user.reason();
        EXPECT_EQ(WriteFileReplacing(path("readonly.scm"), "new"), kErrPathFileAccess);
    }
    EXPECT_EQ(contents(path("readonly.scm")), "kept");

    // A folder the user may not write: the writable file in it is written all the same,
    // a new file cannot be made.
    ::chmod(dir_.c_str(), 0555);   // not even its owner may add a file
    {
        testsupport::UnprivilegedScope user;
        EXPECT_EQ(WriteFileReplacing(path("writable.scm"), "new"), 0);
        EXPECT_EQ(WriteFileReplacing(path("new.scm"), "new"), kErrPathFileAccess);
        EXPECT_EQ(WriteFileReplacing(path("readonly.scm"), "new"), kErrPathFileAccess);
    }
    EXPECT_EQ(contents(path("writable.scm")), "new");
    EXPECT_EQ(contents(path("readonly.scm")), "kept");
    EXPECT_EQ(names(), (std::vector<std::string>{"readonly.scm", "writable.scm"}));
}

// A shared folder (sticky, everyone may add files, as /tmp) holding another user's file
// that everyone may write: the new file cannot take the old one's place, since only its
// owner may replace it there, but the file itself is written.
TEST_F(CommandFileDisk, AnotherUsersWritableFileInAStickyFolderIsWritten) {
    if (::geteuid() != 0) GTEST_SKIP() << "a file of another user's can only be made by root";
    ASSERT_EQ(WriteFileReplacing(path("shared.scm"), "old and longer"), 0);
    ::chmod(path("shared.scm").c_str(), 0666);
    ::chmod(dir_.c_str(), 01777);
    {
        testsupport::UnprivilegedScope user;
        if (!user.active()) GTEST_SKIP() << user.reason();
        EXPECT_EQ(WriteFileReplacing(path("shared.scm"), "new"), 0);
    }
    EXPECT_EQ(contents(path("shared.scm")), "new");
    EXPECT_EQ(names(), std::vector<std::string>{"shared.scm"});
}

TEST_F(CommandFileDisk, AHugeFileIsReadOnlyAsFarAsTheBound) {
    const std::string p = path("huge.scm");
    {
        std::ofstream out(p, std::ios::binary);
        out << WriteCommandFile(DefaultValues());
    }
    std::filesystem::resize_file(p, 1ull << 30);   // sparse: a gigabyte of zeros after the lines
    std::string bytes;
    bool truncated = false;
    ASSERT_EQ(ReadWholeFile(p, bytes, &truncated), 0);
    EXPECT_EQ(bytes.size(), kMaxReadBytes);
    EXPECT_TRUE(truncated);
    EXPECT_TRUE(HoldsAllFields(bytes));
    EXPECT_EQ(ParseCommandFile(bytes).values, DefaultValues());

    std::filesystem::resize_file(p, kMaxReadBytes);   // exactly the bound: nothing cut
    ASSERT_EQ(ReadWholeFile(p, bytes, &truncated), 0);
    EXPECT_FALSE(truncated);
}

TEST_F(CommandFileDisk, ErrorCodes) {
    std::string bytes;
    EXPECT_EQ(ReadWholeFile(path("missing.scm"), bytes), kErrFileNotFound);
    EXPECT_EQ(ReadWholeFile("/nonexistent/folder/x.scm", bytes), kErrFileNotFound);
    EXPECT_EQ(ReadWholeFile(dir_.string(), bytes), kErrPathFileAccess);   // a folder

    ASSERT_EQ(WriteFileReplacing(path("plain"), "x"), 0);
    EXPECT_EQ(WriteFileReplacing(path("plain") + "/below.scm", "x"), kErrPathNotFound);
    EXPECT_EQ(WriteFileReplacing("/nonexistent/folder/x.scm", "x"), kErrFileNotFound);
    std::filesystem::create_directory(path("afolder"));
    EXPECT_EQ(WriteFileReplacing(path("afolder"), "x"), kErrPathFileAccess);
    EXPECT_TRUE(std::filesystem::is_directory(path("afolder")));
}

TEST_F(CommandFileDisk, ALongNameSavesAndALinkIsWrittenThrough) {
    // The longest name a folder takes: the temporary file must still find a name.
    const std::string longName = path(std::string(251, 'n') + ".scm");
    EXPECT_EQ(WriteFileReplacing(longName, "long"), 0);
    EXPECT_EQ(contents(longName), "long");

    const std::string target = path("real.scm");
    const std::string link = path("link.scm");
    ASSERT_EQ(WriteFileReplacing(target, "old"), 0);
    std::filesystem::create_symlink(target, link);
    EXPECT_EQ(WriteFileReplacing(link, "new"), 0);
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_EQ(contents(target), "new");
}

// A pipe nobody writes to would block an open for reading, and one nobody reads would
// block an open for writing: neither may hang the program.
TEST_F(CommandFileDisk, PipesNeitherBlockNorReceiveTheSave) {
    const std::string pipe = path("pipe.scm");
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    std::string bytes;
    EXPECT_EQ(ReadWholeFile(pipe, bytes), kErrPathFileAccess);
    EXPECT_EQ(WriteFileReplacing(pipe, "x"), kErrPathFileAccess);
}

// The temporary file has no fixed name: whatever stands under a name that a save could
// once have used is neither removed nor in the way.
TEST_F(CommandFileDisk, NoFixedTemporaryName) {
    const std::string p = path("a.scm");
    std::filesystem::create_directory(path(".a.scm.vantorel-save"));
    ASSERT_EQ(WriteFileReplacing(path(".a.scm.vantorel-save2"), "someone's"), 0);
    EXPECT_EQ(WriteFileReplacing(p, "saved"), 0);
    EXPECT_EQ(contents(p), "saved");
    EXPECT_TRUE(std::filesystem::is_directory(path(".a.scm.vantorel-save")));
    EXPECT_EQ(contents(path(".a.scm.vantorel-save2")), "someone's");
}

TEST(FileNameForDisplay, UnicodeNamesAsTheyAreOtherBytesAsLatin1) {
    EXPECT_EQ(FileNameForDisplay("/tmp/abc.scm"), "/tmp/abc.scm");
    EXPECT_EQ(FileNameForDisplay("\xC3\xA9t\xC3\xA9.scm"), "\xC3\xA9t\xC3\xA9.scm");    // UTF-8 été.scm
    EXPECT_EQ(FileNameForDisplay("\xE9t\xE9.scm"), "\xC3\xA9t\xC3\xA9.scm");            // Latin-1 été.scm
    EXPECT_EQ(FileNameForDisplay("\xC3\xA9-\xE9"), "\xC3\xA9-\xC3\xA9");                // both in one name
    EXPECT_EQ(FileNameForDisplay("a\xC3"), "a\xC3\x83");                                 // a sequence cut short
}

}  // namespace
}  // namespace vantorel::window
