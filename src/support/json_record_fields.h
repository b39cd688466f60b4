// json_record_fields: records decoded from a table of their fields, from a tree or in one pass.
//
// `decode_record`, `decode_record_object`, `decode_record_array` decode objects (keys visited in
// ascending byte order, unknown keys skipped, a value that does not convert reported before any
// missing field) and positional arrays ("invalid length n, expected struct R with N elements",
// "invalid length n, expected fewer elements in array"). A decoder that must refuse a repeated key
// walks the members in text order with `DuplicateKeys::Refuse` ("duplicate field `k`").
// `scan_record_array` reads a record array in one pass with a JsonScanner.
//
// Use:
//     constexpr std::array<RecordField<LocalLibraryRecord>, 12> kFields{
//         field<&LocalLibraryRecord::id>("id"),                  // std::string: required
//         field<&LocalLibraryRecord::server_id>("serverId"),     // std::optional<std::string>
//         field<&LocalLibraryRecord::local_version>("localVersion"),  // int64_t: read_i64
//         ...};
//     Result<LocalLibraryRecord> r = decode_record(value, "LocalLibraryRecord", kFields);
//     auto records = read_sequence(value, [](const JsonValue& e) {
//         return decode_record(e, "LocalLibraryRecord", kFields); });
// A field's member type picks its reader (see `FieldReader`); a field of type std::optional<T> is
// optional (absent or null: no value), every other field is required.

#pragma once

#include <fmt/format.h>

#include <array>
#include <cstddef>
#include <exception>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "support/json_read.h"
#include "support/json_scanner.h"
#include "support/json_value.h"
#include "support/result.h"

