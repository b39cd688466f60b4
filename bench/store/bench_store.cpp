// Item upserts as the pages send them (the command's JSON body read into records, then written in
// one transaction) beside a bare loop of prepared-statement inserts of the same rows through the
// SQLite C API, on the same kind of account connection: each item's row and its row in the scope
// that lists it. Both start from empty `items` and `item_scopes` tables in every iteration.
//
// The bare loop is also run with the repository's upsert statement: its DO UPDATE clause assigns
// the foreign-key column library_id, which makes SQLite keep a statement journal for every row
// even when nothing conflicts, so that statement alone costs more than the plain INSERT.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "db/account_db.h"
#include "records/item_record.h"
#include "repositories/items.h"
#include "repositories/libraries.h"
#include "services/library/account_init.h"
#include "support/json_value.h"
#include "tests/native/temp_dir.h"

using namespace tessarka;

namespace {

constexpr const char* kAccount = "u1";

// The `records` argument of one upsert: items the way the library screens mirror service items.
std::string records_json(int n) {
    std::vector<records::LocalItemRecord> items;
    items.reserve(n);
    for (int i = 0; i < n; ++i) {
        records::LocalItemRecord r;
        r.id = "6f1c0a2e-" + std::to_string(1000000 + i);
        r.account_id = kAccount;
        r.library_id = "__root__";
        r.server_id = r.id;
        r.title = "Attention-based models for scholarly retrieval, part " + std::to_string(i);
        r.authors_json = R"([{"name":"Ada Lovelace"},{"name":"Alan Turing"},{"name":"Grace Hopper"}])";
        r.year = "2024";
        r.item_type = "journal-article";
        r.origin = "server";
        r.sync_status = "synced";
        r.local_version = 1;
        r.created_at = "2025-03-14T09:26:53.482917300+00:00";
        r.updated_at = "2025-03-15T10:00:00.000+00:00";
        r.server_updated_at = r.updated_at;
        r.raw_server_json =
            R"({"id":")" + r.id +
            R"(","title":"Attention-based models","authors":["Ada Lovelace","Alan Turing"],"publish_date":"2024-05-01","item_type":"journal-article","abstract":"We study retrieval of scholarly papers with attention-based models and report results on three benchmarks."})";
        items.push_back(std::move(r));
    }
    return records::to_json(items);
}

class Store {
  public:
    Store() {
        if (!library::init_account_db(dir_.path(), kAccount).ok()) std::abort();
        auto conn = db::open_account_db(dir_.path(), kAccount);
        if (!conn.ok()) std::abort();
        conn_.emplace(std::move(conn).value());
        records::LocalLibraryRecord root;
        root.id = "__root__";
        root.account_id = kAccount;
        root.name = "My Library";
        root.origin = "server";
        root.sync_status = "synced";
        root.local_version = 1;
        if (!repositories::upsert_libraries(*conn_, kAccount, {root}).ok()) std::abort();
    }
    sqlite::Connection& conn() { return *conn_; }
    // The scope rows name their items (a foreign key): they go first.
    void clear_items() {
        auto r = conn_->execute_batch(
            "DELETE FROM item_scopes; DELETE FROM items; PRAGMA wal_checkpoint(TRUNCATE);");
        if (!r.ok()) {
            std::fprintf(stderr, "%s\n", r.error().c_str());
            std::abort();
        }
    }

  private:
    tessarka::testing::TempDir dir_{"tessarka-bench-store"};  // outlives the connection below
    std::optional<sqlite::Connection> conn_;
};

void bind_text(sqlite3_stmt* stmt, int index, const std::string& text) {
    sqlite3_bind_text(stmt, index, text.data(), static_cast<int>(text.size()), SQLITE_STATIC);
}

void bind_text(sqlite3_stmt* stmt, int index, const std::optional<std::string>& text) {
    if (text) {
        bind_text(stmt, index, *text);
    } else {
        sqlite3_bind_null(stmt, index);
    }
}

