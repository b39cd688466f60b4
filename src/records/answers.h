// The successful answers of the library and Zotero commands, written once as compact JSON objects.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "records/file_record.h"
#include "records/item_record.h"
#include "records/library_record.h"
#include "records/record_fields.h"
#include "support/json_writer.h"

namespace tessarka::records {

struct AccountDbStatus {
    std::string account_id;
    std::string db_path;
    std::string files_dir;
    // Starts as true, unlike the other flags of these answers, so a status built without setting
    // it reports an initialized database.
    bool initialized = true;
    std::int32_t schema_version = 0;
};

struct LocalBootstrapStatus {
    std::string account_id;
    bool initial_sync_completed = false;
    std::int64_t library_count = 0;
    std::int64_t item_count = 0;
    // Without a value the key lastSyncAt is still written, as null.
    std::optional<std::string> last_sync_at;
};

struct LocalItemsPage {
    std::vector<LocalItemRecord> items;
    std::vector<LocalFileRecord> files;
    // Nothing here ties total to items.size(): whoever fills the page sets it, and left alone it
    // stays 0 beside a full list.
    std::int64_t total = 0;
};

// One page of a library's listing: its entries, the service copies of the page's shadows (which
// the entries leave out, so that each shadow can be shown with its copy's service data), the file
// rows of the entries, the number of entries over all pages, and whether the library holds an item
// that only this machine knows.
struct LocalListingPage {
    std::vector<LocalItemRecord> items;
    // The same record type as items, so only the list a record is put in, and with it the JSON
    // key, tells a copy from an entry.
    std::vector<LocalItemRecord> server_copies;
    std::vector<LocalFileRecord> files;
    std::int64_t total = 0;
    bool has_local_only = false;
};

// The two optional members are independent: the type allows a primary file without a path, and the
// JSON then has the object for one and null for the other.
struct LocalItemDetail {
    LocalItemRecord item;
    std::optional<LocalFileRecord> primary_file;
    std::optional<std::string> primary_file_absolute_path;
};

struct ManagedFileCopyResult {
    std::string managed_rel_path;
    std::string absolute_path;
    std::string sha256;
    // A plain member, as is mime_type: left unset they go out as 0 and "" and not as null, unlike
    // the optional ones of LocalFileRecord.
    std::int64_t file_size = 0;
    std::string mime_type;
    bool already_exists = false;
};

// Both paths are strings, so swapping them compiles. In positional initialization the absolute
// path comes before the relative one here, the reverse of ManagedFileCopyResult.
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
    // The counts start at 0, so an import can add to them as it goes, and an untouched one is
    // still written as a number.
    std::int64_t imported_count = 0;
    std::int64_t skipped_count = 0;
    std::int64_t failed_count = 0;
};

// The three flags are stored separately, and is_available is not derived from the other two here:
// the code that fills the answer has to keep them consistent.
struct ZoteroAvailability {
    bool is_running = false;
    bool has_database = false;
    bool is_available = false;
    std::optional<std::string> resolved_db_path;
    std::string last_checked_at;
};

