/*
 * Runs a command with input to the guarded windows blocked and turns the exceptions it lets out
 * into a message or a quiet end. Escape and a close arrive through the input guard as stop
 * requests, which the command notices at its own checks. Work handed to whenIdle() in the meantime
 * waits in a queue that run() empties once the command is over.
 */
#include "CommandRunner.h"

#include "ActivityCounter.h"
#include "BusyPointer.h"
#include "CommandContext.h"
#include "CommandStop.h"
#include "Failure.h"
#include "InputGuard.h"
#include "MessagePrompt.h"

#include <exception>
#include <new>

CommandRunner::CommandRunner(CommandContext& context, std::function<bool(const QWidget*)> isGuardedWindow,
                             std::function<bool(const QWidget*)> closeEndsProgram)
    : m_context(context), m_isGuardedWindow(std::move(isGuardedWindow)),
      m_closeEndsProgram(std::move(closeEndsProgram)) {}

QString CommandRunner::outOfMemoryPrompt() {
    return QStringLiteral("This file is too large for this computer's memory: the window reads the files it encrypts "
                          "and decrypts piece by piece, but holds a file it cannot read twice (a pipe or a device) "
                          "whole, as much memory as the file takes.  The kr5 command-line program can encrypt or "
                          "decrypt it, as it works through a file piece by piece without reading it twice.");
}

QString CommandRunner::couldNotFinishPrompt(const QString& reason) {
    return QStringLiteral("The command could not be finished (%1).").arg(reason);
}

bool CommandRunner::run(const std::function<void()>& command) {
    if (m_running)
        return false;
    m_running = true;
    // A request left from before must not stop this command at its first check.
    CommandStop::clear();
    {
        // The guard lives in a block of its own, so its destructor drains queued input while
        // m_running is still true and a click delivered then cannot start a second command.
        InputGuard guard(m_isGuardedWindow, {.escape = [] { CommandStop::request(); },
                                             .close = [this](const QWidget* window) { closeRequested(window); }});
        try {
            command();
        } catch (const std::bad_alloc&) {
            qCritical("Krelvo: a command ran out of memory");
            recover(outOfMemoryPrompt());
        } catch (const std::exception& error) {
            // Both conditions count: a Failure without a stop request is reported, and so is any
            // other exception even when a stop was requested.
            if (dynamic_cast<const Failure*>(&error) && CommandStop::requested()) {
                // A stop that came before the command armed its trap ends it as quietly as one after it.
                m_context.setMousePointer(BusyPointer::Default);
            } else {
                // A Failure outside a trap is a programming error; anything else (a thread that cannot start, say)
                // comes from the system. Either way the window must stay usable.
                qCritical("Krelvo: a command ended unexpectedly: %s", error.what());
                recover(couldNotFinishPrompt(QString::fromLocal8Bit(error.what())));
            }
        }
    }
    m_running = false;
    m_endingProgram = false;
    // Draining the queue may have delivered one more Escape, so the request is forgotten again
    // after the guard is gone.
    CommandStop::clear();
    std::vector<std::function<void()>> pending;
    // The queue is emptied before the loop because an action may itself run a command, which can
    // queue new actions and would otherwise change the vector being walked.
    pending.swap(m_pending);
    for (const auto& action : pending)
        action();
    return true;
}

void CommandRunner::whenIdle(std::function<void()> action) {
    if (m_running)
        m_pending.push_back(std::move(action));
    else
        action();
}

void CommandRunner::closeRequested(const QWidget* window) {
    if (!m_closeEndsProgram || !m_closeEndsProgram(window) || m_endingProgram)
        return;
    // Set before quitting, so further close events during the same command do nothing.
    m_endingProgram = true;
    CommandStop::request();
    m_context.quitProgram();
}

void CommandRunner::recover(const QString& prompt) {
    // The bar and pointer are reset first, so the window already looks idle while the message is
    // up.
    m_context.activity().clear();
    m_context.setMousePointer(BusyPointer::Default);
    try {
        MessagePrompt::tell(m_context.messageBox(), prompt, MessagePrompt::Attention);
    } catch (const std::exception&) {
        // Too little memory even for the message box: the log line above has to do.
    }
}
