// Builds the perfect hash of a file table at build time.
//
// Keys are spread over ceil(n / 5) buckets by their hash; each bucket gets the first
// displacement pair that places all of its keys on free slots. Larger buckets go first, so
// the many single-key buckets at the end always find a free slot. A bucket that cannot be
// placed (two of its keys with identical slot parameters) makes the builder start over with
// the next hash key. The sequence of hash keys is fixed, so equal inputs give equal tables.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "context/embedded_layout.h"

namespace tessarka::embed {

struct PerfectHash {
    std::uint64_t hash_key = 0;
    std::vector<EmbeddedDisplacement> displacements;  // one per bucket
    std::vector<std::uint32_t> slot_of;               // slot of keys[i]
};

// Keys must be distinct. Throws std::runtime_error when no hash key in the fixed sequence
// works (never seen in practice: each attempt succeeds with high probability).
PerfectHash build_perfect_hash(const std::vector<std::string>& keys);

// Number of buckets used for n keys: five keys per bucket on average.
constexpr std::size_t bucket_count_for(std::size_t n) {
    return (n + 4) / 5;
}

}  // namespace tessarka::embed
