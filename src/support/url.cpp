// The basic URL parser as a state machine over UTF-8 bytes. Every code point that steers the
// machine is ASCII, so bytes of longer sequences simply count as "another code point", and
// percent-encoding a code point byte by byte is the standard's UTF-8 percent-encoding.
#include "support/url.h"

#include <unicode/uidna.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <limits>
#include <utility>

#include "support/utf8.h"

namespace tessarka::url {
namespace {

// A value outside 0..255, which is the range a byte read gives, so the end of the input differs
// from a NUL byte in the text. The character tests take an int for this reason, and they are all
// false for it, so a digit loop stops at the end without a bounds check.
constexpr int kEof = -1;

// Reasons the host parsers and the state machine can give up. They stay internal: parse_with turns
// the one it gets into a message with failure_text.
enum class Failure {
    EmptyHost,
    InvalidPort,
    InvalidIpv4,
    InvalidIpv6,
    InvalidDomainCharacter,
    Idna,
    RelativeWithoutBase,
    RelativeWithOpaqueBase,
    Overflow,
};

const char* failure_text(Failure f) {
    switch (f) {
        case Failure::EmptyHost:
            return "empty host";
        case Failure::InvalidPort:
            return "invalid port number";
        case Failure::InvalidIpv4:
            return "invalid IPv4 address";
        case Failure::InvalidIpv6:
            return "invalid IPv6 address";
        case Failure::InvalidDomainCharacter:
            return "invalid domain character";
        case Failure::Idna:
            return "invalid international domain name";
        case Failure::RelativeWithoutBase:
            return "relative URL without a base";
        case Failure::RelativeWithOpaqueBase:
            return "relative URL with a cannot-be-a-base base";
        case Failure::Overflow:
            return "URLs more than 4 GB are not supported";
    }
    return "invalid URL";
}

// ---------------------------------------------------------------------------------------------
// Character classes and percent-encode sets

using ByteSet = std::array<bool, 256>;

// Starts from a copy of the base set, if there is one, and then adds the extra characters. A base
// can be widened but not narrowed, so a change to one set reaches every set built on it.
constexpr ByteSet make_set(std::string_view extra, const ByteSet* base = nullptr) {
    ByteSet set{};
    if (base) set = *base;
    for (char ch : extra) set[static_cast<unsigned char>(ch)] = true;
    return set;
}

// Bytes above 0x7E are in this set, so DEL and each byte of a multi-byte UTF-8 sequence get
// escaped. The encode sets below start from it, directly or through one another.
constexpr ByteSet make_c0_control_set() {
    ByteSet set{};
    for (int b = 0; b < 256; ++b) set[b] = b < 0x20 || b > 0x7E;
    return set;
}

// None of the encode sets built from here holds "%". Escapes already in the input therefore pass
// through unchanged: "%20" stays "%20" and does not become "%2520", so parsing a serialized URL
// again does not encode it twice.
constexpr ByteSet kC0ControlSet = make_c0_control_set();
constexpr ByteSet kFragmentSet = make_set(" \"<>`", &kC0ControlSet);
constexpr ByteSet kQuerySet = make_set(" \"#<>", &kC0ControlSet);
constexpr ByteSet kSpecialQuerySet = make_set("'", &kQuerySet);
constexpr ByteSet kPathSet = make_set("?`{}", &kQuerySet);
// The added ":" and "@" matter most: an unescaped one inside a user name would be read back as the
// separator before the password or the host.
constexpr ByteSet kUserinfoSet = make_set("/:;=@[\\]^|", &kPathSet);

// Code points a host may never hold (the leading NUL is why the length is given); a domain may not
// hold C0 controls, "%" and DEL either.
constexpr ByteSet kForbiddenHostSet = make_set(std::string_view("\0\t\n\r #/:<>?@[\\]^|", 17));
constexpr ByteSet make_forbidden_domain_set() {
    ByteSet set = make_set("%\x7f", &kForbiddenHostSet);
    for (int b = 0; b < 0x20; ++b) set[b] = true;
    return set;
}
constexpr ByteSet kForbiddenDomainSet = make_forbidden_domain_set();

constexpr bool is_alpha(int c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
constexpr bool is_digit(int c) {
    return c >= '0' && c <= '9';
}
constexpr bool is_hex(int c) {
    return is_digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}
// Needs a character that is_hex accepts. Setting bit 0x20 folds upper case to lower, so 'F'
// becomes 'f' and gives 'f' - 'a' + 10 = 15.
constexpr int hex_value(int c) {
    return is_digit(c) ? c - '0' : (c | 0x20) - 'a' + 10;
}
constexpr char to_lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c;
}

constexpr char kHex[] = "0123456789ABCDEF";

// Writes one byte, either as it is or as "%" with two upper-case digits: 0xE9 has the halves 14
// and 9 and becomes "%E9".
void append_encoded(std::string& out, unsigned char b, const ByteSet& set) {
    if (set[b]) {
        out += '%';
        out += kHex[b >> 4];
        out += kHex[b & 15];
    } else {
        out += static_cast<char>(b);
    }
}

// Appends runs of bytes outside the set in one go: most text needs no encoding at all.
void append_encoded(std::string& out, std::string_view text, const ByteSet& set) {
    // Bytes before this index are already in the output. Bytes from here up to i need no escape
    // and wait to be copied together, so the tail after the last escape has to be appended once
    // the loop is over.
    std::size_t run = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        auto b = static_cast<unsigned char>(text[i]);
        if (!set[b]) continue;
        out.append(text.data() + run, i - run);
        append_encoded(out, b, set);
        run = i + 1;
    }
    out.append(text.data() + run, text.size() - run);
}

// The second argument must already be lower case, since the first one alone is folded. The folding
// is for ASCII letters and leaves other bytes as they are.
bool equals_ignore_case(std::string_view a, std::string_view lower) {
    if (a.size() != lower.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (to_lower(a[i]) != lower[i]) return false;
    return true;
}

bool is_single_dot(std::string_view s) {
    return s == "." || equals_ignore_case(s, "%2e");
}

// Escaped dots count as dots, in either case, so "/a/%2E./b" ends up as "/b". The path state asks
// this about a segment that is already encoded, which works because neither "%" nor "." is in the
// path set.
bool is_double_dot(std::string_view s) {
    return s == ".." || equals_ignore_case(s, ".%2e") || equals_ignore_case(s, "%2e.") ||
           equals_ignore_case(s, "%2e%2e");
}

bool is_windows_drive_letter(std::string_view s) {
    return s.size() == 2 && is_alpha(s[0]) && (s[1] == ':' || s[1] == '|');
}

bool is_normalized_windows_drive_letter(std::string_view s) {
    return s.size() == 2 && is_alpha(s[0]) && s[1] == ':';
}

// The two characters must be the whole text or be followed by a separator: "C:" and "C|/x" match,
// but "C:x" does not, because there the letter is just part of a longer segment.
bool starts_with_windows_drive_letter(std::string_view s) {
    if (s.size() < 2 || !is_windows_drive_letter(s.substr(0, 2))) return false;
    if (s.size() == 2) return true;
    char c = s[2];
    return c == '/' || c == '\\' || c == '?' || c == '#';
}

// Negative results are not ports: -1 marks "file", a special scheme without a default port, and -2
// any scheme outside this list. Parsed ports are zero or more, so they can't equal either marker.
int special_default_port(std::string_view scheme) {
    if (scheme == "http" || scheme == "ws") return 80;
    if (scheme == "https" || scheme == "wss") return 443;
    if (scheme == "ftp") return 21;
    if (scheme == "file") return -1;
    return -2;
}

std::string percent_decode(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size(); ++i) {
        // A "%" without two hexadecimal digits after it is kept as text. Decoded output is not
        // scanned again: "%2541" gives "%41", not "A".
        if (s[i] == '%' && i + 2 < s.size() && is_hex(s[i + 1]) && is_hex(s[i + 2])) {
            out += static_cast<char>(hex_value(s[i + 1]) * 16 + hex_value(s[i + 2]));
            i += 2;
        } else {
            out += s[i];
        }
    }
    return out;
}

// ---------------------------------------------------------------------------------------------
// Hosts

struct HostResult {
    // Meaningful only when there is no failure. An empty host is a valid result here, so callers
    // must test the failure and not the text.
    std::string host;
    std::optional<Failure> failure;
};

HostResult host_failure(Failure f) {
    return {{}, f};
}

// Parses an IPv4 number: decimal, "0x" hexadecimal or "0" octal. Values above 2^32 saturate,
// which is enough to refuse them.
std::optional<std::uint64_t> parse_ipv4_number(std::string_view s) {
    // An empty part is refused here, which is how "1..2" fails. The prefix is looked for in texts
    // of two or more characters, so a plain "0" stays decimal.
    if (s.empty()) return std::nullopt;
    int radix = 10;
    if (s.size() >= 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
        // After the prefix the digits may be missing: "0x" has nothing left for the loop and gives
        // 0.
        s.remove_prefix(2);
        radix = 16;
    } else if (s.size() >= 2 && s[0] == '0') {
        s.remove_prefix(1);
        radix = 8;
    }
    std::uint64_t value = 0;
    for (char ch : s) {
        int d;
        if (radix == 16) {
            if (!is_hex(ch)) return std::nullopt;
            d = hex_value(ch);
        } else {
            if (!is_digit(ch) || ch - '0' >= radix) return std::nullopt;
            d = ch - '0';
        }
        value = value * static_cast<std::uint64_t>(radix) + static_cast<std::uint64_t>(d);
        // Capping after every digit keeps the value at 2^32 + 1 or less, so the next
        // multiplication by up to 16 can't overflow 64 bits, however many digits follow.
        if (value > (std::uint64_t{1} << 32)) value = (std::uint64_t{1} << 32) + 1;
    }
    return value;
}

// Decides whether a host has to be an IPv4 address. Once this is true, parse_host fails if the
// address is bad and does not fall back to a domain name. One trailing dot is ignored, so
// "1.2.3.4." counts as well.
bool ends_in_a_number(std::string_view s) {
    if (!s.empty() && s.back() == '.') {
        s.remove_suffix(1);
        if (s.empty()) return false;  // the single item "" of a lone "."
    }
    std::size_t dot = s.rfind('.');
    std::string_view last = dot == std::string_view::npos ? s : s.substr(dot + 1);
    if (!last.empty()) {
        // Plain digits are tested apart from the number parser because it refuses some of them:
        // "09" is not valid octal, yet "foo.09" must count as ending in a number and so be refused
        // as an address.
        bool digits = true;
        for (char ch : last) digits = digits && is_digit(ch);
        if (digits) return true;
    }
    return parse_ipv4_number(last).has_value();
}

// Takes one to four parts; the last one fills all the bytes that the earlier ones leave. "127.1"
// has two parts, so 1 covers the low three bytes and the result is 127.0.0.1.
std::optional<std::uint32_t> parse_ipv4(std::string_view s) {
    if (!s.empty() && s.back() == '.') s.remove_suffix(1);
    std::array<std::uint64_t, 4> numbers{};
    std::size_t count = 0;
    std::size_t start = 0;
    while (true) {
        std::size_t dot = s.find('.', start);
        std::string_view part = s.substr(start, dot == std::string_view::npos ? s.npos : dot - start);
        // Checked before the part is parsed, so a fifth part fails here and can't be written past
        // the array.
        if (count == 4) return std::nullopt;
        auto n = parse_ipv4_number(part);
        if (!n) return std::nullopt;
        numbers[count++] = *n;
        if (dot == std::string_view::npos) break;
        start = dot + 1;
    }
    for (std::size_t i = 0; i + 1 < count; ++i)
        if (numbers[i] > 255) return std::nullopt;
    std::uint64_t last = numbers[count - 1];
    // The last part may use 5 - count bytes: below 2^32 when it stands alone, below 2^16 as the
    // third part, below 2^8 as the fourth. The saturated value from the number parser fails even
    // the widest limit.
    if (last >= (std::uint64_t{1} << (8 * (5 - count)))) return std::nullopt;
    std::uint64_t ipv4 = last;
    // Part i goes to byte 3 - i from the low end. For "1.2.3" this adds 1 << 24 and 2 << 16 to 3,
    // which is 1.2.0.3.
    for (std::size_t i = 0; i + 1 < count; ++i) ipv4 += numbers[i] << (8 * (3 - i));
    return static_cast<std::uint32_t>(ipv4);
}

std::string serialize_ipv4(std::uint32_t address) {
    std::string out;
    for (int shift = 24; shift >= 0; shift -= 8) {
        out += std::to_string((address >> shift) & 0xFF);
        if (shift) out += '.';
    }
    return out;
}

// Takes the text without the brackets. Pieces are stored from the left as they come, and the
// position of "::" is noted; the pieces after it are moved to the right end when the text is used
// up.
std::optional<std::array<std::uint16_t, 8>> parse_ipv6(std::string_view s) {
    std::array<std::uint16_t, 8> address{};
    int piece = 0;
    int compress = -1;
    std::size_t p = 0;
    // Reads past the end give the end marker, so the looks ahead below need no length test.
    auto at = [&](std::size_t i) { return i < s.size() ? static_cast<unsigned char>(s[i]) : kEof; };

    // A leading colon is allowed only as part of "::". The piece index moves on by one as well,
    // because "::" stands for at least one zero piece.
    if (at(p) == ':') {
        if (at(p + 1) != ':') return std::nullopt;
        p += 2;
        compress = ++piece;
    }
    while (at(p) != kEof) {
        if (piece == 8) return std::nullopt;
        if (at(p) == ':') {
            // A second "::" is refused, since the number of zeros each one stands for would be
            // unknown.
            if (compress != -1) return std::nullopt;
            ++p;
            compress = ++piece;
            continue;
        }
        unsigned value = 0;
        int length = 0;
        while (length < 4 && is_hex(at(p))) {
            value = value * 16 + static_cast<unsigned>(hex_value(at(p)));
            ++p;
            ++length;
        }
        if (at(p) == '.') {
            if (length == 0) return std::nullopt;
            // The digits just read as hexadecimal are the first decimal number of an embedded IPv4
            // address, so the position goes back to read them again in base ten.
            p -= static_cast<std::size_t>(length);
            // The embedded address fills two pieces, so index 6 is the last place where it can
            // start.
            if (piece > 6) return std::nullopt;
            int numbers_seen = 0;
            while (at(p) != kEof) {
                int ipv4_piece = -1;
                if (numbers_seen > 0) {
                    if (at(p) == '.' && numbers_seen < 4)
                        ++p;
                    else
                        return std::nullopt;
                }
                if (!is_digit(at(p))) return std::nullopt;
                while (is_digit(at(p))) {
                    int number = at(p) - '0';
                    // -1 means no digit yet. A number that is 0 so far can't take another digit,
                    // which refuses leading zeros such as "01", and the test against 255 after
                    // each digit keeps the value small.
                    if (ipv4_piece == -1)
                        ipv4_piece = number;
                    else if (ipv4_piece == 0)
                        return std::nullopt;
                    else
                        ipv4_piece = ipv4_piece * 10 + number;
                    if (ipv4_piece > 255) return std::nullopt;
                    ++p;
                }
                address[static_cast<std::size_t>(piece)] =
                    static_cast<std::uint16_t>(address[static_cast<std::size_t>(piece)] * 0x100 + ipv4_piece);
                ++numbers_seen;
                if (numbers_seen == 2 || numbers_seen == 4) ++piece;
            }
            if (numbers_seen != 4) return std::nullopt;
            break;
        }
        if (at(p) == ':') {
            ++p;
            // A single colon must have something after it, so "1:2:" is refused. In "1::" the
            // second colon is still there at this point, and the next round takes it as the
            // compression.
            if (at(p) == kEof) return std::nullopt;
        } else if (at(p) != kEof) {
            return std::nullopt;
        }
        address[static_cast<std::size_t>(piece)] = static_cast<std::uint16_t>(value);
        ++piece;
    }
    if (compress != -1) {
        // Moves the pieces read after "::" to the end, the last one first, and leaves the zeros in
        // the gap. For "::1", compress is 1 and piece is 2, so one swap exchanges address[7] with
        // address[1] and gives seven zeros and a 1.
        int swaps = piece - compress;
        piece = 7;
        while (piece != 0 && swaps > 0) {
            std::swap(address[static_cast<std::size_t>(piece)],
                      address[static_cast<std::size_t>(compress + swaps - 1)]);
            --piece;
            --swaps;
        }
    } else if (piece != 8) {
        // Without "::" the text has to give exactly eight pieces.
        return std::nullopt;
    }
    return address;
}

std::string serialize_ipv6(const std::array<std::uint16_t, 8>& address) {
    // The first longest run of two or more zero pieces is written as "::".
    int compress = -1, best = 1;
    for (int i = 0; i < 8;) {
        if (address[static_cast<std::size_t>(i)] != 0) {
            ++i;
            continue;
        }
        int j = i;
        while (j < 8 && address[static_cast<std::size_t>(j)] == 0) ++j;
        // The strict comparison keeps the first of two equally long runs, and starting from 1
        // leaves a single zero piece uncompressed. 1:0:0:2:0:0:0:3 becomes "1:0:0:2::3".
        if (j - i > best) {
            best = j - i;
            compress = i;
        }
        i = j;
    }
    std::string out = "[";
    static constexpr char kLowerHex[] = "0123456789abcdef";
    for (int i = 0; i < 8; ++i) {
        if (i == compress) {
            // The piece before the run has already written its colon, so one more makes "::"; at
            // the very start both are needed. The index then skips the rest of the run.
            out += i == 0 ? "::" : ":";
            i += best - 1;
            continue;
        }
        unsigned v = address[static_cast<std::size_t>(i)];
        bool started = false;
        for (int shift = 12; shift >= 0; shift -= 4) {
            unsigned d = (v >> shift) & 15;
            // Leading zeros are left out, but the lowest digit is written in any case, so a zero
            // piece gives "0".
            if (d || started || shift == 0) {
                out += kLowerHex[d];
                started = true;
            }
        }
        if (i != 7) out += ':';
    }
    out += ']';
    return out;
}

// UTS #46 processing as the standard's domain to ASCII asks for it: non-transitional, with the
// bidi and joiner checks, without the hyphen and DNS length checks and without STD3 rules.
const UIDNA* uts46() {
    // Opened on the first use and kept for the life of the process, so it is not closed. If
    // opening fails, the null pointer is kept too, and each later domain that needs this
    // processing is refused.
    static const UIDNA* const idna = [] {
        UErrorCode status = U_ZERO_ERROR;
        UIDNA* handle = uidna_openUTS46(
            UIDNA_NONTRANSITIONAL_TO_ASCII | UIDNA_CHECK_BIDI | UIDNA_CHECK_CONTEXTJ, &status);
        return U_FAILURE(status) ? nullptr : handle;
    }();
    return idna;
}

// ICU reports these conditions even though the processing wanted here allows them, so they are
// masked out of the result. Any other error bit refuses the domain.
constexpr std::uint32_t kIgnoredIdnaErrors = UIDNA_ERROR_EMPTY_LABEL | UIDNA_ERROR_LABEL_TOO_LONG |
                                             UIDNA_ERROR_DOMAIN_NAME_TOO_LONG | UIDNA_ERROR_LEADING_HYPHEN |
                                             UIDNA_ERROR_TRAILING_HYPHEN | UIDNA_ERROR_HYPHEN_3_4;

std::optional<std::string> uts46_to_ascii(const std::string& domain) {
    // ICU takes lengths as int32_t. The limit keeps both the input length and the slightly larger
    // first buffer within that type.
    const UIDNA* idna = uts46();
    if (!idna || domain.size() > static_cast<std::size_t>(std::numeric_limits<int32_t>::max() / 4))
        return std::nullopt;
    std::string out(domain.size() + 64, '\0');
    for (int attempt = 0; attempt < 2; ++attempt) {
        UErrorCode status = U_ZERO_ERROR;
        UIDNAInfo info = UIDNA_INFO_INITIALIZER;
        int32_t length = uidna_nameToASCII_UTF8(idna, domain.data(), static_cast<int32_t>(domain.size()),
                                                out.data(), static_cast<int32_t>(out.size()), &info, &status);
        // On overflow ICU returns the length it needs, so the second try has a buffer of that
        // size. A second overflow is not retried and falls to the failure test below.
        if (status == U_BUFFER_OVERFLOW_ERROR && attempt == 0) {
            out.assign(static_cast<std::size_t>(length), '\0');
            continue;
        }
        if (U_FAILURE(status) || (info.errors & ~kIgnoredIdnaErrors) != 0) return std::nullopt;
        out.resize(static_cast<std::size_t>(length));
        return out;
    }
    return std::nullopt;
}

std::optional<std::string> domain_to_ascii(const std::string& domain) {
    // ASCII without any "xn--" label only needs lower-casing.
    bool ascii = true;
    for (char ch : domain) ascii = ascii && static_cast<unsigned char>(ch) < 0x80;
    if (ascii) {
        bool ace = false;
        // Looks at the start of each label. After a trailing dot, start equals the size; the
        // length test then sees 0 characters left, and the search for another dot ends the loop.
        for (std::size_t start = 0; start <= domain.size() && !ace;) {
            ace = domain.size() - start >= 4 &&
                  equals_ignore_case(std::string_view(domain).substr(start, 4), "xn--");
            std::size_t dot = domain.find('.', start);
            if (dot == std::string::npos) break;
            start = dot + 1;
        }
        if (!ace) {
            std::string out = domain;
            for (char& ch : out) ch = to_lower(ch);
            return out;
        }
    }
    auto out = uts46_to_ascii(domain);
    // The mapping can remove characters altogether: a domain of nothing but soft hyphens becomes
    // empty, which counts as a failure.
    if (!out || out->empty()) return std::nullopt;
    return out;
}

HostResult parse_opaque_host(std::string_view input) {
    for (char ch : input)
        if (kForbiddenHostSet[static_cast<unsigned char>(ch)])
            return host_failure(Failure::InvalidDomainCharacter);
    HostResult result;
    append_encoded(result.host, input, kC0ControlSet);
    return result;
}

// Turns the text between the slashes and the port into its normal form. A leading bracket selects
// IPv6 for both kinds of scheme; otherwise the opaque flag chooses between plain escaping and the
// domain steps.
HostResult parse_host(std::string_view input, bool opaque) {
    if (!input.empty() && input.front() == '[') {
        if (input.back() != ']' || input.size() < 2) return host_failure(Failure::InvalidIpv6);
        auto address = parse_ipv6(input.substr(1, input.size() - 2));
        if (!address) return host_failure(Failure::InvalidIpv6);
        return {serialize_ipv6(*address), std::nullopt};
    }
    if (opaque) return parse_opaque_host(input);

    // Decoding comes first, so that an escaped letter is treated like the letter itself. The
    // decoded bytes may be malformed UTF-8, hence the check before the domain steps.
    std::string domain = percent_decode(input);
    if (!utf8::is_valid(domain)) return host_failure(Failure::Idna);
    auto ascii = domain_to_ascii(domain);
    if (!ascii) return host_failure(Failure::Idna);
    // This has to follow the decoding and the mapping, because either can bring in a forbidden
    // character: "a%2Fb" holds a "/" only after it is decoded.
    for (char ch : *ascii)
        if (kForbiddenDomainSet[static_cast<unsigned char>(ch)])
            return host_failure(Failure::InvalidDomainCharacter);
    if (ends_in_a_number(*ascii)) {
        auto address = parse_ipv4(*ascii);
        if (!address) return host_failure(Failure::InvalidIpv4);
        return {serialize_ipv4(*address), std::nullopt};
    }
    return {std::move(*ascii), std::nullopt};
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// The state machine

enum class State {
    // Scheme bytes gather in a buffer here. Text that doesn't begin with a letter can't have a
    // scheme and has to be relative to a base.
    SchemeStart,
    Scheme,
    NoScheme,
    SpecialRelativeOrAuthority,
    PathOrAuthority,
    Relative,
    RelativeSlash,
    SpecialAuthoritySlashes,
    SpecialAuthorityIgnoreSlashes,
    Authority,
    Host,
    Port,
    File,
    FileSlash,
    FileHost,
    PathStart,
    Path,
    OpaquePath,
    Query,
    Fragment,
};

class Parser {
  public:
    // Runs the machine over `input` (already stripped as the caller requires). With an
    // override state the machine edits `url` in place, as the setters need.
    static std::optional<Failure> run(Url& url, std::string_view input, const Url* base,
                                      std::optional<State> override_state);
    // Sets the query (in the query state) or the fragment, as the setters do.
    static void replace_component(Url& url, State state, std::optional<std::string_view> value);

  private:
    // The scheme and its port marker must change together, because the marker tells whether a
    // scheme is special and which port to drop.
    static void set_scheme(Url& url, std::string scheme) {
        url.special_port_ = special_default_port(scheme);
        url.scheme_ = std::move(scheme);
    }
    static bool path_is_single_normalized_drive(const Url& url) {
        std::string_view p = url.path_;
        return p.size() == 3 && p[0] == '/' && is_normalized_windows_drive_letter(p.substr(1));
    }
    // Removes the last segment with its slash: "/a/b" becomes "/a", and "/a" becomes empty. For
    // file URLs a lone drive such as "/C:" stays, so ".." can't climb above the drive.
    static void shorten_path(Url& url) {
        if (url.scheme_ == "file" && path_is_single_normalized_drive(url)) return;
        std::size_t slash = url.path_.rfind('/');
        if (slash != std::string::npos) url.path_.erase(slash);
    }
    // Relies on a path that begins with "/", as non-opaque paths built by this parser do when they
    // aren't empty. "/C:/a" has its next slash at 3, so two characters are taken: "C:".
    static std::string_view first_segment(const Url& url) {
        std::string_view p = url.path_;
        if (p.empty()) return {};
        std::size_t end = p.find('/', 1);
        return p.substr(1, end == std::string_view::npos ? p.npos : end - 1);
    }
    static void copy_authority(Url& url, const Url& base) {
        url.username_ = base.username_;
        url.password_ = base.password_;
        url.host_ = base.host_;
        url.port_ = base.port_;
    }
    static void copy_query(Url& url, const Url& base) {
        url.has_query_ = base.has_query_;
        url.query_ = base.query_;
    }
    // The flag is kept apart from the text because "?" with nothing after it is still a query.
    // Clearing matters for relative references, where the base's query may have been copied
    // already.
    static State begin_query(Url& url) {
        url.has_query_ = true;
        url.query_.clear();
        return State::Query;
    }
    static State begin_fragment(Url& url) {
        url.has_fragment_ = true;
        url.fragment_.clear();
        return State::Fragment;
    }
    // "?" begins a query and "#" a fragment; none for any other code point.
    static std::optional<State> begin_query_or_fragment(Url& url, int c) {
        if (c == '?') return begin_query(url);
        if (c == '#') return begin_fragment(url);
        return std::nullopt;
    }
    // A relative reference goes on from the base's path and query: "?" or "#" begins a new query
    // or fragment; any other code point drops the query and the last path segment (the whole
    // path when `clear_path`) and goes on in the path state. None at the end of the input, where
    // the copy stands as it is.
    static std::optional<State> continue_from_base(Url& url, const Url& base, int c, bool clear_path) {
        url.path_ = base.path_;
        copy_query(url, base);
        if (auto next = begin_query_or_fragment(url, c)) return next;
        if (c == kEof) return std::nullopt;
        url.has_query_ = false;
        url.query_.clear();
        if (clear_path)
            url.path_.clear();
        else
            shorten_path(url);
        return State::Path;
    }
    // Code points that end an authority, a host or a port.
    static bool ends_host(const Url& url, int c) {
        return c == kEof || c == '/' || c == '?' || c == '#' || (url.special() && c == '\\');
    }
    // Parses the buffered host into the URL and empties the buffer.
    static std::optional<Failure> take_host(Url& url, std::string& buffer, bool opaque) {
        // On failure both the URL's host and the buffer are left as they were. An empty buffer is
        // for the caller to judge, because that is an error for some schemes only.
        HostResult host = parse_host(buffer, opaque);
        if (host.failure) return host.failure;
        url.host_ = std::move(host.host);
        buffer.clear();
        return std::nullopt;
    }
    // Where the run of bytes from `from` ends: at the first byte `stop` holds for, or at the end of
    // the input. The states that gather bytes one by one take such a run in one go.
    template <typename Stop>
    static std::ptrdiff_t run_end(std::string_view in, std::ptrdiff_t from, Stop stop) {
        // Signed like the machine's own position, which can drop to -1. The test is called once
        // for each byte in order and stops at the first match, so it may keep track of something
        // across bytes, as the host state does.
        const auto n = static_cast<std::ptrdiff_t>(in.size());
        std::ptrdiff_t end = from;
        while (end < n && !stop(static_cast<unsigned char>(in[static_cast<std::size_t>(end)]))) ++end;
        return end;
    }
};

// On failure the URL is left partly filled, so the caller must not use it. The setters enter at
// the path start, query or fragment state, from which no failure can be reached and the base isn't
// needed.
std::optional<Failure> Parser::run(Url& url, std::string_view in, const Url* base,
                                   std::optional<State> override_state) {
    const std::ptrdiff_t n = static_cast<std::ptrdiff_t>(in.size());
    State state = override_state.value_or(State::SchemeStart);
    std::string buffer;
    bool at_sign_seen = false, inside_brackets = false, password_token_seen = false;
    const bool overriding = override_state.has_value();

    auto byte_at = [&](std::ptrdiff_t i) {
        return i < n && i >= 0 ? static_cast<unsigned char>(in[i]) : kEof;
    };

    // One step per byte, plus one at p == n where the states see the end of the input and finish
    // their work. A state that hands its byte on to the next one does --p, which cancels the ++p
    // here. At the end this also makes the loop go round again, since p is then n - 1 at the exit
    // test.
    for (std::ptrdiff_t p = 0;; ++p) {
        const int c = byte_at(p);
        auto remaining = [&] {
            return p + 1 <= n ? in.substr(static_cast<std::size_t>(p + 1)) : std::string_view();
        };
        auto rest = [&] { return p <= n ? in.substr(static_cast<std::size_t>(p)) : std::string_view(); };

        switch (state) {
            case State::SchemeStart:
                if (is_alpha(c)) {
                    buffer += to_lower(static_cast<char>(c));
                    state = State::Scheme;
                } else {
                    state = State::NoScheme;
                    --p;
                }
                break;

            case State::Scheme:
                if (is_alpha(c) || is_digit(c) || c == '+' || c == '-' || c == '.') {
                    buffer += to_lower(static_cast<char>(c));
                } else if (c == ':') {
                    set_scheme(url, std::move(buffer));
                    // A moved-from string has no guaranteed content, so it must be emptied before
                    // the next state gathers text in it.
                    buffer.clear();
                    if (url.scheme_ == "file") {
                        state = State::File;
                    } else if (url.special() && base && base->scheme_ == url.scheme_) {
                        state = State::SpecialRelativeOrAuthority;
                    } else if (url.special()) {
                        state = State::SpecialAuthoritySlashes;
                    } else if (remaining().starts_with('/')) {
                        // Skips the slash already seen, so the next state looks at the byte after
                        // it. If that isn't a second slash, the first isn't lost: the path state
                        // writes "/" before each segment.
                        state = State::PathOrAuthority;
                        ++p;
                    } else {
                        url.opaque_path_ = true;
                        url.path_.clear();
                        state = State::OpaquePath;
                    }
                } else {
                    buffer.clear();
                    state = State::NoScheme;
                    // What looked like a scheme had no colon after it, as in "a/b". The ++p of the
                    // loop brings the position to 0, and the whole text is read again as a
                    // relative reference.
                    p = -1;
                }
                break;

            case State::NoScheme:
                if (!base) return Failure::RelativeWithoutBase;
                // An opaque path has no segments to resolve against, so "#x" is the only form that
                // works with such a base. Even an empty reference is refused.
                if (base->opaque_path_ && c != '#') return Failure::RelativeWithOpaqueBase;
                if (base->opaque_path_) {
                    set_scheme(url, base->scheme_);
                    url.path_ = base->path_;
                    url.opaque_path_ = true;
                    copy_query(url, *base);
                    state = begin_fragment(url);
                } else {
                    state = base->scheme_ == "file" ? State::File : State::Relative;
                    --p;
                }
                break;

            case State::SpecialRelativeOrAuthority:
                if (c == '/' && remaining().starts_with('/')) {
                    state = State::SpecialAuthorityIgnoreSlashes;
                    ++p;
                } else {
                    state = State::Relative;
                    --p;
                }
                break;

            case State::PathOrAuthority:
                if (c == '/') {
                    state = State::Authority;
                } else {
                    state = State::Path;
                    --p;
                }
                break;

            case State::Relative:
                set_scheme(url, base->scheme_);
                if (c == '/' || (url.special() && c == '\\')) {
                    state = State::RelativeSlash;
                } else {
                    copy_authority(url, *base);
                    // The "?" or "#" is used up by this step, but the first byte of a path still
                    // belongs to the path and has to be read again. With no state given, the input
                    // is at its end and the loop stops.
                    if (auto next = continue_from_base(url, *base, c, false)) {
                        state = *next;
                        if (state == State::Path) --p;
                    }
                }
                break;

            case State::RelativeSlash:
                if (url.special() && (c == '/' || c == '\\')) {
                    state = State::SpecialAuthorityIgnoreSlashes;
                } else if (c == '/') {
                    state = State::Authority;
                } else {
                    // The slash is used up and the base's path is not copied, so "/x" replaces the
                    // whole path but keeps the host, the port and the credentials.
                    copy_authority(url, *base);
                    state = State::Path;
                    --p;
                }
                break;

            case State::SpecialAuthoritySlashes:
                state = State::SpecialAuthorityIgnoreSlashes;
                if (c == '/' && remaining().starts_with('/'))
                    ++p;
                else
                    --p;
                break;

            case State::SpecialAuthorityIgnoreSlashes:
                if (c != '/' && c != '\\') {
                    state = State::Authority;
                    --p;
                }
                break;

            case State::Authority:
                if (c == '@') {
                    // A later "@" shows that the earlier one was part of the credentials, so it is
                    // put back in escaped form. In "a@b@c" the user name is first "a" and then
                    // gets "%40b", which leaves "c" as the host.
                    if (at_sign_seen) buffer.insert(0, "%40");
                    at_sign_seen = true;
                    for (char ch : buffer) {
                        if (ch == ':' && !password_token_seen) {
                            password_token_seen = true;
                            continue;
                        }
                        append_encoded(password_token_seen ? url.password_ : url.username_,
                                       static_cast<unsigned char>(ch), kUserinfoSet);
                    }
                    buffer.clear();
                } else if (ends_host(url, c)) {
                    if (at_sign_seen && buffer.empty()) return Failure::EmptyHost;
                    // Goes back to the first byte after the last "@", or to the start of the
                    // authority if there was none, and reads it as a host. This needs the buffer
                    // to hold exactly the bytes taken since then: in "u@h/" the slash is at 3 and
                    // the buffer holds 1 byte, so p becomes 1 and the loop moves it to 2, the "h".
                    p -= static_cast<std::ptrdiff_t>(buffer.size()) + 1;
                    buffer.clear();
                    state = State::Host;
                } else {
                    std::ptrdiff_t end =
                        run_end(in, p, [&](int ch) { return ch == '@' || ends_host(url, ch); });
                    buffer.append(in.substr(static_cast<std::size_t>(p), static_cast<std::size_t>(end - p)));
                    p = end - 1;
                }
                break;

            case State::Host:
                if (c == ':' && !inside_brackets) {
                    if (buffer.empty()) return Failure::EmptyHost;
                    if (auto failure = take_host(url, buffer, !url.special())) return failure;
                    state = State::Port;
                } else if (ends_host(url, c)) {
                    --p;
                    // Special schemes that reach this state need a host. For others an empty one
                    // is accepted, and it is still different from having no host.
                    if (url.special() && buffer.empty()) return Failure::EmptyHost;
                    if (auto failure = take_host(url, buffer, !url.special())) return failure;
                    state = State::PathStart;
                } else {
                    // A colon between brackets belongs to an IPv6 address and doesn't start a
                    // port. The flag is captured by reference, so it keeps its value for the next
                    // round of the loop.
                    std::ptrdiff_t end = run_end(in, p, [&](int ch) {
                        if ((ch == ':' && !inside_brackets) || ends_host(url, ch)) return true;
                        if (ch == '[') inside_brackets = true;
                        if (ch == ']') inside_brackets = false;
                        return false;
                    });
                    buffer.append(in.substr(static_cast<std::size_t>(p), static_cast<std::size_t>(end - p)));
                    p = end - 1;
                }
                break;

            case State::Port:
                if (is_digit(c)) {
                    buffer += static_cast<char>(c);
                } else if (ends_host(url, c)) {
                    // A colon with no digits after it is accepted and leaves the port unset.
                    if (!buffer.empty()) {
                        long value = 0;
                        for (char ch : buffer) {
                            value = value * 10 + (ch - '0');
                            // Checked after each digit, so a long run of digits fails before the
                            // value can overflow. Leading zeros are fine: "0080" is 80.
                            if (value > 65535) return Failure::InvalidPort;
                        }
                        url.port_ = value == url.special_port_ ? -1 : static_cast<int>(value);
                        buffer.clear();
                    }
                    state = State::PathStart;
                    --p;
                } else {
                    return Failure::InvalidPort;
                }
                break;

            case State::File:
                set_scheme(url, "file");
                url.host_ = std::string();
                if (c == '/' || c == '\\') {
                    state = State::FileSlash;
                } else if (base && base->scheme_ == "file") {
                    url.host_ = base->host_;
                    if (auto next =
                            continue_from_base(url, *base, c, starts_with_windows_drive_letter(rest()))) {
                        state = *next;
                        if (state == State::Path) --p;
                    }
                } else {
                    state = State::Path;
                    --p;
                }
                break;

            case State::FileSlash:
                if (c == '/' || c == '\\') {
                    state = State::FileHost;
                } else {
                    if (base && base->scheme_ == "file") {
                        url.host_ = base->host_;
                        std::string_view first = first_segment(*base);
                        if (!starts_with_windows_drive_letter(rest()) &&
                            is_normalized_windows_drive_letter(first)) {
                            url.path_ += '/';
                            url.path_ += first;
                        }
                    }
                    state = State::Path;
                    --p;
                }
                break;

            case State::FileHost:
                if (c == kEof || c == '/' || c == '\\' || c == '?' || c == '#') {
                    --p;
                    if (is_windows_drive_letter(buffer)) {
                        state = State::Path;  // the buffer becomes the first path segment
                    } else if (buffer.empty()) {
                        url.host_ = std::string();
                        state = State::PathStart;
                    } else {
                        if (auto failure = take_host(url, buffer, false)) return failure;
                        // For file URLs "localhost" means the same as no host name, so both forms
                        // end up equal. The comparison comes after host parsing, which has lowered
                        // the case.
                        if (*url.host_ == "localhost") url.host_->clear();
                        state = State::PathStart;
                    }
                } else {
                    buffer += static_cast<char>(c);
                }
                break;

            case State::PathStart:
                if (url.special()) {
                    state = State::Path;
                    if (c != '/' && c != '\\') --p;
                } else if (!overriding && (c == '?' || c == '#')) {
                    state = *begin_query_or_fragment(url, c);
                } else if (c != kEof) {
                    state = State::Path;
                    // A leading slash is skipped because the path state adds one itself. Any other
                    // byte starts the first segment and is read again.
                    if (c != '/') --p;
                } else if (overriding && !url.host_) {
                    // Without a host, an empty path would serialize as "a:", which reads back with
                    // an opaque path. With a host the path may stay empty.
                    url.path_ += '/';
                }
                break;

            case State::Path:
                // While a setter runs, "?" and "#" don't end the path. They are part of the
                // segment and in the path set, so the pathname "a?b" is stored as "/a%3Fb".
                if (c == kEof || c == '/' || (url.special() && c == '\\') ||
                    (!overriding && (c == '?' || c == '#'))) {
                    const bool slash = c == '/' || (url.special() && c == '\\');
                    if (is_double_dot(buffer)) {
                        shorten_path(url);
                        // A dot segment at the end still names a directory: "/a/b/.." becomes
                        // "/a/". If a slash follows, the next segment brings its own, and adding
                        // one here would double it.
                        if (!slash) url.path_ += '/';
                    } else if (is_single_dot(buffer)) {
                        if (!slash) url.path_ += '/';
                    } else {
                        // Only the first segment of a file path can be a drive. Storing it with a
                        // colon, "C|" as "C:", lets the later drive tests look for that one form.
                        if (url.scheme_ == "file" && url.path_.empty() && is_windows_drive_letter(buffer))
                            buffer[1] = ':';
                        url.path_ += '/';
                        url.path_ += buffer;
                    }
                    buffer.clear();
                    if (auto next = begin_query_or_fragment(url, c)) state = *next;
                } else {
                    // The rest of the segment in one go.
                    std::ptrdiff_t end = run_end(in, p, [&](int ch) {
                        return ch == '/' || (ch == '\\' && url.special()) ||
                               (!overriding && (ch == '?' || ch == '#'));
                    });
                    // Encoded while it is gathered, so the buffer can go into the path as it is.
                    // The byte at p doesn't end the segment, so the run is at least one byte long
                    // and the loop moves forward.
                    append_encoded(buffer,
                                   in.substr(static_cast<std::size_t>(p), static_cast<std::size_t>(end - p)),
                                   kPathSet);
                    p = end - 1;
                }
                break;

            case State::OpaquePath:
                if (auto next = begin_query_or_fragment(url, c)) {
                    state = *next;
                } else if (c != kEof) {
                    std::size_t end =
                        std::min(in.find_first_of("?#", static_cast<std::size_t>(p)), in.size());
                    // Spaces are not in this set and stay as they are in an opaque path.
                    append_encoded(url.path_,
                                   in.substr(static_cast<std::size_t>(p), end - static_cast<std::size_t>(p)),
                                   kC0ControlSet);
                    p = static_cast<std::ptrdiff_t>(end) - 1;
                }
                break;

            case State::Query:
                // The query is gathered raw and encoded here in one go; special schemes also
                // escape the apostrophe. While a setter runs, "#" is ordinary text and is stored
                // as "%23".
                if ((!overriding && c == '#') || c == kEof) {
                    append_encoded(url.query_, buffer, url.special() ? kSpecialQuerySet : kQuerySet);
                    buffer.clear();
                    if (c == '#') state = begin_fragment(url);
                } else {
                    std::size_t end = overriding
                                          ? in.size()
                                          : std::min(in.find('#', static_cast<std::size_t>(p)), in.size());
                    buffer.append(in.substr(static_cast<std::size_t>(p), end - static_cast<std::size_t>(p)));
                    p = static_cast<std::ptrdiff_t>(end) - 1;
                }
                break;

            case State::Fragment:
                if (c != kEof) {
                    // Nothing ends a fragment but the end of the input, so the rest is taken
                    // whole, including any further "#".
                    append_encoded(url.fragment_, in.substr(static_cast<std::size_t>(p)), kFragmentSet);
                    p = n - 1;
                }
                break;
        }
        if (p >= n) break;
    }
    return std::nullopt;
}

namespace {

constexpr std::size_t kMaxLength = std::size_t{1} << 32;

bool is_c0_or_space(char ch) {
    return static_cast<unsigned char>(ch) <= 0x20;
}
bool is_tab_or_newline(char ch) {
    return ch == '\t' || ch == '\n' || ch == '\r';
}

// Drops every tab and newline, and makes the text valid UTF-8.
std::string clean_input(std::string_view input) {
    // Validity is checked after the removal, because dropping a newline can join two halves of a
    // character: the bytes C3 0A A9 become C3 A9, which is valid.
    std::string out;
    out.reserve(input.size());
    std::size_t run = 0;
    for (std::size_t i = 0; i < input.size(); ++i) {
        if (!is_tab_or_newline(input[i])) continue;
        out.append(input.data() + run, i - run);
        run = i + 1;
    }
    out.append(input.data() + run, input.size() - run);
    // The parser works on scalar values: each bad sequence becomes U+FFFD, as text that came
    // through any Unicode string type would have it.
    if (!utf8::is_valid(out)) out = utf8::lossy(out);
    return out;
}

Result<Url> parse_with(std::string_view input, const Url* base) {
    // The outer control characters and spaces go first, without copying. Tabs and newlines inside
    // the text are dropped afterwards by clean_input.
    if (input.size() >= kMaxLength) return Err(failure_text(Failure::Overflow));
    while (!input.empty() && is_c0_or_space(input.front())) input.remove_prefix(1);
    while (!input.empty() && is_c0_or_space(input.back())) input.remove_suffix(1);
    Url url;
    if (auto failure = Parser::run(url, clean_input(input), base, std::nullopt))
        return Err(failure_text(*failure));
    // Checked again because escaping can turn one byte into three, so a short enough input can
    // still give a URL that is too long.
    if (url.href().size() >= kMaxLength) return Err(failure_text(Failure::Overflow));
    return url;
}

}  // namespace

Result<Url> parse(std::string_view input) {
    return parse_with(input, nullptr);
}
Result<Url> parse(std::string_view input, const Url& base) {
    return parse_with(input, &base);
}

// ---------------------------------------------------------------------------------------------
// Serialization and the setters

std::optional<std::uint16_t> Url::port_number() const {
    // Covers both a missing port and a default one, since the parser stores either as -1.
    if (port_ < 0) return std::nullopt;
    return static_cast<std::uint16_t>(port_);
}

std::optional<std::uint16_t> Url::port_or_default() const {
    if (port_ >= 0) return static_cast<std::uint16_t>(port_);
    // "file" and the non-special schemes have negative markers and so give no port.
    if (special_port_ >= 0) return static_cast<std::uint16_t>(special_port_);
    return std::nullopt;
}

std::optional<std::string_view> Url::query() const {
    if (!has_query_) return std::nullopt;
    return std::string_view(query_);
}

std::optional<std::string_view> Url::fragment() const {
    if (!has_fragment_) return std::nullopt;
    return std::string_view(fragment_);
}

std::string Url::serialize(bool exclude_fragment) const {
    std::string out;
    out.reserve(scheme_.size() + username_.size() + password_.size() + (host_ ? host_->size() : 0) +
                path_.size() + query_.size() + fragment_.size() + 16);
    out += scheme_;
    out += ':';
    if (host_) {
        out += "//";
        // A password without a user name still needs the separators: ":pw@".
        if (!username_.empty() || !password_.empty()) {
            out += username_;
            if (!password_.empty()) {
                out += ':';
                out += password_;
            }
            out += '@';
        }
        out += *host_;
        if (port_ >= 0) {
            out += ':';
            out += std::to_string(port_);
        }
    } else if (!opaque_path_ && path_.size() > 1 && path_[0] == '/' && path_[1] == '/') {
        // A path whose first segment is empty would read back as an authority.
        out += "/.";
    }
    out += path_;
    if (has_query_) {
        out += '?';
        out += query_;
    }
    if (!exclude_fragment && has_fragment_) {
        out += '#';
        out += fragment_;
    }
    return out;
}

std::string Url::origin() const {
    if (scheme_ == "blob") {
        auto inner = url::parse(pathname());
        if (inner && (inner->scheme_ == "http" || inner->scheme_ == "https")) return inner->origin();
        return "null";
    }
    if (special() && scheme_ != "file") {
        std::string out = scheme_ + "://" + host_.value_or(std::string());
        if (port_ >= 0) out += ":" + std::to_string(port_);
        return out;
    }
    return "null";
}

std::string Url::host() const {
    if (!host_) return {};
    if (port_ < 0) return *host_;
    return *host_ + ":" + std::to_string(port_);
}

std::string Url::port() const {
    return port_ < 0 ? std::string() : std::to_string(port_);
}

std::string Url::search() const {
    // An empty query gives the same result as none here, unlike query(), which tells the two
    // apart.
    return has_query_ && !query_.empty() ? "?" + query_ : std::string();
}

std::string Url::hash() const {
    return has_fragment_ && !fragment_.empty() ? "#" + fragment_ : std::string();
}

void Url::set_pathname(std::string_view value) {
    if (opaque_path_) return;
    // The path state appends, and it recognises a drive letter only while the path is empty, so
    // the old path has to go first.
    path_.clear();
    Parser::run(*this, clean_input(value), nullptr, State::PathStart);
}

// Removing the query or the fragment after an opaque path also drops the path's trailing
// spaces, so that the serialization still reads back as the same URL.
void Url::strip_trailing_spaces_from_opaque_path() {
    // The spaces go once nothing follows the path. If the query is removed while a fragment
    // remains, they stay until the fragment is removed too.
    if (!opaque_path_ || has_query_ || has_fragment_) return;
    while (!path_.empty() && path_.back() == ' ') path_.pop_back();
}

// Sets the query (in the query state) or the fragment: none removes it, any text (an empty one
// too) is parsed into it.
void Parser::replace_component(Url& url, State state, std::optional<std::string_view> value) {
    const bool query = state == State::Query;
    (query ? url.has_query_ : url.has_fragment_) = value.has_value();
    (query ? url.query_ : url.fragment_).clear();
    // The flags are already updated, as the space stripping needs to see whether the other
    // component is still there.
    if (!value) {
        url.strip_trailing_spaces_from_opaque_path();
        return;
    }
    run(url, clean_input(*value), nullptr, state);
}

void Url::set_query(std::optional<std::string_view> value) {
    Parser::replace_component(*this, State::Query, value);
}

void Url::set_fragment(std::optional<std::string_view> value) {
    Parser::replace_component(*this, State::Fragment, value);
}

namespace {

// The URL API's form of a query or fragment setter: the leading separator is dropped and an
// empty text removes the component.
std::optional<std::string_view> api_component(std::string_view value, char separator) {
    if (value.empty()) return std::nullopt;
    if (value.front() == separator) value.remove_prefix(1);
    return value;
}

}  // namespace

void Url::set_search(std::string_view value) {
    set_query(api_component(value, '?'));
}

void Url::set_hash(std::string_view value) {
    set_fragment(api_component(value, '#'));
}

}  // namespace tessarka::url
