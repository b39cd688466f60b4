// The command path on the headless platform: 100,000 get_tabs calls and 100,000 calls refused for
// a bad argument, each through the bridge and the dispatcher, beside calling the get_tabs body
// (and the bare snapshot) directly.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>

#include "main/app_main.h"
#include "main/shell.h"
#include "main/tabs/tabs_state.h"
#include "platform/headless/headless.h"
#include "tests/native/temp_dir.h"

namespace {

using namespace tessarka;
using platform::CommandBody;
using platform::headless::HeadlessApp;

constexpr int kCalls = 100000;
// The origin the backend determines natively for the program's pages.
const std::string own(tessarka::platform::kOwnOrigin);

// The started program, shared by every benchmark of the run.
struct Program {
    tessarka::testing::TempDir dir{"tessarka-bench-shell"};
    Shell shell;
    std::unique_ptr<HeadlessApp> app;

    Program() {
        shell.set_context(app_context());
        app = std::make_unique<HeadlessApp>(shell_app_options(shell, {"tessarka"}, "/"),
                                            platform::headless::HeadlessOptions{.app_data_dir = dir.path()});
        shell.attach(*app);
        if (!app->start(shell_setup_hook(shell), shell_run_event_handler(shell)).ok()) std::abort();
        // The strip's first page commits, which brings the tab pool.
        app->simulate_page_load("tabbar", app->headless_webview("tabbar")->current_url(),
                                platform::PageLoadEvent::Started);
    }
    ~Program() { app.reset(); }
};

Program& program() {
    static Program p;
    return p;
}

void check(benchmark::State& state, const platform::headless::PendingCall& call, bool ok) {
    const auto answer = call.answer();
    if (!answer || answer->ok != ok) state.SkipWithError("unexpected answer");
}

void BM_GetTabsDispatched(benchmark::State& state) {
    auto& p = program();
    for (auto _ : state) {
        auto call = p.app->simulate_call({.label = "tabbar", .command = "get_tabs", .origin = own});
        benchmark::DoNotOptimize(call);
        check(state, *call, true);
    }
}
BENCHMARK(BM_GetTabsDispatched)->Iterations(kCalls);

void BM_BadArgumentRejected(benchmark::State& state) {
    auto& p = program();
    const CommandBody body = CommandBody::json(R"({"level":1,"message":"m"})");
    for (auto _ : state) {
        auto call = p.app->simulate_call(
            {.label = "app", .command = "write_frontend_log", .body = body, .origin = own});
        benchmark::DoNotOptimize(call);
        check(state, *call, false);
    }
}
BENCHMARK(BM_BadArgumentRejected)->Iterations(kCalls);

// The same work as a get_tabs call without the bridge and the dispatcher.
void BM_GetTabsBodyDirect(benchmark::State& state) {
    auto& p = program();
    for (auto _ : state) {
        const Status st = get_tabs(p.shell.tabs, *p.app);
        benchmark::DoNotOptimize(st);
    }
}
BENCHMARK(BM_GetTabsBodyDirect)->Iterations(kCalls);

// Only the snapshot and its JSON, under the lock: no emission.
void BM_SnapshotJsonOnly(benchmark::State& state) {
    auto& p = program();
    for (auto _ : state) {
        std::string json;
        {
            auto guard = p.shell.tabs.lock();
            json = tabs_snapshot_json(snapshot_tabs(**guard));
        }
        benchmark::DoNotOptimize(json);
    }
}
BENCHMARK(BM_SnapshotJsonOnly)->Iterations(kCalls);

}  // namespace

BENCHMARK_MAIN();
