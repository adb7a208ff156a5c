#pragma once

#include "Text.h"

#include <QIODevice>

// ReadEncryptedFile in pieces, for files of any size: the first field is checked against the signature, then
// the cipher list comes out a piece at a time, read with the same field rules (blanks before a field skipped,
// a quoted list running to the next quote or the end of the data, an unquoted one to the next comma or line
// end with its trailing blanks dropped). What follows the list is never read.
class EncryptedFileReader {
public:
    explicit EncryptedFileReader(QIODevice& device) : m_device(device) {}

    // Reads the first field: true when it is the signature. Throws Failure when the data ends before it.
    bool readSignature();

    // The next piece of the cipher list, at most `maxSize` bytes; empty at its end. Throws Failure when the
    // data ends before the list begins or cannot be read. Holding on to a piece costs a copy at the next call.
    Text readList(qint64 maxSize);

    // Whether the list stands between quotes, so that it cannot hold one; known once its first piece is read.
    bool listIsQuoted() const { return m_quoted; }

private:
    enum class State { BeforeList, Quoted, Unquoted, Done };

    void startList();
    [[noreturn]] void failRead();

    QIODevice& m_device;
    State m_state = State::BeforeList;
    bool m_quoted = false;
    Text m_buffer;
    Text m_heldBlanks; // blanks of an unquoted list that may turn out to be trailing ones
};
