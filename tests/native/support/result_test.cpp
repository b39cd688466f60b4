/*
 * Checks that a Result hands back either its value or its error text, using two small helpers
 * where one passes the other's failure on.
 */
#include "support/result.h"

#include <gtest/gtest.h>

#include <memory>

using tessarka::Err;
using tessarka::Result;
using tessarka::Status;

namespace {

Result<int> half(int v) {
    if (v % 2 != 0) return Err("odd: " + std::to_string(v));
    return v / 2;
}

Result<int> quarter(int v) {
    auto h = half(v);
    TSR_TRY(h);
    return half(*h);
}

}  // namespace

TEST(Result, CarriesValueOrErrorText) {
    EXPECT_EQ(*quarter(8), 2);
    // half(6) gives 3 and the second half(3) fails, so the text names 3, not 6.
    auto r = quarter(6);
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error(), "odd: 3");
    EXPECT_EQ(quarter(5).value_or(-1), -1);
}

TEST(Result, HoldsMoveOnlyValuesAndVoid) {
    Result<std::unique_ptr<int>> p = std::make_unique<int>(7);
    ASSERT_TRUE(p);
    EXPECT_EQ(**p, 7);
    Status s = Err("boom");
    EXPECT_FALSE(s.ok());
    EXPECT_EQ(s.error(), "boom");
    EXPECT_TRUE(tessarka::Ok().ok());
}
