// The command body of get_local_items: one page of the live items that a scope (a library id) lists,
// from the account's local database, the file rows of those items and the scope's count of live items.
#pragma once

#include <cstdint>
#include <string_view>

#include "db/account_db.h"
#include "records/answers.h"
#include "support/result.h"

namespace tessarka::library {

// Page 0 counts as page 1 and a page size of 0 as 1; a page past the end answers empty `items` and
// `files` with the full `total`. The account id opens the trimmed account's database but is
// compared with `account_id` exactly as given. Three statements on one connection of its own,
// closed before it answers; the first failure's text is the answer.
Result<records::LocalItemsPage> get_local_items(const db::AppDataDir& app_data_dir,
                                                std::string_view account_id, std::string_view library_id,
                                                std::uint32_t page, std::uint32_t page_size);

}  // namespace tessarka::library
