#include "records/library_record.h"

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

void write_json(JsonWriter& w, const std::vector<LocalLibraryRecord>& records) { write_json_array(w, records); }

std::string to_json(const std::vector<LocalLibraryRecord>& records) {
    JsonWriter w;
    write_json(w, records);
    return std::move(w).text();
}

}  // namespace tessarka::records
