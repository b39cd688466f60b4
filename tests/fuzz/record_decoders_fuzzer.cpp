// libFuzzer target: the library and item record decoders over arbitrary JSON texts.
//
// Whatever the input, decoding answers a record or an error text and never crashes; a record that
// decodes is written out again, and that text decodes to the same record.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "records/item_record.h"
#include "records/library_record.h"
#include "support/json_args.h"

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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace tessarka::records;
    auto value = tessarka::json::parse_json(std::string_view(reinterpret_cast<const char*>(data), size));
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
