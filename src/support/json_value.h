// json_value: one JSON text read strictly into a tree that keeps what the error texts need.
//
//   * `parse_json(text)` reads one JSON text into a `JsonValue`. The reading is strict (RFC 8259:
//     no comments, no trailing commas, valid UTF-8, nothing but white space after the value) and is
//     done by nlohmann/json's SAX parser; this file only builds the tree.
//   * `JsonValue` keeps what a plain DOM loses:
//       - the number's kind by the form of its literal: an integer literal from
//         -9223372036854775808 to 18446744073709551615 is an integer, kept exactly (`Unsigned` for
//         0 and up, `Signed` for negatives); every other number is `Float` (1.0, 2.5, 1e3, -0, and
//         integer literals beyond the 64-bit ranges);
//       - the members of an object in the order of the text, duplicates included; `members()`
//         and `find()` show each key once (its last value) in ascending byte order of the keys.
//
// The typed readers are in json_read.h, command-argument binding in json_bind.h, the one-pass
// reader in json_scanner.h and record decoding in json_record_fields.h.

#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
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
    using Storage =
        std::variant<std::monostate, bool, std::uint64_t, std::int64_t, double, std::unique_ptr<std::string>,
                     std::unique_ptr<Array>, std::unique_ptr<Object>>;
    explicit JsonValue(Storage v) : v_(std::move(v)) {}
    const Object& object() const;

    Storage v_;
};

struct JsonValue::Member {
    std::string key;
    JsonValue value;
};

struct JsonValue::Object {
    std::vector<Member> members;        // text order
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

// The deepest nesting of arrays and objects that parse_json and the one-pass reader accept.
inline constexpr std::size_t kMaxDepth = 128;

// Whether a text nests arrays and objects deeper than `limit`, judged by its brackets outside
// strings in one pass without recursion (the text need not be valid JSON; a text that is not is
// refused elsewhere). Lets a caller refuse a deep text before a recursive walk meets it.
bool nests_deeper_than(std::string_view text, std::size_t limit);

// Parses one JSON text. Nesting deeper than `max_depth` arrays/objects (kMaxDepth unless a caller
// that wraps such a text one level down says otherwise) is refused ("recursion limit exceeded") so
// that no later walk over the tree can exhaust the stack.
Result<JsonValue> parse_json(std::string_view text, std::size_t max_depth = kMaxDepth);

}  // namespace tessarka::json
