#pragma once

#include <QString>

// A modal message box: a prompt, OK or OK/Cancel, a title, no icon. Never fails.
class MessageBoxService {
public:
    enum Buttons { OkOnly = 0, OkCancel = 1 };
    enum Answer { Ok = 1, Cancel = 2 };

    virtual ~MessageBoxService() = default;
    virtual Answer show(const QString& prompt, Buttons buttons, const QString& title) = 0;
};
