/*
 * Pins down how JSON texts become library and item records, and the exact error text when they do
 * not. Most inputs are made from a few base texts by splicing in keys or replacing a piece. Each
 * goes through the parser, a decoder and the encoder, so the expected value is either the record
 * encoded again or an error. Further tests cover lists, records encoded and read back, and a
 * one-pass reader of request bodies, whose results must equal those of the general argument
 * binding.
 */
#include <gtest/gtest.h>

#include <string>

#include "records/item_record.h"
#include "records/library_record.h"
#include "support/json_bind.h"
#include "support/json_read.h"
#include "support/json_value.h"

using namespace tessarka;
using namespace tessarka::records;

namespace {

// Decodes one JSON text and renders the outcome: the record encoded again, or "error: <text>".
template <typename Decode>
std::string decode(const std::string& text, Decode decoder) {
    // A text that does not parse gets its own prefix, so a badly written case cannot pass for an
    // expected decoding error.
    auto value = json::parse_json(text);
    if (!value.ok()) return "parse: " + value.error();
    auto record = decoder(*value);
    if (!record.ok()) return "error: " + record.error();
    return to_json(*record);
}

// Serves both as input and as expected output. Because it is compared as text with what to_json
// writes, it must hold all twelve keys in the encoder's order, with empty fields written as null.
const std::string kLibrary =
    R"({"id":"a","accountId":"u","serverId":null,"name":"n","description":null,"origin":"server","syncStatus":"synced","localVersion":1,"createdAt":null,"updatedAt":null,"serverUpdatedAt":null,"rawServerJson":null})";

// A library object with the six required keys; `extra` is spliced in before the closing brace.
std::string library_with(const std::string& extra) {
    // A non-empty `extra` must bring its own leading comma, as in `,"serverId":false`. The
    // nullable keys are left out, so decoding library_with("") to kLibrary shows that a missing
    // nullable key reads as null.
    return R"({"id":"a","accountId":"u","name":"n","origin":"server","syncStatus":"synced","localVersion":1)" +
           extra + "}";
}

// The item counterpart, with 21 keys in the encoder's order. The cases replace the first ":1" and
// the first "false" in it, so no earlier value may contain either, or they would change the wrong
// field.
const std::string kItem =
    R"({"id":"a","accountId":"u","libraryId":"__root__","serverId":null,"zoteroLibraryKey":null,"zoteroItemKey":null,"title":null,"authorsJson":null,"year":null,"doi":null,"abstractText":null,"itemType":null,"origin":"server","syncStatus":"synced","localVersion":1,"isDeleted":false,"createdAt":null,"updatedAt":null,"serverUpdatedAt":null,"rawZoteroJson":null,"rawServerJson":null})";

// Holds the seven keys an item cannot do without; `extra` follows the same comma rule as in
// library_with.
std::string item_with(const std::string& extra) {
    return R"({"id":"a","accountId":"u","libraryId":"__root__","origin":"server","syncStatus":"synced","localVersion":1,"isDeleted":false)" +
           extra + "}";
}

// Changes the first match only, in its own copy of the text. `from` must occur: otherwise find
// returns npos and std::string::replace throws std::out_of_range. For example, ":1" to ":0" turns
// `"localVersion":1` into `"localVersion":0`.
std::string replace(std::string text, const std::string& from, const std::string& to) {
    text.replace(text.find(from), from.size(), to);
    return text;
}

}  // namespace

