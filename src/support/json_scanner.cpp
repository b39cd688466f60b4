#include "support/json_scanner.h"

#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <system_error>

#include "support/utf8.h"

namespace tessarka::json {

JsonValue Scalar::to_value() const {
    switch (kind) {
        case JsonValue::Kind::Bool:
            return JsonValue::make_bool(boolean);
        case JsonValue::Kind::Unsigned:
            return JsonValue::make_unsigned(unsigned_value);
        case JsonValue::Kind::Signed:
            return JsonValue::make_signed(signed_value);
        case JsonValue::Kind::Float:
            return JsonValue::make_float(float_value);
        case JsonValue::Kind::String:
            return JsonValue::make_string(std::string(text));
        default:
            return JsonValue();
    }
}

namespace {

// Bytes that go on a plain run inside a string: everything but the quote, the backslash, the
// control characters and the bytes of multi-byte UTF-8 sequences.
constexpr std::array<bool, 256> kPlainStringByte = [] {
    std::array<bool, 256> t{};
    for (int c = 0x20; c < 0x80; ++c) t[static_cast<std::size_t>(c)] = c != '"' && c != '\\';
    return t;
}();

bool is_ws(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}
bool is_digit(char c) {
    return c >= '0' && c <= '9';
}

// The first byte of [p, end) that is not plain in a string (see kPlainStringByte), or end. Eight
// bytes at a time where it can: the long texts of a record (abstracts, raw JSON) are most of
// a body.
const char* skip_plain_string_bytes(const char* p, const char* end) {
    if constexpr (std::endian::native == std::endian::little) {
        constexpr std::uint64_t kOnes = 0x0101010101010101ULL;
        constexpr std::uint64_t kHigh = 0x8080808080808080ULL;
        while (end - p >= 8) {
            std::uint64_t w = 0;
            std::memcpy(&w, p, 8);
            const std::uint64_t quote = w ^ (kOnes * '"');
            const std::uint64_t slash = w ^ (kOnes * '\\');
            // Per byte: equal to '"', equal to '\\', below 0x20, or 0x80 and up. Borrows can only
            // mark bytes above a byte that is really marked, so the lowest mark is exact.
            const std::uint64_t marks =
                (((quote - kOnes) & ~quote) | ((slash - kOnes) & ~slash) | ((w - kOnes * 0x20) & ~w) | w) &
                kHigh;
            if (marks != 0) return p + (std::countr_zero(marks) >> 3);
            p += 8;
        }
    }
    while (p != end && kPlainStringByte[static_cast<unsigned char>(*p)]) ++p;
    return p;
}

// Four hex digits at p (the caller made sure four bytes are there), or -1.
long hex4(const char* p) {
    long out = 0;
    for (int i = 0; i < 4; ++i) {
        const char c = p[i];
        out <<= 4;
        if (c >= '0' && c <= '9') {
            out |= c - '0';
        } else if (c >= 'a' && c <= 'f') {
            out |= c - 'a' + 10;
        } else if (c >= 'A' && c <= 'F') {
            out |= c - 'A' + 10;
        } else {
            return -1;
        }
    }
    return out;
}

}  // namespace

void JsonScanner::skip_ws() {
    // Compact texts have none: one comparison in the common case.
    while (p_ != end_ && static_cast<unsigned char>(*p_) <= ' ' && is_ws(*p_)) ++p_;
}

bool JsonScanner::next_is_object() {
    if (failed_) return false;
    skip_ws();
    return p_ != end_ && *p_ == '{';
}

bool JsonScanner::next_is_array() {
    if (failed_) return false;
    skip_ws();
    return p_ != end_ && *p_ == '[';
}

bool JsonScanner::open(char bracket) {
    if (failed_) return false;
    skip_ws();
    if (p_ == end_ || *p_ != bracket) return fail();
    // As deep as parse_json goes, no deeper.
    if (depth_ >= kMaxDepth) return fail();
    ++p_;
    ++depth_;
    return true;
}

bool JsonScanner::begin_object() {
    if (!open('{')) return false;
    skip_ws();
    if (p_ != end_ && *p_ == '}') {
        ++p_;
        --depth_;
        return false;
    }
    if (p_ == end_ || *p_ != '"') return fail();
    return true;
}

bool JsonScanner::key(std::string_view& out) {
    if (failed_) return false;
    skip_ws();
    if (p_ == end_ || *p_ != '"') return fail();
    if (!string(out, key_buffer_)) return false;
    skip_ws();
    if (p_ == end_ || *p_ != ':') return fail();
    ++p_;
    return true;
}

bool JsonScanner::more_members() {
    if (failed_) return false;
    skip_ws();
    if (p_ != end_ && *p_ == ',') {
        ++p_;
        skip_ws();
        if (p_ == end_ || *p_ != '"') return fail();
        return true;
    }
    if (p_ != end_ && *p_ == '}') {
        ++p_;
        --depth_;
        return false;
    }
    return fail();
}

bool JsonScanner::begin_array() {
    if (!open('[')) return false;
    skip_ws();
    if (p_ != end_ && *p_ == ']') {
        ++p_;
        --depth_;
        return false;
    }
    return true;
}

bool JsonScanner::more_elements() {
    if (failed_) return false;
    skip_ws();
    if (p_ != end_ && *p_ == ',') {
        ++p_;
        return true;
    }
    if (p_ != end_ && *p_ == ']') {
        ++p_;
        --depth_;
        return false;
    }
    return fail();
}

// A string from its opening quote at p_ to past its closing quote, checked whole (escapes,
// surrogate pairs, UTF-8, no control character). `out` views its text: the text in the input
// when it holds no escape, else `buffer` with the escapes resolved.
bool JsonScanner::string(std::string_view& out, std::string& buffer) {
    ++p_;  // the opening quote
    const char* run = p_;
    bool escaped = false;
    for (;;) {
        p_ = skip_plain_string_bytes(p_, end_);
        if (p_ == end_) return fail();
        const auto c = static_cast<unsigned char>(*p_);
        if (c == '"') {
            if (escaped) {
                buffer.append(run, static_cast<std::size_t>(p_ - run));
                out = buffer;
            } else {
                out = std::string_view(run, static_cast<std::size_t>(p_ - run));
            }
            ++p_;
            return true;
        }
        if (c == '\\') {
            if (!escaped) {
                buffer.clear();
                escaped = true;
            }
            buffer.append(run, static_cast<std::size_t>(p_ - run));
            if (!escape(buffer)) return false;
            run = p_;
            continue;
        }
        if (c < 0x20) return fail();
        const std::size_t n =
            utf8::sequence_length(std::string_view(p_, static_cast<std::size_t>(end_ - p_)));
        if (n == 0) return fail();
        p_ += n;
    }
}

// The escape at p_ (its backslash), resolved onto `out`.
bool JsonScanner::escape(std::string& out) {
    if (end_ - p_ < 2) return fail();
    switch (p_[1]) {
        case '"':
            out += '"';
            break;
        case '\\':
            out += '\\';
            break;
        case '/':
            out += '/';
            break;
        case 'b':
            out += '\b';
            break;
        case 'f':
            out += '\f';
            break;
        case 'n':
            out += '\n';
            break;
        case 'r':
            out += '\r';
            break;
        case 't':
            out += '\t';
            break;
        case 'u': {
            if (end_ - p_ < 6) return fail();
            const long cp = hex4(p_ + 2);
            if (cp < 0 || (cp >= 0xDC00 && cp <= 0xDFFF)) return fail();  // a low surrogate alone
            p_ += 6;
            if (cp < 0xD800 || cp > 0xDBFF) {
                utf8::append(out, static_cast<std::uint32_t>(cp));
                return true;
            }
            // A high surrogate must be followed by the escape of a low one.
            if (end_ - p_ < 6 || p_[0] != '\\' || p_[1] != 'u') return fail();
            const long low = hex4(p_ + 2);
            if (low < 0xDC00 || low > 0xDFFF) return fail();
            p_ += 6;
            utf8::append(out, static_cast<std::uint32_t>(0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00)));
            return true;
        }
        default:
            return fail();
    }
    p_ += 2;
    return true;
}

