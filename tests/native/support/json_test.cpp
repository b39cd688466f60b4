/*
 * Checks the JSON code from literals up to whole records, mostly through tables that pair an input
 * text with the exact value or error text expected. Texts become trees through parse, typed
 * readers or decode_record turn those into C++ values, and outcome flattens a result into one
 * string that a table row can hold. Argument binding is tested on top of the same readers, so its
 * rows show the inner error behind a prefix naming key and command. The last two tests run the
 * one-pass scanner beside the tree path and compare what both produce. Error wording is compared
 * in full, so a changed message breaks rows here.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "json_scan_tree.h"
#include "support/json_bind.h"
#include "support/json_read.h"
#include "support/json_record_fields.h"
#include "support/json_scanner.h"
#include "support/json_value.h"

using namespace tessarka::json;

namespace {

// For texts that a test expects to be valid. A refused text is recorded as a non-fatal failure and
// a default JsonValue comes back, which is a JSON null, so the remaining rows of a table still
// run. Tests of refusal call parse_json directly instead.
JsonValue parse(const std::string& text) {
    auto r = parse_json(text);
    EXPECT_TRUE(r.ok()) << text << ": " << (r.ok() ? "" : r.error());
    return r.ok() ? std::move(r).value() : JsonValue();
}

// "ok:<value>" or the error text, so that one table column covers both outcomes.
template <typename T>
std::string outcome(const tessarka::Result<T>& r, const std::function<std::string(const T&)>& show) {
    // The prefix keeps an empty success apart from an error: an empty string gives "ok:", and an
    // error stands without a prefix. Callers that pass a lambda or function name must spell out T,
    // as in outcome<bool>, because the compiler can't deduce it through the std::function
    // parameter.
    return r.ok() ? "ok:" + show(r.value()) : r.error();
}

std::string show_string(const std::string& s) {
    return s;
}
template <typename T>
std::string show_number(const T& n) {
    // A std::uint8_t is promoted to int here, so 255 prints as the digits "255" and not as one
    // character.
    return std::to_string(n);
}
std::string show_optional(const std::optional<std::string>& s) {
    return s ? *s : "<none>";
}

}  // namespace

// Pins the wording that the "invalid type" and "invalid value" errors of the later tests are built
// from. The form of the literal decides the kind, not its numeric value: 1 would be an integer,
// but 1.0 and 1e3 are floating point. -0 is floating point too, since an integer can't keep the
// sign of zero.
TEST(JsonArgs, DescribesValuesByTheFormOfTheirLiteral) {
    struct Case {
        std::string text;
        std::string description;
    };
    // The integer rows sit on the 64-bit edges: 18446744073709551615 is the largest unsigned value
    // and -9223372036854775808 the smallest signed one. The float rows fix where the notation
    // changes: 1e15 is written out with ".0" while 1e16 keeps its exponent, and 0.00001234 is
    // written out while 1e-7 is not. In strings, control characters such as U+0085 appear escaped,
    // but é and 中 stay as they are.
    const std::vector<Case> cases = {
        {"null", "null"},
        {"true", "boolean `true`"},
        {"false", "boolean `false`"},
        {"0", "integer `0`"},
        {"-1", "integer `-1`"},
        {"18446744073709551615", "integer `18446744073709551615`"},
        {"-9223372036854775808", "integer `-9223372036854775808`"},
        {"1.0", "floating point `1.0`"},
        {"2.5", "floating point `2.5`"},
        {"1e3", "floating point `1000.0`"},
        {"1E+3", "floating point `1000.0`"},
        {"-0", "floating point `-0.0`"},
        {"-0.0", "floating point `-0.0`"},
        {"0.0", "floating point `0.0`"},
        {"1e15", "floating point `1000000000000000.0`"},
        {"1e16", "floating point `1e16`"},
        {"1e100", "floating point `1e100`"},
        {"1.5e300", "floating point `1.5e300`"},
        {"0.0001", "floating point `0.0001`"},
        {"0.00001234", "floating point `0.00001234`"},
        {"1e-7", "floating point `1e-7`"},
        {"-123.456", "floating point `-123.456`"},
        {"0.30000000000000004", "floating point `0.30000000000000004`"},
        // Integer literals beyond both 64-bit ranges are floats.
        {"18446744073709551616", "floating point `1.8446744073709552e19`"},
        {"-9223372036854775809", "floating point `-9.223372036854776e18`"},
        {R"("x")", R"(string "x")"},
        {R"("")", R"(string "")"},
        {R"("a\"b\\c")", R"(string "a\"b\\c")"},
        {R"("l1\nl2\t\r")", R"(string "l1\nl2\t\r")"},
        {R"("\u0001\u007f\u0085")", R"(string "\u{1}\u{7f}\u{85}")"},
        {R"("é/中")", R"(string "é/中")"},
        {"[1,2]", "sequence"},
        {"{}", "map"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(describe(parse(c.text)), c.description) << c.text;
    }
}

TEST(JsonArgs, RefusesWhatIsNotOneStrictJsonText) {
    // Beyond plain syntax errors, the rows cover a lone surrogate escape, a byte that is not
    // UTF-8, a raw line break within a string, and 1e400, which is too large for a double. The
    // last row has 129 open brackets, one level past the default limit, and is unclosed as well.
    const std::vector<std::string> cases = {
        "",         " ",      "tru",     "[1,]",        R"({"a":1,})",
        "1 2",      "01",     "+1",      ".5",          "1.",
        "NaN",      "/*c*/1", "'a'",     R"("\ud800")", "\"\xff\"",
        "\"a\nb\"", "1e400",  "{\"a\"}", "[",           std::string(129, '['),
    };
    for (const auto& text : cases) {
        // Only the refusal is checked for these texts; their messages are left open. The depth
        // limit is the one refusal whose wording this test fixes, further down.
        EXPECT_FALSE(parse_json(text).ok()) << text;
    }
    EXPECT_TRUE(parse_json(" \t\r\n[1] \n").ok());
    // The default limit is inclusive: 128 nested arrays pass, and 129 are refused below. With an
    // explicit limit the same holds, so 129 levels pass a limit of 129 and 130 do not.
    EXPECT_TRUE(parse_json(std::string(128, '[') + std::string(128, ']')).ok());
    // A caller may allow a deeper or ask for a shallower text; the refusal names the limit.
    const auto nested = [](std::size_t depth) { return std::string(depth, '[') + std::string(depth, ']'); };
    EXPECT_TRUE(parse_json(nested(129), 129).ok());
    EXPECT_EQ(parse_json(nested(130), 129).error(), "recursion limit exceeded");
    EXPECT_EQ(parse_json(nested(129)).error(), "recursion limit exceeded");
    EXPECT_EQ(parse_json(nested(3), 2).error(), "recursion limit exceeded");
}

