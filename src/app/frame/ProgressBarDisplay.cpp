/*
 * Scales an activity value by ten onto the bar, so 37.26 becomes 373, clamped to 0..1000, then
 * processes pending events.
 */
#include "ProgressBarDisplay.h"

#include <QCoreApplication>
#include <QProgressBar>
#include <QtMath>

ProgressBarDisplay::ProgressBarDisplay(QProgressBar& bar) : m_bar(bar) {
    m_bar.setRange(0, Steps);
    m_bar.setTextVisible(false);
}

void ProgressBarDisplay::showActivity(float value) {
    m_bar.setValue(qBound(0, qRound(value * 10.0f), Steps));
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}
