// Start-up and the end of the process.
//
// app_main, in order: the managed state (TabsState, SsrProcess, ProxyProcess, all empty, in the
// Shell); the application options with the page-load handler, the menu handler, the
// single-instance callback, the deep-link schemes, the permission check, the embedded-file
// server and the dispatcher (shell_app_options); the application context built on a thread of
// its own with an 8 MiB stack and joined; the application built from the options; the event
// loop with the run-event callback, the set-up hook running once when it is ready.
//
// Exit status: the loop's exit code (0 after an ordinary close); 0 in a second process that
// handed its arguments to a running instance; 101 when the context thread cannot be started
// ("unable to create thread with 8MiB stack"), when building the context fails, when the
// application cannot be built, or when the set-up hook fails.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "context/app_context.h"
#include "main/log.h"
#include "platform/app.h"
#include "platform/thread.h"
#include "support/result.h"

namespace tessarka {

class Shell;

inline constexpr std::size_t kContextThreadStack = 8 * 1024 * 1024;
inline constexpr int kStartupFailureStatus = 101;

// Builds the application from its options (the backend: GTK for the product, headless for tests).
using AppFactory = std::function<Result<std::unique_ptr<platform::App>>(platform::AppOptions)>;
using ThreadStarter =
    std::function<Result<platform::Thread>(const platform::ThreadOptions&, std::function<void()>)>;

struct AppMainOptions {
    std::vector<std::string> args;  // the command line, program path first
    std::string working_dir;
    AppFactory make_app;
    std::function<AppContext()> make_context = app_context;
    ThreadStarter start_thread = platform::start_thread;
    LogSink fatal;  // receives the start-up failure messages; empty: the runtime log (standard error)
};

// The options of the application: every hook goes to the Shell's handlers. Needs the Shell's
// context (for the identifier, schemes, permissions and files).
platform::AppOptions shell_app_options(Shell& shell, std::vector<std::string> args, std::string working_dir);

// The access check of the bridge: built-in commands by the grant table, the program's own commands
// by the own-command rule.
bool admit_call(const AppContext& context, std::string_view command, std::string_view window_label,
                std::string_view webview_label, const platform::PageContext& page);

// Builds the application context on the context thread and joins it. Errors: "unable to create
// thread with 8MiB stack", or "the generated context panicked during creation: <reason>".
Result<AppContext> build_context(const AppMainOptions& options);

// The run-event callback and set-up hook bound to a Shell.
platform::RunEventHandler shell_run_event_handler(Shell& shell);
platform::SetupHook shell_setup_hook(Shell& shell);

int app_main(const AppMainOptions& options);

}  // namespace tessarka
