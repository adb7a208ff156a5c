#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>

// Runs a blocking file operation (reading or writing a file of gigabytes, or waiting for the disk to confirm a
// write) on a worker thread while the calling user-interface thread keeps the windows painted: the bar, the
// wait pointer and the text box stay up to date, and user input reaches nothing but the stop (the command's
// InputGuard drops the rest). Whatever the operation throws is thrown again here, on the calling thread. The
// operation must not touch widgets; one that takes long looks at CommandStop between its pieces.
class PaintedWait {
public:
    // How often a user-interface thread that waits for a worker paints the windows (here and in ReadAhead):
    // often enough that the window never looks frozen, rarely enough to cost nothing.
    static constexpr std::chrono::milliseconds PaintInterval{40};

    // Once the operation has returned, its result stands, whatever the user asked meanwhile: an operation that
    // commits a file looks at the stop itself before it does.
    static void run(const std::function<void()>& operation);
    // The same for an operation that commits nothing: a stop requested while it ran throws Failure once it has
    // ended, so that the command goes no further.
    static void runStoppable(const std::function<void()>& operation);

    // Waits on `changed` under `lock` until `ready()` holds, as a user-interface thread waits for a worker: the
    // windows are painted every paint interval meanwhile (with the lock let go), and a stop requested meanwhile
    // throws Failure (CommandStop).
    template <typename Ready>
    static void waitPainting(std::unique_lock<std::mutex>& lock, std::condition_variable& changed, Ready ready) {
        while (!changed.wait_for(lock, PaintInterval, ready)) {
            lock.unlock();
            paintAndCheckStop();
            lock.lock();
        }
    }
    // Paints the windows, lets input reach the guard, and throws Failure when a stop has been requested.
    static void paintAndCheckStop();
};
