#include "ButtonKeys.h"

#include <QAbstractButton>
#include <QApplication>
#include <QPointer>
#include <QShortcut>

void ButtonKeys::attach(QAbstractButton& button, const QList<QKeySequence>& keys,
                        const std::function<bool()>& mayPress) {
    if (keys.isEmpty())
        return;
    // Owned by the button: the key follows the button's visibility and enabled state, and reaches it while any
    // control of its window has the focus.
    auto* shortcut = new QShortcut(&button);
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
}

QList<QKeySequence> ButtonKeys::standardOr(QKeySequence::StandardKey key, const QKeySequence& fallback) {
    QList<QKeySequence> keys = QKeySequence::keyBindings(key);
    if (keys.isEmpty())
        keys.append(fallback);
    return keys;
}
