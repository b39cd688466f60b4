// read_dropped_files of a 50 MB file: the time and the peak heap of building the reply, beside
// reading the same file alone.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <new>
#include <random>

#include "main/drop.h"
#include "tests/native/temp_dir.h"

namespace {

// Heap accounting for the peak-memory counters.
std::atomic<std::size_t> g_live{0};
std::atomic<std::size_t> g_peak{0};

// fetch_add returns the value before the addition, so n is added again to get the new live total.
// A failed exchange reloads peak, so the loop ends once this total is stored or another thread has
// stored one at least as high. With 100 live, a peak of 120 and n = 50, the peak becomes 150.
void note_alloc(std::size_t n) {
    const std::size_t live = g_live.fetch_add(n) + n;
    std::size_t peak = g_peak.load();
    while (live > peak && !g_peak.compare_exchange_weak(peak, live)) {
    }
}

constexpr std::size_t kFileSize = 50 * 1000 * 1000;

// Built on the first call, with a fixed seed so that the bytes repeat from run to run. Callers
// fetch the path before they read g_live, which keeps the 50 MB used to generate the file out of
// their figures.
const std::string& bench_file() {
    static const std::string path = [] {
        const auto p = tessarka::testing::process_temp_dir("tessarka-bench-drop") / "dropped.pdf";
        std::mt19937_64 rng(42);
        std::vector<char> bytes(kFileSize);
        for (auto& b : bytes) b = static_cast<char>(rng());
        std::ofstream(p, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        return p.string();
    }();
    return path;
}

// Callers set g_peak to base before their loop and it only rises from there, so the subtraction
// cannot wrap. Throughput is counted in file bytes, even where only the reply is built.
void report(benchmark::State& state, std::size_t base, std::size_t reply_size) {
    state.counters["peak_heap_MB"] = static_cast<double>(g_peak.load() - base) / 1e6;
    state.counters["reply_MB"] = static_cast<double>(reply_size) / 1e6;
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kFileSize));
}

void BM_ReadFileOnly(benchmark::State& state) {
    const auto& path = bench_file();
    const std::size_t base = g_live.load();
    g_peak = base;
    for (auto _ : state) {
        std::ifstream in(path, std::ios::binary);
        std::vector<char> bytes(kFileSize);
        in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        benchmark::DoNotOptimize(bytes.data());
    }
    report(state, base, 0);
}

void BM_ReadDroppedFilesWithReply(benchmark::State& state) {
    const auto& path = bench_file();
    tessarka::DroppedPathRegistry registry;
    registry.record({path});
    const std::size_t base = g_live.load();
    g_peak = base;
    std::size_t reply_size = 0;
    for (auto _ : state) {
        // files stays in scope while reply is built, so the peak includes whatever both hold at
        // once.
        auto files = tessarka::read_dropped_files_inline({path}, registry, [](std::string_view) {});
        const std::string reply = tessarka::dropped_files_json(*files);
        reply_size = reply.size();
        benchmark::DoNotOptimize(reply.data());
    }
    report(state, base, reply_size);
}

void BM_ReplyOnly(benchmark::State& state) {
    const auto& path = bench_file();
    tessarka::DroppedPathRegistry registry;
    registry.record({path});
    auto files = tessarka::read_dropped_files_inline({path}, registry, [](std::string_view) {});
    // Taken after the read, so what files holds belongs to the base and the peak shows only what
    // building the reply adds.
    const std::size_t base = g_live.load();
    g_peak = base;
    std::size_t reply_size = 0;
    for (auto _ : state) {
        const std::string reply = tessarka::dropped_files_json(*files);
        reply_size = reply.size();
        benchmark::DoNotOptimize(reply.data());
    }
    report(state, base, reply_size);
}

BENCHMARK(BM_ReadFileOnly)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_ReadDroppedFilesWithReply)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_ReplyOnly)->Unit(benchmark::kMillisecond)->MinTime(1.0);

}  // namespace

// The replaced global allocator hands out malloc memory, so free is the matching release.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

void* operator new(std::size_t n) {
    // The 16 bytes in front keep the requested size for operator delete and preserve 16-byte
    // alignment. A request for 100 bytes takes 116 from malloc but counts as 100.
    void* p = std::malloc(n + 16);
    if (!p) throw std::bad_alloc();
    *static_cast<std::size_t*>(p) = n;
    note_alloc(n);
    return static_cast<char*>(p) + 16;
}
void operator delete(void* p) noexcept {
    if (!p) return;
    char* base = static_cast<char*>(p) - 16;
    g_live.fetch_sub(*reinterpret_cast<std::size_t*>(base));
    std::free(base);
}
// The size argument is not needed, since the header already records it.
void operator delete(void* p, std::size_t) noexcept {
    operator delete(p);
}

BENCHMARK_MAIN();
