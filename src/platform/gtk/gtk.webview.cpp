#include <cmath>
#include <cstdio>
#include <exception>

#include "platform/gtk/gtk.internal.h"
#include "platform/guarded.h"
#include "platform/load_failure.h"
#include "platform/page_api.h"

namespace tessarka::platform::gtk {

namespace {

int logical_px(double v) {
    return std::isfinite(v) ? static_cast<int>(std::lround(v)) : 0;
}
int logical_extent(double v) {
    return std::max(0, logical_px(v));
}

void add_script(WebKitUserContentManager* manager, const std::string& source,
                WebKitUserContentInjectedFrames frames, const gchar* const* allow_list = nullptr) {
    WebKitUserScript* script = webkit_user_script_new(
        source.c_str(), frames, WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, allow_list, nullptr);
    webkit_user_content_manager_add_script(manager, script);
    webkit_user_script_unref(script);
}

// Hands one load event to the page-load handler, with the given address or the view's own.
void notify_load(NativeWebView& view, WebKitWebView* widget, PageLoadEvent event,
                 const std::shared_ptr<Core>& core, const char* address = nullptr) {
    if (!core->app || !core->app->options().on_page_load) return;
    if (!address) address = webkit_web_view_get_uri(widget);
    run_guarded("[platform] page-load handler", [&] {
        core->app->options().on_page_load(
            PageLoad{view.label(), view.window_label(), address ? address : "", event});
    });
}

struct ViewLink {
    std::weak_ptr<Core> core;
    std::string label;
};

std::shared_ptr<NativeWebView> resolve(const ViewLink* link, std::shared_ptr<Core>& core) {
    core = link->core.lock();
    if (!core || !core->app) return nullptr;
    const auto it = core->webviews.find(link->label);
    return it == core->webviews.end() ? nullptr : it->second;
}

// Announces a pending load start, with the given address or the view's own.
void announce_start(NativeWebView& view, WebKitWebView* widget, const std::shared_ptr<Core>& core,
                    const char* address = nullptr) {
    if (!view.load_start_pending) return;
    view.load_start_pending = false;
    notify_load(view, widget, PageLoadEvent::Started, core, address);
}

void on_load_changed(WebKitWebView* widget, WebKitLoadEvent event, gpointer data) {
    std::shared_ptr<Core> core;
    const auto view = resolve(static_cast<ViewLink*>(data), core);
    if (!view) return;
    switch (event) {
        case WEBKIT_LOAD_STARTED:
            // For a load the page starts itself (location.replace, a link), WebKit moves the view's
            // address to the new page only when the load commits: read now, it is still the old
            // one, possibly what history.replaceState wrote. The start is announced at the commit,
            // or, for a load that fails before it, with the failing address.
            view->load_start_pending = true;
            break;
        case WEBKIT_LOAD_COMMITTED:
            view->committed = true;
            announce_start(*view, widget, core);
            core->app->new_document(view->label());
            break;
        case WEBKIT_LOAD_FINISHED:
            announce_start(*view, widget, core);
            notify_load(*view, widget, PageLoadEvent::Finished, core);
            break;
        case WEBKIT_LOAD_REDIRECTED:
            break;
    }
}

// The failure the page can show for an engine error, or none where WebKit shows no error page
// either: a load that was cancelled (a new load replaced it, the view was closed), one the
// program's own policy turned away (a download, a local file) and one a plug-in takes over.
std::optional<LoadFailureReason> failure_reason(const GError* error) {
    if (!error) return LoadFailureReason::Other;
    if (g_error_matches(error, WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_CANCELLED) ||
        g_error_matches(error, WEBKIT_POLICY_ERROR,
                        WEBKIT_POLICY_ERROR_FRAME_LOAD_INTERRUPTED_BY_POLICY_CHANGE) ||
        g_error_matches(error, WEBKIT_PLUGIN_ERROR, WEBKIT_PLUGIN_ERROR_WILL_HANDLE_LOAD))
        return std::nullopt;
    if (error->domain == G_TLS_ERROR) return LoadFailureReason::Tls;
    if (error->domain == G_RESOLVER_ERROR) return LoadFailureReason::NameNotResolved;
    if (error->domain == G_IO_ERROR) {
        switch (error->code) {
            case G_IO_ERROR_CANCELLED:
                return std::nullopt;
            case G_IO_ERROR_CONNECTION_REFUSED:
                return LoadFailureReason::ConnectionRefused;
            case G_IO_ERROR_HOST_NOT_FOUND:
                return LoadFailureReason::NameNotResolved;
            case G_IO_ERROR_TIMED_OUT:
                return LoadFailureReason::TimedOut;
            case G_IO_ERROR_NETWORK_UNREACHABLE:
            case G_IO_ERROR_HOST_UNREACHABLE:
                return LoadFailureReason::Offline;
            default:
                break;
        }
    }
    return LoadFailureReason::Other;
}

gboolean on_load_failed(WebKitWebView* widget, WebKitLoadEvent, const char* failing_uri, GError* error,
                        gpointer data) {
    // The log says why, with the address up to its query (a sign-in address carries its code there).
    const std::string address = failing_uri ? failing_uri : "";
    std::fprintf(stderr, "[platform] load in %s failed (%s %d: %s): %s\n",
                 static_cast<ViewLink*>(data)->label.c_str(), error ? g_quark_to_string(error->domain) : "",
                 error ? error->code : 0, error && error->message ? error->message : "",
                 address.substr(0, address.find_first_of("?#")).c_str());
    std::shared_ptr<Core> core;
    const auto view = resolve(static_cast<ViewLink*>(data), core);
    if (!view) return FALSE;
    announce_start(*view, widget, core, address.c_str());
    if (view->failure_page.empty()) return FALSE;  // WebKit's own error page
    const auto reason = failure_reason(error);
    if (!reason) return FALSE;
    const auto page = load_failure_page_url(
        view->failure_page, LoadFailure{address, *reason, error && error->message ? error->message : ""});
    if (!page) return FALSE;
    // The view's own failure page takes the place of WebKit's (which would load as a page of the
    // failing address's origin).
    webkit_web_view_load_uri(widget, page->c_str());
    return TRUE;
}

// A view whose first page never committed shows nothing, and no page of its own can start another
// load: when its load ends that way (cancelled, or lost with a web process that WebKit replaced
// without a word), the view issues its first load again. A view with a page whose web process
// crashed loads that page again. Each such load is issued from the main loop, outside WebKit's
// signal, once nothing is loading in the view any more; a view gives up after a few, so that a page
// that can never load does not load forever.
constexpr int kMaxReloads = 5;

gboolean run_reload(gpointer data) {
    std::shared_ptr<Core> core;
    const auto view = resolve(static_cast<ViewLink*>(data), core);
    if (!view) return G_SOURCE_REMOVE;
    view->reload_queued = false;
    WebKitWebView* widget = view->widget();
    if (!widget || webkit_web_view_is_loading(widget)) return G_SOURCE_REMOVE;
    ++view->reloads;
    const char* current = webkit_web_view_get_uri(widget);
    const std::string address = view->committed ? (current ? current : "") : view->first_address;
    std::fprintf(stderr, "[platform] %s loads %s again\n", view->label().c_str(),
                 address.substr(0, address.find_first_of("?#")).c_str());
    if (view->committed)
        webkit_web_view_reload(widget);
    else
        webkit_web_view_load_uri(widget, view->first_address.c_str());
    return G_SOURCE_REMOVE;
}

void queue_reload(NativeWebView& view, const ViewLink& link) {
    if (view.reload_queued || view.closed()) return;
    if (view.reloads >= kMaxReloads) {
        std::fprintf(stderr, "[platform] %s was loaded again %d times; it is left as it is\n",
                     view.label().c_str(), view.reloads);
        return;
    }
    view.reload_queued = true;
    g_idle_add_full(G_PRIORITY_DEFAULT_IDLE, run_reload, new ViewLink(link),
                    [](gpointer data) { delete static_cast<ViewLink*>(data); });
}

void on_loading_changed(WebKitWebView* widget, GParamSpec*, gpointer data) {
    if (webkit_web_view_is_loading(widget)) return;
    const auto* link = static_cast<ViewLink*>(data);
    std::shared_ptr<Core> core;
    const auto view = resolve(link, core);
    if (!view || view->committed) return;
    std::fprintf(stderr, "[platform] first load in %s ended without a page\n", link->label.c_str());
    queue_reload(*view, *link);
}

// WebKit's view of its web process: a process that stops answering for a while is reported
// here (and may then be ended and replaced, which WebKit does not always report as an end).
void on_responsive_changed(WebKitWebView* widget, GParamSpec*, gpointer data) {
    std::fprintf(
        stderr, "[platform] web process of %s %s\n", static_cast<ViewLink*>(data)->label.c_str(),
        webkit_web_view_get_is_web_process_responsive(widget) ? "responds again" : "stopped responding");
}

gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                          gpointer) {
    if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION ||
        type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
        WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(
            WEBKIT_NAVIGATION_POLICY_DECISION(decision));
        const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
        // Local files reach pages only through the asset protocol; a view never shows a file
        // itself (a dropped file, a file link).
        if (uri && g_ascii_strncasecmp(uri, "file:", 5) == 0) {
            webkit_policy_decision_ignore(decision);
            return TRUE;
        }
        return FALSE;
    }
    if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) {
        auto* response_decision = WEBKIT_RESPONSE_POLICY_DECISION(decision);
        if (!webkit_response_policy_decision_is_main_frame_main_resource(response_decision)) return FALSE;
        WebKitURIResponse* response = webkit_response_policy_decision_get_response(response_decision);
        SoupMessageHeaders* headers = webkit_uri_response_get_http_headers(response);
        const char* disposition =
            headers ? soup_message_headers_get_one(headers, "Content-Disposition") : nullptr;
        const bool attachment = disposition && g_ascii_strncasecmp(disposition, "attachment", 10) == 0;
        if (attachment || !webkit_response_policy_decision_is_mime_type_supported(response_decision)) {
            webkit_policy_decision_download(decision);
            return TRUE;
        }
    }
    return FALSE;
}