namespace tessarka::json {

// How a member type of a record is read. Specialise it for further field types.
template <typename T>
struct FieldReader;
template <>
struct FieldReader<std::string> {
    static Result<std::string> read(const JsonValue& v) { return read_string(v); }
};
template <>
struct FieldReader<bool> {
    static Result<bool> read(const JsonValue& v) { return read_bool(v); }
};
template <>
struct FieldReader<std::uint32_t> {
    static Result<std::uint32_t> read(const JsonValue& v) { return read_u32(v); }
};
template <>
struct FieldReader<std::int64_t> {
    static Result<std::int64_t> read(const JsonValue& v) { return read_i64(v); }
};
template <>
struct FieldReader<std::uint64_t> {
    static Result<std::uint64_t> read(const JsonValue& v) { return read_u64(v); }
};
template <>
struct FieldReader<double> {
    static Result<double> read(const JsonValue& v) { return read_f64(v); }
};

// One field of a record: its key, whether the record needs it, and how its value goes into the
// record (a null for an optional field means no value and is handled by `read`). `take` does the
// same for a scalar of the one-pass reading; it answers false where `read` would answer an error.
template <typename R>
struct RecordField {
    std::string_view key;
    bool required;
    Status (*read)(R& record, const JsonValue& value);
    bool (*take)(R& record, Scalar& value);
};

namespace detail {
template <typename M>
struct member_traits;
template <typename C, typename T>
struct member_traits<T C::*> {
    using record = C;
    using type = T;
};
template <typename T>
struct is_optional : std::false_type {};
template <typename T>
struct is_optional<std::optional<T>> : std::true_type {
    using inner = T;
};

// A scalar into a member of type T (std::optional<T> included): a string is copied from the
// input once, every other type goes through its FieldReader, so that both readings convert alike.
template <typename T, typename Out>
bool take_scalar(Out& out, Scalar& v) {
    if constexpr (std::is_same_v<T, std::string>) {
        if (v.kind != JsonValue::Kind::String) return false;
        out = std::string(v.text);
        return true;
    } else {
        auto r = FieldReader<T>::read(v.to_value());
        if (!r.ok()) return false;
        out = std::move(r).value();
        return true;
    }
}
}  // namespace detail

// A field stored in `Member` (a pointer to a data member); its reader follows the member type.
template <auto Member>
constexpr RecordField<typename detail::member_traits<decltype(Member)>::record> field(std::string_view key) {
    using R = typename detail::member_traits<decltype(Member)>::record;
    using T = typename detail::member_traits<decltype(Member)>::type;
    if constexpr (detail::is_optional<T>::value) {
        using Inner = typename detail::is_optional<T>::inner;
        return {key, false,
                [](R& record, const JsonValue& v) -> Status {
                    if (v.is_null()) {
                        record.*Member = std::nullopt;
                        return Ok();
                    }
                    auto r = FieldReader<Inner>::read(v);
                    if (!r.ok()) return Err(std::move(r).error());
                    record.*Member = std::move(r).value();
                    return Ok();
                },
                [](R& record, Scalar& v) -> bool {
                    if (v.kind == JsonValue::Kind::Null) {
                        record.*Member = std::nullopt;
                        return true;
                    }
                    return detail::take_scalar<Inner>(record.*Member, v);
                }};
    } else {
        return {key, true,
                [](R& record, const JsonValue& v) -> Status {
                    auto r = FieldReader<T>::read(v);
                    if (!r.ok()) return Err(std::move(r).error());
                    record.*Member = std::move(r).value();
                    return Ok();
                },
                [](R& record, Scalar& v) -> bool { return detail::take_scalar<T>(record.*Member, v); }};
    }
}

enum class DuplicateKeys {
    KeepLast,  // the parsed object's view: each key once (its last value), ascending byte order
    Refuse,    // the text's view: members in text order, a repeated known key is an error
};

namespace detail {
template <typename R>
Status decode_object_into(R& record, const JsonValue& v, const RecordField<R>* fields, std::size_t n,
                          DuplicateKeys duplicates) {
    constexpr std::size_t kMaxFields = 64;
    bool given[kMaxFields] = {};
    auto take = [&](const JsonValue::Member& m) -> Status {
        for (std::size_t i = 0; i < n; ++i) {
            if (fields[i].key != m.key) continue;
            if (given[i]) return Err(duplicate_field(m.key));
            given[i] = true;
            return fields[i].read(record, m.value);
        }
        return Ok();  // a key the record does not know: skipped with its value
    };
    if (duplicates == DuplicateKeys::Refuse) {
        for (const auto& m : v.members_in_text_order()) TSR_TRY(take(m));
    } else {
        for (const auto& m : v.members()) TSR_TRY(take(m));
    }
    for (std::size_t i = 0; i < n; ++i) {
        if (fields[i].required && !given[i]) return Err(missing_field(fields[i].key));
    }
    return Ok();
}

template <typename R>
Status decode_array_into(R& record, const JsonValue& v, std::string_view name, const RecordField<R>* fields,
                         std::size_t n) {
    const auto& items = v.items();
    for (std::size_t i = 0; i < n; ++i) {
        if (i >= items.size()) {
            return Err(invalid_length(i, fmt::format("struct {} with {} elements", name, n)));
        }
        TSR_TRY(fields[i].read(record, items[i]));
    }
    if (items.size() > n) return Err(invalid_length(items.size(), "fewer elements in array"));
    return Ok();
}
}  // namespace detail

// Decodes a record from an object (see DuplicateKeys for the order of the keys). Unknown keys
// are skipped; after all keys, the first required field not given (in table order) is reported
// as "missing field `k`".
template <typename R, std::size_t N>
Result<R> decode_record_object(const JsonValue& v, const std::array<RecordField<R>, N>& fields,
                               DuplicateKeys duplicates = DuplicateKeys::KeepLast) {
    static_assert(N <= 64, "records have at most 64 fields");
    R record{};
    TSR_TRY(detail::decode_object_into(record, v, fields.data(), N, duplicates));
    return record;
}

// Decodes a record from an array of exactly N values in field order (optional fields included,
// as null when they have no value).
template <typename R, std::size_t N>
Result<R> decode_record_array(const JsonValue& v, std::string_view name,
                              const std::array<RecordField<R>, N>& fields) {
    R record{};
    TSR_TRY(detail::decode_array_into(record, v, name, fields.data(), N));
    return record;
}

// An object or a positional array; anything else: "invalid type: ..., expected struct <name>".
template <typename R, std::size_t N>
Result<R> decode_record(const JsonValue& v, std::string_view name,
                        const std::array<RecordField<R>, N>& fields,
                        DuplicateKeys duplicates = DuplicateKeys::KeepLast) {
    if (v.is_object()) return decode_record_object(v, fields, duplicates);
    if (v.is_array()) return decode_record_array(v, name, fields);
    return Err(invalid_type(v, fmt::format("struct {}", name)));
}

namespace detail {
// One record object in one pass, keys in text order and a repeated key's last value kept. False
// wherever decode_record_object would answer an error (a value that does not convert, a missing
// required field) and also where it might not (an earlier value of a repeated key that does not
// convert), so that a caller who then decodes the tree gets its answer in every such case.
template <typename R>
bool scan_record_object(JsonScanner& s, R& record, const RecordField<R>* fields, std::size_t n,
                        Scalar& value) {
    constexpr std::size_t kMaxFields = 64;
    bool given[kMaxFields] = {};
    std::size_t next = 0;  // keys usually come in field order: look there first
    std::string_view key;
    for (bool more = s.begin_object(); more; more = s.more_members()) {
        if (!s.key(key)) return false;
        std::size_t i = n;
        for (std::size_t k = 0; k < n; ++k) {
            const std::size_t j = next + k < n ? next + k : next + k - n;
            if (fields[j].key == key) {
                i = j;
                break;
            }
        }
        if (i == n) {
            if (!s.skip_value()) return false;
            continue;
        }
        if (!s.scalar(value) || !fields[i].take(record, value)) return false;
        given[i] = true;
        next = i + 1 < n ? i + 1 : 0;
    }
    if (s.failed()) return false;
    for (std::size_t i = 0; i < n; ++i) {
        if (fields[i].required && !given[i]) return false;
    }
    return true;
}
}  // namespace detail

// The array that is the scanner's next value, read in one pass into records, each element an
// object decoded as decode_record_object would decode it. Nothing when the array is refused, or
// an element is anything but an object that decodes (a positional array included): read_sequence
// over decode_record on the parsed text then gives the answer, the error text or the records.
template <typename R, std::size_t N>
std::optional<std::vector<R>> scan_record_array(JsonScanner& s, const std::array<RecordField<R>, N>& fields) {
    static_assert(N <= 64, "records have at most 64 fields");
    // Growing the vector moves every record it holds into fresh memory, which for 100,000 records
    // costs several times as much as reading them. So after the first few records, room for the
    // rest is made from their size in the text: a guess too large only reserves address space,
    // and one the system refuses is dropped.
    constexpr std::size_t kSample = 16;
    std::vector<R> out;
    Scalar value;
    const std::size_t start = s.consumed();
    for (bool more = s.begin_array(); more; more = s.more_elements()) {
        if (!s.next_is_object()) return std::nullopt;
        R record{};
        if (!detail::scan_record_object(s, record, fields.data(), N, value)) return std::nullopt;
        out.push_back(std::move(record));
        if (out.size() == kSample) {
            const std::size_t per_record = (s.consumed() - start) / kSample + 1;
            try {
                out.reserve(kSample + s.left() / per_record + 1);
            } catch (const std::exception&) {
                // Grown as it goes instead.
            }
        }
    }
    if (s.failed()) return std::nullopt;
    return out;
}

}  // namespace tessarka::json
