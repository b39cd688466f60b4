// The in-memory layout of a generated file table, shared by the build-time generator
// (tools/embed) and the run-time table (context/embedded_files.h).
//
// The generator writes one C++ source per folder whose arrays follow these types exactly; the
// compressed file bodies lie in read-only data beside them. Nothing here allocates.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace tessarka {

// One file of the table: four words, all pointing into read-only data.
struct EmbeddedEntry {
    const char* key;  // URL path, e.g. "/assets/index-1a2b.js"
    std::size_t key_len;
    const unsigned char* value;  // one brotli stream
    std::size_t value_len;
};

// One pair of the perfect hash: bucket displacement (see embedded_slot).
struct EmbeddedDisplacement {
    std::uint32_t d0;
    std::uint32_t d1;
};

// A Content-Security-Policy source expression for one script: "'sha256-<base64>'".
struct ScriptDigest {
    std::string_view key;
    std::string_view digest;
};

// The digests of the inline scripts of one HTML file.
struct InlineScriptDigests {
    std::string_view key;
    const std::string_view* digests;
    std::size_t count;
};

// Everything the generator emits for one folder.
struct EmbeddedFileData {
    std::uint64_t hash_key;
    const EmbeddedDisplacement* displacements;
    std::size_t displacement_count;
    const EmbeddedEntry* entries;  // in slot order
    const std::size_t* raw_sizes;  // decompressed size of each entry, same order
    std::size_t entry_count;
    const ScriptDigest* script_digests;  // one per ".js" key, ordered by key
    std::size_t script_digest_count;
    const InlineScriptDigests* inline_digests;  // per HTML key; empty in our builds
    std::size_t inline_digest_count;
};

// Hash of a key under the table's hash key, split into the bucket selector and the two
// slot parameters. One pass over the key; the same function runs in the generator and at
// lookup, so it must never change without regenerating every table.
struct EmbeddedHash {
    std::uint32_t bucket;
    std::uint32_t f1;
    std::uint32_t f2;
};

namespace embedded_detail {
constexpr std::uint64_t mix64(std::uint64_t x) noexcept {
    x ^= x >> 32;
    x *= 0xd6e8feb86659fd93ULL;
    x ^= x >> 32;
    x *= 0xd6e8feb86659fd93ULL;
    x ^= x >> 32;
    return x;
}
}  // namespace embedded_detail

constexpr EmbeddedHash embedded_hash(std::uint64_t hash_key, std::string_view key) noexcept {
    using embedded_detail::mix64;
    std::uint64_t h = hash_key ^ (static_cast<std::uint64_t>(key.size()) * 0x9e3779b97f4a7c15ULL);
    std::size_t i = 0;
    for (; i + 8 <= key.size(); i += 8) {
        std::uint64_t word = 0;
        for (std::size_t j = 0; j < 8; ++j)
            word |= static_cast<std::uint64_t>(static_cast<unsigned char>(key[i + j])) << (8 * j);
        h = mix64(h ^ word);
    }
    std::uint64_t tail = 0;
    for (std::size_t j = 0; i + j < key.size(); ++j)
        tail |= static_cast<std::uint64_t>(static_cast<unsigned char>(key[i + j])) << (8 * j);
    h = mix64(h ^ tail ^ 0xa0761d6478bd642fULL);
    const std::uint64_t second = mix64(h ^ 0x94d049bb133111ebULL);
    return {static_cast<std::uint32_t>(h >> 32), static_cast<std::uint32_t>(h),
            static_cast<std::uint32_t>(second)};
}

// The slot of a key whose bucket has displacement d, in a table of n entries (n > 0).
constexpr std::uint32_t embedded_slot(EmbeddedHash h, EmbeddedDisplacement d, std::uint32_t n) noexcept {
    const std::uint64_t v = static_cast<std::uint64_t>(h.f1) + static_cast<std::uint64_t>(d.d0) * h.f2 + d.d1;
    return static_cast<std::uint32_t>(v % n);
}

}  // namespace tessarka
