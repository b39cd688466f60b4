// The local records a Zotero import writes, built from what the reader loaded.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "records/answers.h"
#include "records/file_record.h"
#include "records/item_record.h"
#include "records/library_record.h"
#include "services/zotero_import/reader.h"

namespace tessarka::zotero {

// "zotero:<library id>:<key>".
std::string local_item_id(const ZoteroItem& item);

// The year of a Zotero date, four ASCII digits or nothing. Zotero's stored form ("2019-03-00
// 2019-03": the parsed date, then what the user typed) gives its parsed year, and nothing when that
// is "0000" (no year given). Any other text gives its first four ASCII digits in a row, trimmed of
// white space ("March 2021" -> "2021", "12345" -> "1234"), or nothing when there are none.
std::optional<std::string> year_from_date(std::string_view date);

// The creator names as a compact JSON array of strings.
std::string authors_json(const ZoteroItem& item);

// The item as compact JSON: "authors", "fields" (names in byte order), "itemID", "itemType", "key",
// "libraryID", in that (byte) order.
std::string raw_zotero_json(const ZoteroItem& item);

// The library that receives the import, stamped with the job's start time.
records::LocalLibraryRecord target_library_record(std::string_view account_id, std::string_view library_id,
                                                  std::string_view library_name,
                                                  const std::string& started_at);

// The item record of an item with a title. Zotero's own dateAdded / dateModified texts are kept;
// the start time stands in where one is missing. The item's field values and dates are moved into
// the record; its ids, key, type and authors stay.
records::LocalItemRecord zotero_item_record(ZoteroItem& item, std::string_view account_id,
                                            std::string_view library_id, const std::string& started_at);

// The item-file row of an item's managed PDF copy.
records::LocalFileRecord zotero_file_record(std::string_view item_id, std::string_view account_id,
                                            const ZoteroPdfAttachment& attachment,
                                            const records::ManagedFileCopyResult& copy,
                                            const std::string& started_at);

// The start line's form of the optional path: None, or Some("<path>") with the path in the debug
// form of utf8::debug_quote.
std::string debug_optional_path(const std::optional<std::string>& path);

}  // namespace tessarka::zotero
