#pragma once

#include <QIcon>

// The program's picture: window icon of both windows and application icon.
class AppIcon {
public:
    static QIcon icon();
};
