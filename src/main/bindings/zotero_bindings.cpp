// The two Zotero commands: the import (four keyed arguments, the application data folder from the
// application) and the probe (no arguments at all: any body, raw bytes included, is accepted).
#include "main/bindings/bindings.h"
#include "main/bindings/call_args.h"
#include "main/log.h"
#include "main/shell.h"
#include "records/answers.h"
#include "services/zotero_import/availability.h"
#include "services/zotero_import/import.h"

namespace tessarka::bindings {

using platform::CommandCall;

void import_zotero_sqlite(Shell& shell, CommandCall& call) {
    CallArgs args(call);
    TSR_BIND(account_id, "accountId", json::read_string);
    TSR_BIND(library_id, "targetLibraryId", json::read_string);
    TSR_BIND(library_name, "targetLibraryName", json::read_string);
    TSR_BIND_OPTIONAL(db_path, "zoteroDbPath", json::read_string);

    answer_record(call, zotero::import_zotero_database(shell.app().app_data_dir(), *account_id, *library_id,
                                                       *library_name, *db_path, runtime_log_sink()));
}

void probe_zotero_availability(Shell&, CommandCall& call) {
    resolve_json(call, records::to_json(zotero::probe_zotero_availability(runtime_log_sink())));
}

}  // namespace tessarka::bindings
