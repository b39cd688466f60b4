#include "tools/embed/perfect_hash.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "context/embedded_files.h"

namespace tessarka::embed {
namespace {

std::vector<std::string> make_keys(std::size_t n, unsigned seed) {
    // Names shaped like a front-end build: shared prefixes, hashed suffixes.
    static const char* const kPrefixes[] = {"/assets/index-", "/_next/static/chunks/", "/base/assets/",
                                            "/en/", "/"};
    std::mt19937 rng(seed);
    std::set<std::string> keys;
    while (keys.size() < n) {
        std::string k = kPrefixes[rng() % 5];
        for (int i = 0, len = 1 + static_cast<int>(rng() % 12); i < len; ++i)
            k += "abcdefghijklmnopqrstuvwxyz0123456789-_"[rng() % 38];
        k += (rng() % 2) ? ".js" : ".html";
        keys.insert(k);
    }
    return {keys.begin(), keys.end()};
}

TEST(PerfectHash, EveryKeyGetsItsOwnSlotAndIsFoundAgain) {
    for (std::size_t n : {1u, 2u, 5u, 6u, 97u, 423u, 4000u}) {
        SCOPED_TRACE(n);
        const auto keys = make_keys(n, static_cast<unsigned>(n));
        const PerfectHash ph = build_perfect_hash(keys);
        ASSERT_EQ(ph.displacements.size(), bucket_count_for(n));
        ASSERT_EQ(ph.slot_of.size(), n);

        // A table whose entries carry only keys: find() must hit each key and miss others.
        std::vector<EmbeddedEntry> entries(n);
        std::vector<std::size_t> sizes(n, 0);
        std::set<std::uint32_t> slots;
        for (std::size_t i = 0; i < n; ++i) {
            ASSERT_LT(ph.slot_of[i], n);
            slots.insert(ph.slot_of[i]);
            entries[ph.slot_of[i]] = {keys[i].data(), keys[i].size(), nullptr, 0};
        }
        EXPECT_EQ(slots.size(), n);
        const EmbeddedFileData data{ph.hash_key,
                                    ph.displacements.data(),
                                    ph.displacements.size(),
                                    entries.data(),
                                    sizes.data(),
                                    n,
                                    nullptr,
                                    0,
                                    nullptr,
                                    0};
        const EmbeddedFileTable table(data);
        for (const auto& k : keys) EXPECT_EQ(table.find(k), &entries[ph.slot_of[&k - keys.data()]]) << k;
        for (const auto& k : make_keys(50, 99999)) {
            if (!std::binary_search(keys.begin(), keys.end(), k)) {
                EXPECT_EQ(table.find(k), nullptr) << k;
            }
        }
        EXPECT_EQ(table.find(""), nullptr);
    }
}

TEST(PerfectHash, SameKeysGiveTheSameTable) {
    const auto keys = make_keys(300, 1);
    const PerfectHash a = build_perfect_hash(keys);
    const PerfectHash b = build_perfect_hash(keys);
    EXPECT_EQ(a.hash_key, b.hash_key);
    EXPECT_EQ(a.slot_of, b.slot_of);
}

}  // namespace
}  // namespace tessarka::embed
