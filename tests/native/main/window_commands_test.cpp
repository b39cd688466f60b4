// The window, system-URL, clipboard, drop and update commands as the pages reach them: the real
// set-up hook and dispatcher on the headless platform.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "main/app_main.h"
#include "main/log.h"
#include "main/shell.h"
#include "platform/headless/headless.h"
#include "tests/native/temp_dir.h"

namespace tessarka {
namespace {

using platform::Answer;
using platform::CommandBody;
using platform::PhysicalPosition;
using platform::WindowEvent;
using platform::WindowEventKind;
using platform::headless::HeadlessApp;
using platform::headless::SimulatedCall;

// The application data folder of every program of this process: the runtime log keeps the first
// folder it was given, so it must outlive them all.
const std::filesystem::path& data_dir() {
    // The static is built on the first call and lives until the process ends, so the Programs of
    // this process share one data folder while each keeps its own `dir`.
    static const testing::TempDir dir;
    return dir.path();
}

// The started program, as after its set-up hook.
struct Program {
    testing::TempDir dir;  // the test's own files
    Shell shell;
    std::unique_ptr<HeadlessApp> app;

    // The context is stored before the options are built, because the options and both hooks are
    // made from the shell. The application is then attached, so the shell already knows it when
    // start() runs the set-up hook.
    Program() {
        shell.set_context(app_context());
        app = std::make_unique<HeadlessApp>(shell_app_options(shell, {"tessarka"}, "/"),
                                            platform::headless::HeadlessOptions{.app_data_dir = data_dir()});
        shell.attach(*app);
        const Status started = app->start(shell_setup_hook(shell), shell_run_event_handler(shell));
        // A fatal assertion returns from its function and cannot be used in a constructor, so a
        // failed start is recorded here and the test body still runs.
        EXPECT_TRUE(started.ok()) << started.error();
    }
    ~Program() {
        // Reverse member order would destroy the application before the shell anyway. The explicit
        // reset also puts it before detach(), so the hooks made from the shell are gone by the
        // time the shell lets go of the application.
        app.reset();
        shell.detach();
    }
    // Some commands answer later, from the event loop or a worker, so the loop is pumped until the
    // reply is in. A call that stays unanswered is reported here and comes back as a refusal,
    // which keeps the caller's comparison from reading an empty optional.
    Answer call(SimulatedCall c) {
        auto pending = app->simulate_call(std::move(c));
        EXPECT_TRUE(app->pump_until([&] { return pending->answered(); })) << "no answer";
        return pending->answer().value_or(Answer{false, "no answer"});
    }
    // The runtime log belongs to the process and not to this Program, so the text can also hold
    // lines of tests that ran earlier. Search it for a line instead of comparing it whole.
    std::string log_text() const { return testing::read_file(runtime_log().file().value_or("")); }
};

CommandBody json(std::string text) {
    return CommandBody::json(std::move(text));
}

// The tab strip drives the frameless window; each answer follows from the one before.
TEST(WindowCommands, TabStripControlsTheMainWindow) {
    struct Step {
        const char* command;
        CommandBody body;
        Answer answer;
    };
    // The order matters, since one window carries its state through the steps: it starts normal,
    // the first toggle answers the new state `true`, the query confirms it, and the second toggle
    // answers `false`. The bytes, array and extra-key bodies show that commands without arguments
    // accept whatever body comes along.
    const Step steps[] = {
        {"get_window_maximized", json("{}"), {true, "false"}},
        {"toggle_window_maximize", CommandBody::bytes({1, 2, 3}), {true, "true"}},  // no keyed argument
        {"get_window_maximized", json("[]"), {true, "true"}},
        {"toggle_window_maximize", json(R"({"extra":1})"), {true, "false"}},
        {"start_window_drag", json("{}"), {true, "null"}},
        {"minimize_window", json("{}"), {true, "null"}},
        {"close_window", json("{}"), {true, "null"}},
    };
    Program p;
    // The handle is taken before the calls because the window is inspected after close_window has
    // run.
    const auto window = p.app->headless_window("main");
    for (const auto& s : steps) {
        SCOPED_TRACE(s.command);
        EXPECT_EQ(p.call({.label = "tabbar", .command = s.command, .body = s.body}), s.answer);
    }
    EXPECT_EQ(window->drags(), 1);
    EXPECT_TRUE(window->minimized());
    // The close request was queued; the pump above has run it and the run ended.
    EXPECT_TRUE(window->closed());
    EXPECT_TRUE(p.app->exited());
    const std::string log = p.log_text();
    // The value in a toggle line is the state before the change, so the toggle that answered
    // `true` logged `false`. The newline pins the end of the line. start_window_drag is absent
    // because dragging writes no line.
    for (const char* line : {"[window-controls] get_window_maximized\n",
                             "[window-controls] toggle_window_maximize current_is_maximized=false\n",
                             "[window-controls] toggle_window_maximize current_is_maximized=true\n",
                             "[window-controls] minimize_window\n", "[window-controls] close_window\n"}) {
        EXPECT_NE(log.find(line), std::string::npos) << line;
    }
}

// The calling view is the real tab strip; it is the window name that matches nothing. The lookup
// has to fail before the command acts.
TEST(WindowCommands, CallWithoutItsWindowIsRefused) {
    Program p;
    for (const char* command : {"start_window_drag", "minimize_window", "toggle_window_maximize",
                                "get_window_maximized", "close_window"}) {
        EXPECT_EQ(p.call({.label = "tabbar", .command = command, .window_label = "gone"}),
                  (Answer{false, "window `gone` not found"}))
            << command;
    }
    // The list above includes close_window, so an open main window shows that an unknown name does
    // not fall back to it.
    EXPECT_FALSE(p.app->headless_window("main")->closed());
}

// A native drop is announced to the pages and makes exactly its files readable.
TEST(WindowCommands, DroppedFilesAreReadBackOnlyWhenDropped) {
    Program p;
    const std::string dropped = (p.dir / "paper.pdf").string();
    const std::string other = (p.dir / "other.pdf").string();
    testing::write_file(dropped, "%PDF");
    // This file exists and can be read, so its absence from the answer below comes from not having
    // been dropped, not from a failed read.
    testing::write_file(other, "secret");
    WindowEvent drop{.kind = WindowEventKind::Drop, .paths = {dropped}, .position = PhysicalPosition{3, 4}};
    p.app->simulate_window_event("main", drop);
    ASSERT_FALSE(p.app->emitted().empty());
    // The last event is compared because starting the program may have emitted others. The whole
    // numbers 3 and 4 are written with a fraction, as 3.0 and 4.0.
    EXPECT_EQ(p.app->emitted().back(),
              (std::pair<std::string, std::string>{
                  "tessarka-file-drop",
                  R"({"eventType":"drop","paths":[")" + dropped + R"("],"position":{"x":3.0,"y":4.0}})"}));
    // The path that was not dropped is asked for first and is left out without failing the call.
    // The other one comes back under its bare file name, with `%PDF` as the byte values 37, 80,
    // 68, 70.
    EXPECT_EQ(p.call({.command = "read_dropped_files",
                      .body = json(R"({"paths":[")" + other + R"(",")" + dropped + R"("]})")}),
              (Answer{true, R"([{"name":"paper.pdf","bytes":[37,80,68,70]}])"}));
}

// The other commands of the window's Part are bound as the pages call them.
TEST(WindowCommands, SystemUrlClipboardDropAndUpdateBindings) {
    struct Case {
        const char* command;
        std::string body;
        Answer answer;
    };
    // The refusals come from different stages. 256 is one above the largest u8 and fails while the
    // arguments are read, whereas an empty array is a valid argument and fails later, when the
    // image format is looked for. Likewise a numeric `expectedVersion` is refused as an argument,
    // but null is accepted and gets as far as the missing update key.
    const Case cases[] = {
        {"open_system_url", R"({"url":" https://example.test/a "})", {true, "null"}},
        {"open_system_url", R"({"url":"ftp://example.test"})", {false, "Only http(s) URLs are supported"}},
        {"open_system_url",
         "{}",
         {false,
          "invalid args `url` for command `open_system_url`: command open_system_url missing required key "
          "url"}},
        {"copy_image_to_clipboard",
         R"({"imageBytes":[256]})",
         {false,
          "invalid args `imageBytes` for command `copy_image_to_clipboard`: invalid value: integer `256`, "
          "expected u8"}},
        {"copy_image_to_clipboard",
         R"({"imageBytes":[]})",
         {false, "The image format could not be determined"}},
        {"read_dropped_files",
         "{}",
         {false,
          "invalid args `paths` for command `read_dropped_files`: command read_dropped_files missing "
          "required key paths"}},
        {"read_dropped_files", R"({"paths":["/etc/hostname"]})", {true, "[]"}},  // never dropped
        {"check_for_update",
         "[1]",
         {false,
          "Desktop updater is not configured. Set TESSARKA_UPDATE_PUBKEY before building the desktop app."}},
        {"download_and_install_update",
         R"({"expectedVersion":1})",
         {false,
          "invalid args `expectedVersion` for command `download_and_install_update`: invalid type: integer "
          "`1`, expected a string"}},
        {"download_and_install_update",
         R"({"expectedVersion":null})",
         {false,
          "Desktop updater is not configured. Set TESSARKA_UPDATE_PUBKEY before building the desktop app."}},
    };
    // The expected update answers hold only without a key. The skip returns from the test before a
    // Program is started.
    if (!app_context().config().updater.pubkey.empty()) GTEST_SKIP() << "this build sets an update key";
    Program p;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.command) + " " + c.body);
        EXPECT_EQ(p.call({.command = c.command, .body = json(c.body)}), c.answer);
    }
    // One entry means that the ftp address and the call without `url` were refused before anything
    // was opened. The blanks around the accepted address have been trimmed.
    EXPECT_EQ(p.app->opened_urls(), std::vector<std::string>{"https://example.test/a"});
}

}  // namespace
}  // namespace tessarka
