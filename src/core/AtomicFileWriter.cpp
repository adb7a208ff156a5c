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
#include <sys/xattr.h>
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

// Whether the kernel's rules for sticky, world-writable folders such as /tmp (fs.protected_symlinks,
// fs.protected_regular, fs.protected_fifos) keep the caller from following the link, or from opening the file or
// named pipe, that `entry` describes in `folder`: they hold it back when it belongs neither to the caller nor to the
// folder's owner. Root is held back too. The writer follows links and replaces files by its own calls, which the kernel
// does not check, so it keeps these rules itself, whatever the machine's settings.
bool shieldedInFolder(int folder, const struct stat& entry) {
    if (entry.st_uid == ::geteuid())
        return false;
    struct stat info = {};
    if (::fstat(folder, &info) != 0)
        return true;
    constexpr mode_t Shared = S_ISVTX | S_IWOTH;
    return (info.st_mode & Shared) == Shared && entry.st_uid != info.st_uid;
}

// The layout of a POSIX access ACL as the system hands it over in system.posix_acl_access: a version, then entries
// of a tag, the permissions and an id, little-endian.
constexpr QByteArrayView AccessAcl = "system.posix_acl_access";
constexpr qsizetype AclHeaderSize = 4;
constexpr qsizetype AclEntrySize = 8;
constexpr quint16 AclGroupObject = 0x04;
constexpr quint16 AclOther = 0x20;

quint16 aclField(const QByteArray& acl, qsizetype at) {
    return quint16(quint8(acl[at]) | quint8(acl[at + 1]) << 8);
}

// The ACL with the owning group's entry narrowed to what everybody else may do, for a file that has a new
// group: the old group's rights must not pass to another group. Nothing when it is no ACL of this layout.
std::optional<QByteArray> aclWithGroupAsOther(QByteArray acl) {
    if (acl.size() < AclHeaderSize || (acl.size() - AclHeaderSize) % AclEntrySize != 0)
        return std::nullopt;
    std::optional<quint16> other;
    for (qsizetype at = AclHeaderSize; at < acl.size(); at += AclEntrySize)
        if (aclField(acl, at) == AclOther)
            other = aclField(acl, at + 2);
    if (!other)
        return std::nullopt;
    for (qsizetype at = AclHeaderSize; at < acl.size(); at += AclEntrySize) {
        if (aclField(acl, at) == AclGroupObject) {
            const quint16 narrowed = aclField(acl, at + 2) & *other;
            acl[at + 2] = char(narrowed & 0xff);
            acl[at + 3] = char(narrowed >> 8);
        }
    }
    return acl;
}

