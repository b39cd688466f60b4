/*
 * Opens the account's database for each call and hands the records to the repositories. Libraries
 * alone, or items alone, go through a single repository call; items that come with libraries are
 * written under a transaction begun here.
 */
#include "services/library/upserts.h"

#include "repositories/items.h"
#include "repositories/libraries.h"

namespace tessarka::library {

Status upsert_local_libraries(const db::AppDataDir& app_data_dir, std::string_view account_id,
                              const std::vector<records::LocalLibraryRecord>& records) {
    auto conn = db::open_account_db(app_data_dir, account_id);
    TSR_TRY(conn);
    return repositories::upsert_libraries(*conn, account_id, records);
}

Status upsert_local_items(const db::AppDataDir& app_data_dir, std::string_view account_id,
                          const std::vector<records::LocalItemRecord>& records,
                          const std::vector<records::LocalLibraryRecord>& libraries) {
    auto conn = db::open_account_db(app_data_dir, account_id);
    TSR_TRY(conn);
    if (libraries.empty()) return repositories::upsert_items(*conn, account_id, records);
    auto tx = sqlite::Transaction::begin(*conn);
    TSR_TRY(tx);
    // Libraries go before items because an item's foreign key needs its library row. A failure in
    // either returns before the commit, so neither is kept.
    TSR_TRY(repositories::write_libraries(*conn, account_id, libraries));
    TSR_TRY(repositories::write_items(*conn, account_id, records));
    return tx->commit();
}

}  // namespace tessarka::library