// -?(0|[1-9][0-9]*)(.[0-9]+)?([eE][+-]?[0-9]+)? with its value: an integer literal within the
// 64-bit ranges is an integer ("-0" excepted), every other literal a float.
bool JsonScanner::number(Scalar& out) {
    const char* start = p_;
    bool negative = false;
    if (*p_ == '-') {
        negative = true;
        ++p_;
    }
    if (p_ == end_ || !is_digit(*p_)) return fail();
    const char* int_begin = p_;
    if (*p_ == '0') {
        ++p_;
    } else {
        while (p_ != end_ && is_digit(*p_)) ++p_;
    }
    const char* int_end = p_;
    bool is_float = false;
    if (p_ != end_ && *p_ == '.') {
        ++p_;
        if (p_ == end_ || !is_digit(*p_)) return fail();
        while (p_ != end_ && is_digit(*p_)) ++p_;
        is_float = true;
    }
    if (p_ != end_ && (*p_ == 'e' || *p_ == 'E')) {
        ++p_;
        if (p_ != end_ && (*p_ == '+' || *p_ == '-')) ++p_;
        if (p_ == end_ || !is_digit(*p_)) return fail();
        while (p_ != end_ && is_digit(*p_)) ++p_;
        is_float = true;
    }
    if (!is_float) {
        if (negative && int_end - int_begin == 1 && *int_begin == '0') {
            out.kind = JsonValue::Kind::Float;
            out.float_value = -0.0;
            return true;
        }
        if (negative) {
            std::int64_t n = 0;
            const auto r = std::from_chars(start, int_end, n);
            if (r.ec == std::errc() && r.ptr == int_end) {
                out.kind = JsonValue::Kind::Signed;
                out.signed_value = n;
                return true;
            }
        } else {
            std::uint64_t n = 0;
            const auto r = std::from_chars(int_begin, int_end, n);
            if (r.ec == std::errc() && r.ptr == int_end) {
                out.kind = JsonValue::Kind::Unsigned;
                out.unsigned_value = n;
                return true;
            }
        }
        // Beyond the 64-bit ranges: a float, read below.
    }
    double d = 0;
    const auto r = std::from_chars(start, p_, d);
    // Left to parse_json: values out of range or subnormal, where readers may differ in how
    // they report or round them.
    if (r.ec != std::errc() || r.ptr != p_ || !std::isfinite(d)) return fail();
    if (d != 0 && std::fabs(d) < std::numeric_limits<double>::min()) return fail();
    out.kind = JsonValue::Kind::Float;
    out.float_value = d;
    return true;
}

