#pragma once
// The CTest runs under a decimal-comma locale (de_DE.UTF-8) set VANTOREL_DECIMAL_COMMA_RUN.
// The test program then takes its locale from the environment, as a Qt program does at
// start-up, and makes sure the C library really has a decimal comma: a run whose locale
// did not take effect fails instead of passing without one.
#include <clocale>
#include <cstdlib>
#include <cstring>

#include <gtest/gtest.h>

namespace vantorel::testsupport {

inline bool DecimalCommaRun() { return std::getenv("VANTOREL_DECIMAL_COMMA_RUN") != nullptr; }

class DecimalCommaEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        if (!DecimalCommaRun()) return;
        ASSERT_NE(std::setlocale(LC_ALL, ""), nullptr) << "the locale of the environment is not installed";
        ASSERT_STREQ(std::localeconv()->decimal_point, ",");
    }
};

inline ::testing::Environment* const kDecimalCommaEnvironment =
    ::testing::AddGlobalTestEnvironment(new DecimalCommaEnvironment);

}  // namespace vantorel::testsupport
