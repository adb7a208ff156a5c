/*
 * Turns pointer changes into at most one Qt override cursor per object, pushed on entering the
 * hourglass and popped on leaving it.
 */
#include "BusyPointer.h"

#include <QApplication>

BusyPointer::~BusyPointer() {
    set(Default);
}

void BusyPointer::set(int pointer) {
    const bool busy = pointer == Hourglass;
    if (busy && m_pointer != Hourglass) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
    } else if (!busy && m_pointer == Hourglass) {
        QApplication::restoreOverrideCursor();
    }
    m_pointer = busy ? Hourglass : Default;
}
