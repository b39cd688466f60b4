// The failure page a view shows in place of the engine's error page: its address, and the loads a
// view with and without one announces.
#include "platform/load_failure.h"

#include <gtest/gtest.h>

#include "platform/headless/headless.h"

namespace tessarka::platform {
namespace {

using headless::HeadlessApp;

// The page path as a view is configured with it, relative to the app's root. `kPageUrl` below is
// the same page as a full address, so the two must change together.
constexpr const char* kPage = "shell/load-failed.html";
const std::string kPageUrl = "tessarka-app://localhost/shell/load-failed.html";

// Whole addresses are compared, so the parameter order url, reason, detail is part of the
// contract, and `detail=` stays even when the engine gave no text.
TEST(LoadFailurePage, CarriesTheAddressTheReasonAndTheEngineText) {
    struct Case {
        LoadFailure failure;
        std::string query;
    };
    // Reserved characters in the failing address are escaped so they cannot end the `url`
    // parameter or start a fragment: `&b=2#f` becomes `%26b%3D2%23f`. Spaces become `%20`, not
    // `+`, and text outside ASCII is escaped byte by byte in UTF-8, so one curly quote gives
    // `%E2%80%9C`.
    const std::vector<Case> cases = {
        {{"http://127.0.0.1:9/x?a=1&b=2#f", LoadFailureReason::ConnectionRefused,
          "Could not connect to 127.0.0.1: Connection refused"},
         "?url=http%3A%2F%2F127.0.0.1%3A9%2Fx%3Fa%3D1%26b%3D2%23f&reason=refused"
         "&detail=Could%20not%20connect%20to%20127.0.0.1%3A%20Connection%20refused"},
        {{"https://arxiv.org/pdf/1", LoadFailureReason::NameNotResolved,
          "Error resolving \u201Carxiv.org\u201D: Name or service not known"},
         "?url=https%3A%2F%2Farxiv.org%2Fpdf%2F1&reason=unresolved"
         "&detail=Error%20resolving%20%E2%80%9Carxiv.org%E2%80%9D%3A%20Name%20or%20service%20not%20known"},
        {{"https://self-signed.test/", LoadFailureReason::Tls, ""},
         "?url=https%3A%2F%2Fself-signed.test%2F&reason=tls&detail="},
        {{"http://10.0.0.1/", LoadFailureReason::TimedOut, "Socket I/O timed out"},
         "?url=http%3A%2F%2F10.0.0.1%2F&reason=timeout&detail=Socket%20I%2FO%20timed%20out"},
        {{"http://h/", LoadFailureReason::Offline, ""}, "?url=http%3A%2F%2Fh%2F&reason=offline&detail="},
        {{"gopher://h/", LoadFailureReason::Other, "Unsupported"},
         "?url=gopher%3A%2F%2Fh%2F&reason=other&detail=Unsupported"},
        // Markup and script in the address stay text in the query.
        {{"http://h/<script>\"'", LoadFailureReason::Other, "<b>"},
         "?url=http%3A%2F%2Fh%2F%3Cscript%3E%22%27&reason=other&detail=%3Cb%3E"},
    };
    for (const auto& c : cases) {
        // The result is optional. Comparing it directly with a string also fails when it is empty,
        // so no separate check is needed.
        EXPECT_EQ(load_failure_page_url(kPage, c.failure), kPageUrl + c.query) << c.failure.url;
    }
    // The page's own query (a cache stamp) is replaced, and a leading "/" changes nothing.
    EXPECT_EQ(
        load_failure_page_url("/shell/load-failed.html?v=1", {"http://h/", LoadFailureReason::Other, ""}),
        kPageUrl + "?url=http%3A%2F%2Fh%2F&reason=other&detail=");
}

// 399 + 3 = 402 bytes passes the limit, so the whole character is dropped along with the tail.
// Cutting at exactly 400 would leave its first byte alone, which is not valid UTF-8.
TEST(LoadFailurePage, CutsALongEngineTextAtACharacterBoundary) {
    // 399 ASCII bytes, then a three-byte character that would end past the limit of 400.
    const std::string detail = std::string(399, 'a') + "\u4E2D" + "tail";
    const auto page = load_failure_page_url(kPage, {"http://h/", LoadFailureReason::Other, detail});
    // Stops the test here if there is no page, since the next line dereferences the optional.
    ASSERT_TRUE(page.has_value());
    // Including `&detail=` in the suffix fixes both ends of the text: exactly 399 letters, neither
    // more nor fewer.
    EXPECT_TRUE(page->ends_with("&detail=" + std::string(399, 'a'))) << page->substr(page->size() - 20);
}

// An empty result means there is no page to show. Answering with the page again when it is itself
// what failed could repeat without end.
TEST(LoadFailurePage, NeverShowsAFailureOfItself) {
    // The query and fragment are ignored in recognising the page, because a shown failure page
    // carries a query of its own.
    for (const std::string& failing : {kPageUrl, kPageUrl + "?url=x&reason=other", kPageUrl + "#top"}) {
        EXPECT_EQ(load_failure_page_url(kPage, {failing, LoadFailureReason::Other, ""}), std::nullopt)
            << failing;
    }
    // Another own page fails like any address.
    EXPECT_TRUE(
        load_failure_page_url(kPage, {"tessarka-app://localhost/shell/x.html", LoadFailureReason::Other, ""})
            .has_value());
}

TEST(LoadFailurePage, AViewWithOneLoadsItAndAViewWithoutKeepsItsDocument) {
    // Declared before the app because the callback holds a reference to it and must not outlive
    // it.
    std::vector<std::string> loads;
    HeadlessApp app({.on_page_load = [&](const PageLoad& load) {
        loads.push_back(load.webview_label +
                        (load.event == PageLoadEvent::Started ? " started " : " finished ") + load.url);
    }});
    ASSERT_TRUE(app.start([](App& a) -> Status {
                       auto win = a.create_window({.label = "main"});
                       if (!win.ok()) return Err(win.error());
                       // Only this view gets a `failure_page`; the one added after it has none and
                       // serves as the contrast.
                       TSR_TRY((*win)->add_webview(
                           {.label = "tab", .url = "shell/blank.html", .failure_page = kPage}));
                       TSR_TRY((*win)->add_webview({.label = "plain", .url = "index.html"}));
                       return Ok();
                   })
                    .ok());
    const LoadFailure refused{"http://127.0.0.1:9/", LoadFailureReason::ConnectionRefused, "refused"};
    app.simulate_load_failure("tab", refused);
    app.simulate_load_failure("plain", refused);

    const std::string page = kPageUrl + "?url=http%3A%2F%2F127.0.0.1%3A9%2F&reason=refused&detail=refused";
    // The failing address is started but never finished in either view. Only `tab` goes on to
    // start and finish a second load, that of the failure page. The list is exact, so an extra
    // event would fail the test too.
    EXPECT_EQ(loads, (std::vector<std::string>{"tab started http://127.0.0.1:9/", "tab started " + page,
                                               "tab finished " + page, "plain started http://127.0.0.1:9/"}));
    EXPECT_EQ(app.headless_webview("tab")->current_url(), page);
    // Although a load of the failing address was announced, the view still reports the document it
    // had before.
    EXPECT_EQ(app.headless_webview("plain")->current_url(), "tessarka-app://localhost/index.html");
}

}  // namespace
}  // namespace tessarka::platform
