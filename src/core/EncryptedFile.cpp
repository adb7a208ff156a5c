#include "EncryptedFile.h"

#include "FileOpening.h"

#include <QFileDevice>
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
    if (!device.seek(0))
        failToRead(device, qobject_cast<const QFileDevice*>(&device));
    return length;
}
