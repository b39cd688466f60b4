// URL parsing throughput over the generated cases of the differential test (the same inputs
// that bench/url/node_bench.mjs times with Node's URL).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "support/url.h"

namespace url = tessarka::url;

namespace {

// One line of the generated file. The base is absent where the JSON holds null, which is not the
// same as an empty base text.
struct Case {
    std::string input;
    std::optional<std::string> base;
    bool valid = false;  // Node accepts it
};

// Loaded once, on the first call, and kept for the whole process, since run() holds pointers into
// the list.
const std::vector<Case>& cases() {
    static const std::vector<Case> all = [] {
        const std::filesystem::path out =
            std::filesystem::path(TESSARKA_BINARY_DIR) / "bench/url/url-cases.jsonl";
        // The generator runs only when its output is absent. Later runs reuse the file, so after a
        // change to the generator it has to be deleted to get new cases.
        if (!std::filesystem::exists(out)) {
            std::filesystem::create_directories(out.parent_path());
            const std::string command = "node '" + std::string(TESSARKA_SOURCE_DIR) +
                                        "/tests/fixtures/url/generate-cases.mjs' 4000 > '" + out.string() +
                                        "'";
            if (std::system(command.c_str()) != 0) throw std::runtime_error("could not run: " + command);
        }
        std::vector<Case> list;
        std::ifstream in(out);
        for (std::string line; std::getline(in, line);) {
            // An empty line is no JSON document, and the parser would throw on it.
            if (line.empty()) continue;
            auto c = nlohmann::json::parse(line);
            Case item{c["input"].get<std::string>(), std::nullopt, c["ok"].get<bool>()};
            if (!c["base"].is_null()) item.base = c["base"].get<std::string>();
            list.push_back(std::move(item));
        }
        return list;
    }();
    return all;
}

// As `new URL(input, base)` does, the base text is parsed on every call.
bool parse_case(const Case& c) {
    if (!c.base) return url::parse(c.input).ok();
    auto base = url::parse(*c.base);
    // A base that does not parse fails the case at once, without looking at the input.
    return base && url::parse(c.input, *base).ok();
}

// Selects the cases before the timed loop, so that loading the file and filtering are not
// measured. One iteration parses the whole selection: 10 iterations over 3 cases of 120 bytes
// together report 30 items and 1,200 bytes.
void run(benchmark::State& state, bool valid_only) {
    std::vector<const Case*> selected;
    std::size_t bytes = 0;
    for (const auto& c : cases())
        if (!valid_only || c.valid) {
            selected.push_back(&c);
            // The base counts towards the bytes because parse_case() parses it each time too.
            bytes += c.input.size() + (c.base ? c.base->size() : 0);
        }
    for (auto _ : state)
        for (const Case* c : selected) benchmark::DoNotOptimize(parse_case(*c));
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * selected.size()));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
}

void BM_ParseGeneratedCases(benchmark::State& state) {
    run(state, false);
}
void BM_ParseValidCases(benchmark::State& state) {
    run(state, true);
}

// Typical addresses of the program: own pages, loopback routes, deep links, update feeds.
void BM_ParseTypicalAndSerialize(benchmark::State& state) {
    const std::string inputs[] = {
        "tessarka-app://localhost/index.html?__tessarka_route=%2Fapp%2Fsearch%3Fq%3Dx",
        "http://127.0.0.1:9090/app/search?q=1#top",
        "tessarka://callback?code=abc&state=xyz",
        "https://updates.example.org/packages/corvane/prod/latest.json",
        "https://www.example.com/papers/10.1000/xyz123?download=1",
    };
    for (auto _ : state)
        for (const auto& input : inputs) {
            auto parsed = url::parse(input);
            // The result is dereferenced without a check, so an address added to the list must be
            // absolute and one that the parser accepts.
            benchmark::DoNotOptimize(parsed->href());
        }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * std::size(inputs)));
}

}  // namespace

BENCHMARK(BM_ParseGeneratedCases);
BENCHMARK(BM_ParseValidCases);
BENCHMARK(BM_ParseTypicalAndSerialize);
BENCHMARK_MAIN();
