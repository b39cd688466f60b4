// The library store's page query.
//   get_local_items, page 1 of 100 items with 2 files each, of a library of 100,000 items: the
//   whole command (opening and closing its connection included), beside the same two SELECTs on a
//   connection that is already open, the count (its third statement) alone, and the command with
//   the answer's JSON text. The baseline is the same command on the same library in a database
//   without the page index (the scope index of its own order); the speed-up is the median of
//   back-to-back pairs of the two, so both meet the same load of the machine.
//   list_local_items on the same library: a page of 100 in title order (page 2) and a keyword
//   search (page 1, a new keyword each time, so that its count is never one kept from before),
//   the whole command on its kept connection with the answer's JSON text, each beside the bare
//   statements a program would run with SQLite alone on an open connection of the same file: the
//   same page SELECT and the files of its items (and, for the search, the same count), each row's
//   columns read as text. `ratio` is the median of back-to-back pairs (command over bare),
//   `query_ratio` the same without the JSON text, `bare_us` the bare statements' median time and
//   `json_us` the JSON text's. The listing's count and local-only test alone, on an open connection;
//   and page 2 of the same library in each of the listing's orders, the whole command on its kept
//   connection.
//   store_managed_pdf of a 200 MB file beside `cp` is measured in bench/file_store.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "db/account_db.h"
#include "records/answers.h"
#include "repositories/counts.h"
#include "repositories/files.h"
#include "repositories/items.h"
#include "repositories/listing.h"
#include "services/library/account_init.h"
#include "services/library/items_page.h"
#include "services/library/listing.h"
#include "tests/native/temp_dir.h"

