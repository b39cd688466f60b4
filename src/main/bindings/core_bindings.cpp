// Bindings of the shell's own commands: tabs snapshot, front-end log, system URL, image clipboard,
// the two update commands and reading dropped files (the last three run on a worker thread).
#include <exception>

#include "main/command_binding.h"
#include "main/command_bindings.h"
#include "main/drop.h"
#include "main/image_clipboard.h"
#include "main/log.h"
#include "main/shell.h"
#include "main/system_url.h"
#include "main/tabs/tabs_state.h"
#include "main/update/updater.h"

namespace tessarka::bindings {

using platform::CommandCall;

bool get_tabs(Shell& shell, CommandCall& call) { return answer(call, tessarka::get_tabs(shell.tabs, shell.app())); }

bool write_frontend_log(Shell&, CommandCall& call) {
    CallArgs args(call);
    auto level = args.required("level", json::read_string);
    if (!level.ok()) return reject(call, level.error());
    auto message = args.required("message", json::read_string);
    if (!message.ok()) return reject(call, message.error());
    tessarka::write_frontend_log(*level, *message);
    return answer(call, Ok());
}

bool open_system_url(Shell& shell, CommandCall& call) {
    CallArgs args(call);
    auto url = args.required("url", json::read_string);
    if (!url.ok()) return reject(call, url.error());
    platform::App& app = shell.app();
    return answer(call, tessarka::open_system_url(*url, [&app](const std::string& u) { return app.open_url(u); }));
}

bool copy_image_to_clipboard(Shell& shell, CommandCall& call) {
    CallArgs args(call);
    auto bytes = args.required("imageBytes", json::read_u8_array);
    if (!bytes.ok()) return reject(call, bytes.error());
    platform::App& app = shell.app();
    const auto writer = [&app](std::uint32_t width, std::uint32_t height, std::vector<std::uint8_t> rgba) {
        return app.set_clipboard_image(platform::RgbaImage{width, height, std::move(rgba)});
    };
    return answer(call, tessarka::copy_image_to_clipboard(*bytes, writer));
}

bool check_for_update(Shell& shell, CommandCall& call) {
    auto info = tessarka::check_for_update(compiled_updater_config(shell.context().config()), runtime_log_sink());
    if (!info.ok()) return reject(call, info.error());
    return resolve_json(call, *info ? update_info_json(**info) : "null");
}

bool download_and_install_update(Shell& shell, CommandCall& call) {
    CallArgs args(call);
    auto expected = args.optional("expectedVersion", json::read_string);
    if (!expected.ok()) return reject(call, expected.error());
    return answer(call,
                  tessarka::download_and_install_update(compiled_updater_config(shell.context().config()), *expected, runtime_log_sink()));
}

bool read_dropped_files(Shell& shell, CommandCall& call) {
    CallArgs args(call);
    auto paths = args.required("paths", json::read_string_array);
    if (!paths.ok()) return reject(call, paths.error());
    platform::App& app = shell.app();
    const auto blocking = [&app](std::function<void()> job) { app.runtime().spawn_blocking(std::move(job)); };
    const platform::Reply reply = call.reply;
    const auto respond = [reply](Result<std::vector<DroppedFile>> files) {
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
    tessarka::read_dropped_files(std::move(paths).value(), dropped_path_registry(), blocking, runtime_log_sink(),
                                 respond);
    return true;
}

}  // namespace tessarka::bindings
