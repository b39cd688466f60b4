/*
 * Writes one part of a scope's listing in a single transaction and answers the stamp that ties the
 * parts together. A first part draws a new stamp from the store; a later part brings that stamp
 * back and has it checked against the current one. Pruning runs only for a complete part, after
 * its own rows are written, so that they already carry a stamp that keeps them.
 */
#include "services/library/scope_mirror.h"

#include <fmt/format.h>

#include "repositories/items.h"
#include "repositories/libraries.h"
#include "repositories/scopes.h"
#include "support/time.h"

namespace tessarka::library {

std::string unknown_mirror_stamp_text(std::int64_t since) {
    return fmt::format("unknown mirror stamp {}", since);
}

Result<std::int64_t> mirror_local_scope(const db::AppDataDir& app_data_dir, std::string_view account_id,
                                        const ScopeMirrorPart& part) {
    auto conn = db::open_account_db(app_data_dir, account_id);
    TSR_TRY(conn);
    // Checked before the transaction begins, so one stray record refuses the whole part.
    for (const auto& r : part.records)
        if (r.library_id != part.library_id) return Err(std::string(kMirrorScopeMismatch));

    auto tx = sqlite::Transaction::begin(*conn);
    TSR_TRY(tx);
    std::int64_t since = 0;
    std::int64_t stamp = 0;
    if (!part.since) {
        auto next = repositories::next_scope_stamp(*conn);
        TSR_TRY(next);
        since = stamp = *next;
    } else {
        auto current = repositories::current_scope_stamp(*conn);
        TSR_TRY(current);
        // A stamp the store never reached would keep this part's rows below it.
        if (*part.since < 1 || *part.since > *current) return Err(unknown_mirror_stamp_text(*part.since));
        since = *part.since;
        // Rows take the current stamp while pruning still compares with `since`: if this mirror
        // began at 8 and another write moved the store to 9, rows go in at 9 and those from 8 on
        // are kept.
        stamp = *current;
    }
    TSR_TRY(repositories::write_libraries(*conn, account_id, part.libraries));
    TSR_TRY(repositories::write_items(*conn, account_id, part.records, stamp));
    if (part.complete) {
        auto removed = repositories::prune_scope(*conn, account_id, part.library_id, since);
        TSR_TRY(removed);
        // Needs the prune's answer, and its removals already made, to tell which items have lost
        // their last scope.
        TSR_TRY(repositories::mark_unscoped_items_deleted(*conn, account_id, *removed, utc_now_rfc3339()));
    }
    TSR_TRY(tx->commit());
    return since;
}

}  // namespace tessarka::library