// Key names are case-sensitive, unknown keys are skipped and the last of repeated keys wins. The
// integer cases mark the limits: 9223372036854775807 fits, one more is still read as an integer
// but is out of range, and 18446744073709551616 (2 to the 64th) exceeds even an unsigned 64-bit
// integer and is reported as floating point. 1.0, 1e3 and -0 also count as floating point and are
// refused, though their values are whole.
TEST(LibraryRecordDecoding, ObjectsArraysAndTheirTexts) {
    struct Case {
        std::string json;
        std::string expected;  // kLibrary-like encoding or "error: ..."
    } cases[] = {
        {kLibrary, kLibrary},
        {library_with(""), kLibrary},
        {"{}", "error: missing field `id`"},
        {R"({"id":"a","accountId":"u","syncStatus":"s","localVersion":1})", "error: missing field `name`"},
        {R"({"id":"a","accountId":5,"name":null})", "error: invalid type: integer `5`, expected a string"},
        {R"({"accountId":"u","name":7})", "error: invalid type: integer `7`, expected a string"},
        {R"({"description":5})", "error: invalid type: integer `5`, expected a string"},
        {R"({"id":"a","account_id":"u","sync_status":"s","local_version":1})",
         "error: missing field `accountId`"},
        {replace(library_with(""), "\"id\"", "\"ID\""), "error: missing field `id`"},
        {library_with(R"(,"extra":{"x":[1,{}]},"other":[null],"AccountId":null,"":true)"), kLibrary},
        {replace(library_with(""), "\"a\"", "\"\""), replace(kLibrary, "\"a\"", "\"\"")},
        {replace(library_with(""), "\"n\"", "\"\""), replace(kLibrary, "\"n\"", "\"\"")},
        {R"({"name":null,"id":"a","accountId":"u"})", "error: invalid type: null, expected a string"},
        {library_with(R"(,"name":"first","name":"last")"), replace(kLibrary, "\"n\"", "\"last\"")},
        {replace(library_with(""), ":1", ":-9223372036854775808"),
         replace(kLibrary, ":1", ":-9223372036854775808")},
        {replace(library_with(""), ":1", ":9223372036854775807"),
         replace(kLibrary, ":1", ":9223372036854775807")},
        {replace(library_with(""), ":1", ":0"), replace(kLibrary, ":1", ":0")},
        {replace(library_with(""), ":1", ":9223372036854775808"),
         "error: invalid value: integer `9223372036854775808`, expected i64"},
        {replace(library_with(""), ":1", ":18446744073709551616"),
         "error: invalid type: floating point `1.8446744073709552e19`, expected i64"},
        {replace(library_with(""), ":1", ":1.0"), "error: invalid type: floating point `1.0`, expected i64"},
        {replace(library_with(""), ":1", ":1.5"), "error: invalid type: floating point `1.5`, expected i64"},
        {replace(library_with(""), ":1", ":1e3"),
         "error: invalid type: floating point `1000.0`, expected i64"},
        {replace(library_with(""), ":1", ":-0"), "error: invalid type: floating point `-0.0`, expected i64"},
        {replace(library_with(""), ":1", ":\"1\""), "error: invalid type: string \"1\", expected i64"},
        {replace(library_with(""), ":1", ":true"), "error: invalid type: boolean `true`, expected i64"},
        {replace(library_with(""), ":1", ":null"), "error: invalid type: null, expected i64"},
        {library_with(R"(,"rawServerJson":{})"), "error: invalid type: map, expected a string"},
        {library_with(R"(,"rawServerJson":[])"), "error: invalid type: sequence, expected a string"},
        {library_with(R"(,"serverId":false)"), "error: invalid type: boolean `false`, expected a string"},
        {replace(library_with(""), ":1", R"(:"a\"b\\c")"),
         R"(error: invalid type: string "a\"b\\c", expected i64)"},
        // A wrong value is reported before a missing key, and the first wrong one in key order.
        {R"({"updatedAt":1,"accountId":2})", "error: invalid type: integer `2`, expected a string"},
        {R"(["a","u",null,"n",null,"server","synced",1,null,null,null,null])", kLibrary},
        {R"(["a","u",null,"n",null,"server","synced",1,null,null,null])",
         "error: invalid length 11, expected struct LocalLibraryRecord with 12 elements"},
        {"[]", "error: invalid length 0, expected struct LocalLibraryRecord with 12 elements"},
        {R"(["a","u",null,"n",null,"server","synced",1,null,null,null,null,0])",
         "error: invalid length 13, expected fewer elements in array"},
        {R"(["a","u",null,"n",null,"server","synced",1,null,null,null,5,0])",
         "error: invalid type: integer `5`, expected a string"},
        {R"(["a",1])", "error: invalid type: integer `1`, expected a string"},
        {"null", "error: invalid type: null, expected struct LocalLibraryRecord"},
        {"42", "error: invalid type: integer `42`, expected struct LocalLibraryRecord"},
        {"\"x\"", "error: invalid type: string \"x\", expected struct LocalLibraryRecord"},
        {"true", "error: invalid type: boolean `true`, expected struct LocalLibraryRecord"},
    };
    // The array cases also fix the order of checks. Elements are read by position first, so a 5 in
    // the twelfth place is reported even though a thirteenth element follows; the surplus is
    // reported only when the first twelve are good. Likewise `["a",1]` fails on its second
    // element, not on its length.
    for (const auto& c : cases) EXPECT_EQ(decode(c.json, read_library_record), c.expected) << c.json;
}

