// switch_tab, close_tab and open_tab: `tabId` as u32, `url` as a text; run at once on the UI
// thread with the calling window and the tab record. open_tab answers the tab id as a number.
#include "main/bindings/bindings.h"
#include "main/bindings/call_args.h"
#include "main/shell.h"
#include "main/tabs/tab_commands.h"

namespace tessarka::bindings {

void switch_tab(Shell& shell, platform::CommandCall& call) {
    CallArgs args(call);
    TSR_BIND(tab_id, "tabId", json::read_u32);
    answer(call, tessarka::switch_tab(shell.tabs, shell.app(), calling_window(shell, call), *tab_id));
}

void close_tab(Shell& shell, platform::CommandCall& call) {
    CallArgs args(call);
    TSR_BIND(tab_id, "tabId", json::read_u32);
    answer(call, tessarka::close_tab(shell.tabs, shell.app(), calling_window(shell, call), *tab_id));
}

void open_tab(Shell& shell, platform::CommandCall& call) {
    CallArgs args(call);
    TSR_BIND(url, "url", json::read_string);
    auto id = tessarka::open_tab(shell.tabs, shell.app(), calling_window(shell, call), *url);
    if (!id.ok()) return reject(call, std::move(id).error());
    resolve_json(call, std::to_string(*id));
}

}  // namespace tessarka::bindings
