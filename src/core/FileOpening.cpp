#include "FileOpening.h"

#include "Failure.h"

#include <QFileInfo>

void openForReading(QFile& file, const QString& path, QIODevice::OpenMode extra) {
    if (path.isEmpty())
        throw Failure("no file name");
    if (QFileInfo(path).isDir())
        throw Failure("cannot read a folder: " + path.toStdString());
    file.setFileName(path);
    if (!file.open(QIODevice::ReadOnly | extra))
        throw Failure("cannot open " + path.toStdString() + ": " + file.errorString().toStdString());
}
