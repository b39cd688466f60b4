// The command bridge: reply-once, access check, built-ins, the dispatcher hook and events.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <thread>

#include "platform/headless/headless.h"
#include "platform/reply_object.h"
#include "support/json_value.h"

namespace tessarka::platform {
namespace {

using headless::HeadlessApp;
using headless::PendingCall;

TEST(Reply, AnswersOnceFromAnyThreadAndNeverHangs) {
    std::vector<Answer> got;
    std::mutex m;
    // The sink locks because answers can come from other threads. It is declared before the
    // replies and must outlive them, since a reply dropped unanswered calls it while being
    // destroyed.
    const auto sink = [&](Answer a) {
        std::lock_guard lock(m);
        got.push_back(std::move(a));
    };
    {
        // Copies share one call, so the answer given through the copy also counts for `reply`. The
        // copy in the thread closure keeps the call open while the worker runs.
        Reply reply("get_tabs", sink);
        Reply copy = reply;
        std::thread worker([copy] { EXPECT_TRUE(copy.resolve("[1]")); });
        // The join puts the worker's answer first, which makes the rejection below the late one.
        worker.join();
        EXPECT_FALSE(reply.reject("late")) << "a second answer is ignored";
        EXPECT_TRUE(reply.answered());
    }
    { Reply dropped("read_dropped_files", sink); }
    {
        // After the move the call belongs to `taker` alone. The emptied reply refuses to answer
        // and adds no dropped-without-an-answer entry when it is destroyed.
        Reply moved_from("x", sink);
        Reply taker = std::move(moved_from);
        EXPECT_FALSE(moved_from.resolve("1"));
        taker.reject("e");
    }
    // Three calls gave three answers, in this order: the late rejection left no entry, and the
    // reply dropped in its own block was rejected with the name of its command.
    EXPECT_EQ(got, (std::vector<Answer>{{true, "[1]"},
                                        {false, "Command read_dropped_files was dropped without an answer"},
                                        {false, "e"}}));
}

// A small stand-in for the program's grants: own content in the program's web views only.
bool admit(std::string_view, std::string_view, std::string_view label, const PageContext& page) {
    // Both conditions are needed. `ext2` has an admitted label but is refused while it shows an
    // outside page, and a local page in a view with another label is refused as well.
    return page.local && (label == "app" || label == "tabbar" || label.starts_with("ext"));
}

// The hooks write into the two vectors, so `app` is declared last: members are destroyed in
// reverse order, and the application goes while the vectors still exist.
struct Fixture {
    std::vector<std::string> dispatched;
    std::vector<Event> native_events;
    std::unique_ptr<HeadlessApp> app;

