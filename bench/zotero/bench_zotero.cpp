// The Zotero import of a generated library (10,000 items, 25,000 creators, 3,000 small stored
// PDFs), beside what it cannot beat: `cp -r` of the storage folder and a bare SQLite insert of
// the same rows in one transaction.
//
//   BM_ImportMetadata   the whole job on the same library without PDFs: read, records, the items'
//                       transaction, flag and job row
//   BM_ImportWhole      the whole job, PDFs included (hash, managed copy, one file row each)
//   BM_ImportWholeNoSync  the same with fsync() and syncfs() answering at once: what the managed
//                       store's flush of the copies and of its folder costs (a diagnostic, not a
//                       mode)
//   BM_BareInsertItems  plain INSERTs of the imported item rows into a fresh account database
//   BM_BareInsertAll    the same with the file rows
//   BM_CopyStorage      cp -r of the storage folder
//
// Every iteration starts from a fresh account, with nothing left to write to disk (not timed).
// After the run a summary prints the metadata rate (target: at least 20,000 items/s) and the whole
// import against copy + insert (target: within 2x).
#include <benchmark/benchmark.h>
#include <dlfcn.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "db/account_db.h"
#include "services/library/account_init.h"
#include "services/zotero_import/import.h"
#include "support/sqlite.h"
#include "tests/native/temp_dir.h"

namespace {
std::atomic<bool> g_skip_fsync{false};
}

// Interposes the C library's fsync and syncfs for BM_ImportWholeNoSync; otherwise passes every
// call on.
namespace {
using FlushCall = int (*)(int);
int pass_on(const char* name, int fd) {
    if (g_skip_fsync.load(std::memory_order_relaxed)) return 0;
    return reinterpret_cast<FlushCall>(::dlsym(RTLD_NEXT, name))(fd);
}
}  // namespace
extern "C" int fsync(int fd) {
    return pass_on("fsync", fd);
}
extern "C" int syncfs(int fd) {
    return pass_on("syncfs", fd);
}

namespace {

namespace fs = std::filesystem;
using namespace tessarka;

constexpr int kItems = 10000;
constexpr int kCreators = 25000;
constexpr int kPdfs = 3000;
constexpr const char* kAccount = "bench";

const fs::path& work_dir() {
    return tessarka::testing::process_temp_dir("tsr-bench-zotero");
}

fs::path make_library(const char* name, int pdfs) {
    const fs::path out = work_dir() / name;
    const std::string cmd = "python3 '" + std::string(TESSARKA_SOURCE_DIR) +
                            "/tests/fixtures/zotero/make_zotero_db.py' bench '" + out.string() +
                            "' --items " + std::to_string(kItems) + " --creators " +
                            std::to_string(kCreators) + " --pdfs " + std::to_string(pdfs);
    if (std::system(cmd.c_str()) != 0) std::abort();
    return out / "zotero.sqlite";
}

const fs::path& full_library() {
    static const fs::path p = make_library("full", kPdfs);
    return p;
}
const fs::path& metadata_library() {
    static const fs::path p = make_library("metadata", 0);
    return p;
}

// A new application data folder with the account initialised.
fs::path fresh_app_dir() {
    static int n = 0;
    const fs::path dir = work_dir() / ("app-" + std::to_string(++n));
    fs::remove_all(dir);
    if (!library::init_account_db(db::AppDataDir(dir), kAccount).ok()) std::abort();
    return dir;
}

zotero::ZoteroImportOptions bench_options() {
    zotero::ZoteroImportOptions o;
    o.env = [](const char*) { return std::optional<std::string>(); };
    return o;
}

void run_import(benchmark::State& state, const fs::path& library) {
    const LogSink quiet = [](std::string_view) {};
    const auto options = bench_options();
    std::int64_t imported = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const fs::path app = fresh_app_dir();
        // What the set-up and the last clean-up left for the disk is written now, not by the
        // store's flush during the measurement.
        ::sync();
        state.ResumeTiming();
        auto result = zotero::import_zotero_database(db::AppDataDir(app), kAccount, "lib", "Zotero",
                                                     library.string(), quiet, options);
        if (!result.ok()) {
            state.SkipWithError(result.error().c_str());
            return;
        }
        imported = result->imported_count;
        state.PauseTiming();
        fs::remove_all(app);
        state.ResumeTiming();
    }
    state.counters["items"] = static_cast<double>(imported);
    state.counters["items_per_s"] =
        benchmark::Counter(static_cast<double>(imported), benchmark::Counter::kIsIterationInvariantRate);
}

