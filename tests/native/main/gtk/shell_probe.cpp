// Desktop test program of the shell (run by tests/e2e/desktop-shell/run under Xvfb): the real
// program — the shell's start-up, its dispatcher, the embedded pages and the GTK backend — with
// three additions for the test: a command "probe_report" through which the pages it drives report
// back, scripts it runs in the pages' documents, and two pages it adds to the own files. It drives
// the tabs the way a user does: the workspace page opens an in-app route and an outside page on a
// loopback server, the tab strip's own listener sees every "tabs-changed", a tab is closed with
// the strip's close button and another with `close_tab`, the screen shows only the active tab,
// and two own pages (title in the markup, title made by a script) give their tabs their titles.
// It prints one JSON line per result (probe_support/probe_cases.h) and ends within 120 s of its
// start when its views do not all load, else within 90 s of their loads.
//
// With --bench-start it measures the program's start instead (bench/platform/run): from the
// process start until the eight views (strip, workspace, six pooled tabs) have loaded, and until
// the workspace document's first paint (its `performance` paint entry placed on the process
// clock), printed as one {"bench": "shell-start", ...} line.
#include <gtk/gtk.h>
#include <libsoup/soup.h>
#include <unistd.h>

#include <atomic>
#include <climits>
#include <deque>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "main/app_main.h"
#include "platform/gtk/gtk.h"
#include "probe_support/probe_cases.h"

namespace {

using namespace tessarka;
using namespace tessarka::probe;
using platform::PageLoad;
using platform::PageLoadEvent;

constexpr int kStepMs = 15000;    // one step may take this long before its cases fail
constexpr int kStartMs = 120000;  // the start, until the eight views have loaded
constexpr int kTotalMs = 90000;   // the steps, from then on
const Rgb kOutsideColour{0xff, 0x00, 0xff};

constexpr const char* kOutsidePage = R"(<!doctype html>
<html><head><meta charset="utf-8"><title>Outside Probe Page</title></head>
<body style="margin:0;background:#ff00ff"><p>outside</p>
<script>
  // An outside page trying to retitle its tab: the shell must not take it.
  try {
    window.__TESSARKA__.event.emit('tessarka-tab-meta', {label: 'ext6', title: 'Forged', url: location.href});
  } catch (e) {}
</script></body></html>)";

// Two pages of the program's own origin for the tab titles, served through the program's own-files
// hook (outside pages may not emit, so their titles never reach the strip): one names itself in
// its markup, the other has no <title> element until its script makes one, and retitles itself
// once the page has loaded.
constexpr const char* kTitleInMarkupPath = "/probe/title-in-markup.html";
constexpr const char* kTitleFromScriptPath = "/probe/title-from-script.html";
constexpr const char* kTitleInMarkup = "Title In Markup";
constexpr const char* kTitleFromScript = "Title Set By Script";
constexpr const char* kTitleInMarkupPage = R"(<!doctype html>
<html><head><meta charset="utf-8"><title>Title In Markup</title></head>
<body><p>title in markup</p></body></html>)";
constexpr const char* kTitleFromScriptPage = R"(<!doctype html>
<html><head><meta charset="utf-8"></head>
<body><p>title from script</p>
<script>
  document.title = "Loading";
  window.addEventListener("load", function () { document.title = "Title Set By Script"; });
</script></body></html>)";

std::optional<platform::OwnFile> probe_own_file(std::string_view path) {
    if (path == kTitleInMarkupPath) return platform::OwnFile{kTitleInMarkupPage, "text/html; charset=utf-8"};
    if (path == kTitleFromScriptPath)
        return platform::OwnFile{kTitleFromScriptPage, "text/html; charset=utf-8"};
    return std::nullopt;
}

void serve_outside(SoupServer*, SoupServerMessage* msg, const char* path, GHashTable*, gpointer) {
    if (std::string(path) != "/outside.html") {
        soup_server_message_set_status(msg, 404, nullptr);
        return;
    }
    soup_server_message_set_response(msg, "text/html; charset=utf-8", SOUP_MEMORY_STATIC, kOutsidePage,
                                     std::char_traits<char>::length(kOutsidePage));
    soup_server_message_set_status(msg, 200, nullptr);
}

