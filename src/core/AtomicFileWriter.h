#pragma once

#include <QByteArray>
#include <QByteArrayView>

// Writes a file through a temporary neighbour that replaces the target only on commit(). Until then, and
// whenever anything fails before the rename, a file already standing under that name is left byte for byte as it
// was, and the temporary file is removed when the writer goes out of scope. Every failure throws Failure, worded
// "NAME: problem: the system's reason", where NAME is the file as it was given (or its folder, when it is the
// folder that refuses), shown through displayName(): never made absolute, with bytes that are no UTF-8 and
// control characters escaped.
//
// The name is bytes, taken as the system takes them: never decoded, cleaned or made absolute by its text. The
// folder is the name's leading part up to its last slash (or the working folder), opened once; the temporary file
// is made, linked and renamed relative to that folder's descriptor, so that what is replaced is the file that
// open() of the name would have opened, `..` after a symbolic link included. A name that is a symbolic link stays
// a link: the file it leads to is replaced, each link's target read relative to the link's own folder. A name
// that ends in a slash (or in `.` or `..`) fails with the reason open() gives for it.
//
// The temporary file is anonymous where the file system allows it (nothing to clean up if the program dies).
// Elsewhere (FAT and exFAT sticks, many network and FUSE file systems) it has a name beside the target; while
// such a file exists, every signal whose default action ends the program removes it before the program ends by
// the signal as usual (TemporaryNameRegistry); only SIGKILL leaves it behind.
// commit() syncs the file, renames it over the target and syncs the folder, so the new name survives a crash.
//
// The new file keeps who may use the earlier one: its owner and group where the writer may set them (root always
// may, others the group of their own), its mode, its access control list and the other extended attributes the
// writer may read and set. Where the owner cannot be kept the setuid and setgid bits are dropped, and where the
// group cannot be kept that new group gets no more than everybody else: access is narrowed, never widened. An
// access control list that cannot be carried over fails the write. Hard links to the earlier file are broken.
// In a sticky folder that everybody may write in (/tmp), a symbolic link, an earlier file or a named pipe that
// belongs neither to the writer nor to the folder's owner is refused ("Permission denied"), as the kernel's
// fs.protected_symlinks, fs.protected_regular and fs.protected_fifos refuse them to open(), whatever those
// settings are on the machine.
//
// A target that exists and is no regular file (a device such as /dev/null, a named pipe) is written straight
// into: renaming over it would replace the device or pipe with a file, and it has no contents to keep.
// A name of one of this process's descriptors (processDescriptorOf: /dev/stdout, /dev/fd/N, /proc/self/fd/N, or a
// link to one) is written into through that descriptor, whatever it leads to and whoever opened it: it is what a
// redirection such as `>> log` set up, with its offset and its append mode, and replacing the file behind it
// would lose what is already there. A caller that must not write through descriptors it was not handed checks
// the name with processDescriptorOf() first.
class AtomicFileWriter {
public:
    // `path` is the name exactly as the system is to see it (a window passes QFile::encodeName() of its name).
    explicit AtomicFileWriter(const QByteArray& path);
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
    [[noreturn]] void failAsOpenWould(int at, const QByteArray& name);
    void findTarget(bool special);
    void carryOverAccess();
    bool carryOverAttributes(bool sameOwner, bool groupKept);
    void openFolder(int at, const QByteArray& folder);
    void openTemporary(int mode);
    void discard();

    QByteArray m_name;        // as given: what messages name
    QByteArray m_folderShown; // the folder as messages name it
    QByteArray m_base;        // the file to replace, in m_folder, symbolic links followed
    QByteArray m_temporary;   // the named temporary file in m_folder, empty while there is none
    int m_folder = -1;        // the folder's descriptor
    bool m_folderSyncable = false;
    int m_fd = -1;
    int m_slot = -1; // where the signal handlers find m_temporary
    bool m_special = false;
    bool m_exists = false;
    int m_mode = 0;
    unsigned m_owner = 0; // of the earlier file
    unsigned m_group = 0;
    quint64 m_device = 0; // the earlier file's identity, as findTarget() saw it
    quint64 m_inode = 0;
    QByteArray m_capability; // the earlier file's file capabilities, to set once the contents are written
    // Bytes written, and where the part whose write-back has not been started yet begins.
    qint64 m_written = 0;
    qint64 m_writebackStart = 0;
    static constexpr qint64 WritebackStep = qint64(8) << 20;
};
