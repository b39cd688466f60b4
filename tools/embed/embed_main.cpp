// tessarka_embed: turns a folder into a C++ source holding the folder's files as a table.
//
//   tessarka_embed [--quality N] [--symbol NAME] [--list-digest TEXT] <folder> <output.cpp>
//
// (--list-digest is the build's digest of the folder's file list; it is only written into the
// source's first comment, so that the build step's command changes when a file disappears.)
//
// Writes <output.cpp> and, beside it, <output>.bin with the brotli streams of every file. The
// source pulls the .bin into read-only data with the assembler's .incbin, so compiling it
// takes well under a second even for 9 MB of streams (the same bytes as a hex array cost g++
// about 3 s and 120 MB of memory per megabyte). The source defines `tessarka::embedded::<NAME>`, an
// EmbeddedFileData (context/embedded_layout.h): entries reached through a perfect hash, the decompressed
// sizes, and the SHA-256 digests of the ".js" files as CSP source expressions.
#include <brotli/encode.h>
#include <openssl/evp.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "tools/embed/perfect_hash.h"

namespace fs = std::filesystem;
using tessarka::embed::build_perfect_hash;
using tessarka::embed::PerfectHash;

namespace {

// Quality 6 compresses 35 MB of scripts, styles and fonts in about a second on two cores.
// Quality 11 is 9 % smaller and 30 times slower; quality 9 is barely smaller than 6 and
// slower than 11 with this library's large-window hashers.
constexpr int kDefaultQuality = 6;

struct File {
    std::string key;
    fs::path path;
    std::string raw;
    std::string compressed;
    std::string digest;  // "'sha256-...'" for scripts, else empty
};

[[noreturn]] void fail(const std::string& message) {
    std::cerr << "tessarka_embed: " << message << "\n";
    std::exit(1);
}

std::string read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) fail("cannot read " + path.string());
    std::ostringstream out;
    out << in.rdbuf();
    if (!in.good() && !in.eof()) fail("cannot read " + path.string());
    return std::move(out).str();
}

void write_file(const fs::path& path, const std::string& bytes) {
    // An unchanged output keeps its time stamp, so the build (restat) skips what depends on it.
    std::error_code exists_ec;
    if (fs::is_regular_file(path, exists_ec) && fs::file_size(path, exists_ec) == bytes.size() &&
        read_file(path) == bytes)
        return;
    // Write beside the target and rename, so an interrupted build never leaves half a file.
    const fs::path tmp = path.string() + ".tmp";
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        if (!out) fail("cannot write " + tmp.string());
    }
    std::error_code ec;
    fs::rename(tmp, path, ec);
    if (ec) fail("cannot write " + path.string() + ": " + ec.message());
}

std::string compress(const std::string& raw, int quality) {
    std::string out(BrotliEncoderMaxCompressedSize(raw.size()) + 16, '\0');
    std::size_t size = out.size();
    if (!BrotliEncoderCompress(quality, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, raw.size(),
                               reinterpret_cast<const uint8_t*>(raw.data()), &size,
                               reinterpret_cast<uint8_t*>(out.data())))
        throw std::runtime_error("brotli compression failed");
    out.resize(size);
    return out;
}

std::string script_digest(const std::string& raw) {
    unsigned char md[EVP_MAX_MD_SIZE];
    unsigned int md_len = 0;
    if (!EVP_Digest(raw.data(), raw.size(), md, &md_len, EVP_sha256(), nullptr))
        throw std::runtime_error("SHA-256 failed");
    unsigned char b64[4 * ((EVP_MAX_MD_SIZE + 2) / 3) + 1];
    const int n = EVP_EncodeBlock(b64, md, static_cast<int>(md_len));
    return "'sha256-" + std::string(reinterpret_cast<char*>(b64), static_cast<std::size_t>(n)) + "'";
}

bool ends_with(const std::string& s, std::string_view suffix) {
    return s.size() >= suffix.size() && s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// A C++ string literal for arbitrary bytes: printable ASCII as it is, the rest as octal escapes
// (octal escapes stop after three digits, so the next character can never join them).
std::string cpp_literal(std::string_view bytes) {
    std::string out = "\"";
    for (unsigned char c : bytes) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c >= 0x20 && c < 0x7f && c != '?') {
            out += static_cast<char>(c);
        } else {
            char buf[5];
            std::snprintf(buf, sizeof buf, "\\%03o", c);
            out += buf;
        }
    }
    return out + "\"";
}

