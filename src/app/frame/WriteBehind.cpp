/*
 * The caller copies each piece into a reusable room and queues it; the worker takes pieces from
 * the front, writes them and returns the rooms to the spare list. One mutex guards the queue, the
 * spares and the flags, but copying and writing happen outside it. The first failure ends the
 * worker, and write() and finish() throw it on the caller's thread.
 */
#include "WriteBehind.h"

#include "CommandStop.h"
#include "PaintedWait.h"

WriteBehind::WriteBehind(ByteSink write) : m_write(std::move(write)), m_worker([this] { work(); }) {}

WriteBehind::~WriteBehind() {
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_changed.notify_all();
}

void WriteBehind::work() {
    for (;;) {
        Text piece;
        {
            std::unique_lock lock(m_mutex);
            m_changed.wait(lock, [this] { return m_stopping || !m_waiting.empty(); });
            if (m_stopping)
                return;
            piece = std::move(m_waiting.front());
            m_waiting.pop_front();
            m_writing = true;
        }
        std::exception_ptr failure;
        try {
            m_write(piece);
        } catch (...) {
            failure = std::current_exception();
        }
        {
            std::lock_guard lock(m_mutex);
            m_writing = false;
            piece.resize(0); // keeps the room
            m_spare.push_back(std::move(piece));
            m_failure = failure;
        }
        m_changed.notify_all();
        if (failure)
            return;
    }
}

// Call with m_mutex held, since the worker sets m_failure under it.
void WriteBehind::rethrowFailure() {
    if (m_failure)
        std::rethrow_exception(m_failure);
}

void WriteBehind::write(QByteArrayView piece) {
    CommandStop::check();
    std::unique_lock lock(m_mutex);
    // A failed worker empties no more of the queue, so the wait must end on failure too.
    PaintedWait::waitPainting(lock, m_changed, [this] { return m_failure || m_waiting.size() < Depth; });
    rethrowFailure();
    Text room;
    if (!m_spare.empty()) {
        room = std::move(m_spare.back());
        m_spare.pop_back();
    }
    const qint64 before = room.capacity();
    lock.unlock();
    room.reserve(piece.size()); // exactly: an append to an empty room would take twice the room it needs
    room.append(piece);
    // Only growth is counted: a room going from 4096 to 6000 bytes adds 1904, a reused one that is
    // large enough adds 0.
    m_heldBytes.fetch_add(room.capacity() - before, std::memory_order_relaxed);
    lock.lock();
    m_waiting.push_back(std::move(room));
    lock.unlock();
    m_changed.notify_all();
}

void WriteBehind::finish() {
    std::unique_lock lock(m_mutex);
    // An empty queue is not enough: the worker removes a piece before writing it, and m_writing
    // covers that gap.
    PaintedWait::waitPainting(lock, m_changed, [this] { return m_failure || (m_waiting.empty() && !m_writing); });
    rethrowFailure();
}