// A script for a page: call `command` with `args` (JSON) and report the outcome as
// {kind: "reply", step, ok, value}.
std::string invoke_and_report(const std::string& step, const std::string& command, const json& args) {
    return "(function(){var api=window.__TESSARKA__;var "
           "report=function(ok,value){api.core.invoke('probe_report',"
           "{kind:'reply',step:" +
           json(step).dump() + ",ok:ok,value:value===undefined?null:value});};api.core.invoke(" +
           json(command).dump() + "," + args.dump() +
           ").then(function(v){report(true,v);},function(e){report(false,String(e));});})();";
}

// The strip's tabs as it shows them: {kind: "dom", tabs: [{title, active, closable}]}.
constexpr const char* kReportStrip =
    "(function(){var tabs=[].map.call(document.querySelectorAll('.tab'),function(t){"
    "var title=t.querySelector('.tab-title');return {title:title?title.textContent:'',"
    "active:t.classList.contains('active'),closable:!!t.querySelector('.tab-close')};});"
    "window.__TESSARKA__.core.invoke('probe_report',{kind:'dom',tabs:tabs});})();";

// Every "tabs-changed" the strip page receives, forwarded as {kind: "tabs-changed", payload}.
constexpr const char* kForwardTabsChanged =
    "(function(){var api=window.__TESSARKA__;api.event.listen('tabs-changed',function(e){"
    "api.core.invoke('probe_report',{kind:'tabs-changed',payload:e.payload});}).then(function(){"
    "api.core.invoke('probe_report',{kind:'listening'});});})();";

// Clicks the close button of the strip's tab titled `title`: {kind: "clicked", found}.
std::string click_close_of(const std::string& title) {
    return "(function(){var found=false;[].forEach.call(document.querySelectorAll('.tab'),function(t){"
           "var "
           "s=t.querySelector('.tab-title'),b=t.querySelector('.tab-close');if(!found&&s&&b&&s.textContent=="
           "=" +
           json(title).dump() +
           "){found=true;b.click();}});window.__TESSARKA__.core.invoke('probe_report',{kind:'clicked',found:"
           "found});"
           "})();";
}

// The workspace document's first paint entry ("first-paint" where the engine records one, else
// "first-contentful-paint"), waited for when it has not happened yet: {kind: "paint", timeOrigin,
// name, startTime}, with a null name when none comes within 10 s.
constexpr const char* kReportFirstPaint =
    "(function(){var api=window.__TESSARKA__,sent=false;function send(e){if(sent)return;sent=true;"
    "api.core.invoke('probe_report',{kind:'paint',timeOrigin:performance.timeOrigin,name:e?e.name:null,"
    "startTime:e?e.startTime:null});}function pick(list){var fp=null,fcp=null;list.forEach(function(e){"
    "if(e.name==='first-paint')fp=e;if(e.name==='first-contentful-paint')fcp=e;});return fp||fcp;}"
    "var now=pick(performance.getEntriesByType('paint'));if(now){send(now);return;}"
    "try{new PerformanceObserver(function(l){var e=pick(l.getEntries());if(e)send(e);})"
    ".observe({type:'paint',buffered:true});}catch(err){}setTimeout(function(){send(null);},10000);})();";

struct Step {
    std::string name;
    std::function<void()> start;
    std::function<bool()> done;     // checked on every change and every tick; reports its cases
    std::function<void()> timeout;  // reports the cases still open when the step takes too long
};

struct ShellProbe {
    Cases cases;
    platform::App* app = nullptr;
    SoupServer* server = nullptr;
    int port = 0;
    std::vector<PageLoad> loads;          // every load, in order
    std::vector<json> payloads;           // "tabs-changed" as the strip received them
    std::map<std::string, json> replies;  // by step
    std::vector<json> doms;
    std::optional<bool> clicked;
    bool listening = false;
    std::deque<Step> steps;
    double step_started_ms = 0;
    bool started = false;
    bool finished = false;
    bool bench_start = false;
    std::optional<double> all_loaded_ms;

    std::string outside_url() const { return "http://127.0.0.1:" + std::to_string(port) + "/outside.html"; }

