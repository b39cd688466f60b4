/*
 * Turns a JsonValue into a C++ value or into a text saying what was found and what was expected.
 * The scalar readers test the kind first, and the array and optional readers apply them through
 * the templates of the header. Mismatch texts get the found value from describe(), which writes
 * floats with format_float(). A wrong kind gives "invalid type", while an integer outside the
 * target's range gives "invalid value".
 */
#include "support/json_read.h"

#include <fmt/format.h>

#include <charconv>
#include <cmath>
#include <limits>
#include <system_error>

#include "support/utf8.h"

namespace tessarka::json {

// ---- Texts ----------------------------------------------------------------------------------

std::string format_float(double d) {
    if (std::isnan(d)) return "NaN";
    if (std::isinf(d)) return d < 0 ? "-inf" : "inf";
    std::string out;
    // signbit also sees the sign of -0.0, which d < 0 would miss, so that value comes out as
    // "-0.0".
    if (std::signbit(d)) {
        out += '-';
        d = -d;
    }
    // Zero leaves here because the exponent arithmetic below is meant for a nonzero leading digit.
    if (d == 0) return out + "0.0";

    // Shortest round-trip digits and the decimal exponent, from "d.ddde±x".
    char buf[64];
    // Without a precision, to_chars writes the fewest digits that read back to the same double, 24
    // characters at most, so the buffer cannot run out.
    auto res = std::to_chars(buf, buf + sizeof buf, d, std::chars_format::scientific);
    std::string_view sci(buf, static_cast<std::size_t>(res.ptr - buf));
    const auto e_pos = sci.find('e');
    std::string digits;
    for (char c : sci.substr(0, e_pos)) {
        if (c != '.') digits += c;
    }
    int exp10 = 0;
    std::string_view exp_text = sci.substr(e_pos + 1);
    // from_chars accepts a minus but no plus, so without this "+03" would leave exp10 at 0.
    if (!exp_text.empty() && exp_text.front() == '+') exp_text.remove_prefix(1);
    std::from_chars(exp_text.data(), exp_text.data() + exp_text.size(), exp10);

    const int length = static_cast<int>(digits.size());
    const int kk = exp10 + 1;   // the decimal point stands after kk digits
    const int k = kk - length;  // value = digits * 10^k
    // Whole number, padded with zeros: 1000 has digits "1", exp10 3, kk 4 and k 3, giving
    // "1000.0". At 1e16 kk is 17, so the exponent form takes over.
    if (k >= 0 && kk <= 16) {
        out += digits;
        out.append(static_cast<std::size_t>(k), '0');
        out += ".0";
    } else if (kk > 0 && kk <= 16) {
        // The point falls inside the digits: 2.5 has digits "25" and kk 1, giving "2" and "5".
        out += digits.substr(0, static_cast<std::size_t>(kk));
        out += '.';
        out += digits.substr(static_cast<std::size_t>(kk));
    } else if (kk > -5 && kk <= 0) {
        // Small fractions: 0.00015 has digits "15" and kk -3, so three zeros follow the point. The
        // smallest kk taken here is -4, as for 0.00001.
        out += "0.";
        out.append(static_cast<std::size_t>(-kk), '0');
        out += digits;
    } else if (length == 1) {
        // A single digit gets no point: 1e-7 has kk -6 and prints exponent kk - 1, which is -7.
        out += digits;
        out += 'e';
        out += std::to_string(kk - 1);
    } else {
        out += digits.substr(0, 1);
        out += '.';
        out += digits.substr(1);
        out += 'e';
        out += std::to_string(kk - 1);
    }
    return out;
}

std::string describe(const JsonValue& v) {
    switch (v.kind()) {
        case JsonValue::Kind::Null:
            return "null";
        case JsonValue::Kind::Bool:
            return v.as_bool() ? "boolean `true`" : "boolean `false`";
        case JsonValue::Kind::Unsigned:
            return fmt::format("integer `{}`", v.as_unsigned());
        case JsonValue::Kind::Signed:
            return fmt::format("integer `{}`", v.as_signed());
        case JsonValue::Kind::Float:
            return fmt::format("floating point `{}`", format_float(v.as_float()));
        case JsonValue::Kind::String:
            return fmt::format("string {}", utf8::debug_quote(v.as_string()));
        case JsonValue::Kind::Array:
            return "sequence";
        case JsonValue::Kind::Object:
            return "map";
    }
    // Reached only when kind() matches no case above.
    return "null";
}

std::string invalid_type(const JsonValue& found, std::string_view expected) {
    return fmt::format("invalid type: {}, expected {}", describe(found), expected);
}

// Meant for integers only: describe() would accept another kind and the text would then call a
// wrong type a wrong value.
std::string invalid_integer_value(const JsonValue& found, std::string_view expected) {
    return fmt::format("invalid value: {}, expected {}", describe(found), expected);
}

std::string missing_field(std::string_view key) {
    return fmt::format("missing field `{}`", key);
}

std::string duplicate_field(std::string_view key) {
    return fmt::format("duplicate field `{}`", key);
}

std::string invalid_length(std::size_t n, std::string_view expected) {
    return fmt::format("invalid length {}, expected {}", n, expected);
}

// ---- Typed readers --------------------------------------------------------------------------

namespace {

// An integer value within [lo, hi]; a float or non-number is a type error, an integer outside
// the range a value error.
template <typename T>
Result<T> read_integer(const JsonValue& v, std::string_view expected) {
    if (v.kind() == JsonValue::Kind::Unsigned) {
        const std::uint64_t n = v.as_unsigned();
        // Compared as 64-bit unsigned before the cast, which would otherwise wrap: 300 read as u8
        // is refused, not turned into 44.
        if (n > static_cast<std::uint64_t>(std::numeric_limits<T>::max())) {
            return Err(invalid_integer_value(v, expected));
        }
        return static_cast<T>(n);
    }
    if (v.kind() == JsonValue::Kind::Signed) {
        const std::int64_t n = v.as_signed();
        // An unsigned target refuses the Signed kind whatever the number, so -1 for u32 is an
        // invalid value, not an invalid type.
        if constexpr (std::is_unsigned_v<T>) {
            return Err(invalid_integer_value(v, expected));
        } else {
            // Only the lower bound is tested. For i64, the one signed type used here, it cannot
            // fail; a narrower signed type would rely on Signed values never exceeding its
            // maximum.
            if (n < static_cast<std::int64_t>(std::numeric_limits<T>::min())) {
                return Err(invalid_integer_value(v, expected));
            }
            return static_cast<T>(n);
        }
    }
    return Err(invalid_type(v, expected));
}

}  // namespace

Result<std::string> read_string(const JsonValue& v) {
    if (!v.is_string()) return Err(invalid_type(v, "a string"));
    return v.as_string();
}

Result<bool> read_bool(const JsonValue& v) {
    if (!v.is_bool()) return Err(invalid_type(v, "a boolean"));
    return v.as_bool();
}

Result<std::uint8_t> read_u8(const JsonValue& v) {
    return read_integer<std::uint8_t>(v, "u8");
}
Result<std::uint32_t> read_u32(const JsonValue& v) {
    return read_integer<std::uint32_t>(v, "u32");
}
Result<std::int64_t> read_i64(const JsonValue& v) {
    return read_integer<std::int64_t>(v, "i64");
}
Result<std::uint64_t> read_u64(const JsonValue& v) {
    return read_integer<std::uint64_t>(v, "u64");
}

// Integers are accepted too, but above 2^53 they may round: 9007199254740993 becomes
// 9007199254740992.
Result<double> read_f64(const JsonValue& v) {
    switch (v.kind()) {
        case JsonValue::Kind::Float:
            return v.as_float();
        case JsonValue::Kind::Unsigned:
            return static_cast<double>(v.as_unsigned());
        case JsonValue::Kind::Signed:
            return static_cast<double>(v.as_signed());
        default:
            return Err(invalid_type(v, "f64"));
    }
}

// The first bad element ends the read and its text carries no index: [1, 256] gives "invalid
// value: integer `256`, expected u8".
Result<std::vector<std::uint8_t>> read_u8_array(const JsonValue& v) {
    return read_sequence(v, read_u8);
}

Result<std::vector<std::string>> read_string_array(const JsonValue& v) {
    return read_sequence(v, read_string);
}

// These take a pointer so that a failed key lookup can be passed on as null; a present value of
// the wrong type is still an error.
Result<std::optional<std::string>> read_optional_string(const JsonValue* v) {
    return read_optional(v, read_string);
}
Result<std::optional<std::int64_t>> read_optional_i64(const JsonValue* v) {
    return read_optional(v, read_i64);
}
Result<std::optional<std::uint32_t>> read_optional_u32(const JsonValue* v) {
    return read_optional(v, read_u32);
}
Result<std::optional<bool>> read_optional_bool(const JsonValue* v) {
    return read_optional(v, read_bool);
}

}  // namespace tessarka::json
