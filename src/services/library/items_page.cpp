/*
 * Reads one page of items, then the files of exactly those items, then the scope's total. No
 * transaction spans the three statements, so a write by another connection in between can make the
 * total disagree with the page.
 */
#include "services/library/items_page.h"

#include <string>
#include <vector>

#include "repositories/counts.h"
#include "repositories/files.h"
#include "repositories/items.h"

namespace tessarka::library {

Result<records::LocalItemsPage> get_local_items(const db::AppDataDir& app_data_dir,
                                                std::string_view account_id, std::string_view library_id,
                                                std::uint32_t page, std::uint32_t page_size) {
    auto conn = db::open_account_db(app_data_dir, account_id);
    TSR_TRY(conn);

    auto items = repositories::list_item_page(*conn, account_id, library_id, page, page_size);
    TSR_TRY(items);

    records::LocalItemsPage answer;
    // An empty page has no ids to ask for, so the files query is skipped, but the total is still
    // counted below.
    if (!items->empty()) {
        std::vector<std::string> ids;
        ids.reserve(items->size());
        for (const auto& item : *items) ids.push_back(item.id);
        auto files = repositories::list_files_of_items(*conn, account_id, ids);
        TSR_TRY(files);
        answer.files = std::move(files).value();
    }
    answer.items = std::move(items).value();

    auto total = repositories::count_library_items(*conn, account_id, library_id);
    TSR_TRY(total);
    answer.total = *total;
    return answer;
}

}  // namespace tessarka::library
