// json_read: typed readers over a JsonValue and the texts of their mismatches.
//
// `read_string`, `read_bool`, `read_u8`, `read_u32`, `read_i64`, `read_u64`, `read_f64`,
// `read_u8_array`, `read_string_array`, `read_sequence`, `read_optional*` each answer the value or
// the mismatch text, for example
//     "invalid type: floating point `2.5`, expected u32"
//     "invalid value: integer `-1`, expected u32"
//     "invalid type: string \"x\", expected a sequence"
//     "invalid type: null, expected a string"
//
// Floats in texts are written the way the shortest round-trip form reads best: "2.5", "1.0",
// "1000.0", "-0.0", "1e100", "1e-7", "1.8446744073709552e19".

#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "support/json_value.h"
#include "support/result.h"

namespace tessarka::json {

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

}  // namespace tessarka::json
