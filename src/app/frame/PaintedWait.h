#pragma once

#include <functional>

// Runs a blocking file operation (reading or writing a file of gigabytes, or waiting for the disk to confirm a
// write) on a worker thread while the calling user-interface thread keeps the windows painted: the bar, the
// wait pointer and the text box stay up to date, and user input stays out. Whatever the operation throws is
// thrown again here, on the calling thread. The operation must not touch widgets.
class PaintedWait {
public:
    static void run(const std::function<void()>& operation);
};
