#pragma once
// A fresh folder for the running test below the temporary folder, named after the prefix,
// the process and the test. The '/' of a parameterised test's name ("Message/3") becomes
// '_', so the folder lies one level down and removing it leaves nothing behind.
#include <algorithm>
#include <filesystem>
#include <string>
#include <string_view>

#include <unistd.h>

#include <gtest/gtest.h>

namespace vantorel::testsupport {

inline std::filesystem::path MakeTestFolder(std::string_view prefix) {
    std::string name(::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::replace(name.begin(), name.end(), '/', '_');
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / (std::string(prefix) + std::to_string(::getpid()) + "-" + name);
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir;
}

}  // namespace vantorel::testsupport
