#include "FileOpening.h"

#include "Failure.h"

#include <QFileInfo>

void openForReading(QFile& file, const QString& path, QIODevice::OpenMode extra) {
    if (path.isEmpty())
        throw Failure("no file name");
    if (QFileInfo(path).isDir())
        throw Failure(path.toStdString() + ": is a folder, not a file");
    file.setFileName(path);
    if (!file.open(QIODevice::ReadOnly | extra))
        throw Failure(path.toStdString() + ": cannot open: " + file.errorString().toStdString());
}
