#include "Cipher.h"

#include "CipherEncoder.h"
#include "EncryptedFileDecryptor.h"
#include "Failure.h"
#include "LargeBuffer.h"

#include <algorithm>

namespace {

// Ticks are handed to the caller in blocks of this many characters, so ticking costs nothing per character.
constexpr qint64 TickBlock = 64 * 1024;

// Lists from this size on are far larger than the caches and are not read again soon.
constexpr qint64 StreamingSize = qint64(8) << 20;

} // namespace

StretchedKeyword StretchKeyword(const Text& keyword, qint64 coveredLength, const TickOperation& tick) {
    if (keyword.isEmpty())
        throw Failure("empty keyword"); // stretching an empty keyword would never end
    const qint64 k = keyword.size();
    const qint64 needed = coveredLength + 5;
    const qint64 copies = std::max<qint64>(1, (needed + k - 1) / k);
    // One pass when the keyword alone is long enough, else one pass per appended copy.
    const qint64 passes = copies == 1 ? 1 : copies - 1;
    if (tick)
        tick(passes);
    return StretchedKeyword(keyword, copies);
}

// The whole text as one run of the chunked encoder, cut into tick blocks.
Text EncodeText(const Text& text, const StretchedKeyword& keyword, const TickOperation& tick) {
    const qint64 length = text.size();
    if (length == 0)
        return Text();
    if (keyword.length() < length)
        throw Failure("keyword shorter than the text");
    CipherEncoder encoder(keyword.keyword());
    // A gigabyte list would otherwise cost a quarter of a million page faults, more than the encoding.
    Text result = LargeBuffer::uninitialized(4 * length);
    const bool streaming = result.size() >= StreamingSize;
    for (qint64 blockStart = 0; blockStart < length; blockStart += TickBlock) {
        const qint64 blockLength = std::min(length - blockStart, TickBlock);
        encoder.encode(text.constData() + blockStart, blockLength, result.data() + 4 * blockStart, streaming);
        if (tick)
            tick(blockLength);
    }
    if (streaming)
        CipherEncoder::finishStreamingStores();
    return result;
}

// The whole list as one pass of the decryptor.
Text DecodeText(const Text& cipherList, const StretchedKeyword& keyword, const TickOperation& tick) {
    const qint64 size = cipherList.size();
    // Callers stretch the keyword over the whole list; a shorter one is a mistake, refused as EncodeText does.
    if (keyword.length() < size)
        throw Failure("keyword shorter than the cipher list");
    EncryptedFileDecryptor decryptor(keyword.keyword());
    Text result = LargeBuffer::uninitialized(size / 4 + 64);
    result.resize(0); // keeps the room
    decryptor.decodeList(cipherList, result, tick);
    return result;
}
