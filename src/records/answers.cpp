/*
 * Writes the command answers as JSON from the field tables in the header. Each write_json overload
 * ties one answer type to its table and adds the object to a writer the caller owns; each to_json
 * goes through encode, which supplies a writer of its own and returns the text. Keys, their order
 * and the members behind them are therefore changed in the tables, not here.
 */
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
// Overload resolution on T picks the write_json, so a new answer type needs its own overload
// before encode can take it.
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
std::string to_json(const LocalListingPage& a) {
    return encode(a);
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
