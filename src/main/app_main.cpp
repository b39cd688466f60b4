/*
 * Starts the program and connects the platform's callbacks to the shell. The context is built
 * first, on a thread of its own, and handed to the shell; the application is then made from
 * options whose callbacks refer to that shell, attached, run and destroyed before the shell is
 * detached. A reported failure before the run goes to the fatal sink and yields the start-up
 * failure status; otherwise the result is the run's own exit code.
 */
#include "main/app_main.h"

#include <fmt/format.h>

#include <exception>
#include <optional>

#include "context/command_grants.h"
#include "main/deep_link.h"
#include "main/dispatcher.h"
#include "main/handlers.h"
#include "main/setup.h"
#include "main/shell.h"

namespace tessarka {

// A built-in command is admitted when the grants return at least one match for it. Any other
// command is judged by webview label and page alone; its name and the window label play no part.
bool admit_call(const AppContext& context, std::string_view command, std::string_view window_label,
                std::string_view webview_label, const platform::PageContext& page) {
    if (is_builtin_command(command))
        return !context.grants().check_command_access(command, window_label, webview_label, page).empty();
    return context.grants().admits_own_command(webview_label, page);
}

platform::AppOptions shell_app_options(Shell& shell, std::vector<std::string> args, std::string working_dir) {
    // The access and file callbacks keep this reference, so the context must be set before this
    // call and stay in place while the application can still call them.
    const AppContext& context = shell.context();
    platform::AppOptions options;
    options.identifier = context.config().identifier;
    options.args = std::move(args);
    options.working_dir = std::move(working_dir);
    options.deep_link_schemes = context.config().deep_link_schemes;
    options.access_check = [&context](std::string_view command, std::string_view window_label,
                                      std::string_view webview_label, const platform::PageContext& page) {
        return admit_call(context, command, window_label, webview_label, page);
    };
    options.own_files = [&context](std::string_view path) -> std::optional<platform::OwnFile> {
        auto served = context.files().serve(path);
        // A failed lookup becomes an empty answer, and its error is not passed on.
        if (!served.ok()) return std::nullopt;
        return platform::OwnFile{std::string(served->bytes.begin(), served->bytes.end()),
                                 std::string(served->content_type)};
    };
    options.commands = [&shell](platform::CommandCall& call) { return invoke_handler(shell, call); };
    options.on_page_load = [&shell](const platform::PageLoad& load) {
        create_tab_pool_at_first_page(shell, load);
        handle_app_page_load(shell, load);
    };
    options.on_menu = [&shell](const std::string& id) { handle_menu_event(shell, id); };
    options.on_second_launch = [&shell](const platform::SecondLaunch& launch) {
        handle_second_instance(shell, launch);
    };
    return options;
}

Result<AppContext> build_context(const AppMainOptions& options) {
    std::optional<AppContext> context;
    // The new thread fills the local optional through a reference, so it is read only after the
    // join.
    auto thread = options.start_thread(platform::ThreadOptions{"context-create", kContextThreadStack},
                                       [&] { context.emplace(options.make_context()); });
    if (!thread.ok()) return Err("unable to create thread with 8MiB stack");
    const Status joined = thread->join();
    // A failed join discards the context even if one was stored; a clean join without a context is
    // an error too.
    if (!joined.ok() || !context) {
        return Err("the generated context panicked during creation: " +
                   (joined.ok() ? std::string("no context was produced") : joined.error()));
    }
    return std::move(*context);
}

platform::RunEventHandler shell_run_event_handler(Shell& shell) {
    return [&shell](platform::App&, platform::RunEvent& event) { handle_run_event(shell, event); };
}

platform::SetupHook shell_setup_hook(Shell& shell) {
    return [&shell](platform::App& app) { return app_setup(shell, app); };
}

int app_main(const AppMainOptions& options) {
    const LogSink fatal = options.fatal ? options.fatal : runtime_log_sink();
    // Comes before the context is built, so that lines written during its creation already reach
    // the runtime log.
    route_context_log_to_runtime_log();

    Shell shell;  // the managed state, before the application exists
    auto context = build_context(options);
    if (!context.ok()) {
        fatal(context.error());
        return kStartupFailureStatus;
    }
    shell.set_context(std::move(context).value());

    // Starts as an error, which stands when no make_app function was given.
    Result<std::unique_ptr<platform::App>> built = Err("no application backend");
    try {
        if (options.make_app)
            built = options.make_app(shell_app_options(shell, options.args, options.working_dir));
    } catch (const std::exception& e) {
        built = Err(e.what());
    }
    // A successful result may still hold a null pointer; turning it into an error here keeps the
    // dereference below valid.
    if (built.ok() && !*built) built = Err("the backend produced no application");
    if (!built.ok()) {
        fatal(fmt::format("error while building the application: {}", built.error()));
        return kStartupFailureStatus;
    }
    std::unique_ptr<platform::App> app = std::move(built).value();
    // Attach and detach enclose the run and the application's destruction, so the shell is told to
    // let go only once the application is gone.
    shell.attach(*app);
    const int code = app->run(shell_setup_hook(shell), shell_run_event_handler(shell));
    app.reset();  // joins the runtime's threads while the Shell still exists
    shell.detach();
    return code;
}

}  // namespace tessarka
