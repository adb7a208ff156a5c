#include "PassAhead.h"

#include "CommandStop.h"
#include "PaintedWait.h"
#include "Text.h"

#include <QCoreApplication>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <thread>

namespace {

// What the worker handed over: a piece, and the ticks that came after it.
struct Handed {
    Text piece;
    qint64 ticks = 0;
};

// Thrown through the pass on the worker when the caller wants no more.
struct Abandoned {};

class Bridge {
public:
    static constexpr std::size_t Depth = 2;

    void take(QByteArrayView piece) {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [this] { return m_abandoned || m_handed.size() < Depth; });
        if (m_abandoned)
            throw Abandoned();
        m_handed.push_back({Text(piece.data(), piece.size()), 0});
        lock.unlock();
        m_changed.notify_all();
    }

    void tick(qint64 count) {
        {
            std::lock_guard lock(m_mutex);
            if (m_abandoned)
                throw Abandoned();
            if (m_handed.empty())
                m_handed.push_back({Text(), 0});
            m_handed.back().ticks += count;
        }
        m_changed.notify_all();
    }

    void end(std::exception_ptr failure) {
        {
            std::lock_guard lock(m_mutex);
            m_failure = failure;
            m_ended = true;
        }
        m_changed.notify_all();
    }

    void abandon() {
        {
            std::lock_guard lock(m_mutex);
            m_abandoned = true;
        }
        m_changed.notify_all();
    }

    // Hands what the worker gave to `take` and `tick` on this thread, painting while it waits, to the end.
    void deliver(const ByteSink& take, const TickOperation& tick) {
        auto painted = std::chrono::steady_clock::now();
        for (;;) {
            if (const auto now = std::chrono::steady_clock::now(); now - painted >= PaintedWait::PaintInterval) {
                QCoreApplication::processEvents(QEventLoop::AllEvents);
                painted = now;
            }
            CommandStop::check();
            std::unique_lock lock(m_mutex);
            PaintedWait::waitPainting(lock, m_changed, [this] { return !m_handed.empty() || m_ended; });
            if (m_handed.empty()) {
                if (m_failure)
                    std::rethrow_exception(m_failure);
                return;
            }
            Handed handed = std::move(m_handed.front());
            m_handed.pop_front();
            lock.unlock();
            m_changed.notify_all();
            if (take && !handed.piece.isEmpty())
                take(handed.piece);
            if (tick && handed.ticks > 0)
                tick(handed.ticks);
        }
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<Handed> m_handed;
    std::exception_ptr m_failure;
    bool m_ended = false;
    bool m_abandoned = false;
};

} // namespace

void PassAhead::run(const Pass& pass, const ByteSink& take, const TickOperation& tick) {
    Bridge bridge;
    std::jthread worker([&] {
        std::exception_ptr failure;
        try {
            pass([&](QByteArrayView piece) { bridge.take(piece); }, [&](qint64 count) { bridge.tick(count); });
        } catch (const Abandoned&) {
        } catch (...) {
            failure = std::current_exception();
        }
        bridge.end(failure);
    });
    try {
        bridge.deliver(take, tick);
    } catch (...) {
        // The worker stops at its next piece or tick; it is joined when it goes out of scope, before the bridge.
        bridge.abandon();
        throw;
    }
}
