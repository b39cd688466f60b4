#include "records/item_record.h"

#include <array>

namespace tessarka::records {

void write_json(JsonWriter& w, const LocalItemRecord& r) {
    w.begin_object();
    w.key("id").string(r.id);
    w.key("accountId").string(r.account_id);
    w.key("libraryId").string(r.library_id);
    w.key("serverId").optional_string(r.server_id);
    w.key("zoteroLibraryKey").optional_string(r.zotero_library_key);
    w.key("zoteroItemKey").optional_string(r.zotero_item_key);
    w.key("title").optional_string(r.title);
    w.key("authorsJson").optional_string(r.authors_json);
    w.key("year").optional_string(r.year);
    w.key("doi").optional_string(r.doi);
    w.key("abstractText").optional_string(r.abstract_text);
    w.key("itemType").optional_string(r.item_type);
    w.key("origin").string(r.origin);
    w.key("syncStatus").string(r.sync_status);
    w.key("localVersion").integer(r.local_version);
    w.key("isDeleted").boolean(r.is_deleted);
    w.key("createdAt").optional_string(r.created_at);
    w.key("updatedAt").optional_string(r.updated_at);
    w.key("serverUpdatedAt").optional_string(r.server_updated_at);
    w.key("rawZoteroJson").optional_string(r.raw_zotero_json);
    w.key("rawServerJson").optional_string(r.raw_server_json);
    w.end_object();
}

std::string to_json(const LocalItemRecord& record) {
    JsonWriter w;
    write_json(w, record);
    return std::move(w).text();
}

void write_json(JsonWriter& w, const std::vector<LocalItemRecord>& records) {
    write_json_array(w, records);
}

std::string to_json(const std::vector<LocalItemRecord>& records) {
    JsonWriter w;
    write_json(w, records);
    return std::move(w).text();
}

namespace {

// The fields in record order; the decoders take their keys, requirements and readers from here.
constexpr std::array<json::RecordField<LocalItemRecord>, 21> kFields{{
    json::field<&LocalItemRecord::id>("id"),
    json::field<&LocalItemRecord::account_id>("accountId"),
    json::field<&LocalItemRecord::library_id>("libraryId"),
    json::field<&LocalItemRecord::server_id>("serverId"),
    json::field<&LocalItemRecord::zotero_library_key>("zoteroLibraryKey"),
    json::field<&LocalItemRecord::zotero_item_key>("zoteroItemKey"),
    json::field<&LocalItemRecord::title>("title"),
    json::field<&LocalItemRecord::authors_json>("authorsJson"),
    json::field<&LocalItemRecord::year>("year"),
    json::field<&LocalItemRecord::doi>("doi"),
    json::field<&LocalItemRecord::abstract_text>("abstractText"),
    json::field<&LocalItemRecord::item_type>("itemType"),
    json::field<&LocalItemRecord::origin>("origin"),
    json::field<&LocalItemRecord::sync_status>("syncStatus"),
    json::field<&LocalItemRecord::local_version>("localVersion"),
    json::field<&LocalItemRecord::is_deleted>("isDeleted"),
    json::field<&LocalItemRecord::created_at>("createdAt"),
    json::field<&LocalItemRecord::updated_at>("updatedAt"),
    json::field<&LocalItemRecord::server_updated_at>("serverUpdatedAt"),
    json::field<&LocalItemRecord::raw_zotero_json>("rawZoteroJson"),
    json::field<&LocalItemRecord::raw_server_json>("rawServerJson"),
}};

}  // namespace

Result<LocalItemRecord> read_item_record_object(const json::JsonValue& object) {
    if (!object.is_object()) return Err(json::invalid_type(object, "struct LocalItemRecord"));
    return json::decode_record_object(object, kFields);
}

Result<LocalItemRecord> read_item_record_array(const json::JsonValue& array) {
    if (!array.is_array()) return Err(json::invalid_type(array, "struct LocalItemRecord"));
    return json::decode_record_array(array, "LocalItemRecord", kFields);
}

Result<LocalItemRecord> read_item_record(const json::JsonValue& value) {
    return json::decode_record(value, "LocalItemRecord", kFields);
}

Result<std::vector<LocalItemRecord>> read_item_records(const json::JsonValue& value) {
    return json::read_sequence(value, read_item_record);
}

std::optional<ItemUpsertArgs> scan_item_upsert_args(std::string_view body) {
    json::JsonScanner s(body);
    std::optional<std::string> account_id;
    std::optional<std::vector<LocalItemRecord>> records;
    json::Scalar value;
    std::string_view key;
    if (!s.next_is_object()) return std::nullopt;
    for (bool more = s.begin_object(); more; more = s.more_members()) {
        if (!s.key(key)) return std::nullopt;
        if (key == "accountId") {
            if (!s.scalar(value) || value.kind != json::JsonValue::Kind::String) return std::nullopt;
            account_id = std::string(value.text);
        } else if (key == "records") {
            records = json::scan_record_array(s, kFields);
            if (!records) return std::nullopt;
        } else if (!s.skip_value()) {
            return std::nullopt;
        }
    }
    if (!s.finish() || !account_id || !records) return std::nullopt;
    return ItemUpsertArgs{std::move(*account_id), std::move(*records)};
}

}  // namespace tessarka::records
