/*
 * Fills a byte buffer from getrandom and spells it as lower-case hex; a failed fill is returned
 * before any text is built.
 */
#include "support/uuid.h"

#include <sys/random.h>

#include <cerrno>
#include <vector>

#include "support/fs.h"

namespace tessarka {
namespace {

Status fill_random(unsigned char* out, std::size_t size) {
    std::size_t have = 0;
    while (have < size) {
        // A call may deliver fewer bytes than asked, so each pass requests only the remainder;
        // EINTR just loops again.
        const ssize_t n = ::getrandom(out + have, size - have, 0);
        if (n > 0) {
            have += static_cast<std::size_t>(n);
        } else if (n < 0 && errno != EINTR) {
            return Err(os_error_text(errno));
        }
    }
    return Ok();
}

void append_hex(std::string& out, unsigned char byte) {
    static constexpr char kHex[] = "0123456789abcdef";
    out.push_back(kHex[byte >> 4]);
    out.push_back(kHex[byte & 0x0F]);
}

}  // namespace

Result<std::string> random_uuid_v4() {
    unsigned char bytes[16];
    TSR_TRY(fill_random(bytes, sizeof bytes));
    bytes[6] = static_cast<unsigned char>((bytes[6] & 0x0F) | 0x40);  // version 4
    // Keeps the low six bits, so 0xFF becomes 0xBF and this byte's first digit is 8, 9, a or b.
    bytes[8] = static_cast<unsigned char>((bytes[8] & 0x3F) | 0x80);  // RFC 4122 variant
    std::string out;
    out.reserve(36);
    for (std::size_t i = 0; i < sizeof bytes; ++i) {
        // Groups of 8-4-4-4-12 digits: 32 digits and 4 dashes make 36.
        if (i == 4 || i == 6 || i == 8 || i == 10) out.push_back('-');
        append_hex(out, bytes[i]);
    }
    return out;
}

Result<std::string> random_hex(std::size_t bytes) {
    std::vector<unsigned char> raw(bytes);
    // With `bytes` 0 no system call is made and the result is empty.
    TSR_TRY(fill_random(raw.data(), raw.size()));
    std::string out;
    out.reserve(bytes * 2);
    for (unsigned char b : raw) append_hex(out, b);
    return out;
}

}  // namespace tessarka
