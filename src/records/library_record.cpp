#include "records/library_record.h"

#include <array>

namespace tessarka::records {

void write_json(JsonWriter& w, const LocalLibraryRecord& r) {
    w.begin_object();
    w.key("id").string(r.id);
    w.key("accountId").string(r.account_id);
    w.key("serverId").optional_string(r.server_id);
    w.key("name").string(r.name);
    w.key("description").optional_string(r.description);
    w.key("origin").string(r.origin);
    w.key("syncStatus").string(r.sync_status);
    w.key("localVersion").integer(r.local_version);
    w.key("createdAt").optional_string(r.created_at);
    w.key("updatedAt").optional_string(r.updated_at);
    w.key("serverUpdatedAt").optional_string(r.server_updated_at);
    w.key("rawServerJson").optional_string(r.raw_server_json);
    w.end_object();
}

std::string to_json(const LocalLibraryRecord& record) {
    JsonWriter w;
    write_json(w, record);
    return std::move(w).text();
}

void write_json(JsonWriter& w, const std::vector<LocalLibraryRecord>& records) {
    write_json_array(w, records);
}

std::string to_json(const std::vector<LocalLibraryRecord>& records) {
    JsonWriter w;
    write_json(w, records);
    return std::move(w).text();
}

namespace {

// The fields in record order; the decoders take their keys, requirements and readers from here.
constexpr std::array<json::RecordField<LocalLibraryRecord>, 12> kFields{{
    json::field<&LocalLibraryRecord::id>("id"),
    json::field<&LocalLibraryRecord::account_id>("accountId"),
    json::field<&LocalLibraryRecord::server_id>("serverId"),
    json::field<&LocalLibraryRecord::name>("name"),
    json::field<&LocalLibraryRecord::description>("description"),
    json::field<&LocalLibraryRecord::origin>("origin"),
    json::field<&LocalLibraryRecord::sync_status>("syncStatus"),
    json::field<&LocalLibraryRecord::local_version>("localVersion"),
    json::field<&LocalLibraryRecord::created_at>("createdAt"),
    json::field<&LocalLibraryRecord::updated_at>("updatedAt"),
    json::field<&LocalLibraryRecord::server_updated_at>("serverUpdatedAt"),
    json::field<&LocalLibraryRecord::raw_server_json>("rawServerJson"),
}};

}  // namespace

Result<LocalLibraryRecord> read_library_record_object(const json::JsonValue& object) {
    if (!object.is_object()) return Err(json::invalid_type(object, "struct LocalLibraryRecord"));
    return json::decode_record_object(object, kFields);
}

Result<LocalLibraryRecord> read_library_record_array(const json::JsonValue& array) {
    if (!array.is_array()) return Err(json::invalid_type(array, "struct LocalLibraryRecord"));
    return json::decode_record_array(array, "LocalLibraryRecord", kFields);
}

Result<LocalLibraryRecord> read_library_record(const json::JsonValue& value) {
    return json::decode_record(value, "LocalLibraryRecord", kFields);
}

Result<std::vector<LocalLibraryRecord>> read_library_records(const json::JsonValue& value) {
    return json::read_sequence(value, read_library_record);
}

}  // namespace tessarka::records
