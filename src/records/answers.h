// The successful answers of the library and Zotero commands, written once as compact JSON objects.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "records/file_record.h"
#include "records/item_record.h"
#include "support/json_writer.h"

namespace tessarka::records {

struct AccountDbStatus {
    std::string account_id;
    std::string db_path;
    std::string files_dir;
    bool initialized = true;
    std::int32_t schema_version = 0;
};

struct LocalBootstrapStatus {
    std::string account_id;
    bool initial_sync_completed = false;
    std::int64_t library_count = 0;
    std::int64_t item_count = 0;
    std::optional<std::string> last_sync_at;
};

struct LocalItemsPage {
    std::vector<LocalItemRecord> items;
    std::vector<LocalFileRecord> files;
    std::int64_t total = 0;
};

struct LocalItemDetail {
    LocalItemRecord item;
    std::optional<LocalFileRecord> primary_file;
    std::optional<std::string> primary_file_absolute_path;
};

struct ManagedFileCopyResult {
    std::string managed_rel_path;
    std::string absolute_path;
    std::string sha256;
    std::int64_t file_size = 0;
    std::string mime_type;
    bool already_exists = false;
};

struct ManagedPdfLocation {
    std::string item_id;
    std::string absolute_path;
    std::string managed_rel_path;
};

struct ZoteroImportResult {
    std::string job_id;
    std::string account_id;
    std::string target_library_id;
    std::string resolved_db_path;
    std::int64_t imported_count = 0;
    std::int64_t skipped_count = 0;
    std::int64_t failed_count = 0;
};

struct ZoteroAvailability {
    bool is_running = false;
    bool has_database = false;
    bool is_available = false;
    std::optional<std::string> resolved_db_path;
    std::string last_checked_at;
};

// Each answer as a compact JSON object: every key, in field order, null for a field without a value.
void write_json(JsonWriter& w, const AccountDbStatus& answer);
void write_json(JsonWriter& w, const LocalBootstrapStatus& answer);
void write_json(JsonWriter& w, const LocalItemsPage& answer);
void write_json(JsonWriter& w, const LocalItemDetail& answer);
void write_json(JsonWriter& w, const ManagedFileCopyResult& answer);
void write_json(JsonWriter& w, const ManagedPdfLocation& answer);
void write_json(JsonWriter& w, const ZoteroImportResult& answer);
void write_json(JsonWriter& w, const ZoteroAvailability& answer);

std::string to_json(const AccountDbStatus& answer);
std::string to_json(const LocalBootstrapStatus& answer);
std::string to_json(const LocalItemsPage& answer);
std::string to_json(const LocalItemDetail& answer);
std::string to_json(const ManagedFileCopyResult& answer);
std::string to_json(const ManagedPdfLocation& answer);
std::string to_json(const ZoteroImportResult& answer);
std::string to_json(const ZoteroAvailability& answer);

}  // namespace tessarka::records