void on_process_terminated(WebKitWebView*, WebKitWebProcessTerminationReason reason, gpointer data) {
    const auto* link = static_cast<ViewLink*>(data);
    std::fprintf(stderr, "[platform] web process of %s ended (%s)\n", link->label.c_str(),
                 reason == WEBKIT_WEB_PROCESS_CRASHED ? "crashed" : "out of memory or terminated");
    // WebKit leaves the view empty; a process ended on request (never here) stays ended.
    if (reason == WEBKIT_WEB_PROCESS_TERMINATED_BY_API) return;
    std::shared_ptr<Core> core;
    if (const auto view = resolve(link, core)) queue_reload(*view, *link);
}

gboolean on_inspector_opens(WebKitWebInspector*, gpointer data) {
    std::shared_ptr<Core> core;
    if (const auto view = resolve(static_cast<ViewLink*>(data), core)) view->note_inspector(true);
    return FALSE;  // WebKit opens it
}

void on_inspector_closed(WebKitWebInspector*, gpointer data) {
    std::shared_ptr<Core> core;
    if (const auto view = resolve(static_cast<ViewLink*>(data), core)) view->note_inspector(false);
}

void disconnect(gpointer instance, gpointer function) {
    g_signal_handlers_disconnect_matched(instance, G_SIGNAL_MATCH_FUNC, 0, 0, nullptr, function, nullptr);
}

}  // namespace

