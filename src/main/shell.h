// The program's managed state and its handle on the running application.
//
// One `Shell` exists per process. It is created before the application is built, so the tab
// record and the two exit slots exist (empty) before any window, handler or command; the
// application and the application context are attached to it during start-up. Every handler,
// hook and command body receives the Shell and reaches the application through `app()`.
//
//   Shell shell;                          // TabsState, SsrProcess, ProxyProcess: empty
//   shell.set_context(std::move(ctx));    // built on the context thread
//   auto app = make_app(shell_app_options(shell, args, cwd));
//   shell.attach(*app);
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

#include "context/app_context.h"
#include "main/tabs/tabs_state.h"
#include "platform/app.h"
#include "services/library/listing.h"
#include "support/poisonable_mutex.h"
#include "support/result.h"

namespace tessarka {

// A child process that the program could own; `kill` ends it.
struct ChildProcess {
    std::function<Status()> kill;
};

// Exit slots: nothing in the program fills them, but the exit clean-up empties and stops them.
struct SsrProcess {
    std::optional<ChildProcess> child;
};
struct ProxyProcess {
    std::optional<platform::TaskHandle> task;
};

class Shell {
  public:
    Shell() = default;
    Shell(const Shell&) = delete;
    Shell& operator=(const Shell&) = delete;

    TabsStateMutex tabs;
    PoisonableMutex<SsrProcess> ssr_process;
    PoisonableMutex<ProxyProcess> proxy_process;
    // The library listing's open account databases (list_local_items).
    library::ListingConnections listing;

    // The page the tab pool's web views open, from the set-up hook until the pool is created at
    // the first page of the strip or the workspace (setup.cpp). Used on the UI thread only.
    std::optional<std::string> pending_tab_pool;

    void set_context(AppContext context) { context_.emplace(std::move(context)); }
    bool has_context() const { return context_.has_value(); }
    const AppContext& context() const {
        if (!context_) throw std::logic_error("the application context is not built yet");
        return *context_;
    }

    void attach(platform::App& app) { app_ = &app; }
    void detach() { app_ = nullptr; }
    bool attached() const { return app_ != nullptr; }
    platform::App& app() const {
        if (app_ == nullptr) throw std::logic_error("the application is not built yet");
        return *app_;
    }

  private:
    std::optional<AppContext> context_;
    platform::App* app_ = nullptr;
};

}  // namespace tessarka
