#pragma once

#include "EncryptedFileReader.h"
#include "EncryptedListEnd.h"
#include "EncryptedListSource.h"
#include "PiecePool.h"
#include "SourcePasses.h"
#include "StickyFailure.h"
#include "Text.h"

#include <QFile>
#include <QString>
#include <atomic>
#include <memory>
#include <optional>

// The cipher list of an encrypted file opened by name, handed out a piece at a time, as often as it is needed: the
// file side of the window's decrypting (EncryptedFileDecryptor is the other). The signature is checked first; then
// every pass reads the list from its start with the reader's field rules and ends with an EncryptedListEnd.
//
// The file stays open as long as this object lives, so that every pass reads the file that was opened, whatever
// happens to its name meanwhile. Its identity is taken when it is opened and checked before every piece; each
// pass's bytes are checked against the first pass's at its end (SourcePasses): a file changed between two readings
// throws Failure "NAME: changed while it was read" instead of giving another list. A file that cannot be read
// again (a named pipe, a device) is copied into an unnamed temporary file when it is opened (SourceSpool), and
// every pass reads the copy. Once a piece could not be read, every later one fails the same way, in any pass.
//
// Pieces may be read on another thread than the one that made the object (a read-ahead), as long as only one
// thread uses it at a time and hands it back (joining, or a lock) before another does.
class EncryptedFileSource : public EncryptedListSource {
public:
    // Opens the file at `path` for reading (SourceSpool) and takes its identity. A set `stop` ends the opening and
    // a measure() that reads the list through. Throws Failure.
    explicit EncryptedFileSource(const QString& path, const std::atomic<bool>* stop = nullptr);
    ~EncryptedFileSource() override;

    EncryptedFileSource(const EncryptedFileSource&) = delete;
    EncryptedFileSource& operator=(const EncryptedFileSource&) = delete;

    // Reads the signature, then finds out what must be known before decoding: the list's length, whether it holds
    // a quote, and that it is there and complete. For a file laid out exactly as the tool writes it the length
    // follows from its size (listLengthFromLayout) without reading the list; any other file is read through once,
    // which counts as its first pass. False, with nothing more read, when the signature is missing. Throws as the
    // reader does: PastTheEnd, CutShort, Failure.
    bool measure();

    // The list's length: after measure(), at least the true one, and exact once a pass has ended.
    qint64 listSize() const { return m_listSize; }
    bool listSizeExact() const { return m_listSizeExact; }
    // Whether the list holds a double quote (only an unquoted one can): known after measure() and every pass.
    bool listHoldsQuote() const { return m_end.holdsQuote; }

    // Makes the next piece read the start of another pass over the list. Reads nothing itself: the file is read
    // again from its start by the thread that reads the next piece. Not needed before the first pass after a
    // measure() that did not read the list.
    void startPass();

    // The next piece of the pass (EncryptedListSource::nextPiece), empty at its end until another pass is started.
    // At the end the pass is checked: a file that changed since it was opened throws Failure here. A piece's room
    // is used again for a later piece once nobody holds the piece any more (PiecePool).
    Text nextPiece(qint64 maxSize = ListPieceSize) override;

    // What the last pass that ended (or measure()) found of the list's frame.
    const EncryptedListEnd& listEnd() const override { return m_end; }

    // Bytes this object holds of its own: the reader's buffers and the pieces' rooms. May be asked from any
    // thread.
    qint64 heldBytes() const { return m_heldBytes.load(std::memory_order_relaxed); }

private:
    // Where the reading stands: before the signature, just after it (measure() read no more), inside a pass, or
    // at a pass's end.
    enum class State { BeforeSignature, AtList, Reading, Ended };

    bool readSignature();
    bool beginPiece();
    void beginPass();
    void endPiece(QByteArrayView piece);

    std::unique_ptr<QFile> m_file;
    const std::atomic<bool>* m_stop = nullptr;
    SourcePasses m_passes;
    PiecePool m_pool;
    StickyFailure m_failure;
    std::optional<EncryptedFileReader> m_reader; // the reading under way, from its signature on
    State m_state = State::BeforeSignature;
    bool m_passWanted = false; // startPass() asked for another pass
    qint64 m_listSize = 0;
    bool m_listSizeExact = false;
    EncryptedListEnd m_end;
    std::atomic<qint64> m_heldBytes = 0;
};
