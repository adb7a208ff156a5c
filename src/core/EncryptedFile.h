#pragma once

#include <QByteArray>
#include <QIODevice>
#include <optional>

// The text between the quotes of an encrypted file's first line: a space and the maker's host name.
extern const char* const SignatureLine;

// What stands before and after the cipher list in an encrypted file: the quoted signature line, then the list's
// opening quote; the list's closing quote and line end. Every writer of the format writes exactly these.
QByteArray EncryptedFileOpening();
inline constexpr const char* EncryptedFileClosing = "\"\r\n";

// The length of the cipher list of a file laid out as the writers leave it (EncryptedFileOpening, the list,
// EncryptedFileClosing), found from the device's size without reading the list; nothing for a device that cannot
// seek or a file laid out otherwise. Only a double quote inside the list, which no file of the tool's holds,
// would end the list earlier: the length is then too large, and exact only when it is 0 (a list whose first byte
// is a quote is empty, and is found so here). The device is read from its start and left there. Throws Failure
// when it cannot be read.
std::optional<qint64> listLengthFromLayout(QIODevice& device);
