#pragma once

#include "StretchedKeyword.h"
#include "Text.h"
#include "TickOperation.h"

#include <QString>

class CommandContext;
class FailureTrap;

// The encrypt commands never hold a cipher list, four bytes per character: they encode the text once for the
// bar, where the user waits for the encryption, and once more, piece by piece, into the file. Encoding is
// cheap next to writing those four bytes; holding them is not.

// Encodes the whole text and lets the list go: one tick per character, as EncodeText gives them.
void encodeForProgress(const Text& text, const StretchedKeyword& keyword, const TickOperation& tick);

// Writes the encrypted file of `text` (not empty) byte for byte as WriteEncryptedFile writes its cipher list,
// encoding it as it goes; atomically: on failure an earlier file of that name stays as it was. Throws Failure.
void writeEncryptedText(const QString& path, const Text& text, const StretchedKeyword& keyword);

// What both encrypt commands do once the keyword and the text are accepted: stretch the keyword over the text,
// empty the keyword box, encode for the bar, then save as saveEncryptedList does.
void encryptAndSave(CommandContext& context, FailureTrap& trap, const Text& keyword, const Text& text);

// The last steps both encrypt commands share once the text is encoded: tell the user, arm the trap, ask for the
// file name and write the encrypted file. A Cancel or a write error leaves through the armed trap.
void saveEncryptedList(CommandContext& context, FailureTrap& trap, const Text& text, const StretchedKeyword& keyword);
