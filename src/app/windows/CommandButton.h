#pragma once

// The main window's buttons by number: button n is the control named "Command<n>" (Form1::command(n)), and the
// keyboard visits them in this order.
enum class CommandButton {
    None = 0, // where a button is expected but no button applies
    EncryptTypedText = 1,
    EncryptTextFile = 2,
    DecryptFile = 3,
    SaveText = 4,
    Print = 5,
    Clear = 6,
    ShowInstructions = 7,
    Exit = 8,
    Reformat = 9,
};

// The buttons are numbered 1 .. CommandButtonCount.
inline constexpr int CommandButtonCount = 9;

constexpr int numberOf(CommandButton button) {
    return static_cast<int>(button);
}
