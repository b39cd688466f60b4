// The repository of the table `libraries`.
#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "records/library_record.h"
#include "support/result.h"
#include "support/sqlite.h"

namespace tessarka::repositories {

// Maps the current row of a statement whose columns 0 to 11 are the library columns in table order.
// Columns are read in index order; the first that fails is the error.
Result<records::LocalLibraryRecord> map_library_row(const sqlite::Statement& stmt);

// The listing step: the next record of a library statement, nothing at its end, or the error that
// ends the listing.
Result<std::optional<records::LocalLibraryRecord>> next_library_row(sqlite::Statement& stmt);

// Every library of the account, most recently updated first; all rows or the first error.
Result<std::vector<records::LocalLibraryRecord>> list_libraries(sqlite::Connection& conn,
                                                                std::string_view account_id);

// Writes the records in one transaction, inserting new ids and replacing every column of existing
// ones; a record of another account, or any failure, leaves the table as it was.
Status upsert_libraries(sqlite::Connection& conn, std::string_view account_id,
                        const std::vector<records::LocalLibraryRecord>& records);

// The same writes inside the caller's open transaction, which commits them or, after a failure,
// rolls them back.
Status write_libraries(sqlite::Connection& conn, std::string_view account_id,
                       const std::vector<records::LocalLibraryRecord>& records);

}  // namespace tessarka::repositories