    Fixture() {
        AppOptions options;
        options.access_check = admit;
        // The hook sees the calls that passed the access check and are not built-ins. Returning
        // true means the command was taken, whether or not it has been answered yet; false makes
        // the bridge answer that it was not found.
        options.commands = [this](CommandCall& call) {
            dispatched.push_back(call.name + " " + call.webview_label + " " + call.window_label + " " +
                                 call.origin);
            // The comma operator answers first and then returns true, whatever resolve() returned.
            if (call.name == "get_tabs") return call.reply.resolve("null"), true;
            if (call.name == "read_dropped_files") {
                // The task gets a copy, which holds the call open after `call` itself is gone.
                // Without it the call would be rejected as dropped as soon as the hook returned.
                Reply reply = call.reply;
                app->runtime().spawn([reply] { reply.resolve("[]"); });
                return true;
            }
            // The worker takes the only copy of the reply: it answers (or lets it go unanswered)
            // and is the last to hold it.
            if (call.name == "answer_on_worker") {
                app->runtime().spawn([reply = std::move(call.reply)] { reply.resolve("[]"); });
                return true;
            }
            if (call.name == "drop_on_worker") {
                // The closure owns the reply, so the rejection happens when the closure is let go,
                // away from the hook that took the call.
                app->runtime().spawn([reply = std::move(call.reply)] { (void)reply; });
                return true;
            }
            // The reply stays with `call` and is dropped together with it, so the bridge rejects
            // the command although the hook claimed it.
            if (call.name == "drop_it") return true;  // never answers
            return false;
        };
        // The hook above uses `app` although it is assigned just here. That works because the hook
        // runs on calls, and those cannot come before the application exists.
        app = std::make_unique<HeadlessApp>(std::move(options));
        auto main = *app->create_window({.label = "main"});
        for (const char* label : {"app", "tabbar", "ext2"})
            (void)main->add_webview({.label = label, .url = "index.html"});
        app->listen("tessarka-tab-meta", [this](const Event& e) { native_events.push_back(e); });
    }
};

TEST(Bridge, CallsAreCheckedThenServedByBuiltinsOrTheDispatcher) {
    struct Case {
        std::string label, origin, command, body;
        Answer expected;
    };
    const std::string own(kOwnOrigin);
    // The access check stands first, so an outside page is refused a built-in as well as a program
    // command. Of the admitted calls, names with the `tessarka:` prefix stay with the built-ins,
    // even an unknown one, and the others go to the dispatcher. The window rows share one window,
    // so their order matters: false, then a toggle, then true. The built-in toggle answers `null`,
    // not the new state.
    const std::vector<Case> cases = {
        {"app", own, "get_tabs", "{}", {true, "null"}},
        {"app", own, "no_such_command", "{}", {false, "Command no_such_command not found"}},
        {"ext2", "https://evil.example", "get_tabs", "{}", {false, "Command get_tabs not allowed by ACL"}},
        {"ext2",
         "https://evil.example",
         "tessarka:event.listen",
         R"({"event":"tabs-changed","handler":1})",
         {false, "Command tessarka:event.listen not allowed by ACL"}},
        {"stranger", own, "get_tabs", "{}", {false, "Command get_tabs not allowed by ACL"}},
        {"app", own, "tessarka:nothing", "{}", {false, "Command tessarka:nothing not found"}},
        {"tabbar", own, "tessarka:window.is_maximized", "{}", {true, "false"}},
        {"tabbar", own, "tessarka:window.toggle_maximize", "{}", {true, "null"}},
        {"tabbar", own, "tessarka:window.is_maximized", "{}", {true, "true"}},
        {"tabbar", own, "tessarka:window.start_dragging", "{}", {true, "null"}},
        {"app", own, "tessarka:event.listen", R"({"event":"tabs-changed","handler":7})", {true, "7"}},
        {"app",
         own,
         "tessarka:event.listen",
         R"({"event":"bad name!","handler":7})",
         {false, "invalid event name `bad name!`"}},
        {"app",
         own,
         "tessarka:event.listen",
         R"({"handler":7})",
         {false,
          "invalid args `event` for command `tessarka:event.listen`: command tessarka:event.listen missing "
          "required key event"}},
        {"app",
         own,
         "tessarka:event.emit",
         R"({"event":"tessarka-tab-meta","payload":{"label":"app"}})",
         {true, "null"}},
    };
    // One Fixture serves the whole table; the totals checked after the loop depend on that.
    Fixture f;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command + " from " + c.label + " at " + c.origin);
        const auto call = f.app->simulate_call(
            {.label = c.label, .command = c.command, .body = CommandBody::json(c.body), .origin = c.origin});
        // No pump is needed: the built-ins, the refusals and the commands in this table are
        // answered before simulate_call returns.
        EXPECT_EQ(call->answer(), c.expected);
    }
    EXPECT_EQ(f.dispatched,
              (std::vector<std::string>{"get_tabs app main " + own, "no_such_command app main " + own}))
        << "refused calls and built-ins never reach the dispatcher";
    EXPECT_EQ(f.app->headless_window("main")->drags(), 1);
    // Of the rows that emit or listen, one emit reached the native listener. The event carries the
    // label of the view that sent it.
    ASSERT_EQ(f.native_events.size(), 1u);
    EXPECT_EQ(f.native_events[0].payload, R"({"label":"app"})");
    EXPECT_EQ(f.native_events[0].source_label, "app");
}

