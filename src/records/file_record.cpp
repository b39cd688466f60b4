#include "records/file_record.h"

namespace tessarka::records {

void write_json(JsonWriter& w, const LocalFileRecord& r) {
    w.begin_object();
    w.key("id").string(r.id);
    w.key("accountId").string(r.account_id);
    w.key("itemId").string(r.item_id);
    w.key("fileRole").string(r.file_role);
    w.key("storageType").string(r.storage_type);
    w.key("managedRelPath").string(r.managed_rel_path);
    w.key("originalSourcePath").optional_string(r.original_source_path);
    w.key("originalFileName").optional_string(r.original_file_name);
    w.key("mimeType").optional_string(r.mime_type);
    w.key("fileSize").optional_integer(r.file_size);
    w.key("sha256").string(r.sha256);
    w.key("md5").optional_string(r.md5);
    w.key("availabilityStatus").string(r.availability_status);
    w.key("copyStatus").string(r.copy_status);
    w.key("remoteUrl").optional_string(r.remote_url);
    w.key("ossKey").optional_string(r.oss_key);
    w.key("createdAt").optional_string(r.created_at);
    w.key("updatedAt").optional_string(r.updated_at);
    w.end_object();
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
