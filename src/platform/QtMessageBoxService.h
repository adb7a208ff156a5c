#pragma once

#include "MessageBoxService.h"

// The message box as a modal QMessageBox over the active window, without an icon.
class QtMessageBoxService : public MessageBoxService {
public:
    QtMessageBoxService() = default;
    Answer show(const QString& prompt, Buttons buttons, const QString& title) override;
};
