#pragma once

#include <QByteArrayView>
#include <QtGlobal>

// A 64-bit checksum of a stream of bytes that arrives in pieces: any split of the same bytes gives the same
// value, so two readings of a file in pieces of different sizes can be compared. It guards against a file
// that changed between two readings, not against anyone forging one: it is fast (several GB/s), not
// cryptographic.
class ContentChecksum {
public:
    ContentChecksum();

    void add(QByteArrayView bytes);
    // The checksum of everything added so far; adding may go on afterwards.
    quint64 value() const;
    qint64 size() const { return m_size; }

private:
    static constexpr int Lanes = 4;
    static constexpr int BlockSize = Lanes * 8;

    void addBlocks(const unsigned char* data, qint64 blocks);

    quint64 m_lanes[Lanes];
    unsigned char m_pending[BlockSize]; // the start of a block not yet complete
    int m_pendingSize = 0;
    qint64 m_size = 0;
};
