// Bindings of the shell's own commands: tabs snapshot, front-end log, system URL, image clipboard,
// the two update commands and reading dropped files (the last three run on a worker thread).
#include <exception>

#include "main/bindings/bindings.h"
#include "main/bindings/call_args.h"
#include "main/drop.h"
#include "main/image_clipboard.h"
#include "main/log.h"
#include "main/shell.h"
#include "main/system_url.h"
#include "main/tabs/tabs_state.h"
#include "main/update/updater.h"

namespace tessarka::bindings {

using platform::CommandCall;

void get_tabs(Shell& shell, CommandCall& call) {
    answer(call, tessarka::get_tabs(shell.tabs, shell.app()));
}

void write_frontend_log(Shell&, CommandCall& call) {
    CallArgs args(call);
    TSR_BIND(level, "level", json::read_string);
    // Bound after the level, so when both are missing the error names "level" and nothing is
    // logged.
    TSR_BIND(message, "message", json::read_string);
    tessarka::write_frontend_log(*level, *message, runtime_log_sink());
    answer(call, Ok());
}

void open_system_url(Shell& shell, CommandCall& call) {
    CallArgs args(call);
    TSR_BIND(url, "url", json::read_string);
    platform::App& app = shell.app();
    answer(call, tessarka::open_system_url(*url, [&app](const std::string& u) { return app.open_url(u); }));
}

void copy_image_to_clipboard(Shell& shell, CommandCall& call) {
    CallArgs args(call);
    TSR_BIND(bytes, "imageBytes", json::read_u8_array);
    platform::App& app = shell.app();
    // The pixels are taken by value and moved on, so this step adds no copy: at four bytes per
    // pixel, a 1920 x 1080 picture is about 8 MB.
    const auto writer = [&app](std::uint32_t width, std::uint32_t height, std::vector<std::uint8_t> rgba) {
        return app.set_clipboard_image(platform::RgbaImage{width, height, std::move(rgba)});
    };
    answer(call, tessarka::copy_image_to_clipboard(*bytes, writer));
}

void check_for_update(Shell& shell, CommandCall& call) {
    auto info =
        tessarka::check_for_update(compiled_updater_config(shell.context().config()), runtime_log_sink());
    if (!info.ok()) return reject(call, info.error());
    // The first star opens the Result, the second the optional inside it. An empty optional is a
    // success answered with null, not an error.
    resolve_json(call, *info ? update_info_json(**info) : "null");
}

void download_and_install_update(Shell& shell, CommandCall& call) {
    CallArgs args(call);
    TSR_BIND_OPTIONAL(expected, "expectedVersion", json::read_string);
    // *expected opens only the Result, so an absent version reaches the body as an empty optional.
    answer(call, tessarka::download_and_install_update(compiled_updater_config(shell.context().config()),
                                                       *expected, runtime_log_sink()));
}

void read_dropped_files(Shell& shell, CommandCall& call) {
    CallArgs args(call);
    // Bound before anything is queued, so a bad argument is answered at once and no job starts.
    TSR_BIND(paths, "paths", json::read_string_array);
    platform::App& app = shell.app();
    const auto blocking = [&app](std::function<void()> job) { app.runtime().spawn_blocking(std::move(job)); };
    // Copied because the answer may be sent after this function has returned, when `call`, a mere
    // reference here, can no longer be relied on.
    const platform::Reply reply = call.reply;
    const auto respond = [reply](Result<std::vector<DroppedFile>> files) {
        // Building the JSON can throw, for instance when memory runs out on large files. The catch
        // turns that into a rejection; otherwise the page would wait for an answer that never
        // comes and the exception would pass to whoever runs this callback.
        try {
            if (files.ok()) {
                reply.resolve(dropped_files_json(*files));
            } else {
                reply.reject(std::move(files).error());
            }
        } catch (const std::exception& e) {
            reply.reject(e.what());
        }
    };
    // The path list is moved out, so `paths` must not be read after this call. The answer comes
    // only through `respond`; nothing is answered here.
    tessarka::read_dropped_files(std::move(paths).value(), dropped_path_registry(), blocking,
                                 runtime_log_sink(), respond);
}

}  // namespace tessarka::bindings
