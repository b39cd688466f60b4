/*
 * Turns JSON text into values by two routes and reads typed arguments out of them. parse_json
 * drives JsonTreeBuilder to build a JsonValue tree, while JsonScanner walks a text once as its
 * caller pulls keys, scalars and containers in order. Both stop at the same nesting depth. A
 * scanner failure is sticky: later calls answer false, so a loop may end first and look at the
 * failure afterwards. The typed readers check kind and range and word a mismatch with the message
 * builders; lookup_arg finds an argument and bind_error wraps a reason with its command and key.
 */
#include "support/json_args.h"

#include <algorithm>
#include <bit>
#include <cassert>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <system_error>

#include <nlohmann/json.hpp>

#include "support/utf8.h"

namespace tessarka::json {

// ---- JsonValue ------------------------------------------------------------------------------

JsonValue::~JsonValue() = default;

// The number in in_place_index picks the storage alternative that the matching as_ reader fetches
// with std::get, so the two sets of numbers must change together.
JsonValue JsonValue::make_bool(bool b) { return JsonValue(Storage(std::in_place_index<1>, b)); }
JsonValue JsonValue::make_unsigned(std::uint64_t n) {
    return JsonValue(Storage(std::in_place_index<2>, n));
}
JsonValue JsonValue::make_signed(std::int64_t n) {
    // A non-negative number is stored as Unsigned whichever maker was called, so 5 has one
    // representation and Kind::Signed holds negative values only. read_integer relies on this.
    if (n >= 0) return make_unsigned(static_cast<std::uint64_t>(n));
    return JsonValue(Storage(std::in_place_index<3>, n));
}
JsonValue JsonValue::make_float(double d) { return JsonValue(Storage(std::in_place_index<4>, d)); }
JsonValue JsonValue::make_string(std::string s) {
    return JsonValue(Storage(std::in_place_index<5>, std::make_unique<std::string>(std::move(s))));
}
JsonValue JsonValue::make_array(Array items) {
    return JsonValue(Storage(std::in_place_index<6>, std::make_unique<Array>(std::move(items))));
}
JsonValue JsonValue::make_object(std::vector<Member> members) {
    auto o = std::make_unique<Object>();
    o->members = std::move(members);
    // The index is built after the members have moved in, because it holds positions in that
    // vector. find searches the index, not the members.
    o->index();
    return JsonValue(Storage(std::in_place_index<7>, std::move(o)));
}

// Fills `sorted` with positions in `members`, ordered by key, one for each distinct key. The
// members b, a, b sort to positions 1, 0, 2; the first b is then dropped, which leaves 1, 2.
// `members` itself keeps the text order and its duplicates.
void JsonValue::Object::index() {
    sorted.resize(members.size());
    for (std::uint32_t i = 0; i < sorted.size(); ++i) sorted[i] = i;
    // Stable, so that among equal keys the last written ends up last and survives the dedup.
    std::stable_sort(sorted.begin(), sorted.end(), [this](std::uint32_t a, std::uint32_t b) {
        return members[a].key < members[b].key;
    });
    std::size_t out = 0;
    for (std::size_t i = 0; i < sorted.size(); ++i) {
        // An entry followed by an equal key is passed over, so the last of a run stays. `out`
        // never gets ahead of `i`, which makes the compaction in place possible.
        if (i + 1 < sorted.size() && members[sorted[i]].key == members[sorted[i + 1]].key) continue;
        sorted[out++] = sorted[i];
    }
    sorted.resize(out);
}

bool JsonValue::as_bool() const {
    // The assert states the precondition that the caller has checked the kind. With asserts
    // compiled out, std::get still throws std::bad_variant_access on a mismatch.
    assert(is_bool());
    return std::get<1>(v_);
}
std::uint64_t JsonValue::as_unsigned() const {
    assert(kind() == Kind::Unsigned);
    return std::get<2>(v_);
}
std::int64_t JsonValue::as_signed() const {
    assert(kind() == Kind::Signed);
    return std::get<3>(v_);
}
double JsonValue::as_float() const {
    assert(is_float());
    return std::get<4>(v_);
}
const std::string& JsonValue::as_string() const {
    assert(is_string());
    return *std::get<5>(v_);
}
const JsonValue::Array& JsonValue::items() const {
    assert(is_array());
    return *std::get<6>(v_);
}
const JsonValue::Object& JsonValue::object() const {
    assert(is_object());
    return *std::get<7>(v_);
}
const std::vector<JsonValue::Member>& JsonValue::members_in_text_order() const {
    return object().members;
}
JsonValue::SortedMembers JsonValue::members() const { return SortedMembers(&object()); }

// Binary search through the sorted positions. A repeated key yields its last written value; a
// value that is no object and a key that is absent both yield null. The pointer leads into this
// object's members and is valid only as long as they are.
const JsonValue* JsonValue::find(std::string_view key) const {
    if (!is_object()) return nullptr;
    const Object& o = object();
    auto it = std::lower_bound(o.sorted.begin(), o.sorted.end(), key,
                               [&o](std::uint32_t i, std::string_view k) {
                                   return std::string_view(o.members[i].key) < k;
                               });
    if (it == o.sorted.end() || o.members[*it].key != key) return nullptr;
    return &o.members[*it].value;
}

JsonValue JsonValue::clone() const {
    switch (kind()) {
        case Kind::Null: return JsonValue();
        case Kind::Bool: return make_bool(as_bool());
        case Kind::Unsigned: return make_unsigned(as_unsigned());
        case Kind::Signed: return make_signed(as_signed());
        case Kind::Float: return make_float(as_float());
        case Kind::String: return make_string(as_string());
        case Kind::Array: {
            Array copy;
            copy.reserve(items().size());
            for (const auto& item : items()) copy.push_back(item.clone());
            return make_array(std::move(copy));
        }
        case Kind::Object: {
            std::vector<Member> copy;
            copy.reserve(object().members.size());
            // Members are copied in text order with their duplicates, so make_object builds the
            // same index and the copy finds the same value for a repeated key.
            for (const auto& m : object().members) copy.push_back({m.key, m.value.clone()});
            return make_object(std::move(copy));
        }
    }
    return JsonValue();
}

// ---- Parsing --------------------------------------------------------------------------------

namespace {
// Counts open containers: 128 nested ones are accepted and the 129th is refused. The limit also
// bounds the recursion of skip_value, and that of clone on parsed trees.
constexpr std::size_t kMaxDepth = 128;
}

// Builds the tree from nlohmann's SAX events. Open containers wait on a stack; a finished value
// goes into the innermost open container (or becomes the root).
class JsonTreeBuilder final : public nlohmann::json_sax<nlohmann::json> {
public:
    // The returned bool steers the parser: true lets it go on, false stops it. put always answers
    // true, fail always false.
    bool null() override { return put(JsonValue()); }
    bool boolean(bool val) override { return put(JsonValue::make_bool(val)); }
    bool number_integer(number_integer_t val) override {
        // The parser calls this only for literals that begin with "-"; a value of 0 here is the
        // literal "-0", which counts as a float (negative zero).
        if (val == 0) return put(JsonValue::make_float(-0.0));
        return put(JsonValue::make_signed(val));
    }
    bool number_unsigned(number_unsigned_t val) override {
        return put(JsonValue::make_unsigned(val));
    }
    bool number_float(number_float_t val, const string_t& /*text*/) override {
        return put(JsonValue::make_float(val));
    }
    bool string(string_t& val) override { return put(JsonValue::make_string(std::move(val))); }
    bool binary(binary_t& /*val*/) override { return fail("binary values are not JSON"); }
    bool start_object(std::size_t /*elements*/) override {
        if (open_.size() >= kMaxDepth) return fail("recursion limit exceeded");
        open_.push_back({{}, {}, {}, true});
        return true;
    }
    bool key(string_t& val) override {
        // The key waits in its own open object until put pairs it with a value. A nested container
        // gets its own stack entry, so the outer key survives until that container is finished.
        open_.back().pending_key = std::move(val);
        return true;
    }
    bool end_object() override {
        // The finished container leaves the stack before put runs; otherwise it would be added to
        // itself instead of to its parent.
        Open o = std::move(open_.back());
        open_.pop_back();
        return put(JsonValue::make_object(std::move(o.members)));
    }
    bool start_array(std::size_t /*elements*/) override {
        if (open_.size() >= kMaxDepth) return fail("recursion limit exceeded");
        open_.push_back({{}, {}, {}, false});
        return true;
    }
    bool end_array() override {
        Open a = std::move(open_.back());
        open_.pop_back();
        return put(JsonValue::make_array(std::move(a.items)));
    }
    bool parse_error(std::size_t /*position*/, const std::string& /*last_token*/,
                     const nlohmann::detail::exception& ex) override {
        // An earlier text is kept, so the first error is the one reported.
        if (error_.empty()) {
            // nlohmann prefixes its messages with "[json.exception.<kind>.<id>] ".
            std::string_view what = ex.what();
            if (auto pos = what.find("] "); what.starts_with("[json.exception.") &&
                                            pos != std::string_view::npos) {
                what.remove_prefix(pos + 2);
            }
            error_ = std::string(what);
        }
        return false;
    }

