// The library store's page query.
//   get_local_items, page 1 of 100 items with 2 files each, of a library of 100,000 items: the
//   whole command (opening and closing its connection included), beside the same two SELECTs on a
//   connection that is already open, the count (its third statement) alone, and the command with
//   the answer's JSON text.
//   store_managed_pdf of a 200 MB file beside `cp` is measured in bench/file_store.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "db/account_db.h"
#include "records/answers.h"
#include "repositories/counts.h"
#include "repositories/files.h"
#include "repositories/items.h"
#include "services/library/items_page.h"

namespace {

namespace fs = std::filesystem;

constexpr int kItems = 100000;

const fs::path& bench_root() {
    // Never destroyed, so that the clean-up at exit still finds it.
    static const fs::path& root = *[] {
        std::string pattern = (fs::temp_directory_path() / "tessarka-bench-library-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) std::abort();
        auto* path = new fs::path(pattern);
        std::atexit([] {
            std::error_code ec;
            fs::remove_all(bench_root(), ec);
        });
        return path;
    }();
    return root;
}

tessarka::db::AppDataDir app() {
    return bench_root() / "data";
}

// An account whose library "lib" holds 100,000 items with two file rows each, with texts of the
// sizes an import produces, and update times in no particular order.
void ensure_library() {
    static const bool done = [] {
        auto status = tessarka::db::init_account_db(app(), "u1");
        if (!status.ok()) std::abort();
        auto conn = tessarka::db::open_account_db(app(), "u1");
        if (!conn.ok()) std::abort();
        const std::string n = std::to_string(kItems);
        auto r = conn->execute_batch(
            "BEGIN;"
            "INSERT INTO libraries (id, account_id, name, origin, sync_status, updated_at) "
            "VALUES ('lib', 'u1', 'Library', 'zotero', 'synced', '2024-01-01T00:00:00+00:00');"
            "CREATE TEMP TABLE seq AS WITH RECURSIVE s(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM s WHERE i "
            "< " +
            n +
            ") SELECT i FROM s;"
            "INSERT INTO items (id, account_id, library_id, zotero_library_key, zotero_item_key, title, "
            "authors_json, "
            "year, doi, abstract_text, item_type, origin, sync_status, created_at, updated_at, "
            "raw_zotero_json) "
            "SELECT 'zotero:1:K' || printf('%07d', i), 'u1', 'lib', '1', 'K' || printf('%07d', i), "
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
            "SELECT 'zotero-file:' || it.id || ':' || r.role, 'u1', it.id, r.role, 'managed_local', "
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
        return true;
    }();
    (void)done;
}

void BM_GetLocalItems_WholeCommand(benchmark::State& state) {
    ensure_library();
    const auto dir = app();
    for (auto _ : state) {
        auto page = tessarka::library::get_local_items(dir, "u1", "lib", 1, 100);
        if (!page.ok() || page->items.size() != 100 || page->files.size() != 200) {
            state.SkipWithError("unexpected page");
            break;
        }
        benchmark::DoNotOptimize(page);
    }
}

void BM_GetLocalItems_TwoSelectsOnOpenConnection(benchmark::State& state) {
    ensure_library();
    auto conn = tessarka::db::open_account_db(app(), "u1");
    for (auto _ : state) {
        auto items = tessarka::repositories::list_item_page(*conn, "u1", "lib", 1, 100);
        std::vector<std::string> ids;
        for (const auto& item : *items) ids.push_back(item.id);
        auto files = tessarka::repositories::list_files_of_items(*conn, "u1", ids);
        benchmark::DoNotOptimize(files);
    }
}

// The command's third statement alone: the library's count of live items.
void BM_GetLocalItems_CountOnOpenConnection(benchmark::State& state) {
    ensure_library();
    auto conn = tessarka::db::open_account_db(app(), "u1");
    for (auto _ : state) {
        auto total = tessarka::repositories::count_library_items(*conn, "u1", "lib");
        benchmark::DoNotOptimize(total);
    }
}

void BM_GetLocalItems_WithJsonAnswer(benchmark::State& state) {
    ensure_library();
    const auto dir = app();
    for (auto _ : state) {
        auto page = tessarka::library::get_local_items(dir, "u1", "lib", 1, 100);
        auto json = tessarka::records::to_json(*page);
        benchmark::DoNotOptimize(json);
    }
}

}  // namespace

BENCHMARK(BM_GetLocalItems_WholeCommand)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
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
