// json_args: strict JSON reading for command arguments and for the records the pages send.
//
// What it gives
//   * `parse_json(text)` reads one JSON text into a `JsonValue`. The reading is strict (RFC 8259:
//     no comments, no trailing commas, valid UTF-8, nothing but white space after the value) and is
//     done by nlohmann/json's SAX parser; this file only builds the tree.
//   * `JsonValue` keeps what the error texts need and a plain DOM loses:
//       - the number's kind by the form of its literal: an integer literal from
//         -9223372036854775808 to 18446744073709551615 is an integer, kept exactly (`Unsigned` for
//         0 and up, `Signed` for negatives); every other number is `Float` (1.0, 2.5, 1e3, -0, and
//         integer literals beyond the 64-bit ranges);
//       - the members of an object in the order of the text, duplicates included; `members()`
//         and `find()` show each key once (its last value) in ascending byte order of the keys.
//   * Typed readers `read_string`, `read_bool`, `read_u8`, `read_u32`, `read_i64`, `read_u64`,
//     `read_f64`, `read_u8_array`, `read_string_array`, `read_sequence`, `read_optional*`. Each
//     answers the value or the mismatch text, for example
//       "invalid type: floating point `2.5`, expected u32"
//       "invalid value: integer `-1`, expected u32"
//       "invalid type: string \"x\", expected a sequence"
//       "invalid type: null, expected a string"
//   * Command-argument binding (`bind_arg`, `bind_optional_arg`): looks the key up in the
//     arguments body of a command call and wraps the reader's text as
//       "invalid args `key` for command `command`: <reason>"
//     with the reasons "command c missing required key k" (key absent, or the body is not an
//     object) and "command c expected a value for key k but the IPC call used a bytes payload".
//   * Record decoding (`decode_record`, `decode_record_object`, `decode_record_array`) from a table
//     of fields, for objects (keys visited in ascending byte order, unknown keys skipped, a value
//     that does not convert reported before any missing field) and for positional arrays
//     ("invalid length n, expected struct R with N elements", "invalid length n, expected fewer
//     elements in array"). A decoder that must refuse a repeated key walks the members in text
//     order with `DuplicateKeys::Refuse` ("duplicate field `k`").
//   * One-pass reading (`JsonScanner`, `scan_record_array`) for bodies too large to build a tree
//     for: a record array of 100,000 items is read straight into its records. The scanner is as
//     strict as `parse_json` but words no error: its callers abandon the pass at the first thing
//     they do not expect and read the text again with `parse_json` and the tree decoders, which
//     give the exact texts. So the pass only has to be right about what it accepts.
//
// Dispatcher use:
//     auto tab_id = bind_arg("switch_tab", "tabId", body, read_u32);          // Result<uint32_t>
//     auto path = bind_optional_arg("import_zotero_sqlite", "zoteroDbPath", body, read_string);
//
// Record decoder use:
//     constexpr std::array<RecordField<LocalLibraryRecord>, 12> kFields{
//         field<&LocalLibraryRecord::id>("id"),                  // std::string: required
//         field<&LocalLibraryRecord::server_id>("serverId"),     // std::optional<std::string>
//         field<&LocalLibraryRecord::local_version>("localVersion"),  // int64_t: read_i64
//         ...};
//     Result<LocalLibraryRecord> r = decode_record(value, "LocalLibraryRecord", kFields);
//     auto records = read_sequence(value, [](const JsonValue& e) {
//         return decode_record(e, "LocalLibraryRecord", kFields); });
//   A field's member type picks its reader (see `FieldReader`); a field of type std::optional<T>
//   is optional (absent or null: no value), every other field is required.
//
// Floats in texts are written the way the shortest round-trip form reads best: "2.5", "1.0",
// "1000.0", "-0.0", "1e100", "1e-7", "1.8446744073709552e19".
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "support/result.h"

namespace tessarka::json {

class JsonValue {
public:
    enum class Kind : std::uint8_t { Null, Bool, Unsigned, Signed, Float, String, Array, Object };

    struct Member;
    using Array = std::vector<JsonValue>;

    JsonValue() = default;  // null
    JsonValue(JsonValue&&) noexcept = default;
    JsonValue& operator=(JsonValue&&) noexcept = default;
    JsonValue(const JsonValue& other) : JsonValue(other.clone()) {}
    JsonValue& operator=(const JsonValue& other) {
        if (this != &other) *this = other.clone();
        return *this;
    }
    ~JsonValue();

