/*
 * Turns items and attachments already in memory into the library, item and file records to be
 * stored, without opening a database or file itself. Ids are derived from the input, and the start
 * time handed in by the caller stamps the records. Building an item record uses up the item: the
 * raw JSON is written while the field values are still in place, then they are moved out, so each
 * item can be converted only once.
 */
#include "services/zotero_import/import_records.h"

#include <fmt/format.h>

#include <algorithm>
#include <vector>

#include "support/json_writer.h"
#include "support/sqlite.h"
#include "support/unicode.h"
#include "support/utf8.h"

namespace tessarka::zotero {
namespace {

// The entry stays in the map with a moved-from value, so taking the same name twice would yield
// unspecified text instead of nothing.
std::optional<std::string> take_field(ZoteroItem& item, const std::string& name) {
    if (auto it = item.fields.find(name); it != item.fields.end()) return std::move(it->second);
    return std::nullopt;
}

// Shared by both JSON builders so their author lists agree; no authors gives [].
void write_authors(JsonWriter& w, const ZoteroItem& item) {
    w.begin_array();
    for (const auto& name : item.authors) w.string(name);
    w.end_array();
}

bool is_ascii_digit(char c) {
    return c >= '0' && c <= '9';
}

// Zotero's stored form of a date: "YYYY-MM-DD" (a part it could not read is all zeros), then a
// blank and the text the user typed, or nothing.
bool starts_with_stored_form(std::string_view text) {
    // This length check keeps the ten reads below in range.
    if (text.size() < 10) return false;
    for (std::size_t i = 0; i < 10; ++i) {
        const bool dash = i == 4 || i == 7;
        if (dash ? text[i] != '-' : !is_ascii_digit(text[i])) return false;
    }
    // An eleventh byte other than a blank rejects the form: "2019-03-001" goes to the digit scan
    // instead.
    return text.size() == 10 || text[10] == ' ';
}

}  // namespace

// Built from Zotero's own identifiers, so importing the same item again gives the same id.
std::string local_item_id(const ZoteroItem& item) {
    std::string id = "zotero:";
    id += std::to_string(item.library_id);
    id += ':';
    id += item.key;
    return id;
}

std::optional<std::string> year_from_date(std::string_view date) {
    const std::string_view text = trim_white_space(date);
    // The stored form gives the year it parsed; "0000" there means the user gave none, whatever
    // digits the typed text after it holds.
    if (starts_with_stored_form(text)) {
        const std::string_view year = text.substr(0, 4);
        if (year == "0000") return std::nullopt;
        return std::string(year);
    }
    std::size_t run = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Any other byte resets the run. In "12 March 2021" the day reaches only 2; the run hits 4
        // at index 12, so the year starts at index 9.
        run = is_ascii_digit(text[i]) ? run + 1 : 0;
        if (run == 4) return std::string(text.substr(i - 3, 4));
    }
    return std::nullopt;
}

std::string authors_json(const ZoteroItem& item) {
    JsonWriter w;
    write_authors(w, item);
    return std::move(w).text();
}

std::string raw_zotero_json(const ZoteroItem& item) {
    // The field map is unordered; the JSON lists its names in byte order.
    std::vector<const std::pair<const std::string, std::string>*> fields;
    // Pointers avoid copying the values and stay valid because the map is not changed here.
    fields.reserve(item.fields.size());
    for (const auto& entry : item.fields) fields.push_back(&entry);
    // Capitals sort before small letters, so "DOI" precedes "abstractNote".
    std::sort(fields.begin(), fields.end(), [](const auto* a, const auto* b) { return a->first < b->first; });

    JsonWriter w;
    w.begin_object();
    w.key("authors");
    write_authors(w, item);
    w.key("fields").begin_object();
    for (const auto* entry : fields) {
        // Field names come from the Zotero file: written as JSON strings, not as trusted keys.
        std::string name;
        append_json_string(name, entry->first);
        // Drops the surrounding quotes and keeps the escapes, so a quote inside a field name
        // cannot end the key early.
        name = name.substr(1, name.size() - 2);
        w.key(name).string(entry->second);
    }
    w.end_object();
    // Key order comes from the order of these calls; a new key must go in at its byte position.
    w.key("itemID").integer(item.item_id);
    w.key("itemType").string(item.item_type);
    w.key("key").string(item.key);
    w.key("libraryID").integer(item.library_id);
    w.end_object();
    return std::move(w).text();
}

