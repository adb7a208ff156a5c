/*
 * A worker loop fills a bounded queue and next() empties it, both under one mutex and one
 * condition variable. The worker sleeps while the queue is full, and next() wakes it by taking a
 * piece. An empty piece or an exception ends the loop; next() comes to either only after the
 * pieces queued before it.
 */
#include "ReadAhead.h"

#include "CommandStop.h"
#include "PaintedWait.h"

#include <QCoreApplication>

ReadAhead::ReadAhead(std::function<Text()> read) : m_read(std::move(read)), m_worker([this] { work(); }) {}

ReadAhead::~ReadAhead() {
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_changed.notify_all();
}

void ReadAhead::work() {
    for (;;) {
        {
            std::unique_lock lock(m_mutex);
            m_changed.wait(lock, [this] { return m_stopping || m_ready.size() < Depth; });
            if (m_stopping)
                return;
        }
        Text piece;
        std::exception_ptr failure;
        try {
            // Read without the lock, so that next() can take queued pieces during a slow read.
            piece = m_read();
        } catch (...) {
            failure = std::current_exception();
        }
        const bool last = failure || piece.isEmpty();
        {
            std::lock_guard lock(m_mutex);
            if (failure)
                m_failure = failure;
            else
                m_ready.push_back(std::move(piece));
            m_ended = last;
        }
        m_changed.notify_all();
        if (last)
            return;
    }
}

Text ReadAhead::next() {
    // A caller whose work on a piece takes longer than reading the next one never waits: it paints all the same.
    if (const auto now = std::chrono::steady_clock::now(); now - m_painted >= PaintedWait::PaintInterval) {
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        m_painted = now;
    }
    CommandStop::check();
    std::unique_lock lock(m_mutex);
    PaintedWait::waitPainting(lock, m_changed, [this] { return !m_ready.empty() || m_ended; });
    if (!m_ready.empty()) {
        Text piece = std::move(m_ready.front());
        m_ready.pop_front();
        lock.unlock();
        m_changed.notify_all();
        return piece;
    }
    // The failure stays stored, so a further call throws it again instead of looking like the end.
    if (m_failure)
        std::rethrow_exception(m_failure);
    return Text();
}
