// An item in every scope that holds it: My Library and collections that share items, written in
// any order, each listing all of its items once; and a scope's mirror, which takes out of the scope
// what the service no longer lists there and changes nothing when it is cut.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "services/library/account_init.h"
#include "services/library/listing.h"
#include "services/library/scope_mirror.h"
#include "services/library/soft_delete.h"
#include "services/library/upserts.h"
#include "tests/native/repositories/store_fixture.h"
#include "tests/native/temp_dir.h"

namespace tessarka::library {
namespace {

using repositories::ListingKey;
using repositories::ListingOrder;
using tessarka::testing::TempDir;
using Ids = std::vector<std::string>;
using IdSet = std::set<std::string>;

constexpr const char* kRoot = "__root__";

// The items of the library, by id: the service's (S*) and the ones only this machine has (L*, of
// which L4 is the local shadow of S6).
struct Paper {
    const char* id;
    const char* title;
    const char* authors;
    const char* year;
    const char* created;
    const char* updated;
};
constexpr Paper kPapers[] = {
    {"S1", "Attention everywhere", R"(["Ann Lee"])", "2017", "2024-01-05", "2024-06-01"},
    {"S2", "Graph networks", R"(["Bo Attention"])", "2018", "2024-01-02", "2024-06-01"},
    {"S3", "  shared paper ", R"(["Cy Doe"])", "2017", nullptr, "2024-05-01"},
    {"S4", "Vision", nullptr, nullptr, "2024-01-03", nullptr},
    {"S5", "attention, again", R"([{"name":"Di Ray"}])", "2020", "2024-01-04", "2024-05-02"},
    {"S6", "Uploaded paper", R"(["Ed Fox"])", "2019", "2024-01-06", "2024-04-01"},
    {"L1", "Zotero attention", R"(["Fay Gu"])", "2001", "2023-01-01", "2023-02-01"},
    {"L2", "Zotero notes", nullptr, "2001", "2023-01-02", "2023-02-01"},
    {"L3", "Collected attention", R"(["Gil Ho"])", nullptr, "2023-01-03", "2023-02-02"},
    {"L4", "Uploaded paper", R"(["Ed Fox"])", "2019", "2023-01-04", "2023-02-03"},
};

records::LocalItemRecord paper(const std::string& id, const std::string& scope) {
    const auto& p =
        *std::find_if(std::begin(kPapers), std::end(kPapers), [&](const Paper& x) { return id == x.id; });
    auto r = tessarka::testing::make_item(id, "u1", scope);
    r.title = p.title;
    if (p.authors) r.authors_json = p.authors;
    if (p.year) r.year = p.year;
    if (p.created) r.created_at = p.created;
    if (p.updated) r.updated_at = p.updated;
    if (id[0] == 'L') {
        r.origin = "zotero";
        r.sync_status = "pending_upload";
        if (id == "L4") r.server_id = "S6";
    } else {
        r.server_id = id;
    }
    return r;
}

std::vector<records::LocalItemRecord> papers(const Ids& ids, const std::string& scope) {
    std::vector<records::LocalItemRecord> out;
    for (const auto& id : ids) out.push_back(paper(id, scope));
    return out;
}

// An account's store with the listing's connections.
struct Store {
    TempDir tmp;
    db::AppDataDir app = tmp / "data";
    ListingConnections listing;

    Store() { EXPECT_TRUE(init_account_db(app, "u1").ok()); }

    void write(const Ids& ids, const std::string& scope) {
        auto r = upsert_local_items(app, "u1", papers(ids, scope), {tessarka::testing::make_library(scope)});
        EXPECT_TRUE(r.ok()) << r.error();
    }

    Result<std::int64_t> mirror(const Ids& ids, const std::string& scope, std::optional<std::int64_t> since,
                                bool complete) {
        ScopeMirrorPart part;
        part.library_id = scope;
        part.records = papers(ids, scope);
        part.libraries = {tessarka::testing::make_library(scope)};
        part.since = since;
        part.complete = complete;
        return mirror_local_scope(app, "u1", part);
    }

