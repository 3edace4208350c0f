// The .scm association: the open command and the thirteen registry steps, in order.
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/Registry.h"
#include "window/Association.h"

namespace vantorel::window {
namespace {

using platform::RegHandle;
using platform::RegRoot;

// Records every call; keys under a root listed in denied cannot be created or opened.
class RecordingRegistry : public platform::Registry {
public:
    struct Call {
        std::string op;   // "create", "open", "set", "close"
        RegRoot root{};
        std::string key;
        std::uint32_t access = 0;
        std::string valueName;
        std::uint32_t type = 0;
        std::vector<std::uint8_t> data;
        RegHandle handle = 0;
    };

    long RegCreateKeyExA(RegRoot root, std::string_view subKey, std::uint32_t sam, RegHandle& result) override {
        return openOrCreate("create", root, subKey, sam, result);
    }
    long RegOpenKeyExA(RegRoot root, std::string_view subKey, std::uint32_t sam, RegHandle& result) override {
        return openOrCreate("open", root, subKey, sam, result);
    }
    long RegSetValueExA(RegHandle key, std::string_view name, std::uint32_t type,
                        const std::vector<std::uint8_t>& data) override {
        Call c;
        c.op = "set";
        c.handle = key;
        c.key = keyOf(key);
        c.valueName = std::string(name);
        c.type = type;
        c.data = data;
        calls.push_back(c);
        return 0;
    }
    long RegCloseKey(RegHandle key) override {
        Call c;
        c.op = "close";
        c.handle = key;
        c.key = keyOf(key);
        calls.push_back(c);
        return 0;
    }

