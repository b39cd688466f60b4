// Test helpers for the account database: a temporary folder, migrated connections, doctored rows.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "db/account_db.h"
#include "db/migrations/migrations.h"
#include "support/sqlite.h"
#include "tests/native/temp_dir.h"

namespace tessarka::testing {

inline void exec(sqlite::Connection& conn, const std::string& sql) {
    auto r = conn.execute_batch(sql);
    ASSERT_TRUE(r.ok()) << r.error() << "\n" << sql;
}

// A connection to a new database file with the account settings applied.
inline sqlite::Connection open_db(const std::filesystem::path& file) {
    auto conn = sqlite::Connection::open(file.string(), sqlite::OpenMode::ReadWriteCreate);
    EXPECT_TRUE(conn.ok()) << conn.error();
    EXPECT_TRUE(db::apply_db_pragmas(*conn).ok());
    return std::move(conn).value();
}

// A migrated database: the schema of the latest version with every constraint.
inline sqlite::Connection open_migrated(const std::filesystem::path& file) {
    auto conn = open_db(file);
    auto r = db::run_migrations(conn);
    EXPECT_TRUE(r.ok()) << r.error();
    return conn;
}

// The tables of the latest version without NOT NULL and with foreign keys unchecked: the rows
// another writer could have left behind.
inline sqlite::Connection open_lax(const std::filesystem::path& file) {
    std::string schema = std::string(db::kSchemaV1) + std::string(db::kSchemaV2);
    for (auto pos = schema.find(" NOT NULL"); pos != std::string::npos; pos = schema.find(" NOT NULL")) {
        schema.erase(pos, 9);
    }
    auto conn = open_db(file);
    exec(conn, schema);
    exec(conn, "PRAGMA foreign_keys = OFF");
    return conn;
}

// Makes each item written by hand a member of the scope of its library id, as a write does.
inline void join_scopes(sqlite::Connection& conn) {
    exec(conn,
         "INSERT OR IGNORE INTO item_scopes (account_id, scope_id, item_id, is_deleted, origin, title, "
         "title_key, authors_json, year, created_at, updated_at) SELECT account_id, library_id, id, "
         "is_deleted, "
         "origin, title, trim(title), authors_json, year, created_at, updated_at FROM items");
}

// The ids of the records, in order.
template <typename Record>
std::vector<std::string> ids(const std::vector<Record>& records) {
    std::vector<std::string> out;
    for (const auto& r : records) out.push_back(r.id);
    return out;
}

inline std::int64_t count(sqlite::Connection& conn, const std::string& sql) {
    auto stmt = conn.prepare(sql);
    EXPECT_TRUE(stmt.ok()) << stmt.error();
    auto n = sqlite::query_single_integer(*stmt);
    EXPECT_TRUE(n.ok()) << n.error();
    return n.value_or(-1);
}

}  // namespace tessarka::testing

#include "records/item_record.h"
#include "records/library_record.h"

namespace tessarka::testing {

inline records::LocalLibraryRecord make_library(std::string id, std::string account = "u1") {
    records::LocalLibraryRecord r;
    r.id = std::move(id);
    r.account_id = std::move(account);
    r.name = "Library " + r.id;
    r.origin = "server";
    r.sync_status = "synced";
    r.local_version = 1;
    return r;
}

inline records::LocalItemRecord make_item(std::string id, std::string account = "u1",
                                          std::string library = "lib") {
    records::LocalItemRecord r;
    r.id = std::move(id);
    r.account_id = std::move(account);
    r.library_id = std::move(library);
    r.origin = "server";
    r.sync_status = "synced";
    r.local_version = 1;
    return r;
}

// Inserts one item_files row; `extra` sets further columns ("col = value, ...") afterwards.
inline void insert_file(sqlite::Connection& conn, const std::string& id, const std::string& item,
                        const std::string& role, const std::string& updated_at_sql,
                        const std::string& account = "u1") {
    exec(
        conn,
        "INSERT INTO item_files (id, account_id, item_id, file_role, storage_type, managed_rel_path, sha256, "
        "availability_status, copy_status, updated_at) VALUES ('" +
            id + "', '" + account + "', '" + item + "', '" + role + "', 'managed_local', '" + id +
            ".pdf', 'h', 'available', 'copied', " + updated_at_sql + ")");
}

}  // namespace tessarka::testing
