#pragma once

#include "ByteSink.h"
#include "Text.h"

#include <atomic>
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

// Writes the pieces a user-interface thread makes on a worker thread, so that making the next piece and writing
// the last one overlap instead of taking turns, and the window's thread never waits in a write. Whenever the
// caller has to wait (more pieces are waiting than the worker may hold, or for the last one at the end), the
// windows are kept painted; user input reaches nothing but the stop, which throws as a Failure (CommandStop). The
// pieces are copied into a few rooms that serve again once written: what is held does not grow with the file.
class WriteBehind {
public:
    // `write` takes each piece in order on the worker thread; it must not touch widgets, and whatever it uses must
    // outlive this object.
    explicit WriteBehind(ByteSink write);
    // Drops what is not written yet, lets the worker finish the piece it is writing and waits for it.
    ~WriteBehind();

    WriteBehind(const WriteBehind&) = delete;
    WriteBehind& operator=(const WriteBehind&) = delete;

    // Hands over the next piece (a copy is kept). Throws, on this thread, what `write` threw, and Failure once a
    // stop has been requested.
    void write(QByteArrayView piece);
    // Waits until every piece handed over has been written; throws as write() does.
    void finish();

    // Bytes held in the rooms. May be asked from any thread.
    qint64 heldBytes() const { return m_heldBytes.load(std::memory_order_relaxed); }

private:
    // Pieces handed over and not yet written: enough that the caller rarely waits, few enough to cost nothing.
    static constexpr std::size_t Depth = 3;

    void work();
    void rethrowFailure();

    ByteSink m_write;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<Text> m_waiting; // handed over, in order
    std::vector<Text> m_spare;  // written, their rooms free
    bool m_writing = false;     // the worker holds a piece
    bool m_stopping = false;    // the caller is going
    std::exception_ptr m_failure;
    std::atomic<qint64> m_heldBytes = 0;
    std::jthread m_worker; // last: started once everything above is in place, joined before it goes
};