// Each answer's fields in the order they are written: JSON key, member.
inline constexpr auto kAccountDbStatusFields = std::tuple{
    field<&AccountDbStatus::account_id>("accountId"),
    field<&AccountDbStatus::db_path>("dbPath"),
    field<&AccountDbStatus::files_dir>("filesDir"),
    field<&AccountDbStatus::initialized>("initialized"),
    field<&AccountDbStatus::schema_version>("schemaVersion"),
};
// A member without an entry in its table still compiles but is missing from the JSON; the position
// here, not in the struct, sets the order of the keys.
inline constexpr auto kLocalBootstrapStatusFields = std::tuple{
    field<&LocalBootstrapStatus::account_id>("accountId"),
    field<&LocalBootstrapStatus::initial_sync_completed>("initialSyncCompleted"),
    field<&LocalBootstrapStatus::library_count>("libraryCount"),
    field<&LocalBootstrapStatus::item_count>("itemCount"),
    field<&LocalBootstrapStatus::last_sync_at>("lastSyncAt"),
};
inline constexpr auto kLocalItemsPageFields = std::tuple{
    field<&LocalItemsPage::items>("items"),
    field<&LocalItemsPage::files>("files"),
    field<&LocalItemsPage::total>("total"),
};
// items and server_copies have the same type, so the compiler does not notice if their keys are
// swapped.
inline constexpr auto kLocalListingPageFields = std::tuple{
    field<&LocalListingPage::items>("items"),
    field<&LocalListingPage::server_copies>("serverCopies"),
    field<&LocalListingPage::files>("files"),
    field<&LocalListingPage::total>("total"),
    field<&LocalListingPage::has_local_only>("hasLocalOnly"),
};
// Each entry is one key of the outer object: the item stays nested under "item" and its fields are
// not merged in.
inline constexpr auto kLocalItemDetailFields = std::tuple{
    field<&LocalItemDetail::item>("item"),
    field<&LocalItemDetail::primary_file>("primaryFile"),
    field<&LocalItemDetail::primary_file_absolute_path>("primaryFileAbsolutePath"),
};
inline constexpr auto kManagedFileCopyResultFields = std::tuple{
    field<&ManagedFileCopyResult::managed_rel_path>("managedRelPath"),
    field<&ManagedFileCopyResult::absolute_path>("absolutePath"),
    field<&ManagedFileCopyResult::sha256>("sha256"),
    field<&ManagedFileCopyResult::file_size>("fileSize"),
    field<&ManagedFileCopyResult::mime_type>("mimeType"),
    field<&ManagedFileCopyResult::already_exists>("alreadyExists"),
};
inline constexpr auto kManagedPdfLocationFields = std::tuple{
    field<&ManagedPdfLocation::item_id>("itemId"),
    field<&ManagedPdfLocation::absolute_path>("absolutePath"),
    field<&ManagedPdfLocation::managed_rel_path>("managedRelPath"),
};
inline constexpr auto kZoteroImportResultFields = std::tuple{
    field<&ZoteroImportResult::job_id>("jobId"),
    field<&ZoteroImportResult::account_id>("accountId"),
    field<&ZoteroImportResult::target_library_id>("targetLibraryId"),
    field<&ZoteroImportResult::resolved_db_path>("resolvedDbPath"),
    field<&ZoteroImportResult::imported_count>("importedCount"),
    field<&ZoteroImportResult::skipped_count>("skippedCount"),
    field<&ZoteroImportResult::failed_count>("failedCount"),
};
inline constexpr auto kZoteroAvailabilityFields = std::tuple{
    field<&ZoteroAvailability::is_running>("isRunning"),
    field<&ZoteroAvailability::has_database>("hasDatabase"),
    field<&ZoteroAvailability::is_available>("isAvailable"),
    field<&ZoteroAvailability::resolved_db_path>("resolvedDbPath"),
    field<&ZoteroAvailability::last_checked_at>("lastCheckedAt"),
};

// Calls `visit(name, fields)` for every record the library and Zotero commands answer or take,
// the nested ones included.
template <typename Visit>
void for_each_record_table(Visit&& visit) {
    // The tables are tuples of different types, so visit has to accept each of them, as a generic
    // lambda does. The stored records take their names from record_name.
    visit(record_name<LocalLibraryRecord>, kLibraryFields);
    visit(record_name<LocalItemRecord>, kItemFields);
    visit(record_name<LocalFileRecord>, kFileFields);
    // From here on the names are literals, which the compiler does not check against the struct
    // names. A new answer is visited only once it has a line here.
    visit("AccountDbStatus", kAccountDbStatusFields);
    visit("LocalBootstrapStatus", kLocalBootstrapStatusFields);
    visit("LocalItemsPage", kLocalItemsPageFields);
    visit("LocalListingPage", kLocalListingPageFields);
    visit("LocalItemDetail", kLocalItemDetailFields);
    visit("ManagedFileCopyResult", kManagedFileCopyResultFields);
    visit("ManagedPdfLocation", kManagedPdfLocationFields);
    visit("ZoteroImportResult", kZoteroImportResultFields);
    visit("ZoteroAvailability", kZoteroAvailabilityFields);
}

// Each answer as a compact JSON object: every key, in field order, null for a field without a value.
void write_json(JsonWriter& w, const AccountDbStatus& answer);
void write_json(JsonWriter& w, const LocalBootstrapStatus& answer);
void write_json(JsonWriter& w, const LocalItemsPage& answer);
void write_json(JsonWriter& w, const LocalListingPage& answer);
void write_json(JsonWriter& w, const LocalItemDetail& answer);
void write_json(JsonWriter& w, const ManagedFileCopyResult& answer);
void write_json(JsonWriter& w, const ManagedPdfLocation& answer);
void write_json(JsonWriter& w, const ZoteroImportResult& answer);
void write_json(JsonWriter& w, const ZoteroAvailability& answer);

// The whole answer as one string, the same text write_json gives on a fresh writer; write_json is
// the one to use for placing an answer inside a larger document.
std::string to_json(const AccountDbStatus& answer);
std::string to_json(const LocalBootstrapStatus& answer);
std::string to_json(const LocalItemsPage& answer);
std::string to_json(const LocalListingPage& answer);
std::string to_json(const LocalItemDetail& answer);
std::string to_json(const ManagedFileCopyResult& answer);
std::string to_json(const ManagedPdfLocation& answer);
std::string to_json(const ZoteroImportResult& answer);
std::string to_json(const ZoteroAvailability& answer);

}  // namespace tessarka::records
