/*
 * Shrinks a window's font until the captions of its labels and push buttons fit, or the floor size
 * is reached. fitWindow() collects those controls once, then measures them again after each step
 * through fits(), which compares text width and font height with the control's present size. Texts
 * and sizes must therefore be set before the call.
 */
#include "CaptionFit.h"

#include <QFontInfo>
#include <QFontMetrics>
#include <QLabel>
#include <QLoggingCategory>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <algorithm>

namespace {

Q_LOGGING_CATEGORY(captionLog, "krelvo.captions")

// The room a button's style leaves for its caption: the button less the style's margins.
int buttonRoom(const QPushButton& button) {
    QStyleOptionButton option;
    option.initFrom(&button);
    return button.width() - 2 * button.style()->pixelMetric(QStyle::PM_ButtonMargin, &option, &button);
}

QList<QWidget*> captioned(QWidget& window) {
    QList<QWidget*> controls;
    for (QWidget* child : window.findChildren<QWidget*>()) {
        if (qobject_cast<QLabel*>(child) || qobject_cast<QPushButton*>(child)) {
            controls.append(child);
        }
    }
    return controls;
}

} // namespace

bool CaptionFit::fits(const QWidget& control) {
    const QFontMetrics metrics(control.font());
    if (const auto* label = qobject_cast<const QLabel*>(&control)) {
        return metrics.horizontalAdvance(label->text()) <= label->width() && metrics.height() <= label->height();
    }
    if (const auto* button = qobject_cast<const QPushButton*>(&control)) {
        return metrics.horizontalAdvance(button->text()) <= buttonRoom(*button) && metrics.height() <= button->height();
    }
    // Other kinds of control count as fitting, so they never cause shrinking.
    return true;
}

int CaptionFit::fitWindow(QWidget& window) {
    const QList<QWidget*> controls = captioned(window);
    const auto allFit = [&controls] {
        return std::all_of(controls.cbegin(), controls.cend(), [](const QWidget* control) { return fits(*control); });
    };
    // QFontInfo gives the size in pixels even when the font was set in points, where
    // QFont::pixelSize() would return -1.
    const int started = QFontInfo(window.font()).pixelSize();
    int size = started;
    // One pixel at a time, so the largest size that fits wins; a window already at the floor or
    // below keeps its font.
    while (!allFit() && size > FloorPixelSize) {
        QFont smaller = window.font();
        smaller.setPixelSize(--size);
        // Child controls inherit the new size from the window unless they set their own, which is
        // why each round measures them afresh.
        window.setFont(smaller);
    }
    if (size != started) {
        qCInfo(captionLog, "%s: captions did not fit in %s at %d px; the window uses %d px",
               qPrintable(window.objectName()), qPrintable(QFontInfo(window.font()).family()), started, size);
    }
    if (!allFit()) {
        qCWarning(captionLog, "%s: some captions do not fit even at %d px", qPrintable(window.objectName()), size);
    }
    return size;
}
