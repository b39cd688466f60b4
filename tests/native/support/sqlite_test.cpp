/*
 * Runs the SQLite wrapper against in-memory databases, and against a temporary directory for
 * opening failures. The column tests pass a SELECT, a reader choice and a column index to one
 * helper, which turns the outcome into a string, so that one table of cases can hold values and
 * error texts alike. The other tests drive connections, statements, batches and transactions
 * directly and check both the stored rows and the exact messages.
 */
#include "support/sqlite.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <string>

#include "tests/native/temp_dir.h"

namespace sq = tessarka::sqlite;

namespace {

// SQLite gives each ":memory:" connection a database of its own, so each caller starts with an
// empty one and sees no tables made by another.
sq::Connection memory_db() {
    auto conn = sq::Connection::open(":memory:", sq::OpenMode::ReadWriteCreate);
    EXPECT_TRUE(conn.ok());
    return std::move(conn).value();
}

enum class Read { Text, OptionalText, Integer, OptionalInteger, Int32 };

// Runs one read of column `index` of the first row of `select` and renders the outcome.
std::string read_outcome(const std::string& select, Read read, int index = 0) {
    // Declared before the statement so that it is destroyed after it: the statement must not
    // outlive its connection.
    auto conn = memory_db();
    auto stmt = conn.prepare(select);
    if (!stmt.ok()) return "prepare: " + stmt.error();
    auto row = stmt->step();
    // A failed step and a finished query give the same text, which no expected string in the
    // tables contains, so either one shows up as a mismatch.
    if (!row.ok() || !*row) return "no row";
    auto render = [](auto r) -> std::string {
        if (!r.ok()) return "error: " + r.error();
        using V = std::decay_t<decltype(*r)>;
        // The branch is chosen at compile time by the reader's value type. It has to be:
        // std::to_string takes no string or optional, so the last branch would not compile for
        // those readers.
        if constexpr (std::is_same_v<V, std::string>) {
            return "text: " + *r;
        } else if constexpr (std::is_same_v<V, std::optional<std::string>>) {
            // The first dereference opens the Result, the second the optional inside it. SQL NULL
            // arrives as an empty optional and becomes "absent", which differs from the "text: "
            // of an empty string.
            return r->has_value() ? "text: " + **r : "absent";
        } else if constexpr (std::is_same_v<V, std::optional<std::int64_t>>) {
            return r->has_value() ? "int: " + std::to_string(**r) : "absent";
        } else {
            return "int: " + std::to_string(*r);
        }
    };
    switch (read) {
        case Read::Text:
            return render(sq::read_text_column(*stmt, index));
        case Read::OptionalText:
            return render(sq::read_optional_text_column(*stmt, index));
        case Read::Integer:
            return render(sq::read_integer_column(*stmt, index));
        case Read::OptionalInteger:
            return render(sq::read_optional_integer_column(*stmt, index));
        case Read::Int32:
            return render(sq::read_int32_column(*stmt, index));
    }
    return "";
}

}  // namespace

// No reader converts: '1' is refused as an integer, 1.0 is refused although it is whole, and the
// blob x'6162' is refused as text although its bytes spell "ab". NULL passes only through the
// optional readers. The 32-bit reader accepts 2147483647 and refuses 2147483648, one above the
// largest value, instead of letting it wrap around.
TEST(SqliteColumnReads, AcceptOnlyTheirOwnStorageClass) {
    struct Case {
        const char* select;
        Read read;
        int index;
        std::string expected;
    } cases[] = {
        {"SELECT 'abc' AS c", Read::Text, 0, "text: abc"},
        {"SELECT '' AS c", Read::Text, 0, "text: "},
        {"SELECT NULL AS c", Read::Text, 0, "error: Invalid column type Null at index: 0, name: c"},
        {"SELECT 7 AS c", Read::Text, 0, "error: Invalid column type Integer at index: 0, name: c"},
        {"SELECT 1.5 AS c", Read::Text, 0, "error: Invalid column type Real at index: 0, name: c"},
        {"SELECT x'6162' AS c", Read::Text, 0, "error: Invalid column type Blob at index: 0, name: c"},
        {"SELECT 1 AS a, NULL AS second", Read::Text, 1,
         "error: Invalid column type Null at index: 1, name: second"},
        {"SELECT NULL AS c", Read::OptionalText, 0, "absent"},
        {"SELECT 'x' AS c", Read::OptionalText, 0, "text: x"},
        {"SELECT 2 AS c", Read::OptionalText, 0, "error: Invalid column type Integer at index: 0, name: c"},
        {"SELECT x'00' AS c", Read::OptionalText, 0, "error: Invalid column type Blob at index: 0, name: c"},
        {"SELECT -9223372036854775808 AS c", Read::Integer, 0, "int: -9223372036854775808"},
        {"SELECT '1' AS c", Read::Integer, 0, "error: Invalid column type Text at index: 0, name: c"},
        {"SELECT 1.0 AS c", Read::Integer, 0, "error: Invalid column type Real at index: 0, name: c"},
        {"SELECT NULL AS c", Read::Integer, 0, "error: Invalid column type Null at index: 0, name: c"},
        {"SELECT NULL AS c", Read::OptionalInteger, 0, "absent"},
        {"SELECT 42 AS c", Read::OptionalInteger, 0, "int: 42"},
        {"SELECT 'abc' AS c", Read::OptionalInteger, 0,
         "error: Invalid column type Text at index: 0, name: c"},
        {"SELECT 2147483647 AS c", Read::Int32, 0, "int: 2147483647"},
        {"SELECT -2147483648 AS c", Read::Int32, 0, "int: -2147483648"},
        {"SELECT 2147483648 AS c", Read::Int32, 0, "error: Integer 2147483648 out of range at index 0"},
        {"SELECT 0, -2147483649 AS c", Read::Int32, 1, "error: Integer -2147483649 out of range at index 1"},
    };
    for (const auto& c : cases) EXPECT_EQ(read_outcome(c.select, c.read, c.index), c.expected) << c.select;
}

