#include "TextFile.h"

#include "Failure.h"
#include "FileOpening.h"
#include "LargeBuffer.h"
#include "LineEndConverter.h"
#include "TextFileWriter.h"

#include <QFile>
#include <algorithm>

namespace {

constexpr qint64 BlockSize = qint64(8) << 20;
// The smallest block read: when less room than twice this is left, the text grows.
constexpr qint64 MinBlockSize = 64 * 1024;

// Room for the text of `bytes` bytes of a file: lines ending in a lone LF or CR grow by a byte each, so room for
// one such line per 8 bytes is kept, and the text grows (a copy) only for files of very short lines.
qint64 roomFor(qint64 bytes) {
    return bytes + bytes / 8;
}

} // namespace

Text LoadTextFile(const QString& path, const TickOperation& tick) {
    QFile file;
    openForReading(file, path, QIODevice::Unbuffered);

    const qint64 fileSize = file.isSequential() ? 0 : file.size();
    Text text;
    LargeBuffer::reserve(text, roomFor(fileSize) + 2 * MinBlockSize + 2);
    Text block(fileSize > 0 ? std::min(BlockSize, std::max(fileSize, MinBlockSize)) : BlockSize, Qt::Uninitialized);
    LineEndConverter converter;
    qint64 consumed = 0;
    qint64 ticked = 0;
    const auto tickLines = [&] {
        if (tick && converter.lines() > ticked)
            tick(converter.lines() - ticked);
        ticked = converter.lines();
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
        const qint64 got = file.read(block.data(), std::min(block.size(), room / 2));
        if (got < 0)
            throw Failure("cannot read " + path.toStdString() + ": " + file.errorString().toStdString());
        if (got == 0)
            break;
        consumed += got;
        converter.convert(block.constData(), got, text);
        tickLines();
    }
    converter.finish(text);
    tickLines();
    if (text.capacity() - text.size() >= 64)
        text.squeeze();
    return text;
}

void SaveTextFile(const QString& path, const Text& text) {
    TextFileWriter writer(path);
    writer.write(text);
    writer.commit();
}
