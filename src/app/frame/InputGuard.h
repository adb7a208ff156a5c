#pragma once

#include <QObject>
#include <functional>

class QWidget;

// Keeps the user out of the guarded windows while a command runs: mouse, key, wheel, touch, context-menu and
// close input aimed at them is dropped, not deferred. Dialogs and message boxes the command opens are windows
// of their own and are not affected. On destruction the input that queued up meanwhile is drained (and
// dropped) before the guard comes down, so a click made during a long loop does not fire afterwards. Two inputs,
// dropped all the same, are passed on as requests: Escape, and a close of a guarded window.
class InputGuard : public QObject {
    Q_OBJECT
public:
    struct Requests {
        std::function<void()> escape;
        std::function<void(const QWidget* window)> close;
    };

    // `isGuardedWindow` is asked about the top-level window of each receiver.
    explicit InputGuard(std::function<bool(const QWidget* window)> isGuardedWindow, Requests requests = {});
    ~InputGuard() override;

    static bool isUserInput(const QEvent* event);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::function<bool(const QWidget*)> m_isGuardedWindow;
    Requests m_requests;
};
