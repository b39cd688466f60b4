// The command body of init_account_db: the account's folders and database, created and migrated.
#pragma once

#include <string_view>

#include "db/account_db.h"
#include "records/answers.h"
#include "support/result.h"

namespace tessarka::library {

// Creates the account's folders (`db`, `files`, `tmp`) and database when missing, migrates it,
// adds the speed indexes that are missing, records the schema version and the time of this
// initialisation, removes the temporary copies that killed runs of the program left in the
// account's store folder (file_store::remove_stale_temp_files), and answers the status. Runs every
// step on every call.
Result<records::AccountDbStatus> init_account_db(const db::AppDataDir& app_data_dir,
                                                 std::string_view account_id);

}  // namespace tessarka::library
