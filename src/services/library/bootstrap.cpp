/*
 * Answers two questions about an account's local database, each on a connection opened for that
 * call. The status is filled field by field and returned only when every read has succeeded, while
 * the library list is passed on as the repository gives it.
 */
#include "services/library/bootstrap.h"

#include "repositories/counts.h"
#include "repositories/libraries.h"
#include "repositories/meta.h"

namespace tessarka::library {

Result<records::LocalBootstrapStatus> get_local_bootstrap_status(const db::AppDataDir& app_data_dir,
                                                                 std::string_view account_id) {
    auto conn = db::open_account_db(app_data_dir, account_id);
    TSR_TRY(conn);

    records::LocalBootstrapStatus status;
    status.account_id = std::string(account_id);

    // No transaction spans these reads, so a write by another connection in between may show only
    // in the later fields.
    auto initial_sync = repositories::get_meta_value(*conn, "initial_sync_completed");
    TSR_TRY(initial_sync);
    // A key that was never stored counts as false, and so does "TRUE".
    status.initial_sync_completed = initial_sync->has_value() && **initial_sync == "true";

    auto libraries = repositories::count_libraries(*conn, account_id);
    TSR_TRY(libraries);
    status.library_count = *libraries;

    auto items = repositories::count_items(*conn, account_id);
    TSR_TRY(items);
    status.item_count = *items;

    auto last_sync = repositories::get_meta_value(*conn, "last_sync_at");
    TSR_TRY(last_sync);
    status.last_sync_at = std::move(last_sync).value();
    return status;
}

Result<std::vector<records::LocalLibraryRecord>> get_local_libraries(const db::AppDataDir& app_data_dir,
                                                                     std::string_view account_id) {
    auto conn = db::open_account_db(app_data_dir, account_id);
    TSR_TRY(conn);
    return repositories::list_libraries(*conn, account_id);
}

}  // namespace tessarka::library
