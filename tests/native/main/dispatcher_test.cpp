// The command dispatcher: name matching, the own-origin rule, argument binding texts, task
// commands on worker threads, and one answer per call whatever happens.
#include "main/dispatcher.h"

#include <gtest/gtest.h>

#include <set>
#include <thread>

#include "main/bindings/call_args.h"
#include "main/drop.h"
#include "shell_test_util.h"

namespace tessarka {
namespace {

using platform::Answer;
using platform::CommandBody;
using platform::CommandCall;
using testing::ShellApp;
using namespace std::string_view_literals;

// A success carries JSON text, so an empty result is the word `null`; a failure carries plain text
// for the page.
Answer ok(std::string json) {
    return {true, std::move(json)};
}
Answer err(std::string text) {
    return {false, std::move(text)};
}

// A shell that has completed its start. EXPECT is used because gtest's ASSERT macros return from
// the function, which a constructor does not allow.
struct Started : ShellApp {
    Started() { EXPECT_TRUE(start().ok()); }
};

TEST(CommandTable, TwentyNineNamesMatchedExactly) {
    const auto table = command_table();
    ASSERT_EQ(table.size(), 29u);
    std::set<std::string_view> names;
    // Name lengths are pinned as well: 17 distinct ones, from 8 (`get_tabs`) to 27
    // (`download_and_install_update`). Adding or renaming a command means updating these figures.
    std::set<std::size_t> lengths;
    for (const auto& spec : table) {
        names.insert(spec.name);
        lengths.insert(spec.name.size());
        // Compares addresses, not contents, so the lookup must return the entry of this very
        // table. A second entry with the same name would fail here, since one lookup cannot return
        // both.
        EXPECT_EQ(find_command(spec.name), &spec) << spec.name;
        std::string name(spec.name);
        // Near misses must not match: one character short, one space too long, and a capital first
        // letter.
        EXPECT_EQ(find_command(name.substr(0, name.size() - 1)), nullptr) << name;
        EXPECT_EQ(find_command(name + " "), nullptr) << name;
        // Relies on each name starting with a lower-case ASCII letter: `g` minus `a` plus `A`
        // gives `G`.
        name[0] = static_cast<char>(name[0] - 'a' + 'A');
        EXPECT_EQ(find_command(name), nullptr) << name;
    }
    EXPECT_EQ(names.size(), 29u);
    EXPECT_EQ(lengths.size(), 17u);
    EXPECT_EQ(*lengths.begin(), 8u);
    EXPECT_EQ(*lengths.rbegin(), 27u);
    // The `sv` suffix counts the embedded NUL, making that last name nine characters long. As a
    // plain C string it would end after eight and match get_tabs.
    for (std::string_view other :
         {""sv, "x"sv, "tessarka:event.emit"sv, "download_and_install_updates"sv, "get_tabs\0"sv})
        EXPECT_EQ(find_command(other), nullptr) << other;
    // Pins which commands leave the UI thread; the remaining ones must not be marked as tasks.
    std::set<std::string_view> tasks;
    for (const auto& spec : table)
        if (spec.runs == CommandRuns::Task) tasks.insert(spec.name);
    EXPECT_EQ(tasks, (std::set<std::string_view>{"check_for_update", "download_and_install_update",
                                                 "read_dropped_files"}));
}

TEST(Dispatcher, AnswersThroughTheBridge) {
    struct Case {
        std::string label, origin, command;
        CommandBody body;
        Answer expected;
    };
    const std::string own = "tessarka-app://localhost";
    const std::string evil = "https://evil.example";
    const auto J = [](std::string text) { return CommandBody::json(std::move(text)); };
    // The rows show the order of the checks: origin first, then name, then arguments, then the
    // body. From the outside origin even `no_such_command` is answered with the ACL text, not with
    // `not found`. An array body counts as an object without keys, so `["info","m"]` lacks
    // `level`, while get_tabs, which reads no arguments, accepts any body.
    const Case cases[] = {
        {"tabbar", own, "get_tabs", J("{}"), ok("null")},
        {"app", own, "get_tabs", J(R"({"anything":[1,2]})"), ok("null")},
        {"app", own, "get_tabs", J("[1,2]"), ok("null")},
        {"app", own, "get_tabs", CommandBody::bytes({1, 2, 3}), ok("null")},
        {"app", own, "Get_tabs", J("{}"), err("Command Get_tabs not found")},
        {"app", own, "get_tabs ", J("{}"), err("Command get_tabs  not found")},
        {"app", own, "get_tab", J("{}"), err("Command get_tab not found")},
        {"ext3", evil, "get_tabs", J("{}"), err("Command get_tabs not allowed by ACL")},
        {"ext3", evil, "read_dropped_files", J(R"({"paths":["/etc/passwd"]})"),
         err("Command read_dropped_files not allowed by ACL")},
        {"ext3", evil, "no_such_command", J("{}"), err("Command no_such_command not allowed by ACL")},
        {"app", own, "write_frontend_log", J("{}"),
         err("invalid args `level` for command `write_frontend_log`: command write_frontend_log missing "
             "required key level")},
        {"app", own, "write_frontend_log", J(R"({"level":"info"})"),
         err("invalid args `message` for command `write_frontend_log`: command write_frontend_log missing "
             "required key message")},
        {"app", own, "write_frontend_log", J(R"({"level":1,"message":"m"})"),
         err("invalid args `level` for command `write_frontend_log`: invalid type: integer `1`, expected a "
             "string")},
        {"app", own, "write_frontend_log", J(R"(["info","m"])"),
         err("invalid args `level` for command `write_frontend_log`: command write_frontend_log missing "
             "required key level")},
        {"app", own, "write_frontend_log", CommandBody::bytes({1}),
         err("invalid args `level` for command `write_frontend_log`: command write_frontend_log expected a "
             "value for key level "
             "but the IPC call used a bytes payload")},
        {"app", own, "write_frontend_log", J(R"({"level":"info","message":" \n ","extra":true})"),
         ok("null")},
        {"app", own, "copy_image_to_clipboard", J(R"({"imageBytes":[137,80,256]})"),
         err("invalid args `imageBytes` for command `copy_image_to_clipboard`: invalid value: integer `256`, "
             "expected u8")},
        {"app", own, "copy_image_to_clipboard", J(R"({"imageBytes":"abc"})"),
         err("invalid args `imageBytes` for command `copy_image_to_clipboard`: invalid type: string \"abc\", "
             "expected a sequence")},
        {"app", own, "copy_image_to_clipboard", J(R"({"imageBytes":{"0":1}})"),
         err("invalid args `imageBytes` for command `copy_image_to_clipboard`: invalid type: map, expected a "
             "sequence")},
        {"app", own, "copy_image_to_clipboard", J(R"({"imageBytes":[1,-1]})"),
         err("invalid args `imageBytes` for command `copy_image_to_clipboard`: invalid value: integer `-1`, "
             "expected u8")},
        {"app", own, "open_system_url", J(R"({"url":"ftp://files.example/a"})"),
         err("Only http(s) URLs are supported")},
        {"app", own, "open_system_url", J(R"({"url":" https://example.com/x "})"), ok("null")},
        {"app", own, "read_dropped_files", J("{}"),
         err("invalid args `paths` for command `read_dropped_files`: command read_dropped_files missing "
             "required key paths")},
        {"app", own, "read_dropped_files", J(R"({"paths":"a.pdf"})"),
         err("invalid args `paths` for command `read_dropped_files`: invalid type: string \"a.pdf\", "
             "expected a sequence")},
        {"app", own, "read_dropped_files", J(R"({"paths":["/never/delivered.pdf"]})"), ok("[]")},
        {"app", own, "check_for_update", CommandBody::bytes({}),
         err("Desktop updater is not configured. Set TESSARKA_UPDATE_PUBKEY before building the desktop "
             "app.")},
        {"app", own, "download_and_install_update", J(R"({"expectedVersion":5})"),
         err("invalid args `expectedVersion` for command `download_and_install_update`: invalid type: "
             "integer `5`, expected a string")},
        // The listing's sort key and direction are names of its own, refused like a binding.
        {"app", own, "list_local_items",
         J(R"({"accountId":"nobody","libraryId":"l","offset":0,"limit":1,"sortBy":"year"})"),
         err("invalid args `sortBy` for command `list_local_items`: unknown variant `year`, expected one of "
             "`title`, `publish_date`, `created_at`")},
        {"app", own, "list_local_items",
         J(R"({"accountId":"nobody","libraryId":"l","offset":0,"limit":1,"sortBy":"title","sortOrder":"up"})"),
         err("invalid args `sortOrder` for command `list_local_items`: unknown variant `up`, expected `asc` "
             "or "
             "`desc`")},
        {"app", own, "list_local_items",
         J(R"({"accountId":"nobody","libraryId":"l","offset":0,"limit":1,"sortBy":"publish_date","sortOrder":)"
           R"("desc","keyword":"x"})"),
         err("account database is not initialized")},
        {"app", own, "download_and_install_update", J(R"({"expectedVersion":null})"),
         err("Desktop updater is not configured. Set TESSARKA_UPDATE_PUBKEY before building the desktop "
             "app.")},
    };
    // One shell serves all rows, so the lists of opened URLs and clipboard images checked
    // afterwards cover the whole table.
    Started s;
    for (const auto& c : cases) {
        EXPECT_EQ(s.call({.label = c.label, .command = c.command, .body = c.body, .origin = c.origin}),
                  c.expected)
            << c.command << " " << (c.body.is_bytes() ? "<bytes>" : c.body.json_text());
    }
    // One entry proves two things: the ftp address was refused before reaching the platform, and
    // the accepted one was passed on without its surrounding spaces.
    EXPECT_EQ(s.app->opened_urls(), std::vector<std::string>{"https://example.com/x"});

    // A one-pixel red PNG reaches the platform clipboard as RGBA.
    const std::string png =
        "[137,80,78,71,13,10,26,10,0,0,0,13,73,72,68,82,0,0,0,1,0,0,0,1,8,6,0,0,0,31,21,196,137,0,0,0,13,73,"
        "68,65,84,"
        "120,156,99,248,207,192,240,31,0,5,0,1,255,137,153,61,29,0,0,0,0,73,69,78,68,174,66,96,130]";
    EXPECT_EQ(s.call("copy_image_to_clipboard", R"({"imageBytes":)" + png + "}"), ok("null"));
    // Width 1, height 1 and the four bytes of an opaque red pixel. The list holds a single image
    // because the malformed `imageBytes` rows above were refused before anything reached the
    // clipboard.
    EXPECT_EQ(s.app->clipboard_images(), (std::vector<platform::RgbaImage>{{1, 1, {255, 0, 0, 255}}}));
}

// The argument table the pages are checked against is the one the bindings read: for each
// command, with the arguments before it given, a missing required argument or a value of the wrong
// type for any argument is refused with that argument's key, before any body runs.
TEST(CommandTable, ArgumentsAreTheOnesTheBindingsRead) {
    // A value each argument type accepts (an empty list binds as an empty list of anything), and
    // one it refuses with the text that starts its refusal.
    const auto sample = [](std::string_view type) -> std::string {
        if (type == "string") return R"("x")";
        if (type == "u32" || type == "i64") return "1";
        if (type == "boolean") return "false";
        // Whatever is not a scalar handled above must be a list. A new scalar type in the table
        // fails here until it gets a sample of its own.
        EXPECT_TRUE(type.ends_with("[]")) << type;
        return "[]";
    };
    const auto refused = [](std::string_view type) -> std::pair<std::string, std::string> {
        // `true` is the wrong value for every type except boolean, which therefore gets a string.
        if (type == "boolean") return {R"("x")", R"(invalid type: string "x")"};
        return {"true", "invalid type: boolean `true`"};
    };
    // The shell is started once and shared by all commands; the calls below are meant to be
    // refused while binding, so they leave nothing behind for the next one.
    Started s;
    for (const auto& spec : command_table()) {
        const std::string name(spec.name);
        std::string given;  // the members before the argument under test
        for (const ArgSpec& arg : spec.args) {
            const std::string key(arg.key);
            const std::string prefix = "invalid args `" + key + "` for command `" + name + "`: ";
            // Opens an object holding the earlier arguments. For `message` of write_frontend_log,
            // `given` is `"level":"x"`, so the wrong-type body is `{"level":"x","message":true}`
            // and the missing-key body is `{"level":"x"}`.
            const std::string open = "{" + given + (given.empty() ? "" : ",");
            const auto [wrong, text] = refused(arg.type);
            const Answer wrong_type = s.call(name, open + "\"" + key + "\":" + wrong + "}");
            EXPECT_FALSE(wrong_type.ok) << name << " " << key;
            // Only the start is compared, because the rest of the text names the expected type and
            // differs between arguments.
            EXPECT_TRUE(wrong_type.value.starts_with(prefix + text))
                << name << " " << key << ": " << wrong_type.value;
            // An optional argument may be left out, so that call would get past binding and run
            // the command's body.
            if (!arg.optional) {
                EXPECT_EQ(s.call(name, "{" + given + "}"),
                          err(prefix + "command " + name + " missing required key " + key));
            }
            // Extended only after the argument has been tested, so arguments must stand in the
            // table in the order the binding reads them. Otherwise the refusal would name a
            // different key.
            given += (given.empty() ? "" : ",") + ("\"" + key + "\":") + sample(arg.type);
        }
    }
}

// Binds one u32 argument without a shell or a command body, so that only the reading of the value
// is tested.
TEST(Dispatcher, KeyedArgumentBindingTexts) {
    struct Case {
        CommandBody body;
        std::string expected;  // the value, or the error text
    };
    const std::string prefix = "invalid args `tabId` for command `switch_tab`: ";
    const auto J = [](std::string text) { return CommandBody::json(std::move(text)); };
    // The range ends at 4294967295, which is 2^32 - 1; one more is an invalid value. The written
    // form decides the type: `1e3` is refused as floating point although it is whole, and `-0` is
    // read as `-0.0`. Keys match by case, so `tabid` counts as missing.
    const Case cases[] = {
        {J(R"({"tabId":7,"other":"x"})"), "7"},
        {J(R"({"tabId":4294967295})"), "4294967295"},
        {J(R"({"tabId":-1})"), prefix + "invalid value: integer `-1`, expected u32"},
        {J(R"({"tabId":2.5})"), prefix + "invalid type: floating point `2.5`, expected u32"},
        {J(R"({"tabId":4294967296})"), prefix + "invalid value: integer `4294967296`, expected u32"},
        {J(R"({"tabId":-0})"), prefix + "invalid type: floating point `-0.0`, expected u32"},
        {J(R"({"tabId":1e3})"), prefix + "invalid type: floating point `1000.0`, expected u32"},
        {J(R"({"tabId":"3"})"), prefix + "invalid type: string \"3\", expected u32"},
        {J(R"({"tabId":null})"), prefix + "invalid type: null, expected u32"},
        {J(R"({"tabid":3})"), prefix + "command switch_tab missing required key tabId"},
        {J("[3]"), prefix + "command switch_tab missing required key tabId"},
        {J("null"), prefix + "command switch_tab missing required key tabId"},
        {CommandBody::bytes({3}),
         prefix + "command switch_tab expected a value for key tabId but the IPC call used a bytes payload"},
    };
    for (const auto& c : cases) {
        CommandCall call{.name = "switch_tab", .body = c.body};
        CallArgs args(call);
        const auto id = args.required("tabId", json::read_u32);
        // Folds both outcomes into one string, so a row can expect either the number or the error
        // text.
        EXPECT_EQ(id.ok() ? std::to_string(*id) : id.error(), c.expected);
    }
    // Optional text: absent and null give no value; a raw body is still refused.
    CommandCall call{.name = "download_and_install_update",
                     .body = CommandBody::json(R"({"expectedVersion":""})")};
    // An empty string is a value of its own and must not be confused with an absent key.
    EXPECT_EQ(CallArgs(call).optional("expectedVersion", json::read_string).value(),
              std::optional<std::string>(""));
    call.body = CommandBody::json("{}");
    EXPECT_EQ(CallArgs(call).optional("expectedVersion", json::read_string).value(), std::nullopt);
    call.body = CommandBody::bytes({});
    EXPECT_FALSE(CallArgs(call).optional("expectedVersion", json::read_string).ok());
}

// A call handed straight to the dispatcher, answering into a record of (answer, thread).
struct DirectCall {
    // Answers are kept in a list rather than a single slot, so that a second answer to the same
    // call shows up in count() instead of overwriting the first.
    struct Record {
        std::mutex mutex;
        std::vector<Answer> answers;
        std::thread::id thread;
    };
    // Shared with the reply callback, which may run on a worker thread. The callback holds its own
    // reference, so the record lives as long as either side needs it.
    std::shared_ptr<Record> record = std::make_shared<Record>();
    CommandCall call;

    // Fills in what the bridge would otherwise supply. The default origin is the application's
    // own; tests of refusal pass another one.
    DirectCall(std::string name, std::string body, std::string origin = "tessarka-app://localhost") {
        call.name = std::move(name);
        call.body = CommandBody::json(std::move(body));
        call.webview_label = "app";
        call.window_label = "main";
        call.origin = std::move(origin);
        call.reply = platform::Reply(call.name, [r = record](Answer a) {
            // The answer and the answering thread are stored under one lock, because the test
            // thread may call count() meanwhile.
            std::lock_guard lock(r->mutex);
            r->answers.push_back(std::move(a));
            r->thread = std::this_thread::get_id();
        });
    }
    std::size_t count() const {
        std::lock_guard lock(record->mutex);
        return record->answers.size();
    }
    Answer first() const {
        // at(0) throws when no answer has arrived, so a missing answer fails the test instead of
        // reading past the end.
        std::lock_guard lock(record->mutex);
        return record->answers.at(0);
    }
};

TEST(Dispatcher, OutsideOriginRefusedBeforeTheName) {
    Started s;
    for (const char* name : {"get_tabs", "read_dropped_files", "nothing_at_all"}) {
        DirectCall c(name, "{}", "https://evil.example");
        // The page address is set to match the foreign origin, so the call looks the same
        // whichever of the two is consulted.
        c.call.page_url = "https://evil.example/page";
        // True means the dispatcher dealt with the call, here by refusing it. That holds for the
        // unknown name too, as the origin is judged first.
        EXPECT_TRUE(invoke_handler(s.shell, c.call));
        ASSERT_EQ(c.count(), 1u);
        EXPECT_EQ(c.first(), err(std::string("Command ") + name + " not allowed by ACL"));
    }
    EXPECT_EQ(s.app->emitted().size(), 1u) << "no body ran";
    DirectCall unknown("nothing_at_all", "{}");
    // From the own origin an unknown name returns false. A page calling through the bridge then
    // sees `Command ... not found`, as in the table above.
    EXPECT_FALSE(invoke_handler(s.shell, unknown.call));
}

TEST(Dispatcher, TaskCommandsAnswerFromAWorkerThread) {
    Started s;
    testing::TempDir dir;
    const auto pdf = dir / "a.pdf";
    testing::write_file(pdf, "%P");
    // Only paths recorded as dropped can be read, so this has to come before the call.
    // `/not/delivered` is never recorded and is left out of the result without making the call
    // fail.
    dropped_path_registry().record({pdf.string()});

    DirectCall c("read_dropped_files", R"({"paths":[")" + pdf.string() + R"(","/not/delivered"]})");
    EXPECT_TRUE(invoke_handler(s.shell, c.call));
    EXPECT_FALSE(c.call.reply.answered()) << "the call moved into the task";
    s.app->runtime().wait_idle();  // the task and the read it hands to the blocking pool
    ASSERT_EQ(c.count(), 1u);
    // The two characters written to the file, `%P`, come back as their byte values 37 and 80,
    // under the file name without its folder.
    EXPECT_EQ(c.first(), ok(R"([{"name":"a.pdf","bytes":[37,80]}])"));
    EXPECT_NE(c.record->thread, std::this_thread::get_id());
}

// The exception's text must end up in the answer, behind the name of the command.
void throws_in_body(Shell&, CommandCall&) {
    throw std::runtime_error("disk on fire");
}
// The call is already answered when this throws, so the first answer has to stand and the
// exception must not add another.
void answers_then_throws(Shell&, CommandCall& call) {
    call.reply.resolve("1");
    throw std::runtime_error("late");
}
// Throws an int, which a handler for std::exception does not catch and which has no text. The
// answer then names only the command.
void throws_non_standard(Shell&, CommandCall&) {
    throw 42;
}

TEST(Dispatcher, EveryCallAnsweredExactlyOnce) {
    Started s;
    struct Case {
        CommandSpec spec;
        Answer expected;
    };
    // The specs are built by hand, with real command names but throwing bodies, and go straight to
    // dispatch_command, past the lookup and the origin check. Throwing bodies run both on the UI
    // thread and as tasks, since each path has to turn an exception into an answer.
    const Case cases[] = {
        {{"get_tabs", CommandRuns::UiThread, throws_in_body}, err("command get_tabs failed: disk on fire")},
        {{"read_dropped_files", CommandRuns::Task, throws_in_body},
         err("command read_dropped_files failed: disk on fire")},
        {{"get_tabs", CommandRuns::UiThread, answers_then_throws}, ok("1")},
        {{"check_for_update", CommandRuns::Task, answers_then_throws}, ok("1")},
        {{"close_tab", CommandRuns::UiThread, throws_non_standard}, err("command close_tab failed")},
    };
    for (const auto& c : cases) {
        DirectCall call(std::string(c.spec.name), "{}");
        dispatch_command(c.spec, s.shell, call.call);
        // Task rows answer from a worker, so the count is meaningful only once the runtime is
        // idle. Waiting also gives a wrong second answer time to arrive.
        s.app->runtime().wait_idle();
        EXPECT_EQ(call.count(), 1u);
        EXPECT_EQ(call.first(), c.expected) << c.spec.name;
    }
    // A shell that never got its application: the binding's failure is the answer.
    Shell bare;
    // The context is set so that the call can be admitted and reach the command; only the
    // application is absent.
    bare.set_context(app_context());
    DirectCall call("get_tabs", "{}");
    EXPECT_TRUE(invoke_handler(bare, call.call));
    // No waiting is needed, since get_tabs is not a task command and has answered by the time
    // invoke_handler returns.
    EXPECT_EQ(call.first(), err("command get_tabs failed: the application is not built yet"));
}

}  // namespace
}  // namespace tessarka
