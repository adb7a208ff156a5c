#include "EncryptedFileDecryption.h"

#include "CipherDecoder.h"
#include "EncryptedFileReader.h"
#include "Failure.h"
#include "LargeBuffer.h"
#include "ReadAhead.h"

#include <QFileInfo>
#include <algorithm>

namespace {

[[noreturn]] void failChanged() {
    throw Failure("the encrypted file changed while it was being decrypted");
}

} // namespace

EncryptedFileDecryption::EncryptedFileDecryption(const QString& path) : m_file(path) {
    if (path.isEmpty())
        throw Failure("no file name");
    if (QFileInfo(path).isDir())
        throw Failure("cannot read a folder: " + path.toStdString());
    if (!m_file.open(QIODevice::ReadOnly))
        throw Failure("cannot open " + path.toStdString() + ": " + m_file.errorString().toStdString());
}

bool EncryptedFileDecryption::scan() {
    EncryptedFileReader reader(m_file);
    if (!reader.readSignature())
        return false;
    const bool holdList = m_file.isSequential();
    for (;;) {
        const Text piece = reader.readList(PieceSize);
        if (piece.isEmpty())
            break;
        m_listSize += piece.size();
        if (!reader.listIsQuoted() && piece.contains('"'))
            m_listHoldsQuote = true;
        if (holdList)
            m_heldList.append(piece);
    }
    return true;
}

Text EncryptedFileDecryption::decode(const StretchedKeyword& keyword, const TickOperation& tick) {
    CipherDecoder decoder(keyword.keyword(), keyword.length());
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
    for (;;) {
        const Text piece = pieces.next();
        if (piece.isEmpty())
            break;
        if (ticked + piece.size() > m_listSize)
            failChanged();
        take(piece);
    }
    if (ticked != m_listSize)
        failChanged();
    return result;
}