Result<std::shared_ptr<NativeWebView>> make_webview(const std::shared_ptr<Core>& core,
                                                    const NativeWindow& window, GtkLayout* layout,
                                                    const WebViewOptions& options) {
    if (!core->context) return Err("the web context is not ready");
    // Each view has its own content manager: the page API carries the view's label.
    const GObjectPtr<WebKitUserContentManager> owned_content(webkit_user_content_manager_new());
    WebKitUserContentManager* content = owned_content.get();
    // The bridge's keys (gtk.bridge.cpp): own-origin top documents get the page API with the own
    // key; every other top document gets it with the top key (the API defines itself only once,
    // so an own document keeps the first).
    const BridgeKeys keys{new_bridge_key(), new_bridge_key()};
    attach_bridge(core, content, options.label, keys);
    const std::string own_pattern = std::string(kOwnOrigin) + "/*";
    const gchar* const own_only[] = {own_pattern.c_str(), nullptr};
    add_script(content, page_api_script(options.label, message_transport_script(keys.own)),
               WEBKIT_USER_CONTENT_INJECT_TOP_FRAME, own_only);
    add_script(content, page_api_script(options.label, message_transport_script(keys.top)),
               WEBKIT_USER_CONTENT_INJECT_TOP_FRAME);
    add_script(content, own_cookie_script(), WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES);
    for (const auto& init : options.init_scripts)
        add_script(content, init, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME);

    const GObjectPtr<WebKitSettings> settings(webkit_settings_new());
    webkit_settings_set_enable_developer_extras(settings.get(), TRUE);
    webkit_settings_set_default_charset(settings.get(), "utf-8");

    // Views created related to an open one share its web process (and its memory).
    WebKitWebView* related = core->any_view();
    GObject* object = related ? static_cast<GObject*>(g_object_new(WEBKIT_TYPE_WEB_VIEW, "related-view",
                                                                   related, "user-content-manager", content,
                                                                   "settings", settings.get(), nullptr))
                              : static_cast<GObject*>(g_object_new(
                                    WEBKIT_TYPE_WEB_VIEW, "web-context", core->context.get(),
                                    "user-content-manager", content, "settings", settings.get(), nullptr));
    // The view holds its own reference; this one goes at the end of the set-up.
    const GObjectPtr<WebKitWebView> sunk(WEBKIT_WEB_VIEW(g_object_ref_sink(object)));
    WebKitWebView* widget = sunk.get();

    // Until the page paints, the view shows the page's own background colour.
    const Rgba bg = options.background.value_or(window.background());
    const GdkRGBA colour{bg.r / 255.0, bg.g / 255.0, bg.b / 255.0, bg.a / 255.0};
    webkit_web_view_set_background_color(widget, &colour);

    auto view = std::make_shared<NativeWebView>(core, options.label, window.label(), widget);

    auto* link = new ViewLink{core, options.label};
    const auto free_link = [](gpointer data, GClosure*) { delete static_cast<ViewLink*>(data); };
    g_signal_connect_data(widget, "load-changed", G_CALLBACK(on_load_changed), link, free_link,
                          GConnectFlags(0));
    g_signal_connect_data(widget, "load-failed", G_CALLBACK(on_load_failed),
                          new ViewLink{core, options.label}, free_link, GConnectFlags(0));
    g_signal_connect(widget, "decide-policy", G_CALLBACK(on_decide_policy), nullptr);
    g_signal_connect_data(widget, "web-process-terminated", G_CALLBACK(on_process_terminated),
                          new ViewLink{core, options.label}, free_link, GConnectFlags(0));
    g_signal_connect_data(widget, "notify::is-web-process-responsive", G_CALLBACK(on_responsive_changed),
                          new ViewLink{core, options.label}, free_link, GConnectFlags(0));
    g_signal_connect_data(widget, "notify::is-loading", G_CALLBACK(on_loading_changed),
                          new ViewLink{core, options.label}, free_link, GConnectFlags(0));
    WebKitWebInspector* inspector = webkit_web_view_get_inspector(widget);
    g_signal_connect_data(inspector, "open-window", G_CALLBACK(on_inspector_opens),
                          new ViewLink{core, options.label}, free_link, GConnectFlags(0));
    g_signal_connect_data(inspector, "attach", G_CALLBACK(on_inspector_opens),
                          new ViewLink{core, options.label}, free_link, GConnectFlags(0));
    g_signal_connect_data(inspector, "closed", G_CALLBACK(on_inspector_closed),
                          new ViewLink{core, options.label}, free_link, GConnectFlags(0));

    view->place(layout, options.bounds);
    attach_file_drops(core, *view);
    view->first_address = own_url(options.url);
    view->failure_page = options.failure_page;
    webkit_web_view_load_uri(widget, view->first_address.c_str());
    return view;
}

