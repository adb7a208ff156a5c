#pragma once

#include "ByteSink.h"
#include "TickOperation.h"

#include <functional>

// Runs a pass over a file (a reader that hands its text to a sink, a piece at a time, and ticks) on a worker
// thread, so that the window's thread never waits in a read: the pieces and the ticks reach the caller's sink and
// tick on the calling thread, in the order the pass gave them, while the worker reads the next ones. Whenever the
// caller waits, and at least every paint interval, the windows are kept painted; user input reaches nothing but
// the stop, which ends the pass with Failure (CommandStop). At most two pieces are held that the caller has not
// yet taken, copies of what the pass handed over.
class PassAhead {
public:
    using Pass = std::function<void(const ByteSink& take, const TickOperation& tick)>;

    // Runs `pass` to its end. Throws, on this thread, what the pass threw (once the pieces before it are taken),
    // what `take` or `tick` threw, or Failure on a stop; the worker has stopped by then.
    static void run(const Pass& pass, const ByteSink& take, const TickOperation& tick);
};
