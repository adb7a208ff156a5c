#include "TextFileWriter.h"

#include "TextFile.h"

TextFileWriter::TextFileWriter(const QString& path) : m_writer(path) {}

void TextFileWriter::commit() {
    m_writer.write(SavedTextEnding);
    m_writer.commit();
}
