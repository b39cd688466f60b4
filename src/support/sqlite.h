// A thin RAII layer over the SQLite C API.
//
// Every failure is answered as the display text the pages receive: SQLite's own message for a failed
// statement, that message with " in <sql> at offset <n>" when a statement fails to prepare at a known
// byte offset, and the fixed texts of the strict column reads below. Nothing here converts a value
// from one storage class to another.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "support/result.h"

struct sqlite3;
struct sqlite3_stmt;

namespace tessarka::sqlite {

// How a connection opens its file: the account database read-write (only initialisation may create
// a missing file); a foreign database (Zotero's) read-only, with no other open flag.
enum class OpenMode { ReadWrite, ReadWriteCreate, ReadOnly };

class Statement;

class Connection {
  public:
    // Opens `path`. A file that cannot be opened answers SQLite's message followed by ": " and the path.
    static Result<Connection> open(const std::string& path, OpenMode mode);

    Connection(Connection&& other) noexcept;
    Connection& operator=(Connection&& other) noexcept;
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;
    ~Connection();

    sqlite3* handle() const noexcept { return db_; }

    // Runs a text of one or more statements one after another: each is prepared and stepped once,
    // rows it returns are discarded, and the first failing statement ends the batch with its error.
    Status execute_batch(std::string_view sql);

    // Prepares one statement (the first of `sql`) for one use; finalised when the Statement dies.
    Result<Statement> prepare(std::string_view sql);

    Status set_busy_timeout(int milliseconds);
    // Sets a run-time limit (sqlite3_limit); answers the previous value.
    int set_limit(int limit_id, int value);
    // True when no transaction is open on the connection.
    bool is_autocommit() const;
    // SQLite's message for the connection's most recent failure.
    std::string last_error() const;

  private:
    explicit Connection(sqlite3* db) noexcept : db_(db) {}
    sqlite3* db_ = nullptr;
};

// The storage class of a column value, named as in the error texts.
enum class ValueClass { Null, Integer, Real, Text, Blob };
std::string_view value_class_name(ValueClass c);

class Statement {
  public:
    Statement(Statement&& other) noexcept;
    Statement& operator=(Statement&& other) noexcept;
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    ~Statement();

    sqlite3_stmt* handle() const noexcept { return stmt_; }

    // Numbered parameters, counted from 1 (?1, ?2, ...).
    Status bind_text(int index, std::string_view text);
    Status bind_optional_text(int index, const std::optional<std::string>& text);
    Status bind_int64(int index, std::int64_t value);
    Status bind_optional_int64(int index, const std::optional<std::int64_t>& value);
    Status bind_null(int index);
    // Bind without copying: the text must stay alive and unchanged until the statement is reset,
    // rebound or finalised. For records that outlive the statement's run.
    Status bind_borrowed_text(int index, std::string_view text);
    Status bind_borrowed_optional_text(int index, const std::optional<std::string>& text);

    // Advances by one row: true when a row is current, false when the statement has finished.
    Result<bool> step();
    // Steps to completion, discarding rows.
    Status run();
    // Returns the statement to its start (bindings kept); failures are ignored.
    void reset() noexcept;
    Status clear_bindings();

    int column_count() const;
    std::string column_name(int index) const;
    ValueClass column_class(int index) const;

  private:
    friend class Connection;
    Statement(sqlite3_stmt* stmt, sqlite3* db) noexcept : stmt_(stmt), db_(db) {}
    sqlite3_stmt* stmt_ = nullptr;
    sqlite3* db_ = nullptr;
};

// Strict column reads: each accepts only its own storage class. TEXT must be valid UTF-8.
Result<std::string> read_text_column(const Statement& stmt, int index);
Result<std::optional<std::string>> read_optional_text_column(const Statement& stmt, int index);
Result<std::int64_t> read_integer_column(const Statement& stmt, int index);
Result<std::optional<std::int64_t>> read_optional_integer_column(const Statement& stmt, int index);
// An INTEGER that must fit in 32 signed bits ("Integer v out of range at index i" otherwise).
Result<std::int32_t> read_int32_column(const Statement& stmt, int index);

// Steps once and reads column 0 of the first row as a 64-bit integer; no row is
// "Query returned no rows".
Result<std::int64_t> query_single_integer(Statement& stmt);

inline constexpr std::string_view kNoRowsText = "Query returned no rows";

// The fault of a byte string that is not valid UTF-8, in the words of the conversion error
// ("invalid utf-8 sequence of n bytes from index i" / "incomplete utf-8 byte sequence from index i");
// nothing when the bytes are valid.
std::optional<std::string> utf8_fault(std::string_view bytes);

// A deferred transaction ("BEGIN DEFERRED"). Unless committed, it rolls back when destroyed if the
// connection is still inside a transaction; a failing rollback is ignored.
class Transaction {
  public:
    static Result<Transaction> begin(Connection& conn);

    Transaction(Transaction&& other) noexcept;
    Transaction& operator=(Transaction&&) = delete;
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    ~Transaction();

    // "COMMIT"; when it fails, rolls back and answers the COMMIT's error.
    Status commit();
    // "ROLLBACK" when still inside a transaction; failures are ignored.
    void rollback() noexcept;

  private:
    explicit Transaction(Connection& conn) noexcept : conn_(&conn) {}
    Connection* conn_ = nullptr;
};

}  // namespace tessarka::sqlite