    void eval(const std::string& label, const std::string& script) {
        const auto view = app->webview(label);
        if (!view || !view->eval(script).ok())
            std::fprintf(stderr, "probe: cannot run a script in %s\n", label.c_str());
    }

    // Marks the point from which a step looks at loads and payloads.
    std::size_t loads_mark = 0, payloads_mark = 0;
    void mark() {
        loads_mark = loads.size();
        payloads_mark = payloads.size();
    }
    std::optional<PageLoad> finished_load_since(const std::string& label,
                                                const std::string& url_prefix) const {
        for (std::size_t i = loads_mark; i < loads.size(); ++i)
            if (loads[i].webview_label == label && loads[i].event == PageLoadEvent::Finished &&
                loads[i].url.starts_with(url_prefix))
                return loads[i];
        return std::nullopt;
    }
    bool any_load_since(const std::string& label_prefix) const {
        for (std::size_t i = loads_mark; i < loads.size(); ++i)
            if (loads[i].webview_label.starts_with(label_prefix)) return true;
        return false;
    }
    // The first payload since the mark whose tab ids and active id are these.
    std::optional<json> payload_since(const std::vector<std::uint32_t>& ids,
                                      std::optional<std::uint32_t> active) const {
        for (std::size_t i = payloads_mark; i < payloads.size(); ++i) {
            const json& p = payloads[i];
            std::vector<std::uint32_t> got;
            for (const auto& t : p.value("tabs", json::array())) got.push_back(t.value("id", 0u));
            const json a = p.value("activeTabId", json());
            const std::optional<std::uint32_t> got_active =
                a.is_number_unsigned() ? std::optional<std::uint32_t>(a.get<std::uint32_t>()) : std::nullopt;
            if (got == ids && got_active == active) return p;
        }
        return std::nullopt;
    }
    std::string payloads_seen() const {
        std::string text;
        for (std::size_t i = payloads_mark; i < payloads.size(); ++i) text += payloads[i].dump() + " ";
        return text.empty() ? "no tabs-changed since the step began" : text;
    }
    std::string loads_seen() const {
        std::string text;
        for (std::size_t i = loads_mark; i < loads.size(); ++i)
            if (loads[i].event == PageLoadEvent::Finished)
                text += loads[i].webview_label + "=" + loads[i].url + " ";
        return text.empty() ? "no page loaded since the step began" : text;
    }

    // The colour in the middle of the content area (below the strip) of the main window.
    std::optional<Rgb> content_colour(bool save, const std::string& file) const {
        int ox = 0, oy = 0;
        GdkPixbuf* shot = screen_shot(toplevel("Tessarka"), ox, oy);
        if (!shot) return std::nullopt;
        const auto got = pixel(shot, ox + 640, oy + 420);
        if (save && !file.empty()) gdk_pixbuf_save(shot, file.c_str(), "png", nullptr, nullptr);
        g_object_unref(shot);
        return got;
    }

    void advance() {
        if (!started || finished || bench_start) return;
        while (!steps.empty()) {
            Step& step = steps.front();
            if (!step.done()) {
                if (ms_since_start() - step_started_ms < kStepMs) return;
                step.timeout();
            }
            steps.pop_front();
            if (steps.empty()) break;
            mark();
            step_started_ms = ms_since_start();
            if (steps.front().start) steps.front().start();
        }
        finish();
    }

    void finish() {
        if (finished) return;
        finished = true;
        cases.fail_open("not reached");
        (void)app->exit(cases.failed() == 0 ? 0 : 1);
    }
};

ShellProbe* g_probe = nullptr;
std::string g_shot_dir;
std::atomic<double> g_all_loaded_ms{-1};  // when the eight views had loaded (the watchdog reads it)

std::string tabs_text(const json& dom) {
    std::string text;
    for (const auto& t : dom.value("tabs", json::array()))
        text += "[" + t.value("title", std::string()) + (t.value("active", false) ? " active" : "") +
                (t.value("closable", false) ? " x" : "") + "] ";
    return text;
}

