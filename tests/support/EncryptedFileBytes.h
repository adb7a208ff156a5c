#pragma once

#include "EncryptedFile.h"

#include <QByteArray>

// The bytes of an encrypted file, spelled out here rather than taken from the writer so that a test holds the
// writer to the format: the quoted signature line, then the quoted cipher list, each ended by CR LF.

inline QByteArray signatureLine() {
    return '"' + QByteArray(SignatureLine) + "\"\r\n";
}

inline QByteArray encryptedFile(const QByteArray& cipherList) {
    return signatureLine() + '"' + cipherList + "\"\r\n";
}
