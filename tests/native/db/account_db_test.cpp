#include "db/account_db.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/native/repositories/store_fixture.h"

using namespace tessarka;
namespace fs = std::filesystem;

namespace {

struct AccountDbTest : ::testing::Test {
    tessarka::testing::TempDir tmp;
    fs::path app = tmp.path() / "data" / "com.corvane.search.prod";  // does not exist yet
};

}  // namespace

TEST_F(AccountDbTest, AccountFolderIsTheTrimmedIdAsOnePlainName) {
    struct Case {
        std::string id;
        std::string expected;  // folder name under accounts/, or "error: ..."
    } cases[] = {
        {"u1", "u1"},
        {"  User-1\t\n", "User-1"},
        {"\xC2\xA0u1\xE3\x80\x80", "u1"},
        {"a b", "a b"},
        {"a.b", "a.b"},
        {"...", "..."},
        {"", "error: accountId is required"},
        {" \t\xC2\xA0\xE3\x80\x80", "error: accountId is required"},
        {"a/b", "error: invalid accountId"},
        {"a\\b", "error: invalid accountId"},
        {"a:b", "error: invalid accountId"},
        {".", "error: invalid accountId"},
        {" .. ", "error: invalid accountId"},
        {std::string("a\0b", 3), "error: invalid accountId"},
        {"a\x01"
         "b",
         "error: invalid accountId"},
        {"a\x1f"
         "b",
         "error: invalid accountId"},
    };
    for (const auto& c : cases) {
        auto dir = db::account_dir(app, c.id);
        EXPECT_EQ(dir.ok() ? dir->lexically_relative(app / "accounts").string() : "error: " + dir.error(),
                  c.expected)
            << c.id;
    }
    EXPECT_FALSE(fs::exists(app));
}

TEST_F(AccountDbTest, UnknownAppFolderIsReportedAfterTheIdChecks) {
    const db::AppDataDir unknown = Err("unknown path");
    const std::pair<std::string, std::string> cases[] = {
        {"u1", "unknown path"}, {" ", "accountId is required"}, {"a/b", "invalid accountId"}};
    for (const auto& [id, text] : cases) {
        EXPECT_EQ(db::account_db_path(unknown, id).error(), text);
        EXPECT_EQ(db::open_account_db(unknown, id).error(), text);
    }
}

TEST_F(AccountDbTest, DatabasePathAndOpeningBeforeInitialisation) {
    EXPECT_EQ(*db::account_db_path(app, " u1 "), app / "accounts" / "u1" / "db" / "tessarka.db");
    auto conn = db::open_account_db(app, "u1");
    ASSERT_FALSE(conn.ok());
    EXPECT_EQ(conn.error(), "account database is not initialized");
    EXPECT_FALSE(fs::exists(app));
}
