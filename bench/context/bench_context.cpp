// Serving pages from the embedded table, beside a plain memcpy of the same bytes.
//
// operator new is replaced to count allocations: "news" is the number of operator new calls
// per iteration. A lookup must show 0; serving a file shows 1 (the answer's buffer, copied from
// the decompressed file the table keeps after the first request).
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string_view>
#include <vector>

#include "context/embedded_files.h"
#include "context/log_sink.h"

namespace tessarka::embedded {
extern const EmbeddedFileData web_files;   // the pages of this build (web/dist)
extern const EmbeddedFileData bench_site;  // a workspace document and a 1 MiB script
}  // namespace tessarka::embedded

namespace {
std::atomic<std::uint64_t> g_news{0};
}

// Kept out of line: inlined into callers, g++ would pair the free() with the caller's `new`
// and warn about a mismatch.
__attribute__((noinline)) void* operator new(std::size_t n) {
    g_news.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
__attribute__((noinline)) void operator delete(void* p) noexcept {
    std::free(p);
}
__attribute__((noinline)) void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}

namespace {

using tessarka::EmbeddedFileTable;

const EmbeddedFileTable kWeb(tessarka::embedded::web_files);
const EmbeddedFileTable kBench(tessarka::embedded::bench_site);

constexpr std::string_view kScript = "/assets/app-1mb.js";

class NewCounter {
  public:
    explicit NewCounter(benchmark::State& state) : state_(state), start_(g_news.load()) {}
    ~NewCounter() {
        state_.counters["news"] = benchmark::Counter(static_cast<double>(g_news.load() - start_),
                                                     benchmark::Counter::kAvgIterations);
    }

  private:
    benchmark::State& state_;
    std::uint64_t start_;
};

void BM_Find(benchmark::State& state) {
    NewCounter count(state);
    for (auto _ : state) benchmark::DoNotOptimize(kWeb.find("/index.html"));
}
BENCHMARK(BM_Find);

void BM_FindMissing(benchmark::State& state) {
    NewCounter count(state);
    for (auto _ : state) benchmark::DoNotOptimize(kWeb.find("/app/library/trash/index.html"));
}
BENCHMARK(BM_FindMissing);

void serve(benchmark::State& state, const EmbeddedFileTable& table, std::string_view path) {
    std::size_t bytes = 0;
    {
        NewCounter count(state);
        for (auto _ : state) {
            auto served = table.serve(path);
            if (!served.ok()) {
                state.SkipWithError("not found");
                return;
            }
            bytes = served->bytes.size();
            benchmark::DoNotOptimize(served->bytes.data());
        }
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
}

void copy(benchmark::State& state, const EmbeddedFileTable& table, std::string_view key) {
    const auto raw = table.get(key);
    if (!raw) {
        state.SkipWithError("missing");
        return;
    }
    std::vector<std::uint8_t> out(raw->size());
    for (auto _ : state) {
        std::memcpy(out.data(), raw->data(), raw->size());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * raw->size()));
}

// "/app/search" misses three candidates and is answered with "/index.html".
void BM_ServeAppSearch(benchmark::State& state) {
    serve(state, kWeb, "/app/search");
}
BENCHMARK(BM_ServeAppSearch);
void BM_MemcpyIndexHtml(benchmark::State& state) {
    copy(state, kWeb, "/index.html");
}
BENCHMARK(BM_MemcpyIndexHtml);

// The same with a log sink installed: the three debug lines are formatted.
void BM_ServeAppSearchLogged(benchmark::State& state) {
    tessarka::set_context_log_sink([](tessarka::LogLevel, std::string_view) {});
    serve(state, kWeb, "/app/search");
    tessarka::set_context_log_sink(nullptr);
}
BENCHMARK(BM_ServeAppSearchLogged);

void BM_ServeScript1MiB(benchmark::State& state) {
    serve(state, kBench, kScript);
}
BENCHMARK(BM_ServeScript1MiB);
void BM_MemcpyScript1MiB(benchmark::State& state) {
    copy(state, kBench, kScript);
}
BENCHMARK(BM_MemcpyScript1MiB);

// glibc hands large blocks back to the kernel on free, so every call above pays page faults
// for a fresh answer buffer (costly on this virtual machine; the file itself is decompressed
// once and then copied from the table's cache). A
// long-running process whose allocator keeps its heap sees the figures below instead; they run
// last because the setting stays for the rest of the process.
void BM_ServeScript1MiBRetainedHeap(benchmark::State& state) {
    mallopt(M_MMAP_THRESHOLD, 64 << 20);
    mallopt(M_TRIM_THRESHOLD, 256 << 20);
    serve(state, kBench, kScript);
}
BENCHMARK(BM_ServeScript1MiBRetainedHeap);
void BM_ServeAppSearchRetainedHeap(benchmark::State& state) {
    serve(state, kWeb, "/app/search");
}
BENCHMARK(BM_ServeAppSearchRetainedHeap);

void print_sizes(const char* name, const EmbeddedFileTable& table) {
    std::size_t raw = 0, compressed = 0, largest_js = 0;
    std::string_view largest_key;
    for (const auto& e : table.entries()) {
        const std::string_view key(e.key, e.key_len);
        const std::size_t size = table.get(key).value_or(std::vector<std::uint8_t>{}).size();
        raw += size;
        compressed += e.value_len;
        if (key.ends_with(".js") && size > largest_js) {
            largest_js = size;
            largest_key = key;
        }
    }
    std::printf(
        "%s: %zu files, %zu bytes raw, %zu bytes as brotli streams (%.1f %%); largest script %.*s (%zu "
        "bytes)\n",
        name, table.size(), raw, compressed,
        raw ? 100.0 * static_cast<double>(compressed) / static_cast<double>(raw) : 0.0,
        static_cast<int>(largest_key.size()), largest_key.data(), largest_js);
}

}  // namespace

int main(int argc, char** argv) {
    tessarka::set_context_log_sink(nullptr);
    print_sizes("embedded pages (web/dist)", kWeb);
    print_sizes("benchmark pages", kBench);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
