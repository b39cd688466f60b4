// LocalLibraryRecord: one row of the table `libraries` as the pages exchange it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "records/record_fields.h"
#include "support/json_value.h"
#include "support/json_writer.h"
#include "support/result.h"

namespace tessarka::records {

struct LocalLibraryRecord {
    std::string id;
    std::string account_id;
    std::optional<std::string> server_id;
    std::string name;
    std::optional<std::string> description;
    std::string origin;
    std::string sync_status;
    std::int64_t local_version = 0;
    std::optional<std::string> created_at;
    std::optional<std::string> updated_at;
    std::optional<std::string> server_updated_at;
    std::optional<std::string> raw_server_json;

    bool operator==(const LocalLibraryRecord&) const = default;
};

template <>
inline constexpr std::string_view record_name<LocalLibraryRecord> = "LocalLibraryRecord";

// The record's fields in table order: JSON key, column of `libraries`, member.
inline constexpr auto kLibraryFields = std::tuple{
    field<&LocalLibraryRecord::id>("id", "id"),
    field<&LocalLibraryRecord::account_id>("accountId", "account_id"),
    field<&LocalLibraryRecord::server_id>("serverId", "server_id"),
    field<&LocalLibraryRecord::name>("name", "name"),
    field<&LocalLibraryRecord::description>("description", "description"),
    field<&LocalLibraryRecord::origin>("origin", "origin"),
    field<&LocalLibraryRecord::sync_status>("syncStatus", "sync_status"),
    field<&LocalLibraryRecord::local_version>("localVersion", "local_version"),
    field<&LocalLibraryRecord::created_at>("createdAt", "created_at"),
    field<&LocalLibraryRecord::updated_at>("updatedAt", "updated_at"),
    field<&LocalLibraryRecord::server_updated_at>("serverUpdatedAt", "server_updated_at"),
    field<&LocalLibraryRecord::raw_server_json>("rawServerJson", "raw_server_json"),
};

// The record as a compact JSON object: every key, in field order, null for a field without a value.
void write_json(JsonWriter& w, const LocalLibraryRecord& record);
std::string to_json(const LocalLibraryRecord& record);
// A JSON array of records, in list order ("[]" when empty).
void write_json(JsonWriter& w, const std::vector<LocalLibraryRecord>& records);
std::string to_json(const std::vector<LocalLibraryRecord>& records);

// Reading the record from the JSON the pages send. Keys match exactly and are taken in ascending
// byte order (a repeated key keeps its last value); unknown keys are skipped; an optional key may be
// absent or null; a value that does not convert is reported before any missing key, and the
// first missing required key in field order after that ("missing field `k`").
Result<LocalLibraryRecord> read_library_record_object(const json::JsonValue& object);
// The positional form: exactly 12 values in field order ("invalid length n, expected ...").
Result<LocalLibraryRecord> read_library_record_array(const json::JsonValue& array);
// An object or a positional array; anything else "invalid type: ..., expected struct LocalLibraryRecord".
Result<LocalLibraryRecord> read_library_record(const json::JsonValue& value);
// A JSON array of records, each read with read_library_record; the first failing element's text ends it.
Result<std::vector<LocalLibraryRecord>> read_library_records(const json::JsonValue& value);

}  // namespace tessarka::records
