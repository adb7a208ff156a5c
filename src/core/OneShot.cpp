#include "OneShot.h"

#include "AtomicFileWriter.h"
#include "CipherEncoder.h"
#include "EncryptedFileDecryptor.h"
#include "EncryptedFileReader.h"
#include "EncryptedFileSource.h"
#include "EncryptedFileWriter.h"
#include "Failure.h"
#include "FileOpening.h"
#include "LargeBuffer.h"
#include "TextFileReader.h"
#include "TextFileWriter.h"

#include <QFile>
#include <algorithm>

namespace {

// Ticks are handed to the caller in blocks of this many characters, so ticking costs nothing per character.
constexpr qint64 TickBlock = 64 * 1024;

// Lists from this size on are far larger than the caches and are not read again soon.
constexpr qint64 StreamingSize = qint64(8) << 20;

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
    EncryptedFileSource source(file);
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

Text LoadTextFile(const QString& path, const TickOperation& tick) {
    TextFileReader reader(path, TextFileReader::HoldWholeText);
    reader.load({}, tick);
    return reader.takeText();
}

void SaveTextFile(const QString& path, const Text& text) {
    TextFileWriter writer(path);
    writer.write(text);
    writer.commit();
}
