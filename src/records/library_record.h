// LocalLibraryRecord: one row of the table `libraries` as the pages exchange it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "records/json_writer.h"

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

// The record as a compact JSON object: every key, in field order, null for a field without a value.
void write_json(JsonWriter& w, const LocalLibraryRecord& record);
std::string to_json(const LocalLibraryRecord& record);
// A JSON array of records, in list order ("[]" when empty).
void write_json(JsonWriter& w, const std::vector<LocalLibraryRecord>& records);
std::string to_json(const std::vector<LocalLibraryRecord>& records);

}  // namespace tessarka::records
