/*
 * Runs the application logic that the backends share: an operation checks its input first, then a
 * virtual hook does the platform work. Page calls enter through handle_call, which asks the access
 * check and then serves a built-in or passes the call to the program's dispatcher. Events come
 * from emit or from a page's own emit call, and both meet in notify_native. The page listener
 * table has no lock and belongs to the UI thread, while native listeners, deep links and the
 * runtime each have a mutex. Handlers are copied under their lock and called after it is released.
 */
#include "platform/app.h"

#include <fmt/format.h>

#include <algorithm>
#include <cstdio>
#include <exception>
#include <nlohmann/json.hpp>
#include <optional>

#include "platform/guarded.h"
#include "support/json_bind.h"
#include "support/json_value.h"

namespace tessarka::platform {
namespace {

using tessarka::json::ArgsBody;
using tessarka::json::JsonValue;

// The event built-ins bind their keyed arguments with the program's binder (its look-up and its
// missing-key and byte-body texts); their two readers keep texts of their own, which name the JSON
// type the way nlohmann/json does ("number" for any number).
std::string_view type_name(const JsonValue& value) {
    switch (value.kind()) {
        case JsonValue::Kind::Null:
            return "null";
        case JsonValue::Kind::Bool:
            return "boolean";
        case JsonValue::Kind::Unsigned:
        case JsonValue::Kind::Signed:
        case JsonValue::Kind::Float:
            return "number";
        case JsonValue::Kind::String:
            return "string";
        case JsonValue::Kind::Array:
            return "array";
        case JsonValue::Kind::Object:
            return "object";
    }
    return "null";
}

Result<std::string> read_event_text(const JsonValue& value) {
    if (!value.is_string()) return Err(fmt::format("invalid type: {}, expected a string", type_name(value)));
    return value.as_string();
}

Result<std::uint64_t> read_listener_id(const JsonValue& value) {
    // The kind must match exactly, so -1 or 1.5 is refused instead of being converted.
    if (value.kind() != JsonValue::Kind::Unsigned) return Err("expected an unsigned integer");
    return value.as_unsigned();
}

// The arguments of a built-in call read as one JSON text, or the error text naming `first_key`.
// They hold the page's payload one level down, so they may nest one level deeper than a payload;
// a deeper text is refused before it is read.
Result<JsonValue> builtin_args(const CommandCall& call, std::string_view first_key) {
    const std::string_view text = call.body.json_text();
    if (tessarka::json::nests_deeper_than(text, tessarka::json::kMaxDepth + 1))
        return Err(tessarka::json::bind_error(call.name, call.name == kCmdEventEmit ? "payload" : first_key,
                                              "recursion limit exceeded"));
    auto args = tessarka::json::parse_json(text, tessarka::json::kMaxDepth + 1);
    // Unreadable text holds no key to blame, so the error names the command's first one.
    if (!args.ok()) return Err(tessarka::json::bind_error(call.name, first_key, "invalid JSON"));
    return args;
}

Result<std::string> event_arg(const CommandCall& call, const ArgsBody& args) {
    auto name = tessarka::json::bind_arg(call.name, "event", args, read_event_text);
    if (!name.ok()) return name;
    // The same test as in emit, so a page cannot listen or emit under a name that emit would
    // refuse.
    if (!is_valid_event_name(*name)) return Err(fmt::format("invalid event name `{}`", *name));
    return name;
}

// An emit's payload as the listeners get it: written back by nlohmann/json (compact, keys in byte
// order, the last of a repeated key). The typed tree cannot give that form in every case (it reads
// "-0" as a float, nlohmann as an integer), so the arguments' text is read by nlohmann once more.
std::string emitted_payload(const CommandCall& call) {
    // The last argument turns parse exceptions off. Unreadable text then gives a discarded value,
    // which is not an object and ends as "null", as a missing payload does.
    const nlohmann::json args = nlohmann::json::parse(call.body.json_text(), nullptr, false);
    const auto it = args.is_object() ? args.find("payload") : args.end();
    return it == args.end() ? "null" : it->dump();
}

}  // namespace

App::App(AppOptions options) : options_(std::move(options)) {
    // Reads options_ and not the parameter, which has already been moved from.
    deep_links_ = deep_links_in(options_.args, options_.deep_link_schemes);
}

App::~App() {
    // The derived part is gone by now, and a job still running could no longer reach its
    // overrides. That is why derived destructors stop the runtime first; this call then finds an
    // empty pointer.
    stop_runtime();
}

Runtime& App::runtime() {
    std::lock_guard lock(runtime_mutex_);
    // make_runtime is called with the mutex held, so an override must not call runtime() itself.
    // The reference handed out is good until stop_runtime.
    if (!runtime_) runtime_ = make_runtime();
    return *runtime_;
}

std::unique_ptr<Runtime> App::make_runtime() {
    return std::make_unique<Runtime>();
}

void App::stop_runtime() {
    std::unique_ptr<Runtime> runtime;
    {
        std::lock_guard lock(runtime_mutex_);
        // Once the pointer is moved out, a second call finds nothing left to destroy.
        runtime = std::move(runtime_);
    }
    runtime.reset();  // joins outside the lock: jobs may still ask for runtime()
}

Result<Thread> App::start_thread(const ThreadOptions& options, std::function<void()> job) {
    // The full qualification is needed because the bare name would find this member and not the
    // free function.
    return ::tessarka::platform::start_thread(options, std::move(job));
}

// Success lets the TSR_TRY lines of the operations pass. An override that returns an error makes
// the operation stop there, before it has had any effect.
Status App::injected_failure(std::string_view, std::string_view) {
    return Ok();
}

Err event_loop_gone() {
    return Err("the event loop is gone");
}

// ---- the event loop

Status App::start_run(SetupHook setup, RunEventHandler on_run_event) {
    // Stored before Ready goes out, since request_exit sends its events to the same handler.
    on_run_event_ = std::move(on_run_event);
    RunEvent ready(RunEventKind::Ready, std::nullopt);
    if (on_run_event_) on_run_event_(*this, ready);
    // A missing hook counts as a successful set-up.
    const Status started = setup ? setup(*this) : Ok();
    if (!started.ok()) std::fprintf(stderr, "[platform] set-up failed: %s\n", started.error().c_str());
    return started;
}

Status App::run_on_ui(std::function<void()> job) {
    if (loop_gone()) return event_loop_gone();
    TSR_TRY(injected_failure("app.run_on_ui", {}));
    // The job finishes before this call returns, so the caller must not hold a lock that the job
    // takes too.
    if (is_ui_thread()) {
        job();
        return Ok();
    }
    return post_to_ui(std::move(job));
}

Status App::exit(int code) {
    TSR_TRY(injected_failure("app.exit", {}));
    // Queued even on the UI thread, where run_on_ui would run it at once. The caller's current
    // work therefore ends before ExitRequested is sent.
    return post_to_ui([this, code] { request_exit(code); });
}

void App::request_exit(std::optional<int> code) {
    // When two exits are queued and the first ends the loop, the second stops here and Exit is not
    // sent again.
    if (loop_gone()) return;
    RunEvent requested(RunEventKind::ExitRequested, code);
    if (on_run_event_) on_run_event_(*this, requested);
    if (requested.exit_prevented()) return;
    RunEvent ended(RunEventKind::Exit, code);
    if (on_run_event_) on_run_event_(*this, ended);
    // A request without a code, as after the last window closes, ends with 0. The code is stored
    // before the loop is told to stop.
    exit_code_ = code.value_or(0);
    end_loop();
}

// ---- windows, menus, clipboard

Result<std::shared_ptr<Window>> App::create_window(const WindowOptions& options) {
    if (!is_ui_thread()) return Err("create_window called outside the UI thread");
    if (!loop_started()) return Err("create_window called outside the event loop");
    if (loop_gone()) return event_loop_gone();
    TSR_TRY(injected_failure("window.create", options.label));
    if (options.label.empty()) return Err("a window needs a label");
    // Creation is confined to the UI thread, so no other create_window call can take the label
    // between this look-up and do_create_window.
    if (window(options.label))
        return Err(fmt::format("a window labelled `{}` already exists", options.label));
    return do_create_window(options);
}

Status App::set_menu(const Menu& menu) {
    if (!is_ui_thread()) return Err("set_menu called outside the UI thread");
    TSR_TRY(injected_failure("app.set_menu", {}));
    // Every accelerator is parsed before the hook runs, so one bad entry leaves the installed menu
    // as it was.
    for (const auto& sub : menu.submenus)
        for (const auto& item : sub.items)
            if (!item.accelerator.empty()) TSR_TRY(parse_accelerator(item.accelerator));
    do_set_menu(menu);
    return Ok();
}

Status App::set_clipboard_image(const RgbaImage& image) {
    TSR_TRY(injected_failure("app.clipboard_image", {}));
    if (image.width == 0 || image.height == 0) return Err("the image is empty");
    // The limits keep a row's byte count (width * 4) and the height within a signed 32-bit
    // integer. They also keep the product from overflowing a 64-bit size_t. A 2 x 3 image must
    // bring exactly 24 bytes.
    if (image.width > 0x7fffffffu / 4 || image.height > 0x7fffffffu ||
        image.rgba.size() != static_cast<std::size_t>(image.width) * image.height * 4)
        return Err("image data does not match its size");
    return do_set_clipboard_image(image);
}

// ---- events

ListenerId App::listen(std::string event, EventHandler handler) {
    std::lock_guard lock(listeners_mutex_);
    // Ids count up from 1 and are not handed out again, so a late unlisten cannot remove somebody
    // else's listener.
    const ListenerId id = next_listener_++;
    listeners_.emplace(id, NativeListener{std::move(event), std::move(handler)});
    return id;
}

void App::unlisten(ListenerId id) {
    std::lock_guard lock(listeners_mutex_);
    // An unknown id is ignored. A delivery that has already copied its handlers still calls this
    // one.
    listeners_.erase(id);
}

Status App::emit(std::string_view event, std::string_view payload_json) {
    // The checks run on the calling thread, so a worker also gets these errors directly. Its Ok
    // means only that the delivery was queued, because the result of emit_now is dropped there.
    if (!is_valid_event_name(event)) return Err(fmt::format("invalid event name `{}`", event));
    if (!nlohmann::json::accept(payload_json))
        return Err(fmt::format("invalid event payload for `{}`", event));
    if (tessarka::json::nests_deeper_than(payload_json, tessarka::json::kMaxDepth))
        return Err(fmt::format("invalid event payload for `{}`: recursion limit exceeded", event));
    TSR_TRY(injected_failure("app.emit", event));
    // The views may point at text that is gone when a queued job runs, so the job owns copies.
    std::string name(event);
    std::string payload(payload_json);
    if (is_ui_thread()) return emit_now(name, payload);
    return run_on_ui(
        [this, name = std::move(name), payload = std::move(payload)] { (void)emit_now(name, payload); });
}

void App::notify_native(const Event& e) {
    // Calling the copies without the lock lets a handler use listen or unlisten, which take the
    // same mutex. The map is ordered by id, so handlers run in the order they were registered.
    std::vector<EventHandler> handlers;
    {
        std::lock_guard lock(listeners_mutex_);
        for (const auto& [id, l] : listeners_)
            if (l.event == e.name) handlers.push_back(l.handler);
    }
    for (const auto& h : handlers) run_guarded("[platform] listener of ", e.name, [&] { h(e); });
}

Status App::emit_now(const std::string& event, const std::string& payload) {
    observe_emit(event, payload);
    // The last field stays empty for the program's own events; a page's emit puts its web-view
    // label there.
    notify_native(Event{event, payload, {}});
    // Labels are gathered first, so the loop that delivers does not walk page_listeners_ while it
    // might change. A view with several handlers for the event is listed once and gets one
    // delivery.
    std::vector<std::string> labels;
    for (const auto& [label, entries] : page_listeners_)
        if (std::any_of(entries.begin(), entries.end(), [&](const auto& p) { return p.first == event; }))
            labels.push_back(label);
    for (const auto& label : labels) {
        const auto view = webview(label);
        if (!view) continue;
        // The address is asked for at delivery time, so a view that has since moved to a foreign
        // page gets nothing even if its entries remain. One failing view does not stop the others.
        const auto url = view->url();
        if (url.ok() && is_own_origin(*url)) deliver_event(*view, event, payload);
    }
    return Ok();
}

void App::document_started(std::string_view webview_label) {
    // Handler ids belong to the document that registered them and mean nothing to the next one.
    // The look-up by string_view works without a copy because the map uses std::less<>.
    if (const auto it = page_listeners_.find(webview_label); it != page_listeners_.end())
        page_listeners_.erase(it);
}

// ---- deep links

std::vector<std::string> App::deep_links() const {
    std::lock_guard lock(deep_links_mutex_);
    return deep_links_;
}

void App::on_deep_link(DeepLinkHandler handler) {
    std::lock_guard lock(deep_links_mutex_);
    // Links that arrived earlier are not replayed to a new handler; deep_links() has them.
    deep_link_handlers_.push_back(std::move(handler));
}

void App::hand_over_deep_link(const std::vector<std::string>& args) {
    auto links = deep_links_in(args, options_.deep_link_schemes);
    // A command line without links keeps the current ones and notifies nobody.
    if (!links.empty()) notify_deep_links(std::move(links));
}

void App::notify_deep_links(std::vector<std::string> links) {
    std::vector<DeepLinkHandler> handlers;
    {
        std::lock_guard lock(deep_links_mutex_);
        // Links and handlers are handled under one lock, and the handlers run after it. A handler
        // that calls deep_links() therefore does not block and finds the new links already stored.
        deep_links_ = links;
        handlers = deep_link_handlers_;
    }
    for (const auto& h : handlers) h(links);
}

// ---- the command bridge

void App::handle_call(CommandCall call) {
    const PageContext page = call.page_context();
    bool admitted = false;
    try {
        // Built-ins pass this check too. An empty check or one that throws counts as a refusal,
        // and an unknown command that is not admitted gets the refusal text, not "not found".
        admitted = options_.access_check &&
                   options_.access_check(call.name, call.window_label, call.webview_label, page);
    } catch (...) {
        admitted = false;
    }
    if (!admitted) {
        call.reply.reject(command_not_allowed_text(call.name));
        return;
    }
    try {
        if (is_builtin_command(call.name)) {
            serve_builtin(call);
            return;
        }
        const bool handled = options_.commands && options_.commands(call);
        // False from the dispatcher, or no dispatcher at all, means that nobody took the call, so
        // it is answered here.
        if (!handled) call.reply.reject(command_not_found_text(call.name));
    } catch (const std::exception& e) {
        call.reply.reject(e.what());
    } catch (...) {
        call.reply.reject(fmt::format("unknown exception in command {}", call.name));
    }
}

void App::serve_builtin(CommandCall& call) {
    const Reply& reply = call.reply;
    // Values are JSON text, so a command without a result answers "null".
    const auto answer = [&](const Status& s, std::string value = "null") {
        if (s.ok()) {
            reply.resolve(std::move(value));
        } else {
            reply.reject(s.error());
        }
    };

    if (call.name == kCmdEventListen || call.name == kCmdEventUnlisten || call.name == kCmdEventEmit) {
        std::optional<JsonValue> parsed;
        // A byte body leaves parsed empty, and the binder then words the error for it.
        if (!call.body.is_bytes()) {
            auto read = builtin_args(call, "event");
            if (!read.ok()) return (void)reply.reject(read.error());
            parsed = std::move(read).value();
        }
        const ArgsBody args = parsed ? ArgsBody::json(*parsed) : ArgsBody::bytes();
        auto event = event_arg(call, args);
        if (!event.ok()) return (void)reply.reject(event.error());

        if (call.name == kCmdEventEmit) {
            // A page's emit reaches native listeners only; other pages are not told, unlike with
            // App::emit.
            notify_native(Event{*event, emitted_payload(call), call.webview_label});
            return answer(Ok());
        }
        auto id = tessarka::json::bind_arg(call.name, call.name == kCmdEventListen ? "handler" : "id", args,
                                           read_listener_id);
        if (!id.ok()) return (void)reply.reject(id.error());
        auto& entries = page_listeners_[call.webview_label];
        if (call.name == kCmdEventListen) {
            // The page chooses the id and gets it back as the answer. Registering the same pair
            // twice keeps two entries.
            entries.emplace_back(*event, *id);
            return answer(Ok(), std::to_string(*id));
        }
        // Removes every entry equal to the pair, so one unlisten undoes repeated registrations. A
        // pair that is not there still answers success.
        std::erase(entries, std::pair<std::string, std::uint64_t>(*event, *id));
        return answer(Ok());
    }

    if (call.name == kCmdWindowIsMaximized || call.name == kCmdWindowToggleMaximize ||
        call.name == kCmdWindowStartDragging) {
        // The window comes from the call, not from an argument, so these commands act on the
        // page's own window.
        const auto win = window(call.window_label);
        if (!win) return (void)reply.reject(fmt::format("window `{}` not found", call.window_label));
        // Handled before the state query, so a failing query cannot stop a drag.
        if (call.name == kCmdWindowStartDragging) return answer(win->start_drag());
        const auto maximized = win->is_maximized();
        if (!maximized.ok()) return (void)reply.reject(maximized.error());
        if (call.name == kCmdWindowIsMaximized) return answer(Ok(), *maximized ? "true" : "false");
        return answer(*maximized ? win->unmaximize() : win->maximize());
    }

    // Catches a name that is_builtin_command accepts but no branch above serves, so the page still
    // gets an answer.
    reply.reject(command_not_found_text(call.name));
}

}  // namespace tessarka::platform
