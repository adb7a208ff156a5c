#include "AtomicFileWriter.h"

#include "DescriptorName.h"
#include "Failure.h"
#include "NameDisplay.h"
#include "TemporaryNameRegistry.h"

#include <QRandomGenerator>
#include <QString>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstring>
#include <optional>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::atomic<bool> g_anonymousAllowed{true};

// Links followed for one name before giving up, as the system does (ELOOP).
constexpr int MaxLinks = 40;

// The leading part of `name` up to its last slash, which the system resolves the last part in.
QByteArray folderOf(const QByteArray& name) {
    const qsizetype slash = name.lastIndexOf('/');
    return slash < 0 ? QByteArray(".") : slash == 0 ? QByteArray("/") : name.left(slash);
}

// How a message names the folder of a link's `target`, the link standing in the folder shown as `linkFolder`.
// For messages only: the descriptors decide what is opened.
QByteArray folderShownFor(const QByteArray& linkFolder, const QByteArray& target) {
    if (target.startsWith('/'))
        return folderOf(target);
    if (!target.contains('/'))
        return linkFolder;
    if (linkFolder == ".")
        return folderOf(target);
    return (linkFolder.endsWith('/') ? linkFolder : linkFolder + '/') + folderOf(target);
}

// A name beside `base`, within the system's limit for one name.
QByteArray temporaryName(const QByteArray& base) {
    static const char Letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    QByteArray name = base.left(NAME_MAX - 7) + '.';
    for (int i = 0; i < 6; ++i)
        name += Letters[QRandomGenerator::global()->bounded(int(sizeof Letters - 1))];
    return name;
}

QString systemReason(int error) {
    char buffer[256];
    return QString::fromLocal8Bit(strerror_r(error, buffer, sizeof buffer));
}

// Claims a fresh temporary name beside `base`: `create` makes the file under the name it is given, or returns false
// with errno set. A name already taken (EEXIST) is tried again with another, up to 100 times. Returns the name, or
// an empty one and the error that stopped it.
template <typename Create> std::pair<QByteArray, int> claimTemporaryName(const QByteArray& base, const Create& create) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QByteArray name = temporaryName(base);
        if (create(name))
            return {name, 0};
        const int error = errno;
        if (error != EEXIST)
            return {QByteArray(), error};
    }
    return {QByteArray(), EEXIST};
}

} // namespace

void AtomicFileWriter::setAnonymousTemporaryFiles(bool allowed) {
    g_anonymousAllowed.store(allowed);
}

AtomicFileWriter::AtomicFileWriter(const QByteArray& path) : m_name(path) {
    if (path.isEmpty())
        throw Failure("no file name");
    try {
        if (path.contains('\0'))
            fail(m_name, "cannot write", EINVAL); // the system would see only the bytes before it
        if (const std::optional<int> fd = processDescriptorOf(path)) {
            m_special = true;
            m_fd = ::fcntl(*fd, F_DUPFD_CLOEXEC, 0);
            if (m_fd < 0)
                fail(m_name, "cannot open for writing", errno);
            return;
        }
        struct stat existing = {};
        // Through any links, as open() goes: the name of another process's pipe or terminal leads nowhere when
        // its links are read (/proc/PID/fd/N reads "pipe:[N]").
        if (::stat(path.constData(), &existing) == 0 && !S_ISREG(existing.st_mode) && !S_ISDIR(existing.st_mode)) {
            m_special = true;
            m_fd = ::open(path.constData(), O_WRONLY | O_CLOEXEC);
            if (m_fd < 0)
                fail(m_name, "cannot open for writing", errno);
            return;
        }
        findTarget();
        if (m_special)
            return;
        // Until the mode of the earlier file is copied, nobody else may read what is written.
        openTemporary(m_exists ? 0600 : 0666);
        if (m_exists)
            ::fchmod(m_fd, mode_t(m_mode)); // some file systems keep no modes: not worth failing for
    } catch (...) {
        discard(); // no destructor runs for a constructor that throws
        throw;
    }
}

