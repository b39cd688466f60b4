// Reading a Zotero database: the regular items of the personal library (library 1) that are not
// in the trash, with their field values and creator names, and the PDF files Zotero keeps for
// them in the `storage` folder beside the database. The database is opened read-only and never
// written; nothing is kept between calls.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "db/account_db.h"
#include "services/zotero_import/log.h"
#include "support/result.h"
#include "support/sqlite.h"

namespace tessarka::zotero {

// One Zotero item.
struct ZoteroItem {
    std::int64_t item_id = 0;                             // items.itemID
    std::int64_t library_id = 0;                          // items.libraryID (always 1)
    std::string key;                                      // items.key
    std::string item_type;                                // itemTypes.typeName, never "attachment" or "note"
    std::optional<std::string> date_added;                // as stored
    std::optional<std::string> date_modified;             // as stored
    std::unordered_map<std::string, std::string> fields;  // fieldName -> value, e.g. "title", "DOI"
    std::vector<std::string> authors;  // creator names in Zotero's order; other creators when no author

    bool operator==(const ZoteroItem&) const = default;
};

// Every item read, by item_id. Its walking order carries no meaning.
using ZoteroItemMap = std::unordered_map<std::int64_t, ZoteroItem>;

// One stored PDF of an item.
struct ZoteroPdfAttachment {
    std::int64_t parent_item_id = 0;  // the item the file belongs to
    std::string filename;             // the stored path without its "storage:" markers
    std::filesystem::path path;       // <db folder>/storage/<attachment key>/<filename>; existed when read

    bool operator==(const ZoteroPdfAttachment&) const = default;
};

// At most one PDF per parent item id.
using ZoteroAttachmentIndex = std::unordered_map<std::int64_t, ZoteroPdfAttachment>;

// Opens the file read-only (no other open flag, no PRAGMA) with a busy timeout. A path that is not
// valid UTF-8 or holds a NUL byte is refused; one that begins with "file:" is opened as "./" + path,
// so that it is never taken for an SQLite URI. A FIFO, socket or device at the path (or in place of
// its "-journal", "-wal" or "-shm" file) is refused with "Zotero database is not a regular file: "
// and that path, before SQLite opens anything, since opening one can block without end. SQLite's
// failure is its message, ": " and the path.
Result<sqlite::Connection> open_zotero_db_read_only(const std::filesystem::path& db_path,
                                                    int busy_timeout_ms = db::kBusyTimeoutMs);

// Runs the items statement, then the creators statement, and folds their rows into the item map.
// A value of an unexpected storage class or text that is not valid UTF-8 fails the whole step.
Result<ZoteroItemMap> load_zotero_items(sqlite::Connection& conn);

// Runs the attachments statement and keeps the PDFs whose files exist under
// <db folder>/storage/<key>/. Rows whose key is not one plain folder name, or whose file name is
// absolute or climbs with "..", are logged and skipped like missing files.
Result<std::vector<ZoteroPdfAttachment>> load_zotero_pdf_attachments(sqlite::Connection& conn,
                                                                     const std::filesystem::path& db_path,
                                                                     const LogSink& log);

// The first attachment of each parent, in list order (the lowest attachment item id).
ZoteroAttachmentIndex index_attachments_by_parent(std::vector<ZoteroPdfAttachment> attachments);

}  // namespace tessarka::zotero
