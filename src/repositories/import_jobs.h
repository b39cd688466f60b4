// The repository of the table `zotero_import_jobs`: one row per finished import.
#pragma once

#include <cstdint>
#include <string_view>

#include "support/result.h"
#include "support/sqlite.h"

namespace tessarka::repositories {

// What a completed import run leaves behind.
struct CompletedImportJob {
    std::string_view id;
    std::string_view account_id;
    std::string_view source_path;  // the Zotero database as the import resolved it
    std::int64_t imported = 0;
    std::int64_t skipped = 0;
    std::int64_t failed = 0;
    std::string_view started_at;  // also its finishing time: one time stamps the whole run
};

// Writes the run's row as one statement: source type "sqlite", status "completed", no error.
Status insert_completed_import_job(sqlite::Connection& conn, const CompletedImportJob& job);

}  // namespace tessarka::repositories
