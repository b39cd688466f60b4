/*
 * Drives SQLite through three move-only owners and turns failing result codes into the text
 * carried by a Result. A Connection prepares Statements; a Statement is bound and stepped, its
 * current row is read by the free column functions, and it is reset before being bound again.
 * Statements keep the connection's raw handle to fetch messages, while a Transaction points to the
 * Connection object itself and works by sending it BEGIN, COMMIT and ROLLBACK. A null handle marks
 * an object that was moved from or, for a Statement, SQL text that held no statement.
 */
#include "support/sqlite.h"

#include <fmt/format.h>
#include <sqlite3.h>

#include <limits>
#include <utility>

#include "support/utf8.h"

namespace tessarka::sqlite {
namespace {

// The message is copied into a string at once, because SQLite may overwrite its buffer on the next
// call on the connection. Without a connection, only the general text for `rc` is available.
std::string message_of(sqlite3* db, int rc) {
    if (db != nullptr) {
        const char* msg = sqlite3_errmsg(db);
        if (msg != nullptr) return msg;
    }
    return sqlite3_errstr(rc);
}

// A prepare failure: SQLite's message, with the statement text and the byte offset when SQLite
// knows where in the text the fault lies.
std::string prepare_error(sqlite3* db, int rc, std::string_view sql) {
    std::string text = message_of(db, rc);
    const int offset = sqlite3_error_offset(db);
    if (offset >= 0) {
        text += " in ";
        text += sql;
        text += " at offset ";
        text += std::to_string(offset);
    }
    return text;
}

ValueClass class_of(int type) {
    switch (type) {
        case SQLITE_INTEGER:
            return ValueClass::Integer;
        case SQLITE_FLOAT:
            return ValueClass::Real;
        case SQLITE_TEXT:
            return ValueClass::Text;
        case SQLITE_BLOB:
            return ValueClass::Blob;
        default:
            return ValueClass::Null;
    }
}

// A NULL in column 2 called "title" gives "Invalid column type Null at index: 2, name: title".
Err wrong_type(const Statement& stmt, int index, ValueClass found) {
    std::string text = "Invalid column type ";
    text += value_class_name(found);
    text += " at index: ";
    text += std::to_string(index);
    text += ", name: ";
    text += stmt.column_name(index);
    return Err(std::move(text));
}

// Reads a TEXT value that is known to be current in column `index`.
Result<std::string> text_value(const Statement& stmt, int index) {
    // The text is fetched before its size, so that the byte count belongs to the UTF-8 form just
    // returned. The pointer holds only until the statement is stepped, reset or finalised, which
    // is why the result is a copy.
    const auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(stmt.handle(), index));
    const int size = sqlite3_column_bytes(stmt.handle(), index);
    std::string_view view = bytes == nullptr ? std::string_view() : std::string_view(bytes, size);
    if (auto fault = utf8_fault(view)) {
        return Err(fmt::format("Conversion error from type Text at index: {}, {}", index, *fault));
    }
    return std::string(view);
}

}  // namespace

std::optional<std::string> utf8_fault(std::string_view bytes) {
    const auto fault = utf8::first_fault(bytes);
    if (!fault) return std::nullopt;
    // Length 0 stands for a sequence cut off by the end of the bytes. A fault of length 1 with
    // valid_up_to 2 reads "invalid utf-8 sequence of 1 bytes from index 2".
    if (fault->length == 0) {
        return fmt::format("incomplete utf-8 byte sequence from index {}", fault->valid_up_to);
    }
    return fmt::format("invalid utf-8 sequence of {} bytes from index {}", fault->length, fault->valid_up_to);
}

std::string_view value_class_name(ValueClass c) {
    switch (c) {
        case ValueClass::Null:
            return "Null";
        case ValueClass::Integer:
            return "Integer";
        case ValueClass::Real:
            return "Real";
        case ValueClass::Text:
            return "Text";
        case ValueClass::Blob:
            return "Blob";
    }
    return "Null";
}

// ---------------------------------------------------------------- Connection

