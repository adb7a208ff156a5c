#pragma once

#include "CommandButton.h"

#include <QString>
#include <functional>

class CommonDialog;
class QPushButton;

// A file the program was started with, or that was dropped onto the main window, waiting for the button that
// handles it: "Load and decrypt a *.kr5 file" for an encrypted file, "Load and encrypt a *.txt file" for any
// other. The window's texts stay as they are: the button's accessible description adds the file, and the next
// open dialog of that button's command starts on it. Once that dialog has been shown, the file no longer waits.
class WaitingFile {
public:
    WaitingFile(CommonDialog& dialog, std::function<QPushButton*(CommandButton)> button);

    // CommandButton::DecryptFile for a file named *.kr5 or starting with the signature line,
    // CommandButton::EncryptTextFile otherwise.
    static CommandButton commandFor(const QString& path);
    static QString descriptionFor(const QString& path);

    // A later file replaces an earlier one.
    void wait(const QString& path);
    // What waits, for tests.
    const QString& path() const { return m_path; }
    CommandButton command() const { return m_command; } // CommandButton::None when no file waits

    // Runs the command of `button`, offering the waiting file to its open dialog if it is that button's.
    void run(CommandButton button, const std::function<void()>& command);

private:
    void clear();

    CommonDialog& m_dialog;
    std::function<QPushButton*(CommandButton)> m_button;
    QString m_path;
    CommandButton m_command = CommandButton::None;
    QString m_buttonDescription; // the waiting button's own, given back when the file no longer waits
};
