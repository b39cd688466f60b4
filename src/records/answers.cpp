#include "records/answers.h"

namespace tessarka::records {

void write_json(JsonWriter& w, const AccountDbStatus& a) {
    w.begin_object();
    w.key("accountId").string(a.account_id);
    w.key("dbPath").string(a.db_path);
    w.key("filesDir").string(a.files_dir);
    w.key("initialized").boolean(a.initialized);
    w.key("schemaVersion").integer(a.schema_version);
    w.end_object();
}

void write_json(JsonWriter& w, const LocalBootstrapStatus& a) {
    w.begin_object();
    w.key("accountId").string(a.account_id);
    w.key("initialSyncCompleted").boolean(a.initial_sync_completed);
    w.key("libraryCount").integer(a.library_count);
    w.key("itemCount").integer(a.item_count);
    w.key("lastSyncAt").optional_string(a.last_sync_at);
    w.end_object();
}

void write_json(JsonWriter& w, const LocalItemsPage& a) {
    w.begin_object();
    w.key("items");
    write_json(w, a.items);
    w.key("files");
    write_json(w, a.files);
    w.key("total").integer(a.total);
    w.end_object();
}

void write_json(JsonWriter& w, const LocalItemDetail& a) {
    w.begin_object();
    w.key("item");
    write_json(w, a.item);
    w.key("primaryFile");
    if (a.primary_file) {
        write_json(w, *a.primary_file);
    } else {
        w.null();
    }
    w.key("primaryFileAbsolutePath").optional_string(a.primary_file_absolute_path);
    w.end_object();
}

void write_json(JsonWriter& w, const ManagedFileCopyResult& a) {
    w.begin_object();
    w.key("managedRelPath").string(a.managed_rel_path);
    w.key("absolutePath").string(a.absolute_path);
    w.key("sha256").string(a.sha256);
    w.key("fileSize").integer(a.file_size);
    w.key("mimeType").string(a.mime_type);
    w.key("alreadyExists").boolean(a.already_exists);
    w.end_object();
}

void write_json(JsonWriter& w, const ManagedPdfLocation& a) {
    w.begin_object();
    w.key("itemId").string(a.item_id);
    w.key("absolutePath").string(a.absolute_path);
    w.key("managedRelPath").string(a.managed_rel_path);
    w.end_object();
}

void write_json(JsonWriter& w, const ZoteroImportResult& a) {
    w.begin_object();
    w.key("jobId").string(a.job_id);
    w.key("accountId").string(a.account_id);
    w.key("targetLibraryId").string(a.target_library_id);
    w.key("resolvedDbPath").string(a.resolved_db_path);
    w.key("importedCount").integer(a.imported_count);
    w.key("skippedCount").integer(a.skipped_count);
    w.key("failedCount").integer(a.failed_count);
    w.end_object();
}

void write_json(JsonWriter& w, const ZoteroAvailability& a) {
    w.begin_object();
    w.key("isRunning").boolean(a.is_running);
    w.key("hasDatabase").boolean(a.has_database);
    w.key("isAvailable").boolean(a.is_available);
    w.key("resolvedDbPath").optional_string(a.resolved_db_path);
    w.key("lastCheckedAt").string(a.last_checked_at);
    w.end_object();
}

namespace {
template <typename T>
std::string encode(const T& answer) {
    JsonWriter w;
    write_json(w, answer);
    return std::move(w).text();
}
}  // namespace

std::string to_json(const AccountDbStatus& a) {
    return encode(a);
}
std::string to_json(const LocalBootstrapStatus& a) {
    return encode(a);
}
std::string to_json(const LocalItemsPage& a) {
    return encode(a);
}
std::string to_json(const LocalItemDetail& a) {
    return encode(a);
}
std::string to_json(const ManagedFileCopyResult& a) {
    return encode(a);
}
std::string to_json(const ManagedPdfLocation& a) {
    return encode(a);
}
std::string to_json(const ZoteroImportResult& a) {
    return encode(a);
}
std::string to_json(const ZoteroAvailability& a) {
    return encode(a);
}

}  // namespace tessarka::records
