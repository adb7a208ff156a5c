#pragma once

// The main window's buttons by number: button n is the control named "Command<n>" (Form1::command(n)), and the
// keyboard visits them in this order.
namespace CommandButton {
inline constexpr int None = 0; // where a button number is expected but no button applies
inline constexpr int EncryptTypedText = 1;
inline constexpr int EncryptTextFile = 2;
inline constexpr int DecryptFile = 3;
inline constexpr int SaveText = 4;
inline constexpr int Print = 5;
inline constexpr int Clear = 6;
inline constexpr int ShowInstructions = 7;
inline constexpr int Exit = 8;
inline constexpr int Reformat = 9;
inline constexpr int Count = 9;
} // namespace CommandButton