// One step that opens `url` from the workspace and waits for the answer, the load in the pooled
// view and the strip's payload.
Step open_step(ShellProbe& p, const std::string& name, std::function<std::string()> url,
               std::uint32_t want_id, std::string want_load, std::vector<std::uint32_t> want_tabs) {
    const std::string label = "ext" + std::to_string(want_id);
    return Step{name,
                [&p, name, url] {
                    p.eval("app", invoke_and_report(name, "open_tab", {{"url", url()}}));
                },
                [&p, name, label, want_id, want_load, want_tabs] {
                    const auto reply = p.replies.find(name);
                    const auto load = p.finished_load_since(label, want_load);
                    const auto payload = p.payload_since(want_tabs, want_id);
                    if (reply == p.replies.end() || !load || !payload) return false;
                    const json& r = reply->second;
                    p.cases.report(name + "-answers-pooled-id",
                                   r.value("ok", false) && r["value"] == json(want_id), "answer " + r.dump());
                    p.cases.report(name + "-loads-in-" + label, true, load->url);
                    p.cases.report(name + "-reaches-strip", true, payload->dump());
                    return true;
                },
                [&p, name, label, want_id] {
                    const auto reply = p.replies.find(name);
                    p.cases.report(name + "-answers-pooled-id", false,
                                   reply == p.replies.end() ? "no answer" : "answer " + reply->second.dump());
                    p.cases.report(name + "-loads-in-" + label, false, p.loads_seen());
                    p.cases.report(name + "-reaches-strip", false, p.payloads_seen());
                }};
}

// A step that asks the strip what it shows and checks it; a wanted title "*" matches any title.
Step strip_step(ShellProbe& p, const std::string& name, std::vector<std::string> want_titles,
                std::size_t want_active, std::vector<bool> want_closable) {
    return Step{
        name,
        [&p] {
            p.doms.clear();
            p.eval("tabbar", kReportStrip);
        },
        [&p, name, want_titles, want_active, want_closable] {
            if (p.doms.empty()) return false;
            const json& dom = p.doms.back();
            const json tabs = dom.value("tabs", json::array());
            bool pass = tabs.size() == want_titles.size();
            for (std::size_t i = 0; pass && i < tabs.size(); ++i) {
                pass = (want_titles[i] == "*" || tabs[i].value("title", std::string()) == want_titles[i]) &&
                       tabs[i].value("active", false) == (i == want_active) &&
                       tabs[i].value("closable", false) == want_closable[i];
            }
            p.cases.report(name, pass, tabs_text(dom));
            return true;
        },
        [&p, name] { p.cases.report(name, false, "the strip did not answer"); }};
}

// A step that waits until the content area shows (or stops showing) the outside page's colour.
Step screen_step(ShellProbe& p, const std::string& name, bool want_outside, std::string file) {
    return Step{name, nullptr,
                [&p, name, want_outside, file] {
                    const auto got = p.content_colour(false, {});
                    if (!got || near(got, kOutsideColour) != want_outside) return false;
                    (void)p.content_colour(true, file);
                    p.cases.report(name, true, "content " + describe(got) + ", saved " + file);
                    return true;
                },
                [&p, name, file] {
                    const auto got = p.content_colour(true, file);
                    p.cases.report(name, false, "content " + describe(got) + ", saved " + file);
                }};
}

// A step that opens one of the probe's own pages from the workspace and waits until the strip's
// payload gives the new tab `want_title`.
Step titled_page_step(ShellProbe& p, const std::string& name, std::string path, std::string want_title) {
    const auto title_of_opened = [&p, name]() -> std::optional<std::string> {
        const auto reply = p.replies.find(name);
        if (reply == p.replies.end() || !reply->second.value("ok", false)) return std::nullopt;
        const json id = reply->second.value("value", json());
        std::optional<std::string> title;
        for (std::size_t i = p.payloads_mark; i < p.payloads.size(); ++i)
            for (const auto& t : p.payloads[i].value("tabs", json::array()))
                if (t.value("id", json()) == id) title = t.value("title", std::string());
        return title;
    };
    return Step{name,
                [&p, name, path] {
                    p.eval("app", invoke_and_report(name, "open_tab", {{"url", path}}));
                },
                [&p, name, want_title, title_of_opened] {
                    const auto title = title_of_opened();
                    if (title != want_title) return false;
                    p.cases.report(name, true, "tab title \"" + *title + "\"");
                    return true;
                },
                [&p, name, title_of_opened] {
                    const auto reply = p.replies.find(name);
                    const auto title = title_of_opened();
                    p.cases.report(
                        name, false,
                        (reply == p.replies.end() ? "no answer" : "answer " + reply->second.dump()) +
                            ", last title " + (title ? "\"" + *title + "\"" : "none") + "; " +
                            p.payloads_seen());
                }};
}

