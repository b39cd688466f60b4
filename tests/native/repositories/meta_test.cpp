/*
 * Tests reading and writing single values by key in the app_meta table. The first test pins the
 * wall clock, so the time stored with a write can be compared exactly. The second reads rows
 * written by hand into a schema without NOT NULL, and then writes with the table gone.
 */
#include "repositories/meta.h"

#include <gtest/gtest.h>

#include <chrono>

#include "support/time.h"
#include "tests/native/repositories/store_fixture.h"

using namespace tessarka;
using tessarka::testing::count;
using tessarka::testing::exec;

namespace {

// Flattens the three possible answers into one string; the prefix keeps an empty value, "value: ",
// apart from a missing key, "absent".
std::string outcome(const Result<std::optional<std::string>>& r) {
    if (!r.ok()) return "error: " + r.error();
    return r->has_value() ? "value: " + **r : "absent";
}

}  // namespace

TEST(Meta, WritesReplaceInPlaceWithTheirTime) {
    tessarka::testing::TempDir dir;
    auto conn = tessarka::testing::open_migrated(dir.path() / "t.db");
    std::int64_t seconds = 1700000000;
    // The lambda captures seconds by reference, so raising the variable moves the clock.
    ScopedWallClock clock([&] { return WallTime(std::chrono::seconds(seconds)); });

    EXPECT_EQ(outcome(repositories::get_meta_value(conn, "initial_sync_completed")), "absent");
    ASSERT_TRUE(repositories::set_meta_value(conn, "k", "first").ok());
    seconds += 1;
    ASSERT_TRUE(repositories::set_meta_value(conn, "k", "second").ok());
    EXPECT_EQ(outcome(repositories::get_meta_value(conn, "k")), "value: second");
    // 1700000000 is 22:13:20 UTC on that day, so second 21 proves that the second write renewed
    // the time as well.
    EXPECT_EQ(
        count(conn,
              "SELECT count(*) FROM app_meta WHERE key = 'k' AND updated_at = '2023-11-14T22:13:21+00:00'"),
        1);
    EXPECT_EQ(count(conn, "SELECT count(*) FROM app_meta"), 1);

    ASSERT_TRUE(repositories::set_meta_value(conn, "empty", "").ok());
    EXPECT_EQ(outcome(repositories::get_meta_value(conn, "empty")), "value: ");
    EXPECT_EQ(outcome(repositories::get_meta_value(conn, "K")), "absent");
}

TEST(Meta, ValuesThatAreNotTextFail) {
    auto conn = tessarka::testing::open_lax(":memory:");
    exec(conn,
         "INSERT INTO app_meta VALUES ('null', NULL, 't'), ('blob', x'01', 't'), ('bad', CAST(x'ff' AS "
         "TEXT), 't')");
    const std::pair<const char*, const char*> cases[] = {
        {"null", "error: Invalid column type Null at index: 0, name: value"},
        {"blob", "error: Invalid column type Blob at index: 0, name: value"},
        {"bad",
         "error: Conversion error from type Text at index: 0, invalid utf-8 sequence of 1 bytes from index "
         "0"},
    };
    for (const auto& [key, expected] : cases)
        EXPECT_EQ(outcome(repositories::get_meta_value(conn, key)), expected);
    // With the table dropped, the write must hand on SQLite's own text.
    exec(conn, "DROP TABLE app_meta");
    EXPECT_EQ(repositories::set_meta_value(conn, "k", "v").error(), "no such table: app_meta");
}