Result<Connection> Connection::open(const std::string& path, OpenMode mode) {
    // Without the CREATE flag a missing file is an error. NOMUTEX turns off SQLite's own locking
    // of the connection, so two threads must not use it at the same time.
    int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX;
    if (mode == OpenMode::ReadWriteCreate) flags |= SQLITE_OPEN_CREATE;
    if (mode == OpenMode::ReadOnly) flags = SQLITE_OPEN_READONLY;
    sqlite3* db = nullptr;
    const int rc = sqlite3_open_v2(path.c_str(), &db, flags, nullptr);
    if (rc == SQLITE_OK) return Connection(db);
    std::string text = message_of(db, rc);
    // The low byte is the primary code, so extended variants match too: SQLITE_CANTOPEN_ISDIR is
    // 526, and 526 & 0xFF is 14, SQLITE_CANTOPEN.
    if ((rc & 0xFF) == SQLITE_CANTOPEN) {
        text += ": ";
        text += utf8::lossy(path);
    }
    // SQLite usually hands out a connection even when opening fails, and it must be closed. The
    // message has to be taken first, since it is read from that connection.
    sqlite3_close(db);
    return Err(std::move(text));
}

Connection::Connection(Connection&& other) noexcept : db_(std::exchange(other.db_, nullptr)) {}

Connection& Connection::operator=(Connection&& other) noexcept {
    if (this != &other) {
        if (db_ != nullptr) sqlite3_close_v2(db_);
        db_ = std::exchange(other.db_, nullptr);
    }
    return *this;
}

Connection::~Connection() {
    // close_v2 defers the close until the last statement of the connection is finalised.
    if (db_ != nullptr) sqlite3_close_v2(db_);
}

// Walks the text by the tail pointer that each prepare returns. Statements that ran before a
// failing one are not undone here; a caller that needs all or nothing opens a transaction around
// the batch. An empty text answers Ok.
Status Connection::execute_batch(std::string_view sql) {
    const char* pos = sql.data();
    const char* const end = sql.data() + sql.size();
    while (pos < end) {
        sqlite3_stmt* stmt = nullptr;
        const char* tail = nullptr;
        const int rc = sqlite3_prepare_v2(db_, pos, static_cast<int>(end - pos), &stmt, &tail);
        // The reported text starts at the failing statement and the offset counts from there, not
        // from the start of the batch. For "SELECT 1; SELEC 2" the text is " SELEC 2" and the
        // offset is 1.
        if (rc != SQLITE_OK) return Err(prepare_error(db_, rc, std::string_view(pos, end - pos)));
        // A stretch of only blanks or comments prepares without error but yields no statement, so
        // there is nothing to step.
        if (stmt != nullptr) {
            const int step_rc = sqlite3_step(stmt);
            if (step_rc != SQLITE_ROW && step_rc != SQLITE_DONE) {
                std::string text = message_of(db_, step_rc);
                sqlite3_finalize(stmt);
                return Err(std::move(text));
            }
            sqlite3_finalize(stmt);
        }
        // Ends the loop when the tail has not moved forward, which would otherwise prepare the
        // same text forever.
        if (tail == nullptr || tail <= pos) break;
        pos = tail;
    }
    return Ok();
}

// The length is passed along, so `sql` needs no terminating zero. Text after the first statement
// is ignored, and blank text gives a Statement whose step() answers false at once.
Result<Statement> Connection::prepare(std::string_view sql) {
    sqlite3_stmt* stmt = nullptr;
    const int rc = sqlite3_prepare_v2(db_, sql.data(), static_cast<int>(sql.size()), &stmt, nullptr);
    if (rc != SQLITE_OK) return Err(prepare_error(db_, rc, sql));
    return Statement(stmt, db_);
}

Status Connection::set_busy_timeout(int milliseconds) {
    const int rc = sqlite3_busy_timeout(db_, milliseconds);
    if (rc != SQLITE_OK) return Err(message_of(db_, rc));
    return Ok();
}

// A negative value leaves the limit as it is, which makes this a way to read it.
int Connection::set_limit(int limit_id, int value) {
    return sqlite3_limit(db_, limit_id, value);
}

bool Connection::is_autocommit() const {
    return sqlite3_get_autocommit(db_) != 0;
}

