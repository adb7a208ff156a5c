#include "CommandStop.h"
#include "Failure.h"
#include "PassAhead.h"

#include <QElapsedTimer>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <atomic>
#include <thread>

class TestPassAhead : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { CommandStop::clear(); }

    void piecesAndTicksReachTheCallerInOrder();
    void failureComesAfterThePiecesBeforeIt();
    void stopEndsThePassOnItsWorker();
    void windowIsServedWhileWaiting();
};

// The pass runs on another thread; what it hands over comes to the caller's thread in the order it was handed.
void TestPassAhead::piecesAndTicksReachTheCallerInOrder() {
    QThread* const caller = QThread::currentThread();
    std::atomic<bool> passOnCaller = true;
    QStringList seen;
    PassAhead::run(
        [&](const ByteSink& take, const TickOperation& tick) {
            passOnCaller = QThread::currentThread() == caller;
            for (int i = 0; i < 20; ++i) {
                const QByteArray piece = QByteArray::number(i).repeated(1000);
                take(piece);
                if (i % 3 == 0)
                    tick(i + 1);
                if (i % 6 == 0)
                    tick(100); // two batches in a row, and one after no piece
            }
            tick(7);
        },
        [&](QByteArrayView piece) {
            QCOMPARE(QThread::currentThread(), caller);
            seen.append("piece " + QString::number(piece.size()) + " " + QString::fromLatin1(piece.first(2)));
        },
        [&](qint64 count) {
            QCOMPARE(QThread::currentThread(), caller);
            // Ticks in a row may come in other batches than the pass made: a batch counts as its single ticks.
            if (!seen.isEmpty() && seen.last().startsWith("tick "))
                seen.last() = "tick " + QString::number(seen.last().mid(5).toLongLong() + count);
            else
                seen.append("tick " + QString::number(count));
        });
    QVERIFY(!passOnCaller);
    QStringList expected;
    for (int i = 0; i < 20; ++i) {
        const QByteArray piece = QByteArray::number(i).repeated(1000);
        expected.append("piece " + QString::number(piece.size()) + " " + QString::fromLatin1(piece.first(2)));
        const qint64 ticks = (i % 3 == 0 ? i + 1 : 0) + (i % 6 == 0 ? 100 : 0);
        if (ticks > 0)
            expected.append("tick " + QString::number(ticks));
    }
    expected.append("tick 7");
    QCOMPARE(seen, expected);
}

void TestPassAhead::failureComesAfterThePiecesBeforeIt() {
    int pieces = 0;
    QVERIFY_THROWS_EXCEPTION(Failure, PassAhead::run(
                                          [](const ByteSink& take, const TickOperation&) {
                                              take("one");
                                              take("two");
                                              throw Failure("cannot read");
                                          },
                                          [&](QByteArrayView) { ++pieces; }, {}));
    QCOMPARE(pieces, 2);
}

// A stop asked for while the pass runs ends it with Failure, and the pass has left its worker by then.
void TestPassAhead::stopEndsThePassOnItsWorker() {
    std::atomic<bool> passRunning = false;
    int pieces = 0;
    QVERIFY_THROWS_EXCEPTION(Failure, PassAhead::run(
                                          [&](const ByteSink& take, const TickOperation&) {
                                              passRunning = true;
                                              struct Leaving {
                                                  std::atomic<bool>& running;
                                                  ~Leaving() { running = false; }
                                              } leaving{passRunning};
                                              for (;;) // a device that never ends
                                                  take("zeros");
                                          },
                                          [&](QByteArrayView) {
                                              if (++pieces == 3)
                                                  CommandStop::request();
                                          },
                                          {}));
    QVERIFY(!passRunning);
    QVERIFY(pieces >= 3);
}

// A timer stands for the window's paint events: they must be delivered while the caller waits for a slow piece.
void TestPassAhead::windowIsServedWhileWaiting() {
    std::atomic<bool> release = false;
    int served = 0;
    QTimer timer;
    timer.setInterval(5);
    connect(&timer, &QTimer::timeout, [&] {
        if (++served == 5)
            release = true;
    });
    timer.start();
    PassAhead::run(
        [&](const ByteSink& take, const TickOperation&) {
            // The limit only turns a window that is never served into a failure below instead of a hang.
            QElapsedTimer waited;
            waited.start();
            while (!release && waited.elapsed() < 10000)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            take("late");
        },
        {}, {});
    QVERIFY(served >= 5);
}

QTEST_MAIN(TestPassAhead)
#include "tst_passahead.moc"
