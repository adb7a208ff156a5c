#include "Failure.h"
#include "ReadAhead.h"

#include <QElapsedTimer>
#include <QTest>
#include <QTimer>
#include <atomic>
#include <thread>

class TestReadAhead : public QObject {
    Q_OBJECT
private slots:
    void piecesComeInOrderThenTheEnd_data();
    void piecesComeInOrderThenTheEnd();
    void stoppingEarlyLeavesNoWorkerBehind();
    void slowCallerKeepsOnlyAFewPiecesAhead();
    void windowIsServedWhileWaiting();
};

void TestReadAhead::piecesComeInOrderThenTheEnd_data() {
    QTest::addColumn<int>("pieces");
    QTest::addColumn<bool>("failsAfterThem");

    QTest::newRow("none") << 0 << false;
    QTest::newRow("more than are read ahead") << 10 << false;
    QTest::newRow("a failure after two pieces") << 2 << true;
    QTest::newRow("a failure first") << 0 << true;
}

// Every piece read before a failure reaches the caller first; the end and the failure stay what they are.
void TestReadAhead::piecesComeInOrderThenTheEnd() {
    QFETCH(int, pieces);
    QFETCH(bool, failsAfterThem);

    int made = 0;
    ReadAhead ahead([&] {
        if (made == pieces && failsAfterThem)
            throw Failure("cannot read");
        return made < pieces ? QByteArray::number(made++) : QByteArray();
    });
    for (int n = 0; n < pieces; ++n)
        QCOMPARE(ahead.next(), QByteArray::number(n));
    for (int again = 0; again < 2; ++again) {
        if (failsAfterThem)
            QVERIFY_THROWS_EXCEPTION(Failure, ahead.next());
        else
            QCOMPARE(ahead.next(), QByteArray());
    }
}

// A caller that stops (say, at a number it cannot decode) must not wait for a file that is never read to its
// end, and nothing may be read for it afterwards.
void TestReadAhead::stoppingEarlyLeavesNoWorkerBehind() {
    std::atomic<int> made = 0;
    {
        ReadAhead ahead([&] {
            ++made;
            return QByteArray("endless");
        });
        QCOMPARE(ahead.next(), QByteArray("endless"));
    }
    const int madeWhenStopped = made;
    QVERIFY(madeWhenStopped <= 5); // the piece taken, those read ahead, and the one being read
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    QCOMPARE(made.load(), madeWhenStopped);
}

// What the reader holds must not grow with the file when the caller is slower than the disk: however long the
// caller takes, no more than three pieces are read that it has not yet asked for (the one being read counted).
void TestReadAhead::slowCallerKeepsOnlyAFewPiecesAhead() {
    constexpr int pieces = 20;
    std::atomic<int> made = 0;
    std::atomic<int> asked = 0; // counted before each call of next(), so a piece it frees is never counted ahead
    std::atomic<int> mostAhead = 0;
    ReadAhead ahead([&] {
        if (made == pieces)
            return QByteArray();
        const int notAskedFor = ++made - asked;
        mostAhead = std::max(mostAhead.load(), notAskedFor);
        return QByteArray::number(made);
    });
    // The caller is slow: it lets the reader run on its own for a while before it asks for anything, and pauses
    // between pieces. The limit only keeps a reader that never starts from hanging the test.
    QElapsedTimer waited;
    waited.start();
    while (made == 0 && waited.elapsed() < 10000)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    for (int n = 1; n <= pieces; ++n) {
        ++asked;
        QCOMPARE(ahead.next(), QByteArray::number(n));
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ++asked;
    QCOMPARE(ahead.next(), QByteArray());
    QVERIFY2(mostAhead <= 3, qPrintable(QStringLiteral("%1 pieces read ahead").arg(mostAhead.load())));
}

// A timer stands for the window's paint events: they must be delivered while the caller waits for a slow piece.
void TestReadAhead::windowIsServedWhileWaiting() {
    std::atomic<bool> release = false;
    int served = 0;
    QTimer timer;
    timer.setInterval(5);
    connect(&timer, &QTimer::timeout, [&] {
        if (++served == 5)
            release = true;
    });
    timer.start();
    ReadAhead ahead([&] {
        // The limit only turns a window that is never served into a failure below instead of a hang.
        QElapsedTimer waited;
        waited.start();
        while (!release && waited.elapsed() < 10000)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return QByteArray();
    });
    QCOMPARE(ahead.next(), QByteArray());
    QVERIFY(served >= 5);
}

QTEST_MAIN(TestReadAhead)
#include "tst_readahead.moc"