std::vector<File> collect(const fs::path& folder) {
    std::vector<File> files;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(folder, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        if (!it->is_regular_file()) continue;
        File f;
        f.path = it->path();
        f.key = "/" + fs::relative(it->path(), folder).generic_string();
        files.push_back(std::move(f));
    }
    if (ec) fail("cannot list " + folder.string() + ": " + ec.message());
    std::sort(files.begin(), files.end(), [](const File& a, const File& b) { return a.key < b.key; });
    return files;
}

void compress_all(std::vector<File>& files, int quality) {
    // Largest first, so the long jobs do not end up alone at the end.
    std::vector<File*> work;
    work.reserve(files.size());
    for (auto& f : files) work.push_back(&f);
    std::sort(work.begin(), work.end(), [](File* a, File* b) { return a->raw.size() > b->raw.size(); });
    std::atomic<std::size_t> next{0};
    std::atomic<bool> failed{false};
    auto worker = [&] {
        try {
            for (std::size_t i; (i = next.fetch_add(1)) < work.size();) {
                File& f = *work[i];
                f.compressed = compress(f.raw, quality);
                if (ends_with(f.key, ".js")) f.digest = script_digest(f.raw);
            }
        } catch (const std::exception& e) {
            std::cerr << "tessarka_embed: " << e.what() << "\n";
            failed = true;
        }
    };
    const unsigned threads = std::max(
        1u, std::min<unsigned>(std::thread::hardware_concurrency(), static_cast<unsigned>(work.size())));
    std::vector<std::thread> pool;
    for (unsigned t = 1; t < threads; ++t) pool.emplace_back(worker);
    worker();
    for (auto& t : pool) t.join();
    if (failed) std::exit(1);
}

// Quotes a path for the assembler's .incbin: backslash and double quote are escaped.
std::string asm_quoted(const std::string& path) {
    std::string out = "\"";
    for (char c : path) {
        if (c == '\n' || c == '\r') fail("path of the data file holds a line break: " + path);
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    return out + "\"";
}

std::string generate_source(const std::string& symbol, const std::string& list_digest, const fs::path& folder,
                            const fs::path& bin_path, const std::vector<File>& files, const PerfectHash& ph,
                            const std::vector<std::size_t>& by_slot, const std::vector<std::size_t>& offsets,
                            std::size_t values_size, const std::string& values_digest) {
    const std::string values = "tessarka_embed_values_" + symbol;
    std::ostringstream s;
    s << "// Generated by tessarka_embed from " << folder.generic_string() << "; do not edit.\n"
      << "// file list " << (list_digest.empty() ? "-" : list_digest) << "\n"
      << "// " << files.size() << " files; data " << bin_path.filename().string() << " (" << values_size
      << " bytes, " << values_digest << ")\n"
      << "#include \"context/embedded_layout.h\"\n\n";
    if (values_size > 0) {
        const std::string asm_text =
            ".pushsection .rodata." + values + ",\"a\",@progbits\n" + ".balign 16\n" + ".globl " + values +
            "\n" + ".hidden " + values + "\n" + ".type " + values + ", @object\n" + values + ":\n" +
            ".incbin " + asm_quoted(fs::absolute(bin_path).string()) + "\n" + ".size " + values + ", . - " +
            values + "\n" + ".ifne (. - " + values + ") - " + std::to_string(values_size) + "\n" +
            ".error \"embedded data file changed after its source was generated\"\n" + ".endif\n" +
            ".popsection\n";
        s << "asm(" << cpp_literal(asm_text) << ");\n\n"
          << "extern \"C\" __attribute__((visibility(\"hidden\"))) const unsigned char " << values << "["
          << values_size << "];\n\n";
    }
    s << "namespace {\n";
    if (!files.empty()) {
        s << "constexpr const unsigned char* V = " << (values_size > 0 ? values : "nullptr") << ";\n";
        s << "constexpr tessarka::EmbeddedDisplacement displacements[] = {\n";
        for (const auto& d : ph.displacements) s << "    {" << d.d0 << "u, " << d.d1 << "u},\n";
        s << "};\n";
        s << "constexpr tessarka::EmbeddedEntry entries[] = {\n";
        for (std::size_t slot = 0; slot < by_slot.size(); ++slot) {
            const File& f = files[by_slot[slot]];
            s << "    {" << cpp_literal(f.key) << ", " << f.key.size() << ", V + " << offsets[slot] << ", "
              << f.compressed.size() << "},\n";
        }
        s << "};\n";
        s << "constexpr std::size_t raw_sizes[] = {\n";
        for (std::size_t slot = 0; slot < by_slot.size(); ++slot)
            s << "    " << files[by_slot[slot]].raw.size() << ",\n";
        s << "};\n";
    }
    std::size_t digest_count = 0;
    for (const auto& f : files) digest_count += f.digest.empty() ? 0 : 1;
    if (digest_count > 0) {
        s << "constexpr tessarka::ScriptDigest script_digests[] = {\n";
        for (const auto& f : files) {
            if (f.digest.empty()) continue;
            s << "    {std::string_view(" << cpp_literal(f.key) << ", " << f.key.size() << "), "
              << cpp_literal(f.digest) << "},\n";
        }
        s << "};\n";
    }
    s << "}  // namespace\n\n"
      << "namespace tessarka::embedded {\n"
      << "extern const tessarka::EmbeddedFileData " << symbol << ";\n"
      << "constinit const tessarka::EmbeddedFileData " << symbol << " = {\n"
      << "    " << ph.hash_key << "ULL,\n";
    if (files.empty()) {
        s << "    nullptr, 0,\n    nullptr, nullptr, 0,\n";
    } else {
        s << "    displacements, " << ph.displacements.size() << ",\n"
          << "    entries, raw_sizes, " << files.size() << ",\n";
    }
    if (digest_count > 0)
        s << "    script_digests, " << digest_count << ",\n";
    else
        s << "    nullptr, 0,\n";
    s << "    nullptr, 0,  // no inline script digests\n"
      << "};\n"
      << "}  // namespace tessarka::embedded\n";
    return std::move(s).str();
}

std::string hex_sha256(const std::string& bytes) {
    unsigned char md[EVP_MAX_MD_SIZE];
    unsigned int md_len = 0;
    EVP_Digest(bytes.data(), bytes.size(), md, &md_len, EVP_sha256(), nullptr);
    std::string out;
    char buf[3];
    for (unsigned i = 0; i < md_len; ++i) {
        std::snprintf(buf, sizeof buf, "%02x", md[i]);
        out += buf;
    }
    return out;
}

bool valid_symbol(const std::string& s) {
    if (s.empty() || (s[0] >= '0' && s[0] <= '9')) return false;
    return std::all_of(s.begin(), s.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
    });
}

}  // namespace

