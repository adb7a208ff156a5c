/*
 * Reads a text block by block: load() and readAgain() both run readPass(), which fills m_block,
 * converts its line ends into m_piece and hands the piece to the sink. A file opened by name has
 * m_passes set, so each pass seeks to the start and reports its raw bytes there. A given device
 * has no m_passes: it is read from where it stands, and readAgain() refuses it.
 */
#include "TextFileReader.h"

#include "Failure.h"
#include "FileOpening.h"
#include "LineEndConverter.h"
#include "SourceSpool.h"

#include <algorithm>

namespace {

// The smallest block read, for a small file.
constexpr qint64 MinBlockSize = 64 * 1024;

} // namespace

TextFileReader::TextFileReader(const QString& path, const std::atomic<bool>* stop) : m_device(m_file) {
    SourceSpool::open(m_file, path, stop, QIODevice::Unbuffered);
    m_passes.emplace(m_file);
}

TextFileReader::TextFileReader(QIODevice& device, DeviceBytes bytes, qint64 blockSize)
    : m_device(device), m_keepBytes(bytes == KeepBytes), m_blockSize(blockSize) {}

qint64 TextFileReader::read(char* into, qint64 size) {
    const qint64 got = m_device.read(into, size);
    if (got < 0)
        failToRead(m_device, m_passes ? &m_file : nullptr);
    return got;
}

void TextFileReader::load(const ByteSink& take, const TickOperation& lineTick, const ReadProgress& progress) {
    readPass(take, lineTick, progress);
}

void TextFileReader::readAgain(const ByteSink& take) {
    if (!m_passes)
        throw Failure("the text cannot be read a second time");
    readPass(take, {}, {});
}

void TextFileReader::readPass(const ByteSink& take, const TickOperation& lineTick, const ReadProgress& progress) {
    if (m_passes) {
        m_passes->startPass();
        if (!m_file.seek(0))
            failToRead(m_file, &m_file);
    }
    if (m_block.isEmpty()) {
        // A 10 KiB file gets the 64 KiB minimum, a 300 KiB file a block of its own size, and a 5
        // MiB file the 1 MiB of PassBlockSize.
        m_block.resize(m_passes ? std::min(PassBlockSize, std::max(m_file.size(), MinBlockSize)) : m_blockSize);
        if (!m_keepBytes)
            m_piece.reserve(2 * m_block.size() + 2);
        noteHeld();
    }
    LineEndConverter converter;
    qint64 length = 0;
    qint64 bytesRead = 0;
    const auto handOver = [&](QByteArrayView text) {
        length += text.size();
        if (take && !text.isEmpty())
            take(text);
        // Emptied only after the sink has run, because `text` may be a view of m_piece.
        m_piece.resize(0); // keeps the room
        converter.tickNewLines(lineTick);
    };
    for (;;) {
        const qint64 got = read(m_block.data(), m_block.size());
        if (got == 0)
            break;
        const QByteArrayView bytes(m_block.constData(), got);
        if (m_passes)
            m_passes->add(bytes);
        if (m_keepBytes) {
            handOver(bytes);
        } else {
            converter.convert(bytes.data(), got, m_piece);
            handOver(m_piece);
        }
        bytesRead += got;
        if (progress)
            progress(bytesRead);
    }
    // Only the end of the input shows which line is the last, so its ending is settled here and
    // handed over as one more piece.
    if (!m_keepBytes) {
        converter.finish(m_piece);
        handOver(m_piece);
    }
    if (m_passes)
        m_passes->endPass();
    // Set last, so a pass that throws leaves the earlier length in place.
    m_length = length;
}
