#pragma once

#include "EncryptCommandSteps.h"
#include "Text.h"
#include "TextFileReader.h"
#include "TickOperation.h"

#include <QString>

// The text file the encrypt command encrypts, never held whole: load() reads it for the line ticks and keeps only
// the start that Text1 shows and the length the keyword is stretched over; passes() reads it again for each later
// step (the encoding for the bar, then the file), every reading checked against the first, so a file changed in
// between fails before anything is saved. The file stays open throughout. A file that cannot be read again (a
// pipe, a device) is copied into an unnamed temporary file when it is opened, and read from there. A stop
// (CommandStop) ends the opening and the first reading with Failure. The window's thread never reads the file
// itself: its passes read on a worker (PassAhead).
class TextFileEncryption {
public:
    // Opens the file, copying what cannot be read again: not on the window's thread (PaintedWait). Throws Failure
    // when it cannot be opened.
    explicit TextFileEncryption(const QString& path);

    // The first reading, one tick per line. Throws Failure for an empty or unreadable file.
    void load(const TickOperation& lineTick);
    // The start of the text, as much as the display shows.
    const Text& shown() const { return m_shown; }
    qint64 length() const { return m_reader.length(); }
    // The text read again, for as long as this object lives.
    TextPasses passes();

    // Bytes held: the start shown and the reader's buffers (the pieces on their way from the worker, two at most,
    // are not counted).
    qint64 heldBytes() const { return m_shown.capacity() + m_reader.heldBytes(); }

private:
    TextFileReader m_reader;
    Text m_shown;
};
