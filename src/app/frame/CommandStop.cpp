#include "CommandStop.h"

#include "Failure.h"
#include "PaintedWait.h"

#include <QCoreApplication>
#include <QElapsedTimer>

namespace {

std::atomic<bool> stopRequested = false;

} // namespace

void CommandStop::request() {
    stopRequested.store(true);
}

bool CommandStop::requested() {
    return stopRequested.load(std::memory_order_relaxed);
}

void CommandStop::clear() {
    stopRequested.store(false);
}

void CommandStop::check() {
    if (requested())
        throw Failure("stopped");
}

const std::atomic<bool>& CommandStop::flag() {
    return stopRequested;
}

TickOperation CommandStop::checkedTicks(TickOperation tick) {
    return [tick = std::move(tick)](qint64 count) {
        if (tick)
            tick(count);
        check();
    };
}

void CommandStop::poll() {
    static QElapsedTimer sincePainted;
    if (!sincePainted.isValid() || sincePainted.elapsed() >= PaintedWait::PaintInterval.count()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        sincePainted.start();
    }
    check();
}
