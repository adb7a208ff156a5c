/*
 * Decodes an encrypted file in passes over one open source, so that the list is never held whole.
 * scan() creates the source and has to come first; decodeForDisplay() creates the decoder, which
 * save() then uses again.
 */
#include "DecryptFilePasses.h"

#include "CommandStop.h"
#include "PaintedWait.h"
#include "ReadAhead.h"
#include "TextFileWriter.h"

#include <QScopeGuard>
#include <algorithm>

DecryptFilePasses::~DecryptFilePasses() = default;

bool DecryptFilePasses::scan() {
    m_source.emplace(m_path, &CommandStop::flag());
    return m_source->measure();
}

void DecryptFilePasses::readAhead(const std::function<void(const EncryptedFileDecryptor::PieceSource&)>& pass) {
    m_source->startPass();
    // startPass() comes first because the worker may ask for pieces as soon as this object exists.
    ReadAhead pieces([this] { return m_source->nextPiece(); });
    pass([&] { return pieces.next(); });
}

Text DecryptFilePasses::decodeForDisplay(const Text& keyword, const EncryptedFileDecryptor::Progress& progress,
                                         qsizetype shownLength) {
    m_decryptor.emplace(keyword);
    m_shown = Text();
    // A character costs at least four bytes of list, so a list of 4000 bytes reserves at most
    // 1001, however large `shownLength` is.
    m_shown.reserve(std::min<qint64>(shownLength, m_source->listSize() / 4 + 1));
    const auto keep = [&](QByteArrayView text) {
        // Text past the limit is still decoded but dropped: with 10 to show and 8 kept, a piece of
        // 5 adds 2.
        if (m_shown.size() < shownLength)
            m_shown.append(text.first(std::min(text.size(), shownLength - m_shown.size())));
    };
    readAhead([&](const EncryptedFileDecryptor::PieceSource& pieces) {
        m_decryptor->stretchAndDecode(*m_source, keep, progress, pieces);
    });
    return m_shown;
}

void DecryptFilePasses::save(const QString& path, const TickOperation& tick) {
    std::optional<TextFileWriter> writer;
    PaintedWait::runStoppable([&] { writer.emplace(path); });
    m_writing.emplace([&](QByteArrayView text) { writer->write(text); });
    // Gone before the writer on every way out: its worker writes through it.
    const auto stopWriting = qScopeGuard([this] { m_writing.reset(); });
    readAhead([&](const EncryptedFileDecryptor::PieceSource& pieces) {
        m_decryptor->decode(
            *m_source, [&](QByteArrayView text) { m_writing->write(text); }, tick, pieces);
    });
    // Pieces handed over may still be waiting for the worker, so this comes before the commit.
    m_writing->finish();
    // The list was the one read before (the source checked it at its end): only now is the file made the text,
    // unless the user stopped the command meanwhile.
    PaintedWait::run([&] {
        CommandStop::check();
        writer->commit();
    });
}

// Counts capacity, not size, because the display text is reserved ahead; parts not yet created
// count as 0.
qint64 DecryptFilePasses::heldBytes() const {
    return m_shown.capacity() + (m_decryptor ? m_decryptor->heldBytes() : 0) + (m_source ? m_source->heldBytes() : 0) +
           (m_writing ? m_writing->heldBytes() : 0);
}
