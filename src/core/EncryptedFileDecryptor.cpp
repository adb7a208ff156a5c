/*
 * Decodes a cipher list piece by piece, so that a pass over a source needs room for one piece and
 * its text. startPass gives each pass a fresh decoder, decodePiece feeds it in blocks and ticks
 * after each, and decode hands the resulting text to the sink. stretchAndDecode runs the keyword
 * stretching ahead of that pass and redoes the ticks when the measured length was wrong.
 */
#include "EncryptedFileDecryptor.h"

#include "Cipher.h"
#include "EncryptedFileSource.h"
#include "Failure.h"

#include <algorithm>

namespace {

// Ticks are handed to the caller in blocks of this many bytes of list, so ticking costs nothing per character.
constexpr qint64 TickBlock = 64 * 1024;

} // namespace

EncryptedFileDecryptor::EncryptedFileDecryptor(const Text& keyword) : m_keyword(keyword) {
    startPass();
}

// The constructor has already built a decoder from the one-byte keyword, there because a keyword
// is never empty; startPass runs again once the flag is set, to replace it.
EncryptedFileDecryptor EncryptedFileDecryptor::numbersOnly() {
    EncryptedFileDecryptor decryptor(Text(1, '\0'));
    decryptor.m_numbersOnly = true;
    decryptor.startPass();
    return decryptor;
}

void EncryptedFileDecryptor::startPass() {
    if (m_numbersOnly)
        m_decoder = CipherDecoder::numbersOnly();
    else
        m_decoder.emplace(m_keyword);
    m_ticked = 0;
}

void EncryptedFileDecryptor::decodePiece(QByteArrayView piece, Text& out, const TickOperation& tick) {
    for (qint64 at = 0; at < piece.size(); at += TickBlock) {
        const qint64 length = std::min(piece.size() - at, TickBlock);
        try {
            m_decoder->decode(piece.data() + at, length, out);
        } catch (const Failure&) {
            // The characters up to the failing comma were ticked before the failure, as in a step-by-step run.
            const qint64 reached = m_decoder->failedAt() + 1;
            // Whole blocks are ticked already, so only the rest is due: with 65536 ticked and the
            // failing comma at 70000, reached is 70001 and 4465 more are ticked.
            if (tick && reached > m_ticked)
                tick(reached - m_ticked);
            m_ticked = std::max(m_ticked, reached);
            throw;
        }
        m_ticked += length;
        if (tick)
            tick(length);
    }
}

void EncryptedFileDecryptor::decodeList(QByteArrayView list, Text& out, const TickOperation& tick) {
    startPass();
    decodePiece(list, out, tick);
}

EncryptedListEnd EncryptedFileDecryptor::decode(EncryptedListSource& source, const TextSink& sink,
                                                const TickOperation& tick, const PieceSource& pieces) {
    startPass();
    // Pieces given from outside must come from this same source, since its listEnd is asked for
    // below.
    const auto next = [&] { return pieces ? pieces() : source.nextPiece(EncryptedListSource::ListPieceSize); };
    const auto handOn = [&] {
        if (sink && !m_text.isEmpty())
            sink(m_text);
    };
    for (;;) {
        m_piece = next();
        if (m_piece.isEmpty()) {
            m_piece = Text();
            break;
        }
        m_text.resize(0); // keeps the room
        try {
            decodePiece(m_piece, m_text, tick);
        } catch (const Failure&) {
            m_piece = Text();
            handOn();
            throw;
        }
        m_piece = Text();
        handOn();
    }
    EncryptedListEnd end = source.listEnd();
    end.numbers = m_decoder->numbersRead();
    end.characters = m_decoder->characters();
    end.openNumberBytes = m_decoder->openNumberBytes();
    return end;
}

void EncryptedFileDecryptor::tickAgain(const Progress& progress, qint64 listSize, qint64 decodeTicks) const {
    if (progress.restart)
        progress.restart();
    StretchKeyword(m_keyword, listSize, progress.tick);
    if (progress.tick && decodeTicks > 0)
        progress.tick(decodeTicks);
}

EncryptedListEnd EncryptedFileDecryptor::stretchAndDecode(EncryptedFileSource& source, const TextSink& sink,
                                                          const Progress& progress, const PieceSource& pieces) {
    const qint64 measured = source.listSize();
    StretchKeyword(m_keyword, measured, progress.tick);
    // A failure ends the pass where it is found: the rest of the list is not read.
    const EncryptedListEnd end = decode(source, sink, progress.tick, pieces);
    // Measured 1000 but ended by a quote at 400: the bar has had stretching for 1000 and 400
    // decode ticks, so it restarts and gets stretching for 400 and 400 ticks again.
    if (end.listSize != measured)
        tickAgain(progress, end.listSize, end.listSize);
    return end;
}
