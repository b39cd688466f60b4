// Tab commands on the headless platform: a full open_tab + close_tab cycle (key scan, address
// resolution, registration, view placement, navigation script, two "tabs-changed" snapshots, and
// parking the view on the blank page), with the strip empty and with five other tabs open, and
// open_tab of an address that an open tab already shows. URL parsing throughput beside Node's URL
// is measured in bench/url.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "main/pooled_tabs.h"
#include "main/tabs/tab_commands.h"

namespace {

using namespace tessarka;

// The main window with the strip, the workspace and six pooled views, and the record as start-up
// leaves it (the tests' fixture). The headless backend records every script and event, so a fresh
// one is made now and then to keep the records small.
using Window = testing::PooledTabs;

constexpr std::int64_t kFreshEvery = 2048;

void open_some(Window& w, int count) {
    for (int i = 0; i < count; ++i) {
        (void)open_tab(w.shell.tabs, w.app, w.main, "https://example.test/open/" + std::to_string(i));
    }
}

void run_cycles(benchmark::State& state, const char* url) {
    const int others = static_cast<int>(state.range(0));
    auto w = std::make_unique<Window>();
    open_some(*w, others);
    std::int64_t n = 0;
    for (auto _ : state) {
        if (++n % kFreshEvery == 0) {
            state.PauseTiming();
            w = std::make_unique<Window>();
            open_some(*w, others);
            state.ResumeTiming();
        }
        auto id = open_tab(w->shell.tabs, w->app, w->main, url);
        if (!id.ok()) {
            state.SkipWithError(id.error().c_str());
            return;
        }
        auto closed = close_tab(w->shell.tabs, w->app, w->main, *id);
        if (!closed.ok()) {
            state.SkipWithError(closed.error().c_str());
            return;
        }
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_OpenCloseOutsidePage(benchmark::State& state) {
    run_cycles(state, "https://www.example.test/articles/2024/some-paper?ref=search#abstract");
}
BENCHMARK(BM_OpenCloseOutsidePage)->Arg(0)->Arg(5);

void BM_OpenCloseOwnRoute(benchmark::State& state) {
    run_cycles(state, "/en/scholar-search?q=graph+neural+networks");
}
BENCHMARK(BM_OpenCloseOwnRoute)->Arg(0)->Arg(5);

void BM_OpenAlreadyOpenTab(benchmark::State& state) {
    auto w = std::make_unique<Window>();
    open_some(*w, 6);
    const std::string url = "  https://example.test/open/0#section-2 ";
    std::int64_t n = 0;
    for (auto _ : state) {
        if (++n % kFreshEvery == 0) {
            state.PauseTiming();
            w = std::make_unique<Window>();
            open_some(*w, 6);
            state.ResumeTiming();
        }
        auto id = open_tab(w->shell.tabs, w->app, w->main, url);
        benchmark::DoNotOptimize(id);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_OpenAlreadyOpenTab);

}  // namespace

BENCHMARK_MAIN();