    JsonValue take_root() { return std::move(root_); }
    const std::string& error() const { return error_; }

private:
    struct Open {
        JsonValue::Array items;
        std::vector<JsonValue::Member> members;
        std::string pending_key;
        bool is_object;
    };

    bool put(JsonValue v) {
        if (open_.empty()) {
            root_ = std::move(v);
        } else if (open_.back().is_object) {
            // pending_key is moved out here, which is sound because the parser reports a new key
            // before each further member.
            open_.back().members.push_back({std::move(open_.back().pending_key), std::move(v)});
        } else {
            open_.back().items.push_back(std::move(v));
        }
        return true;
    }
    bool fail(std::string text) {
        if (error_.empty()) error_ = std::move(text);
        return false;
    }

    std::vector<Open> open_;
    JsonValue root_;
    std::string error_;
};

Result<JsonValue> parse_json(std::string_view text) {
    JsonTreeBuilder builder;
    bool ok = false;
    try {
        ok = nlohmann::json::sax_parse(text.begin(), text.end(), &builder,
                                       nlohmann::json::input_format_t::json, /*strict=*/true);
    } catch (const std::exception& ex) {
        return Err(ex.what());
    }
    // A stop without a recorded text gets a general message, so the error is not empty here. The
    // tree is taken only after full success; a partly built one goes away with the builder.
    if (!ok) return Err(builder.error().empty() ? std::string("invalid JSON") : builder.error());
    return builder.take_root();
}

// ---- One-pass reading -----------------------------------------------------------------------

JsonValue Scalar::to_value() const {
    switch (kind) {
        case JsonValue::Kind::Bool: return JsonValue::make_bool(boolean);
        case JsonValue::Kind::Unsigned: return JsonValue::make_unsigned(unsigned_value);
        case JsonValue::Kind::Signed: return JsonValue::make_signed(signed_value);
        case JsonValue::Kind::Float: return JsonValue::make_float(float_value);
        // The text is copied because the scalar only views it, either in the input or in a scanner
        // buffer that a later string may overwrite.
        case JsonValue::Kind::String: return JsonValue::make_string(std::string(text));
        // Covers Null; the scanner's scalar() refuses arrays and objects, so it never produces
        // those kinds.
        default: return JsonValue();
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

bool is_ws(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

// The first byte of [p, end) that is not plain in a string (see kPlainStringByte), or end. Eight
// bytes at a time where it can: the long texts of a record (abstracts, raw JSON) are most of
// a body.
const char* skip_plain_string_bytes(const char* p, const char* end) {
    // The lowest mark is the first byte in memory only on a little-endian machine; others use the
    // bytewise loop for the whole run.
    if constexpr (std::endian::native == std::endian::little) {
        constexpr std::uint64_t kOnes = 0x0101010101010101ULL;
        constexpr std::uint64_t kHigh = 0x8080808080808080ULL;
        while (end - p >= 8) {
            std::uint64_t w = 0;
            // memcpy reads the eight bytes at whatever alignment p has, which a cast pointer would
            // not allow.
            std::memcpy(&w, p, 8);
            // The XOR turns a byte equal to the quote into 0, and subtracting 1 then gives 0xFF,
            // whose high bit is the mark. For 'a' (0x61) it gives 0x43, then 0x42, and the high
            // bit stays clear.
            const std::uint64_t quote = w ^ (kOnes * '"');
            const std::uint64_t slash = w ^ (kOnes * '\\');
            // Per byte: equal to '"', equal to '\\', below 0x20, or 0x80 and up. Borrows can only
            // mark bytes above a byte that is really marked, so the lowest mark is exact.
            const std::uint64_t marks = (((quote - kOnes) & ~quote) | ((slash - kOnes) & ~slash) |
                                         ((w - kOnes * 0x20) & ~w) | w) &
                                        kHigh;
            // A mark sits in bit 7 of its byte. If the third byte is the first one marked, 23 zero
            // bits stand below the mark, and 23 >> 3 gives offset 2.
            if (marks != 0) return p + (std::countr_zero(marks) >> 3);
            p += 8;
        }
    }
    while (p != end && kPlainStringByte[static_cast<unsigned char>(*p)]) ++p;
    return p;
}

// Four hex digits at p (the caller made sure four bytes are there), or -1.
long hex4(const char* p) {
    // Each digit shifts the earlier ones up by four bits, so "00e9" becomes 0xE9. Results lie
    // within 0 and 0xFFFF, which leaves -1 free to mean a bad digit.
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

// Only looks ahead: whitespace is passed but the bracket stays, so begin_object can follow. False
// may also mean the end of the text or an earlier failure.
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

// The common start of both containers. The depth raised here is lowered where the closing bracket
// is taken, either at once for an empty container or in more_members or more_elements.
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

// False means either an empty object, already closed, or a failure, and only failed_ tells them
// apart. On true the scanner stands at the quote of the first key, where key() must be called
// next.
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

// Reads a key and its colon, leaving the scanner before the value. `out` may view key_buffer_, so
// it holds only until the next key with an escape; string values use another buffer and leave it
// alone.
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
        // After a comma another key is required, so the text {"a":1,} fails here at the closing
        // brace.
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

// Unlike more_members, this does not look at what follows the comma. In [1,] it answers true, and
// the read of the next element then fails at the bracket.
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
    // `run` marks the start of text not yet copied. For a\nb with an escaped newline, the buffer
    // receives "a", then the newline from escape(), then "b" at the closing quote. Without an
    // escape nothing is copied and `out` views the input, so it depends on the input staying
    // alive.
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
                // The buffer is cleared at the first escape only; clearing it at a later one would
                // lose the text gathered so far.
                buffer.clear();
                escaped = true;
            }
            buffer.append(run, static_cast<std::size_t>(p_ - run));
            if (!escape(buffer)) return false;
            run = p_;
            continue;
        }
        if (c < 0x20) return fail();
        // Multi-byte text is taken one sequence at a time, and a length of 0 fails the string. The
        // bytes stay in the current run and are copied with it if an escape occurs.
        const std::size_t n = utf8::sequence_length(std::string_view(p_, static_cast<std::size_t>(end_ - p_)));
        if (n == 0) return fail();
        p_ += n;
    }
}

// The escape at p_ (its backslash), resolved onto `out`.
bool JsonScanner::escape(std::string& out) {
    if (end_ - p_ < 2) return fail();
    switch (p_[1]) {
        case '"': out += '"'; break;
        case '\\': out += '\\'; break;
        case '/': out += '/'; break;
        case 'b': out += '\b'; break;
        case 'f': out += '\f'; break;
        case 'n': out += '\n'; break;
        case 'r': out += '\r'; break;
        case 't': out += '\t'; break;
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
        default: return fail();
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
    // A leading zero ends the integer part. In 01 the 1 is left unread, and the next step of the
    // caller fails on it, since it is neither a separator nor a closing bracket.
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
            // Parsing begins at the minus sign, so the lowest 64-bit value, -9223372036854775808,
            // still fits. One less is out of range and falls through to the float reading.
            const auto r = std::from_chars(start, int_end, n);
            if (r.ec == std::errc() && r.ptr == int_end) {
                out.kind = JsonValue::Kind::Signed;
                out.signed_value = n;
                return true;
            }
        } else {
            std::uint64_t n = 0;
            // 18446744073709551615 is the largest literal kept as an integer here;
            // 18446744073709551616 goes on to the float reading.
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
    // min() is the smallest normal double, about 2.2e-308, so 1e-310 is refused while an exact 0.0
    // passes.
    if (d != 0 && std::fabs(d) < std::numeric_limits<double>::min()) return fail();
    out.kind = JsonValue::Kind::Float;
    out.float_value = d;
    return true;
}

bool JsonScanner::literal(std::string_view word) {
    // The length is compared first, so that the view of the word cannot reach past the end of the
    // input.
    if (static_cast<std::size_t>(end_ - p_) < word.size() || std::string_view(p_, word.size()) != word) {
        return fail();
    }
    p_ += word.size();
    return true;
}

// The first byte picks the reader. `kind` may be set before the literal has been checked, so `out`
// means something only when the answer is true. A string's text may view string_buffer_ and must
// be used or copied before another string is scanned.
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
        case 'n': out.kind = JsonValue::Kind::Null; return literal("null");
        case '{':
        case '[': return fail();
        default: return number(out);
    }
}

