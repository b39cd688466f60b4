// libFuzzer target: the library and item record decoders over arbitrary JSON texts.
//
// Whatever the input, decoding answers a record or an error text and never crashes; a record that
// decodes is written out again, and that text decodes to the same record. The one-pass reading is
// held against the tree: whatever text it accepts, parse_json accepts with the same tree, and an
// upsert_local_items body it reads (the input as its `records`, and the input as the whole body)
// gives what binding the parsed body gives.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "records/item_record.h"
#include "records/library_record.h"
#include "support/json_bind.h"
#include "support/json_read.h"
#include "support/json_value.h"
#include "tests/native/support/json_scan_tree.h"

namespace {

template <typename Record, typename Decode>
void check_round_trip(const tessarka::Result<Record>& record, Decode decode) {
    if (!record.ok()) {
        if (record.error().empty()) std::abort();
        return;
    }
    auto again = tessarka::json::parse_json(tessarka::records::to_json(*record));
    if (!again.ok()) std::abort();
    auto back = decode(*again);
    if (!back.ok() || !(*back == *record)) std::abort();
}

void check_upsert_scan(const std::string& body) {
    using namespace tessarka;
    auto scanned = records::scan_item_upsert_args(body);
    if (!scanned) return;
    auto value = json::parse_json(body);
    if (!value.ok()) std::abort();
    const auto args = json::ArgsBody::json(*value);
    auto account_id = json::bind_arg("upsert_local_items", "accountId", args, json::read_string);
    auto list = json::bind_arg("upsert_local_items", "records", args, records::read_item_records);
    if (!account_id.ok() || !list.ok()) std::abort();
    if (*account_id != scanned->account_id || *list != scanned->records) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace tessarka::records;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    auto value = tessarka::json::parse_json(text);
    auto scanned = tessarka::json::scan_test::scan_text(text);
    if (scanned && (!value.ok() || !tessarka::json::scan_test::same_tree(*value, *scanned))) std::abort();
    check_upsert_scan(std::string(text));
    check_upsert_scan(R"({"accountId":"u","records":)" + std::string(text) + "}");
    if (!value.ok()) return 0;
    check_round_trip(read_library_record(*value), read_library_record);
    check_round_trip(read_item_record(*value), read_item_record);
    auto libraries = read_library_records(*value);
    if (libraries.ok()) {
        for (const auto& r : *libraries)
            check_round_trip(tessarka::Result<LocalLibraryRecord>(r), read_library_record);
    }
    auto items = read_item_records(*value);
    if (items.ok()) {
        for (const auto& r : *items) check_round_trip(tessarka::Result<LocalItemRecord>(r), read_item_record);
    }
    return 0;
}
