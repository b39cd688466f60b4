// The command body of mirror_local_scope: a scope's whole service listing written to the local
// store, a part at a time, and what the service no longer lists taken out of the scope once the
// last part is written.
//
// A mirror begins with its first part, which moves the store's write stamp on and answers it: the
// mirror's `since`. Each later part carries it back. Every member row written from the first part
// on (by the mirror or by any other write) carries a stamp at least `since`; the part marked
// complete then removes the scope's other member rows of service items without unsent changes
// (repositories/scopes.h), and marks deleted each of their items that is then in no scope. A
// mirror whose last part never comes (the read was cut) removes nothing: the parts it wrote hold
// items the service listed, as any page written back does.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "db/account_db.h"
#include "records/item_record.h"
#include "records/library_record.h"
#include "support/result.h"

namespace tessarka::library {

struct ScopeMirrorPart {
    // The scope mirrored; every record is written under it.
    std::string library_id;
    std::vector<records::LocalItemRecord> records;
    // Written first (the scope's own library row, which the items refer to).
    std::vector<records::LocalLibraryRecord> libraries;
    // The mirror's stamp, from its first part's answer; none for the first part.
    std::optional<std::int64_t> since;
    // The last part: the service's listing has been read to its end.
    bool complete = false;
};

// "item library_id does not match mirrored libraryId"
inline constexpr std::string_view kMirrorScopeMismatch = "item library_id does not match mirrored libraryId";
// A `since` that no mirror of this database answered: "unknown mirror stamp <n>"
std::string unknown_mirror_stamp_text(std::int64_t since);

// The mirror's `since`, or the first failure's text (the account and database texts of the
// upserts, the two above, SQLite's message). The part is written in one transaction, its pruning
// included: a failure leaves nothing of it written.
Result<std::int64_t> mirror_local_scope(const db::AppDataDir& app_data_dir, std::string_view account_id,
                                        const ScopeMirrorPart& part);

}  // namespace tessarka::library
