// The window controls and the main window's event handler, on the headless platform.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "main/drop.h"
#include "main/shell.h"
#include "main/window_controls.h"
#include "main/window_events.h"
#include "platform/headless/headless.h"
#include "shell_test_util.h"
#include "tests/native/temp_dir.h"

namespace tessarka {
namespace {

using platform::LogicalRect;
using platform::PhysicalPosition;
using platform::PhysicalSize;
using platform::WindowEvent;
using platform::WindowEventKind;
using platform::headless::HeadlessApp;

// A bare application and shell wired by hand, without the set-up hook, so a test decides how much
// of the state exists. `log` and the event handler capture `this`, so a Fixture must stay where it
// was built.
struct Fixture {
    HeadlessApp app{platform::AppOptions{}};
    Shell shell;
    std::shared_ptr<platform::headless::HeadlessWindow> window;
    std::vector<std::string> lines;
    // The text is copied because a string_view is good only as long as the caller's buffer.
    LogSink log = [this](std::string_view m) { lines.emplace_back(m); };

    Fixture() {
        shell.attach(app);
        (void)app.create_window({.label = "main", .size = {1280, 800}, .decorations = false});
        // The window is fetched again by its label to get the headless type, which offers the test
        // queries such as ops(), drags() and closed().
        window = app.headless_window("main");
        // The views exist in the window from here on, but the shell does not know them until
        // store_views() runs. The layout test uses that gap.
        for (const char* label : {"tabbar", "app", "ext2"}) (void)window->add_webview({.label = label});
    }
    // What the set-up hook stores: the strip and the tab views.
    void store_views(bool tabbar_visible) {
        // Locking can fail once the state is poisoned. The first dereference takes the guard out
        // of the result unchecked, so this must run before a test poisons the state.
        auto guard = shell.tabs.lock();
        (*guard)->tabbar_webview = app.webview("tabbar");
        (*guard)->tab_webviews = {{1, app.webview("app")}, {2, app.webview("ext2")}};
        (*guard)->tabbar_visible = tabbar_visible;
    }
    // The handler is set again for each event and replaces the earlier one, so a second event is
    // still handled once. The event then travels through the application by window label, and what
    // the handler logs lands in `lines`.
    void event(const WindowEvent& e) {
        window->set_event_handler(
            [this](const WindowEvent& ev) { handle_main_window_event(shell, window, ev, log); });
        app.simulate_window_event("main", e);
    }
    LogicalRect bounds(const char* label) const { return app.headless_webview(label)->bounds(); }
};

// A command body with its answer as JSON text ("null", "true", "false") or its error text.
using Command = std::function<Result<std::string>(platform::Window&, const LogSink&)>;

// A success without a value becomes JSON `null`, so it can share one answer column with the
// boolean commands. A failure keeps its text unchanged.
Result<std::string> as_json(Status st) {
    if (!st) return Err(st.error());
    return std::string("null");
}
Result<std::string> as_json(Result<bool> r) {
    if (!r) return Err(r.error());
    return std::string(*r ? "true" : "false");
}

// Dragging calls the window directly and ignores the log sink, which is why its cases expect no
// log line. The four commands below go through the window controls, which write one.
const Command kDrag = [](platform::Window& w, const LogSink&) { return as_json(w.start_drag()); };
const Command kMinimize = [](platform::Window& w, const LogSink& l) {
    return as_json(minimize_window(w, l));
};
const Command kToggle = [](platform::Window& w, const LogSink& l) {
    return as_json(toggle_window_maximize(w, l));
};
const Command kMaximized = [](platform::Window& w, const LogSink& l) {
    return as_json(get_window_maximized(w, l));
};
const Command kClose = [](platform::Window& w, const LogSink& l) { return as_json(close_window(w, l)); };

// The line carries the state read before the toggle, so `false` here belongs to a toggle that
// maximises and answers `true`.
const std::string kToggleFalse = "[window-controls] toggle_window_maximize current_is_maximized=false";
const std::string kToggleTrue = "[window-controls] toggle_window_maximize current_is_maximized=true";

TEST(WindowControls, AnswersLogLinesAndWindowOperations) {
    struct Case {
        const char* name;
        Command command;
        bool maximized_before;
        std::string answer;
        std::vector<std::string> lines;
        std::vector<std::string> ops;  // window operations the command made
        bool maximized_after;
    };
    // A toggle answers the state it leads to and makes one window operation besides its query. The
    // state query itself does not show up in `ops`, so the two query cases expect an empty list.
    const Case cases[] = {
        {"drag", kDrag, false, "null", {}, {"start_drag"}, false},
        {"minimize", kMinimize, false, "null", {"[window-controls] minimize_window"}, {"minimize"}, false},
        {"toggle a normal window", kToggle, false, "true", {kToggleFalse}, {"maximize"}, true},
        {"toggle a maximised window", kToggle, true, "false", {kToggleTrue}, {"unmaximize"}, false},
        {"query a normal window",
         kMaximized,
         false,
         "false",
         {"[window-controls] get_window_maximized"},
         {},
         false},
        {"query a maximised window",
         kMaximized,
         true,
         "true",
         {"[window-controls] get_window_maximized"},
         {},
         true},
        {"close", kClose, false, "null", {"[window-controls] close_window"}, {"close"}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f;
        if (c.maximized_before) (void)f.window->maximize();
        // Preparing a maximised window has already recorded a `maximize`. The count taken here
        // lets the comparison below start after it, so that just the operations of the command
        // under test are compared.
        const auto before = f.window->ops().size();
        const auto answer = c.command(*f.window, f.log);
        ASSERT_TRUE(answer.ok()) << answer.error();
        EXPECT_EQ(*answer, c.answer);
        EXPECT_EQ(f.lines, c.lines);
        // The close case finds `close` in this list although the event loop has not run: the
        // request is recorded when it is made, not when the window goes.
        EXPECT_EQ(std::vector<std::string>(f.window->ops().begin() + static_cast<std::ptrdiff_t>(before),
                                           f.window->ops().end()),
                  c.ops);
        EXPECT_EQ(f.window->maximized(), c.maximized_after);
    }
}

TEST(WindowControls, FailingOperationsAnswerTheirTextUnchanged) {
    struct Case {
        const char* name;
        Command command;
        bool maximized_before;
        const char* failing;             // the window operation made to fail
        std::vector<std::string> lines;  // written although the command fails
    };
    // The expected lines show where logging stands relative to the operation. Minimise, close and
    // the state query write their line first, so it remains after a failure. A toggle needs the
    // current state for its line: if that query fails nothing is written, and if the later
    // maximise or restore fails the line is already there.
    const Case cases[] = {
        {"drag", kDrag, false, "window.start_drag", {}},
        {"minimize", kMinimize, false, "window.minimize", {"[window-controls] minimize_window"}},
        {"toggle: state query", kToggle, false, "window.is_maximized", {}},
        {"toggle: maximise", kToggle, false, "window.maximize", {kToggleFalse}},
        {"toggle: restore", kToggle, true, "window.unmaximize", {kToggleTrue}},
        {"query", kMaximized, false, "window.is_maximized", {"[window-controls] get_window_maximized"}},
        {"close", kClose, false, "window.close", {"[window-controls] close_window"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f;
        if (c.maximized_before) (void)f.window->maximize();
        // The failure is armed after the preparation, so that the window operation it waits for is
        // the one made by the command and not the maximise above. The last argument limits it to
        // the window `main`.
        f.app.fail_next(c.failing, "the window system said no", "main");
        const auto answer = c.command(*f.window, f.log);
        ASSERT_FALSE(answer.ok());
        EXPECT_EQ(answer.error(), "the window system said no");
        EXPECT_EQ(f.lines, c.lines);
        EXPECT_EQ(f.window->maximized(), c.maximized_before);  // no change
        EXPECT_FALSE(f.window->closed());
    }
}

// The shared handle keeps the window object alive after the close, so a late command meets an
// object that can refuse it and not a dangling reference.
TEST(WindowControls, ClosedWindowRefusesEveryCommand) {
    Fixture f;
    ASSERT_TRUE(close_window(*f.window, f.log).ok());
    // The close was merely queued; without this pump the window would still be open and the
    // commands below would succeed.
    f.app.pump();
    ASSERT_TRUE(f.window->closed());
    // The list includes the query and the close itself: a closed window does not report a stale
    // state, and closing it twice is an error, not a silent success.
    for (const Command& command : {kDrag, kMinimize, kToggle, kMaximized, kClose}) {
        const auto answer = command(*f.window, f.log);
        ASSERT_FALSE(answer.ok());
        EXPECT_EQ(answer.error(), "window `main` is closed");
    }
}

TEST(WindowControls, CloseIsQueuedAndAnswersBeforeTheWindowCloses) {
    Fixture f;
    ASSERT_TRUE(close_window(*f.window, f.log).ok());
    // Both checks have to stand before the pump, because that is where the queued request is
    // carried out.
    EXPECT_FALSE(f.window->closed());  // answered first
    EXPECT_FALSE(f.app.exited());
    f.app.pump();
    EXPECT_TRUE(f.window->closed());
    EXPECT_TRUE(f.app.exited());  // it was the last window
}

TEST(WindowControls, CloseWithTheEventLoopGoneAnswersItsText) {
    Fixture f;
    // The exit is carried out by the pump that follows, and it leaves the window without a close
    // request of its own. The refusal below therefore names the event loop and not a closed
    // window.
    ASSERT_TRUE(f.app.exit(0).ok());
    f.app.pump();
    ASSERT_TRUE(f.app.exited());
    const Status st = close_window(*f.window, f.log);
    ASSERT_FALSE(st.ok());
    EXPECT_EQ(st.error(), "the event loop is gone");
    // The line is written before the request is queued, so it stays although the request was
    // refused.
    EXPECT_EQ(f.lines, std::vector<std::string>{"[window-controls] close_window"});
}

// `position` is optional because a leave has no pointer position; it reaches the pages as JSON
// `null`. Fields not set here keep the defaults of WindowEvent.
WindowEvent drag(WindowEventKind kind, std::vector<std::string> paths,
                 std::optional<PhysicalPosition> position) {
    WindowEvent e;
    e.kind = kind;
    e.paths = std::move(paths);
    e.position = position;
    return e;
}

TEST(MainWindowEvents, DragPhasesReachThePagesAsFileDropEvents) {
    struct Case {
        const char* name;
        WindowEvent event;
        std::string payload;
    };
    // A whole coordinate such as 20 is written as 20.0, and quotes in a file name are escaped. The
    // byte FF cannot occur in UTF-8, so it is replaced by U+FFFD, whose encoding is EF BF BD. The
    // dot after each hex escape also ends it: an escape takes in as many hex digits as follow.
    const Case cases[] = {
        {"enter",
         drag(WindowEventKind::DragEnter, {"/home/u/a.pdf", "/home/u/notes"}, PhysicalPosition{10.5, 20}),
         R"({"eventType":"enter","paths":["/home/u/a.pdf","/home/u/notes"],"position":{"x":10.5,"y":20.0}})"},
        // Physical pixels as reported, at scale 2 too: no division, no offset.
        {"over", drag(WindowEventKind::DragOver, {}, PhysicalPosition{2500, 1500.25}),
         R"({"eventType":"over","paths":[],"position":{"x":2500.0,"y":1500.25}})"},
        {"drop", drag(WindowEventKind::Drop, {"/home/u/a.pdf", "/home/u/\"q\".pdf"}, PhysicalPosition{0, 0}),
         R"({"eventType":"drop","paths":["/home/u/a.pdf","/home/u/\"q\".pdf"],"position":{"x":0.0,"y":0.0}})"},
        {"leave", drag(WindowEventKind::DragLeave, {}, std::nullopt),
         R"({"eventType":"leave","paths":[],"position":null})"},
        {"a file name that is not UTF-8",
         drag(WindowEventKind::Drop, {"/tmp/\xff.pdf"}, PhysicalPosition{1, 2}),
         "{\"eventType\":\"drop\",\"paths\":[\"/tmp/\xEF\xBF\xBD.pdf\"],\"position\":{\"x\":1.0,\"y\":2.0}}"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f;
        // The views are stored so that a layout pass, if the drag caused one, would have something
        // to move and would show up in the bounds.
        f.store_views(true);
        // A scale other than 1 makes a conversion visible: dividing by it would turn the 2500 of
        // the `over` case into 1250.
        f.window->set_scale_factor(2.0);
        const LogicalRect app_bounds = f.bounds("app");
        f.event(c.event);
        ASSERT_EQ(f.app.emitted().size(), 1u);
        EXPECT_EQ(f.app.emitted()[0].first, "tessarka-file-drop");
        EXPECT_EQ(f.app.emitted()[0].second, c.payload);
        EXPECT_TRUE(f.lines.empty());
        EXPECT_EQ(f.bounds("app"), app_bounds);  // a drag lays nothing out
    }
}

TEST(MainWindowEvents, FailedEmitIsLoggedAndTheNextPhaseStillGoesOut) {
    Fixture f;
    // The failure is used up by the first emit. The second event is handled normally, so one
    // failed emit does not switch the drag events off.
    f.app.fail_next("app.emit", "no event loop");
    f.event(drag(WindowEventKind::DragEnter, {"/a.pdf"}, PhysicalPosition{1, 1}));
    f.event(drag(WindowEventKind::DragOver, {}, PhysicalPosition{2, 2}));
    EXPECT_EQ(f.lines, std::vector<std::string>{
                           "[dnd/native] emit_failed event=tessarka-file-drop error=no event loop"});
    // A failed emit is not recorded, so the single entry is the `over` event.
    ASSERT_EQ(f.app.emitted().size(), 1u);
    EXPECT_EQ(f.app.emitted()[0].second, R"({"eventType":"over","paths":[],"position":{"x":2.0,"y":2.0}})");
}

TEST(MainWindowEvents, ResizeAndScaleChangeLayTheViewsOutAgain) {
    // The bounds of a view that has not been laid out yet. Finding them after the event means the
    // handler left the view alone.
    const LogicalRect initial{{0, 0}, {0, 0}};
    struct Case {
        const char* name;
        // NotStored is the time before the set-up hook has stored the views. Poisoned has the
        // views stored but makes the lock on them fail.
        enum { NotStored, Visible, Hidden, Poisoned } state;
        WindowEvent event;
        LogicalRect tabbar, app, ext2;
        bool tabbar_shown;
    };
    WindowEvent resize{.kind = WindowEventKind::Resized, .size = {1000, 600}};
    // Event sizes are physical and view bounds are logical: 2000 by 1200 at scale 2 gives 1000 by
    // 600, so this case expects the same rectangles as the plain resize.
    WindowEvent rescale{
        .kind = WindowEventKind::ScaleFactorChanged, .size = {2000, 1200}, .scale_factor = 2.0};
    WindowEvent minimised{.kind = WindowEventKind::Resized, .size = {0, 0}};
    // The strip takes the top 44 logical pixels, and the content starts below it with the
    // remaining 600 - 44 = 556.
    const LogicalRect strip{{0, 0}, {1000, 44}}, content{{0, 44}, {1000, 556}};
    // At size zero the strip keeps its height of 44, while the content height stops at 0 and does
    // not become -44. A hidden strip gets height 0, so the content starts at y = 0 and has the
    // full 600. Without stored views, or with a poisoned lock, the event changes nothing and the
    // strip stays visible as created.
    const Case cases[] = {
        {"before the strip is stored", Case::NotStored, resize, initial, initial, initial, true},
        {"resize", Case::Visible, resize, strip, content, content, true},
        {"scale change", Case::Visible, rescale, strip, content, content, true},
        {"resize to nothing",
         Case::Visible,
         minimised,
         {{0, 0}, {0, 44}},
         {{0, 44}, {0, 0}},
         {{0, 44}, {0, 0}},
         true},
        {"hidden strip",
         Case::Hidden,
         resize,
         {{0, 0}, {1000, 0}},
         {{0, 0}, {1000, 600}},
         {{0, 0}, {1000, 600}},
         false},
        {"poisoned state", Case::Poisoned, resize, initial, initial, initial, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f;
        if (c.state == Case::Visible || c.state == Case::Poisoned) f.store_views(true);
        if (c.state == Case::Hidden) f.store_views(false);
        // Poisoning comes after the views are stored, since store_views() needs a working lock.
        if (c.state == Case::Poisoned) testing::poison(f.shell.tabs);
        f.event(c.event);
        EXPECT_EQ(f.bounds("tabbar"), c.tabbar);
        EXPECT_EQ(f.bounds("app"), c.app);
        EXPECT_EQ(f.bounds("ext2"), c.ext2);
        EXPECT_EQ(f.app.headless_webview("tabbar")->visible(), c.tabbar_shown);
        // Size and scale changes are handled natively and send the pages no event.
        EXPECT_TRUE(f.app.emitted().empty());
    }
}

// Only files that a native drop delivered are read back: an "enter" alone does not admit a path.
TEST(MainWindowEvents, ReadDroppedFilesReadsOnlyWhatWasDropped) {
    testing::TempDir dir;
    const std::string dropped = (dir / "dropped.pdf").string();
    const std::string entered = (dir / "entered-only.pdf").string();
    const std::string never = (dir / "never.pdf").string();
    // The three files exist, so a missing one in the answer was refused and not unreadable. Each
    // file holds its own path, which lets the bytes prove which file was read. Their temporary
    // folder also keeps them apart from paths dropped by other tests, as the registry is reached
    // without the Fixture.
    for (const auto& p : {dropped, entered, never}) testing::write_file(p, "%PDF " + p);

    Fixture f;
    // The enter lists both files but the drop just one, as when a drag is announced with more than
    // it delivers. The handler is what puts the dropped path into the registry read below.
    f.event(drag(WindowEventKind::DragEnter, {dropped, entered}, PhysicalPosition{5, 5}));
    f.event(drag(WindowEventKind::Drop, {dropped}, PhysicalPosition{5, 5}));

    std::vector<std::string> read_lines;
    // The refused paths come first in the request and are left out without an error, so the result
    // holds one entry and not three.
    auto got = read_dropped_files_inline({never, entered, dropped}, dropped_path_registry(),
                                         [&](std::string_view m) { read_lines.emplace_back(m); });
    ASSERT_TRUE(got.ok()) << got.error();
    ASSERT_EQ(got->size(), 1u);
    EXPECT_EQ((*got)[0].name, "dropped.pdf");
    EXPECT_EQ(std::string((*got)[0].bytes.begin(), (*got)[0].bytes.end()), "%PDF " + dropped);
    ASSERT_EQ(read_lines.size(), 1u);
    // The line counts the 3 paths asked for, not the 1 that was read. Its start alone is compared
    // because the rest depends on the temporary folder.
    EXPECT_TRUE(read_lines[0].starts_with("[dnd/read] requested_paths=3 paths=[")) << read_lines[0];
}

}  // namespace
}  // namespace tessarka
