#include "PiecePool.h"

#include <algorithm>

namespace {

// What a reader may take from the device beyond the piece it hands out: a small file's room leaves that much over.
constexpr qint64 ReaderSlack = 64 * 1024;

} // namespace

// A room of at least `size` bytes that no piece handed out still uses, if there is one.
Text* PiecePool::freeRoom(qint64 size) {
    for (Text& room : m_rooms) {
        if (room.isDetached() && room.capacity() >= size)
            return &room;
    }
    return nullptr;
}

Text PiecePool::read(const QIODevice& device, qint64 maxSize, const Read& read) {
    qint64 size = maxSize;
    Text* piece = freeRoom(maxSize);
    // A small file gets a small room. Its size is asked only when no room of the largest size is free: asking
    // costs a system call, once per piece of a long list otherwise.
    if (!piece && !device.isSequential()) {
        size = std::min(maxSize, std::max<qint64>(0, device.bytesAvailable()) + ReaderSlack);
        piece = freeRoom(size);
    }
    // While every room is in use the piece gets one of its own, which goes with it.
    Text spare;
    if (!piece && m_rooms.size() < Rooms) {
        m_rooms.reserve(Rooms);
        piece = &m_rooms.emplace_back(size, Qt::Uninitialized);
    }
    if (!piece)
        piece = &spare;
    piece->resize(size);
    piece->truncate(read(piece->data(), size));
    return *piece;
}

qint64 PiecePool::heldBytes() const {
    qint64 held = 0;
    for (const Text& room : m_rooms)
        held += room.capacity();
    return held;
}
