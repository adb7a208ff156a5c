/*
 * Switches a window and its controls between the hourglass and their usual pointers. Going busy
 * records each cursor it replaces, and going back restores them from that record; the destructor
 * does the same if the hourglass is still showing.
 */
#include "BusyPointer.h"

BusyPointer::BusyPointer(QWidget& window) : m_window(window) {}

BusyPointer::~BusyPointer() {
    set(Default);
}

void BusyPointer::set(MousePointer pointer) {
    const bool busy = pointer == Hourglass;
    if (busy && m_pointer != Hourglass) {
        // An empty value means the window had no cursor of its own, so unsetCursor() later lets it
        // inherit again.
        m_windowCursor = m_window.testAttribute(Qt::WA_SetCursor) ? std::optional(m_window.cursor()) : std::nullopt;
        m_window.setCursor(Qt::WaitCursor);
        for (QWidget* child : m_window.findChildren<QWidget*>()) {
            // A dialog parented to the window is a window of its own: it keeps its arrow.
            if (child->window() != &m_window || !child->testAttribute(Qt::WA_SetCursor))
                continue;
            m_ownCursors.push_back({child, child->cursor()});
            child->setCursor(Qt::WaitCursor);
        }
    } else if (!busy && m_pointer == Hourglass) {
        for (const OwnCursor& own : m_ownCursors) {
            // The QPointer is null if the control was deleted meanwhile.
            if (own.widget)
                own.widget->setCursor(own.cursor);
        }
        m_ownCursors.clear();
        if (m_windowCursor)
            m_window.setCursor(*m_windowCursor);
        else
            m_window.unsetCursor();
    }
    m_pointer = busy ? Hourglass : Default;
}
