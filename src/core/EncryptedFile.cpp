#include "EncryptedFile.h"

#include "AtomicFileWriter.h"
#include "DelimitedFieldReader.h"
#include "Failure.h"

#include <QFile>
#include <QFileInfo>
#include <cstring>

const char* const SignatureLine = " www.krelvo.example";

QByteArray EncryptedFileOpening() {
    return QByteArray("\"") + SignatureLine + "\"\r\n\"";
}

void WriteEncryptedFile(const QString& path, const Text& cipherList) {
    AtomicFileWriter writer(path);
    writer.write(EncryptedFileOpening());
    // The list may be gigabytes long: it goes to the file as it is, never joined with its quotes first.
    writer.write(cipherList);
    writer.write(EncryptedFileClosing);
    writer.commit();
}

std::optional<Text> ReadEncryptedFile(const QString& path) {
    if (path.isEmpty())
        throw Failure("no file name");
    if (QFileInfo(path).isDir())
        throw Failure("cannot read a folder: " + path.toStdString());
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw Failure("cannot open " + path.toStdString() + ": " + file.errorString().toStdString());

    DelimitedFieldReader reader(file);
    const qsizetype signatureLength = qsizetype(std::strlen(SignatureLine));
    const std::optional<Text> first = reader.readShortField(signatureLength);
    if (!first || *first != QByteArrayView(SignatureLine, signatureLength))
        return NotEncrypted;
    return reader.readLastField();
}