    std::vector<Call> calls;
    std::vector<RegRoot> denied;

private:
    long openOrCreate(const char* op, RegRoot root, std::string_view subKey, std::uint32_t sam, RegHandle& result) {
        Call c;
        c.op = op;
        c.root = root;
        c.key = std::string(subKey);
        c.access = sam;
        calls.push_back(c);
        for (RegRoot d : denied)
            if (d == root) return 5;
        result = next_++;
        calls.back().handle = result;
        handles_.emplace_back(result, c.key);
        return 0;
    }
    std::string keyOf(RegHandle h) const {
        for (const auto& [handle, key] : handles_)
            if (handle == h) return key;
        return "?";
    }
    RegHandle next_ = 1;
    std::vector<std::pair<RegHandle, std::string>> handles_;
};

std::string Sz(const std::vector<std::uint8_t>& data) {
    // The string and its zero byte.
    if (data.empty() || data.back() != 0) return "<no zero byte>";
    return std::string(data.begin(), data.end() - 1);
}

struct OpenCommandCase {
    const char* label;   // the test's name
    const char* folder;
    const char* name;
    char separator;
    const char* extension;
    const char* expected;
};

void PrintTo(const OpenCommandCase& c, std::ostream* os) {
    *os << "folder '" << c.folder << "', program '" << c.name << c.extension << "'";
}

class AssociationOpenCommand : public ::testing::TestWithParam<OpenCommandCase> {};

TEST_P(AssociationOpenCommand, FolderWithAndWithoutTrailingSeparator) {
    const auto& c = GetParam();
    ProgramLocation p{c.folder, c.name, c.separator, c.extension};
    EXPECT_EQ(OpenCommand(p), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Folders, AssociationOpenCommand,
    ::testing::Values(
        OpenCommandCase{"WindowsFolder", "C:\\Tools", "Pelmaris", '\\', ".exe", "\"C:\\Tools\\Pelmaris.exe\" \"%1\""},
        OpenCommandCase{"WindowsDriveRoot", "C:\\", "Pelmaris", '\\', ".exe", "\"C:\\Pelmaris.exe\" \"%1\""},
        OpenCommandCase{"LinuxFolder", "/opt/vantorel/bin", "vantorel", '/', "", "\"/opt/vantorel/bin/vantorel\" \"%1\""},
        OpenCommandCase{"LinuxRoot", "/", "vantorel", '/', "", "\"/vantorel\" \"%1\""},
        OpenCommandCase{"TrailingSlashAndBlank", "/home/me/my tools/", "vt", '/', "", "\"/home/me/my tools/vt\" \"%1\""}),
    [](const auto& row) { return std::string(row.param.label); });

TEST(AssociationOpenCommand, NativeLocationUsesTheRealNameAndSlash) {
    ProgramLocation p = NativeProgramLocation("/usr/local/bin", "vantorel");
    EXPECT_EQ(OpenCommand(p), "\"/usr/local/bin/vantorel\" \"%1\"");
}

TEST(AssociateScm, TheThirteenStepsInOrder) {
    RecordingRegistry reg;
    AssociateScm(reg, ProgramLocation{"C:\\Tools", "Other", '\\', ".exe"}, "Vantorel and Explorer");

    const std::string fileExts = "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\FileExts\\.scm";
    const auto HKCU = RegRoot::HKEY_CURRENT_USER;
    const auto HKCR = RegRoot::HKEY_CLASSES_ROOT;
    struct Step {
        bool create;
        RegRoot root;
        std::string key;
        std::string name;
        std::string value;
    };
    const std::vector<Step> steps = {
        {true, HKCU, fileExts, "", ""},
        {false, HKCU, fileExts, "Application", "Pelmaris.exe"},
        {true, HKCU, fileExts + "\\OpenWithList", "", ""},
        {false, HKCU, fileExts + "\\OpenWithList", "a", "Pelmaris.exe"},
        {false, HKCU, fileExts + "\\OpenWithList", "MRUList", "a"},
        {true, HKCR, "Applications\\Pelmaris.exe", "", ""},
        {true, HKCR, "Applications\\Pelmaris.exe\\shell", "", ""},
        {false, HKCR, "Applications\\Pelmaris.exe\\shell", "FriendlyCache", "Vantorel and Explorer"},
        {true, HKCR, "Applications\\Pelmaris.exe\\shell\\open", "", ""},
        {true, HKCR, "Applications\\Pelmaris.exe\\shell\\open\\command", "", ""},
        {false, HKCR, "Applications\\Pelmaris.exe\\shell\\open\\command", "", "\"C:\\Tools\\Other.exe\" \"%1\""},
        {true, HKCR, ".scm", "", ""},
        {false, HKCR, ".scm", "", "Vantorel and Explorer"},
    };

    // Each create is create + close; each set is open + set + close.
    std::size_t i = 0;
    for (std::size_t s = 0; s < steps.size(); ++s) {
        const Step& st = steps[s];
        SCOPED_TRACE("step " + std::to_string(s + 1));
        ASSERT_LT(i, reg.calls.size());
        const auto& first = reg.calls[i++];
        EXPECT_EQ(first.op, st.create ? "create" : "open");
        EXPECT_EQ(first.root, st.root);
        EXPECT_EQ(first.key, st.key);
        EXPECT_EQ(first.access, 0x3Fu);
        if (!st.create) {
            ASSERT_LT(i, reg.calls.size());
            const auto& set = reg.calls[i++];
            EXPECT_EQ(set.op, "set");
            EXPECT_EQ(set.key, st.key);
            EXPECT_EQ(set.valueName, st.name);
            EXPECT_EQ(set.type, platform::REG_SZ);
            EXPECT_EQ(Sz(set.data), st.value);
        }
        ASSERT_LT(i, reg.calls.size());
        EXPECT_EQ(reg.calls[i].op, "close");
        EXPECT_EQ(reg.calls[i].handle, first.handle);
        EXPECT_EQ(reg.calls[i++].key, st.key);
    }
    EXPECT_EQ(i, reg.calls.size());
}

TEST(AssociateScm, AKeyThatCannotBeOpenedSkipsItsWritesOnly) {
    RecordingRegistry reg;
    reg.denied = {RegRoot::HKEY_CLASSES_ROOT};
    AssociateScm(reg, NativeProgramLocation("/usr/bin", "vantorel"));
    int sets = 0, closes = 0, classesRootTries = 0;
    for (const auto& c : reg.calls) {
        if (c.op == "set") ++sets;
        if (c.op == "close") ++closes;
        if ((c.op == "create" || c.op == "open") && c.root == RegRoot::HKEY_CLASSES_ROOT) ++classesRootTries;
    }
    EXPECT_EQ(sets, 3);                // steps 2, 4 and 5
    EXPECT_EQ(closes, 5);              // only keys that were opened are closed
    EXPECT_EQ(classesRootTries, 8);    // steps 6 to 13 are still tried, in order
}

TEST(AssociateScm, ValuesAreWrittenInTheEightBitCodePage) {
    RecordingRegistry reg;
    AssociateScm(reg, NativeProgramLocation("/home/j\xC3\xBCrgen", "vantorel"));
    for (const auto& c : reg.calls) {
        if (c.op == "set" && c.key.ends_with("\\command")) {
            EXPECT_EQ(Sz(c.data), "\"/home/j\xFCrgen/vantorel\" \"%1\"");
        }
    }
}

}  // namespace
}  // namespace vantorel::window
