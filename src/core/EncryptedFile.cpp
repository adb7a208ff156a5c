#include "EncryptedFile.h"

#include "AtomicFileWriter.h"
#include "EncryptedFileReader.h"
#include "Failure.h"
#include "FileOpening.h"
#include "LargeBuffer.h"

#include <QFile>
#include <algorithm>

const char* const SignatureLine = " www.krelvo.example";

QByteArray EncryptedFileOpening() {
    return QByteArray("\"") + SignatureLine + "\"\r\n\"";
}

void WriteEncryptedFile(const QString& path, const Text& cipherList) {
    AtomicFileWriter writer(QFile::encodeName(path));
    writer.write(EncryptedFileOpening());
    // The list may be gigabytes long: it goes to the file as it is, never joined with its quotes first.
    writer.write(cipherList);
    writer.write(EncryptedFileClosing);
    writer.commit();
}

std::optional<Text> ReadEncryptedFile(const QString& path) {
    QFile file;
    openForReading(file, path);

    EncryptedFileReader reader(file);
    if (!reader.readSignature())
        return NotEncrypted;
    // The list is read straight into the buffer it is returned in, sized from what is left of the file.
    constexpr qint64 MinRoom = 64 * 1024;
    Text list = LargeBuffer::uninitialized(std::max(MinRoom, file.size() - file.pos()));
    qint64 length = 0;
    for (;;) {
        if (length == list.size()) // the file grew since its size was taken
            list.resize(list.size() + std::max(MinRoom, list.size() / 2));
        const qint64 got = reader.readList(list.data() + length, list.size() - length);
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
