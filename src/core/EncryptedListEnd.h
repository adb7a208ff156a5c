#pragma once

#include <QtGlobal>

// What a pass over an encrypted file's cipher list found once the list had ended: the one report that whoever
// judges a file reads. The window goes by the steps and reads on where the frame is damaged; kr5 refuses every
// damaged frame. The frame's facts come from the file, the numbers' from the decoder (zero when nothing decoded).
struct EncryptedListEnd {
    qint64 listSize = 0;               // bytes of the list
    bool quoted = false;               // between quotes, as every file the tool writes has it
    bool holdsQuote = false;           // a double quote inside, which only an unquoted list can have
    bool closingQuoteEndsLine = false; // a quoted list's closing quote followed by a line end or the end of the data
    int byteAfterClosingQuote = -1;    // a quoted list's: the byte after its closing quote, -1 at the end of the data
    // Bytes after the list's line (its closing quote and the line end after it), none in a file the tool writes;
    // -1 until they are counted (EncryptedDeviceSource::countBytesAfterListLine), which reads the data to its end.
    qint64 bytesAfterListLine = -1;
    qint64 numbers = 0;         // numbers closed by a comma
    qint64 characters = 0;      // characters they decode to (CipherDecoder::characters)
    qint64 openNumberBytes = 0; // bytes after the last comma, which decoding drops
};
