// The three URI schemes of the GTK backend: the own origin (embedded files), the local-file
// protocol and the command bridge. WebKit calls each handler on the UI thread.
#include <gio/gio.h>

#include <cstdio>
#include <cstring>

#include "platform/asset.h"
#include "platform/gtk/gtk.internal.h"
#include "platform/reply_object.h"

// A stream that ends after a fixed number of bytes of another stream: the body of a byte range.
// Only the blocking read is given; GIO runs it on its worker threads for WebKit's async reads.
extern "C" {
// The stream takes no lock: GInputStream lets only one operation be pending at a time, so
// remaining changes in one read at a time even though reads run on worker threads.
typedef struct {
    // Must stay the first member, because GObject treats a pointer to this struct as a pointer to
    // its parent.
    GInputStream parent;
    // An owned reference, released in dispose. It must already stand at the first byte to deliver,
    // since reads never seek.
    GInputStream* base;
    // Bytes still to hand out; at 0 the stream reports its end without touching the base.
    guint64 remaining;
} TsrSliceStream;
typedef struct {
    GInputStreamClass parent_class;
} TsrSliceStreamClass;
}

// Defines tsr_slice_stream_get_type and the parent class pointer that dispose chains up through.
// It expects the class_init and init functions below under exactly these names.
G_DEFINE_TYPE(TsrSliceStream, tsr_slice_stream, G_TYPE_INPUT_STREAM)

static gssize tsr_slice_stream_read(GInputStream* stream, void* buffer, gsize count,
                                    GCancellable* cancellable, GError** error) {
    auto* self = reinterpret_cast<TsrSliceStream*>(stream);
    // Caps each read at what is left of the range: with 10 bytes remaining and a 4096-byte buffer
    // it asks for 10, and the next call returns 0, which GIO takes as the end.
    const gsize n = static_cast<gsize>(std::min<guint64>(count, self->remaining));
    if (n == 0) return 0;
    const gssize got = g_input_stream_read(self->base, buffer, n, cancellable, error);
    // Counts what really arrived, as the base may return less than asked. An end (0) or an error
    // (-1) leaves the count alone and is passed on as it is.
    if (got > 0) self->remaining -= static_cast<guint64>(got);
    return got;
}

static gboolean tsr_slice_stream_close(GInputStream* stream, GCancellable* cancellable, GError** error) {
    auto* self = reinterpret_cast<TsrSliceStream*>(stream);
    return self->base ? g_input_stream_close(self->base, cancellable, error) : TRUE;
}

// GObject may run dispose more than once, so the base is cleared to null here, and close accepts a
// missing base.
static void tsr_slice_stream_dispose(GObject* object) {
    // The parent closes the stream (through close_fn) while the base is still there.
    G_OBJECT_CLASS(tsr_slice_stream_parent_class)->dispose(object);
    g_clear_object(&reinterpret_cast<TsrSliceStream*>(object)->base);
}

// No skip function is set: GInputStream's default one then goes through read_fn, so skipped bytes
// count against the range too.
static void tsr_slice_stream_class_init(TsrSliceStreamClass* klass) {
    G_OBJECT_CLASS(klass)->dispose = tsr_slice_stream_dispose;
    G_INPUT_STREAM_CLASS(klass)->read_fn = tsr_slice_stream_read;
    G_INPUT_STREAM_CLASS(klass)->close_fn = tsr_slice_stream_close;
}

// A new stream is empty until its creator sets both fields, so reading it early ends at once
// instead of using a null base.
static void tsr_slice_stream_init(TsrSliceStream* self) {
    self->base = nullptr;
    self->remaining = 0;
}

