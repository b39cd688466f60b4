// Named metadata entries of an account database (table `app_meta`).
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "support/result.h"
#include "support/sqlite.h"

namespace tessarka::repositories {

// The entry's value, or nothing when no entry has this key (compared exactly). An entry whose value
// is not TEXT is an error, not an absent value.
Result<std::optional<std::string>> get_meta_value(sqlite::Connection& conn, std::string_view key);

// Writes the entry in one statement, stamping `updated_at` with the current time; an existing entry
// keeps its row and takes the new value and time.
Status set_meta_value(sqlite::Connection& conn, std::string_view key, std::string_view value);

}  // namespace tessarka::repositories
