#pragma once

#include "StretchedKeyword.h"
#include "Text.h"
#include "TickOperation.h"

#include <QString>
#include <optional>

class EncryptedFileReader;

// The whole-text, whole-file forms of the core's classes, each run over a text or a list held in memory in one go.
// They are the reference path that tests, fuzzing and benchmarks hold the streaming classes to, and the plain way
// for a product caller that holds its text anyway (saving the window's text box). The commands that read or write
// files of any size use the streaming classes themselves. The formats' facts they rely on stay in the units below
// (Cipher.h, EncryptedFile.h, TextFile.h); nothing below includes this header.

// Turns every character into code + keyword code + CipherOffset written in decimal and closed by a comma.
// One tick per character. The result is 4 * text.size() long.
Text EncodeText(const Text& text, const StretchedKeyword& keyword, const TickOperation& tick);

// The reverse of EncodeText: one tick per character of the list. Throws Failure on an empty, non-numeric
// or overflowing number, or on a decoded code below 0; nothing of a partial result escapes.
Text DecodeText(const Text& cipherList, const StretchedKeyword& keyword, const TickOperation& tick);

// ReadEncryptedFile's answer for a file that does not start with the signature.
inline constexpr std::nullopt_t NotEncrypted = std::nullopt;

// Writes the signature line and the quoted cipher list, each ended by CR LF, atomically: on failure an
// earlier file of that name stays as it was. Throws Failure. EncryptedFileWriter in one go, for a list made
// whole; the commands encode as they write instead.
void WriteEncryptedFile(const QString& path, const Text& cipherList);

// Returns the cipher list, or NotEncrypted when the first field is not the signature: one pass of an
// EncryptedDeviceSource to the end of the list, with the reader's field rules. Throws Failure when the file cannot be
// read or ends before the cipher list (PastTheEnd), or inside the quoted list (CutShort).
std::optional<Text> ReadEncryptedFile(const QString& path);

// The next piece of `reader`'s cipher list, at most `maxSize` (> 0) bytes, as a Text of its own; empty at the end
// of the list. Throws as EncryptedFileReader::readList does. For tests and fuzzing, which compare pieces.
Text readListPiece(EncryptedFileReader& reader, qint64 maxSize);

// Every line of the file (ended by CR LF, lone LF or lone CR) followed by CR LF; one tick per line.
// Throws Failure for an empty or unreadable file. The same opening and line ends as TextFileReader, the whole text
// held; the window's commands read a file again with TextFileReader instead of holding it.
Text LoadTextFile(const QString& path, const TickOperation& tick);

// Writes the text followed by SavedTextEnding, atomically: TextFileWriter with the whole text. Throws Failure.
void SaveTextFile(const QString& path, const Text& text);
