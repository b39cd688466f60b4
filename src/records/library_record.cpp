/*
 * Turns library records into JSON and back by walking one field table, kLibraryFields. The to_json
 * overloads wrap write_json with a writer of their own, and the decoders walk kFields, a view
 * derived from the same table, so both directions agree on keys and field order.
 */
#include "records/library_record.h"

namespace tessarka::records {

void write_json(JsonWriter& w, const LocalLibraryRecord& r) {
    write_record(w, r, kLibraryFields);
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

// The decoders' view of the record's fields.
constexpr auto kFields = json_fields(kLibraryFields);

}  // namespace

Result<LocalLibraryRecord> read_library_record_object(const json::JsonValue& object) {
    // Refuses the positional form here, which read_library_record would accept.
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
    // The kind is decided per element, so one list may mix objects and positional arrays.
    return json::read_sequence(value, read_library_record);
}

}  // namespace tessarka::records
