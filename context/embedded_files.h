// The front-end files compiled into the program, and how a request for the own origin
// (tessarka-app://localhost/...) becomes one of them.
//
// A table is generated at build time by tools/embed from a folder (the pages' web/dist for the
// product, small fixture folders in tests): CMake's `tessarka_embed(target folder SYMBOL name)`
// defines `tessarka::embedded::<name>`, an EmbeddedFileData, which EmbeddedFileTable reads.
// Declare it where you use it:
//     namespace tessarka::embedded { extern const EmbeddedFileData name; }
//
// Everything here may be used from any thread at once. Decompressed files are kept in one
// process-wide cache of at most kDecompressedCacheBudget bytes, so serving a file again costs a
// copy of its bytes rather than a decompression.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "context/embedded_layout.h"
#include "support/result.h"

namespace tessarka {

// The most bytes of decompressed files kept for later requests.
inline constexpr std::size_t kDecompressedCacheBudget = 32u << 20;

// The answer to a request for the own origin.
struct ServedFile {
    std::string_view key;           // the table key that answered, e.g. "/index.html"
    std::string_view content_type;  // e.g. "text/html"
    std::vector<std::uint8_t> bytes;
};

class EmbeddedFileTable {
  public:
    constexpr explicit EmbeddedFileTable(const EmbeddedFileData& data) noexcept : data_(&data) {}

    std::size_t size() const noexcept { return data_->entry_count; }

    // The entry with exactly this key, or nullptr. One hash, one displacement, one key
    // comparison; never allocates.
    const EmbeddedEntry* find(std::string_view key) const noexcept;

    // The decompressed bytes of the file with exactly this key, in a new buffer on every call
    // (copied from the cache when the file was decompressed before).
    // A missing key and a stream that does not decompress to its recorded size both give
    // nullopt.
    std::optional<std::vector<std::uint8_t>> get(std::string_view key) const;

    // Serves a request path of the own origin (tessarka-app://localhost<path>):
    //  1. a query or fragment still attached ("?...", "#...") is cut off here, so the caller
    //     may pass the URI's path with or without them; one trailing "/" is removed;
    //  2. percent-escapes are decoded; invalid UTF-8 becomes U+FFFD;
    //  3. key form: "/" and "\" separate, empty folder names collapse, ".." is kept as a
    //     name (never resolved, so a climbing path matches no key); "" means "/index.html";
    //  4. candidates: key, key + ".html", key + "/index.html", "/index.html"; the first that
    //     exists and decompresses answers. Each miss writes a debug line to the context log
    //     sink; when none answers, an error line and the error "not found".
    // So "/" and "/app/search" give "/index.html", "/en/feeds-landing/" gives
    // "/en/feeds-landing.html", "/base/" gives "/base/index.html". For paths under 288 bytes
    // it allocates only the answer's bytes (and the log lines, when a sink is installed).
    Result<ServedFile> serve(std::string_view path) const;

    // Every entry, in slot order.
    std::span<const EmbeddedEntry> entries() const noexcept { return {data_->entries, data_->entry_count}; }
    // "'sha256-<base64>'" for every ".js" file, ordered by key. Carried for a content security
    // policy; none is configured, so nothing applies them.
    std::span<const ScriptDigest> script_digests() const noexcept {
        return {data_->script_digests, data_->script_digest_count};
    }
    // Digests of inline scripts per HTML file: always empty.
    std::span<const InlineScriptDigests> inline_script_digests() const noexcept {
        return {data_->inline_digests, data_->inline_digest_count};
    }

  private:
    const EmbeddedFileData* data_;
};

// The content type of an answer: the bytes' leading signature decides first (PNG, WebP, JPEG,
// GIF, icon, WOFF/WOFF2, TrueType/OpenType), except for ".svg" keys; otherwise the key's last
// extension ("js" -> "text/javascript", ...); an unknown extension gives "text/html".
std::string_view content_type_for(std::string_view key, std::span<const std::uint8_t> bytes) noexcept;

}  // namespace tessarka