// The index counts the bytes before the fault, the length those of the bad sequence. In 6162e28241
// two letters come first, e2 82 could begin a three-byte character and 41 cannot continue it: 2
// bytes from index 2. In e080af the second byte is already impossible after e0, so 1 byte is
// reported. Input that ends in the middle of a character is called incomplete instead.
TEST(SqliteColumnReads, TextMustBeValidUtf8) {
    struct Case {
        const char* hex;
        std::string fault;  // empty: valid
    } cases[] = {
        {"61c3a9e282ac", ""},
        {"f09f9880", ""},
        {"61ff", "invalid utf-8 sequence of 1 bytes from index 1"},
        {"80", "invalid utf-8 sequence of 1 bytes from index 0"},
        {"c0af", "invalid utf-8 sequence of 1 bytes from index 0"},
        {"e080af", "invalid utf-8 sequence of 1 bytes from index 0"},
        {"eda080", "invalid utf-8 sequence of 1 bytes from index 0"},
        {"e282", "incomplete utf-8 byte sequence from index 0"},
        {"6162e28241", "invalid utf-8 sequence of 2 bytes from index 2"},
        {"f09f9841", "invalid utf-8 sequence of 3 bytes from index 0"},
        {"f09f98", "incomplete utf-8 byte sequence from index 0"},
        {"f4908080", "invalid utf-8 sequence of 1 bytes from index 0"},
        {"61c3", "incomplete utf-8 byte sequence from index 1"},
    };
    for (const auto& c : cases) {
        // Casting a blob to TEXT changes the storage class and leaves the bytes unchecked, so
        // malformed UTF-8 reaches the readers as Text.
        const std::string select = std::string("SELECT CAST(x'") + c.hex + "' AS TEXT) AS t";
        for (Read read : {Read::Text, Read::OptionalText}) {
            const std::string outcome = read_outcome(select, read);
            if (c.fault.empty()) {
                EXPECT_EQ(outcome.rfind("text: ", 0), 0u) << c.hex << ": " << outcome;
            } else {
                EXPECT_EQ(outcome, "error: Conversion error from type Text at index: 0, " + c.fault) << c.hex;
            }
        }
    }
}

TEST(SqliteStatements, PrepareErrorsNameTheStatementAndOffset) {
    auto conn = memory_db();
    auto bad = conn.prepare("SELECT * FROM nowhere");
    ASSERT_FALSE(bad.ok());
    // SQLite knows no offset for a missing table: its message stands alone.
    EXPECT_EQ(bad.error(), "no such table: nowhere");
    // The table must exist first, or the missing table would be reported instead of the missing
    // column. In "SELECT b FROM t" the name b follows seven bytes, hence offset 7.
    ASSERT_TRUE(conn.execute_batch("CREATE TABLE t (a)").ok());
    auto column = conn.prepare("SELECT b FROM t");
    ASSERT_FALSE(column.ok());
    EXPECT_EQ(column.error(), "no such column: b in SELECT b FROM t at offset 7");
    auto syntax = conn.prepare("SELEC 1");
    ASSERT_FALSE(syntax.ok());
    EXPECT_EQ(syntax.error(), "near \"SELEC\": syntax error in SELEC 1 at offset 0");
    // The connection serves the next statement normally.
    auto good = conn.prepare("SELECT 1");
    ASSERT_TRUE(good.ok());
    EXPECT_EQ(*sq::query_single_integer(*good), 1);
}

