// Writes the benchmark's page folder: a small workspace document and a 1 MiB script under
// /assets/ that reads like minified front-end code (identifiers, literals and punctuation in
// proportions that brotli compresses about as well as a real bundle). Deterministic.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_bench_site <folder>\n");
        return 1;
    }
    const std::filesystem::path root = argv[1];
    std::filesystem::create_directories(root / "assets");

    std::ofstream(root / "index.html", std::ios::binary)
        << "<!doctype html><html lang=\"en\"><head><meta charset=\"UTF-8\"><title>Tessarka</title>"
           "<script type=\"module\" crossorigin src=\"/assets/app-1mb.js\"></script></head>"
           "<body><div id=\"root\"></div></body></html>\n";

    std::mt19937 rng(20240601);
    auto pick = [&](std::size_t n) { return static_cast<std::size_t>(rng() % n); };
    const char* const words[] = {
        "props",         "state",   "value",   "children", "className", "onClick",   "useState", "useEffect",
        "dispatch",      "payload", "length",  "push",     "map",       "filter",    "return",   "function",
        "const",         "let",     "if",      "else",     "null",      "undefined", "true",     "false",
        "this",          "new",     "Promise", "then",     "catch",     "default",   "export",   "import",
        "createElement", "Object",  "Array",   "String",   "key"};
    std::vector<std::string> idents;
    for (int i = 0; i < 1500; ++i) {
        std::string id;
        const int len = 1 + static_cast<int>(pick(3));
        for (int j = 0; j < len; ++j)
            id += "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ_$"[pick(54)];
        idents.push_back(id);
    }
    const char* const punct[] = {"(",  ")", "{", "}", ";", ",", ".", "=",   "=>", "&&",
                                 "||", "?", ":", "[", "]", "+", "!", "===", "!=="};
    // Real bundles repeat the same phrases (call patterns, property chains) over and over with
    // fresh short identifiers in between: build a pool of phrases and draw from it, favouring
    // the first ones, with random names and numbers between them.
    auto token = [&]() -> std::string {
        switch (pick(8)) {
            case 0:
            case 1:
            case 2:
                return idents[pick(idents.size())];
            case 3:
            case 4:
                return words[pick(std::size(words))];
            case 5:
                return std::to_string(pick(1000));
            default:
                return punct[pick(std::size(punct))];
        }
    };
    std::vector<std::string> phrases;
    for (int i = 0; i < 14000; ++i) {
        std::string p;
        for (int j = 0, n = 4 + static_cast<int>(pick(12)); j < n; ++j) p += token();
        phrases.push_back(p);
    }
    std::string out;
    constexpr std::size_t kSize = 1 << 20;
    while (out.size() < kSize) {
        const std::size_t a = pick(phrases.size()), b = pick(phrases.size());
        out += phrases[std::min(a, b)];  // earlier phrases come more often
        if (pick(3) == 0) out += idents[pick(idents.size())];
        if (pick(6) == 0) out += std::to_string(pick(100000));
    }
    out.resize(kSize);
    std::ofstream(root / "assets" / "app-1mb.js", std::ios::binary) << out;
    return 0;
}
