/*
 * Both forms of nextPiece run readPiece under the same m_failure; the first read of 0 bytes sets
 * m_ended and stores the reader's end record, after which no further list read is made.
 */
#include "EncryptedDeviceSource.h"

Text EncryptedDeviceSource::nextPiece(qint64 maxSize) {
    return m_failure.run([&] {
        if (m_ended)
            return Text();
        return m_pool.read(m_device, maxSize, [this](char* into, qint64 size) { return readPiece(into, size); });
    });
}

qint64 EncryptedDeviceSource::nextPiece(char* into, qint64 maxSize) {
    return m_failure.run([&] { return m_ended ? 0 : readPiece(into, maxSize); });
}

qint64 EncryptedDeviceSource::readPiece(char* into, qint64 maxSize) {
    const qint64 got = m_reader.readList(into, maxSize);
    if (got == 0) {
        m_ended = true;
        m_end = m_reader.listEnd();
    }
    return got;
}

const EncryptedListEnd& EncryptedDeviceSource::countBytesAfterListLine() {
    Q_ASSERT(m_ended);
    // Counting reads the device to its end; a negative value means not counted yet.
    if (m_end.bytesAfterListLine < 0)
        m_end.bytesAfterListLine = m_reader.bytesAfterListLine();
    return m_end;
}