    static JsonValue make_bool(bool b);
    static JsonValue make_unsigned(std::uint64_t n);
    static JsonValue make_signed(std::int64_t n);  // a negative n gives Signed, else Unsigned
    static JsonValue make_float(double d);
    static JsonValue make_string(std::string s);
    static JsonValue make_array(Array items);
    // Members in the given order; duplicates are kept as given (the last one wins in find()).
    static JsonValue make_object(std::vector<Member> members);

    Kind kind() const noexcept { return static_cast<Kind>(v_.index()); }
    bool is_null() const noexcept { return kind() == Kind::Null; }
    bool is_bool() const noexcept { return kind() == Kind::Bool; }
    bool is_integer() const noexcept { return kind() == Kind::Unsigned || kind() == Kind::Signed; }
    bool is_float() const noexcept { return kind() == Kind::Float; }
    bool is_string() const noexcept { return kind() == Kind::String; }
    bool is_array() const noexcept { return kind() == Kind::Array; }
    bool is_object() const noexcept { return kind() == Kind::Object; }

    // Accessors for the matching kind only (checked by assert).
    bool as_bool() const;
    std::uint64_t as_unsigned() const;  // Kind::Unsigned
    std::int64_t as_signed() const;     // Kind::Signed (always negative)
    double as_float() const;            // Kind::Float
    const std::string& as_string() const;
    const Array& items() const;

    // Object members in the order of the text, a repeated key as often as it was written.
    const std::vector<Member>& members_in_text_order() const;

    // Object members, each key once with its last value, in ascending byte order of the keys.
    class SortedMembers;
    SortedMembers members() const;

    // The last value given for `key` (exact, case-sensitive); nullptr when the key is absent or
    // this is not an object.
    const JsonValue* find(std::string_view key) const;

    JsonValue clone() const;

private:
    struct Object;
    using Storage = std::variant<std::monostate, bool, std::uint64_t, std::int64_t, double,
                                 std::unique_ptr<std::string>, std::unique_ptr<Array>,
                                 std::unique_ptr<Object>>;
    explicit JsonValue(Storage v) : v_(std::move(v)) {}
    const Object& object() const;

    Storage v_;
};

struct JsonValue::Member {
    std::string key;
    JsonValue value;
};

struct JsonValue::Object {
    std::vector<Member> members;  // text order
    std::vector<std::uint32_t> sorted;  // indexes into members: unique keys (last wins), ascending
    void index();
};

class JsonValue::SortedMembers {
public:
    class iterator {
    public:
        using value_type = Member;
        using difference_type = std::ptrdiff_t;
        iterator() = default;
        iterator(const Object* o, std::size_t i) : o_(o), i_(i) {}
        const Member& operator*() const { return o_->members[o_->sorted[i_]]; }
        const Member* operator->() const { return &**this; }
        iterator& operator++() {
            ++i_;
            return *this;
        }
        iterator operator++(int) {
            iterator old = *this;
            ++i_;
            return old;
        }
        bool operator==(const iterator& other) const { return i_ == other.i_; }

