#include "TextFileReader.h"

#include "Failure.h"
#include "FileOpening.h"
#include "LargeBuffer.h"
#include "LineEndConverter.h"
#include "SourceSpool.h"

#include <algorithm>

namespace {

// Reading the whole text at once: blocks of this size, the last ones smaller.
constexpr qint64 WholeBlockSize = qint64(8) << 20;
// The smallest block read: when less room than twice this is left, the text grows.
constexpr qint64 MinBlockSize = 64 * 1024;

// Room for the text of `bytes` bytes of a file: lines ending in a lone LF or CR grow by a byte each, so room for
// one such line per 8 bytes is kept, and the text grows (a copy) only for files of very short lines.
qint64 roomFor(qint64 bytes) {
    return bytes + bytes / 8;
}

// Hands the converter's line count to `tick` as it grows.
class LineTicks {
public:
    LineTicks(const LineEndConverter& converter, const TickOperation& tick) : m_converter(converter), m_tick(tick) {}
    void update() {
        if (m_tick && m_converter.lines() > m_ticked)
            m_tick(m_converter.lines() - m_ticked);
        m_ticked = m_converter.lines();
    }

private:
    const LineEndConverter& m_converter;
    const TickOperation& m_tick;
    qint64 m_ticked = 0;
};

} // namespace

TextFileReader::TextFileReader(const QString& path, Holding holding, const std::atomic<bool>* stop) : m_device(m_file) {
    SourceSpool::open(m_file, path, stop, QIODevice::Unbuffered);
    m_passes.emplace(m_file);
    m_holding = holding == HoldWholeText;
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
    if (m_holding)
        loadWhole(take, lineTick, progress);
    else
        readPass(take, lineTick, progress);
}

void TextFileReader::readAgain(const ByteSink& take) {
    if (!m_passes) {
        throw Failure("the text cannot be read a second time");
    } else if (!m_holding) {
        readPass(take, {}, {});
    } else if (take) {
        take(m_text);
    }
}

void TextFileReader::readPass(const ByteSink& take, const TickOperation& lineTick, const ReadProgress& progress) {
    if (m_passes) {
        m_passes->startPass();
        if (!m_file.seek(0))
            failToRead(m_file, &m_file);
    }
    if (m_block.isEmpty()) {
        m_block.resize(m_passes ? std::min(PassBlockSize, std::max(m_file.size(), MinBlockSize)) : m_blockSize);
        if (!m_keepBytes)
            m_piece.reserve(2 * m_block.size() + 2);
        noteHeld();
    }
    LineEndConverter converter;
    LineTicks ticks(converter, lineTick);
    qint64 length = 0;
    qint64 bytesRead = 0;
    const auto handOver = [&](QByteArrayView text) {
        length += text.size();
        if (take && !text.isEmpty())
            take(text);
        m_piece.resize(0); // keeps the room
        ticks.update();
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
    if (!m_keepBytes) {
        converter.finish(m_piece);
        handOver(m_piece);
    }
    if (m_passes)
        m_passes->endPass();
    m_length = length;
}

void TextFileReader::loadWhole(const ByteSink& take, const TickOperation& lineTick, const ReadProgress& progress) {
    const qint64 fileSize = m_file.isSequential() ? 0 : m_file.size();
    Text& text = m_text;
    LargeBuffer::reserve(text, roomFor(fileSize) + 2 * MinBlockSize + 2);
    Text block(fileSize > 0 ? std::min(WholeBlockSize, std::max(fileSize, MinBlockSize)) : WholeBlockSize,
               Qt::Uninitialized);
    LineEndConverter converter;
    LineTicks ticks(converter, lineTick);
    qint64 consumed = 0;
    const auto handOver = [&](qint64 from) {
        noteHeld();
        if (take && text.size() > from)
            take(QByteArrayView(text).sliced(from));
        ticks.update();
    };
    for (;;) {
        // A block of n bytes converts to 2 n at most: blocks shrink to the room left, so the text is never
        // reallocated by the converter, and grows here only when the room runs short.
        qint64 room = text.capacity() - text.size() - 2;
        if (room < 2 * MinBlockSize) {
            // What is left of the file, or as much again for a file of unknown size, so that it grows in steps.
            LargeBuffer::reserve(text, text.size() + 2 * block.size() + 2 +
                                           roomFor(std::max(fileSize - consumed, fileSize > 0 ? 0 : text.size())));
            room = text.capacity() - text.size() - 2;
        }
        const qint64 got = read(block.data(), std::min(block.size(), room / 2));
        if (got == 0)
            break;
        consumed += got;
        const qint64 before = text.size();
        converter.convert(block.constData(), got, text);
        handOver(before);
        if (progress)
            progress(consumed);
    }
    const qint64 before = text.size();
    converter.finish(text);
    handOver(before);
    if (text.capacity() - text.size() >= 64)
        text.squeeze();
    noteHeld();
    m_length = text.size();
}
