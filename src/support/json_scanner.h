// json_scanner: one-pass reading of a JSON text, for bodies too large to build a tree for.
//
// A record array of 100,000 items is read straight into its records (json_record_fields.h's
// `scan_record_array`). The scanner is as strict as `parse_json` but words no error: its callers
// abandon the pass at the first thing they do not expect and read the text again with
// `parse_json` and the tree decoders, which give the exact texts. So the pass only has to be
// right about what it accepts.

#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "support/json_value.h"

namespace tessarka::json {

// A value that is neither an object nor an array, as JsonScanner reads it: its kind and the one
// member that goes with that kind. A string's text is a view that lasts until the scanner's next
// call (into the input, or into the scanner's buffer when the string held escapes).
struct Scalar {
    JsonValue::Kind kind = JsonValue::Kind::Null;
    bool boolean = false;              // Kind::Bool
    std::uint64_t unsigned_value = 0;  // Kind::Unsigned
    std::int64_t signed_value = 0;     // Kind::Signed (always negative)
    double float_value = 0;            // Kind::Float
    std::string_view text;             // Kind::String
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

}  // namespace tessarka::json