namespace {

namespace fs = std::filesystem;

constexpr int kItems = 100000;

const fs::path& bench_root() {
    return tessarka::testing::process_temp_dir("tessarka-bench-library");
}

tessarka::db::AppDataDir app() {
    return bench_root() / "data";
}

// The account whose database has the page index (the scope's own order), and the one whose database
// lacks it.
constexpr const char* kIndexed = "u1";
constexpr const char* kUnindexed = "u0";

// An account whose library "lib" holds 100,000 items (each a member of its scope) with two file rows
// each, with texts of the sizes an import produces, and update times in no particular order.
void build_library(const std::string& account, bool page_index) {
    auto status = tessarka::library::init_account_db(app(), account);
    if (!status.ok()) std::abort();
    auto conn = tessarka::db::open_account_db(app(), account);
    if (!conn.ok()) std::abort();
    if (!page_index && !conn->execute_batch("DROP INDEX idx_item_scopes_updated").ok()) std::abort();
    const std::string n = std::to_string(kItems);
    const std::string a = "'" + account + "'";
    auto r = conn->execute_batch(
        "BEGIN;"
        "INSERT INTO libraries (id, account_id, name, origin, sync_status, updated_at) "
        "VALUES ('lib', " +
        a +
        ", 'Library', 'zotero', 'synced', '2024-01-01T00:00:00+00:00');"
        "CREATE TEMP TABLE seq AS WITH RECURSIVE s(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM s WHERE i "
        "< " +
        n +
        ") SELECT i FROM s;"
        "INSERT INTO items (id, account_id, library_id, zotero_library_key, zotero_item_key, title, "
        "authors_json, "
        "year, doi, abstract_text, item_type, origin, sync_status, created_at, updated_at, "
        "raw_zotero_json) "
        "SELECT 'zotero:1:K' || printf('%07d', i), " +
        a +
        ", 'lib', '1', 'K' || printf('%07d', i), "
        "'A study of subject number ' || i || ' and its consequences for the field', "
        "'[{\"firstName\":\"Ada\",\"lastName\":\"Lovelace\"},{\"firstName\":\"Alan\",\"lastName\":"
        "\"Turing\"}]', "
        "'2021', '10.1000/' || i, substr(replace(hex(zeroblob(500)), '00', 'lorem '), 1, 900), "
        "'journalArticle', "
        "'zotero', 'synced', printf('2023-%02d-%02d 10:00:00', 1 + i % 12, 1 + i % 28), "
        "printf('2024-%02d-%02d %02d:%02d:%02d', 1 + (i * 7919) % 12, 1 + (i * 104729) % 28, (i * 31) % "
        "24, "
        "(i * 17) % 60, (i * 13) % 60), "
        "'{\"key\":\"K' || i || '\",\"fields\":{\"title\":\"x\"},\"pad\":\"' || "
        "substr(replace(hex(zeroblob(800)), '00', 'ipsum '), 1, 1500) || '\"}' FROM seq;"
        "INSERT INTO item_files (id, account_id, item_id, file_role, storage_type, managed_rel_path, "
        "original_source_path, original_file_name, mime_type, file_size, sha256, availability_status, "
        "copy_status, "
        "created_at, updated_at) "
        "SELECT 'zotero-file:' || it.id || ':' || r.role, " +
        a +
        ", it.id, r.role, 'managed_local', "
        "lower(hex(randomblob(32))) || '.pdf', '/home/user/Zotero/storage/ABCD1234/paper.pdf', "
        "'paper.pdf', "
        "'application/pdf', 1234567, lower(hex(randomblob(32))), 'available', 'copied', "
        "'2024-01-01 00:00:00', '2024-01-02 00:00:00' "
        "FROM items it, (SELECT 'primary_pdf' AS role UNION ALL SELECT 'attachment') r;"
        "INSERT INTO item_scopes (account_id, scope_id, item_id, is_deleted, origin, title, title_key, "
        "authors_json, year, created_at, updated_at) SELECT account_id, library_id, id, is_deleted, origin, "
        "title, trim(title), authors_json, year, created_at, updated_at FROM items WHERE account_id = " +
        a +
        ";"
        "DROP TABLE seq;"
        "COMMIT;");
    if (!r.ok()) {
        std::fprintf(stderr, "%s\n", r.error().c_str());
        std::abort();
    }
}

void ensure_library() {
    static const bool done = [] {
        build_library(kIndexed, true);
        build_library(kUnindexed, false);
        return true;
    }();
    (void)done;
}

bool whole_page(const tessarka::Result<tessarka::records::LocalItemsPage>& page) {
    return page.ok() && page->items.size() == 100 && page->files.size() == 200 && page->total == kItems;
}

void run_whole_command(benchmark::State& state, const char* account) {
    ensure_library();
    const auto dir = app();
    for (auto _ : state) {
        auto page = tessarka::library::get_local_items(dir, account, "lib", 1, 100);
        if (!whole_page(page)) {
            state.SkipWithError("unexpected page");
            break;
        }
        benchmark::DoNotOptimize(page);
    }
}

void BM_GetLocalItems_WholeCommand(benchmark::State& state) {
    run_whole_command(state, kIndexed);
}

void BM_GetLocalItems_WholeCommandWithoutPageIndex(benchmark::State& state) {
    run_whole_command(state, kUnindexed);
}

// Each iteration runs the command without the index and then with it; `speedup` is the median of
// the pairs' ratios (time without over time with). The reported time is the indexed command's.
void BM_GetLocalItems_PageIndexSpeedup(benchmark::State& state) {
    using Clock = std::chrono::steady_clock;
    ensure_library();
    const auto dir = app();
    std::vector<double> ratios;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        auto without = tessarka::library::get_local_items(dir, kUnindexed, "lib", 1, 100);
        const auto t1 = Clock::now();
        auto with = tessarka::library::get_local_items(dir, kIndexed, "lib", 1, 100);
        const auto t2 = Clock::now();
        if (!whole_page(without) || !whole_page(with)) {
            state.SkipWithError("unexpected page");
            break;
        }
        state.SetIterationTime(std::chrono::duration<double>(t2 - t1).count());
        ratios.push_back(std::chrono::duration<double>(t1 - t0).count() /
                         std::chrono::duration<double>(t2 - t1).count());
    }
    if (ratios.empty()) return;
    std::sort(ratios.begin(), ratios.end());
    state.counters["speedup"] = ratios[ratios.size() / 2];
}

void BM_GetLocalItems_TwoSelectsOnOpenConnection(benchmark::State& state) {
    ensure_library();
    auto conn = tessarka::db::open_account_db(app(), kIndexed);
    for (auto _ : state) {
        auto items = tessarka::repositories::list_item_page(*conn, kIndexed, "lib", 1, 100);
        std::vector<std::string> ids;
        for (const auto& item : *items) ids.push_back(item.id);
        auto files = tessarka::repositories::list_files_of_items(*conn, kIndexed, ids);
        benchmark::DoNotOptimize(files);
    }
}

// The command's third statement alone: the library's count of live items.
void BM_GetLocalItems_CountOnOpenConnection(benchmark::State& state) {
    ensure_library();
    auto conn = tessarka::db::open_account_db(app(), kIndexed);
    for (auto _ : state) {
        auto total = tessarka::repositories::count_library_items(*conn, kIndexed, "lib");
        benchmark::DoNotOptimize(total);
    }
}