std::string Connection::last_error() const {
    return message_of(db_, sqlite3_errcode(db_));
}

// ---------------------------------------------------------------- Statement

Statement::Statement(Statement&& other) noexcept
    : stmt_(std::exchange(other.stmt_, nullptr)), db_(std::exchange(other.db_, nullptr)) {}

Statement& Statement::operator=(Statement&& other) noexcept {
    if (this != &other) {
        if (stmt_ != nullptr) sqlite3_finalize(stmt_);
        stmt_ = std::exchange(other.stmt_, nullptr);
        db_ = std::exchange(other.db_, nullptr);
    }
    return *this;
}

Statement::~Statement() {
    if (stmt_ != nullptr) {
        sqlite3_reset(stmt_);
        sqlite3_finalize(stmt_);
    }
}

namespace {
// Must run right after the bind call, because the message is that of the connection's latest
// failure.
Status bind_result(sqlite3* db, int rc) {
    if (rc != SQLITE_OK) return Err(message_of(db, rc));
    return Ok();
}
}  // namespace

Status Statement::bind_text(int index, std::string_view text) {
    // An empty text must stay a text, never NULL: give SQLite a non-null pointer.
    const char* data = text.data() != nullptr ? text.data() : "";
    // SQLITE_TRANSIENT makes SQLite copy the text before the call returns, so the caller's buffer
    // may go away at once.
    return bind_result(db_,
                       sqlite3_bind_text64(stmt_, index, data, text.size(), SQLITE_TRANSIENT, SQLITE_UTF8));
}

Status Statement::bind_optional_text(int index, const std::optional<std::string>& text) {
    return text ? bind_text(index, *text) : bind_null(index);
}

// The literal "" used for a null pointer has static storage, so it meets the lifetime rule for
// borrowed texts as well.
Status Statement::bind_borrowed_text(int index, std::string_view text) {
    const char* data = text.data() != nullptr ? text.data() : "";
    return bind_result(db_, sqlite3_bind_text64(stmt_, index, data, text.size(), SQLITE_STATIC, SQLITE_UTF8));
}

// The borrowed bytes belong to the string inside `text`. Moving that string can invalidate them
// just as destroying it does, because short strings keep their characters inside the object.
Status Statement::bind_borrowed_optional_text(int index, const std::optional<std::string>& text) {
    return text ? bind_borrowed_text(index, *text) : bind_null(index);
}

Status Statement::bind_int64(int index, std::int64_t value) {
    return bind_result(db_, sqlite3_bind_int64(stmt_, index, value));
}

Status Statement::bind_optional_int64(int index, const std::optional<std::int64_t>& value) {
    return value ? bind_int64(index, *value) : bind_null(index);
}

Status Statement::bind_null(int index) {
    return bind_result(db_, sqlite3_bind_null(stmt_, index));
}

Result<bool> Statement::step() {
    if (stmt_ == nullptr) return false;
    const int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    return Err(message_of(db_, rc));
}

// Leaves the statement finished but not reset; SQLite refuses new bindings until reset() is
// called.
Status Statement::run() {
    for (;;) {
        auto row = step();
        if (!row.ok()) return Err(std::move(row).error());
        if (!*row) return Ok();
    }
}

// sqlite3_reset repeats the error of the last step, which step() has already answered, so its
// result carries no news.
void Statement::reset() noexcept {
    if (stmt_ != nullptr) sqlite3_reset(stmt_);
}

Status Statement::clear_bindings() {
    if (stmt_ == nullptr) return Ok();
    return bind_result(db_, sqlite3_clear_bindings(stmt_));
}

int Statement::column_count() const {
    return stmt_ == nullptr ? 0 : sqlite3_column_count(stmt_);
}

std::string Statement::column_name(int index) const {
    const char* name = stmt_ == nullptr ? nullptr : sqlite3_column_name(stmt_, index);
    return name == nullptr ? std::string() : std::string(name);
}

// A row must be current. The column readers ask for the class before fetching the value, since a
// fetch may convert the value and make the reported type meaningless.
ValueClass Statement::column_class(int index) const {
    return class_of(sqlite3_column_type(stmt_, index));
}

