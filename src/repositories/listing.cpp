#include "repositories/listing.h"

#include <fmt/format.h>

#include <algorithm>
#include <limits>

#include "repositories/column_reads.h"
#include "repositories/items.h"

namespace tessarka::repositories {

namespace {

// The scope's entries: its live member rows, less the service copies that a live shadow in the
// same scope stands for. The copy test probes the items' index on (account, server id) for a
// shadow and the shadow's own member row of the scope, so it costs two index probes for a service
// copy and nothing for other rows (the origin is in every listing index).
constexpr std::string_view kEntries =
    "FROM item_scopes\n"
    "WHERE account_id = ?1 AND scope_id = ?2 AND is_deleted = 0\n"
    "  AND NOT (origin = 'server' AND EXISTS (SELECT 1 FROM items AS shadow, item_scopes AS held\n"
    "    WHERE shadow.account_id = item_scopes.account_id AND shadow.server_id = item_scopes.item_id\n"
    "      AND shadow.is_deleted = 0 AND shadow.origin <> 'server'\n"
    "      AND held.account_id = item_scopes.account_id AND held.scope_id = item_scopes.scope_id\n"
    "      AND held.item_id = shadow.id))\n";

// The keyword over the title and over each author name of the stored JSON array (a name is a
// text, or an object's `name`). Text that is not JSON names no author. With the prefilter, only
// the items whose JSON text holds the keyword as written in JSON have their authors parsed.
std::string keyword_condition(bool with_json_prefilter) {
    std::string sql = "  AND (title LIKE ?5 ESCAPE '\\' OR (";
    if (with_json_prefilter) sql += "authors_json LIKE ?6 ESCAPE '\\' AND ";
    sql +=
        "EXISTS (SELECT 1 FROM json_each(CASE WHEN json_valid(authors_json) THEN authors_json END)\n"
        "    WHERE (CASE type WHEN 'object' THEN json_extract(value, '$.name') ELSE value END)"
        " LIKE ?5 ESCAPE '\\')))\n";
    return sql;
}

// The order's terms, over the member rows or over the items (`of_items`): the key, then the item
// id in the key's direction. `unindexed` puts a unary plus before each term, which no index can
// give in order: the matches of a keyword are then collected from the scope's member rows (which
// hold every column a match and its sort key need) and sorted, instead of walking an order's index
// and reading every row it passes for the keyword.
std::string order_terms(ListingOrder order, bool unindexed, bool of_items = false) {
    const char* plus = unindexed ? "+" : "";
    const char* dir = order.descending ? "DESC" : "ASC";
    const char* id = of_items ? "id" : "item_id";
    switch (order.key) {
        case ListingKey::Updated:
            return fmt::format("{0}updated_at DESC, {0}created_at DESC, {0}title ASC, {0}{1} ASC", plus, id);
        case ListingKey::Title:
            // Blanks around a title neither show nor count; letters compare without ASCII case. A
            // member row holds the title so (its title key).
            return fmt::format("{0}{1} COLLATE NOCASE {2}, {0}{3} {2}", plus,
                               of_items ? "trim(title)" : "title_key", dir, id);
        case ListingKey::Year:
            return fmt::format("{0}year {1}, {0}{2} {1}", plus, dir, id);
        case ListingKey::Added:
            return fmt::format("{0}created_at {1}, {0}{2} {1}", plus, dir, id);
    }
    return id;
}

// `text` for a LIKE pattern with ESCAPE '\': the escape character itself, % and _ escaped.
void append_like_literal(std::string& out, std::string_view text) {
    for (const char c : text) {
        if (c == '\\' || c == '%' || c == '_') out += '\\';
        out += c;
    }
}

Status bind_keyword(sqlite::Statement& stmt, const std::optional<ListingKeyword>& keyword) {
    if (!keyword) return Ok();
    TSR_TRY(stmt.bind_text(5, keyword->pattern));
    if (keyword->json_pattern) TSR_TRY(stmt.bind_text(6, *keyword->json_pattern));
    return Ok();
}

bool with_prefilter(const std::optional<ListingKeyword>& keyword) {
    return keyword && keyword->json_pattern.has_value();
}

// Ids per statement of `list_server_copies`, below the parameter limit of a connection.
constexpr std::size_t kIdsPerStatement = 32000;

}  // namespace

// The scope's member rows first (CROSS JOIN keeps that order): the walk stops at the first item
// only this machine knows.
const std::string_view kListingHasLocalOnlySql =
    "SELECT EXISTS (SELECT 1 FROM item_scopes CROSS JOIN items\n"
    "  WHERE item_scopes.account_id = ?1 AND item_scopes.scope_id = ?2 AND item_scopes.is_deleted = 0\n"
    "    AND item_scopes.origin <> 'server' AND items.id = item_scopes.item_id AND items.server_id IS NULL)";

std::optional<ListingKeyword> listing_keyword(std::string_view keyword) {
    if (keyword.empty()) return std::nullopt;
    ListingKeyword out;
    out.pattern = "%";
    append_like_literal(out.pattern, keyword);
    out.pattern += "%";
    // A keyword without a quote, a backslash or a control character is written in JSON text as
    // it is, by this program and by the pages alike: a name holding it leaves it in the text.
    bool plain = true;
    for (const char c : keyword) {
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || c == '"' || c == '\\') plain = false;
    }
    if (plain) out.json_pattern = out.pattern;
    return out;
}

