#pragma once

#include "Text.h"
#include "TickOperation.h"

#include <QString>

// Every line of the file (ended by CR LF, lone LF or lone CR) followed by CR LF; one tick per line.
// Throws Failure for an empty or unreadable file. TextFileReader holding the whole text; the window's commands
// read a file again instead of holding it.
Text LoadTextFile(const QString& path, const TickOperation& tick);

// What a saved text file ends with after its text; kr5 ends a decrypted text with it too.
inline constexpr char SavedTextEnding[] = "\r\n";

// Writes the text followed by SavedTextEnding, atomically: TextFileWriter with the whole text. Throws Failure.
void SaveTextFile(const QString& path, const Text& text);
