#pragma once

#include "TickOperation.h"

#include <atomic>

// The user's request to stop the running command: Escape on a window the command guards, or closing the main
// window. The command's loops on the window's thread and the file work it runs on worker threads look at it
// between pieces; a stopped command fails as on any other Failure, so its trap runs its silent clean-up. One
// command runs at a time, so there is one request: the runner forgets it before and after each command.
class CommandStop {
public:
    static void request();
    static bool requested();
    static void clear();
    // Throws Failure when a stop was requested. On any thread.
    static void check();
    // The request as the core's readers look at it.
    static const std::atomic<bool>& flag();

    // `tick`, then check(): for loops on the window's thread, whose ticks let the window take input.
    static TickOperation checkedTicks(TickOperation tick);
};
