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
                          const std::vector<records::LocalItemRecord>& records) {
    auto conn = db::open_account_db(app_data_dir, account_id);
    TSR_TRY(conn);
    return repositories::upsert_items(*conn, account_id, records);
}

}  // namespace tessarka::library
