// Inputs the number-parsing fuzzer turned up, kept as plain cases.
#include <gtest/gtest.h>

#include "sequences/Numbers.h"

namespace vantorel::sequences {
namespace {

TEST(NumbersFuzzFindings, TinyNegativeFractionHasWholePartMinusOne) {
    // A value so close to zero that value - WholePart(value) rounds to exactly 1.
    const ParsedNumber n = ParseNumber("-.0000000000000000000000000006");
    EXPECT_FALSE(n.outOfRange);
    EXPECT_LT(n.value, 0.0);
    EXPECT_GT(n.value, -1e-27);
    EXPECT_EQ(WholePart(n.value), -1.0);
    EXPECT_EQ(RoundHalfEven(n.value), 0.0);
    EXPECT_EQ(NumberText(static_cast<std::int64_t>(WholePart(n.value))), "-1");
}

}  // namespace
}  // namespace vantorel::sequences
