/*
 * Resolves one id in two rounds, first as an item, then as a file row, and both end in
 * detail_of(), which joins the item with the file and works out the path. The item round wins, so
 * an id that named both would answer the item with its primary file.
 */
#include "services/library/item_detail.h"

#include <optional>
#include <utility>

#include "repositories/files.h"
#include "repositories/items.h"
#include "services/file_store/managed_pdf_store.h"

namespace tessarka::library {

namespace {

// The answer for an item and the file that stands for it (or none).
Result<records::LocalItemDetail> detail_of(const db::AppDataDir& app_data_dir, std::string_view account_id,
                                           records::LocalItemRecord item,
                                           std::optional<records::LocalFileRecord> file) {
    records::LocalItemDetail detail;
    detail.item = std::move(item);
    if (file) {
        auto account_folder = db::account_dir(app_data_dir, account_id);
        TSR_TRY(account_folder);
        // "a.pdf" gives a path below the files folder; "../a.pdf" gives none, yet primary_file is
        // still filled, so the row stays visible to the caller.
        if (const auto path = file_store::managed_file_path(*account_folder, file->managed_rel_path)) {
            detail.primary_file_absolute_path = db::path_text(*path);
        }
        // Moved last, because the path above is built from the file's managed_rel_path.
        detail.primary_file = std::move(file);
    }
    return detail;
}

}  // namespace

Result<records::LocalItemDetail> get_local_item_detail(const db::AppDataDir& app_data_dir,
                                                       std::string_view account_id,
                                                       std::string_view item_or_file_id) {
    auto conn = db::open_account_db(app_data_dir, account_id);
    TSR_TRY(conn);

    auto item = repositories::get_item(*conn, account_id, item_or_file_id);
    TSR_TRY(item);
    if (item->has_value()) {
        auto primary = repositories::get_primary_file(*conn, account_id, (*item)->id);
        TSR_TRY(primary);
        // An empty optional is passed on as it is: an item without a file is a valid answer.
        return detail_of(app_data_dir, account_id, std::move(**item), std::move(primary).value());
    }

    auto file = repositories::get_file(*conn, account_id, item_or_file_id);
    TSR_TRY(file);
    if (!file->has_value()) return Err("local item detail not found");
    auto owner = repositories::get_item(*conn, account_id, (*file)->item_id);
    TSR_TRY(owner);
    if (!owner->has_value()) return Err("local item not found for file");
    return detail_of(app_data_dir, account_id, std::move(**owner), std::move(file).value());
}

}  // namespace tessarka::library
