#pragma once

#include "Text.h"

#include <QIODevice>
#include <functional>
#include <vector>

// Rooms for the pieces of a list that a source hands out one after another. A room is used again for a later
// piece once nobody holds the piece read into it, so a consumer that lets go of the pieces it took costs no new
// memory however long the list; a piece read while every room is in use gets a room of its own, which goes with
// it.
class PiecePool {
public:
    // How many pieces a worker reads ahead of the thread that takes them (the window's ReadAhead). The pool is
    // sized by it, so that such a consumer always finds a room free.
    static constexpr std::size_t ReadAheadDepth = 3;
    // One room for every piece read ahead, the one being read among them, and one for the piece the consumer
    // works on.
    static constexpr std::size_t Rooms = ReadAheadDepth + 1;

    // Writes at most `maxSize` bytes to `into` and returns how many; 0 at the end.
    using Read = std::function<qint64(char* into, qint64 maxSize)>;

    // A piece of at most `maxSize` (> 0) bytes, filled by `read` from `device`, empty at the end. A device of known
    // size gets a room no larger than what is left of it and what its reader may hold of its own. Throws what
    // `read` throws.
    Text read(const QIODevice& device, qint64 maxSize, const Read& read);

    // Bytes the rooms take. Not to be asked while a piece is read on another thread.
    qint64 heldBytes() const;

private:
    Text* freeRoom(qint64 size);

    std::vector<Text> m_rooms;
};
