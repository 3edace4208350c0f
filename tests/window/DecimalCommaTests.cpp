// Under a decimal-comma locale only the reset time takes the user's separator; the file,
// the numbers and the settings read and write as under any other locale (the CTest run
// decimal_comma_window runs the tests of those under de_DE.UTF-8).
#include <string>

#include <QLocale>

#include "support/DecimalCommaRun.h"
#include "WindowFixture.h"

namespace vantorel::window::testing {
namespace {

TEST_F(WindowTest, DecimalCommaOnlyInTheResetTime) {
    start();
    const std::string point = decimalPoint();
    if (testsupport::DecimalCommaRun()) {
        ASSERT_EQ(point, ",");
    }
    EXPECT_EQ(panel(11), "3750" + point + "00 uS");
    EXPECT_EQ(ResetTimeText(0, point), point + "00 uS");
    EXPECT_EQ(ResetTimeText(1, point), "416" + point + "67 uS");
    EXPECT_EQ(panel(8), " 1000mS");
}

}  // namespace
}  // namespace vantorel::window::testing
