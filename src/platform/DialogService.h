#pragma once

#include "DialogRequest.h"
#include "FontChoice.h"

#include <QString>
#include <optional>

// Shows the real open, save and font dialogs. An empty optional means the user cancelled.
class DialogService {
public:
    virtual ~DialogService() = default;
    virtual std::optional<QString> openFile(const DialogRequest& request) = 0;
    virtual std::optional<QString> saveFile(const DialogRequest& request) = 0; // asks before replacing a file
    virtual std::optional<FontChoice> chooseFont(const DialogRequest& request) = 0;
};
