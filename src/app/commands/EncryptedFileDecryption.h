#pragma once

#include "StretchedKeyword.h"
#include "Text.h"
#include "TickOperation.h"

#include <QFile>
#include <QString>

// An encrypted file decrypted in two passes over it, holding only the decoded text, never its list of four bytes
// per character. The first pass checks the signature and reads the list through once, for what must be known
// before decoding: whether it is there and complete, its length (the keyword is stretched over it) and whether it
// holds a quote. The second reads it again and decodes it as it comes, on the calling thread, while the next
// pieces are read on another. The file stays open from the first pass to the end, so that both read the same
// file even if its name is taken away meanwhile. A file that is no regular file (a named pipe) cannot be read
// twice: its list is held from the first pass instead.
class EncryptedFileDecryption {
public:
    // Opens the file; throws Failure when it cannot be opened.
    explicit EncryptedFileDecryption(const QString& path);

    // The first pass. False, with nothing more read, when the file does not begin with the signature. Throws
    // Failure when the file cannot be read or ends before the list or inside it.
    bool scan();
    qint64 listSize() const { return m_listSize; }
    bool listHoldsQuote() const { return m_listHoldsQuote; }

    // The second pass, after a successful scan(): the decoded text, one tick per byte of the list as DecodeText
    // gives them, those up to the failing comma included when decoding fails. Throws Failure as DecodeText does,
    // and when the file no longer holds the list the first pass read.
    Text decode(const StretchedKeyword& keyword, const TickOperation& tick);

private:
    // Read and decoded a piece of this size at a time: large enough that a call costs nothing, small enough to
    // stay in the caches between the reader and the decoder.
    static constexpr qint64 PieceSize = qint64(1) << 20;

    QFile m_file;
    qint64 m_listSize = 0;
    bool m_listHoldsQuote = false;
    Text m_heldList; // the whole list, for a file that cannot be read twice
};
