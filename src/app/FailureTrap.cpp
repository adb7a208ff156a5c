/*
 * Runs steps and swallows a Failure thrown after arm(), calling cleanUp and returning false; an
 * unarmed Failure is rethrown without cleanUp.
 */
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
    }
    cleanUp();
    return false;
}
