#pragma once

#include "EncryptedListEnd.h"
#include "Text.h"

#include <QtGlobal>

// Where EncryptedFileDecryptor takes an encrypted file's cipher list from, a piece at a time: a device read once
// (EncryptedDeviceSource) or a file read in passes (EncryptedFileSource). Once a piece could not be read, every
// later one fails the same way.
class EncryptedListSource {
public:
    // What the window reads and decodes at a time: large enough that a call costs nothing, small enough to stay
    // in the caches between the reader and the decoder.
    static constexpr qint64 ListPieceSize = qint64(1) << 20;

    virtual ~EncryptedListSource() = default;

    // The next piece of the list, at most `maxSize` (> 0) bytes; empty at its end, every time until another pass
    // is started where a source has passes. Throws Failure (PastTheEnd, CutShort) when the list cannot be read,
    // and every later call throws the same.
    virtual Text nextPiece(qint64 maxSize) = 0;
    // What the last pass that ended found of the list's frame; the numbers are the decoder's to fill in.
    virtual const EncryptedListEnd& listEnd() const = 0;

protected:
    EncryptedListSource() = default;
    EncryptedListSource(const EncryptedListSource&) = default;
    EncryptedListSource& operator=(const EncryptedListSource&) = default;
};