// Adds the rules for the boolean: isDeleted takes true or false, while 1, 0, null and the string
// "true" are refused. The year is text, so 2020 fails and "2020" passes. An empty title stays an
// empty string and does not become null. Of several missing keys, the first in the record's field
// order is named.
TEST(ItemRecordDecoding, ObjectsArraysAndTheirTexts) {
    // Left without its closing bracket so the cases can finish it: adding "]" gives the full 21
    // elements, adding ",null]" gives 22, and cutting at the last comma gives 20.
    const std::string positional =
        R"(["a","u","__root__",null,null,null,null,null,null,null,null,null,"server","synced",1,false,null,null,null,null,null)";
    struct Case {
        std::string json;
        std::string expected;
    } cases[] = {
        {kItem, kItem},
        {item_with(""), kItem},
        {"{}", "error: missing field `id`"},
        {R"({"id":"a","accountId":"u","libraryId":"l","origin":"o","syncStatus":"s"})",
         "error: missing field `localVersion`"},
        {R"({"id":"a","accountId":"u","libraryId":"l","origin":"o","syncStatus":"s","localVersion":1})",
         "error: missing field `isDeleted`"},
        {replace(item_with(""), R"("libraryId":"__root__",)", ""), "error: missing field `libraryId`"},
        {R"({"title":5})", "error: invalid type: integer `5`, expected a string"},
        {R"({"id":"a","account_id":"u","library_id":"l","sync_status":"s"})",
         "error: missing field `accountId`"},
        {replace(item_with(""), "\"id\"", "\"ID\""), "error: missing field `id`"},
        {item_with(R"(,"zzz":{"a":[]},"aaa":[1,2])"), kItem},
        {item_with(R"(,"year":2020)"), "error: invalid type: integer `2020`, expected a string"},
        {item_with(R"(,"year":"2020")"), replace(kItem, "\"year\":null", "\"year\":\"2020\"")},
        {item_with(R"(,"title":"")"), replace(kItem, "\"title\":null", "\"title\":\"\"")},
        {replace(item_with(""), "false", "1"), "error: invalid type: integer `1`, expected a boolean"},
        {replace(item_with(""), "false", "0"), "error: invalid type: integer `0`, expected a boolean"},
        {replace(item_with(""), "false", "null"), "error: invalid type: null, expected a boolean"},
        {replace(item_with(""), "false", "\"true\""),
         "error: invalid type: string \"true\", expected a boolean"},
        {replace(item_with(""), "false", "true"), replace(kItem, "false", "true")},
        {replace(item_with(""), ":1", ":-1"), replace(kItem, ":1", ":-1")},
        {replace(item_with(""), ":1", ":9223372036854775807"), replace(kItem, ":1", ":9223372036854775807")},
        {replace(item_with(""), ":1", ":9223372036854775808"),
         "error: invalid value: integer `9223372036854775808`, expected i64"},
        {replace(item_with(""), ":1", ":2.5"), "error: invalid type: floating point `2.5`, expected i64"},
        {replace(item_with(""), ":1", ":-0"), "error: invalid type: floating point `-0.0`, expected i64"},
        {replace(item_with(""), ":1", ":\"1\""), "error: invalid type: string \"1\", expected i64"},
        {item_with(R"(,"rawZoteroJson":{"k":1})"), "error: invalid type: map, expected a string"},
        {positional + "]", kItem},
        {positional.substr(0, positional.rfind(',')) + "]",
         "error: invalid length 20, expected struct LocalItemRecord with 21 elements"},
        {"[]", "error: invalid length 0, expected struct LocalItemRecord with 21 elements"},
        {positional + ",null]", "error: invalid length 22, expected fewer elements in array"},
        {"null", "error: invalid type: null, expected struct LocalItemRecord"},
        {"1.5", "error: invalid type: floating point `1.5`, expected struct LocalItemRecord"},
        {"\"a\"", "error: invalid type: string \"a\", expected struct LocalItemRecord"},
    };
    // The input is printed on a mismatch, since the rows carry no names of their own.
    for (const auto& c : cases) EXPECT_EQ(decode(c.json, read_item_record), c.expected) << c.json;
}

