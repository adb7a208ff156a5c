#include "ButtonKeys.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QShortcut>

namespace {

const QString ShortcutName = QStringLiteral("buttonKey");
const QString FilterName = QStringLiteral("buttonKeysFirst");

// A window's keys come before a control's own use of them. Where the desktop's key scheme gives line edits
// Emacs-style keys (X11 and Wayland desktops), a line edit claims Ctrl+E to move to the end of its line: the key
// would never reach its button while the keyword box has the focus.
class WindowKeysFirst : public QObject {
public:
    explicit WindowKeysFirst(QWidget& window) : QObject(&window), m_window(window) { setObjectName(FilterName); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::ShortcutOverride && isWindowKey(*static_cast<const QKeyEvent*>(event))) {
            // Not overridden: the shortcut takes the key.
            event->ignore();
            return true;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    bool isWindowKey(const QKeyEvent& event) const {
        const QKeySequence pressed(event.keyCombination());
        for (const QShortcut* shortcut : m_window.findChildren<QShortcut*>(ShortcutName)) {
            if (shortcut->isEnabled() && shortcut->keys().contains(pressed))
                return true;
        }
        return false;
    }

    QWidget& m_window;
};

void putWindowKeysFirst(QWidget& window) {
    if (window.findChild<QObject*>(FilterName, Qt::FindDirectChildrenOnly))
        return;
    auto* filter = new WindowKeysFirst(window);
    for (QWidget* control : window.findChildren<QWidget*>())
        control->installEventFilter(filter);
}

} // namespace

void ButtonKeys::attach(QAbstractButton& button, const QList<QKeySequence>& keys,
                        const std::function<bool()>& mayPress) {
    if (keys.isEmpty())
        return;
    // Owned by the button: the key follows the button's visibility and enabled state, and reaches it while any
    // control of its window has the focus.
    auto* shortcut = new QShortcut(&button);
    shortcut->setObjectName(ShortcutName);
    shortcut->setKeys(keys);
    shortcut->setContext(Qt::WindowShortcut);
    // A held key would otherwise press again with every repeat, and every press may start a long command.
    shortcut->setAutoRepeat(false);
    QObject::connect(shortcut, &QShortcut::activated, &button, [target = QPointer<QAbstractButton>(&button), mayPress] {
        // Input to the window is held back while a command runs, but a shortcut's event goes to the shortcut, not
        // to a widget; and a modal dialog opened outside a command must keep the window out of reach as well.
        if (target && mayPress() && QApplication::activeModalWidget() == nullptr)
            target->click();
    });
    putWindowKeysFirst(*button.window());
}

QList<QKeySequence> ButtonKeys::standardOr(QKeySequence::StandardKey key, const QKeySequence& fallback) {
    QList<QKeySequence> keys = QKeySequence::keyBindings(key);
    if (keys.isEmpty())
        keys.append(fallback);
    return keys;
}
