#include "context/embedded_files.h"

#include <brotli/decode.h>

#include <array>
#include <cstring>
#include <list>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <unordered_map>

#include "context/log_sink.h"
#include "support/utf8.h"

namespace tessarka {

const EmbeddedEntry* EmbeddedFileTable::find(std::string_view key) const noexcept {
    const EmbeddedFileData& d = *data_;
    if (d.entry_count == 0 || d.displacement_count == 0) return nullptr;
    const EmbeddedHash h = embedded_hash(d.hash_key, key);
    const EmbeddedDisplacement disp = d.displacements[h.bucket % d.displacement_count];
    const EmbeddedEntry& e = d.entries[embedded_slot(h, disp, static_cast<std::uint32_t>(d.entry_count))];
    if (e.key_len != key.size() || std::memcmp(e.key, key.data(), key.size()) != 0) return nullptr;
    return &e;
}

namespace {

struct DecoderDeleter {
    void operator()(BrotliDecoderState* s) const noexcept { BrotliDecoderDestroyInstance(s); }
};

std::optional<std::vector<std::uint8_t>> decompress(const EmbeddedEntry& e, std::size_t raw_size) {
    std::vector<std::uint8_t> out(raw_size);
    std::unique_ptr<BrotliDecoderState, DecoderDeleter> state(
        BrotliDecoderCreateInstance(nullptr, nullptr, nullptr));
    if (!state) throw std::bad_alloc();
    std::size_t avail_in = e.value_len;
    const std::uint8_t* next_in = e.value;
    std::uint8_t none = 0;
    std::size_t avail_out = raw_size;
    std::uint8_t* next_out = raw_size > 0 ? out.data() : &none;
    const BrotliDecoderResult r =
        BrotliDecoderDecompressStream(state.get(), &avail_in, &next_in, &avail_out, &next_out, nullptr);
    // A sound stream ends exactly at its last input byte and fills exactly the recorded size;
    // anything else (corruption, truncation, a stream that wants more room) counts as missing.
    if (r != BROTLI_DECODER_RESULT_SUCCESS || avail_in != 0 || avail_out != 0) return std::nullopt;
    return out;
}

// Files already decompressed, so that a file asked for again costs one copy instead of a
// brotli pass (the pages ask for the same scripts on every load of a view). Bounded by
// kDecompressedCacheBudget bytes: the least recently used files make room; a file larger than
// the budget is never kept. Shared by every table of the process and safe from any thread.
class DecompressedCache {
  public:
    using Bytes = std::shared_ptr<const std::vector<std::uint8_t>>;

    // A kept file is known by its compressed stream (where it lies and how long it is), which
    // the generated tables keep in read-only data for the whole run.
    Bytes find(const EmbeddedEntry& e) {
        std::lock_guard lock(mutex_);
        const auto it = index_.find(e.value);
        if (it == index_.end() || it->second->stream_len != e.value_len) return nullptr;
        order_.splice(order_.begin(), order_, it->second);
        return it->second->bytes;
    }

    void keep(const EmbeddedEntry& e, Bytes bytes) {
        if (bytes->size() > kDecompressedCacheBudget) return;
        std::lock_guard lock(mutex_);
        if (index_.contains(e.value)) return;
        while (!order_.empty() && held_ + bytes->size() > kDecompressedCacheBudget) {
            held_ -= order_.back().bytes->size();
            index_.erase(order_.back().stream);
            order_.pop_back();
        }
        held_ += bytes->size();
        order_.push_front(Kept{e.value, e.value_len, std::move(bytes)});
        index_.emplace(e.value, order_.begin());
    }

