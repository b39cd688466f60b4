// Counting queries of the libraries and items repositories.
#pragma once

#include <cstdint>
#include <string_view>

#include "support/result.h"
#include "support/sqlite.h"

namespace tessarka::repositories {

// The account's libraries, of every origin.
Result<std::int64_t> count_libraries(sqlite::Connection& conn, std::string_view account_id);

// The account's items that are not marked deleted, over all libraries.
Result<std::int64_t> count_items(sqlite::Connection& conn, std::string_view account_id);

// The statement of `count_library_items`.
inline constexpr std::string_view kLibraryItemCountSql =
    "SELECT COUNT(*) FROM item_scopes WHERE account_id = ?1 AND scope_id = ?2 AND is_deleted = 0";

// The items of the account that one scope lists (its member rows) and that are not marked deleted.
Result<std::int64_t> count_library_items(sqlite::Connection& conn, std::string_view account_id,
                                         std::string_view library_id);

}  // namespace tessarka::repositories
