// The page API script, run under Node with a recording transport.
#include "platform/page_api.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>

#include "support/json_writer.h"

namespace tessarka::platform {
namespace {

// Writes the program to a temporary file, runs node on it and returns what it prints. Standard
// error is merged in, so a script failure shows up in the comparison. The process id in the file
// name keeps test processes running side by side apart.
std::string run_node(const std::string& program) {
    const std::string path = ::testing::TempDir() + "page_api_test_" + std::to_string(::getpid()) + ".js";
    // The temporary stream closes at the end of this statement, so the whole program is on disk
    // before node opens it.
    std::ofstream(path) << program;
    std::string out;
    if (FILE* p = ::popen(("node " + path + " 2>&1").c_str(), "r")) {
        char buf[4096];
        while (const std::size_t n = std::fread(buf, 1, sizeof buf, p)) out.append(buf, n);
        ::pclose(p);
    }
    std::remove(path.c_str());
    return out;
}

// Of four deliveries only the first reaches the listener. The second arrives while the page's
// location is a foreign one, the third carries another event name, and the fourth comes after
// unlisten.
TEST(PageApi, InvokesListensDeliversAndStaysInPlace) {
    if (std::system("node --version >/dev/null 2>&1") != 0) GTEST_SKIP() << "node is not installed";
    // The scripts go in as JSON string literals passed to eval, so their own quotes and line
    // breaks cannot upset the program around them. The transport answers a listen call with the
    // handler number it was given, which is why the same 1 returns as the id in the unlisten call.
    // Byte arrays are logged as "bytes" to keep the log short and fixed.
    const std::string program = R"JS(
const own = { protocol: "tessarka-app:", host: "localhost" };
globalThis.window = globalThis;
window.location = own;
const calls = [];
window.recordingTransport = (name, body) => {
  calls.push([name, body instanceof Uint8Array ? "bytes" : body]);
  if (name === "fail") return Promise.reject("boom");
  if (name === "tessarka:event.listen") return Promise.resolve(body.handler);
  return Promise.resolve(null);
};
eval()JS" + json_string_literal(page_api_script("tabbar", "window.recordingTransport")) +
                                R"JS();
(async () => {
  const out = [];
  const t = window.__TESSARKA__;
  out.push(t.core.convertFileSrc("/home/u/a b.pdf"));
  out.push(t.core.convertFileSrc("/x", "stream"));
  out.push(String(await t.core.invoke("get_tabs")));
  await t.core.invoke("copy_image_to_clipboard", new Uint8Array([1]));
  try { await t.core.invoke("fail", { a: 1 }); } catch (e) { out.push("rejected " + e); }
  const got = [];
  const unlisten = await t.event.listen("tabs-changed", (e) => got.push(e));
  eval()JS" + json_string_literal(event_delivery_script("tabs-changed", R"({"activeTabId":1})")) +
                                R"JS();
  window.location = { protocol: "https:", host: "evil.example" };
  eval()JS" + json_string_literal(event_delivery_script("tabs-changed", "2")) +
                                R"JS();
  window.location = own;
  eval()JS" + json_string_literal(event_delivery_script("other", "3")) +
                                R"JS();
  unlisten();
  eval()JS" + json_string_literal(event_delivery_script("tabs-changed", "4")) +
                                R"JS();
  out.push(JSON.stringify(got));
  await t.event.emit("tessarka-tab-meta", { label: "app" });
  const current = t.window.getCurrent();
  out.push(current.label);
  await current.toggleMaximize();
  window.__TESSARKA__ = 5;
  out.push(typeof window.__TESSARKA__);
  out.push(JSON.stringify(calls));
  console.log(out.join("\n"));
})();
)JS";
    // One line for each push, in order. "object" shows that assigning 5 did not replace the API.
    // The call log is turned into text last, so it also holds the emit and the toggle_maximize
    // call.
    const std::string expected =
        "asset://localhost/%2Fhome%2Fu%2Fa%20b.pdf\n"
        "stream://localhost/%2Fx\n"
        "null\n"
        "rejected boom\n"
        R"([{"event":"tabs-changed","id":1,"payload":{"activeTabId":1}}])"
        "\n"
        "tabbar\n"
        "object\n"
        R"([["get_tabs",{}],["copy_image_to_clipboard","bytes"],["fail",{"a":1}],)"
        R"(["tessarka:event.listen",{"event":"tabs-changed","handler":1}],)"
        R"(["tessarka:event.unlisten",{"event":"tabs-changed","id":1}],)"
        R"(["tessarka:event.emit",{"event":"tessarka-tab-meta","payload":{"label":"app"}}],)"
        R"(["tessarka:window.toggle_maximize",{}]])"
        "\n";
    EXPECT_EQ(run_node(program), expected);
}

}  // namespace
}  // namespace tessarka::platform
