#pragma once

#include "ActivityDisplay.h"
#include "TickOperation.h"

#include <QElapsedTimer>

// Shows that a long loop is alive: tenth ticks climb 0.1 at a time to 100 and wrap to 0 on the 1001st,
// line ticks climb 1 at a time and wrap on the 101st. A batch of ticks leaves exactly the value the same ticks
// one by one would. The display is only told when `minIntervalMs` has passed since it was last told (or since
// the counter was made), or on flush() and clear(); with `minIntervalMs` 0 or less, on every tick.
class ActivityCounter {
public:
    explicit ActivityCounter(ActivityDisplay* display, qint64 minIntervalMs = 40);

    void reset();                     // the value goes to 0; the display is not touched
    void tenthTick(qint64 count = 1); // count tenth ticks
    void lineTick(qint64 count = 1);  // count line ticks
    void clear();                     // the display shows 0; the value is not touched
    void flush();                     // tell the display the current value now

    double value() const { return m_value; }
    // The two kinds of tick for loops that take a TickOperation.
    TickOperation tenthTicks();
    TickOperation lineTicks();

private:
    void show();

    ActivityDisplay* m_display;
    qint64 m_minIntervalMs;
    double m_value = 0.0;
    int m_tenthIndex = 0; // position in the tenth cycle while m_value is on it, else -1
    QElapsedTimer m_sinceShown;
};