void build_steps(ShellProbe& p) {
    const std::string own_load = "tessarka-app://localhost/index.html?__tessarka_route=%2Fapp%2Flibrary";
    const std::string blank_load = "tessarka-app://localhost/shell/blank.html";
    p.cases.expect({"strip-listens",
                    "open-own-route-answers-pooled-id",
                    "open-own-route-loads-in-ext7",
                    "open-own-route-reaches-strip",
                    "strip-shows-own-tab",
                    "open-outside-answers-pooled-id",
                    "open-outside-loads-in-ext6",
                    "open-outside-reaches-strip",
                    "outside-page-shown",
                    "open-again-reuses-tab",
                    "outside-page-cannot-retitle-its-tab",
                    "strip-shows-three-tabs",
                    "strip-close-button-closes-tab",
                    "closed-tab-parks-on-blank-page",
                    "closed-tab-hidden",
                    "close-tab-command",
                    "close-tab-command-parks-view",
                    "strip-empty-with-workspace-alone",
                    "tab-takes-title-in-markup",
                    "tab-takes-title-from-script",
                    "strip-shows-page-titles"});

    // The pages are loaded: the strip forwards what it receives.
    p.steps.push_back(Step{"strip-listens", [&p] { p.eval("tabbar", kForwardTabsChanged); },
                           [&p] {
                               if (!p.listening) return false;
                               p.cases.report("strip-listens", true, "listening to tabs-changed");
                               return true;
                           },
                           [&p] { p.cases.report("strip-listens", false, "no listener in the strip"); }});
    // The last pooled id comes first.
    p.steps.push_back(
        open_step(p, "open-own-route", [] { return std::string("/app/library"); }, 7, own_load, {1, 7}));
    p.steps.push_back(strip_step(p, "strip-shows-own-tab", {"Home", "*"}, 1, {false, true}));
    p.steps.push_back(
        open_step(p, "open-outside", [&p] { return p.outside_url(); }, 6, "http://127.0.0.1:", {1, 7, 6}));
    p.steps.push_back(screen_step(p, "outside-page-shown", true, g_shot_dir + "/outside-tab.png"));
    // The same address with a fragment: the open tab is reused, nothing loads.
    p.steps.push_back(Step{
        "open-again-reuses-tab",
        [&p] {
            p.eval("app", invoke_and_report("again", "open_tab", {{"url", p.outside_url() + "#again"}}));
        },
        [&p] {
            const auto reply = p.replies.find("again");
            if (reply == p.replies.end() || ms_since_start() - p.step_started_ms < 1500) return false;
            const bool loaded = p.any_load_since("ext");
            const bool answered = reply->second.value("ok", false) && reply->second["value"] == json(6);
            p.cases.report(
                "open-again-reuses-tab", answered && !loaded,
                "answer " + reply->second.dump() + (loaded ? ", but " + p.loads_seen() : ", nothing loaded"));
            // The outside page's own report is refused (outside pages may not emit): its tab keeps
            // the title made from its address.
            std::string title = "?";
            if (!p.payloads.empty())
                for (const auto& t : p.payloads.back().value("tabs", json::array()))
                    if (t.value("id", 0u) == 6u) title = t.value("title", std::string());
            p.cases.report("outside-page-cannot-retitle-its-tab", title == "127.0.0.1",
                           "tab 6 title \"" + title + "\"");
            return true;
        },
        [&p] {
            p.cases.report("open-again-reuses-tab", false, "no answer");
            p.cases.report("outside-page-cannot-retitle-its-tab", false, "not reached");
        }});
    p.steps.push_back(
        strip_step(p, "strip-shows-three-tabs", {"Home", "*", "127.0.0.1"}, 2, {false, true, true}));
    // The strip's close button on the active outside tab: the workspace becomes active, the view
    // goes back to the pool on the blank page and is hidden.
    p.steps.push_back(Step{
        "strip-close-button-closes-tab", [&p] { p.eval("tabbar", click_close_of("127.0.0.1")); },
        [&p, blank_load] {
            const auto payload = p.payload_since({1, 7}, 1);
            const auto load = p.finished_load_since("ext6", blank_load);
            if (!p.clicked || !payload || !load) return false;
            p.cases.report("strip-close-button-closes-tab", *p.clicked, payload->dump());
            p.cases.report("closed-tab-parks-on-blank-page", true, load->url);
            return true;
        },
        [&p] {
            p.cases.report("strip-close-button-closes-tab", false,
                           (p.clicked && *p.clicked ? "" : "no close button found; ") + p.payloads_seen());
            p.cases.report("closed-tab-parks-on-blank-page", false, p.loads_seen());
        }});
    p.steps.push_back(screen_step(p, "closed-tab-hidden", false, g_shot_dir + "/after-close.png"));
    // close_tab from the workspace page, of a tab that is not active.
    p.steps.push_back(Step{"close-tab-command",
                           [&p] {
                               p.eval("app", invoke_and_report("close", "close_tab", {{"tabId", 7}}));
                           },
                           [&p, blank_load] {
                               const auto reply = p.replies.find("close");
                               const auto payload = p.payload_since({1}, 1);
                               const auto load = p.finished_load_since("ext7", blank_load);
                               if (reply == p.replies.end() || !payload || !load) return false;
                               p.cases.report("close-tab-command", reply->second.value("ok", false),
                                              "answer " + reply->second.dump() + ", " + payload->dump());
                               p.cases.report("close-tab-command-parks-view", true, load->url);
                               return true;
                           },
                           [&p] {
                               const auto reply = p.replies.find("close");
                               p.cases.report(
                                   "close-tab-command", false,
                                   (reply == p.replies.end() ? "no answer; " : reply->second.dump() + "; ") +
                                       p.payloads_seen());
                               p.cases.report("close-tab-command-parks-view", false, p.loads_seen());
                           }});
    // A lone workspace tab is not drawn.
    p.steps.push_back(strip_step(p, "strip-empty-with-workspace-alone", {}, 0, {}));
    // Pages that name themselves: the tabs take the titles, whether the parser or a script made
    // the <title> element.
    p.steps.push_back(titled_page_step(p, "tab-takes-title-in-markup", kTitleInMarkupPath, kTitleInMarkup));
    p.steps.push_back(
        titled_page_step(p, "tab-takes-title-from-script", kTitleFromScriptPath, kTitleFromScript));
    p.steps.push_back(strip_step(p, "strip-shows-page-titles", {"Home", kTitleInMarkup, kTitleFromScript}, 2,
                                 {false, true, true}));
}

