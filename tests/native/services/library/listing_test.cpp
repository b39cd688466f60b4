// list_local_items: a library's listing ordered, matched, paged and counted by SQLite, on a
// connection kept open per account, and the query plans that make it cheap at any size.
#include "services/library/listing.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "repositories/listing.h"
#include "services/library/account_init.h"
#include "services/library/upserts.h"
#include "tests/native/repositories/store_fixture.h"
#include "tests/native/temp_dir.h"

namespace tessarka::library {
namespace {

namespace fs = std::filesystem;
using repositories::ListingKey;
using repositories::ListingOrder;
using tessarka::testing::exec;
using tessarka::testing::ids;
using tessarka::testing::TempDir;

// A library "lib" of account u1:
//   id      title                       authors                         year  created     updated     origin
//   server id a       beta                        Ada Lovelace                    2001  2020-01-03 2024-03-01
//   zotero b       Alpha                       {name: Grace Hopper}            -     2020-01-01  2024-05-01
//   zotero c       "  Gamma  "                 Alan Turing, Kurt Gödel         1999  2020-01-02  2024-01-01
//   server  c d       -                           (text that is not JSON)         2001  - 2024-05-01  zotero
//   e       100% sure_thing             -                               2010  2020-02-01  2024-02-01  server
//   e f       O'Brien "quoted" \ back     Ann O'Neil                      ""    2020-01-03  - zotero s Shadow
//   title                Sam Shade                       2005  2020-03-01  2024-04-01  zotero  srv-x srv-x
//   Copy title                  Sam Shade                       2005  2020-03-01  2024-04-02  server  srv-x
//   alpha2  alpha                       Bob 50%                         2005  2020-01-01  2024-05-01  zotero
// and rows that the listing of "lib" for u1 never shows: a deleted item, an item of account u2 and
// one of library "other". The service copy srv-x has the live shadow s, which stands for it.
constexpr const char* kRows = R"sql(
INSERT INTO libraries (id, account_id, name, origin, sync_status) VALUES
  ('lib', 'u1', 'Lib', 'local', 'synced'), ('other', 'u1', 'Other', 'server', 'synced');
INSERT INTO items (id, account_id, library_id, title, authors_json, year, created_at, updated_at, origin,
                   sync_status, server_id, is_deleted) VALUES
  ('a', 'u1', 'lib', 'beta', '["Ada Lovelace"]', '2001', '2020-01-03', '2024-03-01', 'zotero', 's', NULL, 0),
  ('b', 'u1', 'lib', 'Alpha', '[{"name":"Grace Hopper"}]', NULL, '2020-01-01', '2024-05-01', 'zotero', 's', NULL, 0),
  ('c', 'u1', 'lib', '  Gamma  ', '["Alan Turing","Kurt Gödel"]', '1999', '2020-01-02', '2024-01-01', 'server',
   'synced', 'c', 0),
  ('d', 'u1', 'lib', NULL, 'not json', '2001', NULL, '2024-05-01', 'zotero', 's', NULL, 0),
  ('e', 'u1', 'lib', '100% sure_thing', NULL, '2010', '2020-02-01', '2024-02-01', 'server', 'synced', 'e', 0),
  ('f', 'u1', 'lib', 'O''Brien "quoted" \ back', '["Ann O''Neil"]', '', '2020-01-03', NULL, 'zotero', 's', NULL, 0),
  ('s', 'u1', 'lib', 'Shadow title', '["Sam Shade"]', '2005', '2020-03-01', '2024-04-01', 'zotero', 'synced',
   'srv-x', 0),
  ('srv-x', 'u1', 'lib', 'Copy title', '["Sam Shade"]', '2005', '2020-03-01', '2024-04-02', 'server', 'synced',
   'srv-x', 0),
  ('alpha2', 'u1', 'lib', 'alpha', '["Bob 50%"]', '2005', '2020-01-01', '2024-05-01', 'zotero', 's', NULL, 0),
  ('g', 'u1', 'lib', 'Alpha deleted', NULL, '2001', '2020-01-01', '2024-06-01', 'zotero', 's', NULL, 1),
  ('h', 'u2', 'lib', 'Alpha of u2', NULL, '2001', '2020-01-01', '2024-06-01', 'zotero', 's', NULL, 0),
  ('i', 'u1', 'other', 'Alpha elsewhere', NULL, '2001', '2020-01-01', '2024-06-01', 'server', 'synced', 'i', 0);
)sql";

struct ListingTest : ::testing::Test {
    TempDir tmp;
    db::AppDataDir app = tmp / "data";
    ListingConnections listing;

