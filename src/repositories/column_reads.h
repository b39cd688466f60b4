// Shared by the row mappers and the statements that use them: reading one column into a field,
// the whole-row SELECT of a table, and stepping a statement through mapped rows.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "support/result.h"
#include "support/sqlite.h"

// Reads one column into a field or returns the column's error.
#define TSR_READ_COLUMN(field, read)              \
    do {                                          \
        auto tsr_column_ = (read);                \
        TSR_TRY(tsr_column_);                     \
        (field) = std::move(tsr_column_).value(); \
    } while (0)

namespace tessarka::repositories {

// "SELECT <columns>\n<rest>".
inline std::string select_columns(std::string_view columns, std::string_view rest) {
    std::string sql = "SELECT ";
    sql += columns;
    sql += "\n";
    sql += rest;
    return sql;
}

// What a row mapper makes of a row: `map` answers Result<T> for the current row of a statement.
template <typename Map>
using MappedRow = typename std::invoke_result_t<Map&, const sqlite::Statement&>::value_type;

// Steps once: the current row as `map` reads it, nothing when there is no row, or the error.
template <typename Map>
Result<std::optional<MappedRow<Map>>> next_row(sqlite::Statement& stmt, Map map) {
    using T = MappedRow<Map>;
    auto row = stmt.step();
    TSR_TRY(row);
    if (!*row) return std::optional<T>();
    auto record = map(stmt);
    TSR_TRY(record);
    return std::optional<T>(std::move(record).value());
}

// Prepares `sql`, binds the account id to ?1 and `key` to ?2 and steps once, as next_row does: the
// single-row lookups of an account's record by one key.
template <typename Map>
Result<std::optional<MappedRow<Map>>> account_row(sqlite::Connection& conn, std::string_view sql,
                                                  std::string_view account_id, std::string_view key,
                                                  Map map) {
    auto stmt = conn.prepare(sql);
    TSR_TRY(stmt);
    TSR_TRY(stmt->bind_text(1, account_id));
    TSR_TRY(stmt->bind_text(2, key));
    return next_row(*stmt, map);
}

// Steps through every row: all rows as `map` reads them, in result order, or the first error. The
// statement is reset before returning.
template <typename Map>
Result<std::vector<MappedRow<Map>>> collect_rows(sqlite::Statement& stmt, Map map) {
    std::vector<MappedRow<Map>> out;
    for (;;) {
        auto row = stmt.step();
        if (!row.ok()) {
            stmt.reset();
            return Err(std::move(row).error());
        }
        if (!*row) break;
        auto record = map(stmt);
        if (!record.ok()) {
            stmt.reset();
            return Err(std::move(record).error());
        }
        out.push_back(std::move(record).value());
    }
    stmt.reset();
    return out;
}

}  // namespace tessarka::repositories