AtomicFileWriter::~AtomicFileWriter() {
    discard();
}

// Opens the file's folder, leaving m_base to name the file in it; a symbolic link is followed from its own
// folder's descriptor, so that a `..` in the name or in a link's target is taken as the system takes it.
void AtomicFileWriter::findTarget() {
    QByteArray name = m_name;
    int at = AT_FDCWD; // what `name` is relative to
    m_folderShown = folderOf(name);
    for (int links = 0;; ++links) {
        m_base = name.mid(name.lastIndexOf('/') + 1);
        if (m_base.isEmpty() || m_base == "." || m_base == "..")
            failAsOpenWould(at, name);
        openFolder(at, folderOf(name));
        struct stat info = {};
        if (::fstatat(m_folder, m_base.constData(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
            if (errno == ENOENT)
                return; // a new file, as open() with O_CREAT would make it
            fail(m_name, "cannot write", errno);
        }
        if (S_ISLNK(info.st_mode)) {
            if (links == MaxLinks)
                fail(m_name, "cannot write", ELOOP);
            char target[PATH_MAX];
            const ssize_t size = ::readlinkat(m_folder, m_base.constData(), target, sizeof target);
            if (size < 0)
                fail(m_name, "cannot write", errno);
            if (size == ssize_t(sizeof target))
                fail(m_name, "cannot write", ENAMETOOLONG);
            name = QByteArray(target, size);
            m_folderShown = folderShownFor(m_folderShown, name);
            at = m_folder;
            continue;
        }
        if (S_ISDIR(info.st_mode))
            fail(m_name, "cannot write", EISDIR);
        if (!S_ISREG(info.st_mode)) {
            // A device or pipe that appeared since the look through the whole name: written into all the same.
            m_special = true;
            m_fd = ::openat(m_folder, m_base.constData(), O_WRONLY | O_CLOEXEC);
            if (m_fd < 0)
                fail(m_name, "cannot open for writing", errno);
            return;
        }
        // A file its owner made read-only is not replaced behind their back.
        if (::faccessat(m_folder, m_base.constData(), W_OK, 0) != 0)
            fail(m_name, "cannot write", errno);
        m_exists = true;
        m_mode = int(info.st_mode & 07777);
        return;
    }
}

void AtomicFileWriter::openFolder(int at, const QByteArray& folder) {
    int fd = ::openat(at, folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    const bool syncable = fd >= 0;
    // A folder one may write in but not list: files can be made in it, it cannot be synced.
    if (fd < 0 && errno == EACCES)
        fd = ::openat(at, folder.constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        fail(m_folderShown, "cannot create a file in this folder", errno);
    if (m_folder >= 0)
        ::close(m_folder);
    m_folder = fd;
    m_folderSyncable = syncable;
}

// A name ending in a slash, `.` or `..` is no file to make: the failure is the one open() gives, since no
// folder of the name's own is the one to blame. Nothing is made or changed: the system makes no file under such
// a name, and nothing is truncated.
void AtomicFileWriter::failAsOpenWould(int at, const QByteArray& name) {
    const int fd = ::openat(at, name.constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
    const int error = fd < 0 ? errno : EISDIR;
    if (fd >= 0)
        ::close(fd);
    fail(m_name, "cannot write", error);
}

void AtomicFileWriter::openTemporary(int mode) {
    if (g_anonymousAllowed.load()) {
        m_fd = ::openat(m_folder, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, mode);
        if (m_fd >= 0)
            return;
    }
    const TemporaryNameRegistry::SignalsHeld held;
    const auto [name, error] = claimTemporaryName(m_base, [&](const QByteArray& candidate) {
        m_fd = ::openat(m_folder, candidate.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        return m_fd >= 0;
    });
    if (name.isEmpty())
        fail(m_folderShown, "cannot create a file in this folder", error);
    m_temporary = name;
    m_slot = TemporaryNameRegistry::remember(m_folder, name);
}

void AtomicFileWriter::write(QByteArrayView bytes) {
    qint64 done = 0;
    while (done < bytes.size()) {
        const ssize_t written = ::write(m_fd, bytes.data() + done, std::size_t(bytes.size() - done));
        if (written < 0 && errno == EINTR)
            continue;
        if (written < 0)
            fail(m_name, "cannot write", errno);
        if (written == 0)
            fail(m_name, "cannot write", ENOSPC);
        done += written;
    }
    m_written += done;
    // The disk starts on what is written while more is being made, instead of all of it waiting for the sync in
    // commit(): a big file then takes little longer than its bytes take to reach the disk. Only a start (no
    // waiting for it); a failure shows in commit()'s sync.
    if (!m_special && m_written - m_writebackStart >= WritebackStep) {
        ::sync_file_range(m_fd, m_writebackStart, m_written - m_writebackStart, SYNC_FILE_RANGE_WRITE);
        m_writebackStart = m_written;
    }
}

void AtomicFileWriter::commit() {
    if (m_special) {
        const int fd = m_fd;
        m_fd = -1;
        if (::close(fd) != 0)
            fail(m_name, "cannot write", errno);
        return;
    }
    // The contents first, so that the name never points at a file whose data a crash could still lose.
    if (::fdatasync(m_fd) != 0 && errno != EINVAL)
        fail(m_name, "cannot write", errno);
    if (m_temporary.isEmpty()) {
        // An anonymous file gets a name of its own first: a link cannot replace an existing file, a rename can.
        // Linking the descriptor itself needs a privilege; its /proc name does not.
        const TemporaryNameRegistry::SignalsHeld held;
        const QByteArray procPath = "/proc/self/fd/" + QByteArray::number(m_fd);
        const auto [name, error] = claimTemporaryName(m_base, [&](const QByteArray& candidate) {
            return ::linkat(m_fd, "", m_folder, candidate.constData(), AT_EMPTY_PATH) == 0 ||
                   (errno != EEXIST &&
                    ::linkat(AT_FDCWD, procPath.constData(), m_folder, candidate.constData(), AT_SYMLINK_FOLLOW) == 0);
        });
        if (name.isEmpty())
            fail(m_folderShown, "cannot create a file in this folder", error);
        m_temporary = name;
        m_slot = TemporaryNameRegistry::remember(m_folder, name);
    }
    const int fd = m_fd;
    m_fd = -1;
    if (::close(fd) != 0)
        fail(m_name, "cannot write", errno);
    {
        const TemporaryNameRegistry::SignalsHeld held;
        if (::renameat(m_folder, m_temporary.constData(), m_folder, m_base.constData()) != 0)
            fail(m_name, "cannot replace", errno);
        m_temporary.clear();
        TemporaryNameRegistry::forget(m_slot);
        m_slot = -1;
    }
    // The new name itself is durable only once its folder is; a folder that could not be opened for reading
    // cannot be synced, and the file is in place all the same.
    if (m_folderSyncable && ::fsync(m_folder) != 0 && errno != EINVAL && errno != EROFS)
        fail(m_folderShown, "cannot sync the folder", errno);
    discard();
}

void AtomicFileWriter::discard() {
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
    if (!m_temporary.isEmpty()) {
        const TemporaryNameRegistry::SignalsHeld held;
        ::unlinkat(m_folder, m_temporary.constData(), 0);
        m_temporary.clear();
        TemporaryNameRegistry::forget(m_slot);
        m_slot = -1;
    }
    // Only once no record names a file in it.
    if (m_folder >= 0) {
        ::close(m_folder);
        m_folder = -1;
    }
}

void AtomicFileWriter::fail(const QByteArray& name, const char* problem, int error) {
    const std::string message =
        (displayName(name) + QLatin1String(": ") + QLatin1String(problem) + QLatin1String(": ") + systemReason(error))
            .toStdString();
    // Whatever happens next, this file must never be committed: its temporary file goes now.
    discard();
    throw Failure(message);
}
