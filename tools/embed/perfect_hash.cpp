/*
 * Searches for a hash key and per-bucket displacements that send n keys to n different slots, with
 * no slot left over. One function turns an attempt number into a hash key, and another tries to
 * place all buckets under that key. The public builder runs these attempts in order and returns
 * the first complete table. All attempts write into the same result object.
 */
#include "tools/embed/perfect_hash.h"

#include <algorithm>
#include <numeric>
#include <stdexcept>

namespace tessarka::embed {
namespace {

constexpr int kMaxAttempts = 64;

// The + 1 matters: a zero state would pass through every shift and multiply unchanged, so attempt
// 0 would yield key 0.
std::uint64_t hash_key_for_attempt(std::uint64_t attempt) {
    // splitmix64 over the attempt number: well-spread, fixed hash keys.
    std::uint64_t z = (attempt + 1) * 0x9e3779b97f4a7c15ULL;
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
}

bool try_build(const std::vector<std::string>& keys, std::uint64_t hash_key, PerfectHash& out) {
    const auto n = static_cast<std::uint32_t>(keys.size());
    const std::size_t r = bucket_count_for(n);
    std::vector<EmbeddedHash> hashes(n);
    std::vector<std::vector<std::uint32_t>> buckets(r);
    for (std::uint32_t i = 0; i < n; ++i) {
        hashes[i] = embedded_hash(hash_key, keys[i]);
        buckets[hashes[i].bucket % r].push_back(i);
    }
    std::vector<std::size_t> order(r);
    std::iota(order.begin(), order.end(), 0);
    // Bucket sizes 1, 3, 0 give the order 1, 0, 2. Stability keeps equal-sized buckets in index
    // order, so the output is reproducible.
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return buckets[a].size() > buckets[b].size(); });

    std::vector<bool> taken(n, false);
    std::vector<std::uint32_t> slots;
    // Overwrites whatever a failed earlier attempt left in the shared result.
    out.hash_key = hash_key;
    out.displacements.assign(r, EmbeddedDisplacement{0, 0});
    out.slot_of.assign(n, 0);
    for (std::size_t b : order) {
        const auto& members = buckets[b];
        if (members.empty()) break;  // sorted by size: only empty buckets follow
        bool placed = false;
        for (std::uint32_t d0 = 0; d0 < n && !placed; ++d0) {
            for (std::uint32_t d1 = 0; d1 < n && !placed; ++d1) {
                const EmbeddedDisplacement d{d0, d1};
                slots.clear();
                bool fits = true;
                for (std::uint32_t k : members) {
                    const std::uint32_t s = embedded_slot(hashes[k], d, n);
                    // taken covers only buckets already placed, so clashes within this bucket must
                    // be looked up in slots.
                    if (taken[s] || std::find(slots.begin(), slots.end(), s) != slots.end()) {
                        fits = false;
                        break;
                    }
                    slots.push_back(s);
                }
                if (!fits) continue;
                // Slots are claimed only once the whole bucket fits, so a rejected pair needs no
                // undo. slots[j] belongs to members[j].
                for (std::size_t j = 0; j < members.size(); ++j) {
                    taken[slots[j]] = true;
                    out.slot_of[members[j]] = slots[j];
                }
                out.displacements[b] = d;
                placed = true;
            }
        }
        if (!placed) return false;
    }
    return true;
}

}  // namespace

PerfectHash build_perfect_hash(const std::vector<std::string>& keys) {
    PerfectHash result;
    // Both vectors stay empty here, so there is no bucket to index.
    if (keys.empty()) {
        result.hash_key = hash_key_for_attempt(0);
        return result;
    }
    for (int attempt = 0; attempt < kMaxAttempts; ++attempt) {
        if (try_build(keys, hash_key_for_attempt(static_cast<std::uint64_t>(attempt)), result)) return result;
    }
    throw std::runtime_error("no perfect hash found for " + std::to_string(keys.size()) + " keys");
}

}  // namespace tessarka::embed
