#include "CommandStop.h"
#include "Failure.h"
#include "WriteBehind.h"

#include <QElapsedTimer>
#include <QTest>
#include <QTimer>
#include <atomic>
#include <mutex>
#include <thread>

class TestWriteBehind : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { CommandStop::clear(); }
    void piecesAreWrittenInOrder_data();
    void piecesAreWrittenInOrder();
    void aFailedWriteReachesTheCaller();
    void slowDiskKeepsOnlyAFewPiecesWaiting();
    void stopEndsAWaitWhileTheWindowIsServed();
};

void TestWriteBehind::piecesAreWrittenInOrder_data() {
    QTest::addColumn<int>("pieces");
    QTest::newRow("none") << 0;
    QTest::newRow("one") << 1;
    QTest::newRow("more than may wait") << 50;
}

// What reaches the file is every piece, whole and in order, by the time finish() returns; the caller's buffer may
// change as soon as write() returns.
void TestWriteBehind::piecesAreWrittenInOrder() {
    QFETCH(int, pieces);
    QByteArray written;
    QByteArray expected;
    {
        WriteBehind behind([&](QByteArrayView piece) { written.append(piece); });
        QByteArray buffer;
        for (int n = 0; n < pieces; ++n) {
            buffer = QByteArray::number(n) + ' ';
            behind.write(buffer);
            expected += buffer;
            buffer.fill('x');
        }
        behind.finish();
        QCOMPARE(written, expected);
    }
    QCOMPARE(written, expected);
}

// A full disk on the worker fails the command on the caller's thread, at its next piece or at the end, and
// nothing is written after the failure.
void TestWriteBehind::aFailedWriteReachesTheCaller() {
    std::atomic<int> calls = 0;
    WriteBehind behind([&](QByteArrayView) {
        if (++calls == 2)
            throw Failure("No space left on device");
    });
    bool failed = false;
    try {
        for (int n = 0; n < 100; ++n)
            behind.write("piece");
        behind.finish();
    } catch (const Failure& failure) {
        failed = true;
        QVERIFY(QByteArray(failure.what()).contains("No space left"));
    }
    QVERIFY(failed);
    QVERIFY_THROWS_EXCEPTION(Failure, behind.finish());
    QCOMPARE(calls.load(), 2);
}

// However slow the disk, the caller waits instead of piling up pieces: a few rooms serve for the whole file.
void TestWriteBehind::slowDiskKeepsOnlyAFewPiecesWaiting() {
    const QByteArray piece(64 * 1024, 'p');
    WriteBehind behind([&](QByteArrayView) { std::this_thread::sleep_for(std::chrono::milliseconds(2)); });
    for (int n = 0; n < 40; ++n)
        behind.write(piece);
    behind.finish();
    QVERIFY2(behind.heldBytes() <= 5 * piece.size(), qPrintable(QString::number(behind.heldBytes())));
}

// A disk that does not answer keeps the caller waiting in write(); the window is painted meanwhile (a timer stands
// for its paint events), and a stop the user asks for ends the wait with Failure.
void TestWriteBehind::stopEndsAWaitWhileTheWindowIsServed() {
    std::atomic<bool> release = false;
    WriteBehind behind([&](QByteArrayView) {
        // The limit only turns a stop that never comes into a failure below instead of a hang.
        QElapsedTimer waited;
        waited.start();
        while (!release && waited.elapsed() < 10000)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    });
    int served = 0;
    QTimer timer;
    timer.setInterval(5);
    connect(&timer, &QTimer::timeout, [&] {
        if (++served == 5)
            CommandStop::request();
    });
    timer.start();
    QVERIFY_THROWS_EXCEPTION(Failure, {
        for (int n = 0; n < 10; ++n)
            behind.write("piece");
    });
    QVERIFY(served >= 5);
    release = true;
}

QTEST_MAIN(TestWriteBehind)
#include "tst_writebehind.moc"