std::string listing_page_sql(ListingOrder order, bool with_keyword, bool with_json_prefilter) {
    // The item ids of the page from the scope's member rows (from the order's index, or, for a
    // keyword, its matches sorted), then the items' rows in the same order: the copies in the
    // member rows are the items' own values.
    std::string inner = "SELECT item_id ";
    inner += kEntries;
    if (with_keyword) inner += keyword_condition(with_json_prefilter);
    inner += "ORDER BY " + order_terms(order, with_keyword) + "\nLIMIT ?3 OFFSET ?4";
    return select_columns(
        kItemColumns, "FROM items\nWHERE id IN (" + inner + ")\nORDER BY " + order_terms(order, false, true));
}

std::string listing_count_sql(bool with_keyword, bool with_json_prefilter) {
    std::string sql = "SELECT COUNT(*)\n";
    sql += kEntries;
    if (with_keyword) sql += keyword_condition(with_json_prefilter);
    return sql;
}

Result<std::vector<records::LocalItemRecord>> list_entries(sqlite::Connection& conn,
                                                           std::string_view account_id,
                                                           std::string_view library_id, ListingOrder order,
                                                           const std::optional<ListingKeyword>& keyword,
                                                           std::uint64_t offset, std::uint32_t limit) {
    if (limit == 0) return std::vector<records::LocalItemRecord>();
    auto stmt = conn.prepare(listing_page_sql(order, keyword.has_value(), with_prefilter(keyword)));
    TSR_TRY(stmt);
    TSR_TRY(stmt->bind_text(1, account_id));
    TSR_TRY(stmt->bind_text(2, library_id));
    TSR_TRY(stmt->bind_int64(3, limit));
    // An offset beyond the signed range lies past any library: it reads as the largest.
    const auto max_i64 = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
    TSR_TRY(stmt->bind_int64(4, static_cast<std::int64_t>(offset > max_i64 ? max_i64 : offset)));
    TSR_TRY(bind_keyword(*stmt, keyword));
    return collect_item_rows(*stmt);
}

Result<std::int64_t> count_entries(sqlite::Connection& conn, std::string_view account_id,
                                   std::string_view library_id,
                                   const std::optional<ListingKeyword>& keyword) {
    auto stmt = conn.prepare(listing_count_sql(keyword.has_value(), with_prefilter(keyword)));
    TSR_TRY(stmt);
    TSR_TRY(stmt->bind_text(1, account_id));
    TSR_TRY(stmt->bind_text(2, library_id));
    TSR_TRY(bind_keyword(*stmt, keyword));
    return sqlite::query_single_integer(*stmt);
}

Result<bool> has_local_only_items(sqlite::Connection& conn, std::string_view account_id,
                                  std::string_view library_id) {
    auto stmt = conn.prepare(kListingHasLocalOnlySql);
    TSR_TRY(stmt);
    TSR_TRY(stmt->bind_text(1, account_id));
    TSR_TRY(stmt->bind_text(2, library_id));
    auto found = sqlite::query_single_integer(*stmt);
    TSR_TRY(found);
    return *found != 0;
}

Result<std::vector<records::LocalItemRecord>> list_server_copies(sqlite::Connection& conn,
                                                                 std::string_view account_id,
                                                                 std::string_view library_id,
                                                                 const std::vector<std::string>& server_ids) {
    std::vector<records::LocalItemRecord> out;
    for (std::size_t from = 0; from < server_ids.size(); from += kIdsPerStatement) {
        const std::size_t n = std::min(kIdsPerStatement, server_ids.size() - from);
        std::string placeholders;
        for (std::size_t i = 0; i < n; ++i) placeholders += i == 0 ? "?" : ",?";
        auto stmt = conn.prepare(select_columns(kItemColumns,
                                                "FROM items\n"
                                                "WHERE id IN (SELECT item_id FROM item_scopes\n"
                                                "  WHERE account_id = ? AND scope_id = ? AND is_deleted = 0\n"
                                                "    AND origin = 'server' AND item_id IN (" +
                                                    placeholders + "))\nORDER BY id"));
        TSR_TRY(stmt);
        TSR_TRY(stmt->bind_text(1, account_id));
        TSR_TRY(stmt->bind_text(2, library_id));
        int index = 3;
        for (std::size_t i = 0; i < n; ++i) TSR_TRY(stmt->bind_text(index++, server_ids[from + i]));
        auto rows = collect_item_rows(*stmt);
        TSR_TRY(rows);
        for (auto& row : *rows) out.push_back(std::move(row));
    }
    return out;
}

}  // namespace tessarka::repositories
