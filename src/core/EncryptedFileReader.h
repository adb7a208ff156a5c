#pragma once

#include "EncryptedListEnd.h"
#include "Text.h"

#include <QIODevice>
#include <exception>

// Reads an encrypted file from a device, for files of any size: the first field is checked against the
// signature, then the cipher list comes out a piece at a time. The field rules:
// - spaces and tabs before a field are skipped; a line end is CR LF, a lone CR or a lone LF;
// - a quoted field runs to the next double quote (commas, blanks and line ends inside belong to it); after the
//   closing quote of the signature everything up to and including the next comma or line end is skipped;
// - an unquoted field runs to the next comma or line end; blanks at its end are dropped;
// - a quoted field that the data ends inside, before its closing quote, is a file cut short (CutShort);
// - a field read when nothing but blanks is left is reading past the end (PastTheEnd).
// What follows the list is not part of it. The reader holds a bounded number of bytes whatever the data holds:
// a long run of blanks inside an unquoted list, which may turn out to be trailing ones, is counted and read
// again from the device when it is not (a sequential device fails instead once the run outgrows the bound).
class EncryptedFileReader {
public:
    explicit EncryptedFileReader(QIODevice& device) : m_device(device) {}

    // Reads the first field: true when it is the signature. Throws PastTheEnd when the data ends before it (a
    // device that cannot be read counts as ended), CutShort when the data ends inside a quoted signature before
    // its closing quote.
    bool readSignature();

    // Writes the next piece of the cipher list, at most `maxSize` (> 0) bytes, to `into` and returns its size;
    // 0 at the end of the list. Throws PastTheEnd when the data ends before the list begins, CutShort when it
    // ends inside a quoted list, Failure when the device cannot be read; after a failure every call throws.
    qint64 readList(char* into, qint64 maxSize);

    // Whether the list stands between quotes; known once the first piece is read.
    bool listIsQuoted() const { return m_quoted; }
    // Whether the list holds a double quote, which only an unquoted one can; known for the pieces read so far.
    bool listHoldsQuote() const { return m_holdsQuote; }
    // Bytes of the list handed out so far.
    qint64 listSize() const { return m_listSize; }
    // Once a quoted list has ended: whether its closing quote is followed by a line end or the end of the data,
    // as in every file the tool writes, rather than by more on the same line.
    bool closingQuoteEndsLine() const { return m_closingQuoteEndsLine; }
    // Once a quoted list has ended: the byte after its closing quote, -1 when the data ends there.
    int byteAfterClosingQuote() const {
        return m_afterQuote.isEmpty() ? -1 : static_cast<unsigned char>(m_afterQuote[0]);
    }
    // Once a quoted list has ended: how many bytes follow the list's line, that is its closing quote and the line
    // end after it (CR LF, a lone CR or a lone LF) if one comes. Every file the tool writes has none. Reads the
    // data to its end, through a buffer of the reader's own; throws Failure when the device cannot be read.
    qint64 bytesAfterListLine();
    // Once the list has ended: what the reader found of its frame, the bytes after its line not yet counted (-1).
    EncryptedListEnd listEnd() const;

    // Bytes the reader holds of its own, for the reader's bound: its buffers, not the caller's.
    qint64 heldBytes() const { return m_chunk.capacity() + m_heldBlanks.capacity(); }

private:
    enum class State { BeforeList, Quoted, Unquoted, Done, Failed };

    bool next(char& c);
    void skipPastDelimiter();
    void startList();
    qint64 readQuoted(char* into, qint64 maxSize);
    qint64 readUnquoted(char* into, qint64 maxSize);
    qint64 replayBlanks(char* into, qint64 maxSize);
    void holdBlanks(const char* from, qint64 count, qint64 offset);
    [[noreturn]] void failRead();

    QIODevice& m_device;
    State m_state = State::BeforeList;
    bool m_quoted = false;
    bool m_holdsQuote = false;
    bool m_closingQuoteEndsLine = false;
    // The first bytes after the closing quote (at most two: enough to tell its line end), and how many bytes
    // after it have been taken from the device so far; -1 once the rest has been counted to the end.
    QByteArray m_afterQuote;
    qint64 m_afterQuoteTaken = 0;
    qint64 m_afterListLine = -1;
    qint64 m_listSize = 0;
    std::exception_ptr m_failure;

    // An unquoted list is read through a chunk of the reader's own: [m_at, m_chunk.size()) is not yet scanned,
    // and m_chunkOffset is the device position of the chunk's first byte.
    Text m_chunk;
    qint64 m_at = 0;
    qint64 m_chunkOffset = 0;
    // Blanks seen at the end of what was scanned, dropped if the field ends after them. Up to a bound they are
    // held in m_heldBlanks; past it, only counted, from m_blanksOffset on the device.
    Text m_heldBlanks;
    qint64 m_blanks = 0;
    qint64 m_blanksOffset = 0;
    // Blanks that turned out to be inside the field, still to be handed out before the rest of the chunk.
    qint64 m_replay = 0;
};
