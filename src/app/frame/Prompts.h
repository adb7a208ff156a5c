#pragma once

#include <QString>

// The prompts of the commands' message boxes, each in one place: several commands share some of them, and the
// window tests check the boxes against the same texts. The titles are MessagePrompt's.
namespace Prompts {
inline const QString keywordFirst = QStringLiteral("A keyword must be entered first!");
inline const QString keywordBeforeEncryption = QStringLiteral("You must enter a keyword before encryption can begin");
inline const QString keywordBeforeTypedEncryption =
    QStringLiteral("You must enter a keyword before you perform encryption.");
inline const QString textToEncrypt = QStringLiteral("Please enter some text to encrypt!.");
inline const QString fileToDecrypt = QStringLiteral("Please load a .KR5 file to decrypt first!.");
inline const QString notEncryptedFile =
    QStringLiteral("This file is not a KRELVO5 encrypted file or it has been modified!");
inline const QString quoteInKeyword = QStringLiteral("You must remove any quotation marks from your keyword string!");
inline const QString quoteInEncryptedText =
    QStringLiteral("You must remove any quotation marks from text you want to decrypt!");
inline const QString textFileShown = QStringLiteral("Your text file is shown above (up to 30,000 characters)");
inline const QString beginEncryption = QStringLiteral("Click OK to begin encryption (takes a while) or click Cancel");
inline const QString beginDecryption = QStringLiteral("Click OK to begin decryption (takes a while) or click Cancel");
inline const QString finishedEncrypting =
    QStringLiteral("Finished encrypting.  Now choose a file name to save the encrypted text in!");
inline const QString finishedDecryption = QStringLiteral("Finished decryption!");
inline const QString saved = QStringLiteral("The file has been saved!");
inline const QString printingComplete = QStringLiteral("Printing complete!");
} // namespace Prompts