// The probe's own command; every other call goes to the program's dispatcher.
bool handle_probe_call(ShellProbe& p, platform::CommandCall& call) {
    if (call.name != "probe_report") return false;
    const json body = call.body.is_bytes() ? json() : json::parse(call.body.json_text(), nullptr, false);
    const std::string kind = body.is_object() ? body.value("kind", std::string()) : std::string();
    if (kind == "listening") p.listening = true;
    if (kind == "tabs-changed") p.payloads.push_back(body.value("payload", json()));
    if (kind == "reply") p.replies[body.value("step", std::string())] = body;
    if (kind == "dom") p.doms.push_back(body);
    if (kind == "clicked") p.clicked = body.value("found", false);
    if (kind == "paint" && p.bench_start && !p.finished) {
        json line = {{"bench", "shell-start"}, {"all_loaded_ms", *p.all_loaded_ms}};
        const json name = body.value("name", json());
        if (name.is_string() && body.value("startTime", json()).is_number() &&
            body.value("timeOrigin", json()).is_number()) {
            const double paint_epoch_ms = body["timeOrigin"].get<double>() + body["startTime"].get<double>();
            line["first_paint_ms"] = paint_epoch_ms - process_start_epoch_ms();
            line["paint_entry"] = name;
        } else {
            line["first_paint_ms"] = nullptr;
        }
        print_line(line);
        p.finished = true;
        call.reply.resolve("null");
        (void)p.app->exit(0);
        return true;
    }
    call.reply.resolve("null");
    p.advance();
    return true;
}

