/*
 * Checks that a counter fed tick by tick and one fed the same ticks in a single batch reach the
 * same value, with a plain addition loop as the independent reference. Ticks add 0.1 or 1, and the
 * addition that passes 100 sets the value to 0. A recording display catches what the counter
 * shows, so value and display can be checked separately. The last tests cover callable ticks,
 * delayed display until a flush, and the difference between resetting the value and clearing the
 * display.
 */
#include "ActivityCounter.h"

#include <QList>
#include <QTest>

namespace {

class RecordingDisplay : public ActivityDisplay {
public:
    void showActivity(float value) override { shown.append(value); }
    QList<float> shown;
};

// One step of the counter as the definition reads: the yardstick for batches and the cycle table.
struct Step {
    bool tenth;
    qint64 count;
};

// Adds one tick at a time on purpose: repeated addition of 0.1 gathers rounding error, and a batch
// has to land on that same sum, not on count times 0.1.
double singleSteps(const QList<Step>& steps) {
    double c = 0.0;
    for (const Step& step : steps) {
        for (qint64 n = 0; n < step.count; ++n) {
            c += step.tenth ? 0.1 : 1.0;
            // Exactly 100 is kept, and the excess is dropped at the wrap: 99.6 plus 1 gives 0, not
            // 0.6.
            if (c > 100)
                c = 0;
        }
    }
    return c;
}

} // namespace

// Lets the step lists travel through the test table as a column type. The macro must stand at
// global scope, so it follows the closed namespace.
Q_DECLARE_METATYPE(QList<Step>)

class TestActivityCounter : public QObject {
    Q_OBJECT

private slots:
    void tenthTicks_data();
    void tenthTicks();
    void lineTicks_data();
    void lineTicks();
    void lineTicksShowEveryValue();
    void batchesLandWhereSingleStepsDo_data();
    void batchesLandWhereSingleStepsDo();
    void tickOperationsDriveTheCounter();
    void throttledDisplayWaitsForFlush();
    void resetLeavesTheDisplayAlone();
    void clearLeavesTheValueAlone();
};

void TestActivityCounter::tenthTicks_data() {
    QTest::addColumn<qint64>("ticks");
    QTest::addColumn<float>("shown");

    QTest::newRow("first") << qint64(1) << 0.1f;
    // A thousand additions of 0.1 end just under 100 as a double. That rounds to 100 as a float,
    // and the wrap comes only at tick 1001.
    QTest::newRow("thousandth shows 100") << qint64(1000) << 100.0f;
    QTest::newRow("1001st wraps to 0") << qint64(1001) << 0.0f;
    QTest::newRow("1002nd shows 0.1") << qint64(1002) << 0.1f;
    // 1501 ticks are one full cycle of 1001 plus 500.
    QTest::newRow("second cycle, 500 in") << qint64(1501) << static_cast<float>(singleSteps({{true, 500}}));
}

void TestActivityCounter::tenthTicks() {
    QFETCH(qint64, ticks);
    QFETCH(float, shown);

    RecordingDisplay single;
    ActivityCounter one(&single, 0);
    for (qint64 n = 0; n < ticks; ++n)
        one.tenthTick();
    QCOMPARE(single.shown.size(), ticks);
    QCOMPARE(single.shown.last(), shown);

    RecordingDisplay batched;
    ActivityCounter all(&batched, 0);
    all.tenthTick(ticks);
    // A batch shows its end value once, while the single ticks above show one value each.
    QCOMPARE(batched.shown, QList<float>{shown});
    QCOMPARE(all.value(), one.value());
}

void TestActivityCounter::lineTicks_data() {
    QTest::addColumn<qint64>("ticks");
    QTest::addColumn<float>("shown");

    QTest::newRow("first") << qint64(1) << 1.0f;
    QTest::newRow("hundredth") << qint64(100) << 100.0f;
    QTest::newRow("101st wraps to 0") << qint64(101) << 0.0f;
    QTest::newRow("102nd shows 1") << qint64(102) << 1.0f;
}

void TestActivityCounter::lineTicks() {
    QFETCH(qint64, ticks);
    QFETCH(float, shown);

    RecordingDisplay display;
    ActivityCounter counter(&display, 0);
    for (qint64 n = 0; n < ticks; ++n)
        counter.lineTick();
    QCOMPARE(display.shown.last(), shown);

    ActivityCounter batched(nullptr, 0);
    batched.lineTick(ticks);
    QCOMPARE(batched.value(), static_cast<double>(shown));
}