  private:
    struct Kept {
        const unsigned char* stream;
        std::size_t stream_len;
        Bytes bytes;
    };
    using Order = std::list<Kept>;
    std::mutex mutex_;
    Order order_;  // most recently used first
    std::unordered_map<const unsigned char*, Order::iterator> index_;
    std::size_t held_ = 0;
};

DecompressedCache& decompressed_cache() {
    static DecompressedCache cache;
    return cache;
}

// The decompressed bytes of an entry, from the cache when they are there.
std::optional<std::vector<std::uint8_t>> decompressed(const EmbeddedEntry& e, std::size_t raw_size) {
    DecompressedCache& cache = decompressed_cache();
    if (const auto kept = cache.find(e); kept && kept->size() == raw_size) return *kept;
    auto bytes = decompress(e, raw_size);
    if (bytes) cache.keep(e, std::make_shared<const std::vector<std::uint8_t>>(*bytes));
    return bytes;
}

}  // namespace

std::optional<std::vector<std::uint8_t>> EmbeddedFileTable::get(std::string_view key) const {
    const EmbeddedEntry* e = find(key);
    if (!e) return std::nullopt;
    return decompressed(*e, data_->raw_sizes[static_cast<std::size_t>(e - data_->entries)]);
}

namespace {

// Scratch space for the candidate keys: on the stack for every path of sensible length, so
// serving a page allocates nothing but the answer's bytes.
class Scratch {
  public:
    explicit Scratch(std::size_t n) {
        if (n > sizeof small_) {
            big_.resize(n);
            p_ = big_.data();
        } else {
            p_ = small_;
        }
    }
    Scratch(const Scratch&) = delete;
    Scratch& operator=(const Scratch&) = delete;
    char* data() noexcept { return p_; }