// ---- NativeWebView

NativeWebView::NativeWebView(std::weak_ptr<Core> core, std::string label, std::string window_label,
                             WebKitWebView* widget)
    : core_(std::move(core)),
      label_(std::move(label)),
      window_label_(std::move(window_label)),
      widget_(WEBKIT_WEB_VIEW(g_object_ref(widget))) {}

NativeWebView::~NativeWebView() {
    const auto core = core_.lock();
    if (!closed_ && core && core->on_ui()) mark_closed();
}

void NativeWebView::mark_closed() {
    if (closed_) return;
    closed_ = true;
    drag.reset();
    if (!widget_) return;
    // The signal closures hold their own links and free them when disconnected here.
    disconnect(widget_.get(), reinterpret_cast<gpointer>(on_load_changed));
    disconnect(widget_.get(), reinterpret_cast<gpointer>(on_load_failed));
    disconnect(widget_.get(), reinterpret_cast<gpointer>(on_decide_policy));
    disconnect(widget_.get(), reinterpret_cast<gpointer>(on_process_terminated));
    disconnect(widget_.get(), reinterpret_cast<gpointer>(on_responsive_changed));
    disconnect(widget_.get(), reinterpret_cast<gpointer>(on_loading_changed));
    WebKitWebInspector* inspector = webkit_web_view_get_inspector(widget_.get());
    disconnect(inspector, reinterpret_cast<gpointer>(on_inspector_opens));
    disconnect(inspector, reinterpret_cast<gpointer>(on_inspector_closed));
    g_signal_handlers_disconnect_by_data(widget_.get(), this);
    widget_.reset();
}

