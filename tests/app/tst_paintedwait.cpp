#include "Failure.h"
#include "PaintedWait.h"

#include <QElapsedTimer>
#include <QTest>
#include <QTimer>
#include <atomic>
#include <thread>

class TestPaintedWait : public QObject {
    Q_OBJECT
private slots:
    void windowIsServedWhileTheOperationRuns();
    void failureReachesTheCaller();
    void resultIsThereAfterwards();
};

void TestPaintedWait::windowIsServedWhileTheOperationRuns() {
    // A timer stands for the window's paint events: they must be delivered while the operation blocks, and only
    // the ones delivered while it runs count. The operation ends only when one of them lets it.
    std::atomic<bool> running = false;
    std::atomic<bool> release = false;
    int servedWhileRunning = 0;
    QTimer timer;
    timer.setInterval(5);
    connect(&timer, &QTimer::timeout, [&] {
        if (!running)
            return;
        if (++servedWhileRunning == 5)
            release = true;
    });
    timer.start();
    PaintedWait::run([&] {
        running = true;
        // The limit only turns a window that is never served into a failure below instead of a hang.
        QElapsedTimer waited;
        waited.start();
        while (!release && waited.elapsed() < 10000)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        running = false;
    });
    QCOMPARE(servedWhileRunning, 5);
}

void TestPaintedWait::failureReachesTheCaller() {
    QVERIFY_THROWS_EXCEPTION(Failure, PaintedWait::run([] { throw Failure("disk full"); }));
}

void TestPaintedWait::resultIsThereAfterwards() {
    QByteArray result;
    PaintedWait::run([&] { result = QByteArray(1 << 20, 'x'); });
    QCOMPARE(result.size(), 1 << 20);
}

QTEST_MAIN(TestPaintedWait)
#include "tst_paintedwait.moc"
