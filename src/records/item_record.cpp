#include "records/item_record.h"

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

void write_json(JsonWriter& w, const std::vector<LocalItemRecord>& records) { write_json_array(w, records); }

std::string to_json(const std::vector<LocalItemRecord>& records) {
    JsonWriter w;
    write_json(w, records);
    return std::move(w).text();
}

}  // namespace tessarka::records