// The form of the body matters once an argument is read by key. The dispatcher's get_tabs does not
// look at its body and succeeds; the built-in needs `event`, and the refusal names the bytes
// payload as the reason.
TEST(Bridge, RawBytesReachTheDispatcherButNotBuiltinsThatNeedArguments) {
    Fixture f;
    const auto raw =
        f.app->simulate_call({.label = "app", .command = "get_tabs", .body = CommandBody::bytes({1, 2, 3})});
    EXPECT_EQ(raw->answer(), (Answer{true, "null"}));
    const auto listen = f.app->simulate_call(
        {.label = "app", .command = "tessarka:event.emit", .body = CommandBody::bytes({1})});
    EXPECT_EQ(listen->answer()->value,
              "invalid args `event` for command `tessarka:event.emit`: command tessarka:event.emit expected "
              "a value for "
              "key event but the IPC call used a bytes payload");
}

// The event built-ins' arguments: every refusal with its text, and what an accepted call answers
// (a listen answers its handler id; an emit hands its payload on re-serialised: compact, keys in
// byte order, the last of a repeated key, numbers and escapes in one form).
TEST(Bridge, EventBuiltinsReadTheirArgumentsOrAnswerWhyNot) {
    // Argument errors share one frame with the argument, the command and the reason, so the table
    // has to spell out just the reason.
    const auto refused = [](std::string_view command, std::string_view key, std::string_view reason) {
        return Answer{false, "invalid args `" + std::string(key) + "` for command `" + std::string(command) +
                                 "`: " + std::string(reason)};
    };
    const std::string listen(kCmdEventListen), unlisten(kCmdEventUnlisten), emit(kCmdEventEmit);
    // Gives `depth` arrays inside one another: 3 makes `[[[]]]`.
    const auto nested = [](std::size_t depth) { return std::string(depth, '[') + std::string(depth, ']'); };
    // The rows also fix the order of reading. A bad event name without a handler is refused for
    // its name, so the name is checked before the handler is read. A body that is not JSON is
    // reported against `event`, the first argument. A payload nested too deeply is reported
    // against `payload`, because `event` was read successfully before it. A repeated key counts
    // with its last value, so a bad name followed by a good one passes.
    struct Case {
        std::string command, body;
        Answer expected;
        std::optional<std::string> delivered = std::nullopt;  // the payload the native listener gets
    };
    // Handler ids are plain unsigned 64-bit numbers: 18446744073709551615 is the largest, and one
    // more is refused, as are -0, 1.0 and a quoted 1. In payloads -0 becomes 0 but -0.0 keeps its
    // sign, 1e2 becomes 100.0, and an integer too large for 64 bits turns into a floating-point
    // number. Byte order puts `Z` before `a` and the accented letter last. A missing payload is
    // delivered as `null`.
    const std::vector<Case> cases = {
        {listen, R"({"event":"tabs-changed","handler":0})", {true, "0"}},
        {listen,
         R"({"event":"tabs-changed","handler":18446744073709551615})",
         {true, "18446744073709551615"}},
        {listen, R"({"event":"bad name!","event":"tabs-changed","handler":3})", {true, "3"}},
        {listen, R"( { "handler" : 4 , "event" : "tabs-changed" } )", {true, "4"}},
        {listen,
         R"({"event":"tabs-changed","handler":1,"deep":)" + nested(json::kMaxDepth) + "}",
         {true, "1"}},
        {listen, R"({"event":"tabs-changed","handler":1,"deep":)" + nested(json::kMaxDepth + 1) + "}",
         refused(listen, "event", "recursion limit exceeded")},
        {listen, "{", refused(listen, "event", "invalid JSON")},
        {listen, R"({"event":"tabs-changed","handler":1} x)", refused(listen, "event", "invalid JSON")},
        {listen, R"({"event":"tabs-changed","handler":1,})", refused(listen, "event", "invalid JSON")},
        {listen, "[]", refused(listen, "event", "command tessarka:event.listen missing required key event")},
        {listen, "null",
         refused(listen, "event", "command tessarka:event.listen missing required key event")},
        {listen, R"({"event":null,"handler":1})",
         refused(listen, "event", "invalid type: null, expected a string")},
        {listen, R"({"event":true,"handler":1})",
         refused(listen, "event", "invalid type: boolean, expected a string")},
        {listen, R"({"event":1,"handler":1})",
         refused(listen, "event", "invalid type: number, expected a string")},
        {listen, R"({"event":-1.5,"handler":1})",
         refused(listen, "event", "invalid type: number, expected a string")},
        {listen, R"({"event":[],"handler":1})",
         refused(listen, "event", "invalid type: array, expected a string")},
        {listen, R"({"event":{},"handler":1})",
         refused(listen, "event", "invalid type: object, expected a string")},
        {listen, R"({"event":"","handler":1})", {false, "invalid event name ``"}},
        {listen, R"({"event":"tabs-changed"})",
         refused(listen, "handler", "command tessarka:event.listen missing required key handler")},
        {listen, R"({"event":"bad name!"})", {false, "invalid event name `bad name!`"}},
        {listen, R"({"event":"tabs-changed","handler":-1})",
         refused(listen, "handler", "expected an unsigned integer")},
        {listen, R"({"event":"tabs-changed","handler":-0})",
         refused(listen, "handler", "expected an unsigned integer")},
        {listen, R"({"event":"tabs-changed","handler":1.0})",
         refused(listen, "handler", "expected an unsigned integer")},
        {listen, R"({"event":"tabs-changed","handler":18446744073709551616})",
         refused(listen, "handler", "expected an unsigned integer")},
        {listen, R"({"event":"tabs-changed","handler":"1"})",
         refused(listen, "handler", "expected an unsigned integer")},
        {listen, R"({"event":"tabs-changed","handler":null})",
         refused(listen, "handler", "expected an unsigned integer")},
        {unlisten, R"({"event":"tabs-changed","id":7})", {true, "null"}},
        {unlisten, R"({"event":"tabs-changed","handler":7})",
         refused(unlisten, "id", "command tessarka:event.unlisten missing required key id")},
        {unlisten, R"({"event":"tabs-changed","id":true})",
         refused(unlisten, "id", "expected an unsigned integer")},
        {unlisten, R"({"id":1})",
         refused(unlisten, "event", "command tessarka:event.unlisten missing required key event")},
        {unlisten, "{" + nested(200) + "}", refused(unlisten, "event", "recursion limit exceeded")},
        {emit, R"({"event":"tessarka-tab-meta"})", {true, "null"}, "null"},
        {emit, R"({"event":"tessarka-tab-meta","payload":null})", {true, "null"}, "null"},
        {emit,
         R"({"event":"tessarka-tab-meta","payload":{"b":1,"a":{"y":[],"x":{}},"b":2}})",
         {true, "null"},
         R"({"a":{"x":{},"y":[]},"b":2})"},
        {emit,
         R"({"event":"tessarka-tab-meta","payload":[0,-0,-0.0,1.0,2.50,1e2,1E-7,1e100,-12,18446744073709551616]})",
         {true, "null"},
         "[0,0,-0.0,1.0,2.5,100.0,1e-07,1e+100,-12,1.8446744073709552e+19]"},
        {emit,
         R"({"event":"tessarka-tab-meta","payload":"\u00e9\/\u001f\t\"\\é😀"})",
         {true, "null"},
         "\"\xc3\xa9/\\u001f\\t\\\"\\\\\xc3\xa9\xf0\x9f\x98\x80\""},
        {emit,
         R"({"event":"tessarka-tab-meta","payload":{"é":1,"Z":2,"a":3}})",
         {true, "null"},
         "{\"Z\":2,\"a\":3,\"\xc3\xa9\":1}"},
        {emit, R"({"event":"tessarka-tab-meta","payload":true,"extra":1})", {true, "null"}, "true"},
        {emit, R"({"payload":1})",
         refused(emit, "event", "command tessarka:event.emit missing required key event")},
        {emit, R"({"event":"x y","payload":1})", {false, "invalid event name `x y`"}},
        {emit, R"({"event":"tessarka-tab-meta","payload":)" + nested(json::kMaxDepth + 1) + "}",
         refused(emit, "payload", "recursion limit exceeded")},
        {emit, R"({"event":"tessarka-tab-meta","payload":[})", refused(emit, "event", "invalid JSON")},
        {emit, "\"\xff\"", refused(emit, "event", "invalid JSON")},
    };
    for (const auto& c : cases) {
        // The cut keeps the trace readable for the deeply nested bodies.
        SCOPED_TRACE(c.command + " " + c.body.substr(0, 120));
        // A new Fixture for each row makes the event count below that of this row alone.
        Fixture f;
        const auto call =
            f.app->simulate_call({.label = "app", .command = c.command, .body = CommandBody::json(c.body)});
        EXPECT_EQ(call->answer(), c.expected);
        if (c.delivered) {
            ASSERT_EQ(f.native_events.size(), 1u);
            EXPECT_EQ(f.native_events[0].payload, *c.delivered);
        } else {
            // Listens, unlistens and refused emits must leave the native listener untouched; a
            // refusal that still delivered its event would fail here.
            EXPECT_TRUE(f.native_events.empty());
        }
    }
}

