#pragma once

#include "Text.h"
#include "TickOperation.h"

#include <QString>

// Every line of the file (ended by CR LF, lone LF or lone CR) followed by CR LF; one tick per line.
// Throws Failure for an empty or unreadable file.
Text LoadTextFile(const QString& path, const TickOperation& tick);

// Writes the text followed by CR LF, atomically. Throws Failure.
void SaveTextFile(const QString& path, const Text& text);