// The whole body of one upsert_local_items call.
std::string body_json(int n) {
    return std::string(R"({"accountId":")") + kAccount + R"(","records":)" + records_json(n) + "}";
}

constexpr const char* kInsertSql =
    "INSERT INTO items (id, account_id, library_id, server_id, zotero_library_key, zotero_item_key, "
    "title, authors_json, year, doi, abstract_text, item_type, origin, sync_status, local_version, "
    "is_deleted, created_at, updated_at, server_updated_at, raw_zotero_json, raw_server_json) "
    "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, ?15, ?16, ?17, ?18, ?19, "
    "?20, ?21)";

// The repository's statement: the same INSERT with every column but id replaced on conflict.
std::string upsert_sql() {
    static constexpr const char* kColumns[] = {"account_id",
                                               "library_id",
                                               "server_id",
                                               "zotero_library_key",
                                               "zotero_item_key",
                                               "title",
                                               "authors_json",
                                               "year",
                                               "doi",
                                               "abstract_text",
                                               "item_type",
                                               "origin",
                                               "sync_status",
                                               "local_version",
                                               "is_deleted",
                                               "created_at",
                                               "updated_at",
                                               "server_updated_at",
                                               "raw_zotero_json",
                                               "raw_server_json"};
    std::string sql = std::string(kInsertSql) + " ON CONFLICT(id) DO UPDATE SET ";
    for (const char* c : kColumns)
        sql += std::string(c) + " = excluded." + c + (c == kColumns[19] ? "" : ", ");
    return sql;
}

// The item's row in the scope that lists it (its library), as the store keeps one per item.
constexpr const char* kScopeRowSql =
    "INSERT INTO item_scopes (account_id, scope_id, item_id, written_seq, is_deleted, origin, title, "
    "title_key, authors_json, year, created_at, updated_at) "
    "VALUES (?1, ?2, ?3, 1, ?4, ?5, ?6, trim(?6), ?7, ?8, ?9, ?10)";

sqlite3_stmt* prepare_or_abort(sqlite3* db, const char* sql) {
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "%s\n", sqlite3_errmsg(db));
        std::abort();
    }
    return stmt;
}

void step_or_abort(sqlite3* db, sqlite3_stmt* stmt) {
    if (sqlite3_step(stmt) != SQLITE_DONE) {
        std::fprintf(stderr, "%s\n", sqlite3_errmsg(db));
        std::abort();
    }
    sqlite3_reset(stmt);
}

// The baseline: one prepared INSERT of the item and one of its scope row, bound and stepped per
// row, in one transaction.
void bare_insert(sqlite3* db, const std::vector<records::LocalItemRecord>& items,
                 const std::string& sql = kInsertSql) {
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt* stmt = prepare_or_abort(db, sql.c_str());
    sqlite3_stmt* scope = prepare_or_abort(db, kScopeRowSql);
    for (const auto& r : items) {
        bind_text(stmt, 1, r.id);
        bind_text(stmt, 2, r.account_id);
        bind_text(stmt, 3, r.library_id);
        bind_text(stmt, 4, r.server_id);
        bind_text(stmt, 5, r.zotero_library_key);
        bind_text(stmt, 6, r.zotero_item_key);
        bind_text(stmt, 7, r.title);
        bind_text(stmt, 8, r.authors_json);
        bind_text(stmt, 9, r.year);
        bind_text(stmt, 10, r.doi);
        bind_text(stmt, 11, r.abstract_text);
        bind_text(stmt, 12, r.item_type);
        bind_text(stmt, 13, r.origin);
        bind_text(stmt, 14, r.sync_status);
        sqlite3_bind_int64(stmt, 15, r.local_version);
        sqlite3_bind_int64(stmt, 16, r.is_deleted ? 1 : 0);
        bind_text(stmt, 17, r.created_at);
        bind_text(stmt, 18, r.updated_at);
        bind_text(stmt, 19, r.server_updated_at);
        bind_text(stmt, 20, r.raw_zotero_json);
        bind_text(stmt, 21, r.raw_server_json);
        step_or_abort(db, stmt);
        bind_text(scope, 1, r.account_id);
        bind_text(scope, 2, r.library_id);
        bind_text(scope, 3, r.id);
        sqlite3_bind_int64(scope, 4, r.is_deleted ? 1 : 0);
        bind_text(scope, 5, r.origin);
        bind_text(scope, 6, r.title);
        bind_text(scope, 7, r.authors_json);
        bind_text(scope, 8, r.year);
        bind_text(scope, 9, r.created_at);
        bind_text(scope, 10, r.updated_at);
        step_or_abort(db, scope);
    }
    sqlite3_finalize(stmt);
    sqlite3_finalize(scope);
    if (sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) std::abort();
}

// What the command does with its body: read the arguments, write the records.
void upsert_from_json(Store& store, const std::string& body) {
    auto args = records::scan_item_upsert_args(body);
    if (!args) std::abort();
    auto written = repositories::upsert_items(store.conn(), args->account_id, args->records);
    if (!written.ok()) std::abort();
}

// Every benchmark first runs once untimed, so that no timed run pays for the first touch of memory
// pages or of the database file.
void BM_UpsertItemsFromJson(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const std::string text = body_json(n);
    Store store;
    upsert_from_json(store, text);
    for (auto _ : state) {
        state.PauseTiming();
        store.clear_items();
        state.ResumeTiming();
        upsert_from_json(store, text);
    }
    state.SetItemsProcessed(state.iterations() * n);
    state.counters["json_MB"] = static_cast<double>(text.size()) / 1e6;
}