// A list is read as a whole or not at all: one bad element gives an error in place of the good
// records before it. The error is the element's own text, without its position in the list.
TEST(RecordListDecoding, FirstFailingElementEndsTheList) {
    // Gives the number of records or the error text. The parse result is used without a check, so
    // the texts passed in must be valid JSON.
    auto list = [](const std::string& text) {
        auto v = json::parse_json(text);
        auto r = read_library_records(*v);
        return r.ok() ? "ok: " + std::to_string(r->size()) : "error: " + r.error();
    };
    EXPECT_EQ(list("[]"), "ok: 0");
    EXPECT_EQ(list("[" + kLibrary + "," + kLibrary + "]"), "ok: 2");
    // The key is removed together with its trailing comma, so the third object stays valid JSON
    // and fails only for the missing field.
    EXPECT_EQ(list("[" + kLibrary + "," + kLibrary + "," +
                   replace(kLibrary, R"("syncStatus":"synced",)", "") + "]"),
              "error: missing field `syncStatus`");
    EXPECT_EQ(list("[" + kLibrary + ",null]"),
              "error: invalid type: null, expected struct LocalLibraryRecord");
    EXPECT_EQ(list("[42]"), "error: invalid type: integer `42`, expected struct LocalLibraryRecord");
    // A value that is no array is refused as a whole, so the text expects a sequence and does not
    // name the record type.
    EXPECT_EQ(list("null"), "error: invalid type: null, expected a sequence");
    EXPECT_EQ(list("{}"), "error: invalid type: map, expected a sequence");
    // The empty inner array is taken as an item in its positional form with no elements, hence the
    // length error and not a type error.
    auto items = json::parse_json("[" + kItem + ",[]]");
    EXPECT_EQ(read_item_records(*items).error(),
              "invalid length 0, expected struct LocalItemRecord with 21 elements");
}

// Sets every field of the item, so one lost or misnamed by either the encoder or the decoder
// breaks the equality. The library leaves some nullable fields unset and so takes nulls through
// the same trip.
TEST(RecordRoundTrip, EncodedRecordsDecodeToTheSameRecord) {
    LocalItemRecord item;
    item.id = "zotero:1";
    item.account_id = "u\t1";
    item.library_id = "lib";
    item.server_id = "s";
    item.zotero_library_key = "1";
    item.zotero_item_key = "ABCD";
    // Mixes characters that JSON must escape (quote, backslash, the control character 1) with text
    // outside ASCII. The \x01 stands last because a C++ hex escape takes in all hex digits that
    // follow it.
    item.title = "Title \"quoted\" \\ / é 中 \x01";
    item.authors_json = "[{\"name\":\"A\"}]";
    // Present but empty: it must come back as an empty string, not as null.
    item.year = "";
    item.doi = "10.1/x";
    item.abstract_text = "line\nline\r\f\b";
    item.item_type = "journalArticle";
    item.origin = "zotero";
    item.sync_status = "pending_upload";
    // The smallest 64-bit integer. It is written as a subtraction because 9223372036854775808 does
    // not fit a signed 64-bit literal, and the minus sign would apply only after the literal is
    // read.
    item.local_version = -9223372036854775807 - 1;
    item.is_deleted = true;
    item.created_at = "c";
    item.updated_at = "u";
    item.server_updated_at = "s";
    item.raw_zotero_json = "{}";
    // A string holding the four letters null, which must not be confused with the JSON null that
    // stands for an unset field.
    item.raw_server_json = "null";
    LocalLibraryRecord library;
    library.id = "l";
    library.account_id = "u";
    library.name = "My Library";
    library.description = "Imported from Zotero";
    library.origin = "local";
    library.sync_status = "pending_upload";
    // The largest 64-bit integer, the opposite end from the item's version above.
    library.local_version = 9223372036854775807;
    library.created_at = library.updated_at = "2025-03-14T09:26:53+00:00";

    auto item_back = json::parse_json(to_json(item));
    // A failed decode falls back to an empty record here. That differs from `item`, so the failure
    // shows as a mismatch and no error result is dereferenced.
    EXPECT_EQ(read_item_record(*item_back).value_or({}), item);
    auto library_back = json::parse_json(to_json(library));
    EXPECT_EQ(read_library_record(*library_back).value_or({}), library);
    // The same objects with their null keys left out decode to the same records.
    LocalItemRecord bare_item;
    // The id must not be empty: with no field set, this record would equal the fallback of
    // value_or, and a failed decode would pass unnoticed.
    bare_item.id = "a";
    auto bare = json::parse_json(
        R"({"id":"a","accountId":"","libraryId":"","origin":"","syncStatus":"","localVersion":0,"isDeleted":false})");
    EXPECT_EQ(read_item_record(*bare).value_or({}), bare_item);
}

