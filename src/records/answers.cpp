#include "records/answers.h"

namespace tessarka::records {

void write_json(JsonWriter& w, const AccountDbStatus& a) {
    write_record(w, a, kAccountDbStatusFields);
}
void write_json(JsonWriter& w, const LocalBootstrapStatus& a) {
    write_record(w, a, kLocalBootstrapStatusFields);
}
void write_json(JsonWriter& w, const LocalItemsPage& a) {
    write_record(w, a, kLocalItemsPageFields);
}
void write_json(JsonWriter& w, const LocalListingPage& a) {
    write_record(w, a, kLocalListingPageFields);
}
void write_json(JsonWriter& w, const LocalItemDetail& a) {
    write_record(w, a, kLocalItemDetailFields);
}
void write_json(JsonWriter& w, const ManagedFileCopyResult& a) {
    write_record(w, a, kManagedFileCopyResultFields);
}
void write_json(JsonWriter& w, const ManagedPdfLocation& a) {
    write_record(w, a, kManagedPdfLocationFields);
}
void write_json(JsonWriter& w, const ZoteroImportResult& a) {
    write_record(w, a, kZoteroImportResultFields);
}
void write_json(JsonWriter& w, const ZoteroAvailability& a) {
    write_record(w, a, kZoteroAvailabilityFields);
}

namespace {
template <typename T>
std::string encode(const T& answer) {
    JsonWriter w;
    write_json(w, answer);
    return std::move(w).text();
}
}  // namespace

std::string to_json(const AccountDbStatus& a) {
    return encode(a);
}
std::string to_json(const LocalBootstrapStatus& a) {
    return encode(a);
}
std::string to_json(const LocalItemsPage& a) {
    return encode(a);
}
namespace {
// An upper guess of a record's JSON text: its texts, and room for each field's key and framing.
template <typename R, typename Fields>
std::size_t json_size_guess(const R& record, const Fields& fields) {
    std::size_t bytes = 2;
    for_each_field(fields, [&](const auto& f, std::size_t) {
        bytes += f.key.size() + 24;
        const auto& value = record.*(std::remove_cvref_t<decltype(f)>::member);
        using V = std::remove_cvref_t<decltype(value)>;
        if constexpr (std::is_same_v<V, std::string>) bytes += value.size();
        if constexpr (std::is_same_v<V, std::optional<std::string>>) bytes += value ? value->size() : 0;
    });
    return bytes;
}
}  // namespace

std::string to_json(const LocalListingPage& a) {
    // A page of a large library is several hundred KB of text: written into one buffer of about
    // its size, not one doubled (and its pages touched anew) a dozen times.
    std::size_t bytes = 256;
    for (const auto& item : a.items) bytes += json_size_guess(item, kItemFields);
    for (const auto& item : a.server_copies) bytes += json_size_guess(item, kItemFields);
    for (const auto& file : a.files) bytes += json_size_guess(file, kFileFields);
    JsonWriter w;
    w.reserve(bytes + bytes / 16);
    write_json(w, a);
    return std::move(w).text();
}
std::string to_json(const LocalItemDetail& a) {
    return encode(a);
}
std::string to_json(const ManagedFileCopyResult& a) {
    return encode(a);
}
std::string to_json(const ManagedPdfLocation& a) {
    return encode(a);
}
std::string to_json(const ZoteroImportResult& a) {
    return encode(a);
}
std::string to_json(const ZoteroAvailability& a) {
    return encode(a);
}

}  // namespace tessarka::records