    // A whole mirror of the scope in one part.
    void mirror_whole(const Ids& ids, const std::string& scope) {
        auto since = mirror(ids, scope, std::nullopt, true);
        EXPECT_TRUE(since.ok()) << since.error();
    }

    // Every entry of the scope in the order given, `limit` at a time; each page tells the total.
    Ids entries(const std::string& scope, ListingOrder order = {}, const std::string& keyword = "",
                std::uint32_t limit = 100) {
        Ids all;
        std::int64_t total = -1;
        for (std::uint64_t offset = 0;; offset += limit) {
            ListingRequest request;
            request.library_id = scope;
            request.offset = offset;
            request.limit = limit;
            request.order = order;
            request.keyword = keyword;
            auto p = listing.list(app, "u1", request);
            EXPECT_TRUE(p.ok()) << p.error();
            if (!p.ok()) return all;
            if (total >= 0) {
                EXPECT_EQ(p->total, total) << scope << " offset " << offset;
            }
            total = p->total;
            if (p->items.empty()) break;
            for (const auto& r : p->items) all.push_back(r.id);
        }
        EXPECT_EQ(static_cast<std::int64_t>(all.size()), total) << scope;
        return all;
    }

    IdSet entry_set(const std::string& scope) {
        const Ids ids = entries(scope);
        return {ids.begin(), ids.end()};
    }

