#include "support/poisonable_mutex.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <thread>
#include <vector>

using tessarka::PoisonableMutex;

TEST(PoisonableMutex, GuardsTheValueAcrossThreads) {
    PoisonableMutex<int> counter;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&counter] {
            for (int i = 0; i < 1000; ++i) {
                auto g = counter.lock();
                ASSERT_TRUE(g.ok());
                ++**g;
            }
        });
    }
    for (auto& th : threads) th.join();
    EXPECT_EQ(**counter.lock(), 4000);
    EXPECT_FALSE(counter.is_poisoned());
}

TEST(PoisonableMutex, AFailureWhileHeldPoisonsEveryLaterLock) {
    PoisonableMutex<std::vector<int>> state(std::in_place, 2, 7);
    // An exception that is caught inside the holding scope leaves the lock healthy.
    {
        auto g = state.lock();
        ASSERT_TRUE(g.ok());
        try {
            throw std::runtime_error("handled");
        } catch (const std::runtime_error&) {
        }
    }
    EXPECT_FALSE(state.is_poisoned());
    // A lock taken while another exception is already in flight is poisoned only by a new one.
    struct LocksInDestructor {
        PoisonableMutex<std::vector<int>>* m;
        ~LocksInDestructor() {
            auto g = m->lock();
            EXPECT_TRUE(g.ok());
        }
    };
    try {
        LocksInDestructor probe{&state};
        throw std::runtime_error("outside");
    } catch (const std::runtime_error&) {
    }
    EXPECT_FALSE(state.is_poisoned());

    EXPECT_THROW(
        {
            auto g = state.lock();
            (*g)->push_back(1);
            throw std::runtime_error("holder fails");
        },
        std::runtime_error);
    EXPECT_TRUE(state.is_poisoned());
    for (int i = 0; i < 2; ++i) {
        auto again = state.lock();
        ASSERT_FALSE(again.ok());
        EXPECT_EQ(again.error(), "state poisoned");
    }
    // The refused lock was released: another thread gets the same answer instead of hanging.
    std::thread([&state] { EXPECT_EQ(state.lock().error(), "state poisoned"); }).join();
}