bool JsonScanner::literal(std::string_view word) {
    if (static_cast<std::size_t>(end_ - p_) < word.size() || std::string_view(p_, word.size()) != word) {
        return fail();
    }
    p_ += word.size();
    return true;
}

bool JsonScanner::scalar(Scalar& out) {
    if (failed_) return false;
    skip_ws();
    if (p_ == end_) return fail();
    switch (*p_) {
        case '"': {
            if (!string(out.text, string_buffer_)) return false;
            out.kind = JsonValue::Kind::String;
            return true;
        }
        case 't':
            out.kind = JsonValue::Kind::Bool;
            out.boolean = true;
            return literal("true");
        case 'f':
            out.kind = JsonValue::Kind::Bool;
            out.boolean = false;
            return literal("false");
        case 'n':
            out.kind = JsonValue::Kind::Null;
            return literal("null");
        case '{':
        case '[':
            return fail();
        default:
            return number(out);
    }
}

bool JsonScanner::skip_value() {
    if (failed_) return false;
    skip_ws();
    if (p_ == end_) return fail();
    if (*p_ == '{') {
        std::string_view key;
        for (bool more = begin_object(); more; more = more_members()) {
            if (!this->key(key) || !skip_value()) return false;
        }
        return !failed_;
    }
    if (*p_ == '[') {
        for (bool more = begin_array(); more; more = more_elements()) {
            if (!skip_value()) return false;
        }
        return !failed_;
    }
    return scalar(skipped_);
}

bool JsonScanner::finish() {
    if (failed_) return false;
    skip_ws();
    if (p_ != end_) return fail();
    return true;
}

}  // namespace tessarka::json
