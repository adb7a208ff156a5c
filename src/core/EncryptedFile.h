#pragma once

#include "Text.h"

#include <QByteArray>
#include <QString>
#include <optional>

// The text between the quotes of an encrypted file's first line: a space and the maker's host name.
extern const char* const SignatureLine;

// What stands before and after the cipher list in an encrypted file: the quoted signature line, then the list's
// opening quote; the list's closing quote and line end. Every writer of the format writes exactly these.
QByteArray EncryptedFileOpening();
inline constexpr const char* EncryptedFileClosing = "\"\r\n";

// ReadEncryptedFile's answer for a file that does not start with the signature.
inline constexpr std::nullopt_t NotEncrypted = std::nullopt;

// Writes the signature line and the quoted cipher list, each ended by CR LF, atomically: on failure an
// earlier file of that name stays as it was. Throws Failure. EncryptedFileWriter in one go, for a list made
// whole; the commands encode as they write instead.
void WriteEncryptedFile(const QString& path, const Text& cipherList);

// Returns the cipher list, or NotEncrypted when the first field is not the signature: EncryptedFileReader run
// to the end of the list, with its field rules. Throws Failure when the file cannot be read or ends before the
// cipher list (PastTheEnd), or inside the quoted list (CutShort).
std::optional<Text> ReadEncryptedFile(const QString& path);
