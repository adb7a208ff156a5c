#pragma once

#include <QString>

class MessageBoxService;

// The commands' message boxes: a prompt, OK or OK/Cancel, one of the three titles.
class MessagePrompt {
public:
    // Inline, so that constants built from them in other files (the window tests' expected boxes) never see them
    // unconstructed.
    static inline const QString Attention = QStringLiteral("Attention");
    static inline const QString AttentionMark = QStringLiteral("Attention!");
    static inline const QString Alert = QStringLiteral("Alert!");

    // An OK box.
    static void tell(MessageBoxService& messageBox, const QString& prompt, const QString& title);
    // An OK/Cancel box; true when the user chose OK. Throws Failure instead when the command was stopped.
    static bool confirm(MessageBoxService& messageBox, const QString& prompt, const QString& title);
};
