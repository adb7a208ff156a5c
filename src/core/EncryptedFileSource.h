#pragma once

#include "EncryptedFileReader.h"
#include "EncryptedListEnd.h"
#include "SourcePasses.h"
#include "Text.h"

#include <QFile>
#include <QIODevice>
#include <QString>
#include <atomic>
#include <memory>
#include <optional>
#include <vector>

// The cipher list of an encrypted file, handed out a piece at a time, as often as it is needed: the file side of
// decrypting (EncryptedFileDecryptor is the other). The signature is checked first; then every pass reads the list
// from its start with the reader's field rules and ends with an EncryptedListEnd.
//
// Opened by name, the file stays open as long as this object lives, so that every pass reads the file that was
// opened, whatever happens to its name meanwhile. Its identity is taken when it is opened and checked before
// every piece; each pass's bytes are checked against the first pass's at its end (SourcePasses): a file changed
// between two readings throws Failure "NAME: changed while it was read" instead of giving another list. A file
// that cannot be read again (a named pipe, a device) is copied into an unnamed temporary file when it is opened
// (SourceSpool), and every pass reads the copy.
// Given a device, the list is read once, from where the device stands: kr5's standard input.
//
// Pieces may be read on another thread than the one that made the object (a read-ahead), as long as only one
// thread uses it at a time and hands it back (joining, or a lock) before another does.
class EncryptedFileSource {
public:
    // What the window reads and decodes at a time: large enough that a call costs nothing, small enough to stay
    // in the caches between the reader and the decoder.
    static constexpr qint64 ListPieceSize = qint64(1) << 20;

    // Reads `device` (open for reading) once, from where it stands.
    explicit EncryptedFileSource(QIODevice& device);
    // Opens the file at `path` for reading (SourceSpool) and takes its identity. A set `stop` ends the opening and
    // a measure() that reads the list through. Throws Failure.
    explicit EncryptedFileSource(const QString& path, const std::atomic<bool>* stop = nullptr);
    ~EncryptedFileSource();

    EncryptedFileSource(const EncryptedFileSource&) = delete;
    EncryptedFileSource& operator=(const EncryptedFileSource&) = delete;

    // Reads the first field: true when it is the signature. Throws as EncryptedFileReader::readSignature.
    bool readSignature();
    // For a file opened by name: reads the signature, then finds out what must be known before decoding: the
    // list's length, whether it holds a quote, and that it is there and complete. For a file laid out exactly
    // as the tool writes it the length follows from its size (listLengthFromLayout) without reading the list;
    // any other file is read through once, which counts as its first pass. False, with nothing more read, when
    // the signature is missing. Throws as the reader does: PastTheEnd, CutShort, Failure.
    bool measure();

    // The list's length: after measure(), at least the true one, and exact once a pass has ended.
    qint64 listSize() const { return m_listSize; }
    bool listSizeExact() const { return m_listSizeExact; }
    // Whether the list holds a double quote (only an unquoted one can): known after measure() and every pass.
    bool listHoldsQuote() const { return m_end.holdsQuote; }
    // Whether the list stands between quotes; known once the first piece of a pass is read.
    bool listIsQuoted() const;

    // Makes the next piece read the start of another pass over the list. Reads nothing itself: the file is read
    // again from its start by the thread that reads the next piece. Not needed before the first pass after
    // readSignature() or a measure() that did not read the list.
    void startPass();

    // The next piece of the list, at most `maxSize` (> 0) bytes; empty at its end, every time until another pass
    // is started. At the end the pass is checked: a file that changed since it was opened throws Failure here.
    // Throws as EncryptedFileReader::readList, and Failure when the file changed. A piece's room is used again
    // for a later piece once nobody holds the piece any more: a consumer that lets go of the pieces it took
    // costs no new memory however long the list.
    Text nextPiece(qint64 maxSize = ListPieceSize);
    // The same into `into`; 0 at the end.
    qint64 nextPiece(char* into, qint64 maxSize);

    // What the last pass that ended (or a measure() that read the list) found of the list's frame; the numbers
    // are the decoder's to fill in.
    const EncryptedListEnd& listEnd() const { return m_end; }
    // After a pass over a quoted list has ended: reads the data
    // after the list's line to its end and counts it into listEnd().bytesAfterListLine. Left to the caller, so
    // that a file refused for its list is not read on for nothing. Throws Failure when the data cannot be read.
    const EncryptedListEnd& countBytesAfterListLine();

    // Bytes this object holds of its own: the reader's buffers and the pieces' buffers. May be asked from any
    // thread.
    qint64 heldBytes() const { return m_heldBytes.load(std::memory_order_relaxed); }

private:
    enum class State { BeforeSignature, AtList, Reading, Ended };

    bool beginRead();
    qint64 readPiece(char* into, qint64 maxSize);
    void endRead(QByteArrayView piece);
    void beginPass();
    void endOfList();
    Text& freeBuffer(qint64 size, Text& spare);
    [[noreturn]] void failRead() const;

    std::unique_ptr<QFile> m_file; // when opened by name
    QIODevice& m_device;
    const std::atomic<bool>* m_stop = nullptr;
    std::optional<SourcePasses> m_passes; // a file opened by name
    std::optional<EncryptedFileReader> m_reader;
    State m_state = State::BeforeSignature;
    bool m_passWanted = false;
    // Rooms for the pieces handed out, a few of them: as many as a read-ahead holds at once.
    static constexpr std::size_t MaxBuffers = 8;
    std::vector<Text> m_buffers;
    qint64 m_passBytes = 0;
    qint64 m_listSize = 0;
    bool m_listSizeExact = false;
    EncryptedListEnd m_end;
    std::atomic<qint64> m_heldBytes = 0;
};
