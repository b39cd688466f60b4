// The library listing's statements: one page of a scope's entries (My Library or a collection) in
// a chosen order, with an optional keyword over titles and authors, the number of entries and
// whether any of them exists only on this machine.
//
// A scope lists the items it holds as members (repositories/scopes.h): an item is in every scope
// that holds it. An entry is a live member of the scope, except the service copy of an item whose
// local shadow (a local item carrying the copy's id as its server id) is a live member of the same
// scope: the shadow stands for both, so that no item is listed twice. Every order ends with the
// item id, in the direction of the key, so that the order is total and consecutive pages neither
// repeat nor skip an entry. The sort key and the order only choose among fixed statement texts;
// the keyword is bound as a parameter.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "records/item_record.h"
#include "support/result.h"
#include "support/sqlite.h"

namespace tessarka::repositories {

// The orders of the listing: the store's own (most recently updated first, as the items page) or
// one of the library table's sortable columns.
enum class ListingKey { Updated, Title, Year, Added };

struct ListingOrder {
    ListingKey key = ListingKey::Updated;
    bool descending = false;  // not used by ListingKey::Updated, whose order is fixed
};

// A keyword as the statements bind it: the LIKE pattern over titles and author names (the keyword
// between two %, with \, % and _ escaped by \), and for the author names, when the keyword writes
// the same way in JSON text, the pattern over the stored JSON text that lets most items skip the
// parse of their authors.
struct ListingKeyword {
    std::string pattern;
    std::optional<std::string> json_pattern;
};

// The keyword's patterns; an empty keyword matches everything and has none.
std::optional<ListingKeyword> listing_keyword(std::string_view keyword);

// The statement texts (their query plans are checked by the tests). A page without a keyword walks
// its order's index of the member rows; a keyword's page takes the item ids of its matches from
// the scope's member rows, sorts them by the order's key and reads the page's rows. The count
// walks the scope's member rows.
//   page:  ?1 account, ?2 scope, ?3 limit, ?4 offset, ?5 pattern, ?6 JSON pattern
//   count: ?1 account, ?2 scope, ?5 pattern, ?6 JSON pattern
std::string listing_page_sql(ListingOrder order, bool with_keyword, bool with_json_prefilter);
std::string listing_count_sql(bool with_keyword, bool with_json_prefilter);
// ?1 account, ?2 scope: 1 when a live member of the scope has neither a server id nor the origin
// "server", else 0.
extern const std::string_view kListingHasLocalOnlySql;

// One page of the scope's entries, in the order given.
Result<std::vector<records::LocalItemRecord>> list_entries(sqlite::Connection& conn,
                                                           std::string_view account_id,
                                                           std::string_view library_id, ListingOrder order,
                                                           const std::optional<ListingKeyword>& keyword,
                                                           std::uint64_t offset, std::uint32_t limit);

// The number of the scope's entries that the keyword matches (all of them without one).
Result<std::int64_t> count_entries(sqlite::Connection& conn, std::string_view account_id,
                                   std::string_view library_id, const std::optional<ListingKeyword>& keyword);

// Whether the scope holds a live item that only this machine knows.
Result<bool> has_local_only_items(sqlite::Connection& conn, std::string_view account_id,
                                  std::string_view library_id);

// The live service copies in the scope whose ids are the given server ids (the shadows' copies
// that a page leaves out), in id order.
Result<std::vector<records::LocalItemRecord>> list_server_copies(sqlite::Connection& conn,
                                                                 std::string_view account_id,
                                                                 std::string_view library_id,
                                                                 const std::vector<std::string>& server_ids);

}  // namespace tessarka::repositories