TEST(Bridge, TaskRepliesArriveFromWorkersAndUnansweredCallsAreRejected) {
    Fixture f;
    const auto task = f.app->simulate_call({.label = "app", .command = "read_dropped_files"});
    // The worker's answer needs the event loop to run before it arrives, unlike the dropped call
    // below, whose reply dies inside simulate_call and is rejected at once.
    ASSERT_TRUE(f.app->pump_until([&] { return task->answered(); }));
    EXPECT_EQ(task->answer(), (Answer{true, "[]"}));
    const auto dropped = f.app->simulate_call({.label = "app", .command = "drop_it"});
    EXPECT_EQ(dropped->answer(), (Answer{false, "Command drop_it was dropped without an answer"}));
}

// A worker that answers, or lets the call go, often holds the last copy of its reply; the
// engine's reply object it keeps alive must still be released, and on the UI thread.
TEST(Bridge, ReplyObjectsOfWorkerAnsweredCallsAreReleasedOnTheUiThread) {
    Fixture f;
    // Both counters cover the whole process, so they are compared with their values before the
    // calls and not with zero.
    const auto live_before = live_reply_objects();
    const auto off_ui_before = reply_objects_released_off_ui();
    std::vector<std::shared_ptr<PendingCall>> calls;
    // Indices ending in 9 are the calls let go unanswered, 1000 of the 10000. calls[0] and
    // calls[9], checked at the end, are the first of each kind.
    for (int i = 0; i < 10000; ++i)
        calls.push_back(f.app->simulate_call(
            {.label = "app", .command = i % 10 == 9 ? "drop_on_worker" : "answer_on_worker"}));
    // An answered call may still hold its reply object for a moment, so the wait also covers the
    // count of live objects going back to where it started. If it does not, the message tells how
    // many are left.
    ASSERT_TRUE(f.app->pump_until([&] {
        return std::all_of(calls.begin(), calls.end(), [](const auto& c) { return c->answered(); }) &&
               live_reply_objects() == live_before;
    })) << live_reply_objects() - live_before
        << " reply objects still held";
    // The count of live objects alone would not tell which thread released them; this counter must
    // not have moved.
    EXPECT_EQ(reply_objects_released_off_ui(), off_ui_before);
    EXPECT_EQ(calls[0]->answer(), (Answer{true, "[]"}));
    EXPECT_EQ(calls[9]->answer(), (Answer{false, "Command drop_on_worker was dropped without an answer"}));
}