void TestActivityCounter::lineTicksShowEveryValue() {
    RecordingDisplay display;
    ActivityCounter counter(&display, 0);
    for (int n = 0; n < 250; ++n)
        counter.lineTick();

    // The 250 ticks split into 100 + 1 + 100 + 1 + 48, each lone 1 being the wrap to 0.
    QList<float> expected;
    for (int v = 1; v <= 100; ++v)
        expected.append(v);
    expected.append(0);
    for (int v = 1; v <= 100; ++v)
        expected.append(v);
    expected.append(0);
    for (int v = 1; v <= 48; ++v)
        expected.append(v);
    QCOMPARE(display.shown, expected);
}

void TestActivityCounter::batchesLandWhereSingleStepsDo_data() {
    QTest::addColumn<QList<Step>>("steps");

    QTest::newRow("tenths in pieces") << QList<Step>{{true, 999}, {true, 1}, {true, 1}, {true, 1}};
    QTest::newRow("tenths, many cycles") << QList<Step>{{true, 1001 * 1000 + 337}};
    QTest::newRow("tenths across a wrap") << QList<Step>{{true, 700}, {true, 700}, {true, 700}};
    QTest::newRow("lines, many cycles") << QList<Step>{{false, 101 * 50 + 7}, {false, 250}};
    QTest::newRow("lines then tenths") << QList<Step>{{false, 3}, {true, 5000}};
    QTest::newRow("lines then a few tenths") << QList<Step>{{false, 99}, {true, 15}};
    // Starting at 0.3, the 100th line tick already passes 100, one tick earlier than from 0. The
    // remaining 900 are 8 cycles of 101 plus 92, so the value ends at 92.
    QTest::newRow("tenths then lines") << QList<Step>{{true, 3}, {false, 1000}};
    QTest::newRow("tenths then few lines") << QList<Step>{{true, 37}, {false, 40}, {true, 2}};
    QTest::newRow("mixed, long") << QList<Step>{{true, 12345}, {false, 777}, {true, 1}, {false, 1}, {true, 99999}};
}

void TestActivityCounter::batchesLandWhereSingleStepsDo() {
    QFETCH(QList<Step>, steps);

    ActivityCounter single(nullptr, 0);
    ActivityCounter batched(nullptr, 0);
    for (const Step& step : steps) {
        for (qint64 n = 0; n < step.count; ++n)
            step.tenth ? single.tenthTick() : single.lineTick();
        step.tenth ? batched.tenthTick(step.count) : batched.lineTick(step.count);
        // Comparing after each step catches a batch that goes wrong midway even if a later wrap
        // would hide it.
        QCOMPARE(batched.value(), single.value());
    }
    QCOMPARE(batched.value(), singleSteps(steps));
}

void TestActivityCounter::tickOperationsDriveTheCounter() {
    RecordingDisplay display;
    ActivityCounter counter(&display, 0);
    const TickOperation tenths = counter.tenthTicks();
    const TickOperation lines = counter.lineTicks();
    tenths(1002);
    QCOMPARE(display.shown.last(), 0.1f);
    lines(5);
    QCOMPARE(counter.value(), singleSteps({{true, 1002}, {false, 5}}));
    QCOMPARE(display.shown.size(), 2);
}

void TestActivityCounter::throttledDisplayWaitsForFlush() {
    RecordingDisplay display;
    ActivityCounter counter(&display, 3'600'000);
    for (int n = 0; n < 5000; ++n)
        counter.tenthTick();
    // 5000 tenths are 4 cycles of 1001 plus 996, about 99.6. Three line ticks then give 0, 1 and
    // 2, so the flush shows just 2.
    counter.lineTick(3);
    QVERIFY(display.shown.isEmpty());
    counter.flush();
    QCOMPARE(display.shown, QList<float>{static_cast<float>(counter.value())});
    QCOMPARE(counter.value(), singleSteps({{true, 5000}, {false, 3}}));
}

void TestActivityCounter::resetLeavesTheDisplayAlone() {
    RecordingDisplay display;
    ActivityCounter counter(&display, 0);
    counter.lineTick(42);
    counter.reset();
    QCOMPARE(counter.value(), 0.0);
    QCOMPARE(display.shown, QList<float>{42.0f});
    // Ending at 0.1 after 1002 ticks proves that counting restarted from 0 and not from 42.
    counter.tenthTick(1002);
    QCOMPARE(display.shown.last(), 0.1f);
}

void TestActivityCounter::clearLeavesTheValueAlone() {
    RecordingDisplay display;
    ActivityCounter counter(&display, 0);
    counter.lineTick(5);
    counter.clear();
    QCOMPARE(display.shown, (QList<float>{5.0f, 0.0f}));
    QCOMPARE(counter.value(), 5.0);
    // The display went to 0 but counting goes on from 5, so the next tick shows 6.
    counter.lineTick();
    QCOMPARE(display.shown.last(), 6.0f);
}

QTEST_GUILESS_MAIN(TestActivityCounter)
#include "tst_activitycounter.moc"
