/*
 * Loads a whole text file into memory through a reader, and saves one through a writer whose
 * commit() must come last.
 */
#include "TextFile.h"

#include "TextFileReader.h"
#include "TextFileWriter.h"

Text LoadTextFile(const QString& path, const TickOperation& tick) {
    TextFileReader reader(path, TextFileReader::HoldWholeText);
    reader.load({}, tick);
    return reader.takeText();
}

void SaveTextFile(const QString& path, const Text& text) {
    TextFileWriter writer(path);
    writer.write(text);
    writer.commit();
}
