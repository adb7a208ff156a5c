#pragma once

#include "PiecePool.h"
#include "Text.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>

// Reads the next pieces of a file on a worker thread while the calling user-interface thread works on the piece
// before, so that reading and that work overlap instead of taking turns. Whenever the caller has to wait for a
// piece, and at least every paint interval when it never has to, the windows are kept painted; user input reaches
// nothing but the stop, which next() throws as a Failure (CommandStop). At most Depth pieces are read that the caller
// has not yet asked for, however slow it is: what the reader holds does not grow with the file, and a source that
// reads into a PiecePool, sized by this depth, finds a room free for every piece while the caller lets go of each
// piece before it asks for the next.
class ReadAhead {
public:
    // `read` gives the next piece, an empty one at the end; it runs on the worker thread and must not touch
    // widgets. Whatever it uses must outlive this object.
    explicit ReadAhead(std::function<Text()> read);
    // Stops the worker after the piece it is reading, if any, and waits for it.
    ~ReadAhead();

    ReadAhead(const ReadAhead&) = delete;
    ReadAhead& operator=(const ReadAhead&) = delete;

    // The next piece, in order; empty after the last. Throws, on this thread, what `read` threw, once every piece
    // read before it has been taken, and Failure once a stop has been requested.
    Text next();

private:
    static constexpr std::size_t Depth = PiecePool::ReadAheadDepth;

    void work();

    std::function<Text()> m_read;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<Text> m_ready;
    std::exception_ptr m_failure;
    bool m_ended = false;    // the worker has handed over its last piece or its failure
    bool m_stopping = false; // the caller wants no more pieces
    std::chrono::steady_clock::time_point m_painted = std::chrono::steady_clock::now(); // caller's thread only
    std::jthread m_worker; // last: started once everything above is in place, joined before it goes
};
