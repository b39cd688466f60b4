#include "repositories/record_columns.h"

#include <gtest/gtest.h>

#include <string>

#include "records/file_record.h"
#include "records/item_record.h"
#include "records/library_record.h"
#include "tests/native/repositories/store_fixture.h"

namespace tessarka {
namespace {

// The columns of a table as the migrated schema declares them, in declaration order.
std::string schema_columns(sqlite::Connection& conn, const std::string& table) {
    auto stmt = conn.prepare("SELECT name FROM pragma_table_info('" + table + "') ORDER BY cid");
    EXPECT_TRUE(stmt.ok());
    std::string out;
    for (;;) {
        auto row = stmt->step();
        EXPECT_TRUE(row.ok());
        if (!row.ok() || !*row) break;
        auto name = sqlite::read_text_column(*stmt, 0);
        EXPECT_TRUE(name.ok());
        if (!out.empty()) out += ", ";
        out += *name;
    }
    return out;
}

// Positional statements (the whole-row SELECTs, the numbered binds) rely on each record's field
// table naming every column of its table in the schema's order.
TEST(RecordColumns, EachFieldTableNamesItsTableColumnsInSchemaOrder) {
    testing::TempDir dir;
    auto conn = testing::open_migrated(dir.path() / "a.sqlite3");
    EXPECT_EQ(repositories::column_list(records::kLibraryFields), schema_columns(conn, "libraries"));
    EXPECT_EQ(repositories::column_list(records::kItemFields), schema_columns(conn, "items"));
    EXPECT_EQ(repositories::column_list(records::kFileFields), schema_columns(conn, "item_files"));
}

TEST(RecordColumns, UpsertReplacesEveryColumnButTheKey) {
    const std::string sql = repositories::upsert_sql("libraries", records::kLibraryFields);
    EXPECT_EQ(sql.rfind("INSERT INTO libraries (id, account_id, server_id, name, ", 0), 0u) << sql;
    EXPECT_NE(
        sql.find("VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12)\nON CONFLICT(id) DO UPDATE SET\n"
                 "    account_id = excluded.account_id,\n"),
        std::string::npos)
        << sql;
    EXPECT_EQ(sql.find("\n    id = "), std::string::npos) << sql;
    const std::string last = ",\n    raw_server_json = excluded.raw_server_json";
    ASSERT_GT(sql.size(), last.size());
    EXPECT_EQ(sql.substr(sql.size() - last.size()), last);
}

}  // namespace
}  // namespace tessarka
