/*
 * Pins the exact JSON text the encoders produce, so a renamed, moved or dropped key, or a stray
 * space, fails a test. Records and answers are filled in memory, passed to to_json and compared as
 * whole strings, with no database involved. The escaping routine that appends to a caller's string
 * is checked by itself on the characters most likely to go wrong.
 */
#include <gtest/gtest.h>

#include <string>

#include "records/answers.h"
#include "records/library_record.h"

using namespace tessarka::records;
using tessarka::append_json_string;

// Only the required fields are set here. The optional ones still appear, as null, so a reader
// finds the same keys in every record whatever is known about it.
TEST(RecordEncoding, RequiredOnlyRecordsWriteEveryKeyInOrder) {
    LocalLibraryRecord library;
    library.id = "a";
    library.account_id = "u";
    library.name = "n";
    library.origin = "server";
    library.sync_status = "synced";
    library.local_version = 1;
    EXPECT_EQ(
        to_json(library),
        R"({"id":"a","accountId":"u","serverId":null,"name":"n","description":null,"origin":"server","syncStatus":"synced","localVersion":1,"createdAt":null,"updatedAt":null,"serverUpdatedAt":null,"rawServerJson":null})");
    // An empty list is a bare pair of brackets, not null.
    EXPECT_EQ(to_json(std::vector<LocalLibraryRecord>{}), "[]");

    LocalItemRecord item;
    item.id = "a";
    item.account_id = "u";
    item.library_id = "__root__";
    item.origin = "server";
    item.sync_status = "synced";
    item.local_version = 1;
    EXPECT_EQ(
        to_json(item),
        R"({"id":"a","accountId":"u","libraryId":"__root__","serverId":null,"zoteroLibraryKey":null,"zoteroItemKey":null,"title":null,"authorsJson":null,"year":null,"doi":null,"abstractText":null,"itemType":null,"origin":"server","syncStatus":"synced","localVersion":1,"isDeleted":false,"createdAt":null,"updatedAt":null,"serverUpdatedAt":null,"rawZoteroJson":null,"rawServerJson":null})");
}

TEST(RecordEncoding, StringEscapes) {
    // The control-character case passes the length 3 explicitly, because a string built from that
    // literal alone would stop at its leading NUL and be empty. Quotes, backslashes and control
    // characters below 0x20 are escaped, with short forms where JSON has them. The slash, 0x7f and
    // multi-byte UTF-8 pass through unchanged.
    struct Case {
        std::string text;
        std::string json;
    } cases[] = {
        {"", R"("")"},
        {"a\"b\\c", R"("a\"b\\c")"},
        {"\b\t\n\f\r", R"("\b\t\n\f\r")"},
        {std::string("\x00\x01\x1f", 3), R"("\u0000\u0001\u001f")"},
        {"/ \x7f é 中 😀", "\"/ \x7f é 中 😀\""},
        {"C:\\Users\\x", R"("C:\\Users\\x")"},
    };
    for (const auto& c : cases) {
        // The encoder appends, so each case needs its own empty string; a shared one would still
        // hold the earlier results.
        std::string out;
        append_json_string(out, c.text);
        EXPECT_EQ(out, c.json);
    }
}