// Payloads are re-serialised on their way to the listeners: nesting is bounded by the JSON
// reader's limit, and a deeper payload is refused with a text, whatever its depth.
TEST(Events, PageEmitsDeeperThanTheNestingLimitAreRefused) {
    const auto nested = [](std::size_t depth) { return std::string(depth, '[') + std::string(depth, ']'); };
    const std::string refused =
        "invalid args `payload` for command `tessarka:event.emit`: recursion limit exceeded";
    struct Case {
        std::size_t depth;
        bool delivered;
    };
    // The limit itself is still delivered and one more is refused. The depth of 100000 would be
    // hard on a reader that recursed to the bottom first, so the refusal has to come at the limit.
    for (const Case c : {Case{1, true}, Case{json::kMaxDepth, true}, Case{json::kMaxDepth + 1, false},
                         Case{100000, false}}) {
        SCOPED_TRACE(c.depth);
        Fixture f;
        const auto emitted = f.app->simulate_page_emit("app", "tessarka-tab-meta", nested(c.depth));
        if (c.delivered) {
            EXPECT_EQ(emitted->answer(), (Answer{true, "null"}));
            ASSERT_EQ(f.native_events.size(), 1u);
            // Nested empty arrays have one compact form, so the re-serialised payload equals the
            // text sent.
            EXPECT_EQ(f.native_events[0].payload, nested(c.depth));
        } else {
            EXPECT_EQ(emitted->answer(), (Answer{false, refused}));
            EXPECT_TRUE(f.native_events.empty());
        }
    }
    // A string holding brackets is no nesting.
    Fixture f;
    // The escaped quote must not end the string: the bracket after it is still text, just like the
    // 200 levels of brackets before it.
    const std::string text = "\"" + nested(200) + "\\\"[\"";
    EXPECT_EQ(f.app->simulate_page_emit("app", "tessarka-tab-meta", text)->answer(), (Answer{true, "null"}));

    // A native emit is held to the same limit.
    EXPECT_TRUE(f.app->emit("tessarka-tab-meta", nested(json::kMaxDepth)).ok());
    // The refusal names the event and no command or argument, since no page call is involved.
    EXPECT_EQ(f.app->emit("tessarka-tab-meta", nested(100000)).error(),
              "invalid event payload for `tessarka-tab-meta`: recursion limit exceeded");
}

