/*
 * Runs one blocking HTTP GET with libcurl and streams the body to the caller's sink in pieces.
 * `on_body` runs inside the transfer and notes in the shared `Transfer` why it aborted; `http_get`
 * reads those notes afterwards to choose the error. The sink therefore sees body data only from
 * 2xx answers, but may have received part of a body before a failure.
 */
#include "main/update/update_http.h"

#include <curl/curl.h>
#include <fmt/format.h>

#include <memory>
#include <mutex>

namespace tessarka {
namespace {

// Lives on the stack of `http_get`; the raw pointers stay valid because the transfer ends before
// that function returns.
struct Transfer {
    CURL* curl = nullptr;
    const HttpBodySink* sink = nullptr;
    long bad_status = 0;   // a non-2xx status seen when the body began
    bool stopped = false;  // the sink asked to stop
};

std::size_t on_body(char* data, std::size_t size, std::size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    const std::size_t n = size * count;
    long status = 0;
    curl_easy_getinfo(t->curl, CURLINFO_RESPONSE_CODE, &status);
    // The status is checked before the sink is called, so an error page never ends up in the
    // downloaded data.
    if (status < 200 || status > 299) {
        t->bad_status = status;
        return CURL_WRITEFUNC_ERROR;
    }
    curl_off_t length = -1;
    curl_easy_getinfo(t->curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
    std::optional<std::uint64_t> announced;
    // libcurl reports -1 when the length is unknown, as with chunked answers; the sink then gets
    // no announced size.
    if (length >= 0) announced = static_cast<std::uint64_t>(length);
    if (!(*t->sink)(std::string_view(data, n), announced)) {
        t->stopped = true;
        return CURL_WRITEFUNC_ERROR;
    }
    return n;
}

void global_init() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

}  // namespace

Status http_get(const std::string& url, const HttpGetOptions& options, const HttpBodySink& sink) {
    global_init();
    std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(), curl_easy_cleanup);
    if (!curl) return Err("The HTTP client could not be started");
    CURL* h = curl.get();

    curl_slist* headers = nullptr;
    if (!options.accept.empty()) headers = curl_slist_append(headers, ("Accept: " + options.accept).c_str());
    std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)> header_owner(headers, curl_slist_free_all);

    char error_buffer[CURL_ERROR_SIZE] = {};
    Transfer transfer{h, &sink};
    const char* protocols = options.https_only ? "https" : "http,https";
    curl_easy_setopt(h, CURLOPT_URL, url.c_str());
    curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, protocols);
    // Redirects have their own protocol list. Without this line, `https_only` would not bind the
    // addresses a server redirects to.
    curl_easy_setopt(h, CURLOPT_REDIR_PROTOCOLS_STR, protocols);
    curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(h, CURLOPT_MAXREDIRS, 5L);
    // Keeps libcurl from using signals for timeouts, which matters in a program with several
    // threads.
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(h, CURLOPT_HTTPHEADER, headers);
    if (!options.user_agent.empty()) curl_easy_setopt(h, CURLOPT_USERAGENT, options.user_agent.c_str());
    if (!options.ca_file.empty()) curl_easy_setopt(h, CURLOPT_CAINFO, options.ca_file.c_str());
    curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT, static_cast<long>(options.connect_timeout.count()));
    curl_easy_setopt(h, CURLOPT_TIMEOUT, static_cast<long>(options.total_timeout.count()));
    // The two low-speed options work together: a transfer averaging under 1 byte per second for
    // the stall time is aborted, while a slow but moving one continues until the total timeout.
    curl_easy_setopt(h, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(h, CURLOPT_LOW_SPEED_TIME, static_cast<long>(options.stall_timeout.count()));
    curl_easy_setopt(h, CURLOPT_ERRORBUFFER, error_buffer);
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, on_body);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, &transfer);

    const CURLcode rc = curl_easy_perform(h);
    long status = 0;
    curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &status);
    // The order of these checks matters, since an abort by `on_body` also makes `rc` a write
    // error. A 404 with a page is caught through `bad_status`; a 404 without a body never reaches
    // `on_body` and is caught through `status`.
    if (transfer.bad_status != 0 || (rc == CURLE_OK && (status < 200 || status > 299))) {
        const long shown = transfer.bad_status != 0 ? transfer.bad_status : status;
        return Err(fmt::format("The update {} answered with HTTP status {}", options.what, shown));
    }
    if (transfer.stopped) return Err(fmt::format("The update {} was stopped", options.what));
    if (rc != CURLE_OK) {
        // The buffer starts zeroed, so an empty one means libcurl left no detail and the generic
        // text for the code is used.
        std::string detail = error_buffer[0] ? error_buffer : curl_easy_strerror(rc);
        return Err(fmt::format("The update {} failed: {}", options.what, detail));
    }
    return Ok();
}

}  // namespace tessarka
