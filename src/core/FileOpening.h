#pragma once

#include <QFile>
#include <QString>

// Opens `file` on `path` for reading, as every reader of the tool's files does. An empty name and a folder are
// refused by name first, so that the failure says what is wrong. Throws Failure worded
// "PATH: problem", as kr5 reports it.
void openForReading(QFile& file, const QString& path, QIODevice::OpenMode extra = {});
