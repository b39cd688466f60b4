// The repository of the table `item_scopes`: which scopes (My Library and each collection, by their
// library ids) list an item, and the write stamp that tells a scope's rows written since a moment.
//
// An item is a member of the scope of every write that named it: writing an item under a library
// id makes it a member of that scope and leaves its other scopes as they are (items.h). The
// member rows carry copies of the item's columns that the listing reads, kept by the schema's
// trigger (db/migrations).
//
// The stamp is a counter in app_meta. Every write of a member row takes the stamp as it is; a
// scope's mirror (services/library/scope_mirror.h) moves it on when it begins, so that every row
// written from then on, by the mirror or by any other write, carries a stamp at least the
// mirror's, and the rows written before carry a smaller one.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "support/result.h"
#include "support/sqlite.h"

namespace tessarka::repositories {

// The app_meta key of the write stamp.
inline constexpr std::string_view kScopeStampKey = "scope_write_stamp";

// The stamp that writes take now (0 before any mirror began).
Result<std::int64_t> current_scope_stamp(sqlite::Connection& conn);

// Moves the stamp on by one and answers its new value, inside the caller's transaction.
Result<std::int64_t> next_scope_stamp(sqlite::Connection& conn);

// Removes from the scope the members that its service listing no longer holds: rows of the scope
// written before `since` whose item is a service copy without unsent changes (origin "server",
// sync status "synced"). Items that only this machine knows and items with unsent changes keep
// their place. Answers the ids of the items it took out, in id order.
// The statement of `prune_scope`: ?1 account, ?2 scope, ?3 the mirror's stamp (its query plan is
// checked by the tests).
extern const std::string_view kPruneScopeSql;
Result<std::vector<std::string>> prune_scope(sqlite::Connection& conn, std::string_view account_id,
                                             std::string_view scope_id, std::int64_t since);

// Marks deleted (with `updated_at` = now) those of the given items of the account that are in no
// scope any more and not deleted already.
Status mark_unscoped_items_deleted(sqlite::Connection& conn, std::string_view account_id,
                                   const std::vector<std::string>& item_ids, std::string_view now);

}  // namespace tessarka::repositories