namespace tessarka::platform::gtk {
namespace {

using Headers = std::vector<std::pair<std::string, std::string>>;

// The user data of all three handlers is a heap-allocated weak pointer, made in register_schemes
// and freed by free_weak_core. Handlers must lock it and deal with an application that has gone.
std::weak_ptr<Core>* weak_core(gpointer data) {
    return static_cast<std::weak_ptr<Core>*>(data);
}

// Gives an empty string both for an absent header and for an empty one; callers that must tell
// these apart ask has_header first.
std::string header(WebKitURISchemeRequest* request, const char* name) {
    SoupMessageHeaders* headers = webkit_uri_scheme_request_get_http_headers(request);
    const char* value = headers ? soup_message_headers_get_one(headers, name) : nullptr;
    return value ? value : "";
}

bool has_header(WebKitURISchemeRequest* request, const char* name) {
    SoupMessageHeaders* headers = webkit_uri_scheme_request_get_http_headers(request);
    return headers && soup_message_headers_get_one(headers, name) != nullptr;
}

std::string method_of(WebKitURISchemeRequest* request) {
    const char* method = webkit_uri_scheme_request_get_http_method(request);
    return method ? method : "GET";
}

std::string view_uri(WebKitWebView* view) {
    const char* uri = view ? webkit_web_view_get_uri(view) : nullptr;
    return uri ? uri : "";
}

// Answers with `stream` (taken) of `length` bytes.
void finish(WebKitURISchemeRequest* request, int status, GInputStream* stream, gint64 length,
            std::string_view content_type, const Headers& headers) {
    // The response takes its own reference to the stream, so this one is dropped on return. The
    // stream must not be used by the caller afterwards.
    const GObjectPtr<GInputStream> taken(stream);
    const GObjectPtr<WebKitURISchemeResponse> owned(webkit_uri_scheme_response_new(stream, length));
    WebKitURISchemeResponse* response = owned.get();
    webkit_uri_scheme_response_set_status(response, static_cast<guint>(status), nullptr);
    // WebKit's content type is the bare MIME type, so parameters are cut off: "text/plain;
    // charset=utf-8" becomes "text/plain". Without a semicolon find gives npos and the whole text
    // is kept. The full value still goes out in the Content-Type header below.
    const std::string mime(content_type.substr(0, content_type.find(';')));
    webkit_uri_scheme_response_set_content_type(response, mime.c_str());
    SoupMessageHeaders* soup = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
    for (const auto& [name, value] : headers) soup_message_headers_append(soup, name.c_str(), value.c_str());
    // Replace, not append, so that a Content-Type among the given headers does not end up beside
    // this one.
    if (!content_type.empty())
        soup_message_headers_replace(soup, "Content-Type", std::string(content_type).c_str());
    webkit_uri_scheme_response_set_http_headers(response, soup);  // takes the headers
    webkit_uri_scheme_request_finish_with_response(request, response);
}

void finish_bytes(WebKitURISchemeRequest* request, int status, std::string body,
                  std::string_view content_type, const Headers& headers) {
    // The body moves to the heap so that the GBytes can use its buffer without a copy. The data
    // pointer is taken only after the move, because a short string keeps its characters inside the
    // object itself. The free function deletes the string once the last user of the bytes is done.
    auto* owned = new std::string(std::move(body));
    GBytes* bytes = g_bytes_new_with_free_func(
        owned->data(), owned->size(), [](gpointer p) { delete static_cast<std::string*>(p); }, owned);
    const auto length = static_cast<gint64>(g_bytes_get_size(bytes));
    GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
    // The memory stream holds its own reference to the bytes, so the body outlives this function
    // until WebKit has read it.
    g_bytes_unref(bytes);
    finish(request, status, stream, length, content_type, headers);
}

// ---- tessarka-app://localhost: the embedded files

void serve_own(WebKitURISchemeRequest* request, gpointer data) {
    const auto core = weak_core(data)->lock();
    const char* path = webkit_uri_scheme_request_get_path(request);
    std::optional<OwnFile> file;
    if (core && core->app && core->app->options().own_files) {
        // An exception must not unwind through WebKit's C frames, so a failing lookup is logged
        // and then answered with 404, just like a file that does not exist.
        try {
            file = core->app->options().own_files(path && *path ? path : "/");
        } catch (const std::exception& e) {
            std::fprintf(stderr, "[platform] serving %s failed: %s\n", path ? path : "/", e.what());
        }
    }
    if (!file) return finish_bytes(request, 404, "not found", "text/plain; charset=utf-8", {});
    finish_bytes(request, 200, std::move(file->bytes), file->content_type, {});
}

// ---- asset://localhost/<encoded path>: local files for own pages

void serve_asset(WebKitURISchemeRequest* request, gpointer data) {
    const auto core = weak_core(data)->lock();
    if (!core || !core->app)
        return finish_bytes(request, 503, "unavailable", "text/plain; charset=utf-8", {});
    const std::string method = method_of(request);
    WebKitWebView* view = webkit_uri_scheme_request_get_web_view(request);

    // Own pages only: the view shows an own document, and the request names no other document
    // (fetches carry Origin, subresource loads a Referer; neither may point elsewhere).
    const bool from_own = is_own_origin(view_uri(view)) &&
                          (!has_header(request, "Origin") || header(request, "Origin") == kOwnOrigin) &&
                          (!has_header(request, "Referer") || is_own_origin(header(request, "Referer")));
    // The preflight a browser sends before a cross-origin fetch with a Range header. It is settled
    // before the method check, which would refuse OPTIONS with 405. The page may reuse the
    // permission for 600 seconds, that is ten minutes.
    if (method == "OPTIONS") {
        if (!from_own) return finish_bytes(request, 403, "forbidden", "text/plain; charset=utf-8", {});
        return finish_bytes(request, 204, "", "text/plain",
                            {{"Access-Control-Allow-Origin", std::string(kOwnOrigin)},
                             {"Access-Control-Allow-Methods", "GET, HEAD"},
                             {"Access-Control-Allow-Headers", "Range"},
                             {"Access-Control-Max-Age", "600"}});
    }
    if (method != "GET" && method != "HEAD")
        return finish_bytes(request, 405, "method not allowed", "text/plain; charset=utf-8", {});

    AssetRequest asset;
    const char* path = webkit_uri_scheme_request_get_path(request);
    asset.path = path ? path : "";
    if (has_header(request, "Range")) asset.range = header(request, "Range");
    // Only the preflight is refused here; for GET and HEAD the result goes into the plan, which
    // decides the status.
    asset.from_own_origin = from_own;
    const AssetResponse plan = plan_asset_response(asset, core->app->app_data_dir());

    std::string content_type;
    Headers headers;
    for (const auto& [name, value] : plan.headers) {
        // The type is pulled out because finish sets it in two places, the MIME type and the
        // header. Header names are compared without regard to case.
        if (g_ascii_strcasecmp(name.c_str(), "Content-Type") == 0) {
            content_type = value;
        } else if (g_ascii_strcasecmp(name.c_str(), "Content-Length") != 0) {
            headers.emplace_back(name, value);  // WebKit sets the length from the stream's
        }
    }
    // Any other status is final: no file is opened, and the plan's error text becomes the body,
    // still with the plan's headers.
    if (plan.status != 200 && plan.status != 206)
        return finish_bytes(request, plan.status, plan.error, content_type, headers);

    GError* error = nullptr;
    GFileInputStream* input =
        g_file_read(GObjectPtr<GFile>(g_file_new_for_path(plan.file.c_str())).get(), nullptr, &error);
    // The stream counts from the current position, so the start of the range is reached here. An
    // offset of 100 with a length of 50 delivers bytes 100 to 149.
    if (input && plan.offset > 0 &&
        !g_seekable_seek(G_SEEKABLE(input), static_cast<goffset>(plan.offset), G_SEEK_SET, nullptr, &error)) {
        // A failed seek is treated like a failed open: clearing the input leads into the next
        // branch, which reports the seek's error text and frees it.
        g_clear_object(&input);
    }
    if (!input) {
        // The plan's headers are not used for this answer, so the permission for own pages to read
        // it is given explicitly.
        return finish_bytes(request, 404, take_error(error), "text/plain; charset=utf-8",
                            {{"Access-Control-Allow-Origin", std::string(kOwnOrigin)}});
    }
    auto* slice = static_cast<TsrSliceStream*>(g_object_new(tsr_slice_stream_get_type(), nullptr));
    // Hands over the reference from g_file_read; the slice releases it when it is disposed.
    slice->base = G_INPUT_STREAM(input);
    // HEAD gets the same status and headers with an empty stream, so the opened file is never
    // read. The length passed to finish has to agree with this value.
    slice->remaining = method == "HEAD" ? 0 : plan.length;
    finish(request, plan.status, G_INPUT_STREAM(slice),
           static_cast<gint64>(method == "HEAD" ? 0 : plan.length), content_type, headers);
}

// ---- tessarka-ipc://localhost/bytes/<command>: the command bridge for raw bodies

// One bridge request waiting for its answer. The request object is a GObject of the UI thread:
// it is answered there, and released there through a ReplyObject, whichever thread lets the last
// copy of the call's reply go.
struct PendingRequest {
    // Taken in the constructor because the answer may come long after the scheme handler has
    // returned.
    WebKitURISchemeRequest* request = nullptr;  // our reference
    std::string origin_header;
    std::unique_ptr<ReplyObject> hold;

