// tessarka-headless: the application on the in-memory platform, driven by JSON lines.
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <iostream>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "main/app_main.h"
#include "main/contract.h"
#include "main/shell.h"
#include "platform/headless/headless.h"
#include "platform/origin.h"
#include "platform/page_api.h"
#include "support/json_writer.h"

namespace {

using nlohmann::json;
using tessarka::platform::CommandBody;
using tessarka::platform::PageLoadEvent;
using tessarka::platform::headless::HeadlessApp;
using tessarka::platform::headless::PendingCall;
using tessarka::platform::headless::SimulatedCall;

constexpr const char* kHelp = R"(usage: tessarka-headless [--data-dir DIR] [-- LAUNCH-ARG...]
       tessarka-headless --print-contract

Starts the application on the headless platform (application data folder DIR; without it the
set-up fails with "unknown path"), runs the set-up hook and lets the tab strip's first page
commit (which brings the tab pool, as in the running program), then reads one JSON request per
line from standard input and prints one JSON line per reply and per emitted event:

  {"ok":<answer JSON>}                      a call resolved
  {"err":"<error text>"}                    a call rejected (or a request line not understood)
  {"event":"<name>","payload":<JSON>}       the program emitted an event to all targets

Request lines:

  {"label":"app","origin":"own","command":"get_tabs","args":{...}}
      A page call. label: the calling web view (default "app"); origin: "own" (the embedded
      pages, default) or a page address such as "https://example.com/page"; args: the JSON body
      (any JSON value, default {}); or "bytes":[1,2,3] instead of args for a raw byte body.
  {"emit":"tessarka-tab-meta","label":"ext2","payload":{...},"origin":"own"}
      A page's event emission (answered like a call).
  {"deeplink":"tessarka://callback?code=abc"}   (or an array of addresses)
      A deep link delivered while the program runs.
  {"menu":"toggle-devtools"}
      A menu activation.
  {"load":"index.html","label":"app","event":"finished"}
      A page load notice (event "started" or "finished", default "finished"; a relative address
      is taken on the own origin).

Every call is answered before the next line is read (task commands are awaited, at most 60 s).
LAUNCH-ARG... are the program's own command-line arguments (a single deep-link address there is
the launch deep link). Exit status: 0 at the end of input, 101 when the start-up fails.

--print-contract prints the bridge contract as JSON and exits: every command with its keyed
arguments (key, type, whether optional) and its answer, and the field tables of the records the
commands answer or take (key, type, whether it may be null).
)";