TEST(AnswerEncoding, KeysInOrderAndNullForNoValue) {
    LocalFileRecord file;
    file.id = "f";
    file.account_id = "u";
    file.item_id = "i";
    file.file_role = "primary_pdf";
    file.storage_type = "managed_local";
    file.managed_rel_path = "ab.pdf";
    file.file_size = 1048576;
    file.sha256 = "ab";
    file.availability_status = "available";
    file.copy_status = "copied";
    const std::string file_json =
        R"({"id":"f","accountId":"u","itemId":"i","fileRole":"primary_pdf","storageType":"managed_local","managedRelPath":"ab.pdf","originalSourcePath":null,"originalFileName":null,"mimeType":null,"fileSize":1048576,"sha256":"ab","md5":null,"availabilityStatus":"available","copyStatus":"copied","remoteUrl":null,"ossKey":null,"createdAt":null,"updatedAt":null})";
    // With only the id and the deleted flag set, the expected text also fixes the defaults:
    // required strings are empty, the version is 0 and optional fields are null.
    LocalItemRecord item;
    item.id = "a";
    item.is_deleted = true;
    const std::string item_json =
        R"({"id":"a","accountId":"","libraryId":"","serverId":null,"zoteroLibraryKey":null,"zoteroItemKey":null,"title":null,"authorsJson":null,"year":null,"doi":null,"abstractText":null,"itemType":null,"origin":"","syncStatus":"","localVersion":0,"isDeleted":true,"createdAt":null,"updatedAt":null,"serverUpdatedAt":null,"rawZoteroJson":null,"rawServerJson":null})";

    // The answers below are initialized by position, so reordering the fields of such a struct
    // changes what these checks put under each key.
    EXPECT_EQ(
        to_json(AccountDbStatus{"u1", "/d/tessarka.db", "/d/files", true, 1}),
        R"({"accountId":"u1","dbPath":"/d/tessarka.db","filesDir":"/d/files","initialized":true,"schemaVersion":1})");
    EXPECT_EQ(
        to_json(LocalBootstrapStatus{"u1", false, 2, 3, std::nullopt}),
        R"({"accountId":"u1","initialSyncCompleted":false,"libraryCount":2,"itemCount":3,"lastSyncAt":null})");
    EXPECT_EQ(to_json(LocalItemsPage{}), R"({"items":[],"files":[],"total":0})");
    // The total of 7 differs on purpose from the two items and one file: it is written as stored,
    // not counted from the arrays, as suits a page cut from a longer list.
    EXPECT_EQ(to_json(LocalItemsPage{{item, item}, {file}, 7}),
              R"({"items":[)" + item_json + "," + item_json + "],\"files\":[" + file_json + "],\"total\":7}");
    // An absent nested record becomes null, not an empty object.
    EXPECT_EQ(to_json(LocalItemDetail{item, std::nullopt, std::nullopt}),
              R"({"item":)" + item_json + R"(,"primaryFile":null,"primaryFileAbsolutePath":null})");
    EXPECT_EQ(to_json(LocalItemDetail{item, file, "/f/ab.pdf"}),
              R"({"item":)" + item_json + R"(,"primaryFile":)" + file_json +
                  R"(,"primaryFileAbsolutePath":"/f/ab.pdf"})");
    EXPECT_EQ(
        to_json(ManagedFileCopyResult{"ab.pdf", "/f/ab.pdf", "ab", 12, "application/pdf", false}),
        R"({"managedRelPath":"ab.pdf","absolutePath":"/f/ab.pdf","sha256":"ab","fileSize":12,"mimeType":"application/pdf","alreadyExists":false})");
    EXPECT_EQ(to_json(ManagedPdfLocation{"i", "/f/ab.pdf", "ab.pdf"}),
              R"({"itemId":"i","absolutePath":"/f/ab.pdf","managedRelPath":"ab.pdf"})");
    // The negative count shows that the sign survives; the encoder does not clamp it to zero.
    EXPECT_EQ(
        to_json(ZoteroImportResult{"j", "u1", "lib", "/z/zotero.sqlite", 3, 1, -2}),
        R"({"jobId":"j","accountId":"u1","targetLibraryId":"lib","resolvedDbPath":"/z/zotero.sqlite","importedCount":3,"skippedCount":1,"failedCount":-2})");
    EXPECT_EQ(
        to_json(ZoteroAvailability{true, false, true, std::nullopt, "2025-03-14T09:26:53+00:00"}),
        R"({"isRunning":true,"hasDatabase":false,"isAvailable":true,"resolvedDbPath":null,"lastCheckedAt":"2025-03-14T09:26:53+00:00"})");
}
