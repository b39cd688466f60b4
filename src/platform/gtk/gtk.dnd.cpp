// Files dragged in from outside: the four window events, and never a navigation to the file.
//
// WebKit's web views are drag targets themselves. Drags that come from outside the program with
// a URI list (a file manager, the desktop) are taken over here before WebKit sees them, reported
// to the window's handler with positions in physical pixels relative to the view, and accepted
// as a copy; every other drag (text, or a drag inside or between the pages) stays WebKit's.
#include "platform/gtk/gtk.internal.h"

namespace tessarka::platform::gtk {

struct NativeWebView::DragState {
    std::weak_ptr<Core> core;
    NativeWebView* view = nullptr;
    GdkDragContext* context = nullptr;  // the drag taken over (compared only, never used after)
    bool entered = false;               // DragEnter sent
    bool requested = false;             // the URI list was asked for
    bool have_paths = false;
    bool dropping = false;
    std::vector<std::string> paths;
    PhysicalPosition position;
    guint leave_source = 0;

    ~DragState() { cancel_leave(); }

    void cancel_leave() {
        if (leave_source) g_source_remove(leave_source);
        leave_source = 0;
    }
    void reset() {
        cancel_leave();
        context = nullptr;
        entered = requested = have_paths = dropping = false;
        paths.clear();
    }
    void dispatch(WindowEvent event) const {
        const auto c = core.lock();
        if (!c) return;
        const auto win = c->windows.find(view->window_label());
        if (win != c->windows.end()) win->second->dispatch(event);
    }
};

void NativeWebView::DragStateDeleter::operator()(DragState* state) const {
    delete state;
}

namespace {

GdkAtom uri_list() {
    return gdk_atom_intern_static_string("text/uri-list");
}

bool is_file_drag(GdkDragContext* context) {
    GtkWidget* source = gtk_drag_get_source_widget(context);
    if (source && WEBKIT_IS_WEB_VIEW(source)) return false;  // a drag out of one of the pages
    for (GList* t = gdk_drag_context_list_targets(context); t; t = t->next)
        if (GDK_POINTER_TO_ATOM(t->data) == uri_list()) return true;
    return false;
}

PhysicalPosition physical_at(GtkWidget* widget, gint x, gint y) {
    const double scale = std::max(1, gtk_widget_get_scale_factor(widget));
    return PhysicalPosition{x * scale, y * scale};
}

std::vector<std::string> file_paths(GtkSelectionData* selection) {
    std::vector<std::string> paths;
    gchar** uris = gtk_selection_data_get_uris(selection);
    for (gchar** u = uris; u && *u; ++u) {
        if (g_ascii_strncasecmp(*u, "file:", 5) != 0) continue;
        gchar* name = g_filename_from_uri(*u, nullptr, nullptr);
        if (!name) continue;
        gchar* text = g_utf8_make_valid(name, -1);
        paths.emplace_back(text);
        g_free(text);
        g_free(name);
    }
    g_strfreev(uris);
    return paths;
}

NativeWebView::DragState* state_of(gpointer data) {
    return static_cast<NativeWebView*>(data)->drag.get();
}

gboolean on_motion(GtkWidget* widget, GdkDragContext* context, gint x, gint y, guint time, gpointer data) {
    auto* d = state_of(data);
    if (!d) return FALSE;
    if (d->context != context) {
        if (!is_file_drag(context)) return FALSE;  // WebKit's
        d->reset();
        d->context = context;
    }
    d->cancel_leave();  // back over the view before the leave was reported
    gdk_drag_status(context, GDK_ACTION_COPY, time);
    d->position = physical_at(widget, x, y);
    if (d->entered) {
        d->dispatch(WindowEvent{.kind = WindowEventKind::DragOver, .position = d->position});
    } else if (!d->requested) {
        d->requested = true;
        gtk_drag_get_data(widget, context, uri_list(), time);  // DragEnter once the paths are in
    }
    return TRUE;
}

gboolean fire_leave(gpointer data) {
    auto* d = state_of(data);
    if (!d) return G_SOURCE_REMOVE;
    d->leave_source = 0;
    if (d->dropping) return G_SOURCE_REMOVE;
    const bool entered = d->entered;
    d->reset();
    if (entered) d->dispatch(WindowEvent{.kind = WindowEventKind::DragLeave});
    return G_SOURCE_REMOVE;
}

void on_leave(GtkWidget* widget, GdkDragContext* context, guint, gpointer data) {
    auto* d = state_of(data);
    if (!d || d->context != context) return;
    g_signal_stop_emission_by_name(widget, "drag-leave");
    // GTK sends a leave right before every drop: decide once the drop had its chance.
    if (!d->dropping && !d->leave_source) d->leave_source = g_idle_add(fire_leave, data);
}

void finish_drop(NativeWebView::DragState* d, guint time) {
    GdkDragContext* context = d->context;
    WindowEvent event{.kind = WindowEventKind::Drop, .paths = d->paths, .position = d->position};
    d->reset();
    gtk_drag_finish(context, TRUE, FALSE, time);
    d->dispatch(std::move(event));
}

gboolean on_drop(GtkWidget* widget, GdkDragContext* context, gint x, gint y, guint time, gpointer data) {
    auto* d = state_of(data);
    if (!d || d->context != context) return FALSE;
    d->cancel_leave();
    d->dropping = true;
    d->position = physical_at(widget, x, y);
    if (d->have_paths) {
        finish_drop(d, time);
    } else if (!d->requested) {
        d->requested = true;
        gtk_drag_get_data(widget, context, uri_list(), time);
    }
    return TRUE;
}

void on_data(GtkWidget* widget, GdkDragContext* context, gint, gint, GtkSelectionData* selection, guint,
             guint time, gpointer data) {
    auto* d = state_of(data);
    if (!d || d->context != context) return;
    g_signal_stop_emission_by_name(widget, "drag-data-received");
    d->paths = file_paths(selection);
    d->have_paths = true;
    if (d->dropping) {
        finish_drop(d, time);
    } else if (!d->entered) {
        d->entered = true;
        d->dispatch(
            WindowEvent{.kind = WindowEventKind::DragEnter, .paths = d->paths, .position = d->position});
    }
}

}  // namespace

void attach_file_drops(const std::shared_ptr<Core>& core, NativeWebView& view) {
    view.drag.reset(new NativeWebView::DragState());
    view.drag->core = core;
    view.drag->view = &view;
    GtkWidget* widget = GTK_WIDGET(view.widget());
    g_signal_connect(widget, "drag-motion", G_CALLBACK(on_motion), &view);
    g_signal_connect(widget, "drag-leave", G_CALLBACK(on_leave), &view);
    g_signal_connect(widget, "drag-drop", G_CALLBACK(on_drop), &view);
    g_signal_connect(widget, "drag-data-received", G_CALLBACK(on_data), &view);
}

}  // namespace tessarka::platform::gtk
