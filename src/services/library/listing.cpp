/*
 * Answers listing pages from connections that stay open between calls, with counts remembered
 * beside each connection. list() gets its connection from connection_for(), reads the items, files
 * and server copies in one transaction, and then reuses a remembered count or counts anew. The
 * kept connections and each list of counts run from least to most recently used: a hit moves to
 * the back, and the front goes when the limit is passed. mutex_ is held for the whole of list(),
 * so calls on one object run one after another.
 */
#include "services/library/listing.h"

#include <fmt/format.h>
#include <sqlite3.h>
#include <sys/stat.h>

#include <algorithm>
#include <set>
#include <utility>

#include "db/migrations/migrations.h"
#include "repositories/files.h"

namespace tessarka::library {

namespace {

// Accounts whose connection stays open; a desktop has one signed-in account at a time.
constexpr std::size_t kKeptAccounts = 4;
// Counts remembered per account database (libraries times keywords).
constexpr std::size_t kCountsPerAccount = 16;
// The page cache of a kept connection, in KiB: a keyword search reads every row of a large
// library, which then stays in memory for the next search instead of being read again.
constexpr std::string_view kKeptCacheSize = "PRAGMA cache_size = -32768";
// Item ids per statement of the files read, below a connection's parameter limit.
constexpr std::size_t kIdsPerFilesStatement = 32000;

struct KeyName {
    std::string_view name;
    repositories::ListingKey key;
};
// The same names are spelled out in unknown_listing_key_text(), which does not follow this table,
// so a new key must be added in both places.
constexpr KeyName kKeyNames[] = {
    {"title", repositories::ListingKey::Title},
    {"publish_date", repositories::ListingKey::Year},
    {"created_at", repositories::ListingKey::Added},
};

// The file rows of the page's items in item id order, whatever the number of items.
Result<std::vector<records::LocalFileRecord>> files_of(sqlite::Connection& conn, std::string_view account_id,
                                                       const std::vector<records::LocalItemRecord>& items) {
    std::vector<std::string> ids;
    ids.reserve(items.size());
    for (const auto& item : items) ids.push_back(item.id);
    std::sort(ids.begin(), ids.end());
    std::vector<records::LocalFileRecord> out;
    // Sorted ids are cut into rising ranges, so joining the chunks keeps the order: 70000 ids give
    // 32000, 32000 and 6000. An empty page runs no statement.
    for (std::size_t from = 0; from < ids.size(); from += kIdsPerFilesStatement) {
        const auto to = std::min(ids.size(), from + kIdsPerFilesStatement);
        std::vector<std::string> chunk(ids.begin() + static_cast<std::ptrdiff_t>(from),
                                       ids.begin() + static_cast<std::ptrdiff_t>(to));
        auto files = repositories::list_files_of_items(conn, account_id, chunk);
        TSR_TRY(files);
        for (auto& file : *files) out.push_back(std::move(file));
    }
    return out;
}

// The server ids of the page's shadows: local items that carry the id of a service item.
std::vector<std::string> shadowed_ids(const std::vector<records::LocalItemRecord>& items) {
    // The set drops repeats, so a server id shared by several local items is asked for once.
    std::set<std::string> ids;
    for (const auto& item : items) {
        if (item.origin != "server" && item.server_id && !item.server_id->empty())
            ids.insert(*item.server_id);
    }
    return {ids.begin(), ids.end()};
}

// SQLite changes this value when another connection commits, not for the asking connection's own
// writes, so list() pairs it with a count of those. Values are comparable only within one
// connection.
Result<std::int64_t> data_version(sqlite::Connection& conn) {
    auto stmt = conn.prepare("PRAGMA data_version");
    TSR_TRY(stmt);
    return sqlite::query_single_integer(*stmt);
}

}  // namespace

std::optional<repositories::ListingKey> listing_key_named(std::string_view name) {
    for (const auto& entry : kKeyNames)
        if (entry.name == name) return entry.key;
    return std::nullopt;
}

std::string unknown_listing_key_text(std::string_view name) {
    return fmt::format("unknown variant `{}`, expected one of `title`, `publish_date`, `created_at`", name);
}

std::string unknown_listing_direction_text(std::string_view name) {
    return fmt::format("unknown variant `{}`, expected `asc` or `desc`", name);
}

std::size_t ListingConnections::open_count() {
    std::lock_guard lock(mutex_);
    return kept_.size();
}

// The caller must hold mutex_, and use the pointer only under that same lock, since a later call
// may erase the entry. Reordering kept_ does not move the Kept objects, because the list holds
// them by unique_ptr.
Result<ListingConnections::Kept*> ListingConnections::connection_for(const db::AppDataDir& app_data_dir,
                                                                     std::string_view account_id) {
    auto path = db::account_db_path(app_data_dir, account_id);
    TSR_TRY(path);
    const auto same_path = [&](const std::unique_ptr<Kept>& k) { return k->path == *path; };
    struct stat st {};
    // Checked on every call, because an open connection would go on working with a deleted file.
    if (::stat(path->c_str(), &st) != 0) {
        std::erase_if(kept_, same_path);
        return Err("account database is not initialized");
    }
    const auto it = std::find_if(kept_.begin(), kept_.end(), same_path);
    if (it != kept_.end()) {
        // A file replaced under the same path has another device or inode; the old connection
        // would still read the old file, so it is dropped and a new one opened below.
        if ((*it)->device == st.st_dev && (*it)->inode == st.st_ino) {
            std::rotate(it, it + 1, kept_.end());
            return kept_.back().get();
        }
        kept_.erase(it);
    }
    auto conn = db::open_account_db(app_data_dir, account_id);
    TSR_TRY(conn);
    TSR_TRY(db::ensure_speed_indexes(*conn));
    TSR_TRY(conn->execute_batch(kKeptCacheSize));
    // Device and inode come from before the open. If the file was swapped in between, the next
    // call sees a mismatch and opens again.
    kept_.push_back(std::make_unique<Kept>(Kept{*path, st.st_dev, st.st_ino, std::move(conn).value(), {}}));
    if (kept_.size() > kKeptAccounts) kept_.erase(kept_.begin());
    return kept_.back().get();
}

Result<records::LocalListingPage> ListingConnections::list(const db::AppDataDir& app_data_dir,
                                                           std::string_view account_id,
                                                           const ListingRequest& request) {
    std::lock_guard lock(mutex_);
    auto kept = connection_for(app_data_dir, account_id);
    TSR_TRY(kept);
    Kept& k = **kept;
    sqlite::Connection& conn = k.conn;
    const auto keyword = repositories::listing_keyword(request.keyword);

    auto tx = sqlite::Transaction::begin(conn);
    TSR_TRY(tx);
    records::LocalListingPage page;
    auto items = repositories::list_entries(conn, account_id, request.library_id, request.order, keyword,
                                            request.offset, request.limit);
    TSR_TRY(items);
    page.items = std::move(items).value();
    auto files = files_of(conn, account_id, page.items);
    TSR_TRY(files);
    page.files = std::move(files).value();
    auto copies =
        repositories::list_server_copies(conn, account_id, request.library_id, shadowed_ids(page.items));
    TSR_TRY(copies);
    page.server_copies = std::move(copies).value();

    // The snapshot read above is the one counted: a count taken at the same data version (and with
    // no write of this connection since) still holds.
    auto version = data_version(conn);
    TSR_TRY(version);
    const std::int64_t own_changes = sqlite3_total_changes64(conn.handle());
    // Order, offset and limit are not compared because the counts do not depend on them, so all
    // pages of one search share an entry.
    const auto counted = std::find_if(k.counts.begin(), k.counts.end(), [&](const Counted& c) {
        return c.account_id == account_id && c.library_id == request.library_id &&
               c.keyword == request.keyword;
    });
    // Both marks must match: a count taken at version 7 with 0 own changes does not hold at 8 and
    // 0, nor at 7 and 3.
    if (counted != k.counts.end() && counted->data_version == *version &&
        counted->own_changes == own_changes) {
        page.total = counted->total;
        page.has_local_only = counted->has_local_only;
        std::rotate(counted, counted + 1, k.counts.end());
    } else {
        // The outdated entry goes first; left in place, it would be found before the new one on
        // the next call.
        if (counted != k.counts.end()) k.counts.erase(counted);
        auto total = repositories::count_entries(conn, account_id, request.library_id, keyword);
        TSR_TRY(total);
        auto local_only = repositories::has_local_only_items(conn, account_id, request.library_id);
        TSR_TRY(local_only);
        page.total = *total;
        page.has_local_only = *local_only;
        k.counts.push_back(Counted{std::string(account_id), request.library_id, request.keyword, *version,
                                   own_changes, page.total, page.has_local_only});
        if (k.counts.size() > kCountsPerAccount) k.counts.erase(k.counts.begin());
    }
    // Ends the read transaction on a connection that outlives this call; the page is answered only
    // if that succeeds.
    TSR_TRY(tx->commit());
    return page;
}

}  // namespace tessarka::library