// The run starts once the strip, the workspace and the six pooled views have loaded.
void on_load(ShellProbe& p, const PageLoad& load) {
    if (std::getenv("PROBE_TRACE"))
        std::fprintf(stderr, "%8.1f ms %s %s %s\n", ms_since_start(), load.webview_label.c_str(),
                     load.event == PageLoadEvent::Started ? "started" : "finished", load.url.c_str());
    p.loads.push_back(load);
    if (!p.started) {
        std::set<std::string> ready;
        for (const auto& l : p.loads)
            if (l.event == PageLoadEvent::Finished && !l.url.empty()) ready.insert(l.webview_label);
        for (const char* label : {"tabbar", "app", "ext2", "ext3", "ext4", "ext5", "ext6", "ext7"})
            if (!ready.contains(label)) return;
        p.started = true;
        p.all_loaded_ms = ms_since_start();
        g_all_loaded_ms.store(*p.all_loaded_ms);
        if (p.bench_start) {
            p.eval("app", kReportFirstPaint);
            return;
        }
        p.mark();
        p.step_started_ms = ms_since_start();
        p.steps.front().start();
        g_timeout_add(
            100,
            [](gpointer) -> gboolean {
                g_probe->advance();
                return g_probe->finished ? G_SOURCE_REMOVE : G_SOURCE_CONTINUE;
            },
            nullptr);
    }
    p.advance();
}

}  // namespace

int main(int argc, char** argv) {
    ShellProbe probe;
    g_probe = &probe;
    probe.bench_start = argc > 1 && std::string_view(argv[1]) == "--bench-start";
    g_shot_dir = argc > 1 && !probe.bench_start ? argv[1] : ".";

    AppMainOptions options;
    options.args = {argv[0]};  // the program as a user starts it: no deep link
    char cwd[PATH_MAX];
    if (::getcwd(cwd, sizeof cwd) != nullptr) options.working_dir = cwd;
    options.make_app = [&probe](platform::AppOptions app_options) -> Result<std::unique_ptr<platform::App>> {
        probe.port = start_loopback_server(probe.server, serve_outside, nullptr);
        if (probe.port == 0) return Err("no loopback server");
        auto commands = app_options.commands;
        app_options.commands = [&probe, commands](platform::CommandCall& call) {
            return handle_probe_call(probe, call) || commands(call);
        };
        auto own_files = app_options.own_files;
        app_options.own_files = [own_files](std::string_view path) -> std::optional<platform::OwnFile> {
            if (auto page = probe_own_file(path)) return page;
            return own_files ? own_files(path) : std::nullopt;
        };
        auto page_loads = app_options.on_page_load;
        app_options.on_page_load = [&probe, page_loads](const PageLoad& load) {
            if (page_loads) page_loads(load);
            on_load(probe, load);
        };
        auto app = platform::gtk::make_gtk_app(std::move(app_options));
        if (app.ok()) probe.app = app->get();
        return app;
    };
    if (!probe.bench_start) build_steps(probe);
    // Whatever happens, the run ends: a hang fails instead of blocking the suite. A slow start on
    // a busy machine does not eat into the steps' time: each has a bound of its own.
    std::thread([] {
        for (;;) {
            std::this_thread::sleep_for(std::chrono::milliseconds(250));
            const double loaded = g_all_loaded_ms.load();
            if (loaded < 0 && ms_since_start() > kStartMs) {
                std::fprintf(stderr, "probe: the eight views had not all loaded %d s after the start\n",
                             kStartMs / 1000);
                std::_Exit(3);
            }
            if (loaded >= 0 && ms_since_start() - loaded > kTotalMs) {
                std::fprintf(stderr, "probe: timed out\n");
                std::_Exit(3);
            }
        }
    }).detach();
    const int code = app_main(options);
    if (probe.bench_start) return code;
    probe.cases.fail_open("the program ended first (status " + std::to_string(code) + ")");
    return code != 0 ? code : probe.cases.failed() == 0 ? 0 : 1;
}