// Passes over one value of whatever kind, checking it as strictly as a value that is read. It uses
// the shared key and string buffers, so escaped text obtained earlier may be overwritten by it.
bool JsonScanner::skip_value() {
    if (failed_) return false;
    skip_ws();
    if (p_ == end_) return fail();
    if (*p_ == '{') {
        std::string_view key;
        for (bool more = begin_object(); more; more = more_members()) {
            if (!this->key(key) || !skip_value()) return false;
        }
        // The loop ends on the closing brace as well as on a failure inside begin_object or
        // more_members; failed_ decides which one it was.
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

// To be called after the outermost value: only whitespace may remain, so a text such as {} x
// fails.
bool JsonScanner::finish() {
    if (failed_) return false;
    skip_ws();
    if (p_ != end_) return fail();
    return true;
}

// ---- Texts ----------------------------------------------------------------------------------

std::string format_float(double d) {
    if (std::isnan(d)) return "NaN";
    if (std::isinf(d)) return d < 0 ? "-inf" : "inf";
    std::string out;
    // signbit also sees the sign of negative zero, which d < 0 would miss, so -0.0 comes out as
    // "-0.0".
    if (std::signbit(d)) {
        out += '-';
        d = -d;
    }
    if (d == 0) return out + "0.0";

    // Shortest round-trip digits and the decimal exponent, from "d.ddde±x".
    char buf[64];
    // The shortest form has at most 17 digits besides the point and the exponent, so 64 bytes are
    // enough.
    auto res = std::to_chars(buf, buf + sizeof buf, d, std::chars_format::scientific);
    std::string_view sci(buf, static_cast<std::size_t>(res.ptr - buf));
    const auto e_pos = sci.find('e');
    std::string digits;
    for (char c : sci.substr(0, e_pos)) {
        if (c != '.') digits += c;
    }
    int exp10 = 0;
    std::string_view exp_text = sci.substr(e_pos + 1);
    // from_chars does not accept a leading plus sign, which to_chars writes for exponents of 0 and
    // above.
    if (!exp_text.empty() && exp_text.front() == '+') exp_text.remove_prefix(1);
    std::from_chars(exp_text.data(), exp_text.data() + exp_text.size(), exp10);

    const int length = static_cast<int>(digits.size());
    // For 1234.5 the text is 1.2345e+03: the digits are 12345, length 5, kk 4 and k -1, so the
    // point goes after four digits.
    const int kk = exp10 + 1;  // the decimal point stands after kk digits
    const int k = kk - length;  // value = digits * 10^k
    // Whole numbers are written out up to 16 digits: 1e15 has kk 16 and becomes
    // "1000000000000000.0", while 1e16 has kk 17 and becomes "1e16". The ".0" keeps the text
    // recognisable as a float.
    if (k >= 0 && kk <= 16) {
        out += digits;
        out.append(static_cast<std::size_t>(k), '0');
        out += ".0";
    } else if (kk > 0 && kk <= 16) {
        out += digits.substr(0, static_cast<std::size_t>(kk));
        out += '.';
        out += digits.substr(static_cast<std::size_t>(kk));
    } else if (kk > -5 && kk <= 0) {
        // Small values get -kk zeros after the point: 0.00012 has kk -3 and three zeros. 0.00001,
        // with kk -4, is the last power of ten written this way; 0.000001 becomes "1e-6".
        out += "0.";
        out.append(static_cast<std::size_t>(-kk), '0');
        out += digits;
    } else if (length == 1) {
        out += digits;
        out += 'e';
        out += std::to_string(kk - 1);
    } else {
        // Several digits need a point after the first: 1.5e20 has the digits 15 and kk 21, which
        // gives "1.5e20".
        out += digits.substr(0, 1);
        out += '.';
        out += digits.substr(1);
        out += 'e';
        out += std::to_string(kk - 1);
    }
    return out;
}

// Names a value for the error messages. Scalars are shown with their content, strings quoted by
// debug_quote, but arrays and objects by their kind alone.
std::string describe(const JsonValue& v) {
    switch (v.kind()) {
        case JsonValue::Kind::Null: return "null";
        case JsonValue::Kind::Bool: return v.as_bool() ? "boolean `true`" : "boolean `false`";
        case JsonValue::Kind::Unsigned: return "integer `" + std::to_string(v.as_unsigned()) + "`";
        case JsonValue::Kind::Signed: return "integer `" + std::to_string(v.as_signed()) + "`";
        case JsonValue::Kind::Float: return "floating point `" + format_float(v.as_float()) + "`";
        case JsonValue::Kind::String: {
            std::string out = "string ";
            out += utf8::debug_quote(v.as_string());
            return out;
        }
        case JsonValue::Kind::Array: return "sequence";
        case JsonValue::Kind::Object: return "map";
    }
    return "null";
}

// For a number where text was wanted, the result reads: invalid type: integer `5`, expected a
// string.
std::string invalid_type(const JsonValue& found, std::string_view expected) {
    return "invalid type: " + describe(found) + ", expected " + std::string(expected);
}

std::string invalid_integer_value(const JsonValue& found, std::string_view expected) {
    return "invalid value: " + describe(found) + ", expected " + std::string(expected);
}

std::string missing_field(std::string_view key) {
    return "missing field `" + std::string(key) + "`";
}

std::string duplicate_field(std::string_view key) {
    return "duplicate field `" + std::string(key) + "`";
}

std::string invalid_length(std::size_t n, std::string_view expected) {
    return "invalid length " + std::to_string(n) + ", expected " + std::string(expected);
}

// ---- Typed readers --------------------------------------------------------------------------

namespace {

// An integer value within [lo, hi]; a float or non-number is a type error, an integer outside
// the range a value error.
template <typename T>
Result<T> read_integer(const JsonValue& v, std::string_view expected) {
    if (v.kind() == JsonValue::Kind::Unsigned) {
        const std::uint64_t n = v.as_unsigned();
        // The bound is widened to 64 bits before comparing, so nothing is cut off first: 300 read
        // as u8 is a value error instead of 44. A float such as 5.0 matches neither integer kind
        // and ends as a type error.
        if (n > static_cast<std::uint64_t>(std::numeric_limits<T>::max())) {
            return Err(invalid_integer_value(v, expected));
        }
        return static_cast<T>(n);
    }
    if (v.kind() == JsonValue::Kind::Signed) {
        const std::int64_t n = v.as_signed();
        if constexpr (std::is_unsigned_v<T>) {
            // A Signed value is negative, so no unsigned type can hold it and the number need not
            // be looked at.
            return Err(invalid_integer_value(v, expected));
        } else {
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

Result<std::uint8_t> read_u8(const JsonValue& v) { return read_integer<std::uint8_t>(v, "u8"); }
Result<std::uint32_t> read_u32(const JsonValue& v) { return read_integer<std::uint32_t>(v, "u32"); }
Result<std::int64_t> read_i64(const JsonValue& v) { return read_integer<std::int64_t>(v, "i64"); }
Result<std::uint64_t> read_u64(const JsonValue& v) { return read_integer<std::uint64_t>(v, "u64"); }

Result<double> read_f64(const JsonValue& v) {
    switch (v.kind()) {
        case JsonValue::Kind::Float: return v.as_float();
        // Integers are accepted as floats, but above 2^53 not each one has an exact double:
        // 9007199254740993 becomes 9007199254740992.
        case JsonValue::Kind::Unsigned: return static_cast<double>(v.as_unsigned());
        case JsonValue::Kind::Signed: return static_cast<double>(v.as_signed());
        default: return Err(invalid_type(v, "f64"));
    }
}

Result<std::vector<std::uint8_t>> read_u8_array(const JsonValue& v) {
    return read_sequence(v, read_u8);
}

Result<std::vector<std::string>> read_string_array(const JsonValue& v) {
    return read_sequence(v, read_string);
}

// The parameter is a pointer so that the answer of find, null for an absent key, can be handed on
// directly.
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

// ---- Binding --------------------------------------------------------------------------------

std::string bind_error(std::string_view command, std::string_view key, std::string_view reason) {
    // Puts the key before the command, for example: invalid args `id` for command `load`: followed
    // by the reason. The reason comes from a typed reader or from one of the two functions below.
    std::string out = "invalid args `";
    out += key;
    out += "` for command `";
    out += command;
    out += "`: ";
    out += reason;
    return out;
}

std::string missing_key_reason(std::string_view command, std::string_view key) {
    return "command " + std::string(command) + " missing required key " + std::string(key);
}

std::string bytes_payload_reason(std::string_view command, std::string_view key) {
    return "command " + std::string(command) + " expected a value for key " + std::string(key) +
           " but the IPC call used a bytes payload";
}

namespace detail {
// Only a bytes payload is an error here. An absent key, or a body that is no object, succeeds with
// a null pointer, so the caller decides whether the key was required. The pointer leads into the
// body's value and must not outlive it.
Result<const JsonValue*> lookup_arg(std::string_view command, std::string_view key,
                                    const ArgsBody& body) {
    if (body.is_bytes()) return Err(bind_error(command, key, bytes_payload_reason(command, key)));
    return body.value()->find(key);
}
}  // namespace detail

}  // namespace tessarka::json