// ---------------------------------------------------------------- column reads

Result<std::string> read_text_column(const Statement& stmt, int index) {
    const ValueClass c = stmt.column_class(index);
    // Without this check sqlite3_column_text would turn a number into text, so 12 would be read as
    // "12".
    if (c != ValueClass::Text) return wrong_type(stmt, index, c);
    return text_value(stmt, index);
}

Result<std::optional<std::string>> read_optional_text_column(const Statement& stmt, int index) {
    const ValueClass c = stmt.column_class(index);
    if (c == ValueClass::Null) return std::optional<std::string>();
    if (c != ValueClass::Text) return wrong_type(stmt, index, c);
    auto text = text_value(stmt, index);
    if (!text.ok()) return Err(std::move(text).error());
    return std::optional<std::string>(std::move(text).value());
}

Result<std::int64_t> read_integer_column(const Statement& stmt, int index) {
    const ValueClass c = stmt.column_class(index);
    // Without this check sqlite3_column_int64 would convert: the text "12abc" would be read as 12
    // and NULL as 0.
    if (c != ValueClass::Integer) return wrong_type(stmt, index, c);
    return static_cast<std::int64_t>(sqlite3_column_int64(stmt.handle(), index));
}

Result<std::optional<std::int64_t>> read_optional_integer_column(const Statement& stmt, int index) {
    const ValueClass c = stmt.column_class(index);
    if (c == ValueClass::Null) return std::optional<std::int64_t>();
    if (c != ValueClass::Integer) return wrong_type(stmt, index, c);
    return std::optional<std::int64_t>(sqlite3_column_int64(stmt.handle(), index));
}

Result<std::int32_t> read_int32_column(const Statement& stmt, int index) {
    auto value = read_integer_column(stmt, index);
    if (!value.ok()) return Err(std::move(value).error());
    // The range is tested on the 64-bit value, before the cast could change it: 2147483648 in
    // column 0 answers "Integer 2147483648 out of range at index 0".
    if (*value < std::numeric_limits<std::int32_t>::min() ||
        *value > std::numeric_limits<std::int32_t>::max()) {
        return Err(fmt::format("Integer {} out of range at index {}", *value, index));
    }
    return static_cast<std::int32_t>(*value);
}

Result<std::int64_t> query_single_integer(Statement& stmt) {
    auto row = stmt.step();
    if (!row.ok()) return Err(std::move(row).error());
    if (!*row) return Err(std::string(kNoRowsText));
    auto value = read_integer_column(stmt, 0);
    // The value is already copied out, so the reset can drop the row. It also ends the read that
    // an unfinished SELECT would keep open.
    stmt.reset();
    return value;
}

// ---------------------------------------------------------------- Transaction

Result<Transaction> Transaction::begin(Connection& conn) {
    // DEFERRED takes no database lock until the first read or write. The Transaction keeps the
    // address of `conn`, so that object must stay in place and outlive it.
    TSR_TRY(conn.execute_batch("BEGIN DEFERRED"));
    return Transaction(conn);
}

// The source is left without a connection, so its destructor cannot roll back the transaction that
// has moved here.
Transaction::Transaction(Transaction&& other) noexcept : conn_(std::exchange(other.conn_, nullptr)) {}

Transaction::~Transaction() {
    rollback();
}

Status Transaction::commit() {
    // After a commit or rollback there is nothing left to end, so a further call answers Ok.
    if (conn_ == nullptr) return Ok();
    Status result = conn_->execute_batch("COMMIT");
    // A COMMIT that fails, for example because the database is busy, can leave the transaction
    // open. `result` already owns its text, so the rollback cannot replace the error.
    if (!result.ok()) rollback();
    conn_ = nullptr;
    return result;
}

void Transaction::rollback() noexcept {
    if (conn_ == nullptr) return;
    // SQLite ends the transaction by itself on some errors, such as a full disk, and a ROLLBACK
    // would then fail.
    if (!conn_->is_autocommit()) {
        // A failing rollback changes nothing of the answer: the first error stays the result.
        (void)conn_->execute_batch("ROLLBACK");
    }
    conn_ = nullptr;
}

}  // namespace tessarka::sqlite