  private:
    char small_[2048];
    std::string big_;
    char* p_;
};

int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// "%XX" becomes the byte XX; a '%' without two hex digits stays as it is.
std::size_t percent_decode(std::string_view in, char* out) {
    std::size_t n = 0;
    for (std::size_t i = 0; i < in.size(); ++i) {
        int hi = -1, lo = -1;
        if (in[i] == '%' && i + 2 < in.size()) {
            hi = hex_value(in[i + 1]);
            lo = hex_value(in[i + 2]);
        }
        if (hi >= 0 && lo >= 0) {
            out[n++] = static_cast<char>(hi * 16 + lo);
            i += 2;
        } else {
            out[n++] = in[i];
        }
    }
    return n;
}

// Key form: one leading "/", "/" (or "\") as the only separator, empty folder names dropped.
// "." and ".." stay as they are, so a climbing path can never name a stored key.
std::size_t to_key(std::string_view in, char* out) {
    std::size_t n = 0;
    std::size_t i = 0;
    while (i < in.size()) {
        while (i < in.size() && (in[i] == '/' || in[i] == '\\')) ++i;
        if (i == in.size()) break;
        out[n++] = '/';
        while (i < in.size() && in[i] != '/' && in[i] != '\\') out[n++] = in[i++];
    }
    if (n == 0) out[n++] = '/';
    return n;
}

// Paths come from pages: control characters (a decoded "%0A", say) are written back as
// percent-escapes so that a request can never start a forged line of its own in the log.
void log_line(LogLevel level, std::initializer_list<std::string_view> parts) {
    const ContextLogSink sink = context_log_sink();
    if (!sink) return;
    std::string line;
    for (auto p : parts) {
        for (char c : p) {
            const auto u = static_cast<unsigned char>(c);
            if (u < 0x20 || u == 0x7f) {
                static constexpr char kHex[] = "0123456789ABCDEF";
                line += '%';
                line += kHex[u >> 4];
                line += kHex[u & 15];
            } else {
                line += c;
            }
        }
    }
    sink(level, line);
}

}  // namespace

Result<ServedFile> EmbeddedFileTable::serve(std::string_view path) const {
    const std::string_view request = path;
    if (const auto cut = path.find_first_of("?#"); cut != std::string_view::npos) path = path.substr(0, cut);
    if (!path.empty() && path.back() == '/') path.remove_suffix(1);

    constexpr std::string_view kIndex = "/index.html";
    // decoded: <= n bytes; lossy: <= 3n; key with suffix: <= 3n + 1 + kIndex.
    const std::size_t n = path.size();
    Scratch scratch(n + 3 * n + 3 * n + 1 + kIndex.size() + 16);
    char* decoded = scratch.data();
    char* lossy = decoded + n;
    char* key = lossy + 3 * n;

    const std::size_t decoded_len = percent_decode(path, decoded);
    std::string_view text(lossy, utf8::lossy_into({decoded, decoded_len}, lossy));
    if (text.empty())
        text = "index.html";
    else if (text.front() == '/')
        text.remove_prefix(1);
    const std::size_t key_len = to_key(text, key);

    // Candidates: the key, key + ".html", key + "/index.html", then the workspace document.
    std::array<std::string_view, 4> candidates;
    candidates[0] = {key, key_len};
    std::memcpy(key + key_len, ".html", 5);
    candidates[1] = {key, key_len + 5};
    char* nested = key + key_len + 5;
    const std::size_t base_len = key_len == 1 ? 0 : key_len;  // "/" + "/index.html" is "/index.html"
    std::memcpy(nested, key, base_len);
    std::memcpy(nested + base_len, kIndex.data(), kIndex.size());
    candidates[2] = {nested, base_len + kIndex.size()};
    candidates[3] = kIndex;

    for (std::size_t c = 0; c < candidates.size(); ++c) {
        if (const EmbeddedEntry* e = find(candidates[c])) {
            auto bytes = decompressed(*e, data_->raw_sizes[static_cast<std::size_t>(e - data_->entries)]);
            if (bytes) {
                const std::string_view stored(e->key, e->key_len);
                const std::string_view type = content_type_for(stored, *bytes);
                return ServedFile{stored, type, std::move(*bytes)};
            }
        }
        if (c + 1 < candidates.size())
            log_line(LogLevel::debug, {"[assets] no file ", candidates[c], ", trying ", candidates[c + 1]});
    }
    log_line(LogLevel::error, {"[assets] not found: ", request});
    return Err("not found");
}

namespace {

bool iequals_ascii(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
        if (x != y) return false;
    }
    return true;
}

bool starts_with(std::span<const std::uint8_t> bytes, std::size_t at, std::string_view magic) {
    return bytes.size() >= at + magic.size() &&
           std::memcmp(bytes.data() + at, magic.data(), magic.size()) == 0;
}

std::optional<std::string_view> signature_type(std::span<const std::uint8_t> b) {
    using namespace std::string_view_literals;
    if (starts_with(b, 0, "\x89PNG\r\n\x1a\n"sv)) return "image/png";
    if (starts_with(b, 0, "RIFF"sv) && starts_with(b, 8, "WEBP"sv)) return "image/webp";
    if (starts_with(b, 0, "\xFF\xD8\xFF"sv)) return "image/jpeg";
    if (starts_with(b, 0, "GIF87a"sv) || starts_with(b, 0, "GIF89a"sv)) return "image/gif";
    if (starts_with(b, 0, "\x00\x00\x01\x00"sv)) return "image/vnd.microsoft.icon";
    if (starts_with(b, 0, "wOFF"sv) || starts_with(b, 0, "wOF2"sv)) return "application/font-woff";
    if (starts_with(b, 0, "\x00\x01\x00\x00\x00"sv) || starts_with(b, 0, "OTTO"sv))
        return "application/font-sfnt";
    return std::nullopt;
}

struct ExtensionType {
    std::string_view extension;
    std::string_view type;
};

constexpr ExtensionType kExtensionTypes[] = {
    {"js", "text/javascript"},    {"mjs", "text/javascript"},
    {"css", "text/css"},          {"html", "text/html"},
    {"txt", "text/plain"},        {"svg", "image/svg+xml"},
    {"json", "application/json"}, {"ico", "image/vnd.microsoft.icon"},
    {"csv", "text/csv"},          {"rtf", "application/rtf"},
    {"mp4", "video/mp4"},         {"bin", "application/octet-stream"},
};

std::string_view last_extension(std::string_view key) {
    const auto slash = key.find_last_of('/');
    const std::string_view name = slash == std::string_view::npos ? key : key.substr(slash + 1);
    const auto dot = name.find_last_of('.');
    return dot == std::string_view::npos ? std::string_view{} : name.substr(dot + 1);
}

}  // namespace

std::string_view content_type_for(std::string_view key, std::span<const std::uint8_t> bytes) noexcept {
    const std::string_view ext = last_extension(key);
    if (!iequals_ascii(ext, "svg")) {
        if (auto type = signature_type(bytes)) return *type;
    }
    for (const auto& e : kExtensionTypes) {
        if (iequals_ascii(ext, e.extension)) return e.type;
    }
    return "text/html";
}

}  // namespace tessarka
