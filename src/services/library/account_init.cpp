#include "services/library/account_init.h"

#include "services/file_store/stale_temp_files.h"

namespace tessarka::library {

Result<records::AccountDbStatus> init_account_db(const db::AppDataDir& app_data_dir,
                                                 std::string_view account_id) {
    auto status = db::init_account_db(app_data_dir, account_id);
    TSR_TRY(status);
    if (auto folder = db::account_dir(app_data_dir, account_id))
        file_store::remove_stale_temp_files(*folder / "files");
    return status;
}

}  // namespace tessarka::library
