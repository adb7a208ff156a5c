#pragma once

#include "ByteSink.h"
#include "StretchedKeyword.h"
#include "Text.h"
#include "TickOperation.h"

#include <QString>
#include <functional>

class CommandContext;
class FailureTrap;

// The steps both encrypt commands (the typed text, a text file) share, and the encoding and writing under them.
//
// The encrypt commands never hold a cipher list, four bytes per character: they encode the text once for the
// bar, where the user waits for the encryption, and once more, piece by piece, into the file. Encoding is
// cheap next to writing those four bytes; holding them is not.

// The text an encrypt command encrypts, handed over in pieces as often as it is asked for: the text box's text,
// held, or a text file read again each time. Every reading hands over the same `length` characters, or throws
// Failure.
struct TextPasses {
    qint64 length = 0;
    std::function<void(const ByteSink& take)> read;

    // A text the caller holds (and keeps while the passes are used).
    static TextPasses held(const Text& text);
};

// Encodes the whole text and lets the list go: one tick per character, as EncodeText gives them.
void encodeForProgress(const TextPasses& text, const StretchedKeyword& keyword, const TickOperation& tick);

// Writes the encrypted file of the text (not empty) byte for byte as WriteEncryptedFile writes its cipher list,
// encoding it as it goes (EncryptedFileWriter); atomically: on failure, a text that changed while it was read
// included, an earlier file of that name stays as it was. Throws Failure.
void writeEncryptedText(const QString& path, const TextPasses& text, const StretchedKeyword& keyword);

// What both encrypt commands do once the keyword and the text are accepted: stretch the keyword over the text,
// empty the keyword box, encode for the bar, then save as saveEncryptedList does.
void encryptAndSave(CommandContext& context, FailureTrap& trap, const Text& keyword, const TextPasses& text);

// The last steps both encrypt commands share once the text is encoded: tell the user, arm the trap, ask for the
// file name and write the encrypted file. A Cancel or a write error leaves through the armed trap.
void saveEncryptedList(CommandContext& context, FailureTrap& trap, const TextPasses& text,
                       const StretchedKeyword& keyword);

// Runs an encrypt command's steps in its trap, then the end steps both commands share, which are also their
// clean-up after a failure: the bar back to 0 and the default pointer. Every file closes with the object that
// opened it.
void runEncryptSteps(CommandContext& context, FailureTrap& trap, const std::function<void()>& steps);
