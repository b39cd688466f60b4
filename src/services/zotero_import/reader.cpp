#include "services/zotero_import/reader.h"

#include <fmt/format.h>
#include <sys/stat.h>

#include <string_view>
#include <utility>

#include "services/zotero_import/detail.h"
#include "support/unicode.h"
#include "support/utf8.h"

namespace tessarka::zotero {
namespace {

constexpr std::string_view kItemsSql =
    "SELECT i.itemID, i.libraryID, i.key, it.typeName, i.dateAdded, i.dateModified, f.fieldName, idv.value "
    "FROM items i "
    "JOIN itemTypes it USING (itemTypeID) "
    "JOIN itemData id USING (itemID) "
    "JOIN fields f USING (fieldID) "
    "JOIN itemDataValues idv USING (valueID) "
    "LEFT JOIN deletedItems di USING (itemID) "
    "WHERE i.libraryID = 1 "
    "AND di.itemID IS NULL "
    "AND i.itemTypeID NOT IN (SELECT itemTypeID FROM itemTypes WHERE typeName IN ('attachment', 'note')) "
    "ORDER BY i.itemID, f.fieldName";

constexpr std::string_view kCreatorsSql =
    "SELECT ic.itemID, ct.creatorType, ic.orderIndex, c.firstName, c.lastName "
    "FROM itemCreators ic "
    "JOIN creators c USING (creatorID) "
    "JOIN creatorTypes ct USING (creatorTypeID) "
    "JOIN items i ON ic.itemID = i.itemID "
    "LEFT JOIN deletedItems di ON i.itemID = di.itemID "
    "WHERE i.libraryID = 1 "
    "AND di.itemID IS NULL "
    "ORDER BY ic.itemID, ic.orderIndex";

constexpr std::string_view kAttachmentsSql =
    "SELECT ia.parentItemID, i.key, REPLACE(ia.path, 'storage:', '') AS filename "
    "FROM itemAttachments ia "
    "JOIN items i ON ia.itemID = i.itemID "
    "WHERE ia.contentType = 'application/pdf' "
    "AND ia.parentItemID IS NOT NULL "
    "AND ia.linkMode IN (0, 1) "
    "AND ia.path LIKE 'storage:%' "
    "ORDER BY ia.parentItemID, ia.itemID";

Status fold_item_rows(sqlite::Connection& conn, ZoteroItemMap& items) {
    auto stmt = conn.prepare(kItemsSql);
    if (!stmt) return Err(std::move(stmt).error());
    for (;;) {
        auto row = stmt->step();
        if (!row) return Err(std::move(row).error());
        if (!*row) return Ok();
        auto item_id = sqlite::read_integer_column(*stmt, 0);
        if (!item_id) return Err(std::move(item_id).error());
        auto library_id = sqlite::read_integer_column(*stmt, 1);
        if (!library_id) return Err(std::move(library_id).error());
        auto key = sqlite::read_text_column(*stmt, 2);
        if (!key) return Err(std::move(key).error());
        auto type_name = sqlite::read_text_column(*stmt, 3);
        if (!type_name) return Err(std::move(type_name).error());
        auto date_added = sqlite::read_optional_text_column(*stmt, 4);
        if (!date_added) return Err(std::move(date_added).error());
        auto date_modified = sqlite::read_optional_text_column(*stmt, 5);
        if (!date_modified) return Err(std::move(date_modified).error());
        auto field_name = sqlite::read_text_column(*stmt, 6);
        if (!field_name) return Err(std::move(field_name).error());
        auto value = sqlite::read_text_column(*stmt, 7);
        if (!value) return Err(std::move(value).error());

        // The first row of an item makes its record; later rows only add field values.
        auto [it, inserted] = items.try_emplace(*item_id);
        if (inserted) {
            ZoteroItem& item = it->second;
            item.item_id = *item_id;
            item.library_id = *library_id;
            item.key = std::move(*key);
            item.item_type = std::move(*type_name);
            item.date_added = std::move(*date_added);
            item.date_modified = std::move(*date_modified);
        }
        it->second.fields.insert_or_assign(std::move(*field_name), std::move(*value));
    }
}

// "first last" with each part and the whole trimmed of Unicode white space.
std::string display_name(const std::optional<std::string>& first, const std::optional<std::string>& last) {
    std::string name(trim_white_space(first.value_or(std::string())));
    name += ' ';
    name += trim_white_space(last.value_or(std::string()));
    return std::string(trim_white_space(name));
}

Status fold_creator_rows(sqlite::Connection& conn, ZoteroItemMap& items) {
    auto stmt = conn.prepare(kCreatorsSql);
    if (!stmt) return Err(std::move(stmt).error());
    // Names of creators that are not authors, for items that end up without any author.
    std::unordered_map<std::int64_t, std::vector<std::string>> others;
    for (;;) {
        auto row = stmt->step();
        if (!row) return Err(std::move(row).error());
        if (!*row) break;
        auto item_id = sqlite::read_integer_column(*stmt, 0);
        if (!item_id) return Err(std::move(item_id).error());
        auto creator_type = sqlite::read_text_column(*stmt, 1);
        if (!creator_type) return Err(std::move(creator_type).error());
        // Column 2 (orderIndex) only orders the rows.
        auto first = sqlite::read_optional_text_column(*stmt, 3);
        if (!first) return Err(std::move(first).error());
        auto last = sqlite::read_optional_text_column(*stmt, 4);
        if (!last) return Err(std::move(last).error());

        std::string name = display_name(*first, *last);
        if (name.empty()) continue;
        if (*creator_type == "author") {
            if (auto it = items.find(*item_id); it != items.end())
                it->second.authors.push_back(std::move(name));
        } else {
            others[*item_id].push_back(std::move(name));
        }
    }
    for (auto& [item_id, names] : others) {
        auto it = items.find(item_id);
        if (it != items.end() && it->second.authors.empty()) it->second.authors = std::move(names);
    }
    return Ok();
}

// One folder name: not empty, no separator, not "." or "..".
bool is_plain_folder_name(std::string_view name) {
    return !name.empty() && name != "." && name != ".." &&
           name.find_first_of(std::string_view("/\\\0", 3)) == std::string_view::npos;
}

// A relative path that never climbs: no root, no ".." part, no NUL byte.
bool is_contained_relative_path(std::string_view name) {
    if (!name.empty() && name.front() == '/') return false;
    if (name.find('\0') != std::string_view::npos) return false;
    std::size_t start = 0;
    while (start <= name.size()) {
        const std::size_t end = std::min(name.find('/', start), name.size());
        if (name.substr(start, end - start) == "..") return false;
        start = end + 1;
    }
    return true;
}

}  // namespace

Result<sqlite::Connection> open_zotero_db_read_only(const std::filesystem::path& db_path,
                                                    int busy_timeout_ms) {
    const std::string& raw = db_path.native();
    if (raw.find('\0') != std::string::npos) return Err("Zotero database path contains a NUL character");
    if (sqlite::utf8_fault(raw))
        return Err(fmt::format("Zotero database path is not valid UTF-8: {}", utf8::lossy(raw)));
    // Debian's SQLite takes "file:" names as URIs even without the URI flag; a plain file name it must stay.
    const std::string name = raw.starts_with("file:") ? "./" + raw : raw;
    // SQLite's open blocks on a FIFO (or a terminal) until a writer comes, which may be never: such
    // a file is refused before SQLite sees it, and so is one standing in place of a journal file.
    // A folder cannot block and is left to SQLite, which refuses it with an I/O error.
    for (const char* suffix : {"", "-journal", "-wal", "-shm"}) {
        struct stat st {};
        if (::stat((name + suffix).c_str(), &st) == 0 && !S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode))
            return Err(fmt::format("Zotero database is not a regular file: {}", utf8::lossy(name + suffix)));
    }
    auto conn = sqlite::Connection::open(name, sqlite::OpenMode::ReadOnly);
    if (!conn) {
        // The SQL layer names the path only when the file cannot be opened at all; other failures
        // of the open (a folder in its place gives an I/O error) name it here.
        const std::string suffix = fmt::format(": {}", utf8::lossy(name));
        std::string text = std::move(conn).error();
        if (!text.ends_with(suffix)) text += suffix;
        return Err(std::move(text));
    }
    TSR_TRY(conn->set_busy_timeout(busy_timeout_ms));
    return conn;
}

