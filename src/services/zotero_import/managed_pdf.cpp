// The import copies PDFs through the library store's managed PDF store.
#include "services/file_store/managed_pdf_store.h"
#include "services/zotero_import/import.h"

namespace tessarka::zotero {

ManagedPdfStore default_managed_pdf_store() {
    return [](const db::AppDataDir& app_data_dir, std::string_view account_id,
              const std::filesystem::path& source) {
        return file_store::store_managed_pdf(app_data_dir, account_id, source.native());
    };
}

}  // namespace tessarka::zotero
