/*
 * Writes item records to JSON and reads them back, both from kItemFields, so one table sets keys
 * and members for both directions. Reading has two ways in: the read functions decode a parsed
 * JsonValue and word their errors, while scan_item_upsert_args goes over the raw text once and
 * gives up with nullopt on whatever it does not take.
 */
#include "records/item_record.h"

namespace tessarka::records {

void write_json(JsonWriter& w, const LocalItemRecord& r) {
    write_record(w, r, kItemFields);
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

// The decoders' view of the record's fields.
constexpr auto kFields = json_fields(kItemFields);

}  // namespace

Result<LocalItemRecord> read_item_record_object(const json::JsonValue& object) {
    if (!object.is_object()) return Err(json::invalid_type(object, "struct LocalItemRecord"));
    return json::decode_record_object(object, kFields);
}

Result<LocalItemRecord> read_item_record_array(const json::JsonValue& array) {
    // Names the same expected type as the object reader, so the text does not tell which of the
    // two forms was wanted.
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
    // Repeated keys overwrite: two accountId members "a" and "b" leave "b".
    for (bool more = s.begin_object(); more; more = s.more_members()) {
        if (!s.key(key)) return std::nullopt;
        if (key == "accountId") {
            if (!s.scalar(value) || value.kind != json::JsonValue::Kind::String) return std::nullopt;
            account_id = std::string(value.text);
        } else if (key == "records") {
            records = json::scan_record_array(s, kFields);
            if (!records) return std::nullopt;
        } else if (key == "libraries") {
            // Gives up at the key itself, whatever its value, even when accountId and records were
            // already read.
            return std::nullopt;
        } else if (!s.skip_value()) {
            return std::nullopt;
        }
    }
    // Presence is what counts: an empty accountId text passes, a missing one does not.
    if (!s.finish() || !account_id || !records) return std::nullopt;
    return ItemUpsertArgs{std::move(*account_id), std::move(*records)};
}

}  // namespace tessarka::records
