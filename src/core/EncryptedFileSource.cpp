#include "EncryptedFileSource.h"

#include "EncryptedFile.h"
#include "Failure.h"
#include "FileOpening.h"
#include "SourceSpool.h"

#include <algorithm>

namespace {

std::unique_ptr<QFile> openedFile(const QString& path, const std::atomic<bool>* stop) {
    auto file = std::make_unique<QFile>();
    SourceSpool::open(*file, path, stop);
    return file;
}

} // namespace

EncryptedFileSource::EncryptedFileSource(QIODevice& device) : m_device(device) {}

EncryptedFileSource::EncryptedFileSource(const QString& path, const std::atomic<bool>* stop)
    : m_file(openedFile(path, stop)), m_device(*m_file), m_stop(stop) {
    m_passes.emplace(*m_file);
}

EncryptedFileSource::~EncryptedFileSource() = default;

void EncryptedFileSource::failRead() const {
    failToRead(m_device, m_file.get());
}

bool EncryptedFileSource::readSignature() {
    m_reader.emplace(m_device);
    m_state = State::BeforeSignature;
    const bool encrypted = m_reader->readSignature();
    m_state = State::AtList;
    return encrypted;
}

bool EncryptedFileSource::measure() {
    if (m_passes) {
        if (const std::optional<qint64> length = listLengthFromLayout(m_device)) {
            if (!readSignature())
                return false;
            m_listSize = *length;
            m_listSizeExact = *length == 0;
            // As the layout has it, until a pass finds otherwise.
            m_end = EncryptedListEnd{
                .listSize = *length, .quoted = true, .closingQuoteEndsLine = true, .byteAfterClosingQuote = '\r'};
            return true;
        }
    }
    if (!readSignature())
        return false;
    while (!nextPiece().isEmpty()) {
        if (m_stop && m_stop->load(std::memory_order_relaxed))
            throw Failure("stopped");
    }
    return true;
}

bool EncryptedFileSource::listIsQuoted() const {
    return !m_reader ? m_end.quoted : m_reader->listIsQuoted();
}

void EncryptedFileSource::startPass() {
    m_passWanted = true;
}

void EncryptedFileSource::beginPass() {
    m_passWanted = false;
    m_passBytes = 0;
    if (m_passes)
        m_passes->startPass();
    if (m_state != State::AtList) {
        // Something of the list has been read: from the file's start again, through the signature once more.
        if (!m_passes)
            throw Failure("the encrypted data cannot be read a second time");
        if (!m_device.seek(0))
            failRead();
        m_reader.emplace(m_device);
        if (!m_reader->readSignature())
            m_passes->failChanged();
    }
    m_state = State::Reading;
}

bool EncryptedFileSource::beginRead() {
    if (m_passWanted || m_state == State::AtList)
        beginPass();
    if (m_state != State::Reading)
        return false;
    if (m_passes)
        m_passes->checkUnchanged();
    return true;
}

void EncryptedFileSource::endRead(QByteArrayView piece) {
    if (m_passes)
        m_passes->add(piece);
    qint64 held = m_reader->heldBytes();
    for (const Text& buffer : m_buffers)
        held += buffer.capacity();
    m_heldBytes.store(held, std::memory_order_relaxed);
    m_passBytes += piece.size();
    if (piece.isEmpty())
        endOfList();
}

// The reader has reached the end of the list.
void EncryptedFileSource::endOfList() {
    m_state = State::Ended;
    m_listSize = m_passBytes;
    m_listSizeExact = true;
    m_end = EncryptedListEnd{.listSize = m_passBytes,
                             .quoted = m_reader->listIsQuoted(),
                             .holdsQuote = m_reader->listHoldsQuote(),
                             .closingQuoteEndsLine = m_reader->closingQuoteEndsLine(),
                             .byteAfterClosingQuote = m_reader->byteAfterClosingQuote()};
    if (m_passes)
        m_passes->endPass();
}

const EncryptedListEnd& EncryptedFileSource::countBytesAfterListLine() {
    Q_ASSERT(m_state == State::Ended && m_reader);
    if (m_end.bytesAfterListLine < 0)
        m_end.bytesAfterListLine = m_reader->bytesAfterListLine();
    return m_end;
}

// A room of at least `size` bytes that no piece handed out still uses, or `spare` once all of them are in use.
Text& EncryptedFileSource::freeBuffer(qint64 size, Text& spare) {
    for (Text& buffer : m_buffers) {
        if (buffer.isDetached() && buffer.capacity() >= size)
            return buffer;
    }
    if (m_buffers.size() == MaxBuffers)
        return spare;
    m_buffers.reserve(MaxBuffers);
    return m_buffers.emplace_back(size, Qt::Uninitialized);
}

Text EncryptedFileSource::nextPiece(qint64 maxSize) {
    if (!beginRead())
        return Text();
    // A small file gets a small room: what is left of it, and what the reader may hold of its own.
    qint64 room = maxSize;
    if (!m_device.isSequential())
        room = std::min(maxSize, std::max<qint64>(0, m_device.bytesAvailable()) + 64 * 1024);
    Text spare;
    Text& piece = freeBuffer(room, spare);
    piece.resize(room);
    piece.truncate(readPiece(piece.data(), room));
    return piece;
}

qint64 EncryptedFileSource::nextPiece(char* into, qint64 maxSize) {
    return beginRead() ? readPiece(into, maxSize) : 0;
}

qint64 EncryptedFileSource::readPiece(char* into, qint64 maxSize) {
    const qint64 got = m_reader->readList(into, maxSize);
    endRead(QByteArrayView(into, got));
    return got;
}
