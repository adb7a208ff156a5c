#pragma once

#include <QString>

class CommonDialog;

// The file dialogs of the encrypt and decrypt commands: every one starts with an empty name and shows the
// second filter pair first. The chosen name is used unchanged; Cancel throws Failure (CancelError is set by
// the command's FailureTrap before any dialog opens), and so does a stop asked for before the dialog opens.
class FileChoice {
public:
    static const QString EncryptedFiles; // save dialogs of both encrypt commands
    static const QString TextFiles;      // open dialog of a text file, save dialog of a decrypted text
    static const QString AnyEncrypted;   // open dialog of a file to decrypt

    static QString open(CommonDialog& dialog, const QString& filter);
    static QString save(CommonDialog& dialog, const QString& filter);
};
