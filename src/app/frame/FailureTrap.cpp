#include "FailureTrap.h"

#include "Failure.h"

FailureTrap::FailureTrap(CommonDialog& dialog) : m_dialog(dialog) {}

void FailureTrap::arm() {
    m_dialog.CancelError = true;
    m_armed = true;
}

bool FailureTrap::run(const std::function<void()>& steps, const std::function<void()>& cleanUp) {
    try {
        steps();
        return true;
    } catch (const Failure&) {
        if (!m_armed) {
            throw;
        }
    } catch (...) {
        // Running out of memory, or a thread that cannot start, is no failure this command expects; it still
        // must not leave the pointer, the bar or open files behind. Whoever runs the command tells the user.
        cleanUp();
        throw;
    }
    cleanUp();
    return false;
}
