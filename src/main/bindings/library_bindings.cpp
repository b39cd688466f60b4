// The twelve local-library commands: init_account_db, get_local_bootstrap_status,
// get_local_libraries, get_local_items, list_local_items, get_local_item_detail, mark_local_items_deleted,
// upsert_local_libraries, upsert_local_items, mirror_local_scope, copy_file_to_managed_store and
// open_managed_pdf.
//
// Each takes the application data folder from the application (never from the arguments body: a
// key `app` there means nothing), binds its keyed arguments in order and stops at the first that
// cannot be bound, runs its body on this (the UI) thread and answers with the body's record as
// JSON, null for a body that answers nothing, or the body's error text unchanged. Text arguments
// reach the bodies exactly as sent. A record array is refused as a whole at its first element that
// does not decode, with that element's text.
#include "db/account_db.h"
#include "main/bindings/bindings.h"
#include "main/bindings/call_args.h"
#include "main/shell.h"
#include "records/answers.h"
#include "records/item_record.h"
#include "records/library_record.h"
#include "services/file_store/managed_pdf_store.h"
#include "services/library/account_init.h"
#include "services/library/bootstrap.h"
#include "services/library/item_detail.h"
#include "services/library/items_page.h"
#include "services/library/listing.h"
#include "services/library/scope_mirror.h"
#include "services/library/soft_delete.h"
#include "services/library/upserts.h"

