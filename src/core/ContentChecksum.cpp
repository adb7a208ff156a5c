/*
 * Computes a 64-bit checksum over bytes that arrive in pieces. add() passes whole blocks to four
 * running lanes and holds back the remainder, so the way the input is split does not change the
 * result. value() folds the lanes, the total size and the held bytes into a local, so more bytes
 * may be added afterwards.
 */
#include "ContentChecksum.h"

#include <QtEndian>

#include <algorithm>
#include <cstring>

namespace {

// Odd 64-bit constants with well-mixed bits; any such constants do.
constexpr quint64 Prime1 = 0x9e3779b185ebca87ULL;
constexpr quint64 Prime2 = 0xc2b2ae3d27d4eb4fULL;
constexpr quint64 Prime3 = 0x165667b19e3779f9ULL;
constexpr quint64 Prime4 = 0x85ebca77c2b2ae63ULL;

// `bits` must be 1 to 63: with 0 the right shift would be by 64, which is undefined.
quint64 rotateLeft(quint64 value, int bits) {
    return (value << bits) | (value >> (64 - bits));
}

// The copy allows any alignment, and the little-endian reading gives the same checksum on every
// machine.
quint64 load64(const unsigned char* at) {
    quint64 value;
    std::memcpy(&value, at, sizeof value);
    return qFromLittleEndian(value);
}

quint64 round(quint64 lane, quint64 word) {
    return rotateLeft(lane + word * Prime2, 31) * Prime1;
}

// Each step can be undone (the multipliers are odd), so different inputs stay different while high
// bits reach the low ones.
quint64 avalanche(quint64 h) {
    h ^= h >> 33;
    h *= Prime2;
    h ^= h >> 29;
    h *= Prime3;
    h ^= h >> 32;
    return h;
}

} // namespace

ContentChecksum::ContentChecksum() : m_lanes{Prime1 + Prime2, Prime2, 0, 0 - Prime1}, m_pending{} {}

void ContentChecksum::addBlocks(const unsigned char* data, qint64 blocks) {
    // Four independent lanes, so that the multiplications of one block overlap those of the next.
    quint64 a = m_lanes[0], b = m_lanes[1], c = m_lanes[2], d = m_lanes[3];
    for (qint64 i = 0; i < blocks; ++i, data += BlockSize) {
        a = round(a, load64(data));
        b = round(b, load64(data + 8));
        c = round(c, load64(data + 16));
        d = round(d, load64(data + 24));
    }
    m_lanes[0] = a, m_lanes[1] = b, m_lanes[2] = c, m_lanes[3] = d;
}

void ContentChecksum::add(QByteArrayView bytes) {
    auto data = reinterpret_cast<const unsigned char*>(bytes.data());
    qint64 size = bytes.size();
    m_size += size;
    // Held bytes come first in the stream, so their block is completed before new data reaches the
    // lanes.
    if (m_pendingSize > 0) {
        const qint64 taken = std::min<qint64>(size, BlockSize - m_pendingSize);
        std::memcpy(m_pending + m_pendingSize, data, taken);
        m_pendingSize += int(taken);
        data += taken;
        size -= taken;
        if (m_pendingSize < BlockSize)
            return;
        addBlocks(m_pending, 1);
        m_pendingSize = 0;
    }
    const qint64 blocks = size / BlockSize;
    addBlocks(data, blocks);
    data += blocks * BlockSize;
    size -= blocks * BlockSize;
    std::memcpy(m_pending, data, size);
    // Always less than a block, which the next add() relies on.
    m_pendingSize = int(size);
}

quint64 ContentChecksum::value() const {
    quint64 h =
        rotateLeft(m_lanes[0], 1) + rotateLeft(m_lanes[1], 7) + rotateLeft(m_lanes[2], 12) + rotateLeft(m_lanes[3], 18);
    for (quint64 lane : m_lanes)
        h = (h ^ round(0, lane)) * Prime1 + Prime4;
    h += quint64(m_size);
    int at = 0;
    // With 13 bytes held, one word is taken here and five single bytes below.
    for (; at + 8 <= m_pendingSize; at += 8)
        h = rotateLeft(h ^ round(0, load64(m_pending + at)), 27) * Prime1 + Prime4;
    for (; at < m_pendingSize; ++at)
        h = rotateLeft(h ^ (m_pending[at] * Prime3 + 1), 11) * Prime1;
    return avalanche(h);
}
