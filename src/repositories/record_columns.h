// The statements' side of a record's field table (records/record_fields.h): the column list, the
// upsert, binding a record to the numbered parameters ?1..?N in table order, and mapping a row
// whose columns 0..N-1 are the table's columns in that order.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

#include "records/record_fields.h"
#include "support/result.h"
#include "support/sqlite.h"

namespace tessarka::repositories {

// "c1, c2, ..., cN".
template <typename Fields>
std::string column_list(const Fields& fields) {
    std::string out;
    records::for_each_field(fields, [&](const auto& f, std::size_t i) {
        if (i != 0) out += ", ";
        out += f.column;
    });
    return out;
}

// "INSERT INTO <table> (<columns>) VALUES (?1, ..., ?N)": a new row only.
template <typename Fields>
std::string insert_sql(std::string_view table, const Fields& fields) {
    std::string sql = "INSERT INTO ";
    sql += table;
    sql += " (" + column_list(fields) + ") VALUES (";
    for (std::size_t i = 1; i <= records::field_count<Fields>; ++i) {
        if (i != 1) sql += ", ";
        sql += "?" + std::to_string(i);
    }
    sql += ")";
    return sql;
}

// insert_sql followed by "ON CONFLICT(<first column>) DO UPDATE SET" every other column from the
// new values: the row is written whole whether its key is new or taken.
template <typename Fields>
std::string upsert_sql(std::string_view table, const Fields& fields) {
    std::string sql = insert_sql(table, fields);
    records::for_each_field(fields, [&](const auto& f, std::size_t i) {
        if (i == 0) {
            sql += "\nON CONFLICT(";
            sql += f.column;
            sql += ") DO UPDATE SET";
            return;
        }
        sql += i == 1 ? "\n    " : ",\n    ";
        sql += f.column;
        sql += " = excluded.";
        sql += f.column;
    });
    return sql;
}

namespace detail {
// The record's values are borrowed: the statement runs before the record goes.
inline Status bind_value(sqlite::Statement& s, int i, const std::string& v) {
    return s.bind_borrowed_text(i, v);
}
inline Status bind_value(sqlite::Statement& s, int i, const std::optional<std::string>& v) {
    return s.bind_borrowed_optional_text(i, v);
}
inline Status bind_value(sqlite::Statement& s, int i, std::int64_t v) {
    return s.bind_int64(i, v);
}
inline Status bind_value(sqlite::Statement& s, int i, const std::optional<std::int64_t>& v) {
    return s.bind_optional_int64(i, v);
}
inline Status bind_value(sqlite::Statement& s, int i, bool v) {
    return s.bind_int64(i, v ? 1 : 0);
}

// Strict reads: each type accepts only its own storage class (a bool is an INTEGER, non-zero true).
inline Status read_value(const sqlite::Statement& s, int i, std::string& out) {
    auto v = sqlite::read_text_column(s, i);
    TSR_TRY(v);
    out = std::move(v).value();
    return Ok();
}
inline Status read_value(const sqlite::Statement& s, int i, std::optional<std::string>& out) {
    auto v = sqlite::read_optional_text_column(s, i);
    TSR_TRY(v);
    out = std::move(v).value();
    return Ok();
}
inline Status read_value(const sqlite::Statement& s, int i, std::int64_t& out) {
    auto v = sqlite::read_integer_column(s, i);
    TSR_TRY(v);
    out = *v;
    return Ok();
}
inline Status read_value(const sqlite::Statement& s, int i, std::optional<std::int64_t>& out) {
    auto v = sqlite::read_optional_integer_column(s, i);
    TSR_TRY(v);
    out = *v;
    return Ok();
}
inline Status read_value(const sqlite::Statement& s, int i, bool& out) {
    auto v = sqlite::read_integer_column(s, i);
    TSR_TRY(v);
    out = *v != 0;
    return Ok();
}
}  // namespace detail

// Binds every field of the record to ?1..?N in table order; the first failing bind's error.
template <typename R, typename Fields>
Status bind_record(sqlite::Statement& stmt, const R& record, const Fields& fields) {
    Status status = Ok();
    records::for_each_field(fields, [&](const auto& f, std::size_t i) {
        if (!status) return;
        status = detail::bind_value(stmt, static_cast<int>(i) + 1,
                                    record.*(std::remove_cvref_t<decltype(f)>::member));
    });
    return status;
}

// The current row as a record, columns 0..N-1 in table order; the first failing column's error.
template <typename R, typename Fields>
Result<R> map_record_row(const sqlite::Statement& stmt, const Fields& fields) {
    R record{};
    Status status = Ok();
    records::for_each_field(fields, [&](const auto& f, std::size_t i) {
        if (!status) return;
        status =
            detail::read_value(stmt, static_cast<int>(i), record.*(std::remove_cvref_t<decltype(f)>::member));
    });
    TSR_TRY(status);
    return record;
}

}  // namespace tessarka::repositories
