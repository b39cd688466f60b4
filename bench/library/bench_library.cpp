// The library store's page query.
//   get_local_items, page 1 of 100 items with 2 files each, of a library of 100,000 items: the
//   whole command (opening and closing its connection included), beside the same two SELECTs on a
//   connection that is already open, the count (its third statement) alone, and the command with
//   the answer's JSON text. The baseline is the same command on the same library in a database
//   without the page index (as an earlier build left it); the speed-up is the median of
//   back-to-back pairs of the two, so both meet the same load of the machine.
//   store_managed_pdf of a 200 MB file beside `cp` is measured in bench/file_store.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "db/account_db.h"
#include "records/answers.h"
#include "repositories/counts.h"
#include "repositories/files.h"
#include "repositories/items.h"
#include "services/library/account_init.h"
#include "services/library/items_page.h"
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

// The account whose database has the page index, and the one whose database lacks it.
constexpr const char* kIndexed = "u1";
constexpr const char* kUnindexed = "u0";

// An account whose library "lib" holds 100,000 items with two file rows each, with texts of the
// sizes an import produces, and update times in no particular order.
void build_library(const std::string& account, bool page_index) {
    auto status = tessarka::library::init_account_db(app(), account);
    if (!status.ok()) std::abort();
    auto conn = tessarka::db::open_account_db(app(), account);
    if (!conn.ok()) std::abort();
    if (!page_index && !conn->execute_batch("DROP INDEX idx_items_account_library_page").ok()) std::abort();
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

BENCHMARK_MAIN();