void BM_ImportMetadata(benchmark::State& state) {
    run_import(state, metadata_library());
}
void BM_ImportWhole(benchmark::State& state) {
    run_import(state, full_library());
}
void BM_ImportWholeNoSync(benchmark::State& state) {
    g_skip_fsync = true;
    run_import(state, full_library());
    g_skip_fsync = false;
}

// The rows an import writes, read back once from a finished import as column values.
struct Rows {
    std::vector<std::vector<std::optional<std::string>>>
        items;  // 21 columns, is_deleted / local_version as text
    std::vector<std::vector<std::optional<std::string>>> files;  // 18 columns
};

std::vector<std::vector<std::optional<std::string>>> read_rows(sqlite::Connection& conn,
                                                               const std::string& table) {
    auto stmt = conn.prepare("SELECT * FROM " + table);
    if (!stmt) std::abort();
    std::vector<std::vector<std::optional<std::string>>> rows;
    while (*stmt->step()) {
        std::vector<std::optional<std::string>> row;
        for (int i = 0; i < stmt->column_count(); ++i) {
            if (stmt->column_class(i) == sqlite::ValueClass::Null) {
                row.emplace_back();
            } else if (stmt->column_class(i) == sqlite::ValueClass::Integer) {
                row.emplace_back(std::to_string(*sqlite::read_integer_column(*stmt, i)));
            } else {
                row.emplace_back(*sqlite::read_text_column(*stmt, i));
            }
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

const Rows& imported_rows() {
    static const Rows rows = [] {
        const fs::path app = fresh_app_dir();
        const LogSink quiet = [](std::string_view) {};
        if (!zotero::import_zotero_database(db::AppDataDir(app), kAccount, "lib", "Zotero",
                                            full_library().string(), quiet, bench_options())
                 .ok())
            std::abort();
        auto conn = db::open_account_db(db::AppDataDir(app), kAccount);
        Rows r{read_rows(*conn, "items"), read_rows(*conn, "item_files")};
        fs::remove_all(app);
        return r;
    }();
    return rows;
}

// Integer columns are bound as integers, the rest as text or NULL.
void insert_rows(sqlite::Connection& conn, const char* sql,
                 const std::vector<std::vector<std::optional<std::string>>>& rows,
                 std::initializer_list<int> integer_columns) {
    auto stmt = conn.prepare(sql);
    if (!stmt) std::abort();
    for (const auto& row : rows) {
        for (int i = 0; i < static_cast<int>(row.size()); ++i) {
            const bool integer =
                std::find(integer_columns.begin(), integer_columns.end(), i) != integer_columns.end();
            if (integer && row[i]) {
                (void)stmt->bind_int64(i + 1, std::stoll(*row[i]));
            } else {
                (void)stmt->bind_optional_text(i + 1, row[i]);
            }
        }
        if (!stmt->run().ok()) std::abort();
        stmt->reset();
    }
}

void bare_insert(benchmark::State& state, bool with_files) {
    const Rows& rows = imported_rows();
    for (auto _ : state) {
        state.PauseTiming();
        const fs::path app = fresh_app_dir();
        state.ResumeTiming();
        {
            auto conn = db::open_account_db(db::AppDataDir(app), kAccount);
            if (!conn.ok() || !conn->execute_batch("BEGIN").ok()) std::abort();
            if (!conn->execute_batch(
                         "INSERT INTO libraries (id, account_id, name, origin, sync_status) VALUES "
                         "('lib', 'bench', 'Zotero', 'local', 'pending_upload')")
                     .ok())
                std::abort();
            insert_rows(*conn,
                        "INSERT INTO items VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, "
                        "?14, ?15, ?16, "
                        "?17, ?18, ?19, ?20, ?21)",
                        rows.items, {14, 15});
            if (with_files) {
                insert_rows(*conn,
                            "INSERT INTO item_files VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, "
                            "?12, ?13, ?14, "
                            "?15, ?16, ?17, ?18)",
                            rows.files, {9});
            }
            if (!conn->execute_batch("COMMIT").ok()) std::abort();
        }
        state.PauseTiming();
        fs::remove_all(app);
        state.ResumeTiming();
    }
    state.counters["items"] = static_cast<double>(rows.items.size());
    state.counters["files"] = with_files ? static_cast<double>(rows.files.size()) : 0.0;
}

void BM_BareInsertItems(benchmark::State& state) {
    bare_insert(state, false);
}
void BM_BareInsertAll(benchmark::State& state) {
    bare_insert(state, true);
}

void BM_CopyStorage(benchmark::State& state) {
    const fs::path storage = full_library().parent_path() / "storage";
    const fs::path target = work_dir() / "copy";
    const std::string cmd = "cp -r '" + storage.string() + "' '" + target.string() + "'";
    for (auto _ : state) {
        state.PauseTiming();
        fs::remove_all(target);
        state.ResumeTiming();
        if (std::system(cmd.c_str()) != 0) std::abort();
    }
    fs::remove_all(target);
    state.counters["pdfs"] = kPdfs;
}

BENCHMARK(BM_ImportMetadata)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_ImportWhole)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_ImportWholeNoSync)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_BareInsertItems)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_BareInsertAll)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_CopyStorage)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

