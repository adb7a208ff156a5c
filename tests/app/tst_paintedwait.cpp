#include "Failure.h"
#include "PaintedWait.h"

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
    // A timer stands for the window's paint events: they must be delivered while the operation blocks.
    int served = 0;
    QTimer timer;
    timer.setInterval(5);
    connect(&timer, &QTimer::timeout, [&] { ++served; });
    timer.start();
    std::atomic<bool> release = false;
    QTimer::singleShot(300, [&] { release = true; });
    PaintedWait::run([&] {
        while (!release)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    });
    QVERIFY(release);
    QVERIFY2(served >= 3, qPrintable(QString::number(served)));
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