    void SetUp() override {
        ASSERT_TRUE(init_account_db(app, "u1").ok());
        auto conn = db::open_account_db(app, "u1");
        ASSERT_TRUE(conn.ok()) << conn.error();
        exec(*conn, kRows);
        tessarka::testing::join_scopes(*conn);
    }

    Result<records::LocalListingPage> page(ListingOrder order, std::string keyword = "",
                                           std::uint64_t offset = 0, std::uint32_t limit = 100,
                                           std::string library = "lib") {
        ListingRequest request;
        request.library_id = std::move(library);
        request.offset = offset;
        request.limit = limit;
        request.order = order;
        request.keyword = std::move(keyword);
        return listing.list(app, "u1", request);
    }

    // Every entry in the order given, read `limit` at a time; each page must tell the same total.
    std::vector<std::string> every_entry(ListingOrder order, std::uint32_t limit,
                                         const std::string& keyword = "") {
        std::vector<std::string> all;
        std::int64_t total = -1;
        for (std::uint64_t offset = 0;; offset += limit) {
            auto p = page(order, keyword, offset, limit);
            EXPECT_TRUE(p.ok()) << p.error();
            if (!p.ok()) return all;
            if (total >= 0) {
                EXPECT_EQ(p->total, total) << "offset " << offset;
            }
            total = p->total;
            if (p->items.empty()) break;
            for (const auto& id : ids(p->items)) all.push_back(id);
        }
        EXPECT_EQ(static_cast<std::int64_t>(all.size()), total);
        return all;
    }
};

using Ids = std::vector<std::string>;

TEST_F(ListingTest, EachOrderListsEveryEntryOnceAcrossPages) {
    struct Case {
        ListingOrder order;
        Ids expected;
    };
    // Missing values come first; blanks around a title and ASCII case do not count; equal keys
    // are ordered by item id, reversed with the order.
    const Case cases[] = {
        {{ListingKey::Updated, false}, {"b", "alpha2", "d", "s", "a", "e", "c", "f"}},
        {{ListingKey::Title, false}, {"d", "e", "alpha2", "b", "a", "c", "f", "s"}},
        {{ListingKey::Title, true}, {"s", "f", "c", "a", "b", "alpha2", "e", "d"}},
        {{ListingKey::Year, false}, {"b", "f", "c", "a", "d", "alpha2", "s", "e"}},
        {{ListingKey::Year, true}, {"e", "s", "alpha2", "d", "a", "c", "f", "b"}},
        {{ListingKey::Added, false}, {"d", "alpha2", "b", "c", "a", "f", "e", "s"}},
        {{ListingKey::Added, true}, {"s", "e", "f", "a", "c", "b", "alpha2", "d"}},
    };
    // With a keyword (read another way, see the statements), the matches keep the same order.
    const std::set<std::string> matched = [&] {
        const Ids ids = every_entry({}, 100, "a");
        return std::set<std::string>(ids.begin(), ids.end());
    }();
    ASSERT_GT(matched.size(), 1u);
    ASSERT_LT(matched.size(), cases[0].expected.size());
    for (const auto& c : cases) {
        Ids among_matches;
        for (const auto& id : c.expected)
            if (matched.contains(id)) among_matches.push_back(id);
        for (const std::uint32_t limit : {1u, 3u, 100u}) {
            EXPECT_EQ(every_entry(c.order, limit), c.expected)
                << "key " << static_cast<int>(c.order.key) << " descending " << c.order.descending
                << " limit " << limit;
            EXPECT_EQ(every_entry(c.order, limit, "a"), among_matches)
                << "keyword, key " << static_cast<int>(c.order.key) << " descending " << c.order.descending
                << " limit " << limit;
        }
    }
}

TEST_F(ListingTest, KeywordMatchesTitlesAndAuthorNamesLiterally) {
    struct Case {
        std::string keyword;
        Ids expected;  // in the store's own order
    };
    const Case cases[] = {
        {"", {"b", "alpha2", "d", "s", "a", "e", "c", "f"}},
        {"alpha", {"b", "alpha2"}},
        {"ALPHA", {"b", "alpha2"}},
        {"%", {"alpha2", "e"}},  // a title and an author name with a percent sign
        {"0%", {"alpha2", "e"}},
        {"_", {"e"}},  // an underscore, not any character
        {"'", {"f"}},
        {"O'Brien \"quoted\"", {"f"}},
        {"\\", {"f"}},
        {"\\ b", {"f"}},
        {"Lovelace", {"a"}},  // an author given as a text
        {"grace", {"b"}},     // an author given as an object's name
        {"Gödel", {"c"}},
        {"Sam", {"s"}},  // the shadow; its service copy is not an entry
        {"Copy title", {}},
        {"\",\"", {}},  // JSON punctuation between two names
        {"g\",\"K", {}},
        {"name", {}},      // the key of an author object
        {"not json", {}},  // authors stored as text that is not JSON
        {"Alpha of u2", {}},
        {"Alpha deleted", {}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(every_entry({}, 2, c.keyword), c.expected) << "keyword [" << c.keyword << "]";
    }
}

TEST_F(ListingTest, PagesPastTheEndAndEmptyPagesKeepTheTotal) {
    struct Case {
        std::uint64_t offset;
        std::uint32_t limit;
        Ids expected;
    };
    const Case cases[] = {
        {0, 2, {"b", "alpha2"}}, {6, 2, {"c", "f"}}, {7, 100, {"f"}}, {8, 100, {}},
        {4294967295u, 100, {}},  {0, 0, {}},
    };
    for (const auto& c : cases) {
        auto p = page({}, "", c.offset, c.limit);
        ASSERT_TRUE(p.ok()) << p.error();
        EXPECT_EQ(ids(p->items), c.expected) << c.offset << " " << c.limit;
        EXPECT_EQ(p->total, 8) << c.offset << " " << c.limit;
        EXPECT_TRUE(p->has_local_only);
    }
}

TEST_F(ListingTest, APageCarriesItsFilesAndTheServiceCopiesOfItsShadows) {
    {
        auto conn = db::open_account_db(app, "u1");
        testing::insert_file(*conn, "fa-other", "a", "supplement", "'2024-09-01'");
        testing::insert_file(*conn, "fa-pdf", "a", "primary_pdf", "'2024-01-01'");
        testing::insert_file(*conn, "fs-pdf", "s", "primary_pdf", "NULL");
        testing::insert_file(*conn, "fb-u2", "b", "primary_pdf", "NULL", "u2");
        testing::insert_file(*conn, "fc-pdf", "c", "primary_pdf", "NULL");
    }
    // Default order: page 2 of 3 holds s and a (and d, which has no file).
    auto p = page({}, "", 2, 3);
    ASSERT_TRUE(p.ok()) << p.error();
    EXPECT_EQ(ids(p->items), (Ids{"d", "s", "a"}));
    EXPECT_EQ(ids(p->files), (Ids{"fa-pdf", "fa-other", "fs-pdf"}));
    EXPECT_EQ(ids(p->server_copies), (Ids{"srv-x"}));
    EXPECT_EQ(p->server_copies[0].title, "Copy title");
    // Page 1 has no shadow, and no copies; b's file row of another account is not b's.
    p = page({}, "", 0, 3);
    ASSERT_TRUE(p.ok()) << p.error();
    EXPECT_EQ(ids(p->items), (Ids{"b", "alpha2", "d"}));
    EXPECT_TRUE(p->files.empty());
    EXPECT_TRUE(p->server_copies.empty());
}

TEST_F(ListingTest, ACopyIsListedOnceItsShadowIsGoneAndTheCountFollowsEveryWrite) {
    ASSERT_EQ(page({})->total, 8);
    auto conn = db::open_account_db(app, "u1");
    // Written by another connection after the count was taken: the next page counts again.
    exec(*conn, "UPDATE items SET is_deleted = 1 WHERE id = 's'");
    auto p = page({ListingKey::Title, false});
    ASSERT_TRUE(p.ok()) << p.error();
    EXPECT_EQ(ids(p->items), (Ids{"d", "e", "alpha2", "b", "a", "srv-x", "c", "f"}));
    EXPECT_EQ(p->total, 8);
    exec(*conn,
         "INSERT INTO items (id, account_id, library_id, title, origin, sync_status) VALUES ('n', 'u1', "
         "'lib', 'New', 'zotero', 's')");
    tessarka::testing::join_scopes(*conn);
    EXPECT_EQ(page({}, "new")->total, 1);
    EXPECT_EQ(page({})->total, 9);
}

// A service page is written with its library's row in one call, as the library view mirrors it:
// the row and the items land together, or, when one record fails, neither does.
TEST_F(ListingTest, APageWrittenWithItsLibraryRowIsListedWholeOrNotAtAll) {
    auto item = [](std::string id, std::string title, std::string account = "u1") {
        auto r = tessarka::testing::make_item(std::move(id), std::move(account), "fresh");
        r.title = std::move(title);
        return r;
    };
    const auto library = tessarka::testing::make_library("fresh");
    auto refused = upsert_local_items(app, "u1", {item("p", "Paper"), item("q", "Query", "u2")}, {library});
    EXPECT_EQ(refused.error(), "item account_id does not match request accountId");
    auto none = page({}, "", 0, 100, "fresh");
    ASSERT_TRUE(none.ok()) << none.error();
    EXPECT_EQ(none->total, 0);
    auto conn = db::open_account_db(app, "u1");
    EXPECT_EQ(tessarka::testing::count(*conn, "SELECT COUNT(*) FROM libraries WHERE id = 'fresh'"), 0);

    ASSERT_TRUE(upsert_local_items(app, "u1", {item("p", "Paper"), item("q", "Query")}, {library}).ok());
    auto both = page({ListingKey::Title, false}, "", 0, 100, "fresh");
    ASSERT_TRUE(both.ok()) << both.error();
    EXPECT_EQ(ids(both->items), (Ids{"p", "q"}));
    EXPECT_EQ(both->total, 2);
    EXPECT_EQ(tessarka::testing::count(*conn, "SELECT COUNT(*) FROM libraries WHERE id = 'fresh'"), 1);
}

TEST_F(ListingTest, OnlyMachineItemsAreToldApart) {
    auto p = page({}, "", 0, 100, "other");
    ASSERT_TRUE(p.ok()) << p.error();
    EXPECT_EQ(ids(p->items), (Ids{"i"}));
    EXPECT_FALSE(p->has_local_only);
    // A library that holds nothing at all, or no such library.
    p = page({}, "", 0, 100, "none");
    ASSERT_TRUE(p.ok()) << p.error();
    EXPECT_TRUE(p->items.empty());
    EXPECT_EQ(p->total, 0);
    EXPECT_FALSE(p->has_local_only);
    // A shadow is known to the service: a library of shadows and copies only is not local. The
    // shadow and its copy, written under "other" too, are in both scopes.
    auto conn = db::open_account_db(app, "u1");
    exec(*conn, "UPDATE items SET library_id = 'other' WHERE id IN ('s', 'srv-x')");
    tessarka::testing::join_scopes(*conn);
    p = page({}, "", 0, 100, "other");
    ASSERT_TRUE(p.ok()) << p.error();
    EXPECT_EQ(ids(p->items), (Ids{"i", "s"}));
    EXPECT_FALSE(p->has_local_only);
    EXPECT_EQ(page({})->total, 8);
}

TEST_F(ListingTest, OneConnectionPerAccountFollowsTheFileAtItsPath) {
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(page({}).ok());
    EXPECT_EQ(listing.open_count(), 1u);
    ListingRequest request;
    request.library_id = "lib";
    request.limit = 10;
    EXPECT_EQ(listing.list(app, "  ", request).error(), "accountId is required");
    EXPECT_EQ(listing.list(app, "u3", request).error(), "account database is not initialized");
    EXPECT_FALSE(fs::exists(tmp / "data" / "accounts" / "u3"));
    // The account's folder removed: nothing to list, and the connection is let go; a new database
    // at the same path is the one read next.
    fs::remove_all(tmp / "data" / "accounts" / "u1");
    EXPECT_EQ(page({}).error(), "account database is not initialized");
    EXPECT_EQ(listing.open_count(), 0u);
    ASSERT_TRUE(init_account_db(app, "u1").ok());
    auto p = page({});
    ASSERT_TRUE(p.ok()) << p.error();
    EXPECT_EQ(p->total, 0);
    EXPECT_EQ(listing.open_count(), 1u);
    // The database replaced while its connection is kept: the new file is read.
    ASSERT_TRUE(page({}).ok());
    fs::remove_all(tmp / "data" / "accounts" / "u1");
    ASSERT_TRUE(init_account_db(app, "u1").ok());
    {
        auto conn = db::open_account_db(app, "u1");
        exec(*conn, kRows);
        tessarka::testing::join_scopes(*conn);
    }
    EXPECT_EQ(page({})->total, 8);
}

// Every step of the query plan of `sql`, one "detail" per line.
std::string query_plan(sqlite::Connection& conn, const std::string& sql) {
    auto stmt = conn.prepare("EXPLAIN QUERY PLAN " + sql);
    EXPECT_TRUE(stmt.ok()) << stmt.error();
    std::string plan;
    while (stmt->step().value()) plan += *sqlite::read_text_column(*stmt, 3) + "\n";
    return plan;
}

TEST(ListingPlans, EachOrderReadsItsIndexInOrderWithAndWithoutAKeyword) {
    TempDir tmp;
    const db::AppDataDir app = tmp / "data";
    ASSERT_TRUE(init_account_db(app, "u1").ok());
    auto conn = db::open_account_db(app, "u1");
    // Rows in two libraries of two accounts, some deleted, some service copies, so that the planner
    // has a choice between every index of the table; planned as a user's database is (no
    // statistics) and again after ANALYZE.
    exec(*conn,
         "INSERT INTO libraries (id, account_id, name, origin, sync_status) VALUES ('a', 'u1', 'A', 'local', "
         "'s'), ('b', 'u1', 'B', 'local', 's');"
         "WITH RECURSIVE s(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM s WHERE i < 3000) "
         "INSERT INTO items (id, account_id, library_id, title, authors_json, year, origin, sync_status, "
         "server_id, is_deleted, created_at, updated_at) SELECT 'i' || i, CASE WHEN i % 7 = 0 THEN 'u2' ELSE "
         "'u1' END, CASE WHEN i % 3 = 0 THEN 'a' ELSE 'b' END, 'Title ' || (i * 37 % 3000), '[\"A. "
         "Author\"]', "
         "CAST(1950 + i % 70 AS TEXT), CASE WHEN i % 5 = 0 THEN 'server' ELSE 'zotero' END, 's', CASE WHEN i "
         "% "
         "5 = 0 THEN 'i' || i END, i % 11 = 0, printf('2023-%04d', i), printf('2024-%04d', (i * 37) % 3000) "
         "FROM "
         "s");
    tessarka::testing::join_scopes(*conn);
    struct Case {
        ListingOrder order;
        std::string index;
    };
    const Case cases[] = {
        {{ListingKey::Updated, false}, "idx_item_scopes_updated"},
        {{ListingKey::Title, false}, "idx_item_scopes_title"},
        {{ListingKey::Title, true}, "idx_item_scopes_title"},
        {{ListingKey::Year, false}, "idx_item_scopes_year"},
        {{ListingKey::Year, true}, "idx_item_scopes_year"},
        {{ListingKey::Added, false}, "idx_item_scopes_added"},
        {{ListingKey::Added, true}, "idx_item_scopes_added"},
    };
    // A service copy's test for a live shadow in the scope: two probes.
    const std::string copy_probes[] = {
        "SEARCH shadow USING INDEX idx_items_account_server (account_id=? AND server_id=?)",
        "SEARCH held USING COVERING INDEX idx_item_scopes_item (item_id=? AND account_id=? AND scope_id=?)",
    };
    const std::string scope_range = "(account_id=? AND scope_id=?";
    const std::string live_range = "(account_id=? AND scope_id=? AND is_deleted=?)";
    const auto times = [](const std::string& plan, const std::string& step) {
        std::size_t n = 0;
        for (auto at = plan.find(step); at != std::string::npos; at = plan.find(step, at + 1)) ++n;
        return n;
    };
    for (const char* stats : {"none", "ANALYZE"}) {
        if (std::string(stats) == "ANALYZE") exec(*conn, "ANALYZE");
        for (const auto& c : cases) {
            for (const auto& [keyword, prefilter] : {std::pair{false, false}, {true, true}, {true, false}}) {
                const std::string plan =
                    query_plan(*conn, repositories::listing_page_sql(c.order, keyword, prefilter));
                const std::string where = c.index + (keyword ? " with a keyword" : "") +
                                          (prefilter ? " and its JSON pattern" : "") + ", statistics " +
                                          stats + ":\n" + plan;
                EXPECT_NE(plan.find("SEARCH item_scopes USING "), std::string::npos) << where;
                EXPECT_NE(plan.find(scope_range), std::string::npos) << where;
                if (keyword) {
                    // The matches come from the scope's member rows (by their key, as a user's
                    // database plans it), and only they are sorted.
                    if (std::string(stats) == "none") {
                        EXPECT_NE(plan.find("SEARCH item_scopes USING PRIMARY KEY " + scope_range + ")"),
                                  std::string::npos)
                            << where;
                    }
                    EXPECT_EQ(times(plan, "USE TEMP B-TREE FOR ORDER BY"), 2u) << where;
                } else {
                    // The page's ids are read in order from the order's index alone; only the page's
                    // own rows are sorted again.
                    EXPECT_NE(
                        plan.find("SEARCH item_scopes USING COVERING INDEX " + c.index + " " + live_range),
                        std::string::npos)
                        << where;
                    EXPECT_EQ(times(plan, "USE TEMP B-TREE FOR ORDER BY"), 1u) << where;
                }
                EXPECT_NE(plan.find("SEARCH items USING INDEX sqlite_autoindex_items_1 (id=?)"),
                          std::string::npos)
                    << where;
                for (const auto& probe : copy_probes) EXPECT_NE(plan.find(probe), std::string::npos) << where;
                EXPECT_EQ(plan.find("SCAN item"), std::string::npos) << where;
            }
        }
        // The counts walk the scope's live range of one order's index (a keyword's reads the member
        // rows it passes); the local-only test walks it until the first item only this machine knows.
        const std::tuple<const char*, std::string, bool> others[] = {
            {"count", repositories::listing_count_sql(false, false), true},
            {"count with a keyword", repositories::listing_count_sql(true, true), false},
            {"local-only test", std::string(repositories::kListingHasLocalOnlySql), true},
        };
        for (const auto& [what, sql, covered] : others) {
            const std::string plan = query_plan(*conn, sql);
            const std::string where = std::string(what) + ", statistics " + stats + ":\n" + plan;
            EXPECT_NE(plan.find("SEARCH item_scopes USING "), std::string::npos) << where;
            EXPECT_NE(plan.find(scope_range), std::string::npos) << where;
            if (covered) {
                EXPECT_NE(plan.find("SEARCH item_scopes USING COVERING INDEX idx_item_scopes_"),
                          std::string::npos)
                    << where;
                EXPECT_NE(plan.find(live_range), std::string::npos) << where;
            }
            if (std::string(what) != "local-only test") {
                for (const auto& probe : copy_probes) EXPECT_NE(plan.find(probe), std::string::npos) << where;
            }
            EXPECT_EQ(plan.find("SCAN item"), std::string::npos) << where;
        }
    }
}

}  // namespace
}  // namespace tessarka::library
