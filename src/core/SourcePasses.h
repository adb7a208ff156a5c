#pragma once

#include "ContentChecksum.h"
#include "FileIdentity.h"

#include <QByteArray>
#include <QFile>
#include <optional>

// A source file that a command reads more than once instead of holding what it read: every pass must find the
// bytes the first one found. The file stays open for all passes, so a rename or a file put in its place meanwhile
// cannot swap what is read; a write, a truncation or an append shows in the file's identity (size and times) or,
// failing that, in the checksum of the bytes each pass read. A file replaced under its name counts as changed
// too (losing its name changes the open file's inode time): what the user chose is no longer what was read. A
// file whose name was only taken away (removed or moved, no other file under it) is not: what stays open is
// still what the user chose, unchanged. A pass that finds the file changed throws Failure, before its result is
// committed.
//
//     SourcePasses passes(file);           // file open; its identity is taken now
//     passes.startPass();  read, passes.add(bytes)...;  passes.endPass();   // first pass: remembered
//     passes.startPass();  read, passes.add(bytes)...;  passes.endPass();   // throws if anything differs
class SourcePasses {
public:
    explicit SourcePasses(const QFile& file);

    // Whether the file can be read again from its start: a regular file. A pipe or a device cannot: a command
    // that reads one in passes reads a copy of it instead (SourceSpool).
    bool readableAgain() const { return m_identity.regular; }

    // Checks that the file is unchanged so far (throws Failure if not) and starts a new checksum.
    void startPass();
    // Bytes this pass read, in the order read.
    void add(QByteArrayView bytes) { m_current.add(bytes); }
    // Ends the pass: the first one is remembered; a later one that read other bytes, or finds the file's identity
    // changed, throws Failure.
    void endPass();
    // Throws Failure when the file's identity is no longer the one taken at the start.
    void checkUnchanged() const;
    // Throws the Failure of a changed file, for a reader that finds by itself that the file is not what it was.
    [[noreturn]] void failChanged() const;

private:
    const QFile& m_file;
    FileIdentity m_identity;
    ContentChecksum m_current;
    std::optional<ContentChecksum> m_first;
};
