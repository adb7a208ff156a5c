#include "ProgressMeter.h"

#include "CliContext.h"

#include <QIODevice>
#include <QString>
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include <sys/ioctl.h>

namespace {

constexpr qint64 RedrawMs = 250;
constexpr int BarWidth = 30;
constexpr int MinBarWidth = 10;
// Without a width of its own: the width terminals start with.
constexpr int DefaultColumns = 80;

QString clock(qint64 seconds) {
    return QStringLiteral("%1:%2").arg(seconds / 60).arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

// A terminal that knows no control sequences (TERM dumb or unset, as in an editor's shell buffer) shows ESC[K as
// text: the bar is then drawn over with spaces.
bool isDumbTerminal() {
    const char* term = std::getenv("TERM");
    return term == nullptr || *term == '\0' || std::strcmp(term, "dumb") == 0;
}

} // namespace

ProgressMeter::ProgressMeter(QIODevice* err, bool enabled, qint64 total)
    : m_err(err), m_fd(CliContext::descriptorOf(err)), m_enabled(enabled && err && total > 0), m_dumb(isDumbTerminal()),
      m_total(total), m_nextDraw(RedrawMs) {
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

// The terminal's width now: asked at every redraw, so that a window made narrower meanwhile is followed.
int ProgressMeter::columns() const {
    winsize size = {};
    if (m_fd >= 0 && ::ioctl(m_fd, TIOCGWINSZ, &size) == 0 && size.ws_col > 0)
        return size.ws_col;
    return DefaultColumns;
}

void ProgressMeter::draw(qint64 done) {
    done = std::clamp<qint64>(done, 0, m_total);
    const double seconds = std::max<qint64>(1, m_clock.elapsed()) / 1000.0;
    const double rate = done / seconds; // bytes per second
    const QString percent = QStringLiteral("%1%").arg(100 * done / m_total, 3);
    const QString speed = QStringLiteral("%1 MB/s").arg(rate / 1e6, 0, 'f', 0);
    const QString left = (rate > 0 ? clock(qint64((m_total - done) / rate)) : QStringLiteral("-:--")) + " left";
    // The last column is left free: a terminal that wraps on reaching it would start a new line at each redraw.
    const int room = columns() - 1;
    const QString figures = percent + QStringLiteral("  ") + speed + QStringLiteral("  ") + left;
    QString line;
    if (const int barWidth = std::min(BarWidth, int(room - figures.size() - 3)); barWidth >= MinBarWidth) {
        const int filled = int(barWidth * done / m_total);
        line = QLatin1Char('[') + QString(filled, QLatin1Char('#')) + QString(barWidth - filled, QLatin1Char('.')) +
               QStringLiteral("] ") + figures;
    } else {
        for (const QString& shorter : {figures, percent + QStringLiteral("  ") + left, percent}) {
            line = shorter;
            if (line.size() <= room)
                break;
        }
        line.truncate(std::max(0, room));
    }
    QString shown = QLatin1Char('\r') + line;
    if (m_dumb)
        shown += QString(std::max<qsizetype>(0, m_drawnWidth - line.size()), QLatin1Char(' '));
    else
        shown += QStringLiteral("\x1b[K");
    m_err->write(shown.toUtf8());
    m_drawnWidth = line.size();
    m_drawn = true;
}

void ProgressMeter::finish() {
    if (m_drawn)
        m_err->write(m_dumb ? (QLatin1Char('\r') + QString(m_drawnWidth, QLatin1Char(' ')) + QLatin1Char('\r')).toUtf8()
                            : QByteArray("\r\x1b[K"));
    m_drawn = false;
    m_enabled = false;
}
