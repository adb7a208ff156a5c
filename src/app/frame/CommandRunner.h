#pragma once

#include <QString>
#include <functional>
#include <vector>

class CommandContext;
class QWidget;

// Runs one button's command at a time. User input to the guarded windows is dropped while it runs, and a
// click that arrives meanwhile (re-entrant) is ignored. Whatever a command did not handle itself is caught
// here, so that it never unwinds through Qt's event handling: the pointer and the bar are restored and the
// user is told that the command could not finish. Escape stops the running command (CommandStop); so does
// closing a window whose close ends the program, which then ends once the command has returned.
class CommandRunner {
public:
    CommandRunner(CommandContext& context, std::function<bool(const QWidget* window)> isGuardedWindow,
                  std::function<bool(const QWidget* window)> closeEndsProgram = {});

    // Returns false when the command was not run because another one is running.
    bool run(const std::function<void()>& command);
    bool isRunning() const { return m_running; }

    // Runs `action` now, or as soon as the running command has returned.
    void whenIdle(std::function<void()> action);

    static QString outOfMemoryPrompt();
    static QString couldNotFinishPrompt(const QString& reason);

private:
    void recover(const QString& prompt);
    void closeRequested(const QWidget* window);

    CommandContext& m_context;
    std::function<bool(const QWidget*)> m_isGuardedWindow;
    std::function<bool(const QWidget*)> m_closeEndsProgram;
    bool m_running = false;
    bool m_endingProgram = false;
    std::vector<std::function<void()>> m_pending;
};
