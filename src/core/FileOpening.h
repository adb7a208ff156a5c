#pragma once

#include <QFile>
#include <QString>

// Opens `file` on `path` for reading, as every reader of the tool's files does. An empty name and a folder are
// refused before opening: a folder would open and then read as an empty file. Throws Failure.
void openForReading(QFile& file, const QString& path, QIODevice::OpenMode extra = {});