// The tree offers two views of one object. members() is sorted by key bytes and has no repeats,
// while members_in_text_order() keeps the seven written members, both "b" entries included. The
// scanner comparison and DuplicateKeys::Refuse rely on the second view.
TEST(JsonArgs, ObjectsShowEachKeyOnceInByteOrderWithItsLastValue) {
    JsonValue v = parse(R"({"b":1,"é":2,"a":3,"b":4,"ab":5,"Z":6,"":7})");
    std::vector<std::string> keys;
    for (const auto& m : v.members()) keys.push_back(m.key);
    // Byte order puts "Z" (0x5A) before "a" (0x61), the empty key first, and "é" last because its
    // UTF-8 form begins with 0xC3. A locale-aware sort would give another order and break this.
    EXPECT_EQ(keys, (std::vector<std::string>{"", "Z", "a", "ab", "b", "é"}));
    // Fatal on failure, since the next line dereferences the pointer.
    ASSERT_NE(v.find("b"), nullptr);
    EXPECT_EQ(v.find("b")->as_unsigned(), 4u);
    EXPECT_EQ(v.find("B"), nullptr);
    EXPECT_EQ(v.members_in_text_order().size(), 7u);
    // The first written "b" still has its value 1 in text order, although find("b") answers with
    // the later 4.
    EXPECT_EQ(v.members_in_text_order()[0].value.as_unsigned(), 1u);
    // Copies are deep.
    JsonValue copy = v;
    EXPECT_EQ(copy.find("ab")->as_unsigned(), 5u);
    // Looking up a key in something that is not an object gives a null pointer, not an error. That
    // is how an array or null argument body can end up reported as a missing key in the binding
    // test.
    EXPECT_EQ(parse("[1]").find("a"), nullptr);
}

