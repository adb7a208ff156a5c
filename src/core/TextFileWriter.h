#pragma once

#include "AtomicFileWriter.h"

#include <QByteArrayView>
#include <QString>

// A text file written as SaveTextFile writes it, from a text that arrives in pieces: the text, then
// SavedTextEnding, atomically (AtomicFileWriter): until commit() an earlier file of that name stays as it was,
// and a writer that goes without commit() leaves nothing behind. Throws Failure.
class TextFileWriter {
public:
    explicit TextFileWriter(const QString& path);

    // The next piece of the text.
    void write(QByteArrayView text) { m_writer.write(text); }
    // Ends the text and makes the file's contents the written ones.
    void commit();

private:
    AtomicFileWriter m_writer;
};
