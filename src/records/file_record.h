// LocalFileRecord: one row of the table `item_files`; only ever written out to the pages.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "support/json_writer.h"

namespace tessarka::records {

struct LocalFileRecord {
    std::string id;
    std::string account_id;
    std::string item_id;
    std::string file_role;
    std::string storage_type;
    std::string managed_rel_path;
    std::optional<std::string> original_source_path;
    std::optional<std::string> original_file_name;
    std::optional<std::string> mime_type;
    std::optional<std::int64_t> file_size;
    std::string sha256;
    std::optional<std::string> md5;
    std::string availability_status;
    std::string copy_status;
    std::optional<std::string> remote_url;
    std::optional<std::string> oss_key;
    std::optional<std::string> created_at;
    std::optional<std::string> updated_at;

    bool operator==(const LocalFileRecord&) const = default;
};

// The record as a compact JSON object: every key, in field order, null for a field without a value.
void write_json(JsonWriter& w, const LocalFileRecord& record);
std::string to_json(const LocalFileRecord& record);
// A JSON array of records, in list order ("[]" when empty).
void write_json(JsonWriter& w, const std::vector<LocalFileRecord>& records);
std::string to_json(const std::vector<LocalFileRecord>& records);

}  // namespace tessarka::records
