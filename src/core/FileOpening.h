#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

// Opens `file` on `path` for reading, as every reader of the tool's files does. An empty name and a folder are
// refused by name first, so that the failure says what is wrong. Throws Failure worded
// "PATH: problem", as kr5 reports it.
void openForReading(QFile& file, const QString& path, QIODevice::OpenMode extra = {});

// The same for a name as the system holds it: the exact bytes reach open(), however they decode, and the failure
// shows them as displayName() does. The file is opened once and then looked at, so that what is refused as a
// folder and what is read are one file.
void openForReading(QFile& file, const QByteArray& path, QIODevice::OpenMode extra = {});

// Throws Failure worded "cannot read NAME: reason" for a read of `device` that failed, the NAME part only when the
// device is a named file (`file`), as every reader of the tool's files reports it.
[[noreturn]] void failToRead(const QIODevice& device, const QFileDevice* file);
