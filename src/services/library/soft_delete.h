// The command body of mark_local_items_deleted: soft deletion of an account's items.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "db/account_db.h"
#include "support/result.h"

namespace tessarka::library {

// The soft-deletion statement for `count` ids: ?1 is the account id, ?2 the time, ?3 to ?(count+2)
// the ids, the same placeholder list in each of its three lists.
std::string soft_delete_sql(std::size_t count);

// Marks deleted (`is_deleted` 1, `updated_at` now) every item of the account whose id or server id
// is among `ids`, and every item owning an item file of the account whose id is among them, in one
// statement outside any transaction. An empty list opens the database and changes nothing. No row
// is removed; item files, libraries and managed files stay as they are.
Status mark_local_items_deleted(const db::AppDataDir& app_data_dir, std::string_view account_id,
                                const std::vector<std::string>& ids);

}  // namespace tessarka::library
