#include "ActivityCounter.h"

#include <array>

namespace {

constexpr int TenthCycleLength = 1001;
constexpr int LineCycleLength = 101;

// The values the counter holds after 0, 1, ..., 1000 tenth ticks from 0, made by the same repeated additions the single
// steps do, so that a jump through the table lands on exactly the double a step-by-step count would hold.
const std::array<double, TenthCycleLength>& tenthCycle() {
    static const std::array<double, TenthCycleLength> cycle = [] {
        std::array<double, TenthCycleLength> values{};
        for (int i = 1; i < TenthCycleLength; ++i)
            values[i] = values[i - 1] + 0.1;
        return values;
    }();
    return cycle;
}

} // namespace

ActivityCounter::ActivityCounter(ActivityDisplay* display, qint64 minIntervalMs)
    : m_display(display), m_minIntervalMs(minIntervalMs) {
    m_sinceShown.start();
}

void ActivityCounter::reset() {
    m_value = 0.0;
    m_tenthIndex = 0;
}

void ActivityCounter::tenthTick(qint64 count) {
    if (count <= 0)
        return;
    // Off the cycle (after line ticks) the sums differ from the table's, so step one at a time until the
    // value wraps to 0; that takes at most about a thousand steps.
    while (count > 0 && m_tenthIndex < 0) {
        m_value += 0.1;
        if (m_value > 100.0) {
            m_value = 0.0;
            m_tenthIndex = 0;
        }
        --count;
    }
    if (count > 0) {
        m_tenthIndex = static_cast<int>((m_tenthIndex + count % TenthCycleLength) % TenthCycleLength);
        m_value = tenthCycle()[m_tenthIndex];
    }
    show();
}

void ActivityCounter::lineTick(qint64 count) {
    if (count <= 0)
        return;
    // From any value but 0 the steps are taken one by one until the wrap (at most 101 of them); from 0 the
    // values are the whole numbers 0..100 in a cycle of 101.
    while (count > 0 && m_value != 0.0) {
        m_value += 1.0;
        if (m_value > 100.0)
            m_value = 0.0;
        --count;
    }
    if (count > 0)
        m_value = static_cast<double>(count % LineCycleLength);
    m_tenthIndex = m_value == 0.0 ? 0 : -1;
    show();
}

void ActivityCounter::clear() {
    if (m_display)
        m_display->showActivity(0.0f);
    m_sinceShown.start();
}

void ActivityCounter::flush() {
    if (m_display)
        m_display->showActivity(static_cast<float>(m_value));
    m_sinceShown.start();
}

TickOperation ActivityCounter::tenthTicks() {
    return [this](qint64 count) { tenthTick(count); };
}

TickOperation ActivityCounter::lineTicks() {
    return [this](qint64 count) { lineTick(count); };
}

void ActivityCounter::show() {
    if (m_minIntervalMs > 0 && m_sinceShown.elapsed() < m_minIntervalMs)
        return;
    flush();
}
