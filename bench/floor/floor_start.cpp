// The engine's floor of the program's start: the smallest program on the same engine (WebKitGTK,
// started with the same renderer choice) that shows a page of the program's own scheme — one
// window, one web view, a one-line page served by the scheme's handler — timed from the process
// start (the kernel's record of it) until that page's first paint (its `performance` paint entry
// placed on the process clock). bench/platform/run runs it in turns with the program: the engine's
// cold start is the floor, and whatever the program takes over it is the program's own.
//
// Prints one line {"bench": "floor-start", "loaded_ms", "first_paint_ms", "paint_entry"} and ends;
// a run that sees no paint within 60 s prints a null figure and ends with status 1.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/gtk/gtk.h"
#include "platform/origin.h"
#include "probe_support/probe_cases.h"

namespace {

using namespace tessarka;
using probe::json;

constexpr const char* kPage = "<!doctype html><meta charset=\"utf-8\"><p>Tessarka</p>";
constexpr int kLimitMs = 60000;

// The document's first paint entry ("first-paint" where the engine records one, else
// "first-contentful-paint"), waited for when it has not happened yet, as JSON text with the
// document's time origin; a null name when none comes within 10 s.
constexpr const char* kFirstPaint =
    "return await new Promise(function(resolve){var sent=false;function send(e){if(sent)return;sent=true;"
    "resolve(JSON.stringify({timeOrigin:performance.timeOrigin,name:e?e.name:null,"
    "startTime:e?e.startTime:null}));}function pick(list){var fp=null,fcp=null;list.forEach(function(e){"
    "if(e.name==='first-paint')fp=e;if(e.name==='first-contentful-paint')fcp=e;});return fp||fcp;}"
    "var now=pick(performance.getEntriesByType('paint'));if(now){send(now);return;}"
    "try{new PerformanceObserver(function(l){var e=pick(l.getEntries());if(e)send(e);})"
    ".observe({type:'paint',buffered:true});}catch(err){}setTimeout(function(){send(null);},10000);});";

struct Floor {
    GMainLoop* loop = nullptr;
    double loaded_ms = 0;
    int status = 1;
};

void serve_page(WebKitURISchemeRequest* request, gpointer) {
    GInputStream* stream = g_memory_input_stream_new_from_data(kPage, -1, nullptr);
    WebKitURISchemeResponse* response = webkit_uri_scheme_response_new(stream, -1);
    webkit_uri_scheme_response_set_content_type(response, "text/html");
    webkit_uri_scheme_request_finish_with_response(request, response);
    g_object_unref(response);
    g_object_unref(stream);
}

void on_paint(GObject* source, GAsyncResult* result, gpointer data) {
    auto* floor = static_cast<Floor*>(data);
    GError* error = nullptr;
    JSCValue* value =
        webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(source), result, &error);
    json line = {{"bench", "floor-start"}, {"loaded_ms", floor->loaded_ms}, {"first_paint_ms", nullptr}};
    if (value) {
        char* text = jsc_value_to_string(value);
        const json body = json::parse(text ? text : "", nullptr, false);
        g_free(text);
        g_object_unref(value);
        if (body.is_object() && body.value("name", json()).is_string() && body["startTime"].is_number() &&
            body["timeOrigin"].is_number()) {
            const double paint_epoch_ms = body["timeOrigin"].get<double>() + body["startTime"].get<double>();
            line["first_paint_ms"] = paint_epoch_ms - probe::process_start_epoch_ms();
            line["paint_entry"] = body["name"];
            floor->status = 0;
        }
    } else {
        std::fprintf(stderr, "floor: %s\n", error ? error->message : "no answer");
        g_clear_error(&error);
    }
    probe::print_line(line);
    g_main_loop_quit(floor->loop);
}

void on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer data) {
    if (event != WEBKIT_LOAD_FINISHED) return;
    auto* floor = static_cast<Floor*>(data);
    floor->loaded_ms = probe::ms_since_start();
    webkit_web_view_call_async_javascript_function(view, kFirstPaint, -1, nullptr, nullptr, nullptr, nullptr,
                                                   on_paint, floor);
}

}  // namespace

int main() {
    (void)probe::process_start_boottime_ms();
    platform::gtk::prefer_software_rendering_without_gpu();
    if (!gtk_init_check(nullptr, nullptr)) {
        std::fprintf(stderr, "floor: cannot open the display\n");
        return 1;
    }
    // A web data folder of its own, as the program keeps one.
    const char* data_home = g_get_user_data_dir();
    const std::filesystem::path base = std::filesystem::path(data_home) / "tessarka-floor";
    const std::string data_dir = (base / "data").string(), cache_dir = (base / "cache").string();
    WebKitWebsiteDataManager* data = webkit_website_data_manager_new(
        "base-data-directory", data_dir.c_str(), "base-cache-directory", cache_dir.c_str(), nullptr);
    WebKitWebContext* context = webkit_web_context_new_with_website_data_manager(data);
    const std::string scheme(platform::kOwnScheme);
    WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
    webkit_security_manager_register_uri_scheme_as_secure(security, scheme.c_str());
    webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme.c_str());
    webkit_web_context_register_uri_scheme(context, scheme.c_str(), serve_page, nullptr, nullptr);

    Floor floor;
    floor.loop = g_main_loop_new(nullptr, FALSE);
    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_default_size(GTK_WINDOW(window), 1280, 800);
    GtkWidget* view = webkit_web_view_new_with_context(context);
    gtk_container_add(GTK_CONTAINER(window), view);
    g_signal_connect(view, "load-changed", G_CALLBACK(on_load_changed), &floor);
    const std::string url = std::string(platform::kOwnOrigin) + "/index.html";
    webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), url.c_str());
    gtk_widget_show_all(window);

    g_timeout_add(
        kLimitMs,
        [](gpointer self) -> gboolean {
            std::fprintf(stderr, "floor: no paint within the limit\n");
            g_main_loop_quit(static_cast<Floor*>(self)->loop);
            return G_SOURCE_REMOVE;
        },
        &floor);
    g_main_loop_run(floor.loop);
    gtk_widget_destroy(window);
    g_object_unref(context);
    g_object_unref(data);
    g_main_loop_unref(floor.loop);
    return floor.status;
}