TEST(Bridge, TheOriginComesFromTheViewsCurrentDocument) {
    Fixture f;
    // The calls in this test give no origin, so it is taken from the view. The start of a load is
    // enough to change it; the page need not have finished.
    f.app->simulate_page_load("ext2", "https://outside.example/page", PageLoadEvent::Started);
    EXPECT_EQ(f.app->simulate_call({.label = "ext2", .command = "get_tabs"})->answer()->value,
              "Command get_tabs not allowed by ACL");
    // The same view is admitted again once it is back on the own origin, so a refusal does not
    // stick to its label.
    f.app->simulate_page_load("ext2", "tessarka-app://localhost/en/feeds-landing", PageLoadEvent::Started);
    EXPECT_EQ(f.app->simulate_call({.label = "ext2", .command = "get_tabs"})->answer(),
              (Answer{true, "null"}));
}

TEST(Events, NativeEmitsReachNativeListenersAndOwnOriginPagesOnly) {
    Fixture f;
    std::vector<std::string> native;
    f.app->listen("tabs-changed", [&](const Event& e) { native.push_back(e.payload); });
    // All three views listen while on the own origin; then ext2 moves to an outside page, whose
    // listen call is refused, and the tab strip's document is replaced (its listeners go with it).
    for (const char* label : {"app", "tabbar", "ext2"})
        ASSERT_TRUE(f.app->simulate_page_listen(label, "tabs-changed")->answer()->ok);
    // The listen that succeeded a moment ago must not carry over to the outside page: ext2
    // receives nothing below.
    f.app->simulate_page_load("ext2", "https://outside.example/", PageLoadEvent::Started);
    EXPECT_FALSE(f.app->simulate_page_listen("ext2", "tabs-changed")->answer()->ok);
    // The new document has the same origin as the old one, so it is the replacement itself that
    // ends the strip's listening, not the access check.
    f.app->simulate_page_load("tabbar", "tessarka-app://localhost/shell/tabs.html", PageLoadEvent::Started);

    ASSERT_TRUE(f.app->emit("tabs-changed", R"({"tabs":[],"activeTabId":1})").ok());
    // Nobody listens for this event, yet the emit succeeds and counts among the two in emitted().
    // It must not show up at the listeners of the other name.
    ASSERT_TRUE(f.app->emit("other-event", "null").ok());
    const auto received = [&](const char* label) { return f.app->headless_webview(label)->received(); };
    using Got = std::vector<std::pair<std::string, std::string>>;
    EXPECT_EQ(received("app"), (Got{{"tabs-changed", R"({"tabs":[],"activeTabId":1})"}}));
    EXPECT_EQ(received("tabbar"), Got{});
    EXPECT_EQ(received("ext2"), Got{});
    EXPECT_EQ(native, (std::vector<std::string>{R"({"tabs":[],"activeTabId":1})"}));
    EXPECT_EQ(f.app->emitted().size(), 2u);

    // A native payload has to be valid JSON; otherwise the emit is refused and does not go out.
    EXPECT_FALSE(f.app->emit("tabs-changed", "{not json").ok());
}

