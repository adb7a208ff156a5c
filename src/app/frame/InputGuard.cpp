#include "InputGuard.h"

#include <QCoreApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QWidget>

InputGuard::InputGuard(std::function<bool(const QWidget*)> isGuardedWindow, Requests requests)
    : m_isGuardedWindow(std::move(isGuardedWindow)), m_requests(std::move(requests)) {
    QCoreApplication::instance()->installEventFilter(this);
}

InputGuard::~InputGuard() {
    // Whatever the user did while the command ran and is still queued (input made while a dialog was open, or
    // since the window last painted) is delivered now, while it is still dropped.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    QCoreApplication::instance()->removeEventFilter(this);
}

bool InputGuard::isUserInput(const QEvent* event) {
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::Wheel:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TouchCancel:
    case QEvent::TabletPress:
    case QEvent::TabletRelease:
    case QEvent::TabletMove:
    case QEvent::ContextMenu:
    case QEvent::InputMethod:
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
    case QEvent::Close:
        return true;
    default:
        return false;
    }
}

bool InputGuard::eventFilter(QObject* watched, QEvent* event) {
    if (isUserInput(event) && watched->isWidgetType()) {
        const QWidget* window = static_cast<const QWidget*>(watched)->window();
        if (m_isGuardedWindow(window)) {
            if (event->type() == QEvent::KeyPress || event->type() == QEvent::ShortcutOverride) {
                if (static_cast<const QKeyEvent*>(event)->key() == Qt::Key_Escape && m_requests.escape)
                    m_requests.escape();
            } else if (event->type() == QEvent::Close && m_requests.close) {
                m_requests.close(window);
            }
            // A close event counts as accepted unless ignored; only ignoring it keeps the window open.
            event->ignore();
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}
