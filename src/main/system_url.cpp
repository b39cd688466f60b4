/*
 * Checks the prefix on the trimmed text, so blank input is refused too; otherwise the answer is
 * whatever `open` returns.
 */
#include "main/system_url.h"

#include "support/unicode.h"

namespace tessarka {

Status open_system_url(std::string_view url, const UrlOpener& open) {
    const std::string_view trimmed = trim_white_space(url);
    if (!trimmed.starts_with("http://") && !trimmed.starts_with("https://")) {
        return Err("Only http(s) URLs are supported");
    }
    return open(std::string(trimmed));
}

}  // namespace tessarka
