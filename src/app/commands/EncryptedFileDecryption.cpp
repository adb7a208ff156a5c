#include "EncryptedFileDecryption.h"

#include "CipherDecoder.h"
#include "EncryptedFile.h"
#include "EncryptedFileReader.h"
#include "Failure.h"
#include "FileOpening.h"
#include "LargeBuffer.h"
#include "ReadAhead.h"

#include <algorithm>
#include <cstring>

namespace {

[[noreturn]] void failChanged() {
    throw Failure("the encrypted file changed while it was being decrypted");
}

} // namespace

// Not a signature check of its own (any file that passes one also passes the reader's): a shortcut to the
// length, for files that begin and end exactly as the writers leave them.
bool EncryptedFileDecryption::takeSizeFromLayout() {
    const QByteArray opening = EncryptedFileOpening();
    const qint64 closingSize = qint64(std::strlen(EncryptedFileClosing));
    const qint64 size = m_file.size();
    if (m_file.isSequential() || size < opening.size() + closingSize || m_file.peek(opening.size()) != opening)
        return false;
    const bool closed = m_file.seek(size - closingSize) && m_file.read(closingSize) == EncryptedFileClosing;
    if (!m_file.seek(0))
        throw Failure("cannot read " + m_file.fileName().toStdString() + ": " + m_file.errorString().toStdString());
    if (closed)
        m_listSize = size - opening.size() - closingSize;
    return closed;
}

bool EncryptedFileDecryption::scan() {
    openForReading(m_file, m_file.fileName());
    if (takeSizeFromLayout())
        return true;
    EncryptedFileReader reader(m_file);
    if (!reader.readSignature())
        return false;
    const bool holdList = m_file.isSequential();
    for (;;) {
        const Text piece = reader.readList(PieceSize);
        if (piece.isEmpty())
            break;
        m_listSize += piece.size();
        if (holdList)
            m_heldList.append(piece);
    }
    m_listHoldsQuote = reader.listHoldsQuote();
    m_listSizeRead = true;
    return true;
}

std::optional<Text> EncryptedFileDecryption::decode(const StretchedKeyword& keyword, const TickOperation& tick) {
    CipherDecoder decoder(keyword.keyword());
    // Every character the decoder makes costs at least four bytes of list; a little more keeps its last block in.
    Text result;
    LargeBuffer::reserve(result, m_listSize / 4 + 64);
    qint64 ticked = 0;
    const auto take = [&](const Text& piece) {
        try {
            decoder.decode(piece.constData(), piece.size(), result);
        } catch (const Failure&) {
            // The characters up to the failing comma were ticked before the failure, as in a step-by-step run.
            if (tick && decoder.failedAt() + 1 > ticked)
                tick(decoder.failedAt() + 1 - ticked);
            throw;
        }
        ticked += piece.size();
        if (tick)
            tick(piece.size());
    };

    if (m_file.isSequential()) {
        for (qint64 at = 0; at < m_heldList.size(); at += PieceSize)
            take(Text::fromRawData(m_heldList.constData() + at, std::min(PieceSize, m_heldList.size() - at)));
        m_heldList = Text();
        return result;
    }

    if (!m_file.seek(0))
        throw Failure("cannot read " + m_file.fileName().toStdString() + ": " + m_file.errorString().toStdString());
    EncryptedFileReader reader(m_file);
    if (!reader.readSignature())
        failChanged();
    ReadAhead pieces([&] { return reader.readList(PieceSize); });
    qint64 read = 0;
    // Whether the list ends where scan() said; false when it ends earlier and its size came from the layout.
    const auto endsAsScanned = [&] {
        if (read == m_listSize)
            return true;
        if (read > m_listSize || m_listSizeRead)
            failChanged();
        m_listSize = read;
        m_listSizeRead = true;
        return false;
    };
    const auto nextPiece = [&] {
        Text piece = pieces.next();
        read += piece.size();
        if (read > m_listSize)
            failChanged();
        return piece;
    };
    for (;;) {
        const Text piece = nextPiece();
        if (piece.isEmpty())
            break;
        try {
            take(piece);
        } catch (const Failure&) {
            // The ticks up to the failure only count when they went by the list's true length.
            if (!m_listSizeRead) {
                while (!nextPiece().isEmpty()) {
                }
                if (!endsAsScanned())
                    return std::nullopt;
            }
            throw;
        }
    }
    if (!endsAsScanned())
        return std::nullopt;
    m_listSizeRead = true;
    return result;
}