// The earlier file, opened to read its extended attributes: for reading where the caller may, else only as a
// place, whose attributes are read through its /proc name (a descriptor that is only a place has none of its
// own to read through).
class EarlierFile {
public:
    EarlierFile(int folder, const QByteArray& base) {
        m_fd = ::openat(folder, base.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (m_fd < 0) {
            m_fd = ::openat(folder, base.constData(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
            if (m_fd >= 0)
                m_procPath = "/proc/self/fd/" + QByteArray::number(m_fd);
        }
    }
    ~EarlierFile() {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    EarlierFile(const EarlierFile&) = delete;
    EarlierFile& operator=(const EarlierFile&) = delete;

    int descriptor() const { return m_fd; }
    // The names of its attributes, each ended by a NUL byte; empty where it has none or they cannot be listed.
    QByteArray attributeNames() const {
        return readGrowing([this](char* into, size_t size) {
            return m_procPath.isEmpty() ? ::flistxattr(m_fd, into, size) : ::listxattr(m_procPath, into, size);
        });
    }
    // An attribute's value; nothing with errno set when it cannot be read.
    std::optional<QByteArray> attribute(const char* name) const {
        QByteArray value;
        const bool read = readGrowing(
            [&](char* into, size_t size) {
                return m_procPath.isEmpty() ? ::fgetxattr(m_fd, name, into, size)
                                            : ::getxattr(m_procPath, name, into, size);
            },
            &value);
        return read ? std::optional<QByteArray>(value) : std::nullopt;
    }

private:
    // Asks for the size first, and again while the value grows between the two calls.
    template <typename Call> static QByteArray readGrowing(Call call) {
        QByteArray bytes;
        return readGrowing(call, &bytes) ? bytes : QByteArray();
    }
    template <typename Call> static bool readGrowing(Call call, QByteArray* bytes) {
        for (int attempt = 0; attempt < 5; ++attempt) {
            const ssize_t size = call(nullptr, 0);
            if (size < 0)
                return false;
            bytes->resize(qsizetype(size));
            const ssize_t got = call(bytes->data(), size_t(bytes->size()));
            if (got >= 0) {
                bytes->truncate(qsizetype(got));
                return true;
            }
            if (errno != ERANGE)
                return false;
        }
        return false;
    }

    int m_fd = -1;
    QByteArray m_procPath; // set when m_fd is only a place
};

// Errors of setting an attribute the caller may not set, or that the file system does not take.
bool notForTheCaller(int error) {
    return error == EPERM || error == EACCES || error == EOPNOTSUPP || error == ENOTSUP || error == EINVAL;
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
        const bool special =
            ::stat(path.constData(), &existing) == 0 && !S_ISREG(existing.st_mode) && !S_ISDIR(existing.st_mode);
        findTarget(special);
        if (m_special)
            return;
        // Until the owner, the access control list and the mode of the earlier file are carried over, nobody
        // else may read what is written.
        openTemporary(m_exists ? 0600 : 0666);
        if (m_exists)
            carryOverAccess();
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
// `special` says that open() of the name reaches a device or pipe: one whose links lead nowhere by their text
// is opened by the name itself.
void AtomicFileWriter::findTarget(bool special) {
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
            if (errno == ENOENT && special && links > 0) {
                m_special = true;
                m_fd = ::open(m_name.constData(), O_WRONLY | O_CLOEXEC);
                if (m_fd < 0)
                    fail(m_name, "cannot open for writing", errno);
                return;
            }
            if (errno == ENOENT)
                return; // a new file, as open() with O_CREAT would make it
            fail(m_name, "cannot write", errno);
        }
        if (S_ISLNK(info.st_mode)) {
            if (links == MaxLinks)
                fail(m_name, "cannot write", ELOOP);
            // Another user's link in a shared folder such as /tmp may lead anywhere the caller may write.
            if (shieldedInFolder(m_folder, info))
                fail(m_name, "cannot write", EACCES);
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
            // A device or pipe is written into. Another user's named pipe in a shared folder would hand them the
            // contents: the kernel refuses it to open(O_CREAT) too (fs.protected_fifos).
            if (S_ISFIFO(info.st_mode) && shieldedInFolder(m_folder, info))
                fail(m_name, "cannot write", EACCES);
            m_special = true;
            m_fd = ::openat(m_folder, m_base.constData(), O_WRONLY | O_CLOEXEC);
            if (m_fd < 0)
                fail(m_name, "cannot open for writing", errno);
            return;
        }
        // A file another user put in a shared folder is theirs to read: it does not get the new contents.
        if (shieldedInFolder(m_folder, info))
            fail(m_name, "cannot write", EACCES);
        // A file its owner made read-only is not replaced behind their back.
        if (::faccessat(m_folder, m_base.constData(), W_OK, 0) != 0)
            fail(m_name, "cannot write", errno);
        m_exists = true;
        m_mode = int(info.st_mode & 07777);
        m_owner = info.st_uid;
        m_group = info.st_gid;
        m_device = info.st_dev;
        m_inode = info.st_ino;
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

// Gives the new file, still empty, what decides who may use the earlier one: its owner and group where the caller
// may set them (root always may; others may keep the group of their own), its access control list and the other
// extended attributes the caller may copy, then its mode. Whatever cannot be carried over narrows the access
// instead of widening it: a new owner takes no setuid or setgid bit (as chown() drops them), and a new group
// gets no more than everybody else. An access control list that cannot be carried over fails the write: without
// it the mode's group bits would give the owning group what the list's mask gave the users and groups named in
// it.
void AtomicFileWriter::carryOverAccess() {
    struct stat made = {};
    if (::fstat(m_fd, &made) != 0)
        fail(m_name, "cannot write", errno);
    bool ownerKept = made.st_uid == uid_t(m_owner);
    bool groupKept = made.st_gid == gid_t(m_group);
    if (!ownerKept || !groupKept) {
        if (::fchown(m_fd, uid_t(m_owner), gid_t(m_group)) == 0)
            ownerKept = groupKept = true;
        else if (!groupKept && ::fchown(m_fd, uid_t(-1), gid_t(m_group)) == 0)
            groupKept = true;
    }
    mode_t mode = mode_t(m_mode);
    if (!ownerKept)
        mode &= ~mode_t(S_ISUID | S_ISGID);
    if (!groupKept)
        mode &= ~mode_t(S_ISGID);
    const bool aclCarried = carryOverAttributes(ownerKept && groupKept, groupKept);
    if (!groupKept && !aclCarried)
        mode &= ~mode_t(S_IRWXG & ~((mode & S_IRWXO) << 3));
    // Some file systems keep no modes: not worth failing for.
    ::fchmod(m_fd, mode);
    m_mode = int(mode);
}

// Copies the earlier file's extended attributes to the new file; whether it had an access control list.
bool AtomicFileWriter::carryOverAttributes(bool sameOwner, bool groupKept) {
    const EarlierFile earlier(m_folder, m_base);
    if (earlier.descriptor() < 0)
        fail(m_name, "cannot write", errno);
    // Opened again by its name: a file put in its place since it was looked at must not lend its attributes.
    struct stat opened = {};
    if (::fstat(earlier.descriptor(), &opened) != 0)
        fail(m_name, "cannot write", errno);
    if (opened.st_dev != dev_t(m_device) || opened.st_ino != ino_t(m_inode))
        fail(m_name, "cannot write", EAGAIN);
    const QByteArray names = earlier.attributeNames();
    bool acl = false;
    for (qsizetype at = 0; at < names.size();) {
        const qsizetype end = names.indexOf('\0', at);
        const QByteArray name = names.mid(at, (end < 0 ? names.size() : end) - at);
        at = end < 0 ? names.size() : end + 1;
        const bool access = name.startsWith("system.");
        // A default list belongs to folders; file capabilities are a privilege that, like the setuid bit, only
        // the same owner keeps.
        if (name == "system.posix_acl_default" || (name == "security.capability" && !sameOwner))
            continue;
        std::optional<QByteArray> value = earlier.attribute(name.constData());
        if (!value) {
            if (access)
                fail(m_name, "cannot read its access control list", errno);
            continue; // one the caller may not read is not the caller's to copy
        }
        if (name == "security.capability") {
            m_capability = *value; // a write takes it away again: set in commit()
            continue;
        }
        if (name == AccessAcl) {
            acl = true;
            if (!groupKept)
                value = aclWithGroupAsOther(*value);
            if (!value)
                fail(m_name, "cannot keep its access control list", EINVAL);
        }
        if (::fsetxattr(m_fd, name.constData(), value->constData(), size_t(value->size()), 0) == 0)
            continue;
        const int error = errno;
        if (access)
            fail(m_name, "cannot keep its access control list", error);
        if (!notForTheCaller(error))
            fail(m_name, "cannot keep its extended attributes", error);
    }
    // The new file took the folder's default list when it was made; the earlier file had none, and its mode alone
    // says who may use it.
    if (!acl && ::fremovexattr(m_fd, AccessAcl.data()) != 0 && errno != ENODATA && errno != EOPNOTSUPP)
        fail(m_name, "cannot keep its access control list", errno);
    return acl;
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
    // A write by anyone without the privilege to keep them took the setuid and setgid bits and the file
    // capabilities away; they come back once the contents are complete. One the caller may not set stays off.
    const bool privileges = (m_mode & (S_ISUID | S_ISGID)) != 0 || !m_capability.isEmpty();
    if (privileges) {
        ::fchmod(m_fd, mode_t(m_mode));
        if (!m_capability.isEmpty())
            ::fsetxattr(m_fd, "security.capability", m_capability.constData(), size_t(m_capability.size()), 0);
    }
    // The contents first, so that the name never points at a file whose data a crash could still lose.
    if ((privileges ? ::fsync(m_fd) : ::fdatasync(m_fd)) != 0 && errno != EINVAL)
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