    PendingRequest(WebKitURISchemeRequest* r, std::string origin, const std::shared_ptr<Core>& core)
        : request(WEBKIT_URI_SCHEME_REQUEST(g_object_ref(r))), origin_header(std::move(origin)) {
        std::weak_ptr<Core> weak = core;
        // The release captures the raw pointer, not this object, which may already be going away
        // when it runs. The core is held weakly so that a waiting request does not keep the
        // application alive.
        hold = std::make_unique<ReplyObject>([r = request] { g_object_unref(r); }, core->ui_thread,
                                             [weak](std::function<void()> job) {
                                                 const auto alive = weak.lock();
                                                 return alive ? alive->post(std::move(job))
                                                              : Status(event_loop_gone());
                                             });
    }
    PendingRequest(const PendingRequest&) = delete;
    PendingRequest& operator=(const PendingRequest&) = delete;
};

// The allowed origin repeats the caller's own instead of being a fixed value, so Vary tells caches
// that the answer depends on it.
Headers bridge_headers(const std::string& origin_header) {
    Headers headers{{"Cache-Control", "no-store"}, {"Vary", "Origin"}};
    // The caller may read the answer (refusals included); admission never depends on it.
    if (!origin_header.empty()) headers.emplace_back("Access-Control-Allow-Origin", origin_header);
    return headers;
}

// Must run on the UI thread. Success is sent as JSON with 200 and a failure as plain text with
// 400, so the page can tell them apart by status; the value itself is sent unchanged.
void answer_bridge(const PendingRequest& pending, const Answer& answer) {
    if (answer.ok) {
        finish_bytes(pending.request, 200, answer.value, "application/json",
                     bridge_headers(pending.origin_header));
    } else {
        finish_bytes(pending.request, 400, answer.value, "text/plain; charset=utf-8",
                     bridge_headers(pending.origin_header));
    }
}

std::string read_body(WebKitURISchemeRequest* request) {
    std::string body;
    // WebKit hands over a reference to the body stream, or null when the request has no body,
    // which gives an empty string.
    const GObjectPtr<GInputStream> stream(webkit_uri_scheme_request_get_http_body(request));
    if (!stream) return body;
    char buffer[65536];
    while (true) {
        // Each pass adds at most 65536 bytes, so a body of 70000 bytes needs at least two.
        const gssize n = g_input_stream_read(stream.get(), buffer, sizeof buffer, nullptr, nullptr);
        if (n <= 0) break;
        body.append(buffer, static_cast<std::size_t>(n));
    }
    return body;
}

// Runs on the UI thread and usually ends before the answer exists: it works out who is calling,
// gathers the body and passes the call on with a reply that finishes the request later. Refusals
// are answered directly.
void serve_bridge(WebKitURISchemeRequest* request, gpointer data) {
    const auto core = weak_core(data)->lock();
    const std::string origin_header = header(request, "Origin");
    if (!core || !core->app)
        return finish_bytes(request, 503, "the application is gone", "text/plain; charset=utf-8",
                            bridge_headers(origin_header));
    if (method_of(request) != "POST")
        return finish_bytes(request, 405, "method not allowed", "text/plain; charset=utf-8", {});
    const char* floor_path = webkit_uri_scheme_request_get_path(request);
    if (core->transport_floors && floor_path && floor_path == kFloorPath)
        return finish_bytes(request, 200, "null", "application/json", bridge_headers(origin_header));

    // The labels below come from the view that WebKit names for the request, not from anything the
    // page sent, so a page cannot claim to be another view.
    const auto view = core->view_of(webkit_uri_scheme_request_get_web_view(request));
    if (!view)
        return finish_bytes(request, 404, "unknown web view", "text/plain; charset=utf-8",
                            bridge_headers(origin_header));

    const char* raw_path = webkit_uri_scheme_request_get_path(request);
    std::string_view path = raw_path ? raw_path : "";
    // Calls with a JSON body go by script message (gtk.bridge.cpp); this address carries only
    // the calls whose body is raw bytes.
    if (path.starts_with("/bytes/")) {
        // Drops the 7 characters of "/bytes/"; the rest is the encoded command name, so
        // "/bytes/save%20as" calls "save as".
        path.remove_prefix(7);
    } else {
        return finish_bytes(request, 404, "unknown bridge address", "text/plain; charset=utf-8",
                            bridge_headers(origin_header));
    }

    CommandCall call;
    call.name = percent_decode(path);
    call.webview_label = view->label();
    call.window_label = view->window_label();
    // The calling document's origin: WebKit writes the Origin header of every fetch from the
    // document that made it, and a page cannot set it. Without one (a navigation, an image)
    // the call has no known caller. An own-origin frame inside a foreign top document counts as
    // that document.
    const std::string top = view_uri(view->widget());
    // Without the header the origin is the text "null", the form browsers use for an opaque
    // origin, so it cannot equal the own origin.
    if (!has_header(request, "Origin")) {
        call.origin = "null";
    } else if (origin_header == kOwnOrigin && !is_own_origin(top)) {
        call.origin = origin_of(top);
    } else {
        call.origin = origin_header;
    }
    // The full address is given only when the caller has the same origin as a foreign top
    // document. For own pages, and for frames whose origin differs from the top one, page_url
    // stays unset, as the top address would not describe the caller.
    if (call.origin != kOwnOrigin && call.origin == origin_of(top)) call.page_url = top;

    std::string body = read_body(request);
    call.body = CommandBody::bytes(std::vector<std::uint8_t>(body.begin(), body.end()));

    // Shared between the reply and the job it may post; when the last copy goes, the ReplyObject
    // gives up the request on the UI thread.
    auto pending = std::make_shared<PendingRequest>(request, origin_header, core);
    std::weak_ptr<Core> weak = core;
    // The reply may be used on any thread. On the UI thread it answers directly; elsewhere it
    // posts a job that carries the answer and keeps the request alive until it has run. With the
    // core gone there is no loop left to answer on, so it only returns.
    call.reply = Reply(call.name, [pending, weak](Answer answer) {
        const auto c = weak.lock();
        if (!c) return;
        if (c->on_ui()) return answer_bridge(*pending, answer);
        (void)c->post([pending, answer = std::move(answer)] { answer_bridge(*pending, answer); });
    });
    core->app->serve_call(std::move(call));
}

void free_weak_core(gpointer data) {
    delete weak_core(data);
}

}  // namespace

// Lets pages use the three schemes and connects each to its handler.
void register_schemes(const std::shared_ptr<Core>& core, WebKitWebContext* context) {
    WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
    // Copied into strings because WebKit wants null-terminated names, which a string_view does not
    // promise.
    const std::string own(kOwnScheme), asset(kAssetScheme), ipc(kIpcScheme);
    for (const std::string* scheme : {&own, &asset, &ipc}) {
        // Secure keeps WebKit from blocking these addresses as mixed content on https pages.
        // CORS-enabled lets pages of other origins fetch them at all, with the response headers
        // deciding what they may read.
        webkit_security_manager_register_uri_scheme_as_secure(security, scheme->c_str());
        webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme->c_str());
    }
    // Each registration gets its own weak pointer, since WebKit frees each one separately. A
    // shared_ptr here would form a cycle, as the core itself owns a web context.
    webkit_web_context_register_uri_scheme(context, own.c_str(), serve_own, new std::weak_ptr<Core>(core),
                                           free_weak_core);
    webkit_web_context_register_uri_scheme(context, asset.c_str(), serve_asset, new std::weak_ptr<Core>(core),
                                           free_weak_core);
    webkit_web_context_register_uri_scheme(context, ipc.c_str(), serve_bridge, new std::weak_ptr<Core>(core),
                                           free_weak_core);
}

}  // namespace tessarka::platform::gtk
