#pragma once

#include <QKeySequence>
#include <QList>
#include <functional>

class QAbstractButton;

// Keyboard shortcuts that press a window's button. A key works wherever the focus is in the button's window, its
// text boxes included, and nothing on screen names it: the caption gets no access key and the tool tip stays as it
// is. The key clicks the button, so it takes the click's path, once however long the key is held; it does nothing
// while `mayPress` says no (a command is running) or a modal dialog is open, as a click could not reach the button
// then either.
class ButtonKeys {
public:
    // Attach after the window's controls are built: a control that would take one of the window's keys for itself
    // leaves it to the window (the editors keep their other keys: copy, paste, undo and the like).
    static void attach(QAbstractButton& button, const QList<QKeySequence>& keys, const std::function<bool()>& mayPress);

    // The desktop's keys for `key` (a desktop may let its users change them), or `fallback` where it binds none.
    static QList<QKeySequence> standardOr(QKeySequence::StandardKey key, const QKeySequence& fallback);
};