Result<ZoteroItemMap> load_zotero_items(sqlite::Connection& conn) {
    ZoteroItemMap items;
    TSR_TRY(fold_item_rows(conn, items));
    TSR_TRY(fold_creator_rows(conn, items));
    return items;
}

Result<std::vector<ZoteroPdfAttachment>> load_zotero_pdf_attachments(sqlite::Connection& conn,
                                                                     const std::filesystem::path& db_path,
                                                                     const LogSink& log) {
    namespace fs = std::filesystem;
    // A bare file name has the working folder as its parent; an empty path or a root has none.
    if (db_path.empty() || !db_path.has_relative_path()) return Err("invalid Zotero database path");
    const fs::path storage = db_path.parent_path() / "storage";

    auto stmt = conn.prepare(kAttachmentsSql);
    if (!stmt) return Err(std::move(stmt).error());
    std::vector<ZoteroPdfAttachment> out;
    for (;;) {
        auto row = stmt->step();
        if (!row) return Err(std::move(row).error());
        if (!*row) break;
        auto parent = sqlite::read_optional_integer_column(*stmt, 0);
        if (!parent) return Err(std::move(parent).error());
        auto key = sqlite::read_text_column(*stmt, 1);
        if (!key) return Err(std::move(key).error());
        auto filename = sqlite::read_text_column(*stmt, 2);
        if (!filename) return Err(std::move(filename).error());

        const std::string subject = "skip_attachment key=" + *key + " filename=" + *filename;
        if (!*parent) {
            log_zotero_import(subject + " reason=null_parent_item_id", log);
            continue;
        }
        // The file must lie below storage/<key>/: a stored path cannot point elsewhere.
        if (!is_plain_folder_name(*key) || !is_contained_relative_path(*filename)) {
            log_zotero_import(subject + " reason=unsafe_path", log);
            continue;
        }
        fs::path path = storage / *key / *filename;
        if (!detail::path_exists(path)) {
            log_zotero_import(
                fmt::format("{} reason=file_missing path={}", subject, utf8::lossy(path.native())), log);
            continue;
        }
        out.push_back(ZoteroPdfAttachment{**parent, std::move(*filename), std::move(path)});
    }
    return out;
}

ZoteroAttachmentIndex index_attachments_by_parent(std::vector<ZoteroPdfAttachment> attachments) {
    ZoteroAttachmentIndex index;
    for (auto& attachment : attachments) {
        const std::int64_t parent = attachment.parent_item_id;
        index.try_emplace(parent, std::move(attachment));
    }
    return index;
}

}  // namespace tessarka::zotero
