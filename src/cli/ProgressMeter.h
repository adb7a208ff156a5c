#pragma once

#include <QElapsedTimer>

class QIODevice;

// A progress bar on standard error: percentage, MB/s and time left, redrawn a few times a second. Drawn only
// when standard error is a terminal and the input size is known; update() costs a clock read otherwise. It fits
// the terminal's width as it is at each redraw (less of it shows on a narrow one), and on a terminal without
// control sequences (TERM dumb or unset) it is drawn with carriage returns and spaces only.
class ProgressMeter {
public:
    ProgressMeter(QIODevice* err, bool enabled, qint64 total);
    ~ProgressMeter();
    ProgressMeter(const ProgressMeter&) = delete;
    ProgressMeter& operator=(const ProgressMeter&) = delete;

    void update(qint64 done);
    // Clears the bar's line, so that a message or the shell prompt starts on a clean line.
    void finish();

private:
    void draw(qint64 done);
    int columns() const;

    QIODevice* m_err;
    int m_fd; // of the terminal, -1 for a buffer
    bool m_enabled;
    bool m_dumb;
    bool m_drawn = false;
    qsizetype m_drawnWidth = 0; // of the line drawn last
    qint64 m_total;
    qint64 m_nextDraw;
    QElapsedTimer m_clock;
};
