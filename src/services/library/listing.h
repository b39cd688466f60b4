// The command body of list_local_items: one page of a library's listing from the account's local
// database, ordered, matched, paged and counted by SQLite (repositories/listing.h says what an
// entry is and how each order runs).
//
// The listing keeps one connection per account database open between calls, so that a page costs
// its statements only: no open, no settings batch, no schema read. A kept connection is reopened
// when the file at the account's path is no longer the one it opened (the account's folder was
// removed and created again), and forgotten when nothing is there. The count of a library's
// entries (and whether any is only on this machine) is remembered per keyword until the database
// changes, which SQLite's data version tells: paging through a listing counts it once.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "db/account_db.h"
#include "records/answers.h"
#include "repositories/listing.h"
#include "support/result.h"
#include "support/sqlite.h"

namespace tessarka::library {

// The sort keys the pages send, by the library table's column names.
std::optional<repositories::ListingKey> listing_key_named(std::string_view name);
// "unknown variant `<name>`, expected one of `title`, `publish_date`, `created_at`"
std::string unknown_listing_key_text(std::string_view name);
// "unknown variant `<name>`, expected `asc` or `desc`"
std::string unknown_listing_direction_text(std::string_view name);

struct ListingRequest {
    std::string library_id;
    std::uint64_t offset = 0;
    std::uint32_t limit = 0;
    repositories::ListingOrder order;
    // Matched as given; empty matches every entry.
    std::string keyword;
};

class ListingConnections {
  public:
    ListingConnections() = default;
    ListingConnections(const ListingConnections&) = delete;
    ListingConnections& operator=(const ListingConnections&) = delete;

    // The page, or the first failure's text: the account id's and the data folder's texts, "account
    // database is not initialized" when the account has no database file, else SQLite's message.
    // The account id opens the trimmed account's database and is compared with `account_id` as
    // given. Every statement of a page reads one snapshot of the database.
    Result<records::LocalListingPage> list(const db::AppDataDir& app_data_dir, std::string_view account_id,
                                           const ListingRequest& request);

    // How many account databases are open now.
    std::size_t open_count();

  private:
    struct Counted {
        std::string account_id;
        std::string library_id;
        std::string keyword;
        std::int64_t data_version = 0;
        std::int64_t own_changes = 0;
        std::int64_t total = 0;
        bool has_local_only = false;
    };
    struct Kept {
        std::filesystem::path path;
        dev_t device = 0;
        ino_t inode = 0;
        sqlite::Connection conn;
        std::vector<Counted> counts;  // the most recently used last
    };

    Result<Kept*> connection_for(const db::AppDataDir& app_data_dir, std::string_view account_id);

    std::mutex mutex_;
    std::vector<std::unique_ptr<Kept>> kept_;  // the most recently used last
};

}  // namespace tessarka::library
