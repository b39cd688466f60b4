// The managed PDF store copying one 200 MB file, beside what it is measured against:
//   BM_StoreManagedPdf        store_managed_pdf (copy, digest, flush, no-replace move, folder flush)
//   BM_StoreManagedPdfNoFlush the same with fsync() answering at once: the copy and the digest
//                             alone (a diagnostic, not a mode)
//   BM_Sha256Only             reading the source and hashing it, nothing written: the floor of any
//                             store that names a file by the digest of its content
//   BM_Cp                     `cp` of the same file (its copy stays in the page cache)
//   BM_CpThenSync             `cp` followed by `sync` of the copy: the same durability as the store
//   BM_StoreOverFloor         the store, cp + sync and the hash alone back to back in each
//                             iteration, so that all three meet the same load of the machine:
//                             `ratio` is the median of the store's time over the larger floor
// The source is written once and flushed before any measurement, and stays in the page cache. After
// the run a summary prints each throughput as a share of cp's (target: the store at least 80%).
#include <benchmark/benchmark.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <openssl/evp.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "services/file_store/managed_pdf_store.h"
#include "tests/native/temp_dir.h"

namespace {
std::atomic<bool> g_skip_fsync{false};
}

// Interposes the C library's fsync for BM_StoreManagedPdfNoFlush; otherwise passes every call on.
extern "C" int fsync(int fd) {
    if (g_skip_fsync.load(std::memory_order_relaxed)) return 0;
    using Fsync = int (*)(int);
    static const auto real = reinterpret_cast<Fsync>(::dlsym(RTLD_NEXT, "fsync"));
    return real(fd);
}

namespace {

namespace fs = std::filesystem;

constexpr std::size_t kPdfSize = 200u * 1000 * 1000;

const fs::path& bench_root() {
    return tessarka::testing::process_temp_dir("tessarka-bench-file-store");
}

const fs::path& pdf_source() {
    static const fs::path path = [] {
        const fs::path p = bench_root() / "source.pdf";
        std::mt19937_64 rng(7);
        std::vector<std::uint64_t> block(1 << 17);
        std::ofstream out(p, std::ios::binary);
        for (std::size_t written = 0; written < kPdfSize;) {
            for (auto& w : block) w = rng();
            const std::size_t n = std::min(kPdfSize - written, block.size() * sizeof(std::uint64_t));
            out.write(reinterpret_cast<const char*>(block.data()), static_cast<std::streamsize>(n));
            written += n;
        }
        out.close();
        // On disk before any measurement, so that its write-back does not slow the first one.
        const std::string sync = "sync '" + p.string() + "'";
        if (std::system(sync.c_str()) != 0) std::abort();
        return p;
    }();
    return path;
}

void run_store(benchmark::State& state, bool flush) {
    const tessarka::db::AppDataDir dir(bench_root() / "data");
    const std::string source = pdf_source().string();
    g_skip_fsync = !flush;
    for (auto _ : state) {
        auto r = tessarka::file_store::store_managed_pdf(dir, "bench", source);
        state.PauseTiming();
        if (!r.ok() || r->already_exists) {
            state.SkipWithError(r.ok() ? "copy already there" : r.error().c_str());
            break;
        }
        fs::remove(r->absolute_path);
        // Unflushed copies would otherwise leave their write-back to the next measurement.
        if (!flush) ::sync();
        state.ResumeTiming();
    }
    g_skip_fsync = false;
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kPdfSize));
}

void BM_StoreManagedPdf(benchmark::State& state) {
    run_store(state, true);
}
void BM_StoreManagedPdfNoFlush(benchmark::State& state) {
    run_store(state, false);
}

// Reads the source and hashes it, nothing written.
void hash_source(const std::string& source, std::vector<unsigned char>& buffer, EVP_MD_CTX* ctx) {
    const int fd = ::open(source.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0 || EVP_DigestInit_ex(ctx, EVP_sha256(), nullptr) != 1) std::abort();
    ssize_t n = 0;
    while ((n = ::read(fd, buffer.data(), buffer.size())) > 0)
        EVP_DigestUpdate(ctx, buffer.data(), static_cast<std::size_t>(n));
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    EVP_DigestFinal_ex(ctx, digest, &size);
    benchmark::DoNotOptimize(digest);
    ::close(fd);
}

void BM_Sha256Only(benchmark::State& state) {
    const std::string source = pdf_source().string();
    std::vector<unsigned char> buffer(tessarka::file_store::kCopyBufferSize);
    EVP_MD_CTX* ctx = EVP_MD_CTX_new();
    for (auto _ : state) hash_source(source, buffer, ctx);
    EVP_MD_CTX_free(ctx);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kPdfSize));
}

