/*
 * Builds the address that shows a load failure: the page's own address, then the failing address,
 * a reason code and the shortened engine text as escaped query values.
 */
#include "platform/load_failure.h"

#include "platform/origin.h"

namespace tessarka::platform {
namespace {

constexpr std::size_t kMaxDetail = 400;

// Every byte but the unreserved ones as %XX: safe in any query, and read back by URLSearchParams.
std::string query_component(std::string_view text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (const char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        const bool unreserved = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                                c == '-' || c == '.' || c == '_' || c == '~';
        if (unreserved) {
            out.push_back(ch);
        } else {
            out.push_back('%');
            // The high four bits give the first digit, the low four the second: byte 0xC3 becomes
            // %C3.
            out.push_back(kHex[c >> 4]);
            out.push_back(kHex[c & 0xF]);
        }
    }
    return out;
}

// At most `limit` bytes of `text`, never ending inside a UTF-8 sequence.
std::string_view cut(std::string_view text, std::size_t limit) {
    if (text.size() <= limit) return text;
    // text[end] is the first byte left out. While it is a continuation byte, the cut moves back,
    // so the whole character goes: "aé" (61 C3 A9) with limit 2 steps from 2 to 1 and leaves "a".
    std::size_t end = limit;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
    return text.substr(0, end);
}

std::string_view without_query(std::string_view address) {
    return address.substr(0, address.find_first_of("?#"));
}

}  // namespace

std::string_view load_failure_reason_code(LoadFailureReason reason) {
    switch (reason) {
        case LoadFailureReason::ConnectionRefused:
            return "refused";
        case LoadFailureReason::NameNotResolved:
            return "unresolved";
        case LoadFailureReason::Tls:
            return "tls";
        case LoadFailureReason::TimedOut:
            return "timeout";
        case LoadFailureReason::Offline:
            return "offline";
        case LoadFailureReason::Other:
            break;
    }
    // Outside the switch, so a value that matches no enumerator also gets a code.
    return "other";
}

std::optional<std::string> load_failure_page_url(std::string_view page, const LoadFailure& failure) {
    // The page's own query is dropped because a new one is appended below.
    const std::string base = own_url(without_query(page));
    // Compared without the query, since a failure page that failed carries the query added here.
    if (without_query(failure.url) == base) return std::nullopt;
    return base + "?url=" + query_component(failure.url) +
           "&reason=" + query_component(load_failure_reason_code(failure.reason)) +
           "&detail=" + query_component(cut(failure.detail, kMaxDetail));
}

}  // namespace tessarka::platform
