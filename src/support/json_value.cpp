/*
 * Holds the JSON tree's value operations and the parser that fills it. parse_json hands a text to
 * nlohmann's SAX parser, whose events drive JsonTreeBuilder; each finished value moves into its
 * parent container until the root is complete. Objects pass through make_object, which builds the
 * sorted index that find and members depend on, so an object's member list must not change
 * afterwards without indexing again. nests_deeper_than stands apart from the parser and judges
 * depth from brackets alone.
 */
#include "support/json_value.h"

#include <algorithm>
#include <cassert>
#include <exception>
#include <nlohmann/json.hpp>

namespace tessarka::json {

// ---- JsonValue ------------------------------------------------------------------------------

JsonValue::~JsonValue() = default;

// The index given to std::in_place_index picks the alternative by position, with no conversion
// between bool, integers and double. Since kind() casts that index to Kind, the numbers in these
// factories, the Storage list and the enum must keep the same order.
JsonValue JsonValue::make_bool(bool b) {
    return JsonValue(Storage(std::in_place_index<1>, b));
}
JsonValue JsonValue::make_unsigned(std::uint64_t n) {
    return JsonValue(Storage(std::in_place_index<2>, n));
}
// Sends 0 and up to make_unsigned, so Signed holds negatives only: 5 is stored as Unsigned 5, -5
// as Signed -5.
JsonValue JsonValue::make_signed(std::int64_t n) {
    if (n >= 0) return make_unsigned(static_cast<std::uint64_t>(n));
    return JsonValue(Storage(std::in_place_index<3>, n));
}
JsonValue JsonValue::make_float(double d) {
    return JsonValue(Storage(std::in_place_index<4>, d));
}
JsonValue JsonValue::make_string(std::string s) {
    return JsonValue(Storage(std::in_place_index<5>, std::make_unique<std::string>(std::move(s))));
}
JsonValue JsonValue::make_array(Array items) {
    return JsonValue(Storage(std::in_place_index<6>, std::make_unique<Array>(std::move(items))));
}
JsonValue JsonValue::make_object(std::vector<Member> members) {
    auto o = std::make_unique<Object>();
    o->members = std::move(members);
    o->index();
    return JsonValue(Storage(std::in_place_index<7>, std::move(o)));
}

// Sorts positions rather than members, so text order stays intact. For the keys b, a, b the
// positions 0, 1, 2 sort to 1, 0, 2; position 0 is dropped because its neighbour 2 has the same
// key, which leaves 1, 2.
void JsonValue::Object::index() {
    sorted.resize(members.size());
    for (std::uint32_t i = 0; i < sorted.size(); ++i) sorted[i] = i;
    // Stable, so that among equal keys the last written ends up last and survives the dedup.
    std::stable_sort(sorted.begin(), sorted.end(),
                     [this](std::uint32_t a, std::uint32_t b) { return members[a].key < members[b].key; });
    std::size_t out = 0;
    for (std::size_t i = 0; i < sorted.size(); ++i) {
        if (i + 1 < sorted.size() && members[sorted[i]].key == members[sorted[i + 1]].key) continue;
        sorted[out++] = sorted[i];
    }
    sorted.resize(out);
}

// Where asserts are compiled out, std::get still checks the alternative and throws
// std::bad_variant_access on the wrong kind; the same goes for the accessors below.
bool JsonValue::as_bool() const {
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
JsonValue::SortedMembers JsonValue::members() const {
    return SortedMembers(&object());
}

// Binary search over the sorted positions. The pointer leads into this value's own storage, so it
// must not be used after the value is destroyed or assigned to.
const JsonValue* JsonValue::find(std::string_view key) const {
    if (!is_object()) return nullptr;
    const Object& o = object();
    auto it = std::lower_bound(
        o.sorted.begin(), o.sorted.end(), key,
        [&o](std::uint32_t i, std::string_view k) { return std::string_view(o.members[i].key) < k; });
    // lower_bound gives the first key not less than the one sought, which may be a different key,
    // so equality is checked as well.
    if (it == o.sorted.end() || o.members[*it].key != key) return nullptr;
    return &o.members[*it].value;
}

// Deep copy by recursion, one call level per nesting level. The copy constructor and copy
// assignment both rely on it, so copying a JsonValue in here would recurse without end.
JsonValue JsonValue::clone() const {
    switch (kind()) {
        case Kind::Null:
            return JsonValue();
        case Kind::Bool:
            return make_bool(as_bool());
        case Kind::Unsigned:
            return make_unsigned(as_unsigned());
        case Kind::Signed:
            return make_signed(as_signed());
        case Kind::Float:
            return make_float(as_float());
        case Kind::String:
            return make_string(as_string());
        case Kind::Array: {
            Array copy;
            copy.reserve(items().size());
            for (const auto& item : items()) copy.push_back(item.clone());
            return make_array(std::move(copy));
        }
        case Kind::Object: {
            std::vector<Member> copy;
            copy.reserve(object().members.size());
            // Copies from the text-order list, so duplicates survive and make_object builds a new
            // index for the copy.
            for (const auto& m : object().members) copy.push_back({m.key, m.value.clone()});
            return make_object(std::move(copy));
        }
    }
    return JsonValue();
}

// ---- Parsing --------------------------------------------------------------------------------

// Builds the tree from nlohmann's SAX events. Open containers wait on a stack; a finished value
// goes into the innermost open container (or becomes the root).
class JsonTreeBuilder final : public nlohmann::json_sax<nlohmann::json> {
  public:
    explicit JsonTreeBuilder(std::size_t max_depth) : max_depth_(max_depth) {}

    bool null() override { return put(JsonValue()); }
    bool boolean(bool val) override { return put(JsonValue::make_bool(val)); }
    bool number_integer(number_integer_t val) override {
        // The parser calls this only for literals that begin with "-"; a value of 0 here is the
        // literal "-0", which counts as a float (negative zero).
        if (val == 0) return put(JsonValue::make_float(-0.0));
        return put(JsonValue::make_signed(val));
    }
    bool number_unsigned(number_unsigned_t val) override { return put(JsonValue::make_unsigned(val)); }
    bool number_float(number_float_t val, const string_t& /*text*/) override {
        return put(JsonValue::make_float(val));
    }
    bool string(string_t& val) override { return put(JsonValue::make_string(std::move(val))); }
    bool binary(binary_t& /*val*/) override { return fail("binary values are not JSON"); }
    bool start_object(std::size_t /*elements*/) override {
        // Tested before the push, so exactly max_depth_ containers may be open: with a limit of 2,
        // [[]] passes and the third bracket of [[[]]] is refused.
        if (open_.size() >= max_depth_) return fail("recursion limit exceeded");
        open_.push_back({{}, {}, {}, true});
        return true;
    }
    // The key waits in its own object's entry, so a nested object can receive keys without
    // overwriting it before put uses it.
    bool key(string_t& val) override {
        open_.back().pending_key = std::move(val);
        return true;
    }
    // The entry is popped before put runs, so that put sees the parent, or an empty stack for the
    // root, as the destination.
    bool end_object() override {
        Open o = std::move(open_.back());
        open_.pop_back();
        return put(JsonValue::make_object(std::move(o.members)));
    }
    bool start_array(std::size_t /*elements*/) override {
        if (open_.size() >= max_depth_) return fail("recursion limit exceeded");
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
        if (error_.empty()) {
            // nlohmann prefixes its messages with "[json.exception.<kind>.<id>] ".
            std::string_view what = ex.what();
            // Cuts through the first "] ", so "[json.exception.parse_error.101] parse error"
            // becomes "parse error". A message without that prefix is kept whole.
            if (auto pos = what.find("] ");
                what.starts_with("[json.exception.") && pos != std::string_view::npos) {
                what.remove_prefix(pos + 2);
            }
            error_ = std::string(what);
        }
        return false;
    }

    // Moves the tree out, so it is meant for one call after a successful parse.
    JsonValue take_root() { return std::move(root_); }
    const std::string& error() const { return error_; }

  private:
    struct Open {
        JsonValue::Array items;
        std::vector<JsonValue::Member> members;
        std::string pending_key;
        bool is_object;
    };

    // Answers true in every case because the parser stops at the first handler that returns false.
    bool put(JsonValue v) {
        if (open_.empty()) {
            root_ = std::move(v);
        } else if (open_.back().is_object) {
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

    std::size_t max_depth_;
    std::vector<Open> open_;
    JsonValue root_;
    std::string error_;
};

// Both bracket kinds share one counter and need not match. With a limit of 2, [[1],{}] peaks at 2
// and gives false, while [{[ gives true at its third bracket.
bool nests_deeper_than(std::string_view text, std::size_t limit) {
    std::size_t depth = 0;
    bool in_string = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (in_string) {
            if (c == '\\') {
                // Steps over the escaped character, so \" does not end the string. A backslash at
                // the very end just ends the loop.
                ++i;
            } else if (c == '"') {
                in_string = false;
            }
        } else if (c == '"') {
            in_string = true;
        } else if (c == '[' || c == '{') {
            // The depth > 0 test below keeps a stray closing bracket from wrapping the unsigned
            // counter to a huge value.
            if (++depth > limit) return true;
        } else if ((c == ']' || c == '}') && depth > 0) {
            --depth;
        }
    }
    return false;
}

// An exception thrown during the parse, such as a failed allocation in a handler, comes back as an
// Err with its message, like a refusal.
Result<JsonValue> parse_json(std::string_view text, std::size_t max_depth) {
    JsonTreeBuilder builder(max_depth);
    bool ok = false;
    try {
        ok = nlohmann::json::sax_parse(text.begin(), text.end(), &builder,
                                       nlohmann::json::input_format_t::json, /*strict=*/true);
    } catch (const std::exception& ex) {
        return Err(ex.what());
    }
    // A refusal without a recorded message still gets a non-empty text.
    if (!ok) return Err(builder.error().empty() ? std::string("invalid JSON") : builder.error());
    return builder.take_root();
}

}  // namespace tessarka::json
