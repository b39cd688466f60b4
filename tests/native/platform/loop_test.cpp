// The UI loop, run events, failure injection, the stack-size thread and the runtime.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "platform/headless/headless.h"

namespace tessarka::platform {
namespace {

using headless::HeadlessApp;

// The thread that builds the app counts as the UI thread here. A job handed over from it runs
// inside the run_on_ui call, so "ui" comes before "after ui call"; a job from another thread waits
// for pump, so "queued" comes last.
TEST(RunOnUi, RunsAtOnceOnTheUiThreadAndQueuedFromOthers) {
    HeadlessApp app({});
    std::vector<std::string> order;
    ASSERT_TRUE(app.run_on_ui([&] { order.push_back("ui"); }).ok());
    order.push_back("after ui call");

    // Starts as an error, so the check after the join passes only if the worker stored an ok
    // result from its call.
    Status from_worker = Err("not run");
    std::thread worker([&] { from_worker = app.run_on_ui([&] { order.push_back("queued"); }); });
    // Joined before from_worker is read and before "before pump" is recorded: by then the job has
    // been handed over, and only pump can still run it.
    worker.join();
    ASSERT_TRUE(from_worker.ok());
    order.push_back("before pump");
    // One job, not two: the first ran inside its own call and never waited in the queue.
    EXPECT_EQ(app.pump(), 1u);
    EXPECT_EQ(order, (std::vector<std::string>{"ui", "after ui call", "before pump", "queued"}));
}

// Queued work runs in order. The job handed over before exit(3) still runs, then the exit ends the
// loop with code 3. After that run_on_ui returns an error, even on the UI thread, where it would
// otherwise have run the job at once.
TEST(RunOnUi, FailsOnceTheLoopIsGoneAndDropsQueuedJobs) {
    HeadlessApp app({});
    ASSERT_TRUE(app.start({}).ok());
    bool ran = false;
    // A second thread is needed because the job would run at once from this one and `ran` would be
    // true without any pump. The immediate join puts the job in the queue ahead of the exit.
    std::thread([&] { (void)app.run_on_ui([&] { ran = true; }); }).join();
    ASSERT_TRUE(app.exit(3).ok());  // queued behind the job above
    app.pump();
    EXPECT_TRUE(ran);
    EXPECT_TRUE(app.exited());
    EXPECT_EQ(app.exit_code(), 3);
    const Status late = app.run_on_ui([] {});
    ASSERT_FALSE(late.ok());
    EXPECT_EQ(late.error(), "the event loop is gone");
}

// Walks through two exit requests. Closing `main` raises the first, which the callback prevents,
// so the window goes but the app stays. exit(0) raises the second, which passes and is followed by
// the exit event. With the ready event from start, that makes the four entries of `seen`.
TEST(RunEvents, ClosingTheLastWindowRequestsExitWhichCanBePrevented) {
    HeadlessApp app({});
    std::vector<std::string> seen;
    bool prevent = true;
    ASSERT_TRUE(
        app.start([](App& a) { return a.create_window({.label = "main"}).ok() ? Ok() : Err("no window"); },
                  [&](App&, RunEvent& e) {
                      seen.push_back(e.kind() == RunEventKind::Ready           ? "ready"
                                     : e.kind() == RunEventKind::ExitRequested ? "exit-requested"
                                                                               : "exit");
                      // Not limited to exit requests: while `prevent` is true this also runs for
                      // the ready event, and start must still succeed.
                      if (prevent) e.prevent_exit();
                  })
            .ok());
    auto main = app.window("main");
    ASSERT_TRUE(main->close().ok());
    EXPECT_TRUE(app.window("main")) << "a close request is always queued";
    app.pump();
    EXPECT_FALSE(app.window("main"));
    EXPECT_FALSE(app.exited());
    // The handle was taken before the close and may still be used afterwards: its calls answer
    // with an error that names the window.
    EXPECT_EQ(main->show().error(), "window `main` is closed");

    // The callback holds `prevent` by reference, so this changes how the callback already
    // installed answers the next request.
    prevent = false;
    ASSERT_TRUE(app.exit(0).ok());
    app.pump();
    EXPECT_TRUE(app.exited());
    EXPECT_EQ(seen, (std::vector<std::string>{"ready", "exit-requested", "exit-requested", "exit"}));
}

// When another instance is running, run returns 0 without calling setup. The arguments, program
// path included, and the working folder are handed over unchanged.
TEST(RunEvents, ASecondInstanceHandsOverWithoutRunningSetup) {
    HeadlessApp app({.args = {"/usr/bin/tessarka", "tessarka://callback?code=1"}, .working_dir = "/tmp"},
                    {.other_instance_running = true});
    bool setup_ran = false;
    EXPECT_EQ(app.run(
                  [&](App&) {
                      setup_ran = true;
                      return Ok();
                  },
                  {}),
              0);
    EXPECT_FALSE(setup_ran);
    EXPECT_EQ(app.handed_over(), (SecondLaunch{{"/usr/bin/tessarka", "tessarka://callback?code=1"}, "/tmp"}));
}

// An error returned by setup is not passed on to the caller of run; it turns into the exit code
// 101.
TEST(RunEvents, AFailingSetupEndsRunWith101) {
    HeadlessApp app({});
    EXPECT_EQ(app.run([](App&) -> Status { return Err("log folder missing"); }, {}), 101);
}

// Each case names an operation, the label its failure is armed for, and a call that reaches it.
// The first call must fail with exactly the injected text and a repeated one must pass. An empty
// label matches whatever the operation acts on: "window.close" is armed with "" and still fails
// for `main`.
TEST(FailureInjection, TheNextMatchingOperationFailsOnceWithTheGivenText) {
    struct Case {
        std::string op, label;
        std::function<Status(HeadlessApp&)> call;
    };
    // Adapts a call on a webview to the signature the table needs, looking the webview up by label
    // when the case runs. The inner lambda captures by copy because it outlives the parameters of
    // this one.
    const auto on_view = [](const char* label, auto f) {
        return [=](HeadlessApp& a) -> Status { return f(*a.webview(label)); };
    };
    const std::vector<Case> cases = {
        {"window.create", "",
         [](HeadlessApp& a) -> Status {
             // Passes an error on and drops the value, so that a call yielding a result other than
             // Status fits the table.
             TSR_TRY(a.create_window({.label = "w2"}));
             return Ok();
         }},
        {"window.inner_size", "main",
         [](HeadlessApp& a) -> Status {
             TSR_TRY(a.window("main")->inner_size());
             return Ok();
         }},
        {"window.scale_factor", "",
         [](HeadlessApp& a) -> Status {
             TSR_TRY(a.window("main")->scale_factor());
             return Ok();
         }},
        {"window.is_maximized", "",
         [](HeadlessApp& a) -> Status {
             TSR_TRY(a.window("main")->is_maximized());
             return Ok();
         }},
        {"window.unminimize", "", [](HeadlessApp& a) { return a.window("main")->unminimize(); }},
        {"window.close", "", [](HeadlessApp& a) { return a.window("main")->close(); }},
        {"webview.add", "ext5",
         [](HeadlessApp& a) -> Status {
             TSR_TRY(a.window("main")->add_webview({.label = "ext5"}));
             return Ok();
         }},
        {"webview.hide", "app", on_view("app", [](WebView& v) { return v.hide(); })},
        {"webview.eval", "", on_view("app", [](WebView& v) { return v.eval("1"); })},
        {"webview.url", "",
         on_view("app",
                 [](WebView& v) -> Status {
                     TSR_TRY(v.url());
                     return Ok();
                 })},
        {"webview.is_inspector_open", "",
         on_view("app",
                 [](WebView& v) -> Status {
                     TSR_TRY(v.is_inspector_open());
                     return Ok();
                 })},
        {"app.emit", "", [](HeadlessApp& a) { return a.emit("tabs-changed", "null"); }},
        {"app.run_on_ui", "", [](HeadlessApp& a) { return a.run_on_ui([] {}); }},
        {"app.open_url", "", [](HeadlessApp& a) { return a.open_url("https://example.org/"); }},
        {"app.app_data_dir", "",
         [](HeadlessApp& a) -> Status {
             TSR_TRY(a.app_data_dir());
             return Ok();
         }},
        {"app.start_thread", "",
         [](HeadlessApp& a) -> Status {
             TSR_TRY(a.start_thread({.name = "ctx"}, [] {}));
             return Ok();
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.op);
        // A new app for each case, so neither windows nor armed failures carry over. The data
        // folder is set for the "app.app_data_dir" case, whose second call has to succeed.
        HeadlessApp app({}, {.app_data_dir = "/data"});
        auto main = app.create_window({.label = "main"});
        ASSERT_TRUE(main.ok());
        ASSERT_TRUE((*main)->add_webview({.label = "app"}).ok());
        // Armed only after `main` and `app` exist. Armed earlier, the "window.create" failure,
        // which has no label, would be used up by creating `main`.
        app.fail_next(c.op, "injected " + c.op, c.label);
        const Status first = c.call(app);
        ASSERT_FALSE(first.ok());
        EXPECT_EQ(first.error(), "injected " + c.op);
        if (c.op != "window.create" && c.op != "webview.add") {
            EXPECT_TRUE(c.call(app).ok()) << "a failure is injected once";
        }
    }
}

// The failure armed for ext5 lets the adds of ext2 to ext4 pass without being used up. The failed
// add leaves no webview behind, so the label list ends at ext4.
TEST(FailureInjection, ALabelledFailureWaitsForItsLabel) {
    HeadlessApp app({});
    auto main = *app.create_window({.label = "main"});
    app.fail_next("webview.add", "ext5 failed", "ext5");
    for (const char* label : {"ext2", "ext3", "ext4"}) EXPECT_TRUE(main->add_webview({.label = label}).ok());
    const auto fifth = main->add_webview({.label = "ext5"});
    ASSERT_FALSE(fifth.ok());
    EXPECT_EQ(fifth.error(), "ext5 failed");
    EXPECT_EQ(app.webview_labels(), (std::vector<std::string>{"ext2", "ext3", "ext4"}));
}

TEST(StackThread, RunsWithTheGivenStackAndReportsFailures) {
    std::size_t seen_stack = 0;
    auto thread = start_thread({.name = "app-context", .stack_size = 8u << 20}, [&] {
        // The size is read inside the new thread, since pthread_self names the calling thread. The
        // result is read only after the join.
        pthread_attr_t attr;
        pthread_getattr_np(pthread_self(), &attr);
        pthread_attr_getstacksize(&attr, &seen_stack);
        pthread_attr_destroy(&attr);
    });
    ASSERT_TRUE(thread.ok());
    EXPECT_TRUE(thread->join().ok());
    // At least 8u << 20, which is 8388608 bytes: the system may round a stack size up, so equality
    // would be too strict.
    EXPECT_GE(seen_stack, 8u << 20);

    // An exception that leaves a plain std::thread function ends the process. Here the start
    // succeeds and join returns the exception's text as its error.
    auto throwing = start_thread({.name = "ctx"}, [] { throw std::runtime_error("context failed"); });
    ASSERT_TRUE(throwing.ok());
    EXPECT_EQ(throwing->join().error(), "context failed");

    // One byte is below the smallest stack that pthreads accept. The refusal comes from
    // start_thread itself, so there is no thread to join; 22 is EINVAL on Linux.
    const auto too_small = start_thread({.name = "ctx", .stack_size = 1}, [] {});
    ASSERT_FALSE(too_small.ok());
    EXPECT_EQ(too_small.error(), "Invalid argument (os error 22)");
}

// The first job spins until `release` is set, which holds the second in the queue long enough to
// be aborted. The total of 2 is one from the first job and one from the blocking job; had the
// aborted job run, it would be 102.
TEST(Runtime, RunsJobsOnWorkersAndSkipsAbortedOnes) {
    Runtime runtime(1, 1);
    std::atomic<int> ran{0};
    std::atomic<bool> release{false};
    runtime.spawn([&] {
        while (!release) std::this_thread::yield();
        ++ran;
    });
    const TaskHandle skipped = runtime.spawn([&] { ran += 100; });  // queued behind the first
    skipped.abort();
    runtime.spawn_blocking([&] { ++ran; });
    // Set only after the abort. Released earlier, the second job could start before it was
    // aborted.
    release = true;
    // Both remaining jobs must have finished before `ran` is compared.
    runtime.wait_idle();
    EXPECT_EQ(ran, 2);
    EXPECT_TRUE(skipped.aborted());
}

}  // namespace
}  // namespace tessarka::platform