    bool deleted(const std::string& id) {
        auto conn = db::open_account_db(app, "u1");
        return tessarka::testing::count(*conn, "SELECT is_deleted FROM items WHERE id = '" + id + "'") == 1;
    }
};

// What the service lists in each scope, and what each scope's listing holds once its page was
// written: its service items (S6 stands behind its shadow L4 where both are) and the items
// imported into it.
const std::map<std::string, Ids> kServiceScopes = {
    {kRoot, {"S1", "S2", "S3", "S4", "S5", "S6"}},
    {"col-a", {"S1", "S2", "S3"}},
    {"col-b", {"S3", "S4", "S5", "S6"}},
};
const std::map<std::string, Ids> kImported = {{kRoot, {"L1", "L2", "L4"}}, {"col-a", {"L3"}}};
const std::map<std::string, IdSet> kListed = {
    {kRoot, {"S1", "S2", "S3", "S4", "S5", "L1", "L2", "L4"}},
    {"col-a", {"S1", "S2", "S3", "L3"}},
    {"col-b", {"S3", "S4", "S5", "S6"}},
};

const ListingOrder kOrders[] = {
    {ListingKey::Updated, false}, {ListingKey::Title, false}, {ListingKey::Title, true},
    {ListingKey::Year, false},    {ListingKey::Year, true},   {ListingKey::Added, false},
    {ListingKey::Added, true},
};

bool matches(const std::string& id, const std::string& keyword) {
    if (keyword.empty()) return true;
    const auto& p =
        *std::find_if(std::begin(kPapers), std::end(kPapers), [&](const Paper& x) { return id == x.id; });
    auto lower = [](std::string text) {
        for (auto& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return text;
    };
    return lower(p.title).find(keyword) != std::string::npos ||
           (p.authors && lower(p.authors).find(keyword) != std::string::npos);
}

TEST(ItemScopes, EveryScopeListsEachOfItsItemsOnceInWhateverOrderTheScopesAreVisited) {
    std::array<std::string, 3> visits = {kRoot, "col-a", "col-b"};
    std::sort(visits.begin(), visits.end());
    do {
        Store t;
        for (const auto& [scope, ids] : kImported) t.write(ids, scope);
        std::vector<std::string> visited;
        for (const auto& scope : visits) {
            t.write(kServiceScopes.at(scope), scope);
            visited.push_back(scope);
            const std::string path = [&] {
                std::string text;
                for (const auto& v : visited) text += v + " ";
                return text;
            }();
            // Every scope written so far lists all of its items, under each order, with and
            // without a keyword, a few at a time.
            for (const auto& shown : visited) {
                for (const auto& order : kOrders) {
                    for (const std::string keyword : {"", "attention"}) {
                        const Ids listed = t.entries(shown, order, keyword, 3);
                        IdSet expected;
                        for (const auto& id : kListed.at(shown))
                            if (matches(id, keyword)) expected.insert(id);
                        EXPECT_EQ(IdSet(listed.begin(), listed.end()), expected)
                            << "visits " << path << "scope " << shown << " key "
                            << static_cast<int>(order.key) << " descending " << order.descending
                            << " keyword [" << keyword << "]";
                        EXPECT_EQ(listed.size(), expected.size()) << "visits " << path << "scope " << shown;
                    }
                }
            }
        }
    } while (std::next_permutation(visits.begin(), visits.end()));
}

// The service's scopes as the last start mirrored them, with an item imported into My Library and
// a service item whose change is not sent yet.
struct Mirrored : Store {
    Mirrored() {
        mirror_whole({"S1", "S2", "S3"}, kRoot);
        mirror_whole({"S1"}, "col-a");
        mirror_whole({"S2"}, "col-b");
        write({"L1"}, kRoot);
        auto unsent = paper("S4", kRoot);
        unsent.sync_status = "pending_update";
        EXPECT_TRUE(upsert_local_items(app, "u1", {unsent}).ok());
    }
};

struct MirrorTest : ::testing::Test, Mirrored {};

TEST(ScopeMirror, TheNextStartsMirrorsShowWhatTheServiceDeletedAndMoved) {
    struct Step {
        Ids listed;
        std::string scope;
    };
    struct Case {
        const char* name;
        std::vector<Step> mirrors;
        std::map<std::string, IdSet> expected;
        IdSet deleted;
    };
    const Case cases[] = {
        {"S2 deleted on the service: gone from each scope once mirrored, then deleted",
         {{{"S1", "S3"}, kRoot}, {{}, "col-b"}},
         {{kRoot, {"S1", "S3", "S4", "L1"}}, {"col-a", {"S1"}}, {"col-b", {}}},
         {"S2"}},
        {"S1 moved from one collection to another: still in My Library",
         {{{}, "col-a"}, {{"S2", "S1"}, "col-b"}},
         {{kRoot, {"S1", "S2", "S3", "S4", "L1"}}, {"col-a", {}}, {"col-b", {"S1", "S2"}}},
         {}},
        {"My Library emptied on the service: the imported item and the unsent change stay",
         {{{}, kRoot}},
         {{kRoot, {"S4", "L1"}}, {"col-a", {"S1"}}, {"col-b", {"S2"}}},
         {"S3"}},
        {"an item listed again comes back",
         {{{"S1", "S2"}, kRoot}, {{}, "col-a"}, {{"S3", "S1"}, kRoot}},
         {{kRoot, {"S1", "S3", "S4", "L1"}}, {"col-a", {}}, {"col-b", {"S2"}}},
         {}},
    };
    for (const auto& c : cases) {
        Mirrored t;
        for (const auto& step : c.mirrors) t.mirror_whole(step.listed, step.scope);
        for (const auto& [scope, ids] : c.expected)
            EXPECT_EQ(t.entry_set(scope), ids) << c.name << ": " << scope;
        for (const auto* id : {"S1", "S2", "S3", "S4", "L1"})
            EXPECT_EQ(t.deleted(id), c.deleted.contains(id)) << c.name << ": " << id;
    }
}

TEST_F(MirrorTest, ACutMirrorChangesNothingItHadNotFinished) {
    // The first part of a listing that no longer holds S2 and S3, then nothing more.
    auto since = mirror({"S1"}, kRoot, std::nullopt, false);
    ASSERT_TRUE(since.ok()) << since.error();
    EXPECT_EQ(entry_set(kRoot), (IdSet{"S1", "S2", "S3", "S4", "L1"}));
    // A later mirror of the same scope begins afresh; the cut one's rows count as written before it.
    auto next = mirror({"S2"}, kRoot, std::nullopt, false);
    ASSERT_TRUE(next.ok()) << next.error();
    EXPECT_GT(*next, *since);
    ASSERT_TRUE(mirror({"S3"}, kRoot, *next, true).ok());
    EXPECT_EQ(entry_set(kRoot), (IdSet{"S2", "S3", "S4", "L1"}));
    EXPECT_FALSE(deleted("S1"));  // still in col-a
}

TEST_F(MirrorTest, WritesAfterAMirrorBeganStayAndAFailingPartWritesNothing) {
    auto since = mirror({"S1"}, kRoot, std::nullopt, false);
    ASSERT_TRUE(since.ok()) << since.error();
    // The view's own page written back meanwhile, and a new collection page.
    write({"S3"}, kRoot);
    write({"S5"}, "col-a");
    // A part that fails leaves nothing of it written, its pruning included.
    auto wrong_scope = papers({"S2"}, "col-b");
    ScopeMirrorPart part;
    part.library_id = kRoot;
    part.records = wrong_scope;
    part.since = since.value();
    part.complete = true;
    EXPECT_EQ(mirror_local_scope(app, "u1", part).error(), std::string(kMirrorScopeMismatch));
    part.records = papers({"S2"}, kRoot);
    part.records[0].account_id = "u2";
    EXPECT_EQ(mirror_local_scope(app, "u1", part).error(),
              "item account_id does not match request accountId");
    EXPECT_EQ(entry_set(kRoot), (IdSet{"S1", "S2", "S3", "S4", "L1"}));
    // The last part: S2 was not written by this mirror and leaves My Library; S3 was written after
    // the mirror began and stays.
    ASSERT_TRUE(mirror({}, kRoot, *since, true).ok());
    EXPECT_EQ(entry_set(kRoot), (IdSet{"S1", "S3", "S4", "L1"}));
    EXPECT_EQ(entry_set("col-a"), (IdSet{"S1", "S5"}));
}

TEST_F(MirrorTest, UnknownStampsAreRefused) {
    auto since = mirror({"S1"}, kRoot, std::nullopt, false);
    ASSERT_TRUE(since.ok()) << since.error();
    for (const std::int64_t stamp : {std::int64_t{0}, std::int64_t{-1}, *since + 1}) {
        EXPECT_EQ(mirror({}, kRoot, stamp, true).error(), unknown_mirror_stamp_text(stamp)) << stamp;
    }
    EXPECT_EQ(entry_set(kRoot), (IdSet{"S1", "S2", "S3", "S4", "L1"}));
    ScopeMirrorPart part;
    part.library_id = kRoot;
    EXPECT_EQ(mirror_local_scope(app, "u3", part).error(), "account database is not initialized");
}

struct ScopesTest : ::testing::Test, Store {};

// A deleted item leaves every scope that holds it; put back, it is in each of them again.
TEST_F(ScopesTest, DeletingAnItemTakesItOutOfEveryScopeUntilItIsRestored) {
    write({"S1", "S2"}, kRoot);
    write({"S1"}, "col-a");
    write({"S1"}, "col-b");
    ASSERT_TRUE(mark_local_items_deleted(app, "u1", {"S1"}).ok());
    for (const auto* scope : {kRoot, "col-a", "col-b"})
        EXPECT_FALSE(entry_set(scope).contains("S1")) << scope;
    auto restored = paper("S1", "col-b");
    ASSERT_TRUE(upsert_local_items(app, "u1", {restored}).ok());
    for (const auto* scope : {kRoot, "col-a", "col-b"}) EXPECT_TRUE(entry_set(scope).contains("S1")) << scope;
}

}  // namespace
}  // namespace tessarka::library