void BM_GetLocalItems_WithJsonAnswer(benchmark::State& state) {
    ensure_library();
    const auto dir = app();
    for (auto _ : state) {
        auto page = tessarka::library::get_local_items(dir, kIndexed, "lib", 1, 100);
        auto json = tessarka::records::to_json(*page);
        benchmark::DoNotOptimize(json);
    }
}

// Steps a statement to its end, reading every column of every row as text; answers the rows.
std::size_t read_rows(sqlite3_stmt* stmt) {
    std::size_t rows = 0;
    while (sqlite3_step(stmt) == SQLITE_ROW) {
        for (int i = 0; i < sqlite3_column_count(stmt); ++i)
            benchmark::DoNotOptimize(sqlite3_column_text(stmt, i));
        ++rows;
    }
    return rows;
}

void bind(sqlite3_stmt* stmt, int index, const std::string& text) {
    sqlite3_bind_text(stmt, index, text.c_str(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
}

// The bare statements of one listing page: the page, the files of its items, and with a keyword
// the count. Answers the page's rows, or 0 on a failure.
std::size_t bare_listing(sqlite3* db, tessarka::repositories::ListingOrder order, const std::string& keyword,
                         int offset) {
    const auto patterns = tessarka::repositories::listing_keyword(keyword);
    const bool prefilter = patterns && patterns->json_pattern;
    const auto bind_common = [&](sqlite3_stmt* stmt) {
        bind(stmt, 1, kIndexed);
        bind(stmt, 2, "lib");
        if (patterns) bind(stmt, 5, patterns->pattern);
        if (prefilter) bind(stmt, 6, *patterns->json_pattern);
    };
    const std::string page_sql =
        tessarka::repositories::listing_page_sql(order, patterns.has_value(), prefilter);
    sqlite3_stmt* page = nullptr;
    if (sqlite3_prepare_v2(db, page_sql.c_str(), -1, &page, nullptr) != SQLITE_OK) return 0;
    bind_common(page);
    sqlite3_bind_int(page, 3, 100);
    sqlite3_bind_int(page, 4, offset);
    std::vector<std::string> ids;
    std::size_t rows = 0;
    while (sqlite3_step(page) == SQLITE_ROW) {
        for (int i = 0; i < sqlite3_column_count(page); ++i)
            benchmark::DoNotOptimize(sqlite3_column_text(page, i));
        ids.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(page, 0)));
        ++rows;
    }
    sqlite3_finalize(page);
    std::string files_sql = "SELECT * FROM item_files WHERE account_id = ? AND item_id IN (";
    for (std::size_t i = 0; i < ids.size(); ++i) files_sql += i ? ",?" : "?";
    files_sql += ") ORDER BY item_id";
    sqlite3_stmt* files = nullptr;
    if (sqlite3_prepare_v2(db, files_sql.c_str(), -1, &files, nullptr) != SQLITE_OK) return 0;
    bind(files, 1, kIndexed);
    for (std::size_t i = 0; i < ids.size(); ++i) bind(files, static_cast<int>(i) + 2, ids[i]);
    read_rows(files);
    sqlite3_finalize(files);
    if (patterns) {
        const std::string count_sql = tessarka::repositories::listing_count_sql(true, prefilter);
        sqlite3_stmt* count = nullptr;
        if (sqlite3_prepare_v2(db, count_sql.c_str(), -1, &count, nullptr) != SQLITE_OK) return 0;
        bind_common(count);
        read_rows(count);
        sqlite3_finalize(count);
    }
    return rows;
}

// Pairs of the bare statements and the command for one page; the reported time is the command's.
void run_listing_pairs(benchmark::State& state, tessarka::repositories::ListingOrder order, bool search,
                       int offset) {
    using Clock = std::chrono::steady_clock;
    ensure_library();
    const auto dir = app();
    auto conn = tessarka::db::open_account_db(dir, kIndexed);
    if (!conn.ok()) std::abort();
    tessarka::library::ListingConnections listing;
    std::vector<double> ratios;
    std::vector<double> bare_us;
    std::vector<double> json_us;
    std::vector<double> query_ratios;
    int n = 0;
    for (auto _ : state) {
        // A new keyword each time: "subject number 1", "subject number 2", ...
        const std::string keyword = search ? "subject number " + std::to_string(1 + n++ % 999) : "";
        tessarka::library::ListingRequest request;
        request.library_id = "lib";
        request.offset = static_cast<std::uint64_t>(offset);
        request.limit = 100;
        request.order = order;
        request.keyword = keyword;
        const auto t0 = Clock::now();
        const std::size_t bare_rows = bare_listing(conn->handle(), order, keyword, offset);
        const auto t1 = Clock::now();
        auto page = listing.list(dir, kIndexed, request);
        const auto t_listed = Clock::now();
        std::string json = page.ok() ? tessarka::records::to_json(*page) : std::string();
        const auto t2 = Clock::now();
        if (!page.ok() || page->items.size() != bare_rows || bare_rows == 0 ||
            page->files.size() != 2 * bare_rows) {
            state.SkipWithError("unexpected page");
            break;
        }
        benchmark::DoNotOptimize(json);
        state.SetIterationTime(std::chrono::duration<double>(t2 - t1).count());
        bare_us.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
        json_us.push_back(std::chrono::duration<double, std::micro>(t2 - t_listed).count());
        ratios.push_back(std::chrono::duration<double>(t2 - t1).count() /
                         std::chrono::duration<double>(t1 - t0).count());
        query_ratios.push_back(std::chrono::duration<double>(t_listed - t1).count() /
                               std::chrono::duration<double>(t1 - t0).count());
    }
    if (ratios.empty()) return;
    const auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    };
    state.counters["ratio"] = median(ratios);
    state.counters["query_ratio"] = median(query_ratios);
    state.counters["bare_us"] = median(bare_us);
    state.counters["json_us"] = median(json_us);
}

