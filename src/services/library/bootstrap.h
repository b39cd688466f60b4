// The command bodies of get_local_bootstrap_status and get_local_libraries: what an account's local
// database holds, and its libraries.
#pragma once

#include <string_view>
#include <vector>

#include "db/account_db.h"
#include "records/answers.h"
#include "records/library_record.h"
#include "support/result.h"

namespace tessarka::library {

// `initialSyncCompleted` is true only for the stored text "true", exactly; the counts are of the
// account's libraries and of its items not marked deleted; `lastSyncAt` is the stored text or null.
// `accountId` is the id as given. Four reads in autocommit mode on a connection of its own.
Result<records::LocalBootstrapStatus> get_local_bootstrap_status(const db::AppDataDir& app_data_dir,
                                                                 std::string_view account_id);

// The account's libraries, most recently updated first (then created, then name ascending); all of
// them or the first failure's text.
Result<std::vector<records::LocalLibraryRecord>> get_local_libraries(const db::AppDataDir& app_data_dir,
                                                                     std::string_view account_id);

}  // namespace tessarka::library