TEST(Events, EmitsFromWorkersAreDeliveredOnTheUiThread) {
    Fixture f;
    // A default id stands for no thread, so the comparison at the end also fails if the event was
    // not delivered.
    std::thread::id delivered_on;
    f.app->listen("tessarka-check-for-updates",
                  [&](const Event&) { delivered_on = std::this_thread::get_id(); });
    // The emit answers success on the worker, which has ended by the time the loop is pumped.
    // Delivery is therefore left to this thread, the UI thread of the headless platform.
    std::thread([&] { ASSERT_TRUE(f.app->emit("tessarka-check-for-updates", "null").ok()); }).join();
    f.app->pump();
    EXPECT_EQ(delivered_on, std::this_thread::get_id());
}

TEST(DeepLinks, LaunchLinksAndLaterHandOvers) {
    std::vector<std::vector<std::string>> notified;
    // The scheme is matched without regard to case, but the link is kept in the spelling it was
    // given.
    HeadlessApp app({.args = {"tessarka", "TESSARKA://callback?code=abc"}});
    EXPECT_EQ(app.deep_links(), (std::vector<std::string>{"TESSARKA://callback?code=abc"}));
    // The listener comes after the launch link and is not told about it: `notified` ends up with
    // the later link alone. Links from the start have to be fetched with deep_links().
    app.on_deep_link([&](const std::vector<std::string>& urls) { notified.push_back(urls); });
    // A hand-over counts when exactly one argument with the program's scheme follows the program
    // name. Here the link is good but the extra argument spoils it.
    app.hand_over_deep_link({"tessarka", "tessarka://callback/logout", "extra"});  // two arguments: none
    app.hand_over_deep_link({"tessarka", "https://example.org/"});                 // other scheme: none
    app.hand_over_deep_link({"tessarka", "tessarka://callback/logout"});
    EXPECT_EQ(notified, (std::vector<std::vector<std::string>>{{"tessarka://callback/logout"}}));
    // A later link replaces the one from the launch and is not added to it; the two ignored
    // hand-overs left no trace either.
    EXPECT_EQ(app.deep_links(), (std::vector<std::string>{"tessarka://callback/logout"}));
}

}  // namespace
}  // namespace tessarka::platform