void BM_ListLocalItems_TitlePage2VsBare(benchmark::State& state) {
    run_listing_pairs(state, {tessarka::repositories::ListingKey::Title, false}, false, 100);
}

void BM_ListLocalItems_NewKeywordVsBare(benchmark::State& state) {
    run_listing_pairs(state, {}, true, 0);
}

// The listing's count of the library's entries and its local-only test, on an open connection:
// what a listing's first page (or its first after a write) runs beside the page.
void BM_ListLocalItems_CountOnOpenConnection(benchmark::State& state) {
    ensure_library();
    auto conn = tessarka::db::open_account_db(app(), kIndexed);
    if (!conn.ok()) std::abort();
    for (auto _ : state) {
        auto total = tessarka::repositories::count_entries(*conn, kIndexed, "lib", std::nullopt);
        auto local_only = tessarka::repositories::has_local_only_items(*conn, kIndexed, "lib");
        if (!total.ok() || *total != kItems || !local_only.ok() || !*local_only) {
            state.SkipWithError("unexpected count");
            break;
        }
    }
}

// list_local_items page 2 (100 items) of the same library in each of the listing's orders, the
// whole command on its kept connection (the label names the order).
void BM_ListLocalItems_EachOrderPage2(benchmark::State& state) {
    using tessarka::repositories::ListingKey;
    static const std::pair<const char*, tessarka::repositories::ListingOrder> orders[] = {
        {"newest update first", {ListingKey::Updated, false}},
        {"title ascending", {ListingKey::Title, false}},
        {"title descending", {ListingKey::Title, true}},
        {"year ascending", {ListingKey::Year, false}},
        {"year descending", {ListingKey::Year, true}},
        {"added ascending", {ListingKey::Added, false}},
        {"added descending", {ListingKey::Added, true}},
    };
    const auto& [label, order] = orders[state.range(0)];
    ensure_library();
    const auto dir = app();
    tessarka::library::ListingConnections listing;
    tessarka::library::ListingRequest request;
    request.library_id = "lib";
    request.offset = 100;
    request.limit = 100;
    request.order = order;
    for (auto _ : state) {
        auto page = listing.list(dir, kIndexed, request);
        if (!page.ok() || page->items.size() != 100 || page->total != kItems) {
            state.SkipWithError("unexpected page");
            break;
        }
        benchmark::DoNotOptimize(page);
    }
    state.SetLabel(label);
}

}  // namespace

BENCHMARK(BM_GetLocalItems_WholeCommand)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_GetLocalItems_WholeCommandWithoutPageIndex)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_GetLocalItems_PageIndexSpeedup)->Unit(benchmark::kMicrosecond)->Iterations(21)->UseManualTime();
BENCHMARK(BM_GetLocalItems_TwoSelectsOnOpenConnection)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_GetLocalItems_CountOnOpenConnection)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_GetLocalItems_WithJsonAnswer)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

BENCHMARK(BM_ListLocalItems_TitlePage2VsBare)->Unit(benchmark::kMicrosecond)->Iterations(51)->UseManualTime();
BENCHMARK(BM_ListLocalItems_NewKeywordVsBare)->Unit(benchmark::kMicrosecond)->Iterations(21)->UseManualTime();

BENCHMARK(BM_ListLocalItems_CountOnOpenConnection)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_ListLocalItems_EachOrderPage2)
    ->DenseRange(0, 6)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

BENCHMARK_MAIN();
