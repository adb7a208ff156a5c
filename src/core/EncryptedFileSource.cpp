/*
 * Hands out a file's cipher list piece by piece, in repeatable passes over one open QFile.
 * nextPiece() runs beginPiece(), the pooled read and endPiece() inside m_failure. startPass() only
 * sets m_passWanted, so the seek and the second signature read happen with the next piece. m_state
 * tells whether a pass can go on from just after the signature or must start at byte 0.
 */
#include "EncryptedFileSource.h"

#include "EncryptedFile.h"
#include "Failure.h"
#include "FileOpening.h"
#include "SourceSpool.h"
#include "StopCheck.h"

namespace {

std::unique_ptr<QFile> openedFile(const QString& path, const std::atomic<bool>* stop) {
    auto file = std::make_unique<QFile>();
    SourceSpool::open(*file, path, stop);
    return file;
}

} // namespace

// m_passes is built from *m_file, so m_file must stay declared before it.
EncryptedFileSource::EncryptedFileSource(const QString& path, const std::atomic<bool>* stop)
    : m_file(openedFile(path, stop)), m_stop(stop), m_passes(*m_file) {}

EncryptedFileSource::~EncryptedFileSource() = default;

bool EncryptedFileSource::readSignature() {
    m_reader.emplace(*m_file);
    m_state = State::BeforeSignature;
    const bool encrypted = m_reader->readSignature();
    m_state = State::AtList;
    return encrypted;
}

bool EncryptedFileSource::measure() {
    if (const std::optional<qint64> length = listLengthFromLayout(*m_file)) {
        if (!readSignature())
            return false;
        m_listSize = *length;
        // The layout's length is an upper bound: 0 is exact already, while a larger one waits for
        // endPiece().
        m_listSizeExact = *length == 0;
        // As the layout has it, until a pass finds otherwise.
        m_end = EncryptedListEnd{
            .listSize = *length, .quoted = true, .closingQuoteEndsLine = true, .byteAfterClosingQuote = '\r'};
        return true;
    }
    if (!readSignature())
        return false;
    while (!nextPiece().isEmpty())
        checkStop(m_stop);
    return true;
}

void EncryptedFileSource::startPass() {
    m_passWanted = true;
}

void EncryptedFileSource::beginPass() {
    m_passWanted = false;
    m_passes.startPass();
    if (m_state != State::AtList) {
        // Something of the list has been read: from the file's start again, through the signature once more.
        if (!m_file->seek(0))
            failToRead(*m_file, m_file.get());
        // A fresh reader, because the old one keeps its buffers, counts and state from the earlier
        // position.
        m_reader.emplace(*m_file);
        if (!m_reader->readSignature())
            m_passes.failChanged();
    }
    m_state = State::Reading;
}

bool EncryptedFileSource::beginPiece() {
    if (m_passWanted || m_state == State::AtList)
        beginPass();
    // Once a pass has ended nothing is read, so nextPiece() keeps returning an empty Text until
    // startPass().
    if (m_state != State::Reading)
        return false;
    m_passes.checkUnchanged();
    return true;
}

void EncryptedFileSource::endPiece(QByteArrayView piece) {
    m_passes.add(piece);
    // Stored for heldBytes(), which other threads may call; relaxed order is enough for a count
    // that guards no other data.
    m_heldBytes.store(m_reader->heldBytes() + m_pool.heldBytes(), std::memory_order_relaxed);
    if (!piece.isEmpty())
        return;
    // The reader has reached the end of the list.
    m_state = State::Ended;
    m_end = m_reader->listEnd();
    m_listSize = m_end.listSize;
    m_listSizeExact = true;
    m_passes.endPass();
}

Text EncryptedFileSource::nextPiece(qint64 maxSize) {
    return m_failure.run([&] {
        if (!beginPiece())
            return Text();
        Text piece =
            m_pool.read(*m_file, maxSize, [this](char* into, qint64 size) { return m_reader->readList(into, size); });
        endPiece(piece);
        return piece;
    });
}