// Two kinds of mismatch are told apart. An integer outside the target's range is an "invalid
// value", as with 256 for u8 or -5 for u64; a literal of another form is an "invalid type", even
// when its number would fit, as with 1.0 for u32.
TEST(JsonArgs, TypedReadersAcceptTheirFormAndNameTheMismatch) {
    using Reader = std::function<std::string(const JsonValue&)>;
    // The lambdas give readers with different result types one common signature, JsonValue in and
    // text out, so that a single table can hold rows for all of them.
    const Reader u32 = [](const JsonValue& v) {
        return outcome<std::uint32_t>(read_u32(v), show_number<std::uint32_t>);
    };
    const Reader u8 = [](const JsonValue& v) {
        return outcome<std::uint8_t>(read_u8(v), show_number<std::uint8_t>);
    };
    const Reader i64 = [](const JsonValue& v) {
        return outcome<std::int64_t>(read_i64(v), show_number<std::int64_t>);
    };
    const Reader u64 = [](const JsonValue& v) {
        return outcome<std::uint64_t>(read_u64(v), show_number<std::uint64_t>);
    };
    const Reader f64 = [](const JsonValue& v) { return outcome<double>(read_f64(v), format_float); };
    const Reader str = [](const JsonValue& v) { return outcome<std::string>(read_string(v), show_string); };
    const Reader boolean = [](const JsonValue& v) {
        return outcome<bool>(read_bool(v), [](const bool& b) { return std::string(b ? "true" : "false"); });
    };
    const Reader bytes = [](const JsonValue& v) {
        return outcome<std::vector<std::uint8_t>>(read_u8_array(v), [](const std::vector<std::uint8_t>& b) {
            std::string s;
            // The comma after the last element is deliberate: it makes empty elements countable.
            // For strings, ["a",""] shows as "a,,", whereas an empty array shows nothing after
            // "ok:".
            for (auto x : b) s += std::to_string(x) + ",";
            return s;
        });
    };
    const Reader strings = [](const JsonValue& v) {
        return outcome<std::vector<std::string>>(read_string_array(v), [](const std::vector<std::string>& b) {
            std::string s;
            for (const auto& x : b) s += x + ",";
            return s;
        });
    };
    struct Case {
        const Reader* reader;
        std::string text;
        std::string expected;
    };
    // 18446744073709551616 is one past the u64 range, yet its row expects "invalid type": the
    // parser has already stored it as a float, so the reader no longer sees an integer. By
    // contrast, 9223372036854775808 still fits an unsigned integer and is therefore an "invalid
    // value" for i64. For arrays, the error is that of the failing element, without its index.
    const std::vector<Case> cases = {
        {&u32, "0", "ok:0"},
        {&u32, "4294967295", "ok:4294967295"},
        {&u32, "4294967296", "invalid value: integer `4294967296`, expected u32"},
        {&u32, "-1", "invalid value: integer `-1`, expected u32"},
        {&u32, "2.5", "invalid type: floating point `2.5`, expected u32"},
        {&u32, "1.0", "invalid type: floating point `1.0`, expected u32"},
        {&u32, "1e3", "invalid type: floating point `1000.0`, expected u32"},
        {&u32, "-0", "invalid type: floating point `-0.0`, expected u32"},
        {&u32, R"("7")", R"(invalid type: string "7", expected u32)"},
        {&u32, "null", "invalid type: null, expected u32"},
        {&u8, "255", "ok:255"},
        {&u8, "256", "invalid value: integer `256`, expected u8"},
        {&i64, "-9223372036854775808", "ok:-9223372036854775808"},
        {&i64, "9223372036854775807", "ok:9223372036854775807"},
        {&i64, "9223372036854775808", "invalid value: integer `9223372036854775808`, expected i64"},
        {&i64, "1.5", "invalid type: floating point `1.5`, expected i64"},
        {&i64, "true", "invalid type: boolean `true`, expected i64"},
        {&i64, "[]", "invalid type: sequence, expected i64"},
        {&u64, "18446744073709551615", "ok:18446744073709551615"},
        {&u64, "-5", "invalid value: integer `-5`, expected u64"},
        {&u64, "18446744073709551616", "invalid type: floating point `1.8446744073709552e19`, expected u64"},
        {&f64, "3", "ok:3.0"},
        {&f64, "-0", "ok:-0.0"},
        {&f64, R"("x")", R"(invalid type: string "x", expected f64)"},
        {&str, R"("")", "ok:"},
        {&str, R"(" a ")", "ok: a "},
        {&str, "null", "invalid type: null, expected a string"},
        {&str, "5", "invalid type: integer `5`, expected a string"},
        {&str, "{}", "invalid type: map, expected a string"},
        {&boolean, "false", "ok:false"},
        {&boolean, "0", "invalid type: integer `0`, expected a boolean"},
        {&boolean, R"("true")", R"(invalid type: string "true", expected a boolean)"},
        {&bytes, "[0,255,7]", "ok:0,255,7,"},
        {&bytes, "[]", "ok:"},
        {&bytes, "[1,256]", "invalid value: integer `256`, expected u8"},
        {&bytes, "[-1]", "invalid value: integer `-1`, expected u8"},
        {&bytes, "[1.5]", "invalid type: floating point `1.5`, expected u8"},
        {&bytes, R"("abc")", R"(invalid type: string "abc", expected a sequence)"},
        {&bytes, R"({"0":1})", "invalid type: map, expected a sequence"},
        {&strings, R"(["a",""])", "ok:a,,"},
        {&strings, R"(["a",3])", "invalid type: integer `3`, expected a string"},
        {&strings, "null", "invalid type: null, expected a sequence"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ((*c.reader)(parse(c.text)), c.expected) << c.text;
    }
}

// A null pointer stands for an absent key, and a default-constructed JsonValue for an explicit
// null. Both mean no value, but an empty string is a value, and a present value of the wrong type
// is still an error rather than being dropped.
TEST(JsonArgs, OptionalReadersTakeAbsentAndNullAsNoValue) {
    EXPECT_EQ(outcome<std::optional<std::string>>(read_optional_string(nullptr), show_optional), "ok:<none>");
    JsonValue null_value;
    EXPECT_EQ(outcome<std::optional<std::string>>(read_optional_string(&null_value), show_optional),
              "ok:<none>");
    JsonValue empty = parse(R"("")");
    EXPECT_EQ(outcome<std::optional<std::string>>(read_optional_string(&empty), show_optional), "ok:");
    JsonValue five = parse("5");
    EXPECT_EQ(read_optional_string(&five).error(), "invalid type: integer `5`, expected a string");
}

// Binding looks up a key in the argument body, hands the value to a reader, and puts "invalid args
// `key` for command `command`: " before whatever went wrong. Three failures are distinguished: a
// raw byte body, a missing key, and a value the reader refuses.
TEST(JsonArgs, BindsKeyedArgumentsWithTheDispatcherTexts) {
    // Selects the reader and the way its result is shown in the switch below; a new form needs a
    // case there as well, or its rows compare against an empty string.
    enum class Form { Text, U32, OptionalText, Bytes, TextArray };
    struct Case {
        std::string command;
        std::string key;
        Form form;
        std::optional<std::string> body;  // none: a raw byte body
        std::string expected;
    };
    // Keys match exactly, so "tabid" does not satisfy "tabId", and unrelated members such as "x"
    // are ignored. A body that is an array or null counts as one without the key: a required
    // argument is then missing, while an optional one has no value. A byte body is an error even
    // for an optional argument.
    const std::vector<Case> cases = {
        {"switch_tab", "tabId", Form::U32, R"({"tabId":3,"x":[true]})", "ok:3"},
        {"switch_tab", "tabId", Form::U32, "{}",
         "invalid args `tabId` for command `switch_tab`: command switch_tab missing required key tabId"},
        {"switch_tab", "tabId", Form::U32, R"({"tabId":-1})",
         "invalid args `tabId` for command `switch_tab`: invalid value: integer `-1`, expected u32"},
        {"switch_tab", "tabId", Form::U32, R"({"tabId":2.5})",
         "invalid args `tabId` for command `switch_tab`: invalid type: floating point `2.5`, expected u32"},
        {"switch_tab", "tabId", Form::U32, R"({"tabId":4294967296})",
         "invalid args `tabId` for command `switch_tab`: invalid value: integer `4294967296`, expected u32"},
        {"switch_tab", "tabId", Form::U32, R"({"tabid":1})",
         "invalid args `tabId` for command `switch_tab`: command switch_tab missing required key tabId"},
        {"init_account_db", "accountId", Form::Text, R"({"accountId":null})",
         "invalid args `accountId` for command `init_account_db`: invalid type: null, expected a string"},
        {"init_account_db", "accountId", Form::Text, R"({"accountId":""})", "ok:"},
        {"init_account_db", "accountId", Form::Text, std::nullopt,
         "invalid args `accountId` for command `init_account_db`: command init_account_db expected a value "
         "for key accountId but the IPC call used a bytes payload"},
        {"open_tab", "url", Form::Text, R"(["https://a"])",
         "invalid args `url` for command `open_tab`: command open_tab missing required key url"},
        {"open_tab", "url", Form::Text, "null",
         "invalid args `url` for command `open_tab`: command open_tab missing required key url"},
        {"import_zotero_sqlite", "zoteroDbPath", Form::OptionalText, "{}", "ok:<none>"},
        {"import_zotero_sqlite", "zoteroDbPath", Form::OptionalText, R"({"zoteroDbPath":null})", "ok:<none>"},
        {"import_zotero_sqlite", "zoteroDbPath", Form::OptionalText, R"({"zoteroDbPath":""})", "ok:"},
        {"import_zotero_sqlite", "zoteroDbPath", Form::OptionalText, "[]", "ok:<none>"},
        {"import_zotero_sqlite", "zoteroDbPath", Form::OptionalText, R"({"zoteroDbPath":5})",
         "invalid args `zoteroDbPath` for command `import_zotero_sqlite`: invalid type: integer `5`, "
         "expected a string"},
        {"download_and_install_update", "expectedVersion", Form::OptionalText, std::nullopt,
         "invalid args `expectedVersion` for command `download_and_install_update`: command "
         "download_and_install_update expected a value for key expectedVersion but the IPC call used a bytes "
         "payload"},
        {"copy_image_to_clipboard", "imageBytes", Form::Bytes, R"({"imageBytes":[1,256]})",
         "invalid args `imageBytes` for command `copy_image_to_clipboard`: invalid value: integer `256`, "
         "expected u8"},
        {"copy_image_to_clipboard", "imageBytes", Form::Bytes, R"({"imageBytes":"AAA"})",
         "invalid args `imageBytes` for command `copy_image_to_clipboard`: invalid type: string \"AAA\", "
         "expected a sequence"},
        {"copy_image_to_clipboard", "imageBytes", Form::Bytes, R"({"imageBytes":{}})",
         "invalid args `imageBytes` for command `copy_image_to_clipboard`: invalid type: map, expected a "
         "sequence"},
        {"mark_local_items_deleted", "itemOrFileIds", Form::TextArray, R"({"itemOrFileIds":["a",1]})",
         "invalid args `itemOrFileIds` for command `mark_local_items_deleted`: invalid type: integer `1`, "
         "expected a string"},
        {"mark_local_items_deleted", "itemOrFileIds", Form::TextArray, R"({"itemOrFileIds":["a","b"]})",
         "ok:2"},
    };
    for (const auto& c : cases) {
        // For a raw byte body this stays a null placeholder and is not used to build the body, so
        // the bytes case is kept apart from a JSON body that is literally null.
        JsonValue parsed = c.body ? parse(*c.body) : JsonValue();
        const ArgsBody body = c.body ? ArgsBody::json(parsed) : ArgsBody::bytes();
        std::string got;
        switch (c.form) {
            case Form::Text:
                got = outcome<std::string>(bind_arg(c.command, c.key, body, read_string), show_string);
                break;
            case Form::U32:
                got = outcome<std::uint32_t>(bind_arg(c.command, c.key, body, read_u32),
                                             show_number<std::uint32_t>);
                break;
            case Form::OptionalText:
                // Takes the same read_string as the required form; the difference lies in the
                // binding, which turns a missing key or a null into no value before the reader's
                // type check could refuse it.
                got = outcome<std::optional<std::string>>(
                    bind_optional_arg(c.command, c.key, body, read_string), show_optional);
                break;
            case Form::Bytes: {
                auto r = bind_arg(c.command, c.key, body, read_u8_array);
                // A successful array is shown by its element count alone, so ["a","b"] in the text
                // array case below gives "ok:2". The contents are covered by the reader test
                // above.
                got = r.ok() ? "ok:" + std::to_string(r->size()) : r.error();
                break;
            }
            case Form::TextArray: {
                auto r = bind_arg(c.command, c.key, body, read_string_array);
                got = r.ok() ? "ok:" + std::to_string(r->size()) : r.error();
                break;
            }
        }
        EXPECT_EQ(got, c.expected) << c.command << " " << c.key << " " << c.body.value_or("<bytes>");
    }
}

namespace {

// A record with the kinds of field the decoder has to handle: required strings, an optional
// string, a 64-bit integer and a boolean. Its name reaches the error texts through the "Rec"
// argument of decode_record.
struct Rec {
    std::string id;
    std::string account_id;
    std::optional<std::string> note;
    std::int64_t version = 0;
    bool deleted = false;
};

// The order of this table matters. It assigns the elements of the positional form, so
// ["a","u",null,1,false] fills id, account_id, note, version and deleted, and it decides which
// missing field is reported first: {} names id. The JSON key may differ from the member, as
// accountId does. Because note is optional, leaving it out is no error in an object, but a
// positional array still needs its slot.
constexpr std::array<RecordField<Rec>, 5> kRecFields{
    field<&Rec::id>("id"),           field<&Rec::account_id>("accountId"), field<&Rec::note>("note"),
    field<&Rec::version>("version"), field<&Rec::deleted>("deleted"),
};

std::string show_rec(const Rec& r) {
    return r.id + "|" + r.account_id + "|" + r.note.value_or("<none>") + "|" + std::to_string(r.version) +
           "|" + (r.deleted ? "true" : "false");
}

}  // namespace

TEST(JsonArgs, DecodesRecordsFromObjectsAndPositionalArrays) {
    struct Case {
        std::string text;
        DuplicateKeys duplicates;
        std::string expected;
    };
    // The two policies also differ in the order of conversion, which shows when two values are
    // bad. For {"id":null,"accountId":5}, KeepLast goes by sorted keys and reports the 5 of
    // accountId; Refuse goes by the text and reports the null of id.
    constexpr auto kLast = DuplicateKeys::KeepLast;
    constexpr auto kRefuse = DuplicateKeys::Refuse;
    // Unknown keys are skipped whatever they hold, and under Refuse they may even repeat, as "x"
    // does; a repeat counts as a duplicate when the key belongs to the record. "ID" and
    // "account_id" are unknown keys here. In the positional form a bad element is reported before
    // a wrong length: ["a",5] complains about the 5, not about having two elements. Too few and
    // too many elements have different messages.
    const std::vector<Case> cases = {
        {R"({"id":"a","accountId":"u","version":1,"deleted":false})", kLast, "ok:a|u|<none>|1|false"},
        {R"({"deleted":true,"version":-1,"note":"","accountId":"","id":"a","ID":{"x":[1]},"zz":null})", kLast,
         "ok:a|||-1|true"},
        {R"({"id":"a","accountId":"u","note":null,"version":9223372036854775807,"deleted":false})", kLast,
         "ok:a|u|<none>|9223372036854775807|false"},
        {"{}", kLast, "missing field `id`"},
        {R"({"id":"a","account_id":"u","version":1,"deleted":false})", kLast, "missing field `accountId`"},
        {R"({"id":"a","accountId":"u"})", kLast, "missing field `version`"},
        {R"({"id":"a","accountId":"u","deleted":false})", kLast, "missing field `version`"},
        // A value that does not convert wins over any missing field, and keys go in byte order.
        {R"({"note":5})", kLast, "invalid type: integer `5`, expected a string"},
        {R"({"id":null,"accountId":5})", kLast, "invalid type: integer `5`, expected a string"},
        {R"({"id":"a","accountId":"u","version":9223372036854775808,"deleted":false})", kLast,
         "invalid value: integer `9223372036854775808`, expected i64"},
        {R"({"id":"a","accountId":"u","version":1.0,"deleted":false})", kLast,
         "invalid type: floating point `1.0`, expected i64"},
        {R"({"id":"a","accountId":"u","version":-0,"deleted":false})", kLast,
         "invalid type: floating point `-0.0`, expected i64"},
        {R"({"id":"a","accountId":"u","version":"1","deleted":false})", kLast,
         R"(invalid type: string "1", expected i64)"},
        {R"({"id":"a","accountId":"u","version":1,"deleted":0})", kLast,
         "invalid type: integer `0`, expected a boolean"},
        {R"({"id":"a","accountId":"u","version":1,"deleted":null})", kLast,
         "invalid type: null, expected a boolean"},
        {R"({"id":"a","accountId":"u","version":1,"deleted":false,"id":"b"})", kLast,
         "ok:b|u|<none>|1|false"},
        // The text's view: members in written order, a repeated known key refused.
        {R"({"id":"a","accountId":"u","version":1,"deleted":false,"id":"b"})", kRefuse,
         "duplicate field `id`"},
        {R"({"x":1,"x":2,"id":"a","accountId":"u","version":1,"deleted":false})", kRefuse,
         "ok:a|u|<none>|1|false"},
        {R"({"id":null,"accountId":5})", kRefuse, "invalid type: null, expected a string"},
        // Positional form.
        {R"(["a","u",null,1,false])", kLast, "ok:a|u|<none>|1|false"},
        {R"(["a","u","n",2,true])", kLast, "ok:a|u|n|2|true"},
        {R"(["a","u",null,1])", kLast, "invalid length 4, expected struct Rec with 5 elements"},
        {"[]", kLast, "invalid length 0, expected struct Rec with 5 elements"},
        {R"(["a","u",null,1,false,null])", kLast, "invalid length 6, expected fewer elements in array"},
        {R"(["a",5])", kLast, "invalid type: integer `5`, expected a string"},
        // Anything else.
        {"null", kLast, "invalid type: null, expected struct Rec"},
        {"42", kLast, "invalid type: integer `42`, expected struct Rec"},
        {R"("x")", kLast, R"(invalid type: string "x", expected struct Rec)"},
        {"true", kLast, "invalid type: boolean `true`, expected struct Rec"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(outcome<Rec>(decode_record(parse(c.text), "Rec", kRecFields, c.duplicates), show_rec),
                  c.expected)
            << c.text;
    }
}

TEST(JsonArgs, RecordArraysStopAtTheFirstFailingRecord) {
    // decode_record is called without a duplicate policy here, so its default applies. The lambda
    // has the shape of a reader, which lets the same function serve for direct calls and for
    // bind_arg below.
    auto read_records = [](const JsonValue& v) {
        return read_sequence(v, [](const JsonValue& e) { return decode_record(e, "Rec", kRecFields); });
    };
    const std::string ok = R"({"id":"a","accountId":"u","version":1,"deleted":false})";
    // The middle record has just an id, so decoding ends there with its first missing field in
    // table order, accountId. The valid record after it does not rescue the result: one failure
    // refuses the whole array.
    JsonValue three = parse("[" + ok + R"(,{"id":"b"},)" + ok + "]");
    EXPECT_EQ(read_records(three).error(), "missing field `accountId`");
    auto empty = read_records(parse("[]"));
    ASSERT_TRUE(empty.ok());
    EXPECT_TRUE(empty->empty());
    EXPECT_EQ(read_records(parse("null")).error(), "invalid type: null, expected a sequence");
    JsonValue body = parse(R"({"records":[)" + ok + ",7]}");
    // A record list binds like a plain argument: the inner error, here for the element 7, only
    // gains the command prefix. With the key absent, the binding answers before the reader gets a
    // value.
    EXPECT_EQ(bind_arg("upsert_local_libraries", "records", ArgsBody::json(body), read_records).error(),
              "invalid args `records` for command `upsert_local_libraries`: invalid type: integer `7`, "
              "expected struct Rec");
    JsonValue none = parse("{}");
    EXPECT_EQ(
        bind_arg("upsert_local_libraries", "records", ArgsBody::json(none), read_records).error(),
        "invalid args `records` for command `upsert_local_libraries`: command upsert_local_libraries missing "
        "required key records");
}

// The one-pass reading takes what parse_json takes, with the same values, and refuses what it
// refuses; the few texts it leaves to parse_json are the ones its callers read again anyway.
TEST(JsonArgs, ScannerAgreesWithTheParser) {
    // ParserOnly marks texts that parse_json accepts and the scanner declines. There is no value
    // for the reverse case, as the scanner must not accept what the parser refuses.
    enum Expect { Both, Neither, ParserOnly };
    struct Case {
        std::string text;
        Expect expect;
    };
    // Exactly at the default depth limit, so both readings must take it. A later row wraps it in
    // one more array, giving 129 levels, and both must refuse that.
    const std::string deep = std::string(128, '[') + std::string(128, ']');
    // Several rows are neighbours across a limit. The bytes f4 8f bf bf encode U+10FFFF, the last
    // code point, and are accepted; f4 90 80 80 lie beyond it and are refused.
    // 2.2250738585072014e-308 is the smallest normal double and goes through both readings, while
    // the subnormal 5e-324 and the underflowing 1e-400 are left to the parser, as is a leading
    // byte order mark.
    const std::vector<Case> cases = {
        {"null", Both},
        {"true", Both},
        {"false", Both},
        {" \t\r\n{} \n", Both},
        {"[]", Both},
        {"0", Both},
        {"-0", Both},
        {"-0.0", Both},
        {"-1", Both},
        {"1E+3", Both},
        {"2.5e-3", Both},
        {"18446744073709551615", Both},
        {"18446744073709551616", Both},
        {"-9223372036854775808", Both},
        {"-9223372036854775809", Both},
        {"123456789012345678901234567890", Both},
        {"0.30000000000000004", Both},
        {"1.7976931348623157e308", Both},
        {"2.2250738585072014e-308", Both},
        {R"("")", Both},
        {R"("\"\\\/\b\f\n\r\t")", Both},
        {R"("\u0000\u001f\u007F\u00e9\u4E2D")", Both},
        {R"("\ud83d\ude00 \uD83D\uDE00")", Both},
        {"\"\x7f é 中 😀 \xf4\x8f\xbf\xbf\"", Both},
        // Escapes and multi-byte characters on each side of an eight-byte boundary.
        {R"("abcdefg\"hijklmno\\pqrstuvw\u00e9xyz")", Both},
        {"\"abcdefgé1234567中x\"", Both},
        {R"({"a":1,"a":[2,{"b":null}],"":"x","é":true})", Both},
        {R"([1,"2",[3],{"4":5}])", Both},
        {deep, Both},
        {"", Neither},
        {" ", Neither},
        {"[1,]", Neither},
        {R"({"a":1,})", Neither},
        {"1 2", Neither},
        {"01", Neither},
        {"-", Neither},
        {"1.", Neither},
        {".5", Neither},
        {"+1", Neither},
        {"1e", Neither},
        {"1e+", Neither},
        {"NaN", Neither},
        {"nul", Neither},
        {"truex", Neither},
        {"[1 2]", Neither},
        {R"({"a" 1})", Neither},
        {R"({"a"})", Neither},
        {R"({1:2})", Neither},
        {"[", Neither},
        {R"("abc)", Neither},
        {R"("\ud800")", Neither},
        {R"("\udc00")", Neither},
        {R"("\ud800\u0041")", Neither},
        {R"("\ud800\n")", Neither},
        {R"("\x")", Neither},
        {R"("\u12g4")", Neither},
        {"\"a\nb\"", Neither},
        {"\"\xff\"", Neither},
        {"\"\xc0\x80\"", Neither},
        {"\"\xed\xa0\x80\"", Neither},
        {"\"\xf4\x90\x80\x80\"", Neither},
        {"\"\xe4\xb8\"", Neither},
        {"\"abcdefg\x01\"", Neither},
        {"1e400", Neither},
        {"-1e400", Neither},
        {"[" + deep + "]", Neither},
        {"\xef\xbb\xbf[1]", ParserOnly},
        {"1e-400", ParserOnly},
        {"5e-324", ParserOnly},
    };
    for (const auto& c : cases) {
        auto parsed = parse_json(c.text);
        auto scanned = scan_test::scan_text(c.text);
        // Acceptance is checked separately for both readings, so a failure shows which of them
        // departed from the table.
        EXPECT_EQ(parsed.ok(), c.expect != Neither) << c.text;
        EXPECT_EQ(scanned.has_value(), c.expect == Both) << c.text;
        if (parsed.ok() && scanned) {
            // same_tree compares floats by their bits and members in text order. The scanner
            // therefore has to keep the sign of -0.0 and both "a" members of the repeated-key row,
            // not just an equivalent last value.
            EXPECT_TRUE(scan_test::same_tree(*parsed, *scanned)) << c.text;
        }
    }
}

TEST(JsonArgs, ScannedRecordArraysDecodeLikeTheTree) {
    // nothing: the array is left to read_sequence over decode_record, which answers it.
    const std::string ok = R"({"id":"a","accountId":"u","version":1,"deleted":false})";
    struct Case {
        std::string text;
        bool scanned;
    };
    // A false row does not mean the text is invalid. Positional records are declined though
    // decode_record takes them, and so is a version of "x" followed by 2, where the tree looks at
    // the last value alone. When repeated values all convert, the last one wins in both readings:
    // a note of "n" followed by null must end up as no note.
    const std::vector<Case> cases = {
        {"[]", true},
        {"[" + ok + "," + ok + "]", true},
        {R"([{"deleted":true,"ID":{"x":[1,{"y":"\u00e9"}]},"version":-5,"accountId":"","id":"b\"c","note":null}])",
         true},
        {R"([{"id":"a","accountId":"u","version":1,"deleted":false,"id":"last","note":"n","note":null}])",
         true},
        {R"([{"id":"a","accountId":"u","version":"x","version":2,"deleted":false}])",
         false},  // the tree takes it
        {R"([["a","u",null,1,false]])", false},
        {"[" + ok + R"(,{"id":"b"}])", false},
        {"[" + ok + ",null]", false},
        {R"([{"id":"a","accountId":"u","version":1.0,"deleted":false}])", false},
        {R"([{"id":"a","accountId":"u","version":9223372036854775808,"deleted":false}])", false},
        {R"([{"id":"a","accountId":"u","version":1,"deleted":0}])", false},
        {R"([{"id":"a","accountId":"u","version":1,"deleted":false,"note":5}])", false},
        {R"([{"id":"a","accountId":"u","version":1,"deleted":false,"note":{}}])", false},
        {"[" + ok + "", false},
        {"{}", false},
    };
    // The reference reading, with the same default policy for repeated keys as in the previous
    // record array test.
    auto tree = [](const JsonValue& v) {
        return read_sequence(v, [](const JsonValue& e) { return decode_record(e, "Rec", kRecFields); });
    };
    for (const auto& c : cases) {
        JsonScanner s(c.text);
        auto scanned = scan_record_array(s, kRecFields);
        // A scanned array counts only if nothing but whitespace follows it, and finish() is what
        // checks that. Without this step, an array with trailing text could pass as a complete
        // result.
        if (scanned && !s.finish()) scanned.reset();
        EXPECT_EQ(scanned.has_value(), c.scanned) << c.text;
        // Declined texts end here; what the tree path makes of them is not examined in this test.
        // For accepted ones the tree must succeed too, hence the fatal assertions before its
        // results are dereferenced.
        if (!scanned) continue;
        auto parsed = parse_json(c.text);
        ASSERT_TRUE(parsed.ok()) << c.text;
        auto decoded = tree(*parsed);
        ASSERT_TRUE(decoded.ok()) << c.text;
        // Fatal because the loop below indexes both lists with the same position.
        ASSERT_EQ(decoded->size(), scanned->size()) << c.text;
        for (std::size_t i = 0; i < decoded->size(); ++i) {
            EXPECT_EQ(show_rec((*decoded)[i]), show_rec((*scanned)[i])) << c.text;
        }
    }
}
