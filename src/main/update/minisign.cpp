/*
 * Checks an update package against a minisign key in stages: container format, key id, signature
 * over the file's digest, then signature over the comment. Both the key and the signature arrive
 * as base64 around a text file whose own lines hold base64 again, so each is decoded twice. Every
 * stage returns at its first failure, and success needs all of them.
 */
#include "main/update/minisign.h"

#include <fmt/format.h>
#include <sodium.h>

#include <cstring>
#include <optional>
#include <vector>

namespace tessarka {
namespace {

std::optional<std::string> base64_decode(std::string_view in) {
    // Four characters give three bytes; the extra three cover the division's remainder. An input
    // of 10 characters gets 2 * 3 + 3 = 9 bytes.
    std::string out(in.size() / 4 * 3 + 3, '\0');
    std::size_t len = 0;
    // With a null end pointer, libsodium fails on text it cannot consume to the end, so trailing
    // garbage is refused instead of cut off.
    if (sodium_base642bin(reinterpret_cast<unsigned char*>(out.data()), out.size(), in.data(), in.size(),
                          " \t\r\n", &len, nullptr, sodium_base64_VARIANT_ORIGINAL) != 0) {
        return std::nullopt;
    }
    out.resize(len);
    return out;
}

// The lines are views into `text`, so the decoded string must outlive them. A final newline adds
// no empty line: "a\r\nb\n" gives "a" and "b".
std::vector<std::string_view> lines_of(std::string_view text) {
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        const auto nl = text.find('\n');
        std::string_view line = text.substr(0, nl);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        lines.push_back(line);
        if (nl == std::string_view::npos) break;
        text.remove_prefix(nl + 1);
    }
    return lines;
}

constexpr std::string_view kUntrusted = "untrusted comment:";
constexpr std::string_view kTrusted = "trusted comment: ";

}  // namespace

std::string minisign_key_id_text(const std::array<std::uint8_t, 8>& id) {
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string s;
    // Bytes are printed last to first, so 01 02 .. 08 reads "0807060504030201". Testing before the
    // decrement keeps the unsigned index from wrapping at zero.
    for (std::size_t i = id.size(); i-- > 0;) {
        s += hex[id[i] >> 4];
        s += hex[id[i] & 0xF];
    }
    return s;
}

Result<MinisignPublicKey> parse_minisign_public_key(std::string_view encoded_file) {
    const Err invalid("The update public key is not a valid minisign public key");
    const auto file = base64_decode(encoded_file);
    if (!file) return invalid;
    std::optional<std::string> raw;
    // The first line that is neither empty nor an untrusted comment is taken as the key; later
    // lines are ignored.
    for (auto line : lines_of(*file)) {
        if (line.empty() || line.starts_with(kUntrusted)) continue;
        raw = base64_decode(line);
        break;
    }
    // 42 bytes are the 2-byte algorithm tag, 8 of key id and 32 of key. The tag here is "Ed" even
    // though signatures must carry "ED".
    if (!raw || raw->size() != 42 || (*raw)[0] != 'E' || (*raw)[1] != 'd') return invalid;
    MinisignPublicKey key;
    std::memcpy(key.key_id.data(), raw->data() + 2, 8);
    std::memcpy(key.key.data(), raw->data() + 10, 32);
    return key;
}

Status verify_minisign(std::span<const std::uint8_t> data, std::string_view encoded_signature,
                       const MinisignPublicKey& key) {
    // A repeated call returns 1, so only negative values are failures.
    if (sodium_init() < 0) return Err("The signature library could not be initialised");
    const Err malformed("The update signature is not a valid minisign signature");
    const auto file = base64_decode(encoded_signature);
    if (!file) return malformed;
    const auto lines = lines_of(*file);
    if (lines.size() < 4 || !lines[0].starts_with(kUntrusted) || !lines[2].starts_with(kTrusted))
        return malformed;
    const auto sig = base64_decode(lines[1]);
    const auto global = base64_decode(lines[3]);
    // 74 bytes are the 2-byte tag, the 8-byte key id and the 64-byte signature; the global
    // signature is 64 bytes alone.
    if (!sig || sig->size() != 74 || !global || global->size() != 64) return malformed;

    if (sig->compare(0, 2, "ED") != 0) {
        if (sig->compare(0, 2, "Ed") == 0) {
            return Err("The update signature is in the legacy form; a prehashed signature is required");
        }
        return malformed;
    }
    std::array<std::uint8_t, 8> id{};
    std::memcpy(id.data(), sig->data() + 2, 8);
    // The id is only a label that allows a clearer message for a wrong key; the proof is the
    // signature check below.
    if (id != key.key_id) {
        return Err(fmt::format("The update was signed with another key (key id {}, expected {})",
                               minisign_key_id_text(id), minisign_key_id_text(key.key_id)));
    }
    const auto* signature = reinterpret_cast<const unsigned char*>(sig->data() + 10);

    unsigned char digest[crypto_generichash_BYTES_MAX];
    static_assert(crypto_generichash_BYTES_MAX == 64);
    // The hash is unkeyed, and its 64 bytes are the message that was signed, not the package
    // itself.
    if (crypto_generichash(digest, sizeof digest, data.data(), data.size(), nullptr, 0) != 0 ||
        crypto_sign_verify_detached(signature, digest, sizeof digest, key.key.data()) != 0) {
        return Err("The update signature does not match the downloaded package");
    }

    // The global signature covers the file signature and the trusted comment.
    const std::string_view comment = lines[2].substr(kTrusted.size());
    // The signed bytes are the 64 of the signature without tag or key id, then the comment without
    // its prefix or line ending.
    std::string signed_part(sig->data() + 10, 64);
    signed_part.append(comment);
    if (crypto_sign_verify_detached(reinterpret_cast<const unsigned char*>(global->data()),
                                    reinterpret_cast<const unsigned char*>(signed_part.data()),
                                    signed_part.size(), key.key.data()) != 0) {
        return Err("The trusted comment of the update signature is not authentic");
    }
    return Ok();
}

}  // namespace tessarka