namespace tessarka::bindings {

void init_account_db(Shell& shell, platform::CommandCall& call) {
    CallArgs args(call);
    TSR_BIND(account_id, "accountId", json::read_string);
    answer_record(call, library::init_account_db(shell.app().app_data_dir(), *account_id));
}

void get_local_bootstrap_status(Shell& shell, platform::CommandCall& call) {
    CallArgs args(call);
    TSR_BIND(account_id, "accountId", json::read_string);
    answer_record(call, library::get_local_bootstrap_status(shell.app().app_data_dir(), *account_id));
}

void get_local_libraries(Shell& shell, platform::CommandCall& call) {
    CallArgs args(call);
    TSR_BIND(account_id, "accountId", json::read_string);
    answer_record(call, library::get_local_libraries(shell.app().app_data_dir(), *account_id));
}

void get_local_items(Shell& shell, platform::CommandCall& call) {
    CallArgs args(call);
    TSR_BIND(account_id, "accountId", json::read_string);
    TSR_BIND(library_id, "libraryId", json::read_string);
    TSR_BIND(page, "page", json::read_u32);
    TSR_BIND(page_size, "pageSize", json::read_u32);
    answer_record(call, library::get_local_items(shell.app().app_data_dir(), *account_id, *library_id, *page,
                                                 *page_size));
}

void list_local_items(Shell& shell, platform::CommandCall& call) {
    CallArgs args(call);
    TSR_BIND(account_id, "accountId", json::read_string);
    TSR_BIND(library_id, "libraryId", json::read_string);
    TSR_BIND(offset, "offset", json::read_u32);
    TSR_BIND(limit, "limit", json::read_u32);
    TSR_BIND_OPTIONAL(sort_by, "sortBy", json::read_string);
    TSR_BIND_OPTIONAL(sort_order, "sortOrder", json::read_string);
    TSR_BIND_OPTIONAL(keyword, "keyword", json::read_string);
    library::ListingRequest request;
    request.library_id = std::move(*library_id);
    request.offset = *offset;
    request.limit = *limit;
    // Without a sort key the store's own order; a key without a direction ascends. The names
    // choose among fixed statements and never reach SQL themselves.
    if (*sort_by) {
        const auto key = library::listing_key_named(**sort_by);
        if (!key)
            return reject(
                call, json::bind_error(call.name, "sortBy", library::unknown_listing_key_text(**sort_by)));
        request.order.key = *key;
    }
    if (*sort_order && **sort_order != "asc") {
        if (**sort_order != "desc") {
            return reject(call, json::bind_error(call.name, "sortOrder",
                                                 library::unknown_listing_direction_text(**sort_order)));
        }
        request.order.descending = true;
    }
    if (*keyword) request.keyword = std::move(**keyword);
    answer_record(call, shell.listing.list(shell.app().app_data_dir(), *account_id, request));
}

void get_local_item_detail(Shell& shell, platform::CommandCall& call) {
    CallArgs args(call);
    TSR_BIND(account_id, "accountId", json::read_string);
    TSR_BIND(item_or_file_id, "itemOrFileId", json::read_string);
    answer_record(call,
                  library::get_local_item_detail(shell.app().app_data_dir(), *account_id, *item_or_file_id));
}

void mark_local_items_deleted(Shell& shell, platform::CommandCall& call) {
    CallArgs args(call);
    TSR_BIND(account_id, "accountId", json::read_string);
    TSR_BIND(ids, "itemOrFileIds", json::read_string_array);
    answer(call, library::mark_local_items_deleted(shell.app().app_data_dir(), *account_id, *ids));
}

void upsert_local_libraries(Shell& shell, platform::CommandCall& call) {
    CallArgs args(call);
    TSR_BIND(account_id, "accountId", json::read_string);
    TSR_BIND(records, "records", records::read_library_records);
    answer(call, library::upsert_local_libraries(shell.app().app_data_dir(), *account_id, *records));
}

void upsert_local_items(Shell& shell, platform::CommandCall& call) {
    // An import sends many thousands of items: a body that binds cleanly is read in one pass
    // straight into its records. Any other body is bound key by key below, which words its error.
    if (!call.body.is_bytes()) {
        if (auto fast = records::scan_item_upsert_args(call.body.json_text())) {
            return answer(call, library::upsert_local_items(shell.app().app_data_dir(), fast->account_id,
                                                            fast->records));
        }
    }
    CallArgs args(call);
    TSR_BIND(account_id, "accountId", json::read_string);
    TSR_BIND(records, "records", records::read_item_records);
    TSR_BIND_OPTIONAL(libraries, "libraries", records::read_library_records);
    answer(call,
           library::upsert_local_items(shell.app().app_data_dir(), *account_id, *records,
                                       libraries->value_or(std::vector<records::LocalLibraryRecord>{})));
}

void mirror_local_scope(Shell& shell, platform::CommandCall& call) {
    CallArgs args(call);
    TSR_BIND(account_id, "accountId", json::read_string);
    TSR_BIND(library_id, "libraryId", json::read_string);
    TSR_BIND(records, "records", records::read_item_records);
    TSR_BIND_OPTIONAL(libraries, "libraries", records::read_library_records);
    TSR_BIND_OPTIONAL(since, "since", json::read_i64);
    TSR_BIND(complete, "complete", json::read_bool);
    library::ScopeMirrorPart part;
    part.library_id = std::move(*library_id);
    part.records = std::move(*records);
    part.libraries = libraries->value_or(std::vector<records::LocalLibraryRecord>{});
    part.since = *since;
    part.complete = *complete;
    auto since_answer = library::mirror_local_scope(shell.app().app_data_dir(), *account_id, part);
    if (!since_answer.ok()) return reject(call, std::move(since_answer).error());
    resolve_json(call, std::to_string(*since_answer));
}

void copy_file_to_managed_store(Shell& shell, platform::CommandCall& call) {
    CallArgs args(call);
    TSR_BIND(account_id, "accountId", json::read_string);
    TSR_BIND(source_path, "sourcePath", json::read_string);
    answer_record(call, file_store::store_managed_pdf(shell.app().app_data_dir(), *account_id, *source_path));
}

void open_managed_pdf(Shell& shell, platform::CommandCall& call) {
    CallArgs args(call);
    TSR_BIND(account_id, "accountId", json::read_string);
    TSR_BIND(item_id, "itemId", json::read_string);
    answer_record(call, file_store::open_managed_pdf(shell.app().app_data_dir(), *account_id, *item_id));
}

}  // namespace tessarka::bindings