// The one-pass reading of an upsert_local_items body answers exactly what binding `accountId` and
// then `records` on the parsed body answers, or leaves the body to that binding.
TEST(ItemUpsertArgs, OnePassReadingAgreesWithTheBinding) {
    // The reference answer: parse the whole body, bind the account id, then the records, and
    // return the error of the first step that fails. The order matters, because a body with both
    // arguments wrong reports the account id.
    auto bind = [](const std::string& body) -> Result<ItemUpsertArgs> {
        auto value = json::parse_json(body);
        if (!value.ok()) return Err(value.error());
        const auto args = json::ArgsBody::json(*value);
        auto account_id = json::bind_arg("upsert_local_items", "accountId", args, json::read_string);
        if (!account_id.ok()) return Err(account_id.error());
        auto list = json::bind_arg("upsert_local_items", "records", args, read_item_records);
        if (!list.ok()) return Err(list.error());
        return ItemUpsertArgs{*account_id, *list};
    };
    const std::string other =
        replace(replace(kItem, "\"a\"", "\"b\""), "\"title\":null", R"("title":"T \"q\" \u00e9")");
    // `scanned` tells whether the one-pass reader must answer. False does not mean that the body
    // is wrong: some such bodies are accepted by the binding.
    struct Case {
        std::string body;
        bool scanned;  // else left to the binding
    };
    // The scan copes with blanks, either key order, unknown keys such as "app", and repeated keys,
    // where the last wins: the fourth body yields account "u" and only kItem. It gives up on a
    // wrong value even when a later duplicate would replace it, as with
    // `"year":2020,"year":"2020"`. It also gives up on items in array form, a "libraries" key, and
    // malformed text after the records.
    const std::vector<Case> cases = {
        {R"({"accountId":"u","records":[]})", true},
        {R"({"accountId":"u","records":[)" + kItem + "," + other + "]}", true},
        {R"( { "records" : [ )" + item_with(R"(,"zzz":{"a":[1,{"b":"\n"}]},"title":"x","title":null)") +
             R"( ] , "app":{"x":1}, "accountId" : "u\t" } )",
         true},
        {R"({"accountId":"x","records":[)" + other + R"(],"accountId":"u","records":[)" + kItem + "]}", true},
        {R"({"accountId":"u","records":[5],"records":[)" + kItem + "]}", false},  // the binding takes it
        {R"({"records":[)" + kItem + "]}", false},
        {R"({"accountId":5,"records":[]})", false},
        {R"({"accountId":"u"})", false},
        {R"({"accountId":"u","records":null})", false},
        {R"({"accountId":"u","records":{}})", false},
        {R"({"accountId":"u","records":[)" + kItem + ",null]}", false},
        {R"({"accountId":"u","records":[)" + replace(kItem, ":1", ":1.0") + "]}", false},
        {R"({"accountId":"u","records":[)" + replace(kItem, "\"origin\":\"server\",", "") + "]}", false},
        {R"({"accountId":"u","records":[)" + item_with(R"(,"year":2020,"year":"2020")") + "]}", false},
        {R"({"accountId":"u","records":[["a","u","l",null,null,null,null,null,null,null,null,null,"o","s",1,false,null,null,null,null,null]]})",
         false},
        {R"({"accountId":"u","records":[],"libraries":[]})", false},  // the binding takes it
        {R"({"accountId":"u","records":[]} x)", false},
        {R"({"accountId":"u","records":[],})", false},
        {R"(["u",[]])", false},
    };
    for (const auto& c : cases) {
        auto scanned = scan_item_upsert_args(c.body);
        EXPECT_EQ(scanned.has_value(), c.scanned) << c.body;
        // With nothing scanned there is no result to compare, and what the binding makes of such a
        // body is not checked here.
        if (!scanned) continue;
        auto bound = bind(c.body);
        // Must hold before `bound` is dereferenced below. It also catches a scan that accepts a
        // body the binding refuses.
        ASSERT_TRUE(bound.ok()) << c.body << ": " << bound.error();
        EXPECT_EQ(scanned->account_id, bound->account_id) << c.body;
        EXPECT_EQ(scanned->records, bound->records) << c.body;
    }
}
