// Helpers for the shell's tests: poisoning a mutex, and the whole program on the headless platform.
#pragma once

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "main/app_main.h"
#include "main/shell.h"
#include "platform/headless/headless.h"
#include "support/poisonable_mutex.h"
#include "tests/native/temp_dir.h"

namespace tessarka::testing {

// Poisons a mutex the way a failing holder does: an exception unwinds while the lock is held.
template <typename T>
void poison(PoisonableMutex<T>& mutex) {
    try {
        auto guard = mutex.lock();
        throw std::runtime_error("holder failed");
    } catch (const std::runtime_error&) {
    }
}

// One application data folder for the whole test process: the runtime log is process-wide and
// keeps the first folder it was set up with.
inline const std::filesystem::path& shared_data_dir() {
    static TempDir dir;
    static const std::filesystem::path data = dir / "data";
    return data;
}

// The program as app_main assembles it, on the headless backend, without running the loop.
struct ShellApp {
    Shell shell;
    std::unique_ptr<platform::headless::HeadlessApp> app;

    explicit ShellApp(std::vector<std::string> args = {"tessarka"},
                      platform::headless::HeadlessOptions options = {}) {
        if (options.app_data_dir.empty()) options.app_data_dir = shared_data_dir();
        shell.set_context(app_context());
        app = std::make_unique<platform::headless::HeadlessApp>(
            shell_app_options(shell, std::move(args), "/"), std::move(options));
        shell.attach(*app);
    }
    ~ShellApp() {
        app.reset();  // joins the runtime while the Shell is still there
        shell.detach();
    }

    // The start as the engine makes it: the set-up hook, then the strip's first page commits,
    // which brings the tab pool.
    Status start() {
        TSR_TRY(start_before_first_page());
        commit_first_page("tabbar");
        return Ok();
    }
    Status start_before_first_page() {
        return app->start(shell_setup_hook(shell), shell_run_event_handler(shell));
    }
    void commit_first_page(std::string_view label) {
        app->simulate_page_load(label, view(label).current_url(), platform::PageLoadEvent::Started);
    }

    // A page call, awaited (task commands answer from a worker thread).
    platform::Answer call(platform::headless::SimulatedCall sim) {
        auto pending = app->simulate_call(std::move(sim));
        if (!app->pump_until([&] { return pending->answered(); })) return {false, "<no answer>"};
        return *pending->answer();
    }
    platform::Answer call(std::string command, std::string body = "{}", std::string label = "app") {
        return call({.label = std::move(label),
                     .command = std::move(command),
                     .body = platform::CommandBody::json(std::move(body))});
    }

    platform::headless::HeadlessWebView& view(std::string_view label) {
        return *app->headless_webview(label);
    }
    platform::headless::HeadlessWindow& window() { return *app->headless_window("main"); }
    std::size_t emitted_count(std::string_view event) const {
        std::size_t n = 0;
        for (const auto& [name, payload] : app->emitted()) n += name == event;
        return n;
    }
};

}  // namespace tessarka::testing
