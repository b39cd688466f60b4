// LocalFileRecord: one row of the table `item_files`; only ever written out to the pages.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "records/record_fields.h"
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

template <>
inline constexpr std::string_view record_name<LocalFileRecord> = "LocalFileRecord";

// The record's fields in table order: JSON key, column of `item_files`, member.
inline constexpr auto kFileFields = std::tuple{
    field<&LocalFileRecord::id>("id", "id"),
    field<&LocalFileRecord::account_id>("accountId", "account_id"),
    field<&LocalFileRecord::item_id>("itemId", "item_id"),
    field<&LocalFileRecord::file_role>("fileRole", "file_role"),
    field<&LocalFileRecord::storage_type>("storageType", "storage_type"),
    field<&LocalFileRecord::managed_rel_path>("managedRelPath", "managed_rel_path"),
    field<&LocalFileRecord::original_source_path>("originalSourcePath", "original_source_path"),
    field<&LocalFileRecord::original_file_name>("originalFileName", "original_file_name"),
    field<&LocalFileRecord::mime_type>("mimeType", "mime_type"),
    field<&LocalFileRecord::file_size>("fileSize", "file_size"),
    field<&LocalFileRecord::sha256>("sha256", "sha256"),
    field<&LocalFileRecord::md5>("md5", "md5"),
    field<&LocalFileRecord::availability_status>("availabilityStatus", "availability_status"),
    field<&LocalFileRecord::copy_status>("copyStatus", "copy_status"),
    field<&LocalFileRecord::remote_url>("remoteUrl", "remote_url"),
    field<&LocalFileRecord::oss_key>("ossKey", "oss_key"),
    field<&LocalFileRecord::created_at>("createdAt", "created_at"),
    field<&LocalFileRecord::updated_at>("updatedAt", "updated_at"),
};

// The record as a compact JSON object: every key, in field order, null for a field without a value.
void write_json(JsonWriter& w, const LocalFileRecord& record);
std::string to_json(const LocalFileRecord& record);
// A JSON array of records, in list order ("[]" when empty).
void write_json(JsonWriter& w, const std::vector<LocalFileRecord>& records);
std::string to_json(const std::vector<LocalFileRecord>& records);

}  // namespace tessarka::records
