#include "EncryptedFileWriter.h"

#include "EncryptedFile.h"

#include <algorithm>

EncryptedFileWriter::EncryptedFileWriter(const Text& keyword, ByteSink sink)
    : m_sink(std::move(sink)), m_encoder(keyword) {}

void EncryptedFileWriter::open() {
    if (!m_opened)
        m_sink(EncryptedFileOpening());
    m_opened = true;
}

void EncryptedFileWriter::write(QByteArrayView text) {
    Q_ASSERT_X(!m_finished, "EncryptedFileWriter::write", "text after the file's closing");
    open();
    for (qint64 at = 0; at < text.size(); at += EncodePieceSize) {
        const qint64 length = std::min(EncodePieceSize, text.size() - at);
        if (m_list.size() < 4 * length)
            m_list = Text(4 * length, Qt::Uninitialized); // exactly: growing would leave spare room
        m_encoder.encode(text.data() + at, length, m_list.data());
        m_characters += length;
        m_sink(QByteArrayView(m_list.constData(), 4 * length));
    }
}

void EncryptedFileWriter::finish() {
    Q_ASSERT_X(!m_finished, "EncryptedFileWriter::finish", "the file closed twice");
    m_finished = true;
    open();
    m_sink(EncryptedFileClosing);
}

void EncryptedFileWriter::writeList(const ByteSink& sink, QByteArrayView cipherList) {
    sink(EncryptedFileOpening());
    // The list may be gigabytes long: it goes to the sink as it is, never joined with its quotes first.
    sink(cipherList);
    sink(EncryptedFileClosing);
}
