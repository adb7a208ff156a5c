#include "PiecePool.h"

#include <algorithm>

namespace {

// What a reader may take from the device beyond the piece it hands out: a small file's room leaves that much over.
constexpr qint64 ReaderSlack = 64 * 1024;

} // namespace

// A room of at least `size` bytes that no piece handed out still uses, or `spare` once all of them are in use.
Text& PiecePool::freeRoom(qint64 size, Text& spare) {
    for (Text& room : m_rooms) {
        if (room.isDetached() && room.capacity() >= size)
            return room;
    }
    if (m_rooms.size() == Rooms)
        return spare;
    m_rooms.reserve(Rooms);
    return m_rooms.emplace_back(size, Qt::Uninitialized);
}

Text PiecePool::read(const QIODevice& device, qint64 maxSize, const Read& read) {
    qint64 size = maxSize;
    Text spare;
    Text* piece = nullptr;
    for (Text& room : m_rooms) {
        if (room.isDetached() && room.capacity() >= maxSize) {
            piece = &room;
            break;
        }
    }
    // A small file gets a small room. Its size is asked only when a room is to be found or made: asking costs a
    // system call, once per piece of a long list otherwise.
    if (!piece) {
        if (!device.isSequential())
            size = std::min(maxSize, std::max<qint64>(0, device.bytesAvailable()) + ReaderSlack);
        piece = &freeRoom(size, spare);
    }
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
