#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

// One check per input the tool reads. Each feeds the bytes to the engine, accepts a Failure where the tool
// would run a command's clean-up, and throws InvariantBroken when a result breaks a property that must hold
// for every input. Any other exception escapes. The libFuzzer entry points and the corpus replay test run
// exactly these functions.
namespace FuzzChecks {

using Check = void (*)(const uint8_t* data, size_t size);

// The bytes as a .kr5 file: read, write back and read again, then decode with a fixed keyword.
void encryptedFile(const uint8_t* data, size_t size);
// The bytes as a plain text file: load, compare with the lines and with every pass of a reader that reads it
// again, save and compare the bytes.
void textFile(const uint8_t* data, size_t size);
// The bytes as the text box's contents, re-wrapped for printing.
void reformat(const uint8_t* data, size_t size);
// The bytes as Windows-1252 text to and from a QString, then as UTF-16 into Windows-1252.
void codepage(const uint8_t* data, size_t size);
// First byte: keyword length; then the keyword; the rest is the text. Encode then decode gives the text.
void cipherRoundTrip(const uint8_t* data, size_t size);
// First byte: keyword length; then the keyword; the rest is a cipher list, decoded as written or hand-made.
// Decoding must fail exactly where decoding number by number fails, and give the same text otherwise.
void cipherDecode(const uint8_t* data, size_t size);

// First byte: how the input is cut into pieces; then keyword length, keyword and data as above. The chunked
// encoder, encrypted-file writer, decoder, line-end converter and encrypted-file reader, fed in those pieces, must
// agree with the whole-text functions, failures included.
void chunkedEngine(const uint8_t* data, size_t size);

struct Target {
    const char* name; // also the name of its folder under fuzz/corpus
    Check check;
};
std::span<const Target> targets();

// For a libFuzzer entry point: runs `check`, and on a broken invariant or a stray exception prints why and
// aborts, so that libFuzzer keeps the input as a crash.
int runForFuzzer(Check check, const uint8_t* data, size_t size);

} // namespace FuzzChecks