void NativeWebView::place(GtkLayout* layout, LogicalRect bounds) {
    layout_ = layout;
    gtk_widget_set_size_request(GTK_WIDGET(widget_.get()), logical_extent(bounds.size.width),
                                logical_extent(bounds.size.height));
    gtk_layout_put(layout, GTK_WIDGET(widget_.get()), logical_px(bounds.position.x),
                   logical_px(bounds.position.y));
    gtk_widget_show(GTK_WIDGET(widget_.get()));
}

Status NativeWebView::do_show() {
    gtk_widget_show(GTK_WIDGET(widget_.get()));
    return Ok();
}

Status NativeWebView::do_hide() {
    // Hidden, not unparented: the page keeps loading and running.
    gtk_widget_hide(GTK_WIDGET(widget_.get()));
    return Ok();
}

Status NativeWebView::do_set_position(LogicalPosition position) {
    gtk_layout_move(layout_, GTK_WIDGET(widget_.get()), logical_px(position.x), logical_px(position.y));
    return Ok();
}

Status NativeWebView::do_set_size(LogicalSize size) {
    gtk_widget_set_size_request(GTK_WIDGET(widget_.get()), logical_extent(size.width),
                                logical_extent(size.height));
    return Ok();
}

Status NativeWebView::do_eval(std::string_view script) {
    webkit_web_view_evaluate_javascript(widget_.get(), script.data(), static_cast<gssize>(script.size()),
                                        nullptr, nullptr, nullptr, nullptr, nullptr);
    return Ok();
}

Result<std::string> NativeWebView::do_url() const {
    const char* uri = webkit_web_view_get_uri(widget_.get());
    return std::string(uri ? uri : "");
}

Status NativeWebView::do_open_inspector() {
    webkit_web_inspector_show(webkit_web_view_get_inspector(widget_.get()));
    inspector_open_ = true;
    return Ok();
}

Status NativeWebView::do_close_inspector() {
    webkit_web_inspector_close(webkit_web_view_get_inspector(widget_.get()));
    inspector_open_ = false;
    return Ok();
}

}  // namespace tessarka::platform::gtk
