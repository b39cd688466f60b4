// The desktop journey program: the product itself (start-up, shell, dispatcher, GTK backend),
// embedding the page folder built by tests/e2e/lib/build-e2e-web.mjs, whose workspace talks to
// the loopback stand-in service and sign-in provider. Run by the desktop journeys under Xvfb.
//
// Additions for the journeys:
// - every page load of every view goes to standard error as a navigation line
//   "[e2e] navigation <view> <started|finished> <address without query or fragment>", with
//   " route <path>" when the address carries the page's route in `__tessarka_route` (queries are
//   left out: a sign-in link's code must not reach the log);
// - when TESSARKA_E2E_APP_SCRIPT is set, its text runs once in the workspace page as soon as the
//   strip, the workspace and the six pooled tabs have loaded, so a journey can make the page call
//   the shell the way its own code does (for instance `open_tab`);
// - when TESSARKA_E2E_PAGE_SCRIPT is set, its text runs in the workspace page each time one of its
//   loads finishes (a sign-in and a search load the page anew), so a journey can watch the page
//   through every load;
// - when TESSARKA_E2E_BRIDGE_LOG is set, every call of a program command goes to standard error
//   once answered, as "[e2e] bridge <command> <view> sent <bytes> answered <bytes> <ok|failed>"
//   (the bytes of the argument text and of the answer), so a benchmark can count what crosses.
#include <unistd.h>

#include <cctype>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "context/app_context.h"
#include "main/app_main.h"
#include "platform/bridge.h"
#include "platform/gtk/gtk.h"

namespace tessarka::embedded {
extern const EmbeddedFileData e2e_web_files;  // generated from the e2e page folder at build time
}

namespace {

using namespace tessarka;

// Runs `script` in the workspace page once every view of the start has finished a load.
struct StartScript {
    std::string script;
    platform::App* app = nullptr;
    std::set<std::string> loaded;
    bool ran = false;

    void on_load(const platform::PageLoad& load) {
        if (ran || load.event != platform::PageLoadEvent::Finished || load.url.empty()) return;
        loaded.insert(load.webview_label);
        for (const char* label : {"tabbar", "app", "ext2", "ext3", "ext4", "ext5", "ext6", "ext7"})
            if (!loaded.contains(label)) return;
        ran = true;
        const auto view = app ? app->webview("app") : nullptr;
        if (!view || !view->eval(script).ok()) std::fprintf(stderr, "e2e: cannot run the start script\n");
    }
};

// Runs `script` in the workspace page after each of its loads.
struct PageScript {
    std::string script;
    platform::App* app = nullptr;

    void on_load(const platform::PageLoad& load) const {
        if (load.event != platform::PageLoadEvent::Finished || load.webview_label != "app" ||
            load.url.empty())
            return;
        const auto view = app ? app->webview("app") : nullptr;
        if (!view || !view->eval(script).ok()) std::fprintf(stderr, "e2e: cannot run the page script\n");
    }
};

// The address up to its query or fragment.
std::string without_query(const std::string& address) {
    return address.substr(0, address.find_first_of("?#"));
}

// The path of the route an address hands its page in `__tessarka_route` (decoded, without its own
// query or fragment); empty when there is none.
std::string route_path(const std::string& address) {
    const auto query = address.find('?');
    if (query == std::string::npos) return {};
    const std::string key = "__tessarka_route=";
    std::size_t at = query + 1;
    while (at < address.size() && address.compare(at, key.size(), key) != 0) {
        at = address.find('&', at);
        if (at == std::string::npos) return {};
        ++at;
    }
    if (at >= address.size()) return {};
    std::string decoded;
    for (std::size_t i = at + key.size(); i < address.size() && address[i] != '&' && address[i] != '#'; ++i) {
        if (address[i] == '%' && i + 2 < address.size() &&
            std::isxdigit(static_cast<unsigned char>(address[i + 1])) &&
            std::isxdigit(static_cast<unsigned char>(address[i + 2]))) {
            decoded.push_back(static_cast<char>(std::stoi(address.substr(i + 1, 2), nullptr, 16)));
            i += 2;
        } else {
            decoded.push_back(address[i] == '+' ? ' ' : address[i]);
        }
    }
    return without_query(decoded);
}

// The dispatcher, with each call's sizes logged once it is answered.
platform::CommandHandler logging_calls(platform::CommandHandler commands) {
    return [commands = std::move(commands)](platform::CommandCall& call) {
        const std::size_t sent = call.body.is_bytes() ? call.body.raw().size() : call.body.json_text().size();
        const platform::Reply inner = call.reply;
        call.reply = platform::Reply(
            call.name, [inner, name = call.name, view = call.webview_label, sent](platform::Answer answer) {
                std::fprintf(stderr, "[e2e] bridge %s %s sent %zu answered %zu %s\n", name.c_str(),
                             view.c_str(), sent, answer.value.size(), answer.ok ? "ok" : "failed");
                std::fflush(stderr);
                if (answer.ok) {
                    inner.resolve(std::move(answer.value));
                } else {
                    inner.reject(std::move(answer.value));
                }
            });
        return commands(call);
    };
}

void log_navigation(const platform::PageLoad& load) {
    const std::string route = route_path(load.url);
    std::fprintf(stderr, "[e2e] navigation %s %s %s%s%s\n", load.webview_label.c_str(),
                 load.event == platform::PageLoadEvent::Started ? "started" : "finished",
                 without_query(load.url).c_str(), route.empty() ? "" : " route ", route.c_str());
    std::fflush(stderr);
}

}  // namespace

int main(int argc, char** argv) {
    tessarka::AppMainOptions options;
    options.args.assign(argv, argv + argc);
    char cwd[PATH_MAX];
    if (::getcwd(cwd, sizeof cwd) != nullptr) options.working_dir = cwd;
    auto start_script = std::make_shared<StartScript>();
    if (const char* script = std::getenv("TESSARKA_E2E_APP_SCRIPT"); script != nullptr)
        start_script->script = script;
    auto page_script = std::make_shared<PageScript>();
    if (const char* script = std::getenv("TESSARKA_E2E_PAGE_SCRIPT"); script != nullptr)
        page_script->script = script;
    options.make_app = [start_script, page_script](
                           platform::AppOptions app_options) -> Result<std::unique_ptr<platform::App>> {
        if (std::getenv("TESSARKA_E2E_BRIDGE_LOG") != nullptr && app_options.commands)
            app_options.commands = logging_calls(std::move(app_options.commands));
        auto page_loads = app_options.on_page_load;
        app_options.on_page_load = [start_script, page_script, page_loads](const platform::PageLoad& load) {
            log_navigation(load);
            if (page_loads) page_loads(load);
            if (!start_script->script.empty()) start_script->on_load(load);
            if (!page_script->script.empty()) page_script->on_load(load);
        };
        auto app = platform::gtk::make_gtk_app(std::move(app_options));
        if (app.ok()) {
            start_script->app = app->get();
            page_script->app = app->get();
        }
        return app;
    };
    options.make_context = [] { return tessarka::app_context_with_files(tessarka::embedded::e2e_web_files); };
    return tessarka::app_main(options);
}
