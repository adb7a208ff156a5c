#pragma once

#include <QtGlobal>

// What tells one state of an open file from another without reading it: the device and inode (which file it is),
// its size, and the times of its last change of contents and of its inode. A file written to, truncated or
// appended to between two looks at it shows a different identity, even when its size is the same again; a
// name that now leads to another file shows a different device or inode. The file's bytes are checked by a
// ContentChecksum of what was read.
struct FileIdentity {
    quint64 device = 0;
    quint64 inode = 0;
    qint64 size = 0;
    qint64 modifiedNs = 0;
    qint64 changedNs = 0;
    bool regular = false;
    bool known = false; // false when the file could not be looked at: then it equals nothing

    // Of the file open on `fd`.
    static FileIdentity of(int fd);

    // The same file (device and inode).
    bool sameFile(const FileIdentity& other) const {
        return known && other.known && device == other.device && inode == other.inode;
    }
    // The same file, unchanged since: same size and times as well.
    bool operator==(const FileIdentity& other) const {
        return sameFile(other) && size == other.size && modifiedNs == other.modifiedNs && changedNs == other.changedNs;
    }
};
