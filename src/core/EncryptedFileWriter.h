#pragma once

#include "ByteSink.h"
#include "CipherEncoder.h"
#include "Text.h"

#include <QByteArrayView>

// Writes an encrypted file as its text arrives, a piece at a time, into any sink (an AtomicFileWriter, standard
// output): EncryptedFileOpening(), the cipher list, EncryptedFileClosing. One CipherEncoder makes the list, so the
// keyword runs on from one piece to the next and any split of a text gives the bytes WriteEncryptedFile writes of
// the text's whole list. The writer holds the list of one piece of EncodePieceSize characters, never more.
//
//     EncryptedFileWriter writer(keyword, [&](QByteArrayView bytes) { file.write(bytes); });
//     writer.write(piece); ...        // the opening goes out before the first piece's list
//     writer.finish();                // the closing; then commit the file
class EncryptedFileWriter {
public:
    // Characters encoded at a time: their list, four bytes each, stays in the caches on its way to the sink, and
    // each call of the sink takes a megabyte.
    static constexpr qint64 EncodePieceSize = qint64(256) << 10;

    // `keyword` is not empty; it repeats for as long as the text runs. Nothing goes to the sink yet: an input that
    // turns out to be unusable before its first piece leaves nothing behind.
    EncryptedFileWriter(const Text& keyword, ByteSink sink);

    // Encodes the next characters of the text into the sink, the opening first if nothing was written yet. Throws
    // what the sink throws.
    void write(QByteArrayView text);
    // Ends the file: the closing, after the opening if no text came (the file of an empty list). Nothing may be
    // written after it, nor a second closing (asserted): the list would stand outside its quotes.
    void finish();

    // Characters encoded so far.
    qint64 characters() const { return m_characters; }
    // Bytes the writer holds: the list of one piece.
    qint64 heldBytes() const { return m_list.capacity(); }

    // The whole file of a list made elsewhere, framed as write() and finish() frame theirs: for WriteEncryptedFile
    // (OneShot.h), whose list EncodeText made whole.
    static void writeList(const ByteSink& sink, QByteArrayView cipherList);

private:
    void open();

    ByteSink m_sink;
    CipherEncoder m_encoder;
    Text m_list;
    qint64 m_characters = 0;
    bool m_opened = false;
    bool m_finished = false;
};
