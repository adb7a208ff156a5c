#pragma once

#include <QString>

class MessageBoxService;

// The commands' message boxes: a prompt, OK or OK/Cancel, one of the three titles.
class MessagePrompt {
public:
    static const QString Attention;     // "Attention"
    static const QString AttentionMark; // "Attention!"
    static const QString Alert;         // "Alert!"

    // An OK box.
    static void tell(MessageBoxService& messageBox, const QString& prompt, const QString& title);
    // An OK/Cancel box; true when the user chose OK.
    static bool confirm(MessageBoxService& messageBox, const QString& prompt, const QString& title);
};
