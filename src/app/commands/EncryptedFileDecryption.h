#pragma once

#include "StretchedKeyword.h"
#include "Text.h"
#include "TickOperation.h"

#include <QFile>
#include <QString>
#include <optional>

// An encrypted file decrypted while it is read, holding only the decoded text, never its list of four bytes per
// character. Before decoding, scan() finds out what must be known first: that the signature is there, that the
// list is there and complete, its length (the keyword is stretched over it) and whether it holds a quote. For a
// file laid out exactly as the tool writes it, its size tells the length without reading the list: only a quote
// inside the list, which no file of the tool's holds, would end it earlier, and decode() finds that out as it
// reads. Any other file is read through once. decode() then reads the list and decodes it as it comes, on the
// calling thread, while the next pieces are read on another. The file stays open from scan() to the end, so that
// both read the same file even if its name is taken away meanwhile. A file that is no regular file (a named
// pipe) cannot be read twice: its list is held from the first reading instead.
class EncryptedFileDecryption {
public:
    explicit EncryptedFileDecryption(const QString& path) : m_file(path) {}

    // Opens the file and looks at it. False, with nothing more read, when it does not begin with the signature.
    // Throws Failure when it cannot be opened or read, or ends before the list or inside it. May run on a worker
    // thread, as long as nothing else uses this object meanwhile.
    bool scan();
    qint64 listSize() const { return m_listSize; }
    bool listHoldsQuote() const { return m_listHoldsQuote; }

    // After a successful scan(): the decoded text, one tick per byte of the list as DecodeText gives them, those
    // up to the failing comma included when decoding fails. Throws Failure as DecodeText does, and when the file
    // no longer holds the list scan() found. Nothing when the list turned out shorter than its size from the
    // file's layout: listSize() is then its true length, over which the keyword is stretched again before
    // decoding again; the ticks given meanwhile went by the wrong length.
    std::optional<Text> decode(const StretchedKeyword& keyword, const TickOperation& tick);

private:
    // Read and decoded a piece of this size at a time: large enough that a call costs nothing, small enough to
    // stay in the caches between the reader and the decoder.
    static constexpr qint64 PieceSize = qint64(1) << 20;

    bool takeSizeFromLayout();

    QFile m_file;
    qint64 m_listSize = 0;
    bool m_listSizeRead = false; // read through, not taken from the layout
    bool m_listHoldsQuote = false;
    Text m_heldList; // the whole list, for a file that cannot be read twice
};
