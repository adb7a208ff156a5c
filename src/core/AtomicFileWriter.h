#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

// Writes a file through a temporary neighbour that replaces the target only on commit(). Until then, and
// whenever anything fails before the rename, a file already standing under that name is left byte for byte as it was,
// and the temporary file is removed when the writer goes out of scope. Every failure throws Failure, worded "NAME:
// problem: the system's reason", where NAME is the folder when it is the folder that refuses.
//
// The temporary file is anonymous where the file system allows it (nothing to clean up if the program dies).
// Elsewhere (FAT and exFAT sticks, many network and FUSE file systems) it has a name beside the target; while
// such a file exists, SIGINT, SIGTERM and SIGHUP remove it before the program ends by the signal as usual.
// commit() syncs the file, renames it over the target and syncs the folder, so the new name survives a crash.
// Replacing by rename gives the file a new owner (the writer's) and breaks hard links; the mode is kept.
//
// A target that exists and is no regular file (a device such as /dev/null, a named pipe) is written straight
// into: renaming over it would replace the device or pipe with a file, and it has no contents to keep.
// A name of one of this process's descriptors (/dev/stdout, /dev/fd/N, /proc/self/fd/N, or a link to one) is
// written into through that descriptor, whatever it leads to: it is what a redirection such as `>> log` set up,
// with its offset and its append mode, and replacing the file behind it would lose what is already there.
class AtomicFileWriter {
public:
    explicit AtomicFileWriter(const QString& path);
    ~AtomicFileWriter();

    AtomicFileWriter(const AtomicFileWriter&) = delete;
    AtomicFileWriter& operator=(const AtomicFileWriter&) = delete;

    // Writes all of `bytes` or throws; the bytes are handed to the file as they are, never copied first.
    void write(QByteArrayView bytes);
    // Makes the written bytes the file's contents. A throw before the rename leaves the earlier file in place;
    // the one failure after it, "FOLDER: cannot sync the folder: ...", means the new contents are in place
    // but may not survive a crash.
    void commit();

    // Whether anonymous temporary files are tried at all (the default). Tests turn them off to take the path
    // of file systems that lack them.
    static void setAnonymousTemporaryFiles(bool allowed);

private:
    [[noreturn]] void fail(const QByteArray& name, const char* problem, int error);
    void openTemporary(int mode);
    void discard();

    QByteArray m_target;    // the file to replace, symbolic links followed
    QByteArray m_folder;    // its folder
    QByteArray m_temporary; // the named temporary file, empty while there is none
    int m_fd = -1;
    int m_slot = -1; // where the signal handlers find m_temporary
    bool m_special = false;
    bool m_exists = false;
    int m_mode = 0;
};
