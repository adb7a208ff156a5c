#pragma once

#include <QElapsedTimer>

class QIODevice;

// A progress bar on standard error: percentage, MB/s and time left, redrawn a few times a second. Drawn only
// when standard error is a terminal and the input size is known; update() costs a clock read otherwise.
class ProgressMeter {
public:
    ProgressMeter(QIODevice* err, bool enabled, qint64 total);
    ~ProgressMeter();
    ProgressMeter(const ProgressMeter&) = delete;
    ProgressMeter& operator=(const ProgressMeter&) = delete;

    void update(qint64 done);
    // Clears the bar's line, so that a message or the shell prompt starts on a clean line.
    void finish();
    // The same for a message in the middle of a run: the bar is drawn again at its next update.
    void clearLine();

private:
    void draw(qint64 done);

    QIODevice* m_err;
    bool m_enabled;
    bool m_drawn = false;
    qint64 m_total;
    qint64 m_nextDraw;
    QElapsedTimer m_clock;
};
