#include "TextFile.h"

#include "AtomicFileWriter.h"
#include "TextFileReader.h"

Text LoadTextFile(const QString& path, const TickOperation& tick) {
    TextFileReader reader(path, TextFileReader::HoldWholeText);
    reader.load({}, tick);
    return reader.takeText();
}

void SaveTextFile(const QString& path, const Text& text) {
    AtomicFileWriter writer(QFile::encodeName(path));
    writer.write(text);
    writer.write(SavedTextEnding);
    writer.commit();
}