void run_cp(benchmark::State& state, bool sync) {
    const std::string source = pdf_source().string();
    const std::string target = (bench_root() / "cp-target.pdf").string();
    const std::string command =
        "cp '" + source + "' '" + target + "'" + (sync ? " && sync '" + target + "'" : "");
    for (auto _ : state) {
        if (std::system(command.c_str()) != 0) {
            state.SkipWithError("cp failed");
            break;
        }
        state.PauseTiming();
        fs::remove(target);
        if (!sync) ::sync();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kPdfSize));
}

void BM_Cp(benchmark::State& state) {
    run_cp(state, false);
}
void BM_CpThenSync(benchmark::State& state) {
    run_cp(state, true);
}

void BM_StoreOverFloor(benchmark::State& state) {
    using Clock = std::chrono::steady_clock;
    const tessarka::db::AppDataDir dir(bench_root() / "data");
    const std::string source = pdf_source().string();
    const std::string target = (bench_root() / "cp-target.pdf").string();
    const std::string cp = "cp '" + source + "' '" + target + "' && sync '" + target + "'";
    std::vector<unsigned char> buffer(tessarka::file_store::kCopyBufferSize);
    EVP_MD_CTX* ctx = EVP_MD_CTX_new();
    std::vector<double> ratios;
    double cp_total = 0, sha_total = 0;
    auto seconds = [](Clock::duration d) { return std::chrono::duration<double>(d).count(); };
    for (auto _ : state) {
        const auto t0 = Clock::now();
        auto r = tessarka::file_store::store_managed_pdf(dir, "bench", source);
        const auto t1 = Clock::now();
        if (!r.ok() || r->already_exists || std::system(cp.c_str()) != 0) {
            state.SkipWithError("store or cp failed");
            break;
        }
        const auto t2 = Clock::now();
        hash_source(source, buffer, ctx);
        const auto t3 = Clock::now();
        fs::remove(r->absolute_path);
        fs::remove(target);
        const double store = seconds(t1 - t0), cp_sync = seconds(t2 - t1), sha = seconds(t3 - t2);
        state.SetIterationTime(store);
        cp_total += cp_sync;
        sha_total += sha;
        ratios.push_back(store / std::max(cp_sync, sha));
    }
    EVP_MD_CTX_free(ctx);
    if (ratios.empty()) return;
    std::sort(ratios.begin(), ratios.end());
    state.counters["cp_sync_ms"] = cp_total * 1e3 / static_cast<double>(ratios.size());
    state.counters["sha_ms"] = sha_total * 1e3 / static_cast<double>(ratios.size());
    state.counters["ratio"] = ratios[ratios.size() / 2];
}

void options(benchmark::internal::Benchmark* b) {
    b->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->Iterations(3)
        ->Repetitions(5)
        ->ReportAggregatesOnly(true);
}

// Keeps the console output and remembers each benchmark's median real time, in ms.
class SummaryReporter : public benchmark::ConsoleReporter {
  public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const auto& run : runs)
            if (!run.error_occurred && run.aggregate_name == "median")
                ms_[run.run_name.function_name] = run.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        const double cp = ms_["BM_Cp"];
        if (cp <= 0) return;
        std::printf("\nsummary (200 MB, medians; throughput as a share of cp's)\n");
        for (const char* name :
             {"BM_StoreManagedPdf", "BM_StoreManagedPdfNoFlush", "BM_Sha256Only", "BM_Cp", "BM_CpThenSync"}) {
            const auto it = ms_.find(name);
            if (it == ms_.end() || it->second <= 0) continue;
            std::printf("  %-26s %8.1f ms  %6.0f MB/s  %5.1f%% of cp\n", name, it->second,
                        kPdfSize / 1e3 / it->second, 100.0 * cp / it->second);
        }
        std::printf("  (target: BM_StoreManagedPdf at least 80%% of cp)\n");
    }

  private:
    std::map<std::string, double> ms_;
};

}  // namespace

BENCHMARK(BM_StoreManagedPdf)->Apply(options);
BENCHMARK(BM_StoreManagedPdfNoFlush)->Apply(options);
BENCHMARK(BM_Sha256Only)->Apply(options);
BENCHMARK(BM_Cp)->Apply(options);
BENCHMARK(BM_CpThenSync)->Apply(options);
BENCHMARK(BM_StoreOverFloor)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(9);

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    (void)pdf_source();  // written before any timing starts
    SummaryReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
