// LocalItemRecord: one row of the table `items` as the pages exchange it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "records/record_fields.h"
#include "support/json_value.h"
#include "support/json_writer.h"
#include "support/result.h"

namespace tessarka::records {

struct LocalItemRecord {
    std::string id;
    std::string account_id;
    // The scope (My Library "__root__" or a collection) that the item was written under: a write
    // makes the item a member of that scope and keeps it in the others, and the row keeps the scope
    // of its latest write. Which scopes list an item are its member rows (repositories/scopes.h).
    std::string library_id;
    std::optional<std::string> server_id;
    std::optional<std::string> zotero_library_key;
    std::optional<std::string> zotero_item_key;
    std::optional<std::string> title;
    std::optional<std::string> authors_json;
    std::optional<std::string> year;
    std::optional<std::string> doi;
    std::optional<std::string> abstract_text;
    std::optional<std::string> item_type;
    std::string origin;
    std::string sync_status;
    std::int64_t local_version = 0;
    bool is_deleted = false;
    std::optional<std::string> created_at;
    std::optional<std::string> updated_at;
    std::optional<std::string> server_updated_at;
    std::optional<std::string> raw_zotero_json;
    std::optional<std::string> raw_server_json;

    bool operator==(const LocalItemRecord&) const = default;
};

template <>
inline constexpr std::string_view record_name<LocalItemRecord> = "LocalItemRecord";

// The record's fields in table order: JSON key, column of `items`, member.
inline constexpr auto kItemFields = std::tuple{
    field<&LocalItemRecord::id>("id", "id"),
    field<&LocalItemRecord::account_id>("accountId", "account_id"),
    field<&LocalItemRecord::library_id>("libraryId", "library_id"),
    field<&LocalItemRecord::server_id>("serverId", "server_id"),
    field<&LocalItemRecord::zotero_library_key>("zoteroLibraryKey", "zotero_library_key"),
    field<&LocalItemRecord::zotero_item_key>("zoteroItemKey", "zotero_item_key"),
    field<&LocalItemRecord::title>("title", "title"),
    field<&LocalItemRecord::authors_json>("authorsJson", "authors_json"),
    field<&LocalItemRecord::year>("year", "year"),
    field<&LocalItemRecord::doi>("doi", "doi"),
    field<&LocalItemRecord::abstract_text>("abstractText", "abstract_text"),
    field<&LocalItemRecord::item_type>("itemType", "item_type"),
    field<&LocalItemRecord::origin>("origin", "origin"),
    field<&LocalItemRecord::sync_status>("syncStatus", "sync_status"),
    field<&LocalItemRecord::local_version>("localVersion", "local_version"),
    field<&LocalItemRecord::is_deleted>("isDeleted", "is_deleted"),
    field<&LocalItemRecord::created_at>("createdAt", "created_at"),
    field<&LocalItemRecord::updated_at>("updatedAt", "updated_at"),
    field<&LocalItemRecord::server_updated_at>("serverUpdatedAt", "server_updated_at"),
    field<&LocalItemRecord::raw_zotero_json>("rawZoteroJson", "raw_zotero_json"),
    field<&LocalItemRecord::raw_server_json>("rawServerJson", "raw_server_json"),
};

// The record as a compact JSON object: every key, in field order, null for a field without a value.
void write_json(JsonWriter& w, const LocalItemRecord& record);
std::string to_json(const LocalItemRecord& record);
// A JSON array of records, in list order ("[]" when empty).
void write_json(JsonWriter& w, const std::vector<LocalItemRecord>& records);
std::string to_json(const std::vector<LocalItemRecord>& records);

// Reading the record from the JSON the pages send. Keys match exactly and are taken in ascending
// byte order (a repeated key keeps its last value); unknown keys are skipped; an optional key may be
// absent or null; a value that does not convert is reported before any missing key, and the
// first missing required key in field order after that ("missing field `k`").
Result<LocalItemRecord> read_item_record_object(const json::JsonValue& object);
// The positional form: exactly 21 values in field order ("invalid length n, expected ...").
Result<LocalItemRecord> read_item_record_array(const json::JsonValue& array);
// An object or a positional array; anything else "invalid type: ..., expected struct LocalItemRecord".
Result<LocalItemRecord> read_item_record(const json::JsonValue& value);
// A JSON array of records, each read with read_item_record; the first failing element's text ends it.
Result<std::vector<LocalItemRecord>> read_item_records(const json::JsonValue& value);

// The arguments of upsert_local_items, {"accountId": text, "records": [LocalItemRecord...]}, read
// from the call's JSON body in one pass, straight into records: an import sends many thousands of
// items at once, and building the body's tree first would cost more than writing them. Nothing
// when the body does not bind cleanly (malformed text, a missing or ill-typed argument, a record
// that does not decode, a record in its positional form): the command then binds it key by key,
// which words the error. When it answers, it answers what that binding gives (the last of
// repeated keys, unknown keys skipped). A body that also carries the optional `libraries` (a
// listing's page written with its library row: a few records) is left to that binding too.
struct ItemUpsertArgs {
    std::string account_id;
    std::vector<LocalItemRecord> records;
};
std::optional<ItemUpsertArgs> scan_item_upsert_args(std::string_view body);

}  // namespace tessarka::records
