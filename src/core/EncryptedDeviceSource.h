#pragma once

#include "EncryptedFileReader.h"
#include "EncryptedListEnd.h"
#include "EncryptedListSource.h"
#include "PiecePool.h"
#include "StickyFailure.h"
#include "Text.h"

#include <QIODevice>

// The cipher list of an encrypted file read once from a device (open for reading), from where it stands: kr5's
// input. The signature is checked first; then the list comes out a piece at a time with the reader's field rules,
// to its end. Nothing is copied, sought or read a second time.
class EncryptedDeviceSource : public EncryptedListSource {
public:
    explicit EncryptedDeviceSource(QIODevice& device) : m_device(device), m_reader(device) {}

    EncryptedDeviceSource(const EncryptedDeviceSource&) = delete;
    EncryptedDeviceSource& operator=(const EncryptedDeviceSource&) = delete;

    // Reads the first field: true when it is the signature. Throws as EncryptedFileReader::readSignature. Once,
    // before any piece.
    bool readSignature() { return m_reader.readSignature(); }

    // The next piece of the list (EncryptedListSource::nextPiece). A piece's room is used again for a later piece
    // once nobody holds the piece any more (PiecePool).
    Text nextPiece(qint64 maxSize = ListPieceSize) override;
    // The same into `into`; 0 at the end.
    qint64 nextPiece(char* into, qint64 maxSize);

    // Whether the list stands between quotes; known once its first piece is read.
    bool listIsQuoted() const { return m_reader.listIsQuoted(); }
    const EncryptedListEnd& listEnd() const override { return m_end; }
    // After the list has ended, when it was quoted: reads the data after the list's line to its end and counts it
    // into listEnd().bytesAfterListLine. Left to the caller, so that a file refused for its list is not read on for
    // nothing. Throws Failure when the data cannot be read.
    const EncryptedListEnd& countBytesAfterListLine();

private:
    qint64 readPiece(char* into, qint64 maxSize);

    QIODevice& m_device;
    EncryptedFileReader m_reader;
    PiecePool m_pool;
    StickyFailure m_failure;
    bool m_ended = false;
    EncryptedListEnd m_end;
};