void run_bare_loop(benchmark::State& state, const std::string& sql) {
    const int n = static_cast<int>(state.range(0));
    auto value = json::parse_json(records_json(n));
    const auto items = records::read_item_records(*value).value();
    Store store;
    bare_insert(store.conn().handle(), items, sql);
    for (auto _ : state) {
        state.PauseTiming();
        store.clear_items();
        state.ResumeTiming();
        bare_insert(store.conn().handle(), items, sql);
    }
    state.SetItemsProcessed(state.iterations() * n);
}

void BM_BareInsertLoop(benchmark::State& state) {
    run_bare_loop(state, kInsertSql);
}

// The target as one figure: each iteration runs the bare loop and then the upsert from JSON on the
// same store, back to back, so that both meet the same load of the machine; `ratio` is the median
// of the iterations' ratios (upsert time over bare loop time). The reported time is the upsert's.
void BM_UpsertFromJsonOverBareLoop(benchmark::State& state) {
    using Clock = std::chrono::steady_clock;
    const int n = static_cast<int>(state.range(0));
    const std::string text = body_json(n);
    auto value = json::parse_json(records_json(n));
    const auto items = records::read_item_records(*value).value();
    Store store;
    bare_insert(store.conn().handle(), items);
    store.clear_items();
    upsert_from_json(store, text);
    std::vector<double> ratios;
    double bare_total = 0;
    for (auto _ : state) {
        store.clear_items();
        const auto t0 = Clock::now();
        bare_insert(store.conn().handle(), items);
        const auto t1 = Clock::now();
        store.clear_items();
        const auto t2 = Clock::now();
        upsert_from_json(store, text);
        const auto t3 = Clock::now();
        const double bare = std::chrono::duration<double>(t1 - t0).count();
        const double upsert = std::chrono::duration<double>(t3 - t2).count();
        state.SetIterationTime(upsert);
        bare_total += bare;
        ratios.push_back(upsert / bare);
    }
    std::sort(ratios.begin(), ratios.end());
    state.counters["bare_ms"] = bare_total * 1e3 / static_cast<double>(ratios.size());
    state.counters["ratio"] = ratios[ratios.size() / 2];
}

void BM_BareUpsertStatementLoop(benchmark::State& state) {
    run_bare_loop(state, upsert_sql());
}

// The steps of the upsert on their own, to show where its time goes: the one-pass reading of the
// body, the tree reading (parse, then decode) that a body which does not bind cleanly goes
// through for its error text, and the write.
void BM_ScanItemUpsertArgs(benchmark::State& state) {
    const std::string text = body_json(static_cast<int>(state.range(0)));
    (void)records::scan_item_upsert_args(text);
    for (auto _ : state) {
        auto args = records::scan_item_upsert_args(text);
        if (!args) std::abort();
        benchmark::DoNotOptimize(args);
    }
}

void BM_ParseJson(benchmark::State& state) {
    const std::string text = records_json(static_cast<int>(state.range(0)));
    (void)json::parse_json(text);
    for (auto _ : state) {
        auto value = json::parse_json(text);
        if (!value.ok()) std::abort();
        benchmark::DoNotOptimize(value);
    }
}

void BM_DecodeItemRecords(benchmark::State& state) {
    auto value = json::parse_json(records_json(static_cast<int>(state.range(0))));
    (void)records::read_item_records(*value);
    for (auto _ : state) {
        auto items = records::read_item_records(*value);
        if (!items.ok()) std::abort();
        benchmark::DoNotOptimize(items);
    }
}

void BM_UpsertDecodedItems(benchmark::State& state) {
    auto value = json::parse_json(records_json(static_cast<int>(state.range(0))));
    const auto items = records::read_item_records(*value).value();
    Store store;
    (void)repositories::upsert_items(store.conn(), kAccount, items);
    for (auto _ : state) {
        state.PauseTiming();
        store.clear_items();
        state.ResumeTiming();
        if (!repositories::upsert_items(store.conn(), kAccount, items).ok()) std::abort();
    }
}

void sizes(benchmark::internal::Benchmark* b) {
    b->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(5);
}

}  // namespace

BENCHMARK(BM_UpsertItemsFromJson)->Apply(sizes);
BENCHMARK(BM_BareInsertLoop)->Apply(sizes);
BENCHMARK(BM_UpsertFromJsonOverBareLoop)->Apply(sizes)->UseManualTime();
BENCHMARK(BM_BareUpsertStatementLoop)->Apply(sizes);
BENCHMARK(BM_ScanItemUpsertArgs)->Apply(sizes);
BENCHMARK(BM_ParseJson)->Apply(sizes);
BENCHMARK(BM_DecodeItemRecords)->Apply(sizes);
BENCHMARK(BM_UpsertDecodedItems)->Apply(sizes);

BENCHMARK_MAIN();
