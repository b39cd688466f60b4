// Test helper: a JSON text read whole with JsonScanner into a tree, and a strict comparison of
// trees, so that the one-pass reading can be held against parse_json (the unit tests and the
// record-decoder fuzzer both do).
#pragma once

#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "support/json_scanner.h"
#include "support/json_value.h"

namespace tessarka::json::scan_test {

inline bool scan_value(JsonScanner& s, JsonValue& out) {
    if (s.next_is_object()) {
        std::vector<JsonValue::Member> members;
        std::string_view key;
        for (bool more = s.begin_object(); more; more = s.more_members()) {
            if (!s.key(key)) return false;
            JsonValue::Member m{std::string(key), JsonValue()};
            if (!scan_value(s, m.value)) return false;
            members.push_back(std::move(m));
        }
        if (s.failed()) return false;
        out = JsonValue::make_object(std::move(members));
        return true;
    }
    if (s.next_is_array()) {
        JsonValue::Array items;
        for (bool more = s.begin_array(); more; more = s.more_elements()) {
            items.emplace_back();
            if (!scan_value(s, items.back())) return false;
        }
        if (s.failed()) return false;
        out = JsonValue::make_array(std::move(items));
        return true;
    }
    Scalar scalar;
    if (!s.scalar(scalar)) return false;
    out = scalar.to_value();
    return true;
}

// The whole text as the scanner reads it, or nothing when it refuses the text.
inline std::optional<JsonValue> scan_text(std::string_view text) {
    JsonScanner s(text);
    JsonValue v;
    if (!scan_value(s, v) || !s.finish()) return std::nullopt;
    return v;
}

// Same kinds, same values (floats bit for bit), same members in the same text order.
inline bool same_tree(const JsonValue& a, const JsonValue& b) {
    if (a.kind() != b.kind()) return false;
    switch (a.kind()) {
        case JsonValue::Kind::Null:
            return true;
        case JsonValue::Kind::Bool:
            return a.as_bool() == b.as_bool();
        case JsonValue::Kind::Unsigned:
            return a.as_unsigned() == b.as_unsigned();
        case JsonValue::Kind::Signed:
            return a.as_signed() == b.as_signed();
        case JsonValue::Kind::Float: {
            const double x = a.as_float();
            const double y = b.as_float();
            return std::memcmp(&x, &y, sizeof x) == 0;
        }
        case JsonValue::Kind::String:
            return a.as_string() == b.as_string();
        case JsonValue::Kind::Array:
            if (a.items().size() != b.items().size()) return false;
            for (std::size_t i = 0; i < a.items().size(); ++i) {
                if (!same_tree(a.items()[i], b.items()[i])) return false;
            }
            return true;
        case JsonValue::Kind::Object: {
            const auto& x = a.members_in_text_order();
            const auto& y = b.members_in_text_order();
            if (x.size() != y.size()) return false;
            for (std::size_t i = 0; i < x.size(); ++i) {
                if (x[i].key != y[i].key || !same_tree(x[i].value, y[i].value)) return false;
            }
            return true;
        }
    }
    return false;
}

}  // namespace tessarka::json::scan_test
