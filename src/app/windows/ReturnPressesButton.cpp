#include "ReturnPressesButton.h"

#include <QAbstractButton>
#include <QKeyEvent>

void ReturnPressesButton::attach(QAbstractButton& button) {
    button.installEventFilter(new ReturnPressesButton(&button));
}

bool ReturnPressesButton::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress)
        return QObject::eventFilter(watched, event);
    const auto* key = static_cast<const QKeyEvent*>(event);
    // The keypad's Enter comes with the keypad modifier; any other modifier makes it another shortcut.
    const bool plain = (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
    if ((key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter) || !plain)
        return QObject::eventFilter(watched, event);
    // A key held down presses once, not once per repeat: every press may start a long command.
    if (!key->isAutoRepeat())
        static_cast<QAbstractButton*>(watched)->click();
    return true;
}
