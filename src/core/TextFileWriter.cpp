/*
 * Passes a text on to m_writer; commit() adds the ending before it commits the file.
 */
#include "TextFileWriter.h"

#include "TextFile.h"

#include <QFile>

TextFileWriter::TextFileWriter(const QString& path) : m_writer(QFile::encodeName(path)) {}

void TextFileWriter::commit() {
    m_writer.write(SavedTextEnding);
    m_writer.commit();
}
