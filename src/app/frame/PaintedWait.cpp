#include "PaintedWait.h"

#include "CommandStop.h"

#include <QCoreApplication>
#include <future>
#include <thread>

void PaintedWait::run(const std::function<void()>& operation) {
    std::packaged_task<void()> task(operation);
    std::future<void> done = task.get_future();
    {
        // Joined on every way out of this block, also when painting throws: the operation works on the caller's
        // data, which must outlive it.
        std::jthread worker(std::move(task));
        while (done.wait_for(PaintInterval) != std::future_status::ready)
            QCoreApplication::processEvents(QEventLoop::AllEvents);
    }
    done.get(); // the operation's failure, on this thread
}

void PaintedWait::runStoppable(const std::function<void()>& operation) {
    run(operation);
    CommandStop::check();
}

void PaintedWait::paintAndCheckStop() {
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    CommandStop::check();
}
