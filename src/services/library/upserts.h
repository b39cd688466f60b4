// The command bodies of upsert_local_libraries and upsert_local_items: all records of one call in
// one transaction of a connection of its own, every column of an existing row replaced.
#pragma once

#include <string_view>
#include <vector>

#include "db/account_db.h"
#include "records/item_record.h"
#include "records/library_record.h"
#include "support/result.h"

namespace tessarka::library {

// Nothing, or the first failure's text; a record of another account ("library account_id does not
// match request accountId") or a failing statement leaves none of the call's records written. An
// empty list still opens the database and commits an empty transaction.
Status upsert_local_libraries(const db::AppDataDir& app_data_dir, std::string_view account_id,
                              const std::vector<records::LocalLibraryRecord>& records);

// The same for items ("item account_id does not match request accountId"); an item whose library
// has no row fails with "FOREIGN KEY constraint failed". Each item joins the scope of its library
// id and stays in every scope it was in. The libraries given are written first, in
// the same transaction, so that a page of a library's items and the library's own row (which the
// items refer to) are written together or not at all.
Status upsert_local_items(const db::AppDataDir& app_data_dir, std::string_view account_id,
                          const std::vector<records::LocalItemRecord>& records,
                          const std::vector<records::LocalLibraryRecord>& libraries = {});

}  // namespace tessarka::library
