#pragma once

#include "CipherDecoder.h"
#include "EncryptedListEnd.h"
#include "Text.h"
#include "TickOperation.h"

#include <QByteArrayView>
#include <functional>
#include <optional>

class EncryptedFileSource;
class EncryptedListSource;

// The decoding side of decrypting an encrypted file (an EncryptedListSource is the file side): each pass decodes the
// list as it arrives, a piece at a time, and hands the text on as it comes, holding neither the list nor the
// text. Ticks are one per byte of the list, handed over in blocks; when a number cannot be decoded, the bytes up
// to its comma are ticked before the Failure is thrown, as a character-by-character run would have ticked them.
// The same keyword serves every pass; each pass starts a new CipherDecoder.
class EncryptedFileDecryptor {
public:
    // The next piece of the list, empty at its end: the source's own, or whatever reads them from it (the window
    // reads ahead on another thread).
    using PieceSource = std::function<Text()>;
    // Where the decoded text goes, as it comes.
    using TextSink = std::function<void(QByteArrayView text)>;
    // The bar's ticks, and how to take it back to where this decryption's ticks began.
    struct Progress {
        TickOperation tick;
        std::function<void()> restart;
    };

    // `keyword` is never empty.
    explicit EncryptedFileDecryptor(const Text& keyword);
    // Reads the numbers only (CipherDecoder::numbersOnly): no text, and no code too small. Not for
    // stretchAndDecode.
    static EncryptedFileDecryptor numbersOnly();

    // One pass over the list of `source` (pieces from `pieces`, by default the source's own), to its end. Throws
    // Failure at the first number that cannot be decoded, after handing `sink` the text before it; and whatever
    // reading a piece throws.
    EncryptedListEnd decode(EncryptedListSource& source, const TextSink& sink, const TickOperation& tick = {},
                            const PieceSource& pieces = {});

    // The pass that the bar shows: stretches the keyword over the list's length as `source` has it (one tick per
    // pass of stretching), then decodes as decode() does. When the length came from the file's layout and the list
    // turns out shorter (a quote inside it, in a hand-made file), the bar is restarted and ticked again over the
    // true length, so that it ends where stretching over the true list and decoding it would leave it. A failure
    // ends the pass at once, the rest of the list unread: the bar then stands where the ticks over the length as
    // measured left it.
    EncryptedListEnd stretchAndDecode(EncryptedFileSource& source, const TextSink& sink, const Progress& progress,
                                      const PieceSource& pieces = {});

    // A whole list in memory, appended to `out`, as one pass: what DecodeText (OneShot.h) runs.
    void decodeList(QByteArrayView list, Text& out, const TickOperation& tick);

    // The decoder of the latest pass: its counts, and after a failure, where and why.
    const CipherDecoder& decoder() const { return *m_decoder; }

    // Bytes this object holds of its own: the text of the piece at hand (the piece is its source's).
    qint64 heldBytes() const { return m_text.capacity(); }

private:
    void startPass();
    void decodePiece(QByteArrayView piece, Text& out, const TickOperation& tick);
    void tickAgain(const Progress& progress, qint64 listSize, qint64 decodeTicks) const;

    Text m_keyword;
    bool m_numbersOnly = false;
    std::optional<CipherDecoder> m_decoder;
    qint64 m_ticked = 0; // list bytes ticked in this pass
    Text m_piece;        // the piece of list at hand, let go of before the next is read so that its room serves again
    Text m_text;         // its text
};
