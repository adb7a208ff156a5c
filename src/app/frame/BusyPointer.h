#pragma once

#include "MousePointer.h"

#include <QCursor>
#include <QPointer>
#include <QWidget>
#include <optional>
#include <vector>

// The main window's mouse pointer: Hourglass shows the hourglass over the window and every control in it,
// Default the normal pointer. Message boxes and dialogs are windows of their own and keep the ordinary arrow, so
// the user answers them with the pointer they expect. Setting Hourglass twice changes nothing, so a single
// Default always brings the normal pointer back.
class BusyPointer {
public:
    // BusyPointer::Hourglass and BusyPointer::Default.
    using enum MousePointer;

    explicit BusyPointer(QWidget& window);
    ~BusyPointer();
    BusyPointer(const BusyPointer&) = delete;
    BusyPointer& operator=(const BusyPointer&) = delete;

    void set(MousePointer pointer);
    MousePointer value() const { return m_pointer; }

private:
    struct OwnCursor {
        QPointer<QWidget> widget;
        QCursor cursor;
    };

    QWidget& m_window;
    MousePointer m_pointer = Default;
    // Controls with a pointer of their own (the text boxes' I-beam), which would show through the window's.
    std::vector<OwnCursor> m_ownCursors;
    // The window's own pointer before the hourglass, if it had one.
    std::optional<QCursor> m_windowCursor;
};
