#include "ProgressMeter.h"

#include <QIODevice>
#include <QString>
#include <algorithm>

namespace {

constexpr qint64 RedrawMs = 250;
constexpr int BarWidth = 30;

QString clock(qint64 seconds) {
    return QStringLiteral("%1:%2").arg(seconds / 60).arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

} // namespace

ProgressMeter::ProgressMeter(QIODevice* err, bool enabled, qint64 total)
    : m_err(err), m_enabled(enabled && err && total > 0), m_total(total), m_nextDraw(RedrawMs) {
    m_clock.start();
}

ProgressMeter::~ProgressMeter() {
    finish();
}

void ProgressMeter::update(qint64 done) {
    if (!m_enabled || m_clock.elapsed() < m_nextDraw)
        return;
    m_nextDraw = m_clock.elapsed() + RedrawMs;
    draw(done);
}

void ProgressMeter::draw(qint64 done) {
    done = std::clamp<qint64>(done, 0, m_total);
    const double seconds = std::max<qint64>(1, m_clock.elapsed()) / 1000.0;
    const double rate = done / seconds; // bytes per second
    const int filled = int(BarWidth * done / m_total);
    const QString bar = QString(filled, QLatin1Char('#')) + QString(BarWidth - filled, QLatin1Char('.'));
    const QString left = rate > 0 ? clock(qint64((m_total - done) / rate)) : QStringLiteral("-:--");
    const QString line = QStringLiteral("\r[%1] %2%  %3 MB/s  %4 left\x1b[K")
                             .arg(bar)
                             .arg(100 * done / m_total, 3)
                             .arg(rate / 1e6, 0, 'f', 0)
                             .arg(left);
    m_err->write(line.toUtf8());
    m_drawn = true;
}

void ProgressMeter::finish() {
    clearLine();
    m_enabled = false;
}

void ProgressMeter::clearLine() {
    if (m_drawn)
        m_err->write("\r\x1b[K");
    m_drawn = false;
}
