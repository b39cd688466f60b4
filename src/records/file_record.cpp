/*
 * Writes file rows, single or as a list, as JSON: write_json appends to the caller's writer, while
 * to_json fills one of its own and returns the text.
 */
#include "records/file_record.h"

namespace tessarka::records {

void write_json(JsonWriter& w, const LocalFileRecord& r) {
    write_record(w, r, kFileFields);
}

std::string to_json(const LocalFileRecord& record) {
    JsonWriter w;
    write_json(w, record);
    return std::move(w).text();
}

void write_json(JsonWriter& w, const std::vector<LocalFileRecord>& records) {
    write_json_array(w, records);
}

std::string to_json(const std::vector<LocalFileRecord>& records) {
    JsonWriter w;
    write_json(w, records);
    return std::move(w).text();
}

}  // namespace tessarka::records