// Keeps the console output and remembers each benchmark's real time per iteration, in ms.
class SummaryReporter : public benchmark::ConsoleReporter {
  public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const auto& run : runs) {
            if (run.error_occurred) continue;
            ms_[run.benchmark_name()] = run.GetAdjustedRealTime();  // in the run's unit (ms)
        }
        ConsoleReporter::ReportRuns(runs);
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        auto get = [this](const char* name) {
            for (const auto& [key, value] : ms_)
                if (key.starts_with(name)) return value;
            return -1.0;
        };
        const double meta = get("BM_ImportMetadata");
        const double whole = get("BM_ImportWhole/");
        const double no_sync = get("BM_ImportWholeNoSync");
        const double insert_items = get("BM_BareInsertItems");
        const double insert_all = get("BM_BareInsertAll");
        const double copy = get("BM_CopyStorage");
        if (meta <= 0 || whole <= 0 || insert_all <= 0 || copy <= 0) return;
        std::printf("\nsummary (%d items, %d creators, %d PDFs)\n", kItems, kCreators, kPdfs);
        std::printf(
            "  metadata import      %8.1f ms  %8.0f items/s  (target >= 20000)  bare insert of the items "
            "%.1f ms\n",
            meta, kItems / (meta / 1000.0), insert_items);
        std::printf("  whole import         %8.1f ms  (%.1f ms without the store's flushes)\n", whole,
                    no_sync);
        std::printf("  cp -r + bare insert  %8.1f ms  (%.1f + %.1f)\n", copy + insert_all, copy, insert_all);
        std::printf("  ratio                %8.2f     (target <= 2; %.2f without the flushes)\n",
                    whole / (copy + insert_all), no_sync / (copy + insert_all));
    }

  private:
    std::map<std::string, double> ms_;
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    // Built before any timing starts.
    (void)full_library();
    (void)metadata_library();
    SummaryReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