TEST(SqliteStatements, NumberedParametersAndNoRows) {
    auto conn = memory_db();
    ASSERT_TRUE(conn.execute_batch("CREATE TABLE t (a, b, c)").ok());
    auto insert = conn.prepare("INSERT INTO t (a, b, c) VALUES (?1, ?2, ?3)");
    ASSERT_TRUE(insert.ok());
    ASSERT_TRUE(insert->bind_text(1, "").ok());
    ASSERT_TRUE(insert->bind_optional_text(2, std::nullopt).ok());
    ASSERT_TRUE(insert->bind_int64(3, -5).ok());
    ASSERT_TRUE(insert->run().ok());
    // One matching row proves that the empty string and NULL were stored as different things: a =
    // '' does not match NULL, and b IS NULL does not match ''.
    auto check = conn.prepare("SELECT count(*) FROM t WHERE a = '' AND b IS NULL AND c = -5");
    ASSERT_TRUE(check.ok());
    EXPECT_EQ(*sq::query_single_integer(*check), 1);
    // The condition is false for each row and there is no aggregate, so the query gives no row at
    // all; count(*) would still give one holding 0.
    auto none = conn.prepare("SELECT a FROM t WHERE 0");
    ASSERT_TRUE(none.ok());
    auto r = sq::query_single_integer(*none);
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error(), "Query returned no rows");
}

TEST(SqliteBatches, RunEveryStatementAndStopAtTheFirstFailure) {
    auto conn = memory_db();
    EXPECT_TRUE(conn.execute_batch("PRAGMA foreign_keys = ON; SELECT 1; CREATE TABLE a (x);").ok());
    auto failed = conn.execute_batch("INSERT INTO a VALUES (1); SELECT y FROM a; INSERT INTO a VALUES (3);");
    // The reported rest begins with the space after the first semicolon, so y sits at offset 8
    // rather than 7.
    ASSERT_FALSE(failed.ok());
    // The statement text is the rest of the batch that SQLite was given to prepare.
    EXPECT_EQ(failed.error(), "no such column: y in  SELECT y FROM a; INSERT INTO a VALUES (3); at offset 8");
    // The first insert stays, as the batch opens no transaction that would undo it, and the third
    // statement never runs: 1 row, not 0 or 2.
    auto count = conn.prepare("SELECT count(*) FROM a");
    EXPECT_EQ(*sq::query_single_integer(*count), 1);
}

TEST(SqliteTransactions, RollBackUnlessCommitted) {
    auto conn = memory_db();
    ASSERT_TRUE(conn.execute_batch("CREATE TABLE t (x)").ok());
    {
        auto tx = sq::Transaction::begin(conn);
        ASSERT_TRUE(tx.ok());
        ASSERT_TRUE(conn.execute_batch("INSERT INTO t VALUES (1)").ok());
        EXPECT_FALSE(conn.is_autocommit());
    }
    EXPECT_TRUE(conn.is_autocommit());
    {
        auto tx = sq::Transaction::begin(conn);
        ASSERT_TRUE(conn.execute_batch("INSERT INTO t VALUES (2)").ok());
        ASSERT_TRUE(tx->commit().ok());
    }
    // Joining the values shows both outcomes at once: the 1 was rolled back and the 2 was kept.
    auto count = conn.prepare("SELECT group_concat(x) FROM t");
    ASSERT_TRUE(count->step().value());
    EXPECT_EQ(*sq::read_text_column(*count, 0), "2");
    // A transaction inside another cannot begin: SQLite's own message.
    auto outer = sq::Transaction::begin(conn);
    auto inner = sq::Transaction::begin(conn);
    ASSERT_FALSE(inner.ok());
    EXPECT_EQ(inner.error(), "cannot start a transaction within a transaction");
}

TEST(SqliteConnections, OpeningFailuresNameThePath) {
    const tessarka::testing::TempDir tmp("tessarka-sqlite");
    const auto& dir = tmp.path();
    const std::string missing = (dir / "missing.db").string();
    auto r = sq::Connection::open(missing, sq::OpenMode::ReadWrite);
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error(), "unable to open database file: " + missing);
    // ReadWrite opens existing files only, so the failed open must not have created one.
    EXPECT_FALSE(std::filesystem::exists(missing));
    auto folder = sq::Connection::open(dir.string(), sq::OpenMode::ReadWriteCreate);
    ASSERT_FALSE(folder.ok());
    EXPECT_EQ(folder.error(), "unable to open database file: " + dir.string());
}