records::LocalLibraryRecord target_library_record(std::string_view account_id, std::string_view library_id,
                                                  std::string_view library_name,
                                                  const std::string& started_at) {
    records::LocalLibraryRecord r;
    r.id = std::string(library_id);
    r.account_id = std::string(account_id);
    r.name = std::string(library_name);
    r.description = "Imported from Zotero";
    r.origin = "local";
    r.sync_status = "pending_upload";
    r.local_version = 1;
    r.created_at = started_at;
    r.updated_at = started_at;
    return r;
}

records::LocalItemRecord zotero_item_record(ZoteroItem& item, std::string_view account_id,
                                            std::string_view library_id, const std::string& started_at) {
    records::LocalItemRecord r;
    r.id = local_item_id(item);
    r.account_id = std::string(account_id);
    r.library_id = std::string(library_id);
    r.zotero_library_key = std::to_string(item.library_id);
    r.zotero_item_key = item.key;
    // Without authors this field keeps its default, while the raw JSON still holds an empty array.
    if (!item.authors.empty()) r.authors_json = authors_json(item);
    r.item_type = item.item_type;
    r.origin = "zotero";
    r.sync_status = "pending_upload";
    r.local_version = 1;
    r.is_deleted = false;
    r.raw_zotero_json = raw_zotero_json(item);
    // The field values go over to the record once the raw JSON holds them.
    if (auto date = take_field(item, "date")) r.year = year_from_date(*date);
    // An absent title is not rejected here, so the caller has to filter such items.
    r.title = take_field(item, "title");
    r.doi = take_field(item, "DOI");
    r.abstract_text = take_field(item, "abstractNote");
    // Only an absent date falls back to the start time; an empty text is kept.
    r.created_at = item.date_added ? std::move(*item.date_added) : started_at;
    r.updated_at = item.date_modified ? std::move(*item.date_modified) : started_at;
    return r;
}

records::LocalFileRecord zotero_file_record(std::string_view item_id, std::string_view account_id,
                                            const ZoteroPdfAttachment& attachment,
                                            const records::ManagedFileCopyResult& copy,
                                            const std::string& started_at) {
    records::LocalFileRecord r;
    r.id = "zotero-file:";
    r.id += item_id;
    r.id += ':';
    // With the content hash in the id, the same PDF on the same item repeats its id, and changed
    // bytes give a new one.
    r.id += copy.sha256;
    r.account_id = std::string(account_id);
    r.item_id = std::string(item_id);
    r.file_role = "primary_pdf";
    r.storage_type = "managed_local";
    r.managed_rel_path = copy.managed_rel_path;
    // Bytes that are not valid UTF-8 are replaced, so this text may not lead back to the source
    // file.
    r.original_source_path = utf8::lossy(attachment.path.native());
    r.original_file_name = attachment.filename;
    r.mime_type = copy.mime_type;
    r.file_size = copy.file_size;
    r.sha256 = copy.sha256;
    r.availability_status = "available";
    r.copy_status = "copied";
    r.created_at = started_at;
    r.updated_at = started_at;
    return r;
}

std::string debug_optional_path(const std::optional<std::string>& path) {
    // None and an empty path, Some(""), stay distinct in the log.
    if (!path) return "None";
    return fmt::format("Some({})", utf8::debug_quote(*path));
}

}  // namespace tessarka::zotero
