// Compact JSON output: the records sent to the pages, event payloads and script literals.
//
// Strings are written in UTF-8 as they are, with '"' and '\' escaped, \b \t \n \f \r for those five
// controls and \u00xx (lower-case hex) for the other characters below U+0020. The texts given here
// are valid UTF-8 already (column reads and decoders check it), so nothing else is escaped.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tessarka {

class JsonWriter {
  public:
    // Object and array framing; the writer places the commas.
    JsonWriter& begin_object();
    JsonWriter& end_object();
    JsonWriter& begin_array();
    JsonWriter& end_array();
    // A key of the current object; `key` is written as given (keys are plain ASCII names).
    JsonWriter& key(std::string_view key);

    JsonWriter& string(std::string_view text);
    JsonWriter& optional_string(const std::optional<std::string>& text);
    JsonWriter& integer(std::int64_t value);
    JsonWriter& optional_integer(const std::optional<std::int64_t>& value);
    JsonWriter& boolean(bool value);
    JsonWriter& null();
    // A value that is JSON text already, written as given.
    JsonWriter& raw(std::string_view json);

    // Room for `bytes` of text, so that a large answer whose size is known roughly is written
    // into one buffer instead of one that doubles as it grows.
    void reserve(std::size_t bytes) { out_.reserve(bytes); }

    const std::string& text() const& noexcept { return out_; }
    std::string text() && noexcept { return std::move(out_); }

  private:
    void separate();
    std::string out_;
    bool need_comma_ = false;
};

// Writes a list as a JSON array with the element type's own write_json.
template <typename T>
void write_json_array(JsonWriter& w, const std::vector<T>& items) {
    w.begin_array();
    for (const auto& item : items) write_json(w, item);
    w.end_array();
}

// Appends `text` as a JSON string literal.
void append_json_string(std::string& out, std::string_view text);

// `text` as a JSON string literal, on its own (also how native code quotes a text into a script).
std::string json_string_literal(std::string_view text);

}  // namespace tessarka
