// The command body of get_local_item_detail: one entry of the account's local library by item id or
// by item-file id, with the file that stands for it and that file's place in the managed store.
#pragma once

#include <string_view>

#include "db/account_db.h"
#include "records/answers.h"
#include "support/result.h"

namespace tessarka::library {

// An item id (deleted items included) answers the item with its primary file (the "primary_pdf"
// row first, then the newest `updated_at`), or with no file. Otherwise a file-row id answers that
// row's item with that very row ("local item not found for file" when the item is missing); an id
// that names neither answers "local item detail not found". The path is `<account folder>/files/
// <managedRelPath>` whether or not anything is there; it is null when the row's `managedRelPath` is
// not one plain file name (the file counts as missing then).
Result<records::LocalItemDetail> get_local_item_detail(const db::AppDataDir& app_data_dir,
                                                       std::string_view account_id,
                                                       std::string_view item_or_file_id);

}  // namespace tessarka::library
