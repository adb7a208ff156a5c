#include "OneShot.h"

#include "AtomicFileWriter.h"
#include "CipherEncoder.h"
#include "EncryptedDeviceSource.h"
#include "EncryptedFileDecryptor.h"
#include "EncryptedFileReader.h"
#include "EncryptedFileWriter.h"
#include "Failure.h"
#include "FileOpening.h"
#include "LargeBuffer.h"
#include "LineEndConverter.h"
#include "SourceSpool.h"
#include "TextFileWriter.h"

#include <QFile>
#include <algorithm>

namespace {

// Ticks are handed to the caller in blocks of this many characters, so ticking costs nothing per character.
constexpr qint64 TickBlock = 64 * 1024;

// Lists from this size on are far larger than the caches and are not read again soon.
constexpr qint64 StreamingSize = qint64(8) << 20;

// Loading a whole text file: blocks of this size, the last ones smaller.
constexpr qint64 WholeBlockSize = qint64(8) << 20;
// The smallest block read: when less room than twice this is left, the text grows.
constexpr qint64 MinBlockSize = 64 * 1024;

// Room for the text of `bytes` bytes of a file: lines ending in a lone LF or CR grow by a byte each, so room for
// one such line per 8 bytes is kept, and the text grows (a copy) only for files of very short lines.
qint64 roomForText(qint64 bytes) {
    return bytes + bytes / 8;
}

} // namespace

// The whole text as one run of the chunked encoder, cut into tick blocks.
Text EncodeText(const Text& text, const StretchedKeyword& keyword, const TickOperation& tick) {
    const qint64 length = text.size();
    if (length == 0)
        return Text();
    if (keyword.length() < length)
        throw Failure("keyword shorter than the text");
    CipherEncoder encoder(keyword.keyword());
    // A gigabyte list would otherwise cost a quarter of a million page faults, more than the encoding.
    Text result = LargeBuffer::uninitialized(4 * length);
    const bool streaming = result.size() >= StreamingSize;
    for (qint64 blockStart = 0; blockStart < length; blockStart += TickBlock) {
        const qint64 blockLength = std::min(length - blockStart, TickBlock);
        encoder.encode(text.constData() + blockStart, blockLength, result.data() + 4 * blockStart, streaming);
        if (tick)
            tick(blockLength);
    }
    if (streaming)
        CipherEncoder::finishStreamingStores();
    return result;
}

// The whole list as one pass of the decryptor.
Text DecodeText(const Text& cipherList, const StretchedKeyword& keyword, const TickOperation& tick) {
    const qint64 size = cipherList.size();
    // Callers stretch the keyword over the whole list; a shorter one is a mistake, refused as EncodeText does.
    if (keyword.length() < size)
        throw Failure("keyword shorter than the cipher list");
    EncryptedFileDecryptor decryptor(keyword.keyword());
    Text result = LargeBuffer::uninitialized(size / 4 + 64);
    result.resize(0); // keeps the room
    decryptor.decodeList(cipherList, result, tick);
    return result;
}

void WriteEncryptedFile(const QString& path, const Text& cipherList) {
    AtomicFileWriter writer(QFile::encodeName(path));
    EncryptedFileWriter::writeList([&](QByteArrayView bytes) { writer.write(bytes); }, cipherList);
    writer.commit();
}

std::optional<Text> ReadEncryptedFile(const QString& path) {
    QFile file;
    openForReading(file, path);
    // Read once, as it comes: nothing to compare with a later reading.
    EncryptedDeviceSource source(file);
    if (!source.readSignature())
        return NotEncrypted;
    // The list is read straight into the buffer it is returned in, sized from what is left of the file.
    constexpr qint64 MinRoom = 64 * 1024;
    Text list = LargeBuffer::uninitialized(std::max(MinRoom, file.size() - file.pos()));
    qint64 length = 0;
    for (;;) {
        if (length == list.size()) // the file grew since its size was taken
            list.resize(list.size() + std::max(MinRoom, list.size() / 2));
        const qint64 got = source.nextPiece(list.data() + length, list.size() - length);
        if (got == 0)
            break;
        length += got;
    }
    list.truncate(length);
    // What follows the list (the closing quote, extra lines of a hand-made file) should not stay allocated.
    if (list.capacity() - list.size() > qsizetype(1) << 20 && list.capacity() / 2 > list.size())
        list.squeeze();
    return list;
}

Text readListPiece(EncryptedFileReader& reader, qint64 maxSize) {
    Text piece(maxSize, Qt::Uninitialized);
    piece.truncate(reader.readList(piece.data(), maxSize));
    return piece;
}

// Opened as TextFileReader opens a file (a pipe or a device copied first), read in large blocks straight into the
// text's room, which is sized from the file's size and grows in large steps when that is not known.
Text LoadTextFile(const QString& path, const TickOperation& tick) {
    QFile file;
    SourceSpool::open(file, path, nullptr, QIODevice::Unbuffered);
    const qint64 fileSize = file.isSequential() ? 0 : file.size();
    Text text;
    LargeBuffer::reserve(text, roomForText(fileSize) + 2 * MinBlockSize + 2);
    Text block(fileSize > 0 ? std::min(WholeBlockSize, std::max(fileSize, MinBlockSize)) : WholeBlockSize,
               Qt::Uninitialized);
    LineEndConverter converter;
    qint64 consumed = 0;
    for (;;) {
        // A block of n bytes converts to 2 n at most: blocks shrink to the room left, so the text is never
        // reallocated by the converter, and grows here only when the room runs short.
        qint64 room = text.capacity() - text.size() - 2;
        if (room < 2 * MinBlockSize) {
            // What is left of the file, or as much again for a file of unknown size, so that it grows in steps.
            LargeBuffer::reserve(text, text.size() + 2 * block.size() + 2 +
                                           roomForText(std::max(fileSize - consumed, fileSize > 0 ? 0 : text.size())));
            room = text.capacity() - text.size() - 2;
        }
        const qint64 got = file.read(block.data(), std::min(block.size(), room / 2));
        if (got < 0)
            failToRead(file, &file);
        if (got == 0)
            break;
        consumed += got;
        converter.convert(block.constData(), got, text);
        converter.tickNewLines(tick);
    }
    converter.finish(text);
    converter.tickNewLines(tick);
    if (text.capacity() - text.size() >= 64)
        text.squeeze();
    return text;
}

void SaveTextFile(const QString& path, const Text& text) {
    TextFileWriter writer(path);
    writer.write(text);
    writer.commit();
}
