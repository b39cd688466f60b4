#include "repositories/meta.h"

#include "support/time.h"

namespace tessarka::repositories {

Result<std::optional<std::string>> get_meta_value(sqlite::Connection& conn, std::string_view key) {
    auto stmt = conn.prepare("SELECT value FROM app_meta WHERE key = ?1");
    TSR_TRY(stmt);
    TSR_TRY(stmt->bind_text(1, key));
    auto row = stmt->step();
    TSR_TRY(row);
    if (!*row) return std::optional<std::string>();
    auto value = sqlite::read_text_column(*stmt, 0);
    TSR_TRY(value);
    return std::optional<std::string>(std::move(value).value());
}

Status set_meta_value(sqlite::Connection& conn, std::string_view key, std::string_view value) {
    const std::string now = utc_now_rfc3339();
    auto stmt = conn.prepare(
        "INSERT INTO app_meta (key, value, updated_at) VALUES (?1, ?2, ?3)\n"
        "         ON CONFLICT(key) DO UPDATE SET value = excluded.value, updated_at = excluded.updated_at");
    TSR_TRY(stmt);
    TSR_TRY(stmt->bind_text(1, key));
    TSR_TRY(stmt->bind_text(2, value));
    TSR_TRY(stmt->bind_text(3, now));
    return stmt->run();
}

}  // namespace tessarka::repositories
