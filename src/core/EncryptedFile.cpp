#include "EncryptedFile.h"

#include "AtomicFileWriter.h"
#include "EncryptedFileSource.h"
#include "EncryptedFileWriter.h"
#include "Failure.h"
#include "FileOpening.h"
#include "LargeBuffer.h"

#include <QFile>
#include <algorithm>
#include <cstring>

const char* const SignatureLine = " www.krelvo.example";

QByteArray EncryptedFileOpening() {
    return QByteArray("\"") + SignatureLine + "\"\r\n\"";
}

// Not a signature check of its own (any file that passes one also passes the reader's): a shortcut to the
// length, for files that begin and end exactly as the writers leave them.
std::optional<qint64> listLengthFromLayout(QIODevice& device) {
    const QByteArray opening = EncryptedFileOpening();
    const qint64 closingSize = qint64(std::strlen(EncryptedFileClosing));
    const qint64 size = device.size();
    if (device.isSequential() || size < opening.size() + closingSize || device.peek(opening.size()) != opening)
        return std::nullopt;
    std::optional<qint64> length;
    if (device.seek(size - closingSize) && device.read(closingSize) == EncryptedFileClosing) {
        length = size - opening.size() - closingSize;
        if (*length > 0 && device.seek(opening.size()) && device.read(1) == "\"")
            length = 0;
    }
    if (!device.seek(0)) {
        const auto* file = qobject_cast<const QFileDevice*>(&device);
        throw Failure("cannot read " + (file ? file->fileName().toStdString() + ": " : std::string()) +
                      device.errorString().toStdString());
    }
    return length;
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
