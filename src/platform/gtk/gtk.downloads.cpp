// Downloads of every view: each goes into the downloads folder under a free name reserved for it,
// and a download that fails before writing anything leaves no empty file behind.
#include <cstdio>

#include "platform/downloads.h"
#include "platform/gtk/gtk.internal.h"

namespace tessarka::platform::gtk {

namespace {

struct DownloadTarget {
    std::filesystem::path path;
};

gboolean on_decide_destination(WebKitDownload* download, gchar* suggested, gpointer data) {
    auto* core = static_cast<Core*>(data);
    const auto dir = core->app ? core->app->downloads_dir() : Result<std::filesystem::path>(Err("gone"));
    if (dir.ok()) {
        std::error_code ec;
        std::filesystem::create_directories(*dir, ec);  // a fresh account may have none yet
    }
    Result<std::filesystem::path> path = dir.ok() ? reserve_download_path(*dir, suggested ? suggested : "")
                                                  : Result<std::filesystem::path>(Err(dir.error()));
    if (!path.ok()) {
        std::fprintf(stderr, "[platform] download refused: %s\n", path.error().c_str());
        webkit_download_cancel(download);
        return TRUE;
    }
    // The file is ours (reserved empty just now), so WebKit may write over it.
    webkit_download_set_allow_overwrite(download, TRUE);
    gchar* uri = g_filename_to_uri(path->c_str(), nullptr, nullptr);
    webkit_download_set_destination(download, uri ? uri : path->c_str());
    g_free(uri);
    g_object_set_data_full(G_OBJECT(download), "tessarka-target", new DownloadTarget{*path},
                           [](gpointer p) { delete static_cast<DownloadTarget*>(p); });
    return TRUE;
}

void on_download_failed(WebKitDownload* download, GError* error, gpointer) {
    // Leave no empty reserved file behind a download that never wrote anything.
    const auto* target =
        static_cast<DownloadTarget*>(g_object_get_data(G_OBJECT(download), "tessarka-target"));
    std::fprintf(stderr, "[platform] download failed: %s\n",
                 error && error->message ? error->message : "unknown");
    if (!target) return;
    std::error_code ec;
    if (std::filesystem::file_size(target->path, ec) == 0 && !ec) std::filesystem::remove(target->path, ec);
}

void on_download_started(WebKitWebContext*, WebKitDownload* download, gpointer data) {
    g_signal_connect(download, "decide-destination", G_CALLBACK(on_decide_destination), data);
    g_signal_connect(download, "failed", G_CALLBACK(on_download_failed), nullptr);
}

}  // namespace

void save_downloads(Core& core, WebKitWebContext* context) {
    g_signal_connect(context, "download-started", G_CALLBACK(on_download_started), &core);
}

}  // namespace tessarka::platform::gtk