    private:
        const Object* o_ = nullptr;
        std::size_t i_ = 0;
    };
    explicit SortedMembers(const Object* o) : o_(o) {}
    iterator begin() const { return {o_, 0}; }
    iterator end() const { return {o_, o_ ? o_->sorted.size() : 0}; }
    std::size_t size() const { return o_ ? o_->sorted.size() : 0; }
    bool empty() const { return size() == 0; }

private:
    const Object* o_;
};

// Parses one JSON text. Nesting deeper than 128 arrays/objects is refused ("recursion limit
// exceeded") so that no later walk over the tree can exhaust the stack.
Result<JsonValue> parse_json(std::string_view text);

// ---- Texts --------------------------------------------------------------------------------

// The description of a value found where another was expected: "null", "boolean `true`",
// "integer `-1`", "floating point `2.5`", "string \"x\"", "sequence", "map".
std::string describe(const JsonValue& v);
// A float as the texts write it (see the top of this file).
std::string format_float(double d);
// "invalid type: <describe(found)>, expected <expected>"
std::string invalid_type(const JsonValue& found, std::string_view expected);
// "invalid value: integer `<n>`, expected <expected>" for an integer value.
std::string invalid_integer_value(const JsonValue& found, std::string_view expected);
// "missing field `<key>`"
std::string missing_field(std::string_view key);
// "duplicate field `<key>`"
std::string duplicate_field(std::string_view key);
// "invalid length <n>, expected <expected>"
std::string invalid_length(std::size_t n, std::string_view expected);

// ---- Typed readers --------------------------------------------------------------------------

Result<std::string> read_string(const JsonValue& v);  // expected "a string"
Result<bool> read_bool(const JsonValue& v);           // expected "a boolean"
Result<std::uint8_t> read_u8(const JsonValue& v);     // expected "u8"
Result<std::uint32_t> read_u32(const JsonValue& v);   // expected "u32"
Result<std::int64_t> read_i64(const JsonValue& v);    // expected "i64"
Result<std::uint64_t> read_u64(const JsonValue& v);   // expected "u64"
Result<double> read_f64(const JsonValue& v);          // any number; expected "f64"
Result<std::vector<std::uint8_t>> read_u8_array(const JsonValue& v);
Result<std::vector<std::string>> read_string_array(const JsonValue& v);

template <typename F>
using reader_value_t = typename std::invoke_result_t<F&, const JsonValue&>::value_type;

// An array read element by element with `element`; the first failing element's text ends it.
// Anything else than an array: "invalid type: ..., expected a sequence".
template <typename F>
Result<std::vector<reader_value_t<F>>> read_sequence(const JsonValue& v, F&& element) {
    if (!v.is_array()) return Err(invalid_type(v, "a sequence"));
    std::vector<reader_value_t<F>> out;
    out.reserve(v.items().size());
    for (const JsonValue& item : v.items()) {
        auto r = element(item);
        if (!r.ok()) return Err(std::move(r).error());
        out.push_back(std::move(r).value());
    }
    return out;
}

// An optional value: absent (nullptr) or null gives no value; anything else goes to `reader`.
template <typename F>
Result<std::optional<reader_value_t<F>>> read_optional(const JsonValue* v, F&& reader) {
    if (v == nullptr || v->is_null()) return std::optional<reader_value_t<F>>{};
    auto r = reader(*v);
    if (!r.ok()) return Err(std::move(r).error());
    return std::optional<reader_value_t<F>>{std::move(r).value()};
}

Result<std::optional<std::string>> read_optional_string(const JsonValue* v);
Result<std::optional<std::int64_t>> read_optional_i64(const JsonValue* v);
Result<std::optional<std::uint32_t>> read_optional_u32(const JsonValue* v);
Result<std::optional<bool>> read_optional_bool(const JsonValue* v);

// ---- Command-argument binding ----------------------------------------------------------------

// The arguments body of a command call: a JSON value or a raw byte body (whose bytes no keyed
// argument can use, so they are not kept here).
class ArgsBody {
public:
    static ArgsBody json(const JsonValue& body) { return ArgsBody(&body); }
    static ArgsBody bytes() { return ArgsBody(nullptr); }
    bool is_bytes() const noexcept { return body_ == nullptr; }
    const JsonValue* value() const noexcept { return body_; }

private:
    explicit ArgsBody(const JsonValue* body) : body_(body) {}
    const JsonValue* body_;
};

// "invalid args `<key>` for command `<command>`: <reason>"
std::string bind_error(std::string_view command, std::string_view key, std::string_view reason);
// "command <command> missing required key <key>"
std::string missing_key_reason(std::string_view command, std::string_view key);
// "command <command> expected a value for key <key> but the IPC call used a bytes payload"
std::string bytes_payload_reason(std::string_view command, std::string_view key);

namespace detail {
// Finds the key for binding: the value, or the binding error when the body is raw bytes, or
// nullptr (with no error) when the key is absent or the body is not an object.
Result<const JsonValue*> lookup_arg(std::string_view command, std::string_view key,
                                    const ArgsBody& body);
}  // namespace detail

// Binds a required keyed argument with `reader` (a function `Result<T>(const JsonValue&)`).
template <typename F>
Result<reader_value_t<F>> bind_arg(std::string_view command, std::string_view key,
                                   const ArgsBody& body, F&& reader) {
    auto found = detail::lookup_arg(command, key, body);
    if (!found.ok()) return Err(std::move(found).error());
    if (*found == nullptr) return Err(bind_error(command, key, missing_key_reason(command, key)));
    auto r = reader(**found);
    if (!r.ok()) return Err(bind_error(command, key, r.error()));
    return std::move(r).value();
}

// Binds an optional keyed argument: absent, null, or a body that is not an object give no
// value; a raw byte body is still refused.
template <typename F>
Result<std::optional<reader_value_t<F>>> bind_optional_arg(std::string_view command,
                                                           std::string_view key,
                                                           const ArgsBody& body, F&& reader) {
    auto found = detail::lookup_arg(command, key, body);
    if (!found.ok()) return Err(std::move(found).error());
    auto r = read_optional(*found, reader);
    if (!r.ok()) return Err(bind_error(command, key, r.error()));
    return std::move(r).value();
}

// ---- One-pass reading -------------------------------------------------------------------------

// A value that is neither an object nor an array, as JsonScanner reads it: its kind and the one
// member that goes with that kind. A string's text is a view that lasts until the scanner's next
// call (into the input, or into the scanner's buffer when the string held escapes).
struct Scalar {
    JsonValue::Kind kind = JsonValue::Kind::Null;
    bool boolean = false;               // Kind::Bool
    std::uint64_t unsigned_value = 0;   // Kind::Unsigned
    std::int64_t signed_value = 0;      // Kind::Signed (always negative)
    double float_value = 0;             // Kind::Float
    std::string_view text;              // Kind::String
    // The same value as a tree node (a string is copied).
    JsonValue to_value() const;
};

// Reads one JSON text front to back without building a tree. It accepts exactly what parse_json
// accepts, with the same values (numbers by the form of their literal, "-0" a float), and it
// refuses a little more: a leading byte order mark, and float literals whose value is zero by
// underflow, subnormal or out of range; whoever abandons the pass on a refusal still gets
// parse_json's answer for those texts. A refusal is final: `failed()` stays true and every later
// call answers false.
//
//     JsonScanner s(text);
//     for (bool more = s.begin_object(); more; more = s.more_members()) {
//         std::string_view key;
//         if (!s.key(key)) break;
//         if (key == "n") { if (!s.scalar(value)) break; } else if (!s.skip_value()) break;
//     }
//     if (s.failed() || !s.finish()) ... read the text again with parse_json
class JsonScanner {
public:
    explicit JsonScanner(std::string_view text)
        : begin_(text.data()), p_(text.data()), end_(text.data() + text.size()) {}

