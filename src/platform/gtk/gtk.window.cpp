/*
 * Runs one top-level GTK window: a GtkWindow holding a GtkLayout, into which web views are placed
 * at logical coordinates. The window and its views are reached through a weakly held Core, and
 * menu shortcuts find them by label at the moment the key is pressed. GTK signals carry the raw
 * window pointer, update the remembered scale, size and maximized state, and pass changes on
 * through one guarded dispatch. Closing is queued on the Core, and destroy() cuts the signals
 * before it frees the widgets, after which the GTK pointers are null.
 */
#include <fmt/format.h>

#include <cmath>
#include <cstdio>
#include <exception>

#include "platform/gtk/gtk.internal.h"
#include "platform/guarded.h"

namespace tessarka::platform::gtk {

// Defined in gtk.webview.cpp; do_add_webview below is the caller, so the two signatures have to
// stay the same.
Result<std::shared_ptr<NativeWebView>> make_webview(const std::shared_ptr<Core>& core,
                                                    const NativeWindow& window, GtkLayout* layout,
                                                    const WebViewOptions& options);

namespace {

// Negative, infinite and NaN values all become 0, and halves round up: 2.5 gives 3, -4 gives 0.
int logical_px(double v) {
    return std::isfinite(v) ? static_cast<int>(std::lround(std::max(0.0, v))) : 0;
}

// GTK counts in logical units, while the page-facing sizes are in device pixels: 800 x 600 at
// scale 2 gives 1600 x 1200. Negatives are cut to 0 before the cast, since an unsigned value would
// wrap to a huge size.
PhysicalSize physical(int width, int height, int scale) {
    return PhysicalSize{static_cast<std::uint32_t>(std::max(0, width) * scale),
                        static_cast<std::uint32_t>(std::max(0, height) * scale)};
}

// The key of an accelerator: one character, or a key name ("F5", "Delete", "PageUp", ...).
guint keyval_of(const std::string& key) {
    // A single character is taken as its code point, so "+" or "a" needs no key name. The cast
    // keeps a byte above 127 from turning negative where char is signed.
    if (key.size() == 1) return gdk_unicode_to_keyval(static_cast<unsigned char>(key[0]));
    static const std::pair<std::string_view, std::string_view> kAliases[] = {
        {"Plus", "plus"},  {"Minus", "minus"},    {"Space", "space"},        {"Enter", "Return"},
        {"Esc", "Escape"}, {"PageUp", "Page_Up"}, {"PageDown", "Page_Down"}, {"Backspace", "BackSpace"},
        {"ArrowUp", "Up"}, {"ArrowDown", "Down"}, {"ArrowLeft", "Left"},     {"ArrowRight", "Right"},
    };
    std::string name = key;
    // Aliases match in any letter case, so "pageup" becomes "Page_Up". Other names go to GDK as
    // written, and its lookup is case-sensitive; an unknown name comes back as GDK_KEY_VoidSymbol,
    // which install_menu tests for.
    for (const auto& [alias, real] : kAliases)
        if (g_ascii_strcasecmp(alias.data(), key.c_str()) == 0) name = real;
    return gdk_keyval_from_name(name.c_str());
}

// What one accelerator needs when it fires. Each closure owns its own copy and deletes it; the
// weak Core and the label, rather than pointers, let it outlive both the Core and the window
// without keeping either alive.
struct MenuAction {
    std::weak_ptr<Core> core;
    std::string window_label;
    MenuRole role = MenuRole::Custom;
    std::string id;
};

// TRUE tells GTK the key is used up; FALSE lets it travel on to the focused widget. Custom items
// go to the application's menu handler by id, the editing roles to the focused web view.
gboolean on_accelerator(GtkAccelGroup*, GObject*, guint, GdkModifierType, gpointer data) {
    const auto* action = static_cast<MenuAction*>(data);
    const auto core = action->core.lock();
    if (!core || !core->app) return FALSE;
    if (action->role == MenuRole::Custom) {
        // A custom item keeps its key even when no menu handler is set, so the page does not see
        // it.
        if (!core->app->options().on_menu) return TRUE;
        // Called from GTK: nothing may unwind through it.
        run_guarded("[platform] menu handler", [&] { core->app->options().on_menu(action->id); });
        return TRUE;
    }
    const auto win = core->windows.find(action->window_label);
    GtkWindow* native = win == core->windows.end() ? nullptr : win->second->widget();
    GtkWidget* focus = native ? gtk_window_get_focus(native) : nullptr;
    if (!focus || !WEBKIT_IS_WEB_VIEW(focus)) return FALSE;  // let the key reach whoever has it
    // Custom has returned above, so the last branch stands for SelectAll.
    const char* command = action->role == MenuRole::Cut     ? WEBKIT_EDITING_COMMAND_CUT
                          : action->role == MenuRole::Copy  ? WEBKIT_EDITING_COMMAND_COPY
                          : action->role == MenuRole::Paste ? WEBKIT_EDITING_COMMAND_PASTE
                                                            : WEBKIT_EDITING_COMMAND_SELECT_ALL;
    webkit_web_view_execute_editing_command(WEBKIT_WEB_VIEW(focus), command);
    return TRUE;
}

// The shortcut an editing role gets when its item names none. Custom has no default, and the empty
// result makes install_menu skip the item.
std::string_view standard_accelerator(MenuRole role) {
    switch (role) {
        case MenuRole::Cut:
            return "CmdOrCtrl+X";
        case MenuRole::Copy:
            return "CmdOrCtrl+C";
        case MenuRole::Paste:
            return "CmdOrCtrl+V";
        case MenuRole::SelectAll:
            return "CmdOrCtrl+A";
        case MenuRole::Custom:
            break;
    }
    return {};
}

}  // namespace

NativeWindow::NativeWindow(std::weak_ptr<Core> core, const WindowOptions& options)
    : core_(std::move(core)), label_(options.label), background_(options.background) {
    window_ = GTK_WINDOW(gtk_window_new(GTK_WINDOW_TOPLEVEL));
    gtk_window_set_title(window_, options.title.c_str());
    gtk_window_set_decorated(window_, options.decorations);
    // A zero, negative or non-finite size ends up as 1, so the window starts with a valid default
    // size.
    const int width = std::max(1, logical_px(options.size.width));
    const int height = std::max(1, logical_px(options.size.height));
    gtk_window_set_default_size(window_, width, height);

    // Alpha is written as a fraction in fixed notation, so 128 becomes 0.501961; the doubled
    // braces come out as single ones in the CSS.
    const GObjectPtr<GtkCssProvider> css(gtk_css_provider_new());
    // The window and the layout that holds the views both paint the background, so no part of
    // the window is ever drawn black before the views have painted.
    const std::string rule = fmt::format("window, layout {{ background-color: rgba({},{},{},{:f}); }}",
                                         background_.r, background_.g, background_.b, background_.a / 255.0);
    gtk_css_provider_load_from_data(css.get(), rule.c_str(), -1, nullptr);
    gtk_style_context_add_provider(gtk_widget_get_style_context(GTK_WIDGET(window_)),
                                   GTK_STYLE_PROVIDER(css.get()), GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);

    layout_ = GTK_LAYOUT(gtk_layout_new(nullptr, nullptr));
    // A provider added to a style context styles that one widget and not its children, so the
    // layout needs it as well.
    gtk_style_context_add_provider(gtk_widget_get_style_context(GTK_WIDGET(layout_)),
                                   GTK_STYLE_PROVIDER(css.get()), GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
    gtk_container_add(GTK_CONTAINER(window_), GTK_WIDGET(layout_));

    // The handlers get a bare pointer to this object, so it must not move or die while they are
    // connected; destroy() disconnects them by that same pointer.
    g_signal_connect(window_, "configure-event", G_CALLBACK(on_configure), this);
    g_signal_connect(window_, "window-state-event", G_CALLBACK(on_window_state), this);
    g_signal_connect(window_, "delete-event", G_CALLBACK(on_delete), this);
    g_signal_connect(window_, "notify::scale-factor", G_CALLBACK(on_scale_factor), this);

    gtk_widget_show(GTK_WIDGET(layout_));
    // GTK leaves the window system's own background of its windows unset, so between the map
    // and GTK's first draw the system shows black there: the background colour is set on the
    // native windows too, which the system then fills at once.
    gtk_widget_realize(GTK_WIDGET(window_));
    // The native fill is opaque even when the background has an alpha; only the CSS rule keeps the
    // transparency.
    const GdkRGBA fill{background_.r / 255.0, background_.g / 255.0, background_.b / 255.0, 1.0};
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    gdk_window_set_background_rgba(gtk_widget_get_window(GTK_WIDGET(window_)), &fill);
    // The layout's children live in a separate bin window, which is null while the layout is
    // unrealized.
    if (GdkWindow* bin = gtk_layout_get_bin_window(layout_)) gdk_window_set_background_rgba(bin, &fill);
    G_GNUC_END_IGNORE_DEPRECATIONS
    gtk_widget_show(GTK_WIDGET(window_));
    // Starting values for on_configure to compare with: a first event that reports the requested
    // size at this scale raises no Resized.
    last_scale_ = std::max(1, gtk_widget_get_scale_factor(GTK_WIDGET(window_)));
    last_size_ = physical(width, height, last_scale_);
}

// GTK may only be touched from its own thread, so the widgets are torn down here only while the
// Core lives and this is its UI thread.
NativeWindow::~NativeWindow() {
    const auto core = core_.lock();
    if (core && core->on_ui()) destroy();
}

// Can be called repeatedly. The flag and the cleared handler come first, and the signals are cut
// before gtk_widget_destroy, so nothing emitted during the teardown reaches this object. The
// layout and the accelerator group are borrowed from the window and go with it, hence the nulls.
void NativeWindow::destroy() {
    if (closed_) return;
    closed_ = true;
    handler_ = nullptr;
    if (!window_) return;
    g_signal_handlers_disconnect_by_data(window_, this);
    gtk_widget_destroy(GTK_WIDGET(window_));
    window_ = nullptr;
    layout_ = nullptr;
    accels_ = nullptr;
}

// The scale is read afresh rather than taken from last_scale_, which changes only when
// on_scale_factor runs.
Result<PhysicalSize> NativeWindow::do_inner_size() const {
    int width = 0, height = 0;
    gtk_window_get_size(window_, &width, &height);
    return physical(width, height, std::max(1, gtk_widget_get_scale_factor(GTK_WIDGET(window_))));
}

Result<double> NativeWindow::do_scale_factor() const {
    return static_cast<double>(std::max(1, gtk_widget_get_scale_factor(GTK_WIDGET(window_))));
}

Status NativeWindow::do_show() {
    gtk_widget_show(GTK_WIDGET(window_));
    return Ok();
}

Status NativeWindow::do_unminimize() {
    gtk_window_deiconify(window_);
    return Ok();
}

Status NativeWindow::do_focus() {
    // Window managers use the time of the user's event to decide whether a window may take the
    // focus.
    gtk_window_present_with_time(window_, gtk_get_current_event_time());
    return Ok();
}

Status NativeWindow::do_minimize() {
    gtk_window_iconify(window_);
    return Ok();
}

Status NativeWindow::do_maximize() {
    gtk_window_maximize(window_);
    return Ok();
}

Status NativeWindow::do_unmaximize() {
    gtk_window_unmaximize(window_);
    return Ok();
}

Status NativeWindow::do_start_drag() {
    GdkWindow* native = gtk_widget_get_window(GTK_WIDGET(window_));
    if (!native) return Err(fmt::format("window `{}` is not shown", label_));
    GdkSeat* seat = gdk_display_get_default_seat(gdk_window_get_display(native));
    GdkDevice* pointer = seat ? gdk_seat_get_pointer(seat) : nullptr;
    if (!pointer) return Err("no pointer to drag the window with");
    // Both the position query and the move drag work in root-window coordinates, so x and y need
    // no conversion.
    int x = 0, y = 0;
    gdk_device_get_position(pointer, nullptr, &x, &y);
    // The page asks from a mouse-down handler, so the primary button is the one held.
    gdk_window_begin_move_drag_for_device(native, pointer, 1, x, y, gtk_get_current_event_time());
    return Ok();
}

// The window is not torn down inside the call or signal that asked for it. The queued task carries
// the label and a weak Core, not this object, which may be gone when it runs.
Status NativeWindow::do_close() {
    const auto core = core_.lock();
    std::weak_ptr<Core> weak = core;
    const std::string label = label_;
    return core->post([weak, label] {
        if (const auto c = weak.lock()) c->close_window(label);
    });
}

// Looks through the views of the whole Core, not just this window's children, so a label is taken
// whichever window holds it.
bool NativeWindow::webview_exists(std::string_view label) const {
    const auto core = core_.lock();
    return core && core->webviews.contains(label);
}

// A failed make_webview leaves no trace in either list. The view's signal handlers look it up by
// label in core->webviews, so it answers to them only once it is entered here.
Result<std::shared_ptr<WebView>> NativeWindow::do_add_webview(const WebViewOptions& options) {
    const auto core = core_.lock();
    auto view = make_webview(core, *this, layout_, options);
    if (!view.ok()) return Err(view.error());
    core->webviews.emplace(options.label, *view);
    children.push_back(options.label);
    return std::shared_ptr<WebView>(*view);
}

void NativeWindow::dispatch(const WindowEvent& event) {
    // The copy also keeps the running function alive if the handler leads to destroy(), which
    // clears handler_.
    const WindowEventHandler handler = handler_;  // the handler may replace itself
    if (!handler) return;
    run_guarded("[platform] window event handler of ", label_, [&] { handler(event); });
}

void NativeWindow::install_menu(const Menu& menu) {
    if (closed_) return;
    // Removing the old group drops the window's reference, the last one, and that frees its
    // closures with their MenuAction copies.
    if (accels_) gtk_window_remove_accel_group(window_, accels_);
    accels_ = gtk_accel_group_new();
    for (const auto& sub : menu.submenus) {
        for (const auto& item : sub.items) {
            const std::string_view text = item.accelerator.empty() ? standard_accelerator(item.role)
                                                                   : std::string_view(item.accelerator);
            if (text.empty()) continue;
            const auto acc = parse_accelerator(text);
            if (!acc.ok()) continue;  // set_menu refused it already
            const guint key = keyval_of(acc->key);
            if (key == GDK_KEY_VoidSymbol || key == 0) {
                std::fprintf(stderr, "[platform] accelerator %.*s: unknown key\n",
                             static_cast<int>(text.size()), text.data());
                continue;
            }
            guint mods = 0;
            if (acc->control) mods |= GDK_CONTROL_MASK;
            if (acc->alt) mods |= GDK_MOD1_MASK;
            if (acc->shift) mods |= GDK_SHIFT_MASK;
            if (acc->super) mods |= GDK_SUPER_MASK;
            auto* action = new MenuAction{core_, label_, item.role, item.id};
            // The closure starts with a floating reference that the accelerator group takes over,
            // so it and its action live as long as the group.
            GClosure* closure =
                g_cclosure_new(G_CALLBACK(on_accelerator), action,
                               [](gpointer data, GClosure*) { delete static_cast<MenuAction*>(data); });
            gtk_accel_group_connect(accels_, key, static_cast<GdkModifierType>(mods), GTK_ACCEL_VISIBLE,
                                    closure);
        }
    }
    // The window has to take its reference before the creating one is dropped, or the group would
    // be freed at once.
    gtk_window_add_accel_group(window_, accels_);
    g_object_unref(accels_);  // the window holds it
}

// GTK sends this for moves too, so only a changed size is reported. FALSE lets GTK go on with its
// own handling of the event.
gboolean NativeWindow::on_configure(GtkWidget*, GdkEventConfigure* event, gpointer self) {
    auto* win = static_cast<NativeWindow*>(self);
    const PhysicalSize size = physical(event->width, event->height, win->last_scale_);
    if (size != win->last_size_) {
        win->last_size_ = size;
        win->dispatch(WindowEvent{.kind = WindowEventKind::Resized, .size = size});
    }
    return FALSE;
}

void NativeWindow::on_scale_factor(GObject*, GParamSpec*, gpointer self) {
    auto* win = static_cast<NativeWindow*>(self);
    const int scale = std::max(1, gtk_widget_get_scale_factor(GTK_WIDGET(win->window_)));
    if (scale == win->last_scale_) return;
    int width = 0, height = 0;
    gtk_window_get_size(win->window_, &width, &height);
    // Both values are stored before the dispatch, so a configure-event that follows with the same
    // logical size is not reported again as Resized. Going from scale 1 to 2 at 800 x 600 stores
    // 1600 x 1200.
    win->last_scale_ = scale;
    win->last_size_ = physical(width, height, scale);
    win->dispatch(WindowEvent{.kind = WindowEventKind::ScaleFactorChanged,
                              .size = win->last_size_,
                              .scale_factor = static_cast<double>(scale)});
}

// Maximizing is only a request to the window manager, so maximized_ follows the state reported
// here and is not set by do_maximize.
gboolean NativeWindow::on_window_state(GtkWidget*, GdkEventWindowState* event, gpointer self) {
    static_cast<NativeWindow*>(self)->maximized_ =
        (event->new_window_state & GDK_WINDOW_STATE_MAXIMIZED) != 0;
    return FALSE;
}

gboolean NativeWindow::on_delete(GtkWidget*, GdkEvent*, gpointer self) {
    // The window manager's close goes the same queued way as close().
    (void)static_cast<NativeWindow*>(self)->close();
    // TRUE stops GTK's default response, which would destroy the window at once, ahead of the
    // queued close.
    return TRUE;
}

}  // namespace tessarka::platform::gtk