int main(int argc, char** argv) {
    int quality = kDefaultQuality;
    std::string symbol = "web_files";
    std::string list_digest;
    std::vector<std::string> positional;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--quality" && i + 1 < argc) {
            quality = std::atoi(argv[++i]);
            if (quality < BROTLI_MIN_QUALITY || quality > BROTLI_MAX_QUALITY) fail("quality must be 0 to 11");
        } else if (arg == "--symbol" && i + 1 < argc) {
            symbol = argv[++i];
        } else if (arg == "--list-digest" && i + 1 < argc) {
            list_digest = argv[++i];
        } else {
            positional.push_back(arg);
        }
    }
    if (positional.size() != 2)
        fail(
            "usage: tessarka_embed [--quality N] [--symbol NAME] [--list-digest TEXT] <folder> <output.cpp>");
    if (!valid_symbol(symbol)) fail("symbol must be a C identifier: " + symbol);
    const fs::path folder = positional[0];
    const fs::path out_cpp = positional[1];
    fs::path bin_path = out_cpp;
    bin_path.replace_extension(".bin");

    std::error_code ec;
    if (!fs::is_directory(folder, ec))
        fail("no such folder: " + folder.string() + " (for the pages: cd web && npm run build)");

    const auto start = std::chrono::steady_clock::now();
    std::vector<File> files = collect(folder);
    for (auto& f : files) f.raw = read_file(f.path);
    compress_all(files, quality);

    std::vector<std::string> keys;
    keys.reserve(files.size());
    for (const auto& f : files) keys.push_back(f.key);
    PerfectHash ph;
    try {
        ph = build_perfect_hash(keys);
    } catch (const std::exception& e) {
        fail(e.what());
    }

    std::vector<std::size_t> by_slot(files.size());
    for (std::size_t i = 0; i < files.size(); ++i) by_slot[ph.slot_of[i]] = i;
    std::string values;
    std::vector<std::size_t> offsets(files.size());
    std::size_t raw_total = 0;
    for (std::size_t slot = 0; slot < by_slot.size(); ++slot) {
        const File& f = files[by_slot[slot]];
        offsets[slot] = values.size();
        values += f.compressed;
        raw_total += f.raw.size();
    }

    fs::create_directories(out_cpp.parent_path().empty() ? fs::path(".") : out_cpp.parent_path(), ec);
    write_file(bin_path, values);
    write_file(out_cpp, generate_source(symbol, list_digest, folder, bin_path, files, ph, by_slot, offsets,
                                        values.size(), "sha256 " + hex_sha256(values)));

    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("tessarka_embed: %s: %zu files, %zu bytes -> %zu bytes (brotli q%d) in %.2f s\n",
                symbol.c_str(), files.size(), raw_total, values.size(), quality, seconds);
    return 0;
}
