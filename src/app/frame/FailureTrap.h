#pragma once

#include "CommonDialog.h"

#include <functional>

// One per command run. Before it is armed a Failure is a programming error and propagates; once armed, a
// Failure abandons the remaining steps and runs the command's clean-up, silently. Any other exception (out of
// memory, a system error) runs the clean-up whether armed or not, and propagates.
class FailureTrap {
public:
    explicit FailureTrap(CommonDialog& dialog);

    // Sets CancelError of the common dialog, then arms the trap. Arming twice changes nothing.
    void arm();

    // Runs `steps`; a Failure after arm() runs `cleanUp` instead of the rest. Returns false when it did.
    bool run(const std::function<void()>& steps, const std::function<void()>& cleanUp);

private:
    CommonDialog& m_dialog;
    bool m_armed = false;
};
