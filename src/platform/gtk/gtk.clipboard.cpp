// Images on the system clipboard. The clipboard belongs to the UI thread: a worker's image is
// handed over there and the worker waits for the outcome.
#include <algorithm>
#include <future>

#include "platform/gtk/gtk.internal.h"

namespace tessarka::platform::gtk {

Status put_image_on_clipboard(const RgbaImage& image) {
    auto* pixels = static_cast<guchar*>(g_malloc(image.rgba.size()));
    std::copy(image.rgba.begin(), image.rgba.end(), pixels);
    GObjectPtr<GdkPixbuf> pixbuf(gdk_pixbuf_new_from_data(
        pixels, GDK_COLORSPACE_RGB, TRUE, 8, static_cast<int>(image.width), static_cast<int>(image.height),
        static_cast<int>(image.width * 4), [](guchar* p, gpointer) { g_free(p); }, nullptr));
    if (!pixbuf) {
        g_free(pixels);
        return Err("the image could not be prepared for the clipboard");
    }
    gtk_clipboard_set_image(gtk_clipboard_get(GDK_SELECTION_CLIPBOARD), pixbuf.get());
    return Ok();
}

Status GtkApp::do_set_clipboard_image(const RgbaImage& image) {
    if (!core_->running) return Err("the clipboard needs the event loop");
    if (core_->on_ui()) return put_image_on_clipboard(image);
    // From a worker: the clipboard belongs to the UI thread. A dropped job (the loop ending)
    // breaks the promise, so the wait never outlasts the application.
    auto done = std::make_shared<std::promise<Status>>();
    auto answer = done->get_future();
    TSR_TRY(core_->post([done, image] { done->set_value(put_image_on_clipboard(image)); }));
    try {
        return answer.get();
    } catch (const std::future_error&) {
        return event_loop_gone();
    }
}

}  // namespace tessarka::platform::gtk
