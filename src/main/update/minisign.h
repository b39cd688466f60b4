// Verification of minisign signatures for update packages. Only the prehashed form ("ED":
// Ed25519 over the BLAKE2b-512 digest of the file) is accepted; the key id must match and the
// trusted comment's global signature is checked too.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "support/result.h"

namespace tessarka {

struct MinisignPublicKey {
    std::array<std::uint8_t, 8> key_id{};
    std::array<std::uint8_t, 32> key{};
};

// The key as the build setting holds it: the minisign public-key file ("untrusted comment: ..."
// line and key line) in base64. Line breaks and blanks inside the base64 text are ignored.
Result<MinisignPublicKey> parse_minisign_public_key(std::string_view encoded_file);

// `encoded_signature` is the signature file (.minisig) in base64, as the release document carries it.
Status verify_minisign(std::span<const std::uint8_t> data, std::string_view encoded_signature,
                       const MinisignPublicKey& key);

// The key id as minisign prints it (upper-case hexadecimal).
std::string minisign_key_id_text(const std::array<std::uint8_t, 8>& id);

}  // namespace tessarka