// Flushes after each line: standard output to a pipe is block-buffered, so a driver that waits for
// a reply before sending its next request would otherwise hang. The text goes out by length, not
// as a format string.
void print_line(const std::string& line) {
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

std::string err_line(std::string_view text) {
    tessarka::JsonWriter line;
    line.begin_object().key("err").string(text).end_object();
    return std::move(line).text();
}

// Runs the application's loop until the call is answered, since the answer may come from work that
// still needs the loop. A call that outlasts the 60 seconds gets an error line here and is then
// let go, so no later line reports its answer.
void await_and_print(HeadlessApp& app, const std::shared_ptr<PendingCall>& pending) {
    if (!app.pump_until([&] { return pending->answered(); }, std::chrono::seconds(60))) {
        print_line(err_line("no answer within 60 s"));
        return;
    }
    const auto answer = *pending->answer();
    // A good answer is already JSON text and is spliced in as it stands, so the value true gives
    // {"ok":true}; an error is plain text and has to become a JSON string.
    print_line(answer.ok ? "{\"ok\":" + answer.value + "}" : err_line(answer.value));
}

// origin "own" (or absent): the own origin; an address: its origin, with the address as the page.
void set_origin(SimulatedCall& call, const json& request) {
    const auto it = request.find("origin");
    if (it == request.end() || !it->is_string() || *it == "own") {
        call.origin = std::string(tessarka::platform::kOwnOrigin);
        return;
    }
    const std::string address = it->get<std::string>();
    call.origin = tessarka::platform::origin_of(address);
    call.page_url = address;
}

// JSON white space.
bool is_json_space(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

std::size_t skip_space(std::string_view text, std::size_t i) {
    while (i < text.size() && is_json_space(text[i])) ++i;
    return i;
}

// Past the string token that opens at `i`.
std::size_t skip_string(std::string_view text, std::size_t i) {
    for (++i; i < text.size() && text[i] != '"'; ++i)
        if (text[i] == '\\') ++i;
    return i + 1;
}

// Past the value that begins at `i`, counting brackets rather than descending into them.
std::size_t skip_value(std::string_view text, std::size_t i) {
    if (i >= text.size()) return i;
    if (text[i] == '"') return skip_string(text, i);
    // Numbers, true, false and null have no closing mark; they end at white space, a comma or a
    // closing bracket. For 12,"b" the result is the index of the comma.
    if (text[i] != '{' && text[i] != '[') {
        while (i < text.size() && !is_json_space(text[i]) && text[i] != ',' && text[i] != '}' &&
               text[i] != ']')
            ++i;
        return i;
    }
    // Both bracket kinds share one counter, which is enough because the line has already parsed as
    // JSON and its brackets pair up. For {"a":[1]} the depth goes 1, 2, 1, 0 and the result is 9,
    // one past the last brace.
    std::size_t depth = 0;
    while (i < text.size()) {
        const char c = text[i];
        // Strings are passed over whole, so a bracket inside one, as in {"a":"}"}, does not change
        // the depth.
        if (c == '"') {
            i = skip_string(text, i);
            continue;
        }
        if (c == '{' || c == '[') ++depth;
        if ((c == '}' || c == ']') && --depth == 0) return i + 1;
        ++i;
    }
    return i;
}

// The text of the member `key` of the object `line` exactly as the line writes it (the last one
// when the key repeats, as the parsed request keeps it). The line is valid JSON already. The
// body goes to the program as written, so that its own reader judges it (number forms, depth)
// and no step here has to walk a deeply nested value.
std::optional<std::string_view> raw_member(std::string_view line, std::string_view key) {
    // The view points into `line`, so it is valid no longer than that text; serve_line copies it
    // into a string before handing it on.
    std::optional<std::string_view> found;
    std::size_t i = skip_space(line, 0);
    if (i >= line.size() || line[i] != '{') return std::nullopt;
    // Each round begins at a key's opening quote; an empty object fails the test at once. Values
    // are skipped whole, so a key of the same name inside a nested object is not taken.
    for (i = skip_space(line, i + 1); i < line.size() && line[i] == '"';) {
        const std::size_t key_end = skip_string(line, i);
        const json name = json::parse(line.substr(i, key_end - i), nullptr, false);
        i = skip_space(line, skip_space(line, key_end) + 1);  // past the ':'
        const std::size_t value_end = skip_value(line, i);
        if (name.is_string() && name.get_ref<const std::string&>() == key)
            found = line.substr(i, value_end - i);
        i = skip_space(line, value_end);
        if (i >= line.size() || line[i] != ',') break;
        i = skip_space(line, i + 1);
    }
    return found;
}

std::string string_member(const json& request, const char* key, std::string fallback) {
    const auto it = request.find(key);
    return it != request.end() && it->is_string() ? it->get<std::string>() : fallback;
}

// The first recognised member decides what the request is, in the order command, emit, deeplink,
// menu, load; one of the wrong type is passed over, except deeplink, whose presence alone is
// enough. Calls and emissions print one reply line, while a delivered deep link, menu pick or load
// prints none of its own, just the events it causes.
void serve_line(HeadlessApp& app, const std::string& line) {
    const json request = json::parse(line, nullptr, false);
    if (request.is_discarded() || !request.is_object()) {
        print_line(err_line("request line is not a JSON object"));
        return;
    }
    if (const auto command = request.find("command"); command != request.end() && command->is_string()) {
        SimulatedCall call;
        call.label = string_member(request, "label", "app");
        call.command = command->get<std::string>();
        set_origin(call, request);
        // bytes takes precedence over args, which is then ignored. With neither, the body stays as
        // SimulatedCall creates it.
        if (const auto bytes = request.find("bytes"); bytes != request.end()) {
            std::vector<std::uint8_t> raw;
            for (const auto& b : *bytes) {
                // A negative or fractional number is not unsigned in the parsed value, so it is
                // refused together with anything above 255; one bad element rejects the request
                // before the call is made.
                if (!b.is_number_unsigned() || b.get<std::uint64_t>() > 255) {
                    print_line(err_line("bytes must be integers from 0 to 255"));
                    return;
                }
                raw.push_back(static_cast<std::uint8_t>(b.get<std::uint64_t>()));
            }
            call.body = CommandBody::bytes(std::move(raw));
        } else if (const auto args = raw_member(line, "args")) {
            call.body = CommandBody::json(std::string(*args));
        }
        await_and_print(app, app.simulate_call(std::move(call)));
        return;
    }
    if (const auto emit = request.find("emit"); emit != request.end() && emit->is_string()) {
        const auto payload = raw_member(line, "payload");
        SimulatedCall origin_probe;
        set_origin(origin_probe, request);
        await_and_print(
            app, app.simulate_page_emit(string_member(request, "label", "app"), emit->get<std::string>(),
                                        payload ? std::string(*payload) : "null", origin_probe.origin));
        return;
    }
    if (const auto link = request.find("deeplink"); link != request.end()) {
        std::vector<std::string> urls;
        if (link->is_string()) urls.push_back(link->get<std::string>());
        if (link->is_array())
            for (const auto& u : *link)
                if (u.is_string()) urls.push_back(u.get<std::string>());
        app.simulate_deep_link(std::move(urls));
        return;
    }
    if (const auto menu = request.find("menu"); menu != request.end() && menu->is_string()) {
        app.simulate_menu(menu->get<std::string>());
        return;
    }
    if (const auto load = request.find("load"); load != request.end() && load->is_string()) {
        const std::string event = string_member(request, "event", "finished");
        if (event != "started" && event != "finished") {
            print_line(err_line("event must be \"started\" or \"finished\""));
            return;
        }
        app.simulate_page_load(string_member(request, "label", "app"),
                               tessarka::platform::own_url(load->get<std::string>()),
                               event == "started" ? PageLoadEvent::Started : PageLoadEvent::Finished);
        return;
    }
    print_line(err_line("request line not understood"));
}

}  // namespace

// Reads the options, builds the shell, starts the application on the in-memory platform and then
// serves standard input until it ends. Bad usage returns 2, while a context or set-up failure
// returns kStartupFailureStatus.
int main(int argc, char** argv) {
    std::string data_dir;
    // Slot 0 holds the program name, as in a real argv, so the launch arguments after "--" start
    // at 1.
    std::vector<std::string> launch_args{argc > 0 ? argv[0] : "tessarka-headless"};
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            std::fputs(kHelp, stdout);
            return 0;
        }
        if (arg == "--print-contract") {
            std::fputs(tessarka::bridge_contract_json().c_str(), stdout);
            return 0;
        }
        // As the last argument, --data-dir has no value, fails this test and ends as an unknown
        // argument.
        if (arg == "--data-dir" && i + 1 < argc) {
            data_dir = argv[++i];
        } else if (arg.starts_with("--data-dir=")) {
            data_dir = arg.substr(11);
        } else if (arg == "--") {
            launch_args.insert(launch_args.end(), argv + i + 1, argv + argc);
            break;
        } else {
            std::fprintf(stderr, "tessarka-headless: unknown argument %s (see --help)\n", arg.c_str());
            return 2;
        }
    }

    tessarka::route_context_log_to_runtime_log();
    tessarka::Shell shell;
    auto context = tessarka::build_context(tessarka::AppMainOptions{});
    if (!context.ok()) {
        tessarka::runtime_log().write(context.error());
        return tessarka::kStartupFailureStatus;
    }
    shell.set_context(std::move(context).value());

    char cwd[PATH_MAX];
    const std::string working_dir = ::getcwd(cwd, sizeof cwd) != nullptr ? cwd : "";
    int status = 0;
    {
        // The block ends the application's life before shell.detach(): the options, hook and
        // handler passed to it are made from the shell, which therefore has to outlive it.
        HeadlessApp app(tessarka::shell_app_options(shell, launch_args, working_dir),
                        {.app_data_dir = data_dir, .now = std::chrono::system_clock::now()});
        // Set before the start so that events emitted during set-up are printed too. The payload
        // is JSON text already and goes in raw.
        app.set_emit_observer([](const std::string& event, const std::string& payload) {
            tessarka::JsonWriter line;
            line.begin_object().key("event").string(event).key("payload").raw(payload).end_object();
            print_line(std::move(line).text());
        });
        shell.attach(app);
        const auto started =
            app.start(tessarka::shell_setup_hook(shell), tessarka::shell_run_event_handler(shell));
        // Tested before the result of start, so a launch that was handed over ends with 0 whatever
        // start answered.
        if (app.handed_over()) return 0;
        if (!started.ok()) {
            std::fprintf(stderr, "tessarka-headless: set-up failed: %s\n", started.error().c_str());
            status = tessarka::kStartupFailureStatus;
        } else {
            // The tab strip's first page commits, as the engine's does right after the start; the
            // tab pool comes with it.
            if (const auto strip = app.webview("tabbar")) {
                const auto address = strip->url();
                app.simulate_page_load("tabbar", address.ok() ? *address : "", PageLoadEvent::Started);
                app.pump();
            }
            for (std::string line; std::getline(std::cin, line);) {
                if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
                serve_line(app, line);
                // Lets work queued by the request run before the next line is read, which matters
                // for deep links, menu picks and loads, since serve_line does not wait for them.
                app.pump();
            }
            (void)app.exit(0);
            app.pump_until([&] { return app.exited(); });
            status = app.exit_code().value_or(0);
        }
    }
    shell.detach();
    return status;
}