    bool failed() const noexcept { return failed_; }
    // How many bytes of the text have been read, and how many are left.
    std::size_t consumed() const noexcept { return static_cast<std::size_t>(p_ - begin_); }
    std::size_t left() const noexcept { return static_cast<std::size_t>(end_ - p_); }
    // Whether the next value (white space skipped) begins as an object, or as an array; reads
    // nothing.
    bool next_is_object();
    bool next_is_array();

    // Enters the object that is the next value: true when a member follows, false for an empty
    // object (read whole) or on refusal.
    bool begin_object();
    // The key of the member that follows and its ':'. The view lasts until the next call.
    bool key(std::string_view& out);
    // After a member's value: true when another member follows, false at the object's end (read
    // whole) or on refusal.
    bool more_members();

    // The same for an array and its elements.
    bool begin_array();
    bool more_elements();

    // The next value, which must be a scalar (an object or an array is refused).
    bool scalar(Scalar& out);
    // The next value, whatever its kind, read and dropped.
    bool skip_value();
    // Nothing but white space is left.
    bool finish();

private:
    bool fail() {
        failed_ = true;
        return false;
    }
    void skip_ws();
    bool open(char bracket);
    bool string(std::string_view& out, std::string& buffer);
    bool escape(std::string& out);
    bool number(Scalar& out);
    bool literal(std::string_view word);

    const char* begin_;
    const char* p_;
    const char* end_;
    std::size_t depth_ = 0;
    bool failed_ = false;
    std::string key_buffer_;
    std::string string_buffer_;
    Scalar skipped_;
};

// ---- Record decoding ------------------------------------------------------------------------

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
constexpr RecordField<typename detail::member_traits<decltype(Member)>::record> field(
    std::string_view key) {
    using R = typename detail::member_traits<decltype(Member)>::record;
    using T = typename detail::member_traits<decltype(Member)>::type;
    if constexpr (detail::is_optional<T>::value) {
        using Inner = typename detail::is_optional<T>::inner;
        return {key, false, [](R& record, const JsonValue& v) -> Status {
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
Status decode_object_into(R& record, const JsonValue& v, const RecordField<R>* fields,
                          std::size_t n, DuplicateKeys duplicates) {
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
Status decode_array_into(R& record, const JsonValue& v, std::string_view name,
                         const RecordField<R>* fields, std::size_t n) {
    const auto& items = v.items();
    for (std::size_t i = 0; i < n; ++i) {
        if (i >= items.size()) {
            return Err(invalid_length(i, "struct " + std::string(name) + " with " +
                                             std::to_string(n) + " elements"));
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
    return Err(invalid_type(v, "struct " + std::string(name)));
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
std::optional<std::vector<R>> scan_record_array(JsonScanner& s,
                                                const std::array<RecordField<R>, N>& fields) {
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
