// The command bridge's transport: a WebKit script message handler with reply.
//
// Every view's content manager registers the handler `kBridgeHandler`. The page API posts each
// call with a JSON body as [key, name, JSON text] and receives one string: "1" + the JSON answer,
// or "0" + the error text. (WebKit hands a message to the UI process as plain JavaScript values:
// a byte array would arrive as an object of numbers, so calls with a raw body keep going through
// fetch() to the bridge scheme, gtk.schemes.cpp, which streams the bytes as they are.)
//
// Script message handlers are visible in every frame of a view, and a message does not say which
// frame sent it. So the caller is told apart by keys that only the engine hands out: each view
// has two random keys, and its page API script is injected into top-level documents only, with
// the own key into documents on the own origin (by the user script's allow list, which WebKit
// matches against the document's address) and the top key into every other top-level document.
// Frames get neither. A call is taken as the own origin only when it carries the own key and the
// view still shows an own document; with the top key it is the view's current (outside) document;
// without a valid key it has no known caller (origin "null"). Admission then goes through the
// layer's permission check as for every call, so refusals read "Command {name} not allowed by ACL".
#include <cstdio>

#include "platform/gtk/gtk.internal.h"
#include "platform/reply_object.h"
#include "support/uuid.h"

namespace tessarka::platform::gtk {
namespace {

struct BridgeLink {
    std::weak_ptr<Core> core;
    std::string label;
    BridgeKeys keys;
};

// One call waiting for its answer: the reply and the JavaScript context the answer is made in,
// both references of the UI thread. The last copy of a call's reply may end on a worker thread,
// so their release goes through a ReplyObject, which always lets them go on the UI thread.
struct PendingMessage {
    WebKitScriptMessageReply* reply = nullptr;
    JSCContext* context = nullptr;
    std::unique_ptr<ReplyObject> hold;

    PendingMessage(WebKitScriptMessageReply* r, JSCContext* c, const std::shared_ptr<Core>& core)
        : reply(webkit_script_message_reply_ref(r)), context(JSC_CONTEXT(g_object_ref(c))) {
        std::weak_ptr<Core> weak = core;
        hold = std::make_unique<ReplyObject>(
            [r = reply, c = context] {
                webkit_script_message_reply_unref(r);
                g_object_unref(c);
            },
            core->ui_thread,
            [weak](std::function<void()> job) {
                const auto alive = weak.lock();
                return alive ? alive->post(std::move(job)) : Status(event_loop_gone());
            });
    }
    PendingMessage(const PendingMessage&) = delete;
    PendingMessage& operator=(const PendingMessage&) = delete;
};

void return_text(WebKitScriptMessageReply* reply, JSCContext* context, const std::string& text) {
    GBytes* bytes = g_bytes_new_static(text.data(), text.size());
    const GObjectPtr<JSCValue> value(jsc_value_new_string_from_bytes(context, bytes));
    g_bytes_unref(bytes);
    webkit_script_message_reply_return_value(reply, value.get());
}

void answer_message(const PendingMessage& pending, const Answer& answer) {
    return_text(pending.reply, pending.context, (answer.ok ? "1" : "0") + answer.value);
}

bool same_key(std::string_view given, const std::string& key) {
    if (given.size() != key.size() || key.empty()) return false;
    unsigned char diff = 0;
    for (std::size_t i = 0; i < key.size(); ++i) diff |= static_cast<unsigned char>(given[i] ^ key[i]);
    return diff == 0;
}

std::string string_at(JSCValue* array, guint index) {
    const GObjectPtr<JSCValue> item(jsc_value_object_get_property_at_index(array, index));
    std::string out;
    if (item && jsc_value_is_string(item.get())) {
        GBytes* bytes = jsc_value_to_string_as_bytes(item.get());
        gsize size = 0;
        const auto* data = static_cast<const char*>(g_bytes_get_data(bytes, &size));
        out.assign(data ? data : "", size);
        g_bytes_unref(bytes);
    }
    return out;
}

gboolean on_bridge_message(WebKitUserContentManager*, JSCValue* message, WebKitScriptMessageReply* reply,
                           gpointer data) {
    const auto* link = static_cast<const BridgeLink*>(data);
    JSCContext* context = jsc_value_get_context(message);
    const auto core = link->core.lock();
    if (!core || !core->app) {
        return_text(reply, context, "0the application is gone");
        return TRUE;
    }
    if (core->transport_floors && jsc_value_is_string(message)) {
        return_text(reply, context, "1null");
        return TRUE;
    }
    const auto found = core->webviews.find(link->label);
    const auto view = found == core->webviews.end() ? nullptr : found->second;
    if (!view || !view->widget()) {
        return_text(reply, context, "0unknown web view");
        return TRUE;
    }
    if (!jsc_value_is_array(message)) {
        return_text(reply, context, "0the command bridge got a malformed call");
        return TRUE;
    }

    CommandCall call;
    call.name = string_at(message, 1);
    call.webview_label = view->label();
    call.window_label = view->window_label();
    const std::string key = string_at(message, 0);
    const char* uri = webkit_web_view_get_uri(view->widget());
    const std::string top = uri ? uri : "";
    const std::string top_origin = origin_of(top);
    if (same_key(key, link->keys.own)) {
        // An own document of this view; if the view has moved on to an outside document since,
        // the call counts as that document's.
        call.origin = top_origin;
    } else if (same_key(key, link->keys.top) && top_origin != kOwnOrigin) {
        call.origin = top_origin;
    } else {
        // A frame, or an outside document's call that arrived after the view moved to an own one.
        call.origin = "null";
    }
    if (call.origin != kOwnOrigin && call.origin == top_origin) call.page_url = top;

    std::string body = string_at(message, 2);
    call.body = CommandBody::json(body.empty() ? "{}" : std::move(body));

    auto pending = std::make_shared<PendingMessage>(reply, context, core);
    std::weak_ptr<Core> weak = core;
    call.reply = Reply(call.name, [pending, weak](Answer answer) {
        const auto c = weak.lock();
        if (!c) return;
        if (c->on_ui()) return answer_message(*pending, answer);
        (void)c->post([pending, answer = std::move(answer)] { answer_message(*pending, answer); });
    });
    core->app->serve_call(std::move(call));
    return TRUE;
}

}  // namespace

std::string new_bridge_key() {
    auto key = random_hex(16);
    if (key.ok()) return std::move(*key);
    // Without the kernel's randomness no key can be trusted: the view then admits no own-origin
    // call at all (an empty key never matches).
    std::fprintf(stderr, "[platform] no random bytes for the bridge key: %s\n", key.error().c_str());
    return {};
}

void attach_bridge(const std::shared_ptr<Core>& core, WebKitUserContentManager* content,
                   const std::string& label, const BridgeKeys& keys) {
    webkit_user_content_manager_register_script_message_handler_with_reply(content, kBridgeHandler, nullptr);
    auto* link = new BridgeLink{core, label, keys};
    g_signal_connect_data(
        content, (std::string("script-message-with-reply-received::") + kBridgeHandler).c_str(),
        G_CALLBACK(on_bridge_message), link,
        [](gpointer p, GClosure*) { delete static_cast<BridgeLink*>(p); }, GConnectFlags(0));
}

}  // namespace tessarka::platform::gtk
