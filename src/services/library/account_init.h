// The command body of init_account_db.
#pragma once

#include <string_view>

#include "db/account_db.h"
#include "records/answers.h"
#include "support/result.h"

namespace tessarka::library {

// db::init_account_db, then the removal of the temporary copies that killed runs of the program
// left in the account's store folder (file_store::remove_stale_temp_files).
Result<records::AccountDbStatus> init_account_db(const db::AppDataDir& app_data_dir, std::string_view account_id);

}  // namespace tessarka::library
