#include "PaintedWait.h"

#include <QCoreApplication>
#include <chrono>
#include <exception>
#include <future>
#include <thread>

void PaintedWait::run(const std::function<void()>& operation) {
    std::packaged_task<void()> task(operation);
    std::future<void> done = task.get_future();
    std::thread worker(std::move(task));
    // Often enough that the window never looks frozen, rarely enough to cost nothing.
    constexpr auto paintInterval = std::chrono::milliseconds(40);
    while (done.wait_for(paintInterval) != std::future_status::ready)
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    worker.join();
    done.get(); // the operation's failure, on this thread
}
