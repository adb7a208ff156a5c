/*
 * Keeps one process-wide stop flag that the window's thread sets and loops or file readers on
 * other threads poll.
 */
#include "CommandStop.h"

#include "StopCheck.h"

namespace {

std::atomic<bool> stopRequested = false;

} // namespace

void CommandStop::request() {
    stopRequested.store(true);
}

bool CommandStop::requested() {
    // Relaxed order is enough, since no other data is published through the flag.
    return stopRequested.load(std::memory_order_relaxed);
}

void CommandStop::clear() {
    stopRequested.store(false);
}

void CommandStop::check() {
    checkStop(&flag());
}

const std::atomic<bool>& CommandStop::flag() {
    return stopRequested;
}

TickOperation CommandStop::checkedTicks(TickOperation tick) {
    return [tick = std::move(tick)](qint64 count) {
        if (tick)
            tick(count);
        check();
    };
}
