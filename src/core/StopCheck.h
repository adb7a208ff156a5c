#pragma once

#include "Failure.h"

#include <atomic>

// Throws Failure when `stop` (a flag another thread sets when the user asks to stop; null when no stop can come)
// is set: how every long operation of the core, and the window's loops, end at a stop.
inline void checkStop(const std::atomic<bool>* stop) {
    if (stop && stop->load(std::memory_order_relaxed))
        throw Failure("stopped");
}
