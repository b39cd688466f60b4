// Helpers for the shell's tests.
#pragma once

#include <stdexcept>

#include "support/poisonable_mutex.h"

namespace tessarka::testing {

// Poisons a mutex the way a failing holder does: an exception unwinds while the lock is held.
template <typename T>
void poison(PoisonableMutex<T>& mutex) {
    try {
        auto guard = mutex.lock();
        throw std::runtime_error("holder failed");
    } catch (const std::runtime_error&) {
    }
}

}  // namespace tessarka::testing
